#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Routine;
struct RoutineState;

// Resume on the next frame.
struct NextFrame {};

// Something a routine can wait on. The scheduler knows the engine's own kinds; anything else
// is a CustomYieldInstruction, asked once per frame whether to keep waiting.
class YieldInstruction {
 public:
  virtual ~YieldInstruction() = default;
};

// Waits in scaled game time. Stateless, so one object may be shared by many waiting routines.
class WaitForSeconds final : public YieldInstruction {
 public:
  explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
  [[nodiscard]] float Seconds() const { return seconds_; }

 private:
  float seconds_;
};

// Resumes after the frame's late updates, before objects are destroyed.
class WaitForEndOfFrame final : public YieldInstruction {};
// Resumes at the next fixed-rate step, which this engine runs once per frame.
class WaitForFixedUpdate final : public YieldInstruction {};

class CustomYieldInstruction : public YieldInstruction {
 public:
  // Asked once per frame while a routine waits on it; false resumes the routine.
  [[nodiscard]] virtual bool KeepWaiting() = 0;
  // The waiting routine was stopped; a pooled wait uses this to become reusable.
  virtual void OnAbandoned() {}
};

// Waits in real time from its creation (or its last Reset); one object per waiter.
class WaitForSecondsRealtime final : public CustomYieldInstruction {
 public:
  explicit WaitForSecondsRealtime(float seconds);
  [[nodiscard]] bool KeepWaiting() override;
  void Reset();

 private:
  float seconds_;
  double endTime_;
};

class WaitUntil final : public CustomYieldInstruction {
 public:
  explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
  [[nodiscard]] bool KeepWaiting() override { return !predicate_(); }

 private:
  std::function<bool()> predicate_;
};

class WaitWhile final : public CustomYieldInstruction {
 public:
  explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
  [[nodiscard]] bool KeepWaiting() override { return predicate_(); }

 private:
  std::function<bool()> predicate_;
};

// A started routine; empty when nothing was started.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  [[nodiscard]] bool IsRunning() const;
  [[nodiscard]] explicit operator bool() const { return state_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<RoutineState>& State() const { return state_; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

 private:
  std::shared_ptr<RoutineState> state_;
};

// A frame-stepped routine: a C++20 coroutine that co_awaits NextFrame, nullptr (next frame), a
// YieldInstruction pointer, a RoutineHandle (until it ends) or another Routine (started on the
// same host and awaited). It does nothing until started on a host.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }
  [[nodiscard]] bool IsEmpty() const { return !handle_; }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind : unsigned char { NextFrame, ScaledSeconds, EndOfFrame, FixedStep, Custom, Routine };

struct RoutineState {
  Routine::Handle coroutine;
  Ref<Component> host;
  WaitKind wait = WaitKind::NextFrame;
  double until = 0;
  CustomYieldInstruction* custom = nullptr;
  std::shared_ptr<RoutineState> child;
  bool done = false;
  bool running = false;
  ~RoutineState() {
    if (coroutine) coroutine.destroy();
  }
};

struct Routine::promise_type {
  RoutineState* state = nullptr;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  struct Awaiter {
    bool ready = false;
    [[nodiscard]] bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  Awaiter await_transform(NextFrame);
  Awaiter await_transform(std::nullptr_t) { return await_transform(NextFrame{}); }
  Awaiter await_transform(YieldInstruction* instruction);
  Awaiter await_transform(const RoutineHandle& handle);
  Awaiter await_transform(Routine&& nested);
};

// Steps every started routine once per frame, in the order they were started.
class RoutineScheduler {
 public:
  // Runs the first step at once. An inactive or missing host starts nothing (an error is logged).
  RoutineHandle Start(Component* host, Routine routine);
  // Ends the routine where it waits; its coroutine frame is freed.
  static void Stop(const RoutineHandle& handle);
  void StopAll(const Component* host);
  [[nodiscard]] std::size_t RunningCount() const;

  // Called by the engine: once per frame after Update, and at the end of the frame.
  void Step(double scaledTime);
  void StepEndOfFrame();
  void StepFixed();

 private:
  void Resume(RoutineState& state);
  void Compact();
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace engine
