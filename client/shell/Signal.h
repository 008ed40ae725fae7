#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace client {

// A multicast callback. Handlers have an identity (bound object and function), so a bound
// handler can be disconnected; the list is copied on write, so an emission runs through the
// handlers connected when it began.
template <typename... Args>
class Signal {
 public:
  struct Handler {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> function{};
    std::function<void(Args...)> call;
    friend bool operator==(const Handler& a, const Handler& b) { return a.target == b.target && a.function == b.function; }
  };

  // A free function; null is no error and connects nothing.
  static Handler Bind(void (*function)(Args...)) {
    Handler h;
    if (function == nullptr) return h;
    std::memcpy(h.function.data(), &function, sizeof(function));
    h.call = function;
    return h;
  }
  template <typename Object>
  static Handler Bind(Object* target, void (Object::*method)(Args...)) {
    Handler h;
    if (target == nullptr || method == nullptr) return h;
    static_assert(sizeof(method) <= sizeof(h.function));
    h.target = target;
    std::memcpy(h.function.data(), &method, sizeof(method));
    h.call = [target, method](Args... args) { (target->*method)(args...); };
    return h;
  }

  void Connect(Handler handler) {
    if (!handler.call) return;
    auto next = std::make_shared<std::vector<Handler>>(handlers_ ? *handlers_ : std::vector<Handler>{});
    next->push_back(std::move(handler));
    handlers_ = std::move(next);
  }
  // Removes the last equal handler; one that is not connected changes nothing.
  void Disconnect(const Handler& handler) {
    if (!handler.call || !handlers_) return;
    for (std::size_t i = handlers_->size(); i-- > 0;) {
      if ((*handlers_)[i] == handler) {
        auto next = std::make_shared<std::vector<Handler>>(*handlers_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        handlers_ = next->empty() ? nullptr : std::move(next);
        return;
      }
    }
  }
  // Nothing is caught: a throwing handler ends the emission.
  void Emit(Args... args) const {
    const auto list = handlers_;
    if (!list) return;
    for (const Handler& h : *list) h.call(args...);
  }
  [[nodiscard]] std::size_t HandlerCount() const { return handlers_ ? handlers_->size() : 0; }

 private:
  std::shared_ptr<const std::vector<Handler>> handlers_;
};

}  // namespace client
