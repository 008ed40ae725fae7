/*
 * Holds the latest consent decision and tells subscribers about each one. Decide stores the flags
 * under the lock, then calls the listeners after releasing it, so they can query the gate at once.
 */
#include "platform/consent/ConsentGate.h"

#include <vector>

namespace consent {

std::shared_ptr<ConsentGate> ConsentGate::Shared() {
  static const std::shared_ptr<ConsentGate> gate = std::make_shared<ConsentGate>();
  return gate;
}

void ConsentGate::Decide(const ConsentFlags& flags) {
  std::vector<std::shared_ptr<std::function<void()>>> listeners;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_ = flags;
    // Shared pointers keep each function alive through the loop below, even if a listener
    // unsubscribes itself.
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) (*listener)();
}

std::optional<ConsentFlags> ConsentGate::Flags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flags_;
}

bool ConsentGate::AnalyticsAllowed() const {
  const auto flags = Flags();
  return flags && flags->AnalyticsStorage;
}

bool ConsentGate::AdsAllowed() const {
  const auto flags = Flags();
  // Ad personalization plays no part: both other ad flags must be granted.
  return flags && flags->AdStorage && flags->AdUserData;
}

// A decision already made is not replayed to a new listener. Ids start at 1, so 0 belongs to no
// subscription.
int ConsentGate::Subscribe(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = nextId_++;
  listeners_[id] = std::make_shared<std::function<void()>>(std::move(listener));
  return id;
}

void ConsentGate::Unsubscribe(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(id);
}

}  // namespace consent
