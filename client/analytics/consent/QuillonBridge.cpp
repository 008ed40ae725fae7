/*
 * Routes consent calls to one process-wide facade and carries the SDK's answers back to the
 * listeners. A call first fetches the facade under a mutex, which creates the platform's one if
 * none was chosen yet, then runs on it with the mutex released. Load, request and manage calls
 * store their listener in a callback object before they start the SDK, and the answer arrives
 * later through that object. When no facade exists, those three report a failure to the listener,
 * while the queries return neutral values. The log helpers used by the consent code are defined
 * here too.
 */
#include "client/analytics/consent/QuillonBridge.h"

#include <mutex>

#include "client/analytics/providers/AnalyticsSdks.h"
#include "platform/consent/QuillonSdk.h"
#include "client/shell/MainThreadDispatcher.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

struct BridgeState {
  std::mutex mutex;
  // Kept apart from the pointer because null is a valid choice: after UseFacade(nullptr) this is
  // true and facade is empty, so the platform's facade is not created behind the caller's back.
  bool chosen = false;
  std::shared_ptr<IQuillonSdkFacade> facade;
};

BridgeState& State() {
  static BridgeState state;
  return state;
}

// Returns a shared copy, so a call already running keeps its facade alive when UseFacade or Reset
// swaps it on another thread. The mutex is not recursive and stays held while the platform's
// facade is created, so that creation must not call back into the bridge.
std::shared_ptr<IQuillonSdkFacade> Facade() {
  BridgeState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.chosen) {
    state.chosen = true;
    state.facade = QuillonBridge::CreatePlatformFacade();
  }
  return state.facade;
}

// Passed to OnFailure together with the text below when a load, request or manage call finds no
// facade.
constexpr std::int32_t kNoFacade = -1;
constexpr const char* kNoFacadeText = "Quillon SDK Facade was null";

// Hands the SDK's answers to the listeners of the last load, request and manage calls.
class ForwardingCallback final : public consent::IQuillonCallback {
 public:
  void SetLoad(std::shared_ptr<IConsentLoadListener> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    load_ = std::move(listener);
  }
  // Request and manage have separate slots, so opening the manage dialog does not take over the
  // answer of a request still pending. A second request does replace the first one's listener.
  void SetRequest(std::shared_ptr<IConsentResultListener> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    request_ = std::move(listener);
  }
  void SetManage(std::shared_ptr<IConsentResultListener> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    manage_ = std::move(listener);
  }

  // The listener is null here if the load was started with a null one; the answer is then logged
  // and dropped.
  void onConsentDialogLoaded() override {
    if (auto l = Load()) {
      l->OnConsentLoaded();
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward load callback - load listener is null");
    }
  }
  void onConsentDialogFailed(std::int32_t code, const std::string& message) override {
    if (auto l = Load()) {
      l->OnFailure(code, message);
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward load failure callback - load listener is null");
    }
  }
  void onRequestConsentFinished(bool consentGiven) override {
    if (auto l = Request()) {
      l->OnConsentFinished(consentGiven);
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward request finished callback - request listener is null");
    }
  }
  void onRequestConsentFailed(std::int32_t code, const std::string& message) override {
    if (auto l = Request()) {
      l->OnFailure(code, message);
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward request failed callback - request listener is null");
    }
  }
  void onManageConsentFinished(bool consentGiven) override {
    if (auto l = Manage()) {
      l->OnConsentFinished(consentGiven);
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward manage consent finished callback - manage listener is null");
    }
  }
  void onManageConsentFailed(std::int32_t code, const std::string& message) override {
    if (auto l = Manage()) {
      l->OnFailure(code, message);
    } else {
      ConsentLog(engine::LogType::Error, "Could not forward manage consent failed callback - manage listener is null");
    }
  }

 private:
  // Copies the pointer under the lock and releases the lock before the caller uses it. A listener
  // can therefore start another load from inside its callback; calling it with the mutex held
  // would deadlock in SetLoad.
  std::shared_ptr<IConsentLoadListener> Load() {
    std::lock_guard<std::mutex> lock(mutex_);
    return load_;
  }
  std::shared_ptr<IConsentResultListener> Request() {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }
  std::shared_ptr<IConsentResultListener> Manage() {
    std::lock_guard<std::mutex> lock(mutex_);
    return manage_;
  }

