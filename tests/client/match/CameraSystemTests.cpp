/*
 * Checks the arithmetic and events of client::CameraSystem against a small scene. The fixture
 * makes one camera and one stage box; each test adds its own CameraSystem, drives it directly or
 * through the ClientEvents hub, steps the engine where time matters and reads the result back.
 * Many expected numbers rest on two relations: half-height is the base size divided by the zoom
 * factor, and half-width is half-height times 540 / 960. The HUD area is a fake handed over by
 * address, because framing does nothing without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Tween.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CameraFit;
using client::CameraSystem;
using engine::Vector2;
using engine::Vector3;

// Framing adds this size to the stage and shifts the camera by this offset. The system is given
// its address, so a test keeps it alive while frames run.
struct FakeSafeArea : client::IHudSafeArea {
  Vector3 size;
  Vector2 offset;
  Vector3 GetSize() const override { return size; }
  Vector2 GetPositionOffset() const override { return offset; }
};

// A 540 x 960 screen, a main camera of half-height 10 at the origin and a stage box of 12 x 20
// ("CameraBounds"), which a view of half-height 10 fits exactly in height.
class CameraSystemTests : public enginetest::EngineFixture {
 protected:
  CameraSystemTests() {
    engine::SceneObject* cameraObject = engine.CreateObject("MainCamera");
    cameraObject->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 10;
    bounds = engine.CreateObject("CameraBounds")->AddComponent<engine::SpriteRenderer>();
    bounds->Owner()->SetPosition({0, 0, 0});
    // At factor 1 the half-width is 10 * 540 / 960 = 5.625 against the stage's 6, so a bound
    // camera has 0.375 units of play to either side and none up or down.
    bounds->size = {12, 20};
  }
  // The limits are written after the component is added and before anything asks for MinZoom(),
  // which keeps its first answer. A negative minimum asks for a limit fitted to the stage; 0 and
  // above is used as it is.
  CameraSystem* System(float minZoom = 0.5f, float maxZoom = 3) {
    auto* system = engine.CreateObject("CameraSystem")->AddComponent<CameraSystem>();
    system->_minZoomFactor = minZoom;
    system->_maxZoomFactor = maxZoom;
    return system;
  }
  Vector2 CameraAt() const { return {camera->Owner()->Position().x, camera->Owner()->Position().y}; }
  bool HasRoot(const std::string& name) {
    const engine::EngineScene& scene = *engine.Scenes().ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
      if (scene.Root(i)->Name() == name) return true;
    }
    return false;
  }

  engine::Camera* camera = nullptr;
  engine::SpriteRenderer* bounds = nullptr;
};

struct MinZoomCase {
  const char* why;
  float minZoomFactor;
  Vector2 stage;
  float expected;
};

TEST_F(CameraSystemTests, AFixedLowerZoomIgnoresTheStageAndAFittedOneIsComputedOnce) {
  // A fitted limit is the camera's half-height over the half-height the stage needs. For 12 x 20
  // that is 10 / 10.67 = 0.9375; for 6 x 40 the height needs 20 and the width 5.33, so 10 / 20 =
  // 0.5.
  const MinZoomCase cases[] = {
      {"a fixed limit, whatever the stage", 0.5f, {12, 20}, 0.5f},
      {"0 is a fixed limit too", 0, {12, 20}, 0},
      // Half-height 10 shows the height; the width needs 12 * 960 / 540 / 2 = 10.67.
      {"fitted: a stage wider than the screen's aspect", -1, {12, 20}, 10 / (12 * 960.0f / 540 / 2)},
      {"fitted: a tall stage is fitted by its height", -1, {6, 40}, 0.5f},
  };
  for (const MinZoomCase& c : cases) {
    bounds->size = c.stage;
    CameraSystem* system = System(c.minZoomFactor);
    EXPECT_NEAR(system->MinZoom(), c.expected, 1e-5f) << c.why;
    // A later stage change does not move a limit once it has been asked for.
    system->SetBounds({{0, 0, 0}, {100, 100, 0}});
    EXPECT_NEAR(system->MinZoom(), c.expected, 1e-5f) << c.why << ", asked again";
    engine.Destroy(system->Owner());
    Step();
  }
}

TEST_F(CameraSystemTests, NoPanShowsTheWholeStageOnATallScreenAndHeightOnlyItsHeight) {
  CameraSystem* system = System();
  // A square stage on a 9:16 screen: the height needs 5, the width 10 * 960 / 540 / 2.
  EXPECT_NEAR(system->GetOrthographicSize(10, 10), 10 * 960.0f / 540 / 2, 1e-4f);
  system->fit = CameraFit::Height;
  EXPECT_FLOAT_EQ(system->GetOrthographicSize(10, 10), 5);
}

TEST_F(CameraSystemTests, AZoomThatWouldShowMoreThanTheStageIsRefusedWhileBound) {
  CameraSystem* system = System(0.5f, 3);
  // 0.8 is inside the limits of 0.5 to 3, so it is the bounds that refuse it: the view would need
  // a half-height of 10 / 0.8 = 12.5 over a stage of 10.
  system->SetZoom(0.8f);
  EXPECT_FLOAT_EQ(system->GetZoom(), 1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 10);
  // Zooming in is taken, and the view is pulled back inside the stage.
  system->SetPosition({5, 0}, false);
  system->SetZoom(2);
  EXPECT_FLOAT_EQ(system->GetZoom(), 2);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
  // The half-width is now 5 * 540 / 960 = 2.8125, so the furthest x that keeps the right edge of
  // the view at 6 is 3.1875; the position asked for was 5.
  EXPECT_NEAR(CameraAt().x, 6 - 5 * 540.0f / 960, 1e-4f);
  // Unbound, the same wide zoom is taken.
  system->SetBindCameraToBounds(false);
  system->SetZoom(0.8f);
  EXPECT_FLOAT_EQ(system->GetZoom(), 0.8f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 12.5f);
}

TEST_F(CameraSystemTests, ATweenToTheCurrentFactorRaisesNothingAndAnotherCompletesOnce) {
  CameraSystem* system = System(0.5f, 3);
  int completed = 0;
  struct Counter {
    int* completed;
    void On(CameraSystem*) { ++*completed; }
  } counter{&completed};
  system->EventZoomCompleted.Connect(client::Signal<CameraSystem*>::Bind(&counter, &Counter::On));
  system->TweenZoom(1, 0.5f, engine::Ease::Linear, false);
  EXPECT_FALSE(system->IsAnimating());
  Steps(40);
  EXPECT_EQ(completed, 0);

  system->TweenZoom(2, 0.5f, engine::Ease::Linear, false);
  EXPECT_TRUE(system->IsAnimating());
  Steps(15);
  EXPECT_GT(system->GetZoom(), 1);
  EXPECT_LT(system->GetZoom(), 2);
  Steps(25);
  EXPECT_FALSE(system->IsAnimating());
  EXPECT_FLOAT_EQ(system->GetZoom(), 2);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
  EXPECT_EQ(completed, 1);
}

struct NoChangeCase {
  const char* why;
  std::function<void(CameraSystem&)> act;
};

TEST_F(CameraSystemTests, FactorsAtOrBelowZeroChangeNothing) {
  // With a minimum of 0 and an unbound camera, neither the range nor the stage turns a factor of 0
  // away, so the check on the factor itself is what gets tested.
  CameraSystem* system = System(0, 3);
  const NoChangeCase cases[] = {
      {"SetZoom(0)", [](CameraSystem& s) { s.SetZoom(0); }},
      {"SetZoom(-1)", [](CameraSystem& s) { s.SetZoom(-1); }},
      {"TweenZoom(0)", [](CameraSystem& s) { s.TweenZoom(0, 0.2f, engine::Ease::Linear, false); }},
      {"TweenCameraAndZoomByTime with 0 does not zoom", [](CameraSystem& s) { s.TweenCameraAndZoomByTime({0, 0}, 0, 0.2f, engine::Ease::Linear, false); }},
  };
  system->SetBindCameraToBounds(false);
  for (const NoChangeCase& c : cases) {
    c.act(*system);
    Steps(20);
    EXPECT_FLOAT_EQ(system->GetZoom(), 1) << c.why;
    EXPECT_FLOAT_EQ(camera->orthographicSize, 10) << c.why;
    EXPECT_TRUE(std::isfinite(CameraAt().x)) << c.why;
  }
}

TEST_F(CameraSystemTests, TheZoomAlphaOfAnEmptyRangeIsZero) {
  CameraSystem* system = System(1, 1);
  // (factor - minimum) / (maximum - minimum) would be 0 / 0 here. With the range of 1 to 3 below,
  // the factor 2 gives 1 / 2.
  EXPECT_EQ(system->GetZoomAlpha(), 0);
  system->_maxZoomFactor = 3;
  system->SetZoom(2);
  EXPECT_FLOAT_EQ(system->GetZoomAlpha(), 0.5f);
}

TEST_F(CameraSystemTests, FramingWaitsForTheHudAndSkipsAScreenWithoutSize) {
  CameraSystem* system = System(-1, 3);
  client::ClientEvents* hub = client::ClientEvents::Instance();
  // No HUD controller yet: the authored camera stays as it is.
  hub->EventGameSceneInitialized.Emit();
  EXPECT_FLOAT_EQ(camera->orthographicSize, 10);
  EXPECT_FALSE(HasRoot("CameraShakeOffset"));

  FakeSafeArea hud;
  hud.size = {0, 4, 0};
  hud.offset = {0, -1};
  system->hudSafeArea = &hud;
  engine.GetDevice().screenWidth = 0;
  engine.GetDevice().screenHeight = 0;
  hub->EventGameSceneInitialized.Emit();
  EXPECT_FLOAT_EQ(camera->orthographicSize, 10);
  EXPECT_FALSE(HasRoot("CameraShakeOffset"));

  engine.GetDevice().screenWidth = 540;
  engine.GetDevice().screenHeight = 960;
  system->SetPosition({3, 3}, false);
  hub->EventGameSceneInitialized.Emit();
  // The stage plus the HUD: 12 x 24, whose height needs 12 (its width 12 * 960 / 540 / 2 only).
  const float framed = 12;
  EXPECT_NEAR(camera->orthographicSize, framed, 1e-4f);
  // Framing also moves the base of the zoom: factor 1 now stands for 12 instead of 10.
  EXPECT_NEAR(system->ZoomFactorToOrthograpicSize(1), framed, 1e-4f);
  EXPECT_EQ(CameraAt(), (Vector2{0, -1}));
  // The view is 2 * 12 * 540 / 960 = 13.5 units wide, so one unit covers 540 / 13.5 = 40 pixels.
  EXPECT_NEAR(system->worldToScreenSizeFactor, 540 / (2 * framed * 540 / 960), 1e-3f);
  EXPECT_TRUE(HasRoot("CameraShakeOffset"));
}

TEST_F(CameraSystemTests, ANewPanReplacesTheRunningOneAndAShownObjectDoesNotMoveTheCamera) {
  CameraSystem* system = System(0.5f, 3);
  system->SetZoom(2);
  int moves = 0;
  struct Counter {
    int* moves;
    void On() { ++*moves; }
  } counter{&moves};
  client::ClientEvents::Instance()->EventMoveCameraStart.Connect(client::Signal<>::Bind(&counter, &Counter::On));
  // Still under way when the next pan starts. Both raise the start event, hence two moves, but the
  // second alone decides where the camera ends.
  system->TweenCamera({-3, 0}, 0.5f, engine::Ease::Linear, true, false);
  Steps(10);
  // Restricted: the target is pulled inside the stage (half-width of the view 2.81).
  system->TweenCamera({4, 8}, 0.5f, engine::Ease::Linear, true, false);
  Steps(40);
  EXPECT_EQ(moves, 2);
  EXPECT_FALSE(system->IsAnimating());
  EXPECT_NEAR(CameraAt().x, 6 - 5 * 540.0f / 960, 1e-4f);
  EXPECT_NEAR(CameraAt().y, 5, 1e-4f);

  // Visible area at half-height 5: x within about +-2.81 of the camera, y within 0..10.
  const Vector2 at = CameraAt();
  // The box spans y 4 to 6 and reaches 1 to either side of the camera, all of it visible, so
  // nothing moves and no start event is raised.
  EXPECT_FALSE(system->AdjustCameraPositionToShowObject({at.x, 5}, {{-1, -1, 0}, {1, 1, 0}}));
  Steps(30);
  EXPECT_EQ(CameraAt(), at);
  EXPECT_EQ(moves, 2);
  // The box now reaches y 5 + 6 = 11, one above the visible 10, so the camera goes from 5 to 6.
  // That is past the 5 at which a restricted pan stops.
  EXPECT_TRUE(system->AdjustCameraPositionToShowObject({at.x, 5}, {{-1, 0, 0}, {1, 6, 0}}));
  Steps(30);
  EXPECT_NEAR(CameraAt().y, 6, 1e-4f) << "moved up by what stuck out, unrestricted";
}

TEST_F(CameraSystemTests, AShakeNeedsFramingAndLeavesTheCameraWhereItRested) {
  CameraSystem* system = System(-1, 3);
  client::ShakeCameraParameters shake;
  shake.time = 0.25f;
  shake.magnitude = 0.5f;
  system->ShakeCamera(shake, {0, 0, 0});
  Step();
  EXPECT_EQ(CameraAt(), (Vector2{0, 0})) << "no shake object before framing";

  FakeSafeArea hud;
  system->hudSafeArea = &hud;
  client::ClientEvents::Instance()->EventGameSceneInitialized.Emit();
  const Vector2 rest = CameraAt();
  system->ShakeCamera(shake, {0, 0, 0});
  Step();
  const Vector2 shaken = CameraAt() - rest;
  EXPECT_LE(std::abs(shaken.x), 0.5f);
  EXPECT_LE(std::abs(shaken.y), 0.5f);
  EXPECT_GT(shaken.SqrMagnitude(), 0);
  Steps(20);
  // Compared exactly: the shake has to restore the resting position without leaving a remainder of
  // its offsets.
  EXPECT_EQ(CameraAt(), rest);
}

}  // namespace
