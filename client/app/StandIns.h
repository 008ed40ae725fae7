#pragma once

// Services whose subsystems are not built yet. Each does only what is written on it, records
// what it was asked, and is named in the boot log line (Services::StandInNames); the issues
// that build the real subsystems replace them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/IService.h"
#include "client/backend/UserRecords.h"
#include "platform/web/Future.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {


// Store purchases: none.
class IAPManager final : public engine::Component, public IService {
 public:
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}
};

// One analytics provider; the stand-ins send nothing.
class IAnalyticsProvider : public IService {
 public:
  [[nodiscard]] virtual bool IsInitialized() const { return initialized_; }
  virtual void InitSdk() { initialized_ = true; }
  virtual void Log(const std::string& /*message*/) {}
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

 private:
  bool initialized_ = false;
};
class InstallAttributionProvider final : public engine::Component, public IAnalyticsProvider {};
class AppAnalyticsProvider final : public IAnalyticsProvider {};
class CrashReportingProvider final : public IAnalyticsProvider {};
class PublisherAnalyticsProvider final : public IAnalyticsProvider {};
class AppMonitoringProvider final : public IAnalyticsProvider {};

// The composite provider: forwards to its providers in the order they were added.
class AnalyticsService final : public IService {
 public:
  void Add(IAnalyticsProvider& provider) { providers_.push_back(&provider); }
  [[nodiscard]] const std::vector<IAnalyticsProvider*>& Providers() const { return providers_; }
  // Every provider initialised (true with none).
  [[nodiscard]] bool IsInitialized() const;
  void InitAnalyticsService();
  void Log(const std::string& message);
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

 private:
  std::vector<IAnalyticsProvider*> providers_;
};

// In-memory facts for analytics.
class AnalyticsDataCollector final : public IService {
 public:
  bool UserQuittedLastMatch = false;
  std::string QuittedMatchId;
  bool QuittedMatchVsBot = false;
  backend::DateTime QuittedMatchStartTime;
  std::int32_t QuittedMatchTrophies = 0;
  std::int32_t QuittedMedalsTrophies = 0;
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}
};

// No input locks: releases are counted.
struct UserInputLock {
  static void Release() { ++ReleaseCount(); }
  static int& ReleaseCount();
};

// The saved reconnect record: cleared by storing the empty text under its key.
struct ReconnectInformation {
  static constexpr const char* PREFS_KEY = "ReconnectInformation";
  static void Reset();
  static int& ResetCount();
};

}  // namespace client
