/*
 * Declares a provider that overrides part of the analytics contract and works through one shared
 * crash-report SDK handle; calls it does not override fall to EmptyAnalyticsService. The lifecycle
 * steps inherited from IService are empty here, so the services registry neither starts nor stops
 * the SDK through this class. The device readers are replaceable function pointers, which lets the
 * device part of app open run without the real device.
 */
#pragma once

#include <memory>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"
#include "platform/crashreport/CrashReportSdk.h"

namespace client {

// The crash-reporting provider: custom keys describing the player, the device and the running
// match, breadcrumbs and non-fatal exceptions.
class CrashReportingService : public IService, public EmptyAnalyticsService {
 public:
  CrashReportingService();
  explicit CrashReportingService(std::shared_ptr<crashreport::CrashReportSdk> sdk);

  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

  // True from construction on, since Initialize has nothing to do.
  bool IsInitialized() override { return true; }
  void SetUserId(const std::string& userId) override;
  void SetLanguage(const std::string& code) override;
  void EventAppOpen(const client::EventAppOpen& event) override;
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                       std::int32_t userLevel, const std::vector<std::string>& cardsAvailable) override;
  void EventFinishStage(const EventMatchEnd& event) override;
  void EventEquippedPower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedTower(const std::string& use, const std::string& terrain, const std::string& stage,
                          std::int32_t level, const std::string& name, std::int32_t index, bool localPlayer) override;
  void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                         std::int32_t level, const std::string& name, bool localPlayer) override;
  void EventSceneOpen(const std::string& name) override;
  void LogException(const AnalyticsException& exception) override;
  void LogError(const std::string& error) override;
  void Log(const std::string& msg) override;
  void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                         std::int64_t responseCode, std::uint64_t downloadedBytes) override;

  // Empties the eight deck keys of "P0" (local) or "P1".
  void ClearPlayerDeckKeys(bool isLocalPlayer);

  // The device facts step of app open, over given readers (tests give failing ones).
  struct DeviceReaders {
    // Plain function pointers: a free function or a lambda without captures fits, one that
    // captures state does not.
    std::int64_t (*FreeDisk)();
    std::int64_t (*TotalMemory)();
    std::int64_t (*FreeMemory)();
  };
  // Replaces all three readers at once, so fill in each of them; call it before EventAppOpen for
  // the new ones to be used there.
  void SetDeviceReaders(DeviceReaders readers) { readers_ = readers; }

  // Dereferences without a check, so the service must have been built with a non-null SDK.
  [[nodiscard]] crashreport::CrashReportSdk& Sdk() { return *sdk_; }

 private:
  // Shared ownership: the SDK lives at least as long as this service.
  std::shared_ptr<crashreport::CrashReportSdk> sdk_;
  DeviceReaders readers_;
};

}  // namespace client
