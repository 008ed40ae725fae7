#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/CameraSystem.h"
#include "client/match/CinematicMatchEnded.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/UserInputLock.h"
#include "client/match/VersusView.h"
#include "platform/engine/Animator.h"
#include "platform/engine/SpriteRenderer.h"
#include "tests/client/match/FakeMatchEndHost.h"
#include "tests/client/match/InputLockRecorder.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CameraSystem;
using engine::Vector2;
using engine::Vector3;

// A 540 x 960 screen, a main camera of half-height 10 at the origin over a stage box of 12 x 20,
// which that view fits in height: the camera system's framed default.
class MatchFramingTest : public enginetest::EngineFixture {
 protected:
  MatchFramingTest() {
    engine::SceneObject* cameraObject = engine.CreateObject("MainCamera");
    cameraObject->SetPosition({0, 0, -10});
    camera_ = cameraObject->AddComponent<engine::Camera>();
    camera_->orthographicSize = 10;
    auto* bounds = engine.CreateObject("CameraBounds")->AddComponent<engine::SpriteRenderer>();
    bounds->Owner()->SetPosition({0, 0, 0});
    bounds->size = {12, 20};
  }
  ~MatchFramingTest() override {
    client::UserInputLock::Release();
    client::Entities::LocalPlayer = -1;
  }
  CameraSystem* System(float minZoom, float maxZoom = 2) {
    auto* system = engine.CreateObject("CameraSystem")->AddComponent<CameraSystem>();
    system->_minZoomFactor = minZoom;
    system->_maxZoomFactor = maxZoom;
    return system;
  }
  Vector2 CameraAt() const { return {camera_->Owner()->Position().x, camera_->Owner()->Position().y}; }

  engine::Camera* camera_ = nullptr;
};

struct VersusCase {
  const char* why;
  float minZoom;
  // Seconds of real time after Show when the intro has ended (0: at once).
  double endsWithin;
};

// The intro's zooms (0.6 at once, 0.8 over 1.78 s, back over 0.6 s) under the camera's limits:
// it always ends, at the zoom it started from and bound to the stage again. With MinZoom 1 both
// zooms are clamped to the current zoom and raise no completion: the intro goes on at once.
TEST_F(MatchFramingTest, TheVersusIntroEndsAtItsStartingZoomBoundAgainWhateverTheZoomLimits) {
  const VersusCase cases[] = {
      {"limits wider than the intro: both zooms run", 0.5f, 1.7833333 + 0.6 + 0.1},
      {"MinZoom 0.7: the wide zoom is clamped, the others run", 0.7f, 1.7833333 + 0.6 + 0.1},
      {"MinZoom 1: nothing to zoom, the intro goes on at once", 1, 0},
  };
  for (const VersusCase& c : cases) {
    SCOPED_TRACE(c.why);
    CameraSystem* system = System(c.minZoom);
    engine::SceneObject* object = engine.CreateObject("Versus");
    auto* animator = object->AddComponent<engine::Animator>();
    animator->states = {{{"name", "VersusStageNameShow"}, {"length", 1.78}}, {{"name", "VersusStageNameHide"}, {"length", 0.6}}};
    auto* view = object->AddComponent<client::VersusView>();
    view->animator = animator;
    int completed = 0;
    struct Counter {
      int* count;
      void On() { ++*count; }
    } counter{&completed};
    client::ClientEvents* hub = client::ClientEvents::Instance();
    hub->EventVersusCompleted.Connect(client::Signal<>::Bind(&counter, &Counter::On));

    view->Show();
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_FLOAT_EQ(view->_defaultZoom, 1);
    if (c.endsWithin == 0) {
      EXPECT_EQ(completed, 1);
      EXPECT_EQ(animator->CurrentState(), "VersusStageNameHide");
    } else {
      EXPECT_FALSE(system->BindCameraToBounds()) << "the intro's wide view may leave the stage";
      Steps(60);
      EXPECT_EQ(completed, 0) << "still zooming after a second";
      EXPECT_LT(system->GetZoom(), 1);
      Steps(static_cast<int>((c.endsWithin - 1) * 60));
      EXPECT_EQ(completed, 1);
    }
    EXPECT_FLOAT_EQ(system->GetZoom(), 1);
    EXPECT_FLOAT_EQ(camera_->orthographicSize, 10);
    EXPECT_TRUE(system->BindCameraToBounds());
    Steps(120);
    EXPECT_EQ(completed, 1) << "one completion";
    hub->EventVersusCompleted.Disconnect(client::Signal<>::Bind(&counter, &Counter::On));
    engine.Destroy(object);
    engine.Destroy(system->Owner());
    Step();
  }
}

