#pragma once

#include "platform/engine/Engine.h"

namespace client::metagame {

// The frame's unscaled delta time: the menus animate at normal speed whatever the time scale.
inline float UnscaledDelta() { return engine::Engine::Get().GetTime().UnscaledDeltaTime(); }

// The normalised time of a step; past the end at once for a duration of zero or less.
inline float StepTime(float elapsed, float duration) { return duration > 0 ? elapsed / duration : 2.0f; }

// Starts a routine on a host that can run it (active and enabled); an empty handle otherwise.
inline engine::RoutineHandle StartOn(engine::Component& host, engine::Routine routine) {
  if (!host.IsActiveAndEnabled()) return {};
  return engine::Engine::Get().Routines().Start(&host, std::move(routine));
}

inline void StopRunning(engine::RoutineHandle& handle) {
  if (handle) engine::RoutineScheduler::Stop(handle);
  handle = {};
}

}  // namespace client::metagame