  std::mutex mutex_;
  std::shared_ptr<IConsentLoadListener> load_;
  std::shared_ptr<IConsentResultListener> request_;
  std::shared_ptr<IConsentResultListener> manage_;
};

// This platform's facade: the consent SDK of the analytics SDK set.
class LocalQuillonFacade final : public IQuillonSdkFacade {
 public:
  // One callback object serves the facade for its whole life. The sdk must not be null, since each
  // method calls through it without a check.
  explicit LocalQuillonFacade(std::shared_ptr<consent::QuillonSdk> sdk)
      : sdk_(std::move(sdk)), callback_(std::make_shared<ForwardingCallback>()) {}

  void Setup(bool flag) override { sdk_->setup(flag); }
  void LoadConsent(std::shared_ptr<IConsentLoadListener> listener) override {
    // The listener goes in before the SDK is called, because an answer given during that call
    // would otherwise reach the previous listener or none. The request and manage calls keep the
    // same order.
    callback_->SetLoad(std::move(listener));
    sdk_->loadConsent(callback_);
  }
  void RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener) override {
    callback_->SetRequest(std::move(listener));
    sdk_->requestConsentIfRequired(callback_);
  }
  void ManageConsent(std::shared_ptr<IConsentResultListener> listener) override {
    callback_->SetManage(std::move(listener));
    sdk_->manageConsent(callback_);
  }
  std::int32_t GetConsentValue() override { return sdk_->getConsentValue(); }
  void SetTestDeviceGeography(std::int32_t geography) override { sdk_->setTestDeviceGeography(geography); }
  void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& identifiers) override {
    sdk_->setTestDeviceAdvertisingIdentifiers(identifiers);
  }
  PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() override {
    const std::int32_t status = sdk_->getPrivacyOptionsRequirementStatus();
    // Only 1 and 2 are cast; any other number, such as 0, 3 or -1, becomes Unknown, so callers
    // never hold a value outside the enum.
    return status == 1 || status == 2 ? static_cast<PrivacyOptionsRequirementStatus>(status)
                                      : PrivacyOptionsRequirementStatus::Unknown;
  }
  ConsentStatus GetConsentStatus() override {
    const std::int32_t status = sdk_->getConsentStatus();
    // The accepted range is 1 to 3 here, as this enum also has Obtained: 3 is cast, while 4
    // becomes Unknown.
    return status >= 1 && status <= 3 ? static_cast<ConsentStatus>(status) : ConsentStatus::Unknown;
  }
  std::string GetEncodedTCString() override { return sdk_->getEncodedTCString(); }
  ConsentMode GetConsentMode() override {
    const auto map = sdk_->getConsentMode();
    const auto flag = [&map](const char* key) {
      const auto it = map.find(key);
      // A key the SDK left out counts as not granted, the same as one stored as false.
      return it != map.end() && it->second;
    };
    // The flags are matched to the members by position, so this order must follow the declaration
    // of ConsentMode.
    return ConsentMode{flag("analyticsStorage"), flag("adStorage"), flag("adUserData"), flag("adPersonalization")};
  }

 private:
  std::shared_ptr<consent::QuillonSdk> sdk_;
  std::shared_ptr<ForwardingCallback> callback_;
};

}  // namespace

void ConsentLog(engine::LogType type, const std::string& text) {
  // Captures the type and text by value, since the dispatcher may run this after the caller's
  // string is gone.
  auto write = [type, text] { engine::Logger::Write(type, text); };
  if (MainThreadDispatcher::IsInstalled()) {
    MainThreadDispatcher::Invoke(write, true);
  } else {
    write();
  }
}

std::string ConsentModeText(const ConsentMode& mode) {
  const auto flag = [](bool value) { return value ? "True" : "False"; };
  // With only analytics granted the text reads "[", "AnalyticsStorage: True", "AdStorage: False",
  // "AdUserData: False", "AdPersonalization: False" and "]", each on its own line.
  return std::string("[\n") + "AnalyticsStorage: " + flag(mode.AnalyticsStorage) + "\n" +
         "AdStorage: " + flag(mode.AdStorage) + "\n" + "AdUserData: " + flag(mode.AdUserData) + "\n" +
         "AdPersonalization: " + flag(mode.AdPersonalization) + "\n]";
}

