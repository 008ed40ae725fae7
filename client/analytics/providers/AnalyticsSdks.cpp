/*
 * Builds one process-wide set of SDK objects and hands it out. Configure stores settings, the
 * first Get builds the set from a copy of them, and later calls return the same set until Reset.
 * One mutex guards both the stored settings and the set, so threads racing on the first Get still
 * share one build.
 */
#include "client/analytics/providers/AnalyticsSdks.h"

#include <mutex>

#include "platform/engine/Engine.h"

namespace client {
namespace {

std::mutex& SdksMutex() {
  static std::mutex mutex;
  return mutex;
}
AnalyticsSdkSettings& PendingSettings() {
  static AnalyticsSdkSettings settings;
  return settings;
}
std::shared_ptr<AnalyticsSdks>& Built() {
  static std::shared_ptr<AnalyticsSdks> built;
  return built;
}

}  // namespace

void AnalyticsSdks::Configure(AnalyticsSdkSettings settings) {
  std::lock_guard<std::mutex> lock(SdksMutex());
  // Settings stored after the set is built wait for the build that follows a Reset.
  PendingSettings() = std::move(settings);
}

std::shared_ptr<AnalyticsSdks> AnalyticsSdks::Get() {
  std::lock_guard<std::mutex> lock(SdksMutex());
  if (!Built()) {
    AnalyticsSdkSettings settings = PendingSettings();
    // Without a folder of its own the SDKs keep their files in the app's persistent folder.
    if (settings.DataFolder.empty() && engine::Engine::Current() != nullptr) {
      settings.DataFolder = engine::Engine::Current()->GetDevice().persistentDataPath;
    }
    Built() = std::make_shared<AnalyticsSdks>(settings);
  }
  return Built();
}

void AnalyticsSdks::Reset() {
  // Declared before the lock and so destroyed after it: if this is the last owner, the SDKs'
  // destructors run with the mutex already released.
  std::shared_ptr<AnalyticsSdks> dropped;
  std::lock_guard<std::mutex> lock(SdksMutex());
  dropped.swap(Built());
}

// A null gate falls back to the shared one. The consent SDK is the one member built without the
// gate.
AnalyticsSdks::AnalyticsSdks(const AnalyticsSdkSettings& settings, std::shared_ptr<consent::ConsentGate> gate)
    : Gate(gate ? std::move(gate) : consent::ConsentGate::Shared()), StoreAppId(settings.StoreAppId) {
  sdk::SdkSettings post;
  post.BaseAddress = settings.CollectorAddress;
  post.ApiKey = settings.ApiKey;
  Attribution = std::make_shared<attribution::AttributionSdk>(
      attribution::AttributionSettings{post, settings.AttributionConversionData}, Gate);
  AppAnalytics = std::make_shared<appanalytics::AppAnalyticsSdk>(post, Gate);
  CrashReport = std::make_shared<crashreport::CrashReportSdk>(post, Gate);
  Monitoring = std::make_shared<monitoring::MonitoringSdk>(post, Gate);
  Consent = std::make_shared<consent::QuillonSdk>(consent::QuillonSettings{settings.ConsentGeography, settings.DataFolder});
  AdvertisingId = std::make_shared<adid::AdvertisingIdClient>(settings.DataFolder, Gate);
}

}  // namespace client
