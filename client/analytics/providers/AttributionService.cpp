/*
 * Drives the attribution SDK and makes one user-acquisition record from the data it returns.
 * InitAnalytics picks the SDK and gate, registers the callbacks and sets the options, while
 * StartSdk waits for StartAnalytics. Callback texts pass through the wrappers made by Receiver,
 * which queue them for the main thread. Conversion data and app-open data both end in
 * MaybeSendUaTracker, where a stored preference keeps the record from being sent twice. Until
 * UseSdk or InitAnalytics supplies an SDK, the start, user id and milestone calls do nothing.
 */
#include "client/analytics/providers/AttributionService.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/providers/AnalyticsSdks.h"
#include "client/backend/AppPreferences.h"
#include "client/shell/MainThreadDispatcher.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

// A missing key and a JSON null both give no value, so callers can try another key. An empty
// string counts as a value. Other types give their JSON text: 42 becomes "42".
std::optional<std::string> TextAt(const nlohmann::json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

AttributionService::AttributionService() = default;

AttributionService::~AttributionService() { *alive_ = false; }

void AttributionService::UseSdk(std::shared_ptr<attribution::AttributionSdk> sdk,
                                std::shared_ptr<consent::ConsentGate> gate, std::string storeAppId) {
  sdk_ = std::move(sdk);
  gate_ = std::move(gate);
  storeAppId_ = std::move(storeAppId);
}

attribution::AttributionCallbacks AttributionService::Receiver() {
  // Each callback hops to the main thread and finds this object there only while it lives.
  std::weak_ptr<bool> alive = alive_;
  auto hop = [this, alive](void (AttributionService::*handler)(const std::string&)) {
    return [this, alive, handler](const std::string& text) {
      // The text is copied because the SDK's reference need not outlive the callback. this may be
      // used only after the check on alive, and no lock covers the check and the call, so the
      // object must be destroyed on the thread that runs the queued work.
      auto run = [this, alive, handler, text] {
        const auto living = alive.lock();
        if (living && *living) (this->*handler)(text);
      };
      // Without a dispatcher the callback is dropped, not run on the SDK's thread, where it would
      // race with the main thread.
      if (MainThreadDispatcher::IsInstalled()) {
        MainThreadDispatcher::Invoke(run);
      } else {
        engine::Logger::LogWarning("AttributionService: no main-thread dispatcher; an SDK callback is dropped");
      }
    };
  };
  attribution::AttributionCallbacks callbacks;
  callbacks.OnConversionDataSuccess = hop(&AttributionService::OnConversionDataSuccess);
  callbacks.OnConversionDataFail = hop(&AttributionService::OnConversionDataFail);
  callbacks.OnAppOpenAttribution = hop(&AttributionService::OnAppOpenAttribution);
  callbacks.OnAppOpenAttributionFailure = hop(&AttributionService::OnAppOpenAttributionFailure);
  callbacks.OnPurchaseValidationInfo = hop(&AttributionService::OnPurchaseValidationInfo);
  callbacks.OnPurchaseValidationError = hop(&AttributionService::OnPurchaseValidationError);
  return callbacks;
}

void AttributionService::InitAnalytics() {
  // An SDK given through UseSdk is kept together with its gate and store id; otherwise all three
  // come from the process's set.
  if (!sdk_) {
    const auto sdks = AnalyticsSdks::Get();
    sdk_ = sdks->Attribution;
    gate_ = sdks->Gate;
    storeAppId_ = sdks->StoreAppId;
  }
  if (!gate_) gate_ = consent::ConsentGate::Shared();
  // The callbacks are registered here, before the options, the purchase connector and the later
  // StartSdk call.
  sdk_->InitSdk(DevKey(), storeAppId_, Receiver());
  sdk_->EnableTcfDataCollection(true);
  sdk_->SetCollectOaid(true);
  sdk_->SetIsDebug(false);
  attribution::PurchaseConnectorConfig connector;
  connector.Store = "google";
  connector.Sandbox = false;
  connector.AutoLogSubscriptions = true;
  connector.AutoLogInApps = true;
  connector.ValidationCallbacks = true;
  sdk_->StartPurchaseConnector(connector);
  isInitialized_ = true;
}

void AttributionService::StartAnalytics(std::int32_t, std::int32_t) {
  if (sdk_) sdk_->StartSdk();
}

void AttributionService::SetUserId(const std::string& userId) {
  // An id given while there is no SDK is not remembered for later.
  if (sdk_) sdk_->SetCustomerUserId(userId);
}

void AttributionService::EventFirstRun() {
  if (sdk_) sdk_->SendEvent("af_login", {});
}

void AttributionService::EventFTUECompleted() {
  if (sdk_) sdk_->SendEvent("af_tutorial_completion", {});
}

void AttributionService::EventOnTenMatchesGoal() {
  if (sdk_) sdk_->SendEvent("af_ten_matches_goal", {});
}

void AttributionService::OnConversionDataSuccess(const std::string& json) {
  if (sdk_) sdk_->Log("onConversionDataSuccess " + json);
  MaybeSendUaTracker(json);
}

void AttributionService::OnConversionDataFail(const std::string& error) {
  if (sdk_) sdk_->Log("onConversionDataFail " + error);
}

void AttributionService::OnAppOpenAttribution(const std::string& json) {
  if (sdk_) sdk_->Log("onAppOpenAttribution " + json);
  MaybeSendUaTracker(json);
}

void AttributionService::OnAppOpenAttributionFailure(const std::string& error) {
  if (sdk_) sdk_->Log("onAppOpenAttributionFailure " + error);
}

void AttributionService::OnPurchaseValidationInfo(const std::string& info) {
  if (sdk_) sdk_->Log("onPurchaseValidation " + info);
}

void AttributionService::OnPurchaseValidationError(const std::string&) {}

void AttributionService::MaybeSendUaTracker(const std::string& json) {
  nlohmann::json data;
  try {
    data = nlohmann::json::parse(json);
  } catch (const std::exception& error) {
    engine::Logger::LogError(std::string("AttributionService: conversion data does not parse: ") + error.what());
    return;
  }
  if (!data.is_object()) return;
  // pid is tried only when media_source is missing or null; an empty media_source stays empty and
  // ends in no record.
  std::optional<std::string> network = TextAt(data, "media_source");
  if (!network) network = TextAt(data, "pid");
  const std::optional<std::string> status = TextAt(data, "af_status");
  // Either field can mark an organic install, and both spellings become "Organic". With af_status
  // "organic" and no media_source, the network is still filled, so the record can be sent.
  if ((status && EqualsIgnoringCase(*status, "Organic")) || (network && EqualsIgnoringCase(*network, "organic"))) {
    network = "Organic";
  }
  client::EventUaTracker record;
  record.network = network.value_or("");
  record.adGroup = TextAt(data, "af_adset").value_or("");
  record.adId = TextAt(data, attribution::kDeviceIdKey).value_or("");
  record.campaign = TextAt(data, "campaign").value_or("");
  auto clickLabel = TextAt(data, "af_click_lookback");
  if (!clickLabel) clickLabel = TextAt(data, "af_dp");
  record.clickLabel = clickLabel.value_or("");
  // The creative falls back to "Ad", where the other fields fall back to an empty text.
  record.creative = TextAt(data, "af_ad").value_or("Ad");
  record.trackerName = TextAt(data, "original_url").value_or("");
  // Both kinds of callback reach this point, so whichever first passes the checks sends the record
  // and the stored 1 stops the other.
  if (record.network.empty() || backend::AppPreferences::GetInt(UaTrackerSentKey) == 1) return;
  // Without ad storage and ad user data no attribution record leaves; a later run may send it.
  const auto gate = gate_ ? gate_ : consent::ConsentGate::Shared();
  if (!gate->AdsAllowed()) return;
  AnalyticsBridge::UaTrackerLog(record);
  // Stored only after the report, so a return at an earlier check leaves the installation free to
  // report later.
  backend::AppPreferences::SetInt(UaTrackerSentKey, 1);
}

}  // namespace client
