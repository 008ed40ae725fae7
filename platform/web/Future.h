#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace web {

// The message of a stored exception; `fallback` for one that is not a std::exception.
inline std::string ExceptionMessage(const std::exception_ptr& error, const char* fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return fallback;
  }
}

// The value of a job that yields nothing.
struct Unit {};

template <class T>
class Future;

namespace detail {
template <class T>
struct FutureState {
  std::optional<T> Value;
  std::exception_ptr Error;
  bool Done = false;
  std::vector<std::function<void()>> Continuations;

  void Finish() {
    Done = true;
    auto continuations = std::move(Continuations);
    Continuations.clear();
    for (auto& continuation : continuations) continuation();
  }
};

template <class T>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<Future<T>> : std::true_type {};
}  // namespace detail

// The result of asynchronous work that completes on the thread that polls it (the frame loop):
// no locks, no threads. Continuations run when the value arrives, or at once when it is already
// there. A minimal stand-in for the engine's task type, kept to Then/IsDone/Get so a coroutine
// awaiter can wrap it later.
template <class T>
class Future {
 public:
  Future() : state_(std::make_shared<detail::FutureState<T>>()) {}

  static Future FromValue(T value) {
    Future future;
    future.state_->Value = std::move(value);
    future.state_->Done = true;
    return future;
  }
  static Future FromError(std::exception_ptr error) {
    Future future;
    future.state_->Error = std::move(error);
    future.state_->Done = true;
    return future;
  }

  [[nodiscard]] bool IsDone() const { return state_->Done; }
  [[nodiscard]] bool HasError() const { return state_->Done && state_->Error != nullptr; }
  [[nodiscard]] std::exception_ptr Error() const { return state_->Error; }
  // Precondition: IsDone(). Rethrows the work's exception.
  const T& Get() const {
    if (state_->Error) std::rethrow_exception(state_->Error);
    return *state_->Value;
  }
  [[nodiscard]] bool SameJob(const Future& other) const { return state_ == other.state_; }

  // Runs `callback` with this future once it is done.
  void OnDone(std::function<void(const Future&)> callback) const {
    if (state_->Done) {
      callback(*this);
      return;
    }
    // A weak link: a future that never completes must not keep itself alive.
    state_->Continuations.push_back([callback = std::move(callback), weak = std::weak_ptr(state_)] {
      Future self;
      self.state_ = weak.lock();
      callback(self);
    });
  }

  // A future of `map(value)`; `map` may itself return a future, which is then awaited. An
  // exception of this work or of `map` ends the returned future with that exception.
  template <class F>
  auto Then(F map) const {
    using R = std::invoke_result_t<F, const T&>;
    if constexpr (detail::IsFuture<R>::value) {
      using U = std::remove_cvref_t<decltype(std::declval<R>().Get())>;
      Future<U> out;
      OnDone([out, map = std::move(map)](const Future& done) mutable {
        if (done.HasError()) return out.Fail(done.Error());
        try {
          map(*done.state_->Value).OnDone([out](const Future<U>& inner) {
            if (inner.HasError()) out.Fail(inner.Error());
            else out.Set(inner.Get());
          });
        } catch (...) {
          out.Fail(std::current_exception());
        }
      });
      return out;
    } else {
      Future<R> out;
      OnDone([out, map = std::move(map)](const Future& done) mutable {
        if (done.HasError()) return out.Fail(done.Error());
        try {
          out.Set(map(*done.state_->Value));
        } catch (...) {
          out.Fail(std::current_exception());
        }
      });
      return out;
    }
  }

  // Completing side; a future completes once.
  void Set(T value) const {
    if (state_->Done) return;
    state_->Value = std::move(value);
    state_->Finish();
  }
  void Fail(std::exception_ptr error) const {
    if (state_->Done) return;
    state_->Error = std::move(error);
    state_->Finish();
  }

 private:
  template <class>
  friend class Future;
  std::shared_ptr<detail::FutureState<T>> state_;
};

}  // namespace web
