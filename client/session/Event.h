#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "client/shell/ActionExtensions.h"

namespace Services {

// A multicast callback with removable handlers. The list is copied on write, so a raise runs
// through the handlers added when it began, and a handler may remove itself or others.
template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // The id removes the handler again; an empty handler adds nothing (0).
  int Add(Handler handler) {
    if (!handler) return 0;
    auto next = std::make_shared<List>(handlers_ ? *handlers_ : List{});
    next->emplace_back(++lastId_, std::move(handler));
    handlers_ = std::move(next);
    return lastId_;
  }
  void Remove(int id) {
    if (!handlers_ || id == 0) return;
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
    handlers_ = std::move(next);
  }
  void Clear() { handlers_.reset(); }
  [[nodiscard]] std::size_t Count() const { return handlers_ ? handlers_->size() : 0; }

  // Nothing is caught: a throwing handler ends the raise.
  void Raise(Args... args) const {
    const auto list = handlers_;
    if (!list) return;
    for (const auto& entry : *list) entry.second(args...);
  }
  // Each handler through the services' safe-invoke: an exception goes to the engine's exception
  // log and the next handler still runs.
  void SafeRaise(Args... args) const {
    const auto list = handlers_;
    if (!list) return;
    for (const auto& entry : *list) ActionExtensions::SafeInvoke(entry.second, args...);
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  std::shared_ptr<const List> handlers_;
  int lastId_ = 0;
};

}  // namespace Services
