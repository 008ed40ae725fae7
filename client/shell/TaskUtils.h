#pragma once

#include <functional>

#include "client/shell/RoutineUtils.h"
#include "platform/engine/Math.h"
#include "platform/engine/Task.h"

namespace client {

// Value interpolations as main-thread tasks, already started when returned. Each delivers the
// start value, the eased values at t = local time / duration (local time grows by the scaled
// frame time), then the end value exactly. Between passes a task waits a timer delay of the frame
// time in whole milliseconds: below 1 ms the next pass follows at once, and a frame time of 0
// (the game paused) waits for the next frame instead, where the plain rule would loop forever.
// An absent setter is skipped; an exception from the setter ends the task faulted with it.
class TaskUtils {
 public:
  static engine::Task<> Lerp(float start, float end, float duration, std::function<void(float)> setter);
  static engine::Task<> Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter);
  // Coserp of t plus the per-axis curves at t (an absent curve adds 0).
  static engine::Task<> Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                             AnimationCurve curveX, AnimationCurve curveY, AnimationCurve curveZ);
  // Coserp of curveTime(t) plus the per-axis curves at the raw t.
  static engine::Task<> Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                             AnimationCurve curveX, AnimationCurve curveY, AnimationCurve curveZ, AnimationCurve curveTime);
  static engine::Task<> Berp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter);
  static engine::Task<> Berp(float start, float end, float duration, std::function<void(float)> setter);
};

}  // namespace client
