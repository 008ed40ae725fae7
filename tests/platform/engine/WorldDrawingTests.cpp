/*
 * Checks how sprites, clips and particles in the world reach the screen, by drawing into a
 * headless presenter and reading pixels back. Each test places objects, runs a frame with Step and
 * looks at a world point through the camera, so a change shows only after the next Step. Others
 * compare the camera's two point conversions, choose the main camera, or build renderers from a
 * JSON document. The fixture's camera fixes the scale of 100 pixels a unit that most of the
 * numbers rest on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/Particles.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::Color;
using engine::SortingLayers;
using engine::Vector2;
using engine::Vector3;

// A headless 540 x 960 picture through a camera at the origin that shows 9.6 world units of
// height: 100 pixels a unit, world (0, 0) at pixel (270, 480).
class WorldDrawingTests : public enginetest::EngineFixture {
 protected:
  WorldDrawingTests() : presenter(540, 960, false) {
    engine.SetPresenter(&presenter);
    cameraObject = engine.CreateObject("Camera");
    // Root objects are anchored at the screen's centre: place them by world position.
    cameraObject->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<engine::Camera>();
    // Half the visible height: 2 x 4.8 = 9.6 units over 960 pixels gives 100 pixels a unit.
    camera->orthographicSize = 4.8f;
    // Layers are drawn in the order their names were first used.
    for (const char* layer : {"WorldBack", "WorldMiddle", "WorldFront"}) (void)SortingLayers::NameToID(layer);
  }
  // The sprite library is global to the process, so colours set by one test would otherwise reach
  // the next. The engine lets go of the presenter before that member is destroyed.
  ~WorldDrawingTests() override {
    engine.SetPresenter(nullptr);
    engine::SpriteLibrary::Global().Clear();
  }

  // The object stays in the scene until it is destroyed, so a test that loops over cases has to
  // remove it through Owner().
  engine::SpriteRenderer* Sprite(const std::string& name, Color color, Vector3 at, Vector2 size = {1, 1}) {
    engine::SceneObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* s = o->AddComponent<engine::SpriteRenderer>();
    s->color = color;
    s->size = size;
    return s;
  }
  // The clip's name also names the object. The colour shown is the tint times the colour that the
  // sprite library holds for the clip.
  engine::VectorAnimationPlayer* Clip(const std::string& clip, Color tint, Vector3 at, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = engine.CreateObject(clip, parent);
    o->SetPosition(at);
    auto* p = o->AddComponent<engine::VectorAnimationPlayer>();
    p->clip = clip;
    p->sequence = "idle";
    p->tint = tint;
    return p;
  }
  // The picture's colour at a world point.
  engine::Presenter::Pixel At(Vector3 world) {
    // Goes through the fixture's camera, so the point follows that camera when it is moved or
    // zoomed.
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return presenter.ReadPixel({screen.x, screen.y});
  }
  // Allows one step per channel for rounding, as half of 255 is 127.5. Alpha is not compared.
  static bool Is(engine::Presenter::Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 1 && std::abs(p.g - g) <= 1 && std::abs(p.b - b) <= 1;
  }
  // The red channel of an empty picture; its green and blue are 26 and 32.
  static constexpr int Background = 24;

  engine::Presenter presenter;
  engine::SceneObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
};

// One pairing of two overlapping sprites. Only the red one varies, so each row tests a single rule
// or which of two rules wins.
struct OrderCase {
  const char* why;
  // The red picture against the blue one, which sits in "WorldMiddle" at order 0 and z 0, made first.
  const char* redLayer;
  int redOrder;
  float redZ;
  bool redInFront;
};

TEST_F(WorldDrawingTests, PicturesAreDrawnByLayerThenOrderThenDepthThenHierarchy) {
  const OrderCase cases[] = {
      {"a later layer is in front", "WorldFront", 0, 0, true},
      {"an earlier layer is behind", "WorldBack", 0, 0, false},
      {"Default is the first layer", "Default", 0, 0, false},
      {"the layer wins over the order", "WorldBack", 50, 0, false},
      {"the layer wins over the depth", "WorldFront", 0, 5, true},
      {"a higher order is in front", "WorldMiddle", 1, 0, true},
      {"a lower order is behind", "WorldMiddle", -1, 0, false},
      {"the order wins over the depth", "WorldMiddle", 1, 5, true},
      {"nearer (smaller z) is in front", "WorldMiddle", 0, -1, true},
      {"farther (larger z) is behind", "WorldMiddle", 0, 1, false},
      {"all equal: the later object is in front", "WorldMiddle", 0, 0, true},
  };
  for (const OrderCase& c : cases) {
    // Blue is made first in every case, which is what the last row relies on: with all else equal,
    // the later red one covers it.
    auto* blue = Sprite("Blue", {0, 0, 1, 1}, {0, 0, 0});
    blue->sortingLayer = "WorldMiddle";
    auto* red = Sprite("Red", {1, 0, 0, 1}, {0, 0, c.redZ});
    red->sortingLayer = c.redLayer;
    red->sortingOrder = c.redOrder;
    Step();
    const auto centre = At({0, 0, 0});
    // Either way a definite colour is expected, so a centre where nothing was drawn fails both
    // kinds of case.
    EXPECT_TRUE(c.redInFront ? Is(centre, 255, 0, 0) : Is(centre, 0, 0, 255)) << c.why;
    // Both go before the next case, or their colours could cover its centre.
    engine.Destroy(blue->Owner());
    engine.Destroy(red->Owner());
  }
}

TEST_F(WorldDrawingTests, AClipIsItsArtColourTimesItsTintAndOnlyWhatIsSwitchedOnShows) {
  // Per channel: 1 x 0.5, 0.5 x 1 and 1 x 0.2 give 0.5, 0.5 and 0.2, which is 128, 128, 51 in the
  // picture.
  engine::SpriteLibrary::Global().SetColor("archer", {1, 0.5f, 1, 1});
  auto* player = Clip("archer", {0.5f, 1, 0.2f, 1}, {0, 0, 0});
  // Off the label, inside the shape's outline: 0.35 units from the centre on both axes.
  const Vector3 body{0.3f, -0.3f, 0};
  Step();
  EXPECT_TRUE(Is(At(body), 128, 128, 51));
  // Half of 0.8 is 0.4, so a point 0.6 to the right lies outside.
  EXPECT_TRUE(Is(At({0.6f, 0, 0}), Background, 26, 32)) << "the shape is 0.8 units wide";

  // A way to hide the clip and its exact reverse. Each "on" has to restore the full state, because
  // the next row starts from a clip that shows.
  struct Switch {
    const char* why;
    std::function<void()> off;
    std::function<void()> on;
  };
  engine::SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  const Switch switches[] = {
      {"a disabled player", [&] { player->SetEnabled(false); }, [&] { player->SetEnabled(true); }},
      {"an inactive object", [&] { player->Owner()->SetActive(false); }, [&] { player->Owner()->SetActive(true); }},
      {"a clear tint", [&] { player->tint.a = 0; }, [&] { player->tint.a = 1; }},
      {"no clip", [&] { player->clip.clear(); }, [&] { player->clip = "archer"; }},
      {"a scale of nothing", [&] { player->Owner()->localScale = {0, 0, 1}; }, [&] { player->Owner()->localScale = {1, 1, 1}; }},
      {"under a canvas", [&] { player->Owner()->SetParent(canvas, false); }, [&] { player->Owner()->SetParent(nullptr, false); }},
      {"no camera", [&] { camera->SetEnabled(false); }, [&] { camera->SetEnabled(true); }},
  };
  for (const Switch& s : switches) {
    s.off();
    Step();
    EXPECT_TRUE(Is(At(body), Background, 26, 32)) << s.why;
    s.on();
    // Seeing the clip again shows that the switch alone had hidden it.
    Step();
    EXPECT_TRUE(Is(At(body), 128, 128, 51)) << s.why << " switched back on";
  }
}

TEST_F(WorldDrawingTests, TheWorldIsDrawnUnderTheCanvasesAndMirroredPicturesStillShow) {
  // No library colour is set for this clip, and the pixel expected below is its plain tint.
  auto* flipped = Clip("soldier", {0, 1, 0, 1}, {-1, 2, 0});
  flipped->Owner()->localScale = {-1, 1, 1};
  engine::SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->rect.anchorMin = {0, 0};
  canvas->rect.anchorMax = {1, 1};
  canvas->rect.sizeDelta = {0, 0};
  canvas->AddComponent<engine::Canvas>();
  engine::SceneObject* panel = canvas->CreateChild("Panel");
  // The panel keeps its default anchors and lands on the screen's centre, right over the red
  // sprite at the world's origin; both are 100 pixels wide.
  panel->rect.sizeDelta = {100, 100};
  panel->AddComponent<engine::Image>()->color = {1, 1, 0, 1};
  Sprite("Under", {1, 0, 0, 1}, {0, 0, 0});
  Step();
  EXPECT_TRUE(Is(presenter.ReadPixel({270, 480}), 255, 255, 0)) << "the canvas covers the world";
  // The box reaches 0.4 units from its centre at -1, 2, so a point 0.3 away on both axes is inside
  // it.
  EXPECT_TRUE(Is(At({-1.3f, 1.7f, 0}), 0, 255, 0)) << "a negative scale draws the same box";
}

TEST_F(WorldDrawingTests, AScreenPointTurnedIntoTheWorldIsDrawnAtThatPixel) {
  struct View {
    const char* why;
    Vector3 at;
    float size;
  };
  const View views[] = {
      {"at the origin", {0, 0, -10}, 4.8f},
      {"moved", {3, -7, -10}, 4.8f},
      {"zoomed in", {1, 1, -10}, 2},
      {"zoomed out", {-2, 0, -10}, 12},
  };
  const Vector2 touches[] = {{100, 200}, {270, 480}, {500, 900}};
  for (const View& v : views) {
    cameraObject->SetPosition(v.at);
    camera->orthographicSize = v.size;
    for (const Vector2 touch : touches) {
      const Vector3 world = camera->ScreenToWorldPoint({touch.x, touch.y, 0});
      // Going to the world and back has to return the touch to within a hundredth of a pixel, at
      // each camera position and zoom.
      const Vector3 back = camera->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, touch.x, 0.01f) << v.why;
      EXPECT_NEAR(back.y, touch.y, 0.01f) << v.why;
      // A dot of 6 pixels at the touched world point.
      auto* dot = Sprite("Dot", {0, 1, 1, 1}, {world.x, world.y, 0}, Vector2{6, 6} * (2 * v.size / 960));
      // The factor 2 x size / 960 is the world length of one pixel. At size 2 the dot is 6 x 4 /
      // 960 = 0.025 units wide, at size 12 it is 0.15, so it covers 6 pixels in every view.
      Step();
      EXPECT_TRUE(Is(presenter.ReadPixel(touch), 0, 255, 255)) << v.why << " at " << touch.x << ", " << touch.y;
      // A dot left behind could cover a later touch point and let a wrong conversion pass.
      engine.Destroy(dot->Owner());
    }
  }
}

TEST_F(WorldDrawingTests, TheMainCameraIsTheEnabledOneOfLowestDepth) {
  auto* overlay = engine.CreateObject("Overlay")->AddComponent<engine::Camera>();
  // The fixture's camera lies between the two added here: below 5 and above -1.
  overlay->depth = 5;
  EXPECT_EQ(engine::Camera::Main(), camera);
  auto* deeper = engine.CreateObject("Deeper")->AddComponent<engine::Camera>();
  deeper->depth = -1;
  EXPECT_EQ(engine::Camera::Main(), deeper);
  // A camera drops out when its object is inactive, and below also when the component itself is
  // disabled; the next lowest depth then takes over.
  deeper->Owner()->SetActive(false);
  EXPECT_EQ(engine::Camera::Main(), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), overlay);
}

TEST_F(WorldDrawingTests, ALargeClipCarriesItsNameAndFrameAndASmallOneNone) {
  auto* big = Clip("tower", {0.9f, 0.9f, 0.9f, 1}, {0, 2, 0});
  // The shape is 0.8 units wide at scale 1, so this one spans 160 pixels and the small one, at
  // 0.15, only 12.
  big->Owner()->localScale = {2, 2, 1};
  auto* small = Clip("dart", {0.9f, 0.9f, 0.9f, 1}, {0, -2, 0});
  small->Owner()->localScale = {0.15f, 0.15f, 1};
  Step();
  // Dark ink on the light shape: the label.
  const auto ink = [&](Vector3 centre, float half) {
    // The background's red of 24 would count as ink too, so the sampled square has to stay inside
    // the shape: 0.4 of the large one's half width of 0.8, and 0.04 of the small one's 0.06. A
    // step of 0.01 is one pixel.
    int dark = 0;
    for (float dy = -half; dy <= half; dy += 0.01f) {
      for (float dx = -half; dx <= half; dx += 0.01f) dark += At({centre.x + dx, centre.y + dy, 0}).r < 128 ? 1 : 0;
    }
    return dark;
  };
  EXPECT_GT(ink({0, 2, 0}, 0.4f), 0);
  EXPECT_EQ(ink({0, -2, 0}, 0.04f), 0);
  ASSERT_TRUE(presenter.SaveScreenshot(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-world-clips.png"));
}

TEST_F(WorldDrawingTests, AParticleSystemShowsDotsAboutItsEmitterOnlyWhilePlayingOrPaused) {
  engine::SceneObject* o = engine.CreateObject("Sparks");
  o->SetPosition({1, 1, 0});
  auto* sparks = o->AddComponent<engine::ParticleSystem>();
  // The emitter is offset from its object: 1, 1 plus -1, -1 puts it at the world's origin, where
  // the dots are counted.
  sparks->shapePosition = {-1, -1, 0};
  const auto dots = [&] {
    // Counts bright pixels in a square of half a unit about the origin; the background's red of 24
    // is far below the limit of 200.
    int lit = 0;
    for (float dy = -0.25f; dy <= 0.25f; dy += 0.01f) {
      for (float dx = -0.25f; dx <= 0.25f; dx += 0.01f) lit += At({dx, dy, 0}).r > 200 ? 1 : 0;
    }
    return lit;
  };
  Step();
  EXPECT_EQ(dots(), 0) << "stopped";
  sparks->Play();
  Step();
  EXPECT_GT(dots(), 0) << "playing, about the emitter at the origin";
  sparks->Pause();
  Step();
  EXPECT_GT(dots(), 0) << "paused: the particles stay";
  // Clearing removes the particles even while the system is paused, so no further Play or Stop is
  // needed to empty the picture.
  sparks->Clear();
  Step();
  EXPECT_EQ(dots(), 0) << "paused and cleared";
  sparks->Play();
  // Stopped before any frame runs, so the short Play must leave nothing in the picture.
  sparks->Stop();
  Step();
  EXPECT_EQ(dots(), 0) << "stopped again";
}

TEST_F(WorldDrawingTests, DocumentsNameTheSortingLayerOfARenderer) {
  const auto& registry = engine::ComponentRegistry::Global();
  // A renderer's fields are named in the document by the same words as its members, and a child's
  // components are built along with its parent's.
  const nlohmann::json document = {
      {"name", "Board"},
      {"components", {{{"type", "SpriteRenderer"}, {"sprite", "Board"}, {"size", {6, 16}}, {"sortingLayer", "WorldBack"}, {"sortingOrder", -3}}}},
      {"children", {{{"name", "Unit"}, {"components", {{{"type", "VectorAnimationPlayer"}, {"clip", "archer"}, {"sortingLayer", "WorldFront"}}}}}}}};
  engine::SceneObject* board = registry.Build(document, engine.Scenes().ActiveScene(), nullptr);
  const auto* sprite = board->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sortingLayer, "WorldBack");
  EXPECT_EQ(sprite->sortingOrder, -3);
  EXPECT_EQ(sprite->size, (Vector2{6, 16}));
  EXPECT_EQ(board->Find("Unit")->GetComponent<engine::VectorAnimationPlayer>()->sortingLayer, "WorldFront");
  const engine::Bounds box = sprite->GetBounds();
  // Extents are half the size on each axis: 6 x 16 gives 3 and 8, with no depth.
  EXPECT_EQ(box.extents, (Vector3{3, 8, 0}));
}

}  // namespace
