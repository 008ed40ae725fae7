/*
 * Keeps one list of handlers per kind id and runs the matching list for each event the queue
 * delivers. Handlers may change those lists while they run, so unsubscribing only marks entries,
 * and the marked ones are erased once no dispatch is running.
 */
#include "platform/lockstep/EventDispatcher.h"

#include <algorithm>
#include <stdexcept>

namespace lockstep {

EventDispatcher& EventDispatcher::Default() {
  static EventDispatcher dispatcher;
  return dispatcher;
}

void EventDispatcher::Subscribe(const void* owner, std::int32_t kindId, Handler handler) {
  if (kindId < 0) throw std::out_of_range("event kind id");
  if (!handler) return;
  const auto kind = static_cast<std::size_t>(kindId);
  // The kind id is the index: a first subscription to kind 5 makes six lists, five of them empty.
  if (byKind_.size() <= kind) byKind_.resize(kind + 1);
  // Each entry has its own allocation, so a handler that subscribes and grows the list does not
  // move the callable being run.
  byKind_[kind].push_back(std::make_unique<Entry>(Entry{owner, std::move(handler)}));
}

void EventDispatcher::Unsubscribe(const void* owner) {
  for (std::size_t kind = 0; kind < byKind_.size(); ++kind) Unsubscribe(owner, static_cast<std::int32_t>(kind));
}

void EventDispatcher::Unsubscribe(const void* owner, std::int32_t kindId) {
  if (kindId < 0 || static_cast<std::size_t>(kindId) >= byKind_.size()) return;
  for (auto& entry : byKind_[static_cast<std::size_t>(kindId)]) {
    if (entry->Owner == owner && !entry->Removed) {
      entry->Removed = true;
      removed_ = true;
    }
  }
  if (dispatching_ == 0) EraseRemoved();
}

std::int32_t EventDispatcher::Subscribers(std::int32_t kindId) const {
  if (kindId < 0 || static_cast<std::size_t>(kindId) >= byKind_.size()) return 0;
  const auto& entries = byKind_[static_cast<std::size_t>(kindId)];
  return static_cast<std::int32_t>(std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry->Removed; }));
}

void EventDispatcher::Dispatch(EventQueue& queue, std::int32_t finalTick) {
  struct Dispatching {
    EventDispatcher& Of;
    explicit Dispatching(EventDispatcher& of) : Of(of) { ++Of.dispatching_; }
    ~Dispatching() {
      // With nested dispatches only the outermost erases, since the outer loops still index these
      // lists. As a destructor it also runs when a handler throws.
      if (--Of.dispatching_ == 0) Of.EraseRemoved();
    }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;
  } dispatching(*this);
  queue.Dispatch(finalTick, [this](std::int32_t kindId, const SimulationEvent& event) {
    if (kindId < 0 || static_cast<std::size_t>(kindId) >= byKind_.size()) return;
    // Subscribed during this event: called from the next one.
    const std::size_t count = byKind_[static_cast<std::size_t>(kindId)].size();
    for (std::size_t i = 0; i < count; ++i) {
      // Looked up anew each round, because a handler's Subscribe may reallocate either vector.
      Entry& entry = *byKind_[static_cast<std::size_t>(kindId)][i];
      if (!entry.Removed) entry.Call(event);
    }
  });
}

void EventDispatcher::EraseRemoved() {
  if (!removed_) return;
  removed_ = false;
  for (auto& entries : byKind_) std::erase_if(entries, [](const auto& entry) { return entry->Removed; });
}

}  // namespace lockstep
