/*
 * Keeps custom keys, a capped log and a fatal flag under one mutex, and passes log lines and
 * exceptions to a poster. The poster asks the consent gate for a verdict, and each gate
 * notification makes it reconsider. Posting happens after the mutex is released.
 */
#include "platform/crashreport/CrashReportSdk.h"

#include <nlohmann/json.hpp>

namespace crashreport {

CrashReportSdk::CrashReportSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate)
    : gate_(gate ? std::move(gate) : consent::ConsentGate::Shared()) {
  // The poster's callback holds a bare pointer, so gate_ has to keep the gate alive for as long as
  // the poster can ask.
  consent::ConsentGate* g = gate_.get();
  poster_ = std::make_shared<sdk::SdkPoster>("crashreport", std::move(settings), [g] {
    return g->Decided() ? sdk::PostVerdict::Send : sdk::PostVerdict::Hold;
  });
  // Held weakly, so the subscription does not prolong the poster's life; once it is gone the
  // callback does nothing.
  std::weak_ptr<sdk::SdkPoster> weakPoster = poster_;
  subscription_ = gate_->Subscribe([weakPoster] {
    if (auto p = weakPoster.lock()) p->Reconsider();
  });
}

CrashReportSdk::~CrashReportSdk() {
  gate_->Unsubscribe(subscription_);
  poster_.reset();
}

void CrashReportSdk::SetCustomKey(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[key] = value;
}

void CrashReportSdk::Log(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Caps the log at 200 lines: the 201st message pushes out the oldest.
    if (log_.size() >= 200) log_.erase(log_.begin());
    log_.push_back(message);
  }
  poster_->Post("log", {{"message", message}});
}

void CrashReportSdk::RecordException(const std::string& type, const std::string& message) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  std::string userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock, so keys set later do not alter this report. "UserID" stays among the
    // keys and is also passed separately, empty when unset.
    for (const auto& [key, value] : keys_) keys[key] = value;
    const auto it = keys_.find("UserID");
    if (it != keys_.end()) userId = it->second;
  }
  poster_->Post("exception", {{"type", type}, {"message", message}, {"fatal", false}, {"keys", std::move(keys)}},
                userId);
}

void CrashReportSdk::SetReportUncaughtExceptionsAsFatal(bool fatal) {
  std::lock_guard<std::mutex> lock(mutex_);
  fatal_ = fatal;
}

std::map<std::string, std::string> CrashReportSdk::CustomKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_;
}

std::string CrashReportSdk::CustomKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = keys_.find(key);
  return it == keys_.end() ? std::string() : it->second;
}

bool CrashReportSdk::UncaughtExceptionsFatal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fatal_;
}

std::vector<std::string> CrashReportSdk::LogLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void CrashReportSdk::WaitIdle() { poster_->WaitIdle(); }

}  // namespace crashreport
