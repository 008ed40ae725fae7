#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace client {

// An authored animation curve: a function from a float to a float.
using AnimationCurve = std::function<float(float)>;

// Ready-made routines; each call returns a new routine for the caller to start on a host.
// Value routines advance by scaled game time and deliver the start value, the eased values,
// then the end value exactly (so the end arrives twice for the forms without curves).
class RoutineUtils {
 public:
  static engine::Routine Lerp(float start, float end, float duration, std::function<void(float)> setter);
  static engine::Routine Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter);
  static engine::Routine Lerp(engine::Color start, engine::Color end, float duration, std::function<void(engine::Color)> setter);
  static engine::Routine Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                              AnimationCurve curveX, AnimationCurve curveY, AnimationCurve curveZ);
  static engine::Routine Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                              AnimationCurve curveX, AnimationCurve curveY, AnimationCurve curveZ, AnimationCurve curveTime);
  static engine::Routine Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                              AnimationCurve curveTime);
  static engine::Routine Lerp(float start, float end, float duration, std::function<void(float)> setter, AnimationCurve curveTime);
  static engine::Routine Lerp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter,
                              AnimationCurve curveTime, std::function<void()> onEnd);
  static engine::Routine Berp(engine::Vector3 start, engine::Vector3 end, float duration, std::function<void(engine::Vector3)> setter);
  static engine::Routine Berp(float start, float end, float duration, std::function<void(float)> setter);

  // Runs the routines one after another on the host; an empty list ends at once.
  static engine::Routine PerformAll(engine::Component* host, std::vector<engine::Routine> routines);
  // Waits the delay in real time, then runs the action; the host is accepted and not used.
  static engine::Routine RunWithDelay(engine::Component* host, std::function<void()> action, float delay);
};

}  // namespace client
