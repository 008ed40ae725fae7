#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/analytics/consent/ConsentTypes.h"

namespace consent {
class QuillonSdk;
}

namespace client {

// What the consent bridge needs of the native consent SDK on the running platform.
class IQuillonSdkFacade {
 public:
  virtual ~IQuillonSdkFacade() = default;
  virtual void Setup(bool flag) = 0;
  virtual void LoadConsent(std::shared_ptr<IConsentLoadListener> listener) = 0;
  virtual void RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener) = 0;
  virtual void ManageConsent(std::shared_ptr<IConsentResultListener> listener) = 0;
  virtual std::int32_t GetConsentValue() = 0;
  virtual void SetTestDeviceGeography(std::int32_t geography) = 0;
  virtual void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& identifiers) = 0;
  virtual PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() = 0;
  virtual ConsentStatus GetConsentStatus() = 0;
  virtual std::string GetEncodedTCString() = 0;
  virtual ConsentMode GetConsentMode() = 0;
};

// The engine-side consent bridge: forwards every request to the platform's facade, chosen on
// first use (this platform's: the consent SDK of the analytics SDK set).
class QuillonBridge {
 public:
  static void Setup(bool flag);
  static void LoadConsent(std::shared_ptr<IConsentLoadListener> listener);
  static void RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener);
  static void ManageConsent(std::shared_ptr<IConsentResultListener> listener);
  static std::int32_t GetConsentValue();
  static void SetTestDeviceGeography(std::int32_t geography);
  static void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& identifiers);
  static PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
  static ConsentStatus GetConsentStatus();
  static std::string GetEncodedTCString();
  static ConsentMode GetConsentMode();

  // Replaces the facade; null leaves none, so calls log and answer neutral values (tests).
  static void UseFacade(std::shared_ptr<IQuillonSdkFacade> facade);
  // Forgets the facade, so the next call chooses the platform's again (tests).
  static void Reset();
  // The facade over this platform's consent SDK.
  static std::shared_ptr<IQuillonSdkFacade> CreatePlatformFacade();
  // The facade over a given consent SDK.
  static std::shared_ptr<IQuillonSdkFacade> CreateFacade(std::shared_ptr<consent::QuillonSdk> sdk);
};

}  // namespace client
