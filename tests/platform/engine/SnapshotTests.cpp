#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/engine/Presenter.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::Color;
using engine::RenderTexture;

// A headless 540 x 960 screen: the world through a main camera at the origin (100 pixels a
// unit) and a menu canvas with a red band at the top and a blue block at the lower right; an
// auxiliary camera looks two units to the right of the main one.
class SnapshotTests : public enginetest::EngineFixture {
 protected:
  SnapshotTests() : presenter(540, 960, false) {
    engine.SetPresenter(&presenter);
    main = Camera("Main", 0);
    auxiliary = Camera("Auxiliary", 2);
    auxiliary->depth = -1;
    engine::SceneObject* o = engine.CreateObject("Tower");
    o->SetPosition({0, 0, 0});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->color = {1, 1, 0, 1};
    sprite->size = {1, 1};
    engine::SceneObject* c = engine.CreateObject("Menu");
    c->rect.anchorMin = {0, 0};
    c->rect.anchorMax = {1, 1};
    c->rect.sizeDelta = {0, 0};
    canvas = c->AddComponent<engine::Canvas>();
    Block(c, {0, 0.8f}, {1, 1}, {1, 0, 0, 1});
    Block(c, {0.5f, 0}, {1, 0.3f}, {0, 0, 1, 1});
  }
  ~SnapshotTests() override { engine.SetPresenter(nullptr); }
  engine::Camera* Camera(const char* name, float x) {
    engine::SceneObject* o = engine.CreateObject(name);
    o->SetPosition({x, 0, -10});
    auto* camera = o->AddComponent<engine::Camera>();
    camera->orthographicSize = 4.8f;
    return camera;
  }
  engine::SceneObject* Block(engine::SceneObject* parent, engine::Vector2 low, engine::Vector2 high, Color color) {
    engine::SceneObject* o = parent->CreateChild("Block" + std::to_string(parent->ChildCount()));
    o->rect.anchorMin = low;
    o->rect.anchorMax = high;
    o->rect.sizeDelta = {0, 0};
    o->AddComponent<engine::Image>()->color = color;
    return o;
  }
  static bool Is(RenderTexture::Texel t, int r, int g, int b) { return std::abs(t.r - r) <= 1 && std::abs(t.g - g) <= 1 && std::abs(t.b - b) <= 1; }
  static bool Is(engine::Presenter::Pixel p, int r, int g, int b) { return std::abs(p.r - r) <= 1 && std::abs(p.g - g) <= 1 && std::abs(p.b - b) <= 1; }

  engine::Presenter presenter;
  engine::Camera* main = nullptr;
  engine::Camera* auxiliary = nullptr;
  engine::Canvas* canvas = nullptr;
};

TEST_F(SnapshotTests, ASnapshotIsAThirdOfTheScreenAndHoldsTheScaledPictureThroughItsCamera) {
  main->SetEnabled(false);
  auxiliary->depth = 0;
  Step();  // the screen through the auxiliary camera, to compare with
  const std::shared_ptr<RenderTexture> shot = presenter.Snapshot(engine, *canvas, *auxiliary);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Width(), 180);
  EXPECT_EQ(shot->Height(), 320);
  EXPECT_EQ(engine::Presenter::SnapshotSide(1001), 333);
  // Each texel away from an edge is the colour of the screen's 3 x 3 block under it.
  int compared = 0;
  for (int y = 0; y < shot->Height(); ++y) {
    for (int x = 0; x < shot->Width(); ++x) {
      const auto centre = presenter.ReadPixel({static_cast<float>(3 * x + 1), static_cast<float>(3 * y + 1)});
      bool uniform = true;
      for (int dy = -4; dy <= 4 && uniform; dy += 2) {
        for (int dx = -4; dx <= 4 && uniform; dx += 2) {
          const auto p = presenter.ReadPixel({static_cast<float>(3 * x + 1 + dx), static_cast<float>(3 * y + 1 + dy)});
          uniform = p.r == centre.r && p.g == centre.g && p.b == centre.b;
        }
      }
      if (!uniform) continue;
      ++compared;
      ASSERT_TRUE(Is(shot->ReadPixel(x, y), centre.r, centre.g, centre.b)) << x << ", " << y;
    }
  }
  EXPECT_GT(compared, 180 * 320 * 9 / 10);
  // The tower, at world x 0, stands two units left of the auxiliary camera's centre.
  EXPECT_TRUE(Is(shot->ReadPixel((270 - 200) / 3, 160), 255, 255, 0));
  EXPECT_TRUE(Is(shot->ReadPixel(90, 160), 24, 26, 32));
  EXPECT_TRUE(Is(shot->ReadPixel(90, 310), 255, 0, 0));
  EXPECT_TRUE(Is(shot->ReadPixel(150, 20), 0, 0, 255));
  EXPECT_EQ(shot->ReadPixel(180, 0).a, 0) << "outside";

  // Through the engine: the presenter's snapshot; headless without one, a clear texture.
  EXPECT_TRUE(Is(engine::SnapshotCanvas(engine, *canvas, *auxiliary)->ReadPixel(90, 310), 255, 0, 0));
  engine.SetPresenter(nullptr);
  engine.GetDevice().screenWidth = 600;
  const auto blank = engine::SnapshotCanvas(engine, *canvas, *auxiliary);
  EXPECT_EQ(blank->Width(), 200);
  EXPECT_EQ(blank->Height(), 320);
  EXPECT_EQ(blank->ReadPixel(90, 310).a, 0);
}