std::shared_ptr<IQuillonSdkFacade> QuillonBridge::CreatePlatformFacade() {
  return CreateFacade(AnalyticsSdks::Get()->Consent);
}

std::shared_ptr<IQuillonSdkFacade> QuillonBridge::CreateFacade(std::shared_ptr<consent::QuillonSdk> sdk) {
  return std::make_shared<LocalQuillonFacade>(std::move(sdk));
}

void QuillonBridge::UseFacade(std::shared_ptr<IQuillonSdkFacade> facade) {
  BridgeState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Marks the choice as made even for a null facade, so Facade() returns that null instead of
  // creating the platform's.
  state.chosen = true;
  state.facade = std::move(facade);
}

void QuillonBridge::Reset() {
  BridgeState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Both fields are cleared together: with chosen left true, the next call would find an empty
  // facade and treat it as deliberate.
  state.chosen = false;
  state.facade.reset();
}

void QuillonBridge::Setup(bool flag) {
  // Without a facade the call does nothing and leaves no log line; the two test-device setters
  // behave likewise.
  if (auto f = Facade()) f->Setup(flag);
}

// Without a facade the listener hears a failure at once, so no caller waits for an answer.
void QuillonBridge::LoadConsent(std::shared_ptr<IConsentLoadListener> listener) {
  if (auto f = Facade()) {
    f->LoadConsent(std::move(listener));
  } else if (listener) {
    listener->OnFailure(kNoFacade, kNoFacadeText);
  }
}

void QuillonBridge::RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener) {
  if (auto f = Facade()) {
    f->RequestConsentIfRequired(std::move(listener));
  } else if (listener) {
    // Runs on the caller's thread before this method returns, so a caller must be ready for
    // OnFailure during the call itself.
    listener->OnFailure(kNoFacade, kNoFacadeText);
  }
}

void QuillonBridge::ManageConsent(std::shared_ptr<IConsentResultListener> listener) {
  if (auto f = Facade()) {
    f->ManageConsent(std::move(listener));
  } else if (listener) {
    listener->OnFailure(kNoFacade, kNoFacadeText);
  }
}

std::int32_t QuillonBridge::GetConsentValue() {
  auto f = Facade();
  // Answers 0 without logging when there is no facade, unlike the status, TC string and mode
  // queries below.
  return f ? f->GetConsentValue() : 0;
}

void QuillonBridge::SetTestDeviceGeography(std::int32_t geography) {
  if (auto f = Facade()) f->SetTestDeviceGeography(geography);
}

void QuillonBridge::SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& identifiers) {
  if (auto f = Facade()) f->SetTestDeviceAdvertisingIdentifiers(identifiers);
}

PrivacyOptionsRequirementStatus QuillonBridge::GetPrivacyOptionsRequirementStatus() {
  if (auto f = Facade()) return f->GetPrivacyOptionsRequirementStatus();
  // Logged directly on the calling thread, not through ConsentLog, which is meant for the SDK's
  // callbacks.
  engine::Logger::LogError("Quillon SDK Facade was null while trying to access Privacy Options Requirement Status.");
  return PrivacyOptionsRequirementStatus::Unknown;
}

ConsentStatus QuillonBridge::GetConsentStatus() {
  if (auto f = Facade()) return f->GetConsentStatus();
  engine::Logger::LogError("Quillon SDK Facade was null while trying to access Consent Status.");
  return ConsentStatus::Unknown;
}

std::string QuillonBridge::GetEncodedTCString() {
  if (auto f = Facade()) return f->GetEncodedTCString();
  engine::Logger::LogError("Quillon SDK Facade was null while trying to access encoded TC string.");
  return "";
}

ConsentMode QuillonBridge::GetConsentMode() {
  if (auto f = Facade()) return f->GetConsentMode();
  engine::Logger::LogError("Quillon SDK Facade was null while trying to access Consent Mode.");
  return ConsentMode{};
}

}  // namespace client
