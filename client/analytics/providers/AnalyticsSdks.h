#pragma once

#include <memory>
#include <string>

#include "platform/adid/AdvertisingId.h"
#include "platform/appanalytics/AppAnalyticsSdk.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/consent/ConsentGate.h"
#include "platform/consent/QuillonSdk.h"
#include "platform/crashreport/CrashReportSdk.h"
#include "platform/monitoring/MonitoringSdk.h"

namespace client {

// Where the outside SDKs report (the analytics collector's base address, plain http to
// 127.0.0.1; empty: they post nothing), their key, the app's data folder and the device's
// geography for consent ("EEA" asks the player).
struct AnalyticsSdkSettings {
  std::string CollectorAddress;
  std::string ApiKey = sdk::SdkSettings::DefaultApiKey();
  std::string DataFolder;
  std::string ConsentGeography;
  std::string StoreAppId;
  // Install conversion data the attribution SDK reports; empty: an organic install.
  std::string AttributionConversionData;
};

// The process's outside SDKs, built on first use from the settings given before it. They share
// the process's consent gate (consent::ConsentGate::Shared()), which the consent step decides.
class AnalyticsSdks {
 public:
  static void Configure(AnalyticsSdkSettings settings);
  [[nodiscard]] static std::shared_ptr<AnalyticsSdks> Get();
  // Drops the built set, so the next Get builds a new one (tests).
  static void Reset();

  explicit AnalyticsSdks(const AnalyticsSdkSettings& settings,
                         std::shared_ptr<consent::ConsentGate> gate = consent::ConsentGate::Shared());

  std::shared_ptr<consent::ConsentGate> Gate;
  std::shared_ptr<attribution::AttributionSdk> Attribution;
  std::shared_ptr<appanalytics::AppAnalyticsSdk> AppAnalytics;
  std::shared_ptr<crashreport::CrashReportSdk> CrashReport;
  std::shared_ptr<monitoring::MonitoringSdk> Monitoring;
  std::shared_ptr<consent::QuillonSdk> Consent;
  std::shared_ptr<adid::AdvertisingIdClient> AdvertisingId;
  std::string StoreAppId;
};

}  // namespace client
