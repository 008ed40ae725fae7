/*
 * Filters logged events by consent and passes them to a poster that holds, sends or drops them.
 * Two consents count: the gate's decision and the SDK's own consent_ map, which SetConsent fills.
 * LogEvent checks both at the call, and the poster's verdict function checks them again for what
 * is queued. A gate decision or a SetConsent call makes the poster reconsider. mutex_ guards the
 * plain fields and is released before the poster is called.
 */
#include "platform/appanalytics/AppAnalyticsSdk.h"

#include <nlohmann/json.hpp>

namespace appanalytics {
AppAnalyticsSdk::AppAnalyticsSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate)
    : gate_(gate ? std::move(gate) : consent::ConsentGate::Shared()) {
  consent::ConsentGate* g = gate_.get();
  // An undecided gate holds events whatever consent_ says; after that both consents must agree to
  // send. The function locks mutex_ through SdkAnalyticsDenied, so it must not run while this
  // class holds that mutex.
  poster_ = std::make_shared<sdk::SdkPoster>("appanalytics", std::move(settings), [this, g] {
    if (!g->Decided()) return sdk::PostVerdict::Hold;
    return g->AnalyticsAllowed() && !SdkAnalyticsDenied() ? sdk::PostVerdict::Send : sdk::PostVerdict::Drop;
  });
  // The gate keeps the listener, so a strong pointer here would keep the poster alive until
  // Unsubscribe.
  std::weak_ptr<sdk::SdkPoster> weakPoster = poster_;
  subscription_ = gate_->Subscribe([weakPoster] {
    if (auto p = weakPoster.lock()) p->Reconsider();
  });
}

AppAnalyticsSdk::~AppAnalyticsSdk() {
  gate_->Unsubscribe(subscription_);
  poster_.reset();
}

void AppAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The check has one outcome, Available; it goes through the poster so that the answer arrives on
  // the worker and not inside this call.
  poster_->Run([done = std::move(done)] {
    if (done) done(DependencyStatus::Available);
  });
}

void AppAnalyticsSdk::TakeDefaultInstance() {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultInstance_ = true;
}

void AppAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  collection_ = enabled;
}

void AppAnalyticsSdk::SetUserId(const std::string& userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  userId_ = userId;
}

void AppAnalyticsSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  std::string userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Events logged while collection is off are discarded, and enabling it later does not bring
    // them back.
    if (!collection_) return;
    userId = userId_;
  }
  // Denied analytics storage keeps nothing, not even in the held queue.
  if (gate_->Decided() && !gate_->AnalyticsAllowed()) return;
  // Applies even before the gate is decided, when the check above lets the event through.
  if (SdkAnalyticsDenied()) return;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  for (const Parameter& parameter : parameters) {
    if (const auto* text = std::get_if<std::string>(&parameter.Value)) {
      // A repeated parameter name overwrites the earlier value, so the last one wins.
      data[parameter.Name] = *text;
    } else {
      data[parameter.Name] = std::get<std::int64_t>(parameter.Value);
    }
  }
  poster_->Post(name, std::move(data), userId);
}

void AppAnalyticsSdk::SetConsent(const std::map<ConsentType, ConsentStatus>& consent) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Merges into the earlier choices: after AnalyticsStorage is Denied, a call that names only
    // AdStorage leaves analytics denied.
    for (const auto& [type, status] : consent) consent_[type] = status;
  }
  poster_->Reconsider();
}

bool AppAnalyticsSdk::CollectionEnabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return collection_;
}

bool AppAnalyticsSdk::HasDefaultInstance() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return defaultInstance_;
}

std::map<ConsentType, ConsentStatus> AppAnalyticsSdk::Consent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return consent_;
}

void AppAnalyticsSdk::WaitIdle() { poster_->WaitIdle(); }

bool AppAnalyticsSdk::SdkAnalyticsDenied() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = consent_.find(ConsentType::AnalyticsStorage);
  // A type that was never set does not count as denied; the gate alone then decides.
  return it != consent_.end() && it->second == ConsentStatus::Denied;
}

}  // namespace appanalytics
