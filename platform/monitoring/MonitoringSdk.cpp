/*
 * Posts log lines and handled exceptions through one poster, which asks the consent gate for a
 * verdict and holds posts until the gate has decided. A subscription on the gate makes the poster
 * reconsider what it held. The mutex guards the started flag and the user identifier; both are
 * read under it, and the post is made after it is released.
 */
#include "platform/monitoring/MonitoringSdk.h"

#include <nlohmann/json.hpp>

namespace monitoring {
namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace

// A null gate falls back to the shared one, so gate_ can be used without a check.
MonitoringSdk::MonitoringSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate)
    : gate_(gate ? std::move(gate) : consent::ConsentGate::Shared()) {
  consent::ConsentGate* g = gate_.get();
  poster_ = std::make_shared<sdk::SdkPoster>("monitoring", std::move(settings), [g] {
    return g->Decided() ? sdk::PostVerdict::Send : sdk::PostVerdict::Hold;
  });
  // The gate stores this callback, so it holds the poster weakly and does not keep it alive.
  std::weak_ptr<sdk::SdkPoster> weakPoster = poster_;
  subscription_ = gate_->Subscribe([weakPoster] {
    if (auto p = weakPoster.lock()) p->Reconsider();
  });
}

MonitoringSdk::~MonitoringSdk() {
  // Unsubscribing comes first, and the poster goes while gate_ still holds the gate its verdict
  // callback points to.
  gate_->Unsubscribe(subscription_);
  poster_.reset();
}

void MonitoringSdk::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = true;
}

void MonitoringSdk::SetUserIdentifier(const std::string& userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  userId_ = userId;
}

void MonitoringSdk::Log(LogLevel level, const std::string& message, const std::map<std::string, std::string>& properties) {
  std::string userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A line logged before Start() is dropped, not kept for later.
    if (!started_) return;
    userId = userId_;
  }
  poster_->Post("log", {{"level", LevelName(level)}, {"message", message}, {"properties", nlohmann::ordered_json(properties)}},
                userId);
}

void MonitoringSdk::ReportHandledException(const std::string& type, const std::string& message) {
  std::string userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) return;
    userId = userId_;
  }
  poster_->Post("handled_exception", {{"type", type}, {"message", message}}, userId);
}

bool MonitoringSdk::IsStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::string MonitoringSdk::UserIdentifier() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return userId_;
}

void MonitoringSdk::WaitIdle() { poster_->WaitIdle(); }

}  // namespace monitoring
