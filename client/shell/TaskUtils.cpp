/*
 * Moves a float or vector from a start to an end value over time and hands each value to a setter.
 * One coroutine holds the loop and the timing; the public overloads only choose its easing
 * function and, for some, the curves added to it.
 */
#include "client/shell/TaskUtils.h"

#include "client/shell/ActionExtensions.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Engine.h"

namespace client {
namespace {

using engine::Vector3;

// Everything is taken by value because the coroutine goes on after the caller's arguments are
// gone.
template <typename V, typename Ease>
engine::Task<> ValueTask(V start, V end, float duration, std::function<void(V)> setter, Ease ease) {
  float localTime = 0;
  float t = 0;
  Global::ActionExtensions::SafeInvoke(setter, start);
  // t is tested before it advances, so the easing can get a value above 1: with a duration of 1
  // and frames of 0.4 it sees 0.4, 0.8 and 1.2. A duration of 0 or less skips the loop, and the
  // setter gets start, then end.
  while (t <= 1 && duration > 0) {
    const float frameTime = engine::Engine::Get().GetTime().DeltaTime();
    localTime += frameTime;
    t = localTime / duration;
    Global::ActionExtensions::SafeInvoke(setter, ease(start, end, t));
    if (frameTime <= 0) {
      co_await engine::YieldFrame{};
    } else {
      // The fraction is dropped: a frame of 0.0166 s waits 16 ms.
      co_await engine::Delay(static_cast<int>(frameTime * 1000.0f));
    }
  }
  Global::ActionExtensions::SafeInvoke(setter, end);
}

float At(const AnimationCurve& curve, float t) { return curve ? curve(t) : 0.0f; }
// Without a curve time passes unchanged, which lets the overload without a time curve pass
// nullptr.
float TimeOf(const AnimationCurve& curve, float t) { return curve ? curve(t) : t; }

}  // namespace

engine::Task<> TaskUtils::Lerp(float start, float end, float duration, std::function<void(float)> setter) {
  return ValueTask<float>(start, end, duration, std::move(setter), [](float s, float e, float t) { return Mathfx::Coserp(s, e, t); });
}

engine::Task<> TaskUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter) {
  return ValueTask<Vector3>(start, end, duration, std::move(setter), [](Vector3 s, Vector3 e, float t) { return Mathfx::Coserp(s, e, t); });
}

engine::Task<> TaskUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveX,
                               AnimationCurve curveY, AnimationCurve curveZ) {
  return Lerp(start, end, duration, std::move(setter), std::move(curveX), std::move(curveY), std::move(curveZ), nullptr);
}

engine::Task<> TaskUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveX,
                               AnimationCurve curveY, AnimationCurve curveZ, AnimationCurve curveTime) {
  // The axis curves are added to the eased values only. The closing end value comes without them,
  // so a curve that is not 0 near t = 1 makes a jump there.
  return ValueTask<Vector3>(start, end, duration, std::move(setter), [curveX, curveY, curveZ, curveTime](Vector3 s, Vector3 e, float t) {
    return Mathfx::Coserp(s, e, TimeOf(curveTime, t)) + Vector3{At(curveX, t), At(curveY, t), At(curveZ, t)};
  });
}

engine::Task<> TaskUtils::Berp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter) {
  return ValueTask<Vector3>(start, end, duration, std::move(setter), [](Vector3 s, Vector3 e, float t) { return Mathfx::Berp(s, e, t); });
}

engine::Task<> TaskUtils::Berp(float start, float end, float duration, std::function<void(float)> setter) {
  return ValueTask<float>(start, end, duration, std::move(setter), [](float s, float e, float t) { return Mathfx::Berp(s, e, t); });
}

}  // namespace client
