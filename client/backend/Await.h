#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/engine/Task.h"
#include "platform/web/Future.h"

namespace backend {

// Awaits a web future inside an engine task: resumes where the future completes (the frame
// loop's polling) and gives its value, or rethrows its exception. A constructor, not an
// aggregate: GCC 12 destroys an aggregate awaiter temporary twice across a suspension.
template <class T>
class FutureAwaiter {
 public:
  explicit FutureAwaiter(web::Future<T> future) : future_(std::move(future)) {}
  [[nodiscard]] bool await_ready() const { return future_.IsDone(); }
  void await_suspend(std::coroutine_handle<> handle) const {
    future_.OnDone([handle](const web::Future<T>&) { handle.resume(); });
  }
  T await_resume() const { return future_.Get(); }

 private:
  web::Future<T> future_;
};

template <class T>
FutureAwaiter<T> Await(web::Future<T> future) {
  return FutureAwaiter<T>(std::move(future));
}

}  // namespace backend
