#pragma once

#include <functional>

#include "client/match/UserInputLock.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

namespace client {

class IMatchEndHost;

// The camera move of the match end: the input lock is taken for good, the spotlight goes on the
// end position and the camera moves and zooms there, then after `endTime` the callback runs. The
// move runs at most once; a later call (the match end after a tutorial's early one) only waits.
class CinematicMatchEnded : public engine::Component, public IUserInputLockHandler {
 public:
  // Seconds of real time between the camera move and the callback.
  float endTime = 0;
  bool _animationCompleted = false;
  // The HUD controller, for the spotlight; set when it initialises. None shows no spotlight.
  IMatchEndHost* host = nullptr;

  // (x, y): a board position in simulation space. A missing callback is skipped.
  void EndCinematic(float x, float y, std::function<void()> callback);
  // Keeps the zoom for zoomAlpha below 0, else zooms to the factor of that slider value.
  void MoveCameraByTime(float x, float y, float time, engine::Ease easeType, float zoomAlpha, bool ignoreTimeScale);
  void OnUserInputLockRevoked() override {}

 private:
  engine::Routine Run(float x, float y, std::function<void()> callback);
  engine::Routine EndCinematicAnimation(float x, float y);
};

}  // namespace client
