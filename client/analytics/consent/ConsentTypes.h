#pragma once

#include <cstdint>
#include <string>

#include "client/analytics/AnalyticsRecords.h"
#include "platform/engine/Logger.h"

namespace client {

// Whether the player must be offered a way to change consent.
enum class PrivacyOptionsRequirementStatus : std::int32_t { Unknown = 0, NotRequired = 1, Required = 2 };

enum class ConsentStatus : std::int32_t { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

class IConsentLoadListener {
 public:
  virtual ~IConsentLoadListener() = default;
  virtual void OnConsentLoaded() = 0;
  virtual void OnFailure(std::int32_t errorCode, const std::string& message) = 0;
};

class IConsentResultListener {
 public:
  virtual ~IConsentResultListener() = default;
  virtual void OnConsentFinished(bool consentGiven) = 0;
  virtual void OnFailure(std::int32_t errorCode, const std::string& message) = 0;
};

// Writes to the engine log on the main thread (at once when called there, else on the next pass
// of the main-thread dispatcher; at once when none is installed). For the SDK's callbacks.
void ConsentLog(engine::LogType type, const std::string& text);

// The four flags one per line inside square brackets, for logs.
std::string ConsentModeText(const ConsentMode& mode);

}  // namespace client
