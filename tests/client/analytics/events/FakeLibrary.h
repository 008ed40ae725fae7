#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/analytics/publisher/Telvarn.h"

namespace client::telvarn::testing {

// The library as the event records see it: it keeps what it is handed.
class FakeLibrary final : public ITelvarn {
 public:
  struct Handed {
    std::string type;
    std::string json;
    bool transmitted = false;
  };
  FakeLibrary() {
    logger_.SetSink([this](TelvarnLogger::Level, const std::string& line) {
      std::lock_guard lock(mutex_);
      lines.push_back(line);
    });
    ITelvarn::SetInstance(this);
  }
  ~FakeLibrary() override {
    if (ITelvarn::Instance() == this) ITelvarn::SetInstance(nullptr);
  }

  [[nodiscard]] bool Started() const override { return started; }
  TelvarnLogger& Logger() override { return logger_; }
  void SetCustomGlobalParameters(std::shared_ptr<const ICustomGlobalParameters> parameters) override {
    globals = std::move(parameters);
  }
  [[nodiscard]] std::optional<std::string> UserId() const override { return userId; }
  void SetUserId(const std::optional<std::string>& id) override { userId = id; }
  void SetSessionId(const std::string& id) override { sessionId = id; }
  [[nodiscard]] bool ShouldPublishHttpRequestInfo() const override { return false; }
  void Setup(const TelvarnEnvironmentProperties& environment) override { setupWith = environment; }
  void Start() override { started = true; ++starts; }
  void Stop() override { started = false; ++stops; }
  void TransmitWithResponse(const std::string& type, const std::string& json, TransmitResponseCallback) override {
    std::lock_guard lock(mutex_);
    handed.push_back({type, json, true});
  }
  bool Queue(const std::string& type, const std::string& json) override {
    std::lock_guard lock(mutex_);
    handed.push_back({type, json, false});
    return true;
  }
  [[nodiscard]] bool ShouldQueue(std::uint32_t percentage) override { return percentage >= 100; }

  std::size_t Count(const std::string& part) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
  }
  std::vector<Handed> Of(const std::string& type) {
    std::lock_guard lock(mutex_);
    std::vector<Handed> out;
    for (const Handed& h : handed) {
      if (h.type == type) out.push_back(h);
    }
    return out;
  }

  bool started = false;
  int starts = 0, stops = 0;
  std::optional<std::string> userId;
  std::string sessionId;
  TelvarnEnvironmentProperties setupWith;
  std::shared_ptr<const ICustomGlobalParameters> globals;
  std::vector<Handed> handed;
  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
  TelvarnLogger logger_;
};

// The main thread's queue, run by hand; Wait blocks until something was posted.
class WaitingMainQueue {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> action) {
      std::lock_guard lock(mutex_);
      actions_.push_back(std::move(action));
      posted_.notify_all();
    };
  }
  void WaitAndRun() {
    std::deque<std::function<void()>> actions;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [&] { return !actions_.empty(); });
      actions.swap(actions_);
    }
    for (auto& a : actions) a();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> actions_;
};

}  // namespace client::telvarn::testing
