#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/engine/Logger.h"

namespace Global::ActionExtensions {

// Skips an absent callback; an exception from the callback reaches the caller.
template <typename Callback, typename... Args>
void SafeInvoke(const Callback& callback, Args&&... args) {
  if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace Global::ActionExtensions

namespace Services::ActionExtensions {

// Skips an absent callback and contains a failure: the exception goes to the engine logger's
// exception entry and the call returns normally.
template <typename Callback, typename... Args>
void SafeInvoke(const Callback& callback, Args&&... args) {
  if (!callback) return;
  try {
    callback(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    engine::Logger::LogException(e);
  }
}

}  // namespace Services::ActionExtensions

namespace Services::FuncExtensions {

// The contained form for callbacks with a result: the default value when absent or failing.
template <typename Result, typename... Params, typename... Args>
Result SafeInvoke(const std::function<Result(Params...)>& function, Args&&... args) {
  if (!function) return Result{};
  try {
    return function(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    engine::Logger::LogException(e);
    return Result{};
  }
}

}  // namespace Services::FuncExtensions
