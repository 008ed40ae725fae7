#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "client/analytics/consent/ConsentTypes.h"
#include "platform/consent/ConsentGate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

namespace client {

// The consent utility: the start-up consent step, the settings' manage-consent action and the
// consent queries. Keeps no state of its own between calls.
class QuillonWrapperUtils : public engine::Component {
 public:
  class MyLoadConsentListener final : public IConsentLoadListener {
   public:
    void OnConsentLoaded() override;
    void OnFailure(std::int32_t errorCode, const std::string& message) override;
    std::atomic<bool> consentLoaded{false};
    std::atomic<bool> failed{false};
  };

  class MyResultConsentListener final : public IConsentResultListener,
                                        public std::enable_shared_from_this<MyResultConsentListener> {
   public:
    // Applies the consent mode (on the main thread) and then sets consentApplied.
    void OnConsentFinished(bool consentGiven) override;
    void OnFailure(std::int32_t errorCode, const std::string& message) override;
    std::atomic<bool> consentFinished{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> consentApplied{false};
  };

  static void Setup(bool flag);
  static void LoadConsentListener(std::shared_ptr<IConsentLoadListener> listener);
  static void RequestConsentIfRequired(std::shared_ptr<IConsentResultListener> listener);
  static void ManageConsent();
  static PrivacyOptionsRequirementStatus GetCurrentRequirementStatus();
  static ConsentMode GetConsentMode();
  static std::int32_t GetConsentValue();
  static ConsentStatus GetConsentStatus();
  static std::string GetEncodedTCString();
  static void SetDebugGeographyDisabled();
  static void SetDebugGeographyEuropeanEconomicArea();
  static void SetDebugGeographyNotEuropean();

  // The start-up consent step. Until it ends nothing the outside SDKs receive leaves the device;
  // a load or request failure ends it with every consent denied.
  static engine::Routine CheckAndAskForContentRoutine();

  // On the main thread: opens the consent gate with the mode and hands it to analytics.
  static void ApplyConsent(const ConsentMode& mode);
  // The consent state that the outside SDKs and the publisher's library follow.
  [[nodiscard]] static std::shared_ptr<consent::ConsentGate> ConsentState();
  // Replaces the consent state (tests); null returns to the process's own.
  static void UseConsentState(std::shared_ptr<consent::ConsentGate> gate);
};

}  // namespace client
