/*
 * Plays the closing camera move of a match as a routine: lock input, aim the camera and spotlight
 * at the end position, wait, then run the callback. Camera work goes through the CameraSystem
 * singleton and is passed over when there is none. The waits count real time, so a changed game
 * time scale doesn't stretch them.
 */
#include "client/match/CinematicMatchEnded.h"

#include <vector>

#include "client/match/CameraSystem.h"
#include "client/match/EntityUtils.h"
#include "client/match/MatchEndHost.h"
#include "client/shell/CameraUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"

namespace client {

namespace {

constexpr const char* ExtraBoundsName = "CameraExtraBounds";
constexpr float StartDelay = 0.25f;
constexpr float SpotlightInner = 1.2f;
constexpr float SpotlightOuter = 3.5f;
constexpr float MoveTime = 0.8f;

const engine::SpriteRenderer* ExtraBounds() {
  std::vector<engine::SpriteRenderer*> sprites;
  engine::Engine::Get().FindObjectsOfType(sprites, true);
  for (const engine::SpriteRenderer* sprite : sprites) {
    if (sprite->Owner()->Name() == ExtraBoundsName) return sprite;
  }
  return nullptr;
}

}  // namespace

void CinematicMatchEnded::EndCinematic(float x, float y, std::function<void()> callback) {
  engine::Engine::Get().Routines().Start(this, Run(x, y, std::move(callback)));
}

// With endTime 2, a first call reaches the callback after about 0.25 + 0.8 + 2 = 3.05 s; once the
// move has completed, a later call takes about 2 s.
engine::Routine CinematicMatchEnded::Run(float x, float y, std::function<void()> callback) {
  UserInputLock::Request(this);
  if (!_animationCompleted) {
    co_await EndCinematicAnimation(x, y);
    _animationCompleted = true;
  }
  engine::WaitForSecondsRealtime wait(endTime);
  co_await &wait;
  if (callback) callback();
}

engine::Routine CinematicMatchEnded::EndCinematicAnimation(float x, float y) {
  const engine::Vector3 at = EntityUtils::ToClientPosition({x, y, 0});
  // A position within 0.00001 of the client origin counts as none: no delay, spotlight or move.
  // Run still marks the animation completed and goes on to its wait.
  if (at.x * at.x + at.y * at.y < 1e-10f) co_return;
  engine::WaitForSecondsRealtime start(StartDelay);
  co_await &start;
  if (CameraSystem* camera = CameraSystem::Instance()) {
    if (const engine::SpriteRenderer* bounds = ExtraBounds()) {
      camera->SetBounds(bounds->GetBounds());
    } else {
      camera->SetBindCameraToBounds(false);
    }
  }
  if (host != nullptr) host->ShowSpotlight(at, SpotlightInner, SpotlightOuter);
  MoveCameraByTime(at.x, at.y, MoveTime, engine::Ease::InOutSine, 1, true);
  // The call above only starts the tween, so this wait of equal length keeps the routine from
  // finishing ahead of the camera.
  engine::WaitForSecondsRealtime move(MoveTime);
  co_await &move;
}

void CinematicMatchEnded::MoveCameraByTime(float x, float y, float time, engine::Ease easeType, float zoomAlpha, bool ignoreTimeScale) {
  CameraSystem* camera = CameraSystem::Instance();
  if (camera == nullptr) return;
  const float zoom = zoomAlpha < 0 ? -1 : CameraUtils::GetCameraZoomByAlpha(zoomAlpha, *camera);
  camera->TweenCameraAndZoomByTime({x, y}, zoom, time, easeType, ignoreTimeScale);
}

}  // namespace client
