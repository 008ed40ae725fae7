/*
 * Runs the start-up consent step and passes its outcome to the consent gate and to analytics. The
 * routine starts a load, then a request, and polls atomic flags on its two listeners once per
 * frame, while the SDK's answers set those flags through the bridge. A finished request or manage
 * dialog applies the consent mode from the listener itself; a failed load or request makes the
 * routine apply a fully denied mode. The other methods forward to the bridge. The only state held
 * here is an optional replacement gate behind a mutex.
 */
#include "client/analytics/consent/QuillonWrapperUtils.h"

#include <mutex>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/consent/QuillonBridge.h"
#include "client/shell/MainThreadDispatcher.h"

namespace client {
namespace {

std::mutex& GateMutex() {
  static std::mutex mutex;
  return mutex;
}
// Read or written only with GateMutex held; null means the process's shared gate is in use.
std::shared_ptr<consent::ConsentGate>& GateOverride() {
  static std::shared_ptr<consent::ConsentGate> gate;
  return gate;
}

const char* Capitalised(bool value) { return value ? "True" : "False"; }

}  // namespace

void QuillonWrapperUtils::MyLoadConsentListener::OnConsentLoaded() {
  ConsentLog(engine::LogType::Log, "Callback: Consent Loaded!");
  consentLoaded = true;
}

void QuillonWrapperUtils::MyLoadConsentListener::OnFailure(std::int32_t errorCode, const std::string& message) {
  ConsentLog(engine::LogType::Log,
             "Callback: Consent Failed to load with error: " + std::to_string(errorCode) + " - " + message);
  // Ends the routine's load wait, which watches both flags; without it the routine would poll
  // forever after a failed load.
  failed = true;
}

void QuillonWrapperUtils::MyResultConsentListener::OnConsentFinished(bool consentGiven) {
  ConsentLog(engine::LogType::Log, std::string("Callback: Was consent given: ") + Capitalised(consentGiven));
  // Ends the routine's wait for an answer, but the routine goes on to wait for consentApplied,
  // because the mode may still be queued for the main thread.
  consentFinished = true;
  // The flags come from the requirement status and the SDK's mode, not from consentGiven, which is
  // only logged. NotRequired grants all four; Required and Unknown both use what the SDK reports.
  const ConsentMode mode = GetCurrentRequirementStatus() == PrivacyOptionsRequirementStatus::NotRequired
                               ? ConsentMode{true, true, true, true}
                               : GetConsentMode();
  // Keeps the listener alive until the queued work has run. It requires the listener to be owned
  // by a shared_ptr, or shared_from_this throws.
  auto self = shared_from_this();
  auto apply = [self, mode] {
    ApplyConsent(mode);
    self->consentApplied = true;
  };
  // The answer comes on the SDK's thread; analytics is applied on the main thread.
  if (MainThreadDispatcher::IsInstalled()) {
    MainThreadDispatcher::Invoke(apply, true);
  } else {
    apply();
  }
}

void QuillonWrapperUtils::MyResultConsentListener::OnFailure(std::int32_t errorCode, const std::string& message) {
  ConsentLog(engine::LogType::Log,
             "Callback: Consent failed with error: " + std::to_string(errorCode) + " - " + message);
  // Applies nothing, so a failed manage dialog leaves the consent decided earlier in force. At
  // start-up the routine sees this flag and applies the denial.
  failed = true;
}

void QuillonWrapperUtils::Setup(bool flag) { QuillonBridge::Setup(flag); }

void QuillonWrapperUtils::LoadConsentListener(std::shared_ptr<IConsentLoadListener> listener) {
  QuillonBridge::LoadConsent(std::move(listener));
}

void QuillonWrapperUtils::RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener) {
  QuillonBridge::RequestConsentIfRequired(std::move(listener));
}

void QuillonWrapperUtils::ManageConsent() {
  // Nobody polls this listener: it applies the new mode on its own once the dialog finishes.
  QuillonBridge::ManageConsent(std::make_shared<MyResultConsentListener>());
}

PrivacyOptionsRequirementStatus QuillonWrapperUtils::GetCurrentRequirementStatus() {
  return QuillonBridge::GetPrivacyOptionsRequirementStatus();
}

ConsentMode QuillonWrapperUtils::GetConsentMode() { return QuillonBridge::GetConsentMode(); }
std::int32_t QuillonWrapperUtils::GetConsentValue() { return QuillonBridge::GetConsentValue(); }
ConsentStatus QuillonWrapperUtils::GetConsentStatus() { return QuillonBridge::GetConsentStatus(); }
std::string QuillonWrapperUtils::GetEncodedTCString() { return QuillonBridge::GetEncodedTCString(); }
void QuillonWrapperUtils::SetDebugGeographyDisabled() { QuillonBridge::SetTestDeviceGeography(0); }
void QuillonWrapperUtils::SetDebugGeographyEuropeanEconomicArea() { QuillonBridge::SetTestDeviceGeography(1); }
void QuillonWrapperUtils::SetDebugGeographyNotEuropean() { QuillonBridge::SetTestDeviceGeography(2); }

engine::Routine QuillonWrapperUtils::CheckAndAskForContentRoutine() {
  Setup(false);
  auto loadListener = std::make_shared<MyLoadConsentListener>();
  auto resultListener = std::make_shared<MyResultConsentListener>();
  LoadConsentListener(loadListener);
  while (!loadListener->consentLoaded && !loadListener->failed) co_await engine::NextFrame{};
  // A failed load skips the request altogether and goes straight to the denied mode.
  bool denied = loadListener->failed;
  if (!denied) {
    RequestConsentIfRequired(resultListener);
    while (!resultListener->consentFinished && !resultListener->failed) co_await engine::NextFrame{};
    denied = resultListener->failed;
  }
  // The failure path must not wait for consentApplied, which only OnConsentFinished leads to; that
  // wait would never end.
  if (denied) {
    // A failed load or request would otherwise hold every report back for good.
    ApplyConsent(ConsentMode{});
  } else {
    while (!resultListener->consentApplied) co_await engine::NextFrame{};
  }
  engine::Logger::Log("QuillonWrapperUtils: the consent step has finished");
  co_await engine::NextFrame{};
}

void QuillonWrapperUtils::ApplyConsent(const ConsentMode& mode) {
  // The gate is decided before analytics hears of the mode. The flags are passed by position, in
  // the order ConsentFlags expects.
  ConsentState()->Decide(
      consent::ConsentFlags{mode.AnalyticsStorage, mode.AdStorage, mode.AdUserData, mode.AdPersonalization});
  AnalyticsBridge::SetConsent(mode);
}

std::shared_ptr<consent::ConsentGate> QuillonWrapperUtils::ConsentState() {
  // Held across both the test and the copy, so UseConsentState cannot clear the override between
  // them.
  std::lock_guard<std::mutex> lock(GateMutex());
  return GateOverride() ? GateOverride() : consent::ConsentGate::Shared();
}

void QuillonWrapperUtils::UseConsentState(std::shared_ptr<consent::ConsentGate> gate) {
  std::lock_guard<std::mutex> lock(GateMutex());
  GateOverride() = std::move(gate);
}

}  // namespace client
