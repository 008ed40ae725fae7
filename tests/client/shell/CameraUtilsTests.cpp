/*
 * Pins the numbers behind the camera helpers: zoom from a 0 to 1 slider value, the viewport test,
 * the switch of a canvas to world space, and camera cloning. The zoom cases use a small
 * stand-alone range and no engine. The others build cameras and canvases as components of scene
 * objects, since position, scale and parent belong to the owning object and not to the component.
 */
#include <gtest/gtest.h>

#include "client/shell/CameraUtils.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CameraUtils;

struct ZoomRange final : client::ICameraZoomRange {
  float minZoom;
  float maxZoomFactor;
  ZoomRange(float min, float max) : minZoom(min), maxZoomFactor(max) {}
  float MinZoom() const override { return minZoom; }
  float MaxZoomFactor() const override { return maxZoomFactor; }
};

// The curve has two pieces that do not meet. Below 0.5 it climbs from the minimum towards 1: alpha
// 0.49 gives 0.5 + 0.98 * 0.5 = 0.99. From 0.5 on it is 1 + alpha * (3 - 1), so 0.5 already gives
// 2. Smoothing the jump would break the third case.
TEST(CameraUtils, ZoomByAlpha) {
  const ZoomRange range(0.5f, 3.0f);
  struct Case {
    const char* why;
    float alpha;
    float expected;
  };
  const Case cases[] = {
      {"0 is the minimum zoom", 0, 0.5f},
      {"just below 0.5 approaches 1", 0.49f, 0.99f},
      {"0.5 is halfway between 1 and the maximum factor", 0.5f, 2.0f},
      {"1 is the maximum factor", 1, 3.0f},
      {"below 0 clamps to the minimum", -1, 0.5f},
      {"above 1 clamps to the maximum", 2, 3.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(CameraUtils::GetCameraZoomByAlpha(c.alpha, range), c.expected, 1e-5) << c.why;
}

class CameraUtilsTest : public enginetest::EngineFixture {};

TEST_F(CameraUtilsTest, InsideTheViewportWithItsEdges) {
  auto* camera = engine.CreateObject("Camera")->AddComponent<engine::Camera>();
  // The orthographic size is half the view's height, so the edges lie 5 above and below the eye
  // and 5 * 0.5 = 2.5 to either side. Points exactly on an edge count as inside.
  camera->orthographicSize = 5;
  camera->aspect = 0.5f;  // a view of 5 by 10 world units
  const engine::Vector3 eye = camera->Owner()->Position();
  struct Case {
    const char* why;
    engine::Vector3 offset;
    bool inside;
  };
  const Case cases[] = {
      {"the centre", {0, 0, 0}, true},
      {"the left edge exactly", {-2.5f, 0, 0}, true},
      {"the top edge exactly", {0, 5, 0}, true},
      {"a corner exactly", {2.5f, -5, 0}, true},
      {"just past the right edge", {2.51f, 0, 0}, false},
      {"just below the bottom", {0, -5.01f, 0}, false},
      {"depth does not count", {0, 0, -1000}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CameraUtils::IsInsideCamera(camera, {eye.x + c.offset.x, eye.y + c.offset.y, eye.z + c.offset.z}), c.inside) << c.why;
  }
  // A missing camera contains no point, not even the one a real camera stood on.
  EXPECT_FALSE(CameraUtils::IsInsideCamera(nullptr, eye));
}

TEST_F(CameraUtilsTest, SwitchToWorldSpaceScalesTheCanvasAndItsScaler) {
  auto* object = engine.CreateObject("Canvas");
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->referencePixelsPerUnit = 50;
  auto* scaler = object->AddComponent<engine::CanvasScaler>();
  auto* camera = engine.CreateObject("UICamera")->AddComponent<engine::Camera>();
  CameraUtils::SwitchToWorldSpace(*canvas, camera);
  EXPECT_EQ(canvas->renderMode, engine::RenderMode::WorldSpace);
  EXPECT_EQ(canvas->worldCamera.Get(), camera);
  // The scale is one over the reference pixels per unit: 1 / 50 = 0.02 on each axis.
  EXPECT_EQ(object->localScale, (engine::Vector3{0.02f, 0.02f, 0.02f}));
  EXPECT_FLOAT_EQ(scaler->dynamicPixelsPerUnit, 3);
}

TEST_F(CameraUtilsTest, CloneCameraTakesTheSourcesWorldPlacementAsItsLocalOne) {
  auto* rig = engine.CreateObject("Rig");
  // The rig is only shifted, so the holder's world position is the plain sum (11, 22, -10). The
  // copy must carry that sum as its local position under the rig, not the holder's own (1, 2,
  // -10). A rig left at the origin could not tell the two apart.
  rig->localPosition = {10, 20, 0};
  auto* holder = engine.CreateObject("Holder", rig);
  holder->localPosition = {1, 2, -10};
  holder->localRotation = engine::Quaternion::EulerZ(30);
  auto* source = holder->AddComponent<engine::Camera>();
  source->orthographicSize = 7;
  source->aspect = 0.75f;
  source->depth = 4;

  auto* copy = CameraUtils::CloneCamera(source, "UICameraAux");
  ASSERT_NE(copy, nullptr);
  auto* object = copy->Owner();
  EXPECT_EQ(object->Name(), "UICameraAux");
  // The copy arrives disabled, so enabling it is left to the caller.
  EXPECT_FALSE(copy->Enabled());
  EXPECT_FLOAT_EQ(copy->orthographicSize, 7);
  EXPECT_FLOAT_EQ(copy->aspect, 0.75f);
  EXPECT_EQ(copy->depth, 4);
  EXPECT_EQ(object->Parent(), rig) << "the source's parent";
  EXPECT_EQ(object->localPosition, holder->Position());
  EXPECT_FLOAT_EQ(object->localRotation.EulerZDegrees(), 30);
  // Without a source there is nothing to clone, and the result is null instead of an exception.
  EXPECT_EQ(CameraUtils::CloneCamera(nullptr, "none"), nullptr);
}

}  // namespace
