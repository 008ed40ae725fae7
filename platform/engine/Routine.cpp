/*
 * Runs coroutines as routines advanced by the engine's frame steps. A co_await inside a routine
 * reaches an await_transform overload, which records in the shared RoutineState what the routine
 * waits for; Step, StepEndOfFrame and StepFixed read that record and resume the routine once its
 * wait is over. Ending a routine only marks its state done, and the entry stays listed until
 * Compact runs at the end of a Step, so indexes hold during a pass.
 */
#include "platform/engine/Routine.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace engine {

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds) : seconds_(seconds) { Reset(); }

// The deadline counts from construction or the latest Reset, not from the co_await, so a reused
// instance needs a Reset first.
void WaitForSecondsRealtime::Reset() { endTime_ = Engine::Get().GetTime().RealtimeSinceStartup() + seconds_; }

bool WaitForSecondsRealtime::KeepWaiting() { return Engine::Get().GetTime().RealtimeSinceStartup() < endTime_; }

bool RoutineHandle::IsRunning() const { return state_ != nullptr && !state_->done; }

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  state->wait = WaitKind::NextFrame;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(YieldInstruction* instruction) {
  // A null instruction waits one frame.
  if (instruction == nullptr) return await_transform(NextFrame{});
  if (auto* seconds = dynamic_cast<WaitForSeconds*>(instruction)) {
    state->wait = WaitKind::ScaledSeconds;
    // An absolute time: 2 seconds awaited at 10.0 gives 12.0, and the first Step with scaledTime
    // at or past 12.0 resumes.
    state->until = Engine::Get().GetTime().TimeSinceStart() + seconds->Seconds();
  } else if (dynamic_cast<WaitForEndOfFrame*>(instruction) != nullptr) {
    state->wait = WaitKind::EndOfFrame;
  } else if (dynamic_cast<WaitForFixedUpdate*>(instruction) != nullptr) {
    state->wait = WaitKind::FixedStep;
  } else if (auto* custom = dynamic_cast<CustomYieldInstruction*>(instruction)) {
    state->wait = WaitKind::Custom;
    // Only the pointer is kept, so the instruction must outlive the wait.
    state->custom = custom;
  } else {
    state->wait = WaitKind::NextFrame;
  }
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(const RoutineHandle& handle) {
  // An empty or finished handle leaves no wait recorded.
  if (!handle.IsRunning()) return {true};
  state->wait = WaitKind::Routine;
  state->child = handle.State();
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& nested) {
  // Start runs the nested routine's first step right here; if it finishes in that step or is
  // refused, the parent has nothing to wait for.
  const RoutineHandle child = Engine::Get().Routines().Start(state->host.Get(), std::move(nested));
  return await_transform(child);
}

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
  if (routine.IsEmpty()) return {};
  if (!IsAlive(host) || !host->Owner()->ActiveInHierarchy()) {
    Logger::LogError("Routine couldn't be started because the host object is missing or inactive");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->coroutine = routine.Release();
  // Must be set before the first Resume, because await_transform writes its wait through this
  // pointer.
  state->coroutine.promise().state = state.get();
  state->host = host;
  // Listed before its first step, so a StopAll called from within that step finds it.
  routines_.push_back(state);
  Resume(*state);
  return RoutineHandle(std::move(state));
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  const auto& state = handle.State();
  if (state == nullptr || state->done) return;
  // Set before OnAbandoned, so a Stop called again from there returns early.
  state->done = true;
  state->child.reset();
  if (state->wait == WaitKind::Custom && state->custom != nullptr) {
    CustomYieldInstruction* custom = std::exchange(state->custom, nullptr);
    custom->OnAbandoned();
  }
  // A routine stopping itself is still executing in its frame; Resume destroys the frame once
  // control comes back.
  if (!state->running && state->coroutine) {
    state->coroutine.destroy();
    state->coroutine = {};
  }
}

void RoutineScheduler::StopAll(const Component* host) {
  for (const auto& r : routines_) {
    if (r->host.Raw() == host) Stop(RoutineHandle(r));
  }
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->done; }));
}

void RoutineScheduler::Resume(RoutineState& state) {
  // The old wait is cleared first, as the coroutine records its next one while it runs.
  state.custom = nullptr;
  state.child.reset();
  state.running = true;
  state.coroutine.resume();
  state.running = false;
  if (state.coroutine.done() || state.done) {
    // Read before destroy, since the promise lives in the coroutine's frame.
    if (auto error = state.coroutine.promise().error) Logger::LogException(error);
    state.done = true;
    state.coroutine.destroy();
    state.coroutine = {};
  }
}

void RoutineScheduler::Step(double scaledTime) {
  // Routines started during this pass had their first step already; the count is fixed here.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, because a resumed routine may start others and make the vector reallocate.
    const std::shared_ptr<RoutineState> state = routines_[i];
    if (state->done) continue;
    Component* host = state->host.Get();
    if (host == nullptr || !host->Owner()->ActiveInHierarchy()) {
      // A destroyed or deactivated host takes its routines with it.
      Stop(RoutineHandle(state));
      continue;
    }
    bool resume = false;
    switch (state->wait) {
      case WaitKind::NextFrame: resume = true; break;
      case WaitKind::ScaledSeconds: resume = scaledTime >= state->until; break;
      case WaitKind::Custom: resume = !state->custom->KeepWaiting(); break;
      // A nested routine is listed after its parent, so when it ends during this pass the parent
      // goes on in the next Step.
      case WaitKind::Routine: resume = state->child == nullptr || state->child->done; break;
      case WaitKind::EndOfFrame:
      case WaitKind::FixedStep: break;
    }
    if (resume) Resume(*state);
  }
  Compact();
}

// Each entry is visited once, so a routine that awaits the end of frame again waits for the next
// call.
void RoutineScheduler::StepEndOfFrame() {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<RoutineState> state = routines_[i];
    if (!state->done && state->wait == WaitKind::EndOfFrame && state->host) Resume(*state);
  }
}

void RoutineScheduler::StepFixed() {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<RoutineState> state = routines_[i];
    if (!state->done && state->wait == WaitKind::FixedStep && state->host) Resume(*state);
  }
}

void RoutineScheduler::Compact() {
  // A handle still holding an erased state keeps it alive and reports it as not running.
  std::erase_if(routines_, [](const auto& r) { return r->done; });
}

}  // namespace engine
