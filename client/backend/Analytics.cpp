#include "client/backend/Analytics.h"

#include <cstdio>
#include <random>

namespace backend {
namespace {
IAnalyticsService*& Installed() {
  static IAnalyticsService* service = nullptr;
  return service;
}
}  // namespace

void AnalyticsBridge::SetService(IAnalyticsService* service) { Installed() = service; }
IAnalyticsService* AnalyticsBridge::Service() { return Installed(); }

void AnalyticsBridge::Log(const std::string& text) {
  if (auto* s = Installed()) s->Log(text);
}
void AnalyticsBridge::LogError(const std::string& text) {
  if (auto* s = Installed()) s->LogError(text);
}
void AnalyticsBridge::LogException(const std::string& message) {
  if (auto* s = Installed()) s->LogException(message);
}
void AnalyticsBridge::LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                        std::int64_t responseCode, std::uint64_t downloadedBytes) {
  if (auto* s = Installed()) s->LogNetworkRequest(url, method, durationMs, responseCode, downloadedBytes);
}

std::string AnalyticsUtils::GenerateId() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator(), low = generator();
  // Version 4, variant 1.
  const std::uint64_t h = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  const std::uint64_t l = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(h >> 32), static_cast<unsigned long long>((h >> 16) & 0xFFFF),
                static_cast<unsigned long long>(h & 0xFFFF), static_cast<unsigned long long>(l >> 48),
                static_cast<unsigned long long>(l & 0xFFFFFFFFFFFFull));
  return buffer;
}

}  // namespace backend
