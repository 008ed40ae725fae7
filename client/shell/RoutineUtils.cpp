/*
 * Builds coroutines that feed a changing value to a setter, run other routines in sequence, or
 * delay an action. The Lerp and Berp overloads end up in ValueRoutine, which owns the frame loop
 * and the timing; they differ in the easing function they hand it and in whether a completion
 * callback follows. Nothing here keeps state between calls, as each routine holds its own copies
 * of its arguments.
 */
#include "client/shell/RoutineUtils.h"

#include <algorithm>

#include "client/shell/ActionExtensions.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Engine.h"

namespace client {
namespace {

using engine::Color;
using engine::Vector3;

// Each pass adds the frame's delta, calls the setter and then waits a frame. With duration 1 and
// frames of 0.4, t runs 0.4, 0.8, 1.2, so the easing function can receive a t above 1 before the
// final call delivers the end value. A duration of zero or less skips the loop: start, end and
// onEnd follow each other without a frame between. Arguments are taken by value because they must
// outlive the suspensions.
template <typename V, typename Ease>
engine::Routine ValueRoutine(V start, V end, float duration, std::function<void(V)> setter, Ease ease, std::function<void()> onEnd) {
  float localTime = 0;
  float t = 0;
  Global::ActionExtensions::SafeInvoke(setter, start);
  while (t <= 1 && duration > 0) {
    localTime += engine::Engine::Get().GetTime().DeltaTime();
    t = localTime / duration;
    Global::ActionExtensions::SafeInvoke(setter, ease(start, end, t));
    co_await engine::NextFrame{};
  }
  Global::ActionExtensions::SafeInvoke(setter, end);
  Global::ActionExtensions::SafeInvoke(onEnd);
}

// A missing axis curve adds no offset, whereas a missing time curve leaves t unchanged.
float At(const AnimationCurve& curve, float t) { return curve ? curve(t) : 0.0f; }
float TimeOf(const AnimationCurve& curve, float t) { return curve ? curve(t) : t; }

}  // namespace

engine::Routine RoutineUtils::Lerp(float start, float end, float duration, std::function<void(float)> setter) {
  return ValueRoutine<float>(start, end, duration, std::move(setter), [](float s, float e, float t) { return Mathfx::Coserp(s, e, t); }, nullptr);
}

engine::Routine RoutineUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter) {
  return ValueRoutine<Vector3>(start, end, duration, std::move(setter), [](Vector3 s, Vector3 e, float t) { return Mathfx::Coserp(s, e, t); },
                               nullptr);
}

engine::Routine RoutineUtils::Lerp(Color start, Color end, float duration, std::function<void(Color)> setter) {
  return ValueRoutine<Color>(start, end, duration, std::move(setter),
                             [](Color s, Color e, float t) {
                               // The last step can pass a t such as 1.2; clamping it to 1 keeps
                               // the colour from running past its end.
                               const float u = std::clamp(t, 0.0f, 1.0f);
                               return Color{s.r + (e.r - s.r) * u, s.g + (e.g - s.g) * u, s.b + (e.b - s.b) * u, s.a + (e.a - s.a) * u};
                             },
                             nullptr);
}

engine::Routine RoutineUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveX,
                                   AnimationCurve curveY, AnimationCurve curveZ) {
  // The empty time curve makes TimeOf return t itself.
  return Lerp(start, end, duration, std::move(setter), std::move(curveX), std::move(curveY), std::move(curveZ), nullptr);
}

engine::Routine RoutineUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveX,
                                   AnimationCurve curveY, AnimationCurve curveZ, AnimationCurve curveTime) {
  // The per-axis curves read the raw t, not curveTime(t).
  return ValueRoutine<Vector3>(start, end, duration, std::move(setter),
                               [curveX, curveY, curveZ, curveTime](Vector3 s, Vector3 e, float t) {
                                 // The axis curves are offsets added to the eased position: an
                                 // eased x of 3 with curveX at 0.5 gives 3.5. The final end value
                                 // carries no offset, so a curve that is not near 0 when t reaches
                                 // 1 makes the value jump there.
                                 return Mathfx::Coserp(s, e, TimeOf(curveTime, t)) + Vector3{At(curveX, t), At(curveY, t), At(curveZ, t)};
                               },
                               nullptr);
}

engine::Routine RoutineUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveTime) {
  return Lerp(start, end, duration, std::move(setter), std::move(curveTime), nullptr);
}

engine::Routine RoutineUtils::Lerp(float start, float end, float duration, std::function<void(float)> setter, AnimationCurve curveTime) {
  // The time curve reshapes progress before the easing: if it maps 0.5 to 0.2, Coserp is evaluated
  // at 0.2 halfway through.
  return ValueRoutine<float>(start, end, duration, std::move(setter),
                             [curveTime](float s, float e, float t) { return Mathfx::Coserp(s, e, TimeOf(curveTime, t)); }, nullptr);
}

engine::Routine RoutineUtils::Lerp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter, AnimationCurve curveTime,
                                   std::function<void()> onEnd) {
  return ValueRoutine<Vector3>(start, end, duration, std::move(setter),
                               [curveTime](Vector3 s, Vector3 e, float t) { return Mathfx::Coserp(s, e, TimeOf(curveTime, t)); },
                               std::move(onEnd));
}

engine::Routine RoutineUtils::Berp(Vector3 start, Vector3 end, float duration, std::function<void(Vector3)> setter) {
  return ValueRoutine<Vector3>(start, end, duration, std::move(setter), [](Vector3 s, Vector3 e, float t) { return Mathfx::Berp(s, e, t); },
                               nullptr);
}

engine::Routine RoutineUtils::Berp(float start, float end, float duration, std::function<void(float)> setter) {
  return ValueRoutine<float>(start, end, duration, std::move(setter), [](float s, float e, float t) { return Mathfx::Berp(s, e, t); }, nullptr);
}

engine::Routine RoutineUtils::PerformAll(engine::Component* host, std::vector<engine::Routine> routines) {
  for (auto& routine : routines) {
    // The next routine starts only once this handle has been waited for, so routines of 1 and 2
    // seconds take about 3 together.
    const engine::RoutineHandle handle = engine::Engine::Get().Routines().Start(host, std::move(routine));
    co_await handle;
  }
}

engine::Routine RoutineUtils::RunWithDelay(engine::Component* /*host*/, std::function<void()> action, float delay) {
  if (delay > 0) {
    // Awaited by address, so the wait object has to stay alive across the suspension; as a local
    // it lives in the coroutine frame.
    engine::WaitForSecondsRealtime wait(delay);
    co_await &wait;
  } else {
    // A zero or negative delay still gives up one frame, so the action does not run in the same
    // step that began the routine.
    co_await engine::NextFrame{};
  }
  Global::ActionExtensions::SafeInvoke(action);
}

}  // namespace client
