/*
 * Checks how the match's UI adapts to screen shape, notches and HUD margins, and when its
 * controller is spawned. The components read pixel size and safe area from the engine's device, so
 * a test sets those before the component wakes, starts or is queried. Canvas match and spawning
 * are settled as soon as an object turns active, the notch fit needs an engine step, and the HUD
 * insets are worked out when asked for. Objects whose fields must be set first are therefore built
 * inactive and activated last.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/match/HudController.h"
#include "client/match/InMatchComponents.h"
#include "client/match/ScreenFitting.h"
#include "client/shell/MainCamera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CanvasScalerMatcher;
using client::GameHudSafeArea;
using client::NotchSafeAreaAdjust;

// A HUD controller that only answers for its canvas.
class FakeHudController : public engine::Component, public client::IHudController {
 public:
  // Stays null in the instance spawned from the prefab, where only the component's presence
  // counts.
  engine::Canvas* canvas = nullptr;
  [[nodiscard]] bool InputDisabled() const override { return false; }
  [[nodiscard]] engine::Canvas* HudCanvas() const override { return canvas; }
};

class ScreenFittingTest : public enginetest::EngineFixture {
 protected:
  ScreenFittingTest() { client::RegisterInMatchComponents(); }
  // The inset tests that expect 96 pixels a unit do not call this: they count on the fixture's
  // screen being 540 x 960 already.
  void Screen(int width, int height) {
    engine.GetDevice().screenWidth = width;
    engine.GetDevice().screenHeight = height;
  }
  // A main camera of half-height 5 at the origin: 96 pixels a unit on a 540 x 960 screen.
  void MakeCamera() {
    engine::SceneObject* o = engine.CreateObject("Main Camera");
    o->localPosition = {0, 0, -10};
    auto* camera = o->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    // Keeps both axes at the same scale: 10 units of height times 0.5625 is 5.625 units of width,
    // and 540 / 5.625 is 96 again.
    camera->aspect = 540.0f / 960.0f;
  }
  // A canvas over the screen with a HUD frame inset `top` pixels from the top and `bottom` from
  // the bottom, and the safe area reading it.
  GameHudSafeArea* MakeFrame(float top, float bottom, engine::RenderMode mode = engine::RenderMode::ScreenSpaceOverlay) {
    engine::SceneObject* root = engine.CreateObject("Hud");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>()->renderMode = mode;
    engine::SceneObject* frame = root->CreateChild("Frame");
    frame->rect.anchorMin = {0, 0};
    frame->rect.anchorMax = {1, 1};
    // With stretched anchors the delta is added to the parent's size, so a negative one shrinks
    // the frame by both insets together.
    frame->rect.sizeDelta = {0, -(top + bottom)};
    // Shrinking happens around the centre, so the frame must shift by half the difference to leave
    // the right margin on each side. Insets of 96 and 150 move it 27 pixels up.
    frame->localPosition = {0, (bottom - top) / 2, 0};
    auto* safe = root->AddComponent<GameHudSafeArea>();
    safe->safeArea = frame;
    return safe;
  }
};

TEST_F(ScreenFittingTest, TheCanvasMatchFollowsTheScreenShape) {
  struct Case {
    int width, height;
    float ipadOverride, override169;
    float expected;
  };
  // The shape is height over width. An override of -1 means not set: tablet shapes, up to 1.5,
  // then get 0.65 and 16:9 gets 0. Each override acts on its own shape only, and the last two rows
  // enclose the upper limit of 16:9.
  const Case cases[] = {
      {1080, 2400, -1, -1, 0},      // 2.22: neither tablet-shaped nor 16:9
      {1080, 2400, 0.3f, 0.8f, 0},  // overrides do not apply to it
      {1536, 2048, -1, -1, 0.65f},  // 1.33: tablet
      {1536, 2048, 0.3f, -1, 0.3f},
      {1080, 1620, -1, -1, 0.65f},  // exactly 1.5
      {2400, 1080, -1, -1, 0.65f},  // landscape
      {1080, 1920, -1, -1, 0},      // 16:9
      {1080, 1920, -1, 0.8f, 0.8f},
      {1080, 1921, -1, 0.8f, 0.8f},  // 1.7787, still within 1.779
      {1080, 1922, -1, 0.8f, 0},     // 1.7796
  };
  for (const Case& c : cases) {
    Screen(c.width, c.height);
    engine::SceneObject* o = engine.CreateObject("Canvas");
    // Inactive while it is put together, so the matcher first runs with its overrides in place;
    // added to an active object it could run with the defaults.
    o->SetActive(false);
    auto* scaler = o->AddComponent<engine::CanvasScaler>();
    // A start value no row expects, so the rows expecting 0 also prove that the matcher wrote
    // something.
    scaler->matchWidthOrHeight = 0.5f;
    auto* matcher = o->AddComponent<CanvasScalerMatcher>();
    matcher->overrideIpadMatch = c.ipadOverride;
    matcher->override169Match = c.override169;
    o->SetActive(true);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.expected) << c.width << " x " << c.height;
  }
}

TEST_F(ScreenFittingTest, TheNotchFitAppliesAllHorizontalAndSixtyNinePercentOfVerticalInsets) {
  struct Case {
    engine::Rect safe;
    engine::Vector2 screen;
    engine::Vector2 min, max;
  };
  // The safe rectangle's y counts from the bottom. A vertical inset is weighted by 0.69: 100 of
  // 2000 pixels on top give 1 - 0.69 * 0.05 = 0.9655, and 50 at the bottom give 0.69 * 0.025 =
  // 0.01725. Horizontal insets count in full, 80 of 1000 being 0.08. The last row would divide by
  // zero if the size were not checked.
  const Case cases[] = {
      {{0, 0, 1000, 1900}, {1000, 2000}, {0, 0}, {1, 0.9655f}},             // 100 px notch on top
      {{0, 50, 1000, 1950}, {1000, 2000}, {0, 0.01725f}, {1, 1}},           // 50 px at the bottom
      {{80, 0, 840, 2000}, {1000, 2000}, {0.08f, 0}, {0.92f, 1}},           // 80 px on both sides
      {{0, 0, 1000, 2000}, {1000, 2000}, {0, 0}, {1, 1}},                   // no insets
      {{0, 0, 0, 0}, {0, 0}, {0, 0}, {1, 1}},                               // no screen: left whole
  };
  for (const Case& c : cases) {
    engine::Vector2 min, max;
    NotchSafeAreaAdjust::AnchorsFor(c.safe, c.screen, min, max);
    EXPECT_NEAR(min.x, c.min.x, 1e-5f) << c.safe.x << "," << c.safe.y;
    EXPECT_NEAR(min.y, c.min.y, 1e-5f) << c.safe.x << "," << c.safe.y;
    EXPECT_NEAR(max.x, c.max.x, 1e-5f) << c.safe.x << "," << c.safe.y;
    EXPECT_NEAR(max.y, c.max.y, 1e-5f) << c.safe.x << "," << c.safe.y;
  }
}

TEST_F(ScreenFittingTest, TheNotchFitSetsTheRootFromTheDeviceSafeAreaWhenItStarts) {
  Screen(1000, 2000);
  engine.GetDevice().safeArea = {0, 0, 1000, 1900};
  engine::SceneObject* o = engine.CreateObject("Canvas");
  engine::SceneObject* root = o->CreateChild("Root");
  // The root is assigned after the component is added to an active object, so the fit has to wait
  // for the first step to find it.
  o->AddComponent<NotchSafeAreaAdjust>()->canvasRoot = root;
  Step();
  EXPECT_NEAR(root->rect.anchorMax.y, 0.9655f, 1e-5f);
  EXPECT_FLOAT_EQ(root->rect.anchorMin.y, 0);
  // Without a reported safe area the whole screen is safe.
  engine.GetDevice().safeArea = {};
  engine::SceneObject* other = engine.CreateObject("Other");
  engine::SceneObject* otherRoot = other->CreateChild("Root");
  // Moved off the expected value, so that (1, 1) can only come from the fit.
  otherRoot->rect.anchorMax = {0.5f, 0.5f};
  other->AddComponent<NotchSafeAreaAdjust>()->canvasRoot = otherRoot;
  Step();
  EXPECT_EQ(otherRoot->rect.anchorMax, (engine::Vector2{1, 1}));
}

TEST_F(ScreenFittingTest, AScreenCanvasFrameGivesItsInsetsInWorldUnits) {
  MakeCamera();
  GameHudSafeArea* safe = MakeFrame(96, 150);
  // One pixel is the difference of two world points: good to a few parts in a thousand.
  const engine::Vector2 pixel = GameHudSafeArea::ScreenToWorldScale();
  EXPECT_NEAR(pixel.x, 1 / 96.0f, 3e-5f);
  EXPECT_NEAR(pixel.y, 1 / 96.0f, 3e-5f);
  const engine::Vector3 size = safe->GetSize();
  EXPECT_NEAR(size.x, 0, 1e-5f);
  // GetSize is the sum of the insets, not the size of the frame: 96 + 150 = 246 pixels. The small
  // error of the pixel scale is multiplied by 246, hence the wider tolerance.
  EXPECT_NEAR(size.y, 246 / 96.0f, 6e-3f);
  EXPECT_EQ(size.z, 0);
  const engine::Vector2 offset = safe->GetPositionOffset();
  EXPECT_NEAR(offset.x, 0, 1e-5f);
  // The sign is opposite to the frame's own shift: the frame sits 27 pixels up, the offset is -27
  // / 96 = -0.28125.
  EXPECT_NEAR(offset.y, (96 - 150) * 0.5f / 96.0f, 1e-3f) << "the free area's centre lies above the screen's";
}

TEST_F(ScreenFittingTest, AWorldCanvasFrameScalesByTheCanvasWorldSize) {
  MakeCamera();
  GameHudSafeArea* safe = MakeFrame(100, 60, engine::RenderMode::WorldSpace);
  // The safe area sits on the canvas root, so this scales the whole canvas. The 100 + 60 units of
  // inset become 1.6 in the world, and the camera's 96 pixels a unit play no part.
  safe->Owner()->localScale = {0.01f, 0.01f, 1};
  const engine::Vector3 size = safe->GetSize();
  EXPECT_NEAR(size.y, 1.6f, 1e-4f);
  EXPECT_NEAR(safe->GetPositionOffset().y, (100 - 60) * 0.5f * 0.01f, 1e-4f);
}

TEST_F(ScreenFittingTest, TheControllerCanvasDecidesTheRenderMode) {
  MakeCamera();
  // The frame's own canvas says WorldSpace, which alone would give 1.6 as in the test before. The
  // controller's overlay canvas has to win, though nothing here hands it to the safe area.
  GameHudSafeArea* safe = MakeFrame(100, 60, engine::RenderMode::WorldSpace);
  safe->Owner()->localScale = {0.01f, 0.01f, 1};
  engine::SceneObject* controller = engine.CreateObject("GameUI");
  auto* overlay = controller->AddComponent<engine::Canvas>();
  overlay->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  controller->AddComponent<FakeHudController>()->canvas = overlay;
  // As an overlay the insets count in pixels, scaled by the frame's 0.01.
  EXPECT_NEAR(safe->GetSize().y, 1.6f / 96.0f, 5e-5f);
}

TEST_F(ScreenFittingTest, NoFrameNoScreenOrNoRectangleGiveZeroVectors) {
  MakeCamera();
  engine::SceneObject* o = engine.CreateObject("Hud");
  auto* empty = o->AddComponent<GameHudSafeArea>();
  EXPECT_EQ(empty->GetSize(), (engine::Vector3{}));
  EXPECT_EQ(empty->GetPositionOffset(), (engine::Vector2{}));

  GameHudSafeArea* safe = MakeFrame(96, 150);
  // The frame is valid here; the missing screen size alone must lead to zero vectors.
  Screen(0, 0);
  EXPECT_EQ(safe->GetSize(), (engine::Vector3{}));
  EXPECT_EQ(safe->GetPositionOffset(), (engine::Vector2{}));

  Screen(540, 960);
  GameHudSafeArea* flat = MakeFrame(10, 10, engine::RenderMode::WorldSpace);
  flat->safeArea->rect.sizeDelta = {0, 0};
  // Equal anchors and a zero delta collapse the frame to a point. Taken as a normal frame, it
  // would count the whole canvas as inset.
  flat->safeArea->rect.anchorMax = flat->safeArea->rect.anchorMin;
  EXPECT_EQ(flat->GetSize(), (engine::Vector3{}));
  EXPECT_EQ(flat->GetPositionOffset(), (engine::Vector2{}));
}

TEST_F(ScreenFittingTest, TheSpawnerCreatesTheControllerOnlyWhenNoneIsLoaded) {
  auto& registry = engine::ComponentRegistry::Global();
  // The registry is global and outlives the test, so a repeated run in one process finds the type
  // already there.
  if (registry.Find("FakeHudController") == nullptr) registry.Register<FakeHudController>("FakeHudController");
  engine::PrefabLibrary prefabs;
  prefabs.Add("GameUI", nlohmann::json::parse(R"({"root": {"name": "GameUI", "components": [{"type": "FakeHudController"}]}})"));
  const engine::SceneObject* templateObject = prefabs.Find("GameUI");
  // Returns the spawner's object, because a spawned controller becomes its child and the child
  // count tells whether one was made.
  const auto spawnerWith = [&](bool disabled) {
    engine::SceneObject* o = engine.CreateObject("Spawner");
    o->SetActive(false);
    auto* spawner = o->AddComponent<client::GameUISpawner>();
    spawner->prefab = const_cast<engine::SceneObject*>(templateObject);
    spawner->disabled = disabled;
    o->SetActive(true);
    return o;
  };
  // Has to come first: once a controller exists, an enabled spawner makes nothing either, and the
  // flag would go untested.
  EXPECT_EQ(spawnerWith(true)->ChildCount(), 0u) << "a disabled spawner makes nothing";
  engine::SceneObject* first = spawnerWith(false);
  ASSERT_EQ(first->ChildCount(), 1u);
  EXPECT_NE(first->Child(0)->GetComponent<FakeHudController>(), nullptr);
  // The controller made under the first spawner is still in the scene, and that is what stops this
  // one.
  EXPECT_EQ(spawnerWith(false)->ChildCount(), 0u) << "one controller is enough";
}

}  // namespace