struct CinematicCase {
  const char* why;
  std::int32_t localPlayer;
  Vector2 end;  // simulation space
  bool extraBounds;
  bool moves;
  Vector2 cameraEnd;
};

// The end cinematic takes the input lock, spots the end position (mirrored for player 1) and
// moves and zooms the camera there, then hands over after endTime; an end at (0, 0) skips the
// spotlight and the move but still hands over. Without "CameraExtraBounds" the camera is free to
// leave the stage; with it, the extra box bounds the move.
TEST_F(MatchFramingTest, TheEndCinematicSpotsTheEndMovesTheCameraThereAndHandsOverAfterItsEndTime) {
  const CinematicCase cases[] = {
      {"an end at (0, 0) stays where the camera is", 0, {0, 0}, false, false, {0, 0}},
      {"player 0 sees the end where it is", 0, {3, -8}, false, true, {3, -8}},
      {"player 1 sees it mirrored", 1, {3, -8}, false, true, {3, 8}},
      // At zoom 2 the view is 5.625 x 10; the extra box (12 x 24) keeps it 7 from its top edge.
      {"extra bounds bound the move", 1, {3, -8}, true, true, {3, 12 - 5}},
  };
  for (const CinematicCase& c : cases) {
    SCOPED_TRACE(c.why);
    client::Entities::LocalPlayer = c.localPlayer;
    CameraSystem* system = System(0.5f, 2);
    engine::SceneObject* extra = nullptr;
    if (c.extraBounds) {
      extra = engine.CreateObject("CameraExtraBounds");
      extra->SetPosition({0, 0, 0});
      extra->AddComponent<engine::SpriteRenderer>()->size = {12, 24};
    }
    matchtest::FakeMatchEndHost hud;
    matchtest::InputLockRecorder previous;
    client::UserInputLock::Request(&previous);
    auto* cinematic = engine.CreateObject("Cinematic")->AddComponent<client::CinematicMatchEnded>();
    cinematic->endTime = 1;
    cinematic->host = &hud;
    int handedOver = 0;
    cinematic->EndCinematic(c.end.x, c.end.y, [&handedOver] { ++handedOver; });
    EXPECT_EQ(previous.revoked, 1);
    EXPECT_TRUE(client::UserInputLock::HasLock(cinematic));

    const double moveTime = c.moves ? 0.25 + 0.8 : 0;
    Steps(static_cast<int>(moveTime * 60) + 3);
    if (c.moves) {
      ASSERT_EQ(hud.spotlights.size(), 1u);
      EXPECT_FLOAT_EQ(hud.spotlights[0].position.x, c.end.x);
      EXPECT_FLOAT_EQ(hud.spotlights[0].position.y, c.localPlayer == 1 ? -c.end.y : c.end.y);
      EXPECT_FLOAT_EQ(hud.spotlights[0].innerRadius, 1.2f);
      EXPECT_FLOAT_EQ(hud.spotlights[0].outerRadius, 3.5f);
      EXPECT_FLOAT_EQ(system->GetZoom(), 2) << "zoom alpha 1 is the closest zoom";
      EXPECT_EQ(system->BindCameraToBounds(), c.extraBounds);
    } else {
      EXPECT_TRUE(hud.spotlights.empty());
      EXPECT_FLOAT_EQ(system->GetZoom(), 1);
    }
    EXPECT_NEAR(CameraAt().x, c.cameraEnd.x, 1e-3f);
    EXPECT_NEAR(CameraAt().y, c.cameraEnd.y, 1e-3f);
    EXPECT_EQ(handedOver, 0) << "endTime has not passed";
    Steps(66);
    EXPECT_EQ(handedOver, 1);
    EXPECT_TRUE(client::UserInputLock::HasLock(cinematic)) << "the cinematic keeps the lock";
    EXPECT_TRUE(cinematic->_animationCompleted);

    // The match end after a tutorial's early run: only endTime, no second spotlight or move.
    cinematic->EndCinematic(-c.end.x, -c.end.y, [&handedOver] { ++handedOver; });
    Steps(57);
    EXPECT_EQ(handedOver, 1);
    Steps(6);
    EXPECT_EQ(handedOver, 2);
    EXPECT_EQ(hud.spotlights.size(), c.moves ? 1u : 0u);
    EXPECT_NEAR(CameraAt().x, c.cameraEnd.x, 1e-3f);
    EXPECT_NEAR(CameraAt().y, c.cameraEnd.y, 1e-3f);

    client::UserInputLock::Release();
    engine.Destroy(cinematic->Owner());
    engine.Destroy(system->Owner());
    if (extra != nullptr) engine.Destroy(extra);
    camera_->Owner()->SetPosition({0, 0, -10});
    camera_->orthographicSize = 10;
    Step();
  }
}

}  // namespace