TEST_F(SnapshotTests, ACameraWithATargetDrawsItsCanvasIntoItForAFrameAndARawImageShowsIt) {
  const auto texture = std::make_shared<RenderTexture>(540 / 3, 960 / 3);
  EXPECT_EQ(texture->ReadPixel(10, 10).a, 0) << "clear until drawn";
  auxiliary->targetTexture = texture;
  EXPECT_EQ(engine::Camera::Main(), main) << "a camera drawing into a texture is not the main one";
  canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = auxiliary;
  Step();
  EXPECT_TRUE(Is(texture->ReadPixel(90, 310), 255, 0, 0));
  EXPECT_TRUE(Is(texture->ReadPixel((270 - 200) / 3, 160), 255, 255, 0)) << "the world the auxiliary camera sees";
  EXPECT_TRUE(Is(presenter.ReadPixel({270, 940}), 24, 26, 32)) << "the canvas is not on the screen meanwhile";
  EXPECT_TRUE(Is(presenter.ReadPixel({270, 480}), 255, 255, 0)) << "the screen still shows the main camera's world";

  // The camera lets go; the canvas is back on the screen under a raw image of the snapshot.
  auxiliary->targetTexture = nullptr;
  auxiliary->SetEnabled(false);
  canvas->worldCamera = main;
  engine::SceneObject* cover = engine.CreateObject("Cover");
  cover->rect.anchorMin = {0, 0};
  cover->rect.anchorMax = {1, 1};
  cover->rect.sizeDelta = {0, 0};
  cover->AddComponent<engine::Canvas>()->sortingOrder = 1;
  engine::SceneObject* picture = cover->CreateChild("Background");
  picture->rect.anchorMin = {0, 0};
  picture->rect.anchorMax = {0.5f, 0.5f};
  picture->rect.sizeDelta = {0, 0};
  auto* raw = picture->AddComponent<engine::RawImage>();
  raw->texture = texture;
  Step();
  EXPECT_TRUE(Is(presenter.ReadPixel({270, 940}), 255, 0, 0)) << "the menu's band is back";
  // The lower left quarter shows the whole snapshot: the band at its top, the tower's
  // picture two units left of its middle, the blue block at its lower right.
  EXPECT_TRUE(Is(presenter.ReadPixel({135, 470}), 255, 0, 0));
  EXPECT_TRUE(Is(presenter.ReadPixel({(270 - 200) / 2, 240}), 255, 255, 0));
  EXPECT_TRUE(Is(presenter.ReadPixel({200, 20}), 0, 0, 255));
  raw->color = {1, 1, 1, 0};
  Step();
  EXPECT_TRUE(Is(presenter.ReadPixel({200, 20}), 24, 26, 32)) << "a clear raw image shows nothing";
  raw->texture = nullptr;
  raw->color = {0, 1, 0, 1};
  Step();
  EXPECT_TRUE(Is(presenter.ReadPixel({200, 20}), 0, 255, 0)) << "without a texture, its colour";
  ASSERT_TRUE(presenter.SaveScreenshot(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-snapshot.png"));
}

}  // namespace
