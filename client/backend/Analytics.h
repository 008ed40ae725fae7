#pragma once

#include <cstdint>
#include <string>

namespace backend {

// What the backend layer reports to analytics. The analytics service (its own subsystem, not
// built yet) implements it; until one is installed every report is dropped, as with no
// services registry.
class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  virtual void Log(const std::string& text) = 0;
  virtual void LogError(const std::string& text) = 0;
  virtual void LogException(const std::string& message) = 0;
  virtual void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                 std::int64_t responseCode, std::uint64_t downloadedBytes) = 0;
};

struct AnalyticsBridge {
  // Not owned; null removes it.
  static void SetService(IAnalyticsService* service);
  static IAnalyticsService* Service();
  static void Log(const std::string& text);
  static void LogError(const std::string& text);
  static void LogException(const std::string& message);
  static void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                std::int64_t responseCode, std::uint64_t downloadedBytes);
};

struct AnalyticsUtils {
  // A new random GUID: 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
  static std::string GenerateId();
};

}  // namespace backend
