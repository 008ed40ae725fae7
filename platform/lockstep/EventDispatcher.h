#pragma once

// Hands a session's simulation events to the client, by kind. A client subscribes to the kinds it
// shows; the game dispatches once per session update, after the update's steps, and each queued
// event reaches the subscribers of its kind in subscription order. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lockstep/EventQueue.h"
#include "platform/lockstep/SimulationEvent.h"

namespace lockstep {

class EventDispatcher {
 public:
  using Handler = std::function<void(const SimulationEvent& event)>;

  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // The client's dispatcher: subscriptions outlive the sessions that raise the events.
  static EventDispatcher& Default();

  // An owner may subscribe several handlers, to one kind or more; each subscription is called.
  void Subscribe(const void* owner, std::int32_t kindId, Handler handler);
  template <typename E, typename F>
  void Subscribe(const void* owner, F handler) {
    Subscribe(owner, E::Id, [handler = std::move(handler)](const SimulationEvent& event) { handler(static_cast<const E&>(event)); });
  }
  // Every subscription of the owner; or only those to one kind.
  void Unsubscribe(const void* owner);
  void Unsubscribe(const void* owner, std::int32_t kindId);
  [[nodiscard]] std::int32_t Subscribers(std::int32_t kindId) const;

  // Delivers what the queue holds (EventQueue::Dispatch, ticks up to finalTick final: the
  // session's verified tick). A handler may subscribe and unsubscribe; one unsubscribed during
  // the dispatch is not called again. A handler's exception ends the dispatch, the queue emptied.
  void Dispatch(EventQueue& queue, std::int32_t finalTick);

 private:
  struct Entry {
    const void* Owner;
    Handler Call;
    bool Removed = false;
  };
  // By kind id; entries keep their place while a dispatch calls them.
  std::vector<std::vector<std::unique_ptr<Entry>>> byKind_;
  int dispatching_ = 0;
  bool removed_ = false;

  void EraseRemoved();
};

}  // namespace lockstep
