#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace engine {

class OperationCanceledException : public std::runtime_error {
 public:
  OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

class CancellationToken {
 public:
  CancellationToken() = default;
  [[nodiscard]] bool IsCancellationRequested() const { return state_ != nullptr && *state_; }
  [[nodiscard]] bool CanBeCanceled() const { return state_ != nullptr; }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
  }

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<bool> state) : state_(std::move(state)) {}
  std::shared_ptr<bool> state_;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : state_(std::make_shared<bool>(false)) {}
  void Cancel() { *state_ = true; }
  [[nodiscard]] bool IsCancellationRequested() const { return *state_; }
  [[nodiscard]] CancellationToken Token() const { return CancellationToken(state_); }

 private:
  std::shared_ptr<bool> state_;
};

// Resumes awaiting coroutines on the main thread: timer delays once their real time has come (or
// their token is cancelled), and yields on the next frame.
class TaskQueue {
 public:
  ~TaskQueue();
  void Schedule(double dueTime, CancellationToken token, std::coroutine_handle<> handle);
  // Called by the engine once per frame with the real time.
  void Step(double now);
  [[nodiscard]] std::size_t PendingCount() const { return pending_.size(); }

 private:
  struct Entry {
    double due;
    CancellationToken token;
    std::coroutine_handle<> handle;
  };
  std::vector<Entry> pending_;
  std::vector<Entry> ready_;
};

namespace detail {

template <typename T>
struct TaskState {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
};
template <>
struct TaskState<void> {
  bool done = false;
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
};

template <typename T>
struct TaskPromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  std::suspend_never initial_suspend() noexcept { return {}; }
  struct Final {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) const noexcept {
      const auto continuation = state->continuation;
      self.destroy();
      if (continuation) continuation.resume();
    }
    void await_resume() const noexcept {}
    std::shared_ptr<TaskState<T>> state;
  };
  Final final_suspend() noexcept {
    state->done = true;
    return {state};
  }
  void unhandled_exception() { state->error = std::current_exception(); }
};

}  // namespace detail

// A main-thread task: started at once, ended with a result or faulted with an exception;
// awaitable from other tasks. Continuations run on the thread that completes it (the engine's
// frame loop for delays).
template <typename T = void>
class Task {
 public:
  struct promise_type : detail::TaskPromiseBase<T> {
    Task get_return_object() { return Task(this->state); }
    template <typename U>
    void return_value(U&& value) {
      this->state->value.emplace(std::forward<U>(value));
    }
  };

  Task() = default;
  [[nodiscard]] bool IsCompleted() const { return state_ && state_->done; }
  [[nodiscard]] bool IsFaulted() const { return IsCompleted() && state_->error != nullptr; }
  [[nodiscard]] std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }
  // Rethrows the task's exception; std::logic_error while it runs.
  [[nodiscard]] const T& Result() const {
    if (!IsCompleted()) throw std::logic_error("task has not completed");
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  bool await_ready() const noexcept { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<> h) const noexcept { state_->continuation = h; }
  T await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

 private:
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <>
class Task<void> {
 public:
  struct promise_type : detail::TaskPromiseBase<void> {
    Task get_return_object() { return Task(this->state); }
    void return_void() {}
  };

  Task() = default;
  [[nodiscard]] bool IsCompleted() const { return state_ && state_->done; }
  [[nodiscard]] bool IsFaulted() const { return IsCompleted() && state_->error != nullptr; }
  [[nodiscard]] std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }
  void Wait() const {
    if (!IsCompleted()) throw std::logic_error("task has not completed");
    if (state_->error) std::rethrow_exception(state_->error);
  }

  bool await_ready() const noexcept { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<> h) const noexcept { state_->continuation = h; }
  void await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
  }

 private:
  explicit Task(std::shared_ptr<detail::TaskState<void>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TaskState<void>> state_;
};

// Awaits a real-time delay in milliseconds; 0 or less completes at once. A cancelled token
// ends the wait with OperationCanceledException.
struct Delay {
  // A constructor, not an aggregate: GCC 12 destroys an aggregate awaiter temporary twice
  // across a suspension, which would release the token's state early.
  explicit Delay(int ms, CancellationToken cancel = {}) : milliseconds(ms), token(std::move(cancel)) {}
  int milliseconds;
  CancellationToken token;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const { token.ThrowIfCancellationRequested(); }
};

// Resumes on the next frame.
struct YieldFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
