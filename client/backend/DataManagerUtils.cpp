/*
 * Forwards error records to the analytics bridge as text and turns duration labels into
 * milliseconds. The three logging calls keep no state and differ only in the bridge call and the
 * wording around the response and context.
 */
#include "client/backend/DataManagerUtils.h"

#include <map>

#include "client/backend/Analytics.h"

namespace backend {

void DataManagerUtils::LogError(const std::string& text) { AnalyticsBridge::LogError(text); }

void DataManagerUtils::LogException(const ErrorData& error) {
  AnalyticsBridge::LogException(error.response + " (CONTEXT: '" + error.context + "')");
}

void DataManagerUtils::Log(const ErrorData& error) {
  AnalyticsBridge::Log("Error: " + error.response + " (CONTEXT: '" + error.context + "')");
}

double DataManagerUtils::GetMillisecondsFromTimeString(const Text& timeString) {
  // Built once, on the first call. Some spans have two spellings with one value, such as "24h" and
  // "1d" at 86'400'000.
  static const std::map<std::string, double> labels = {
      {"1 min", 60'000},        {"5 min", 300'000},       {"10 min", 600'000},      {"15 min", 900'000},
      {"30 min", 1'800'000},    {"1 hour", 3'600'000},    {"1h 30m", 5'400'000},    {"2h", 7'200'000},
      {"2h 30m", 9'000'000},    {"3h", 10'800'000},       {"3h 30m", 12'600'000},   {"4h", 14'400'000},
      {"6h", 21'600'000},       {"8h", 28'800'000},       {"12h", 43'200'000},      {"24h", 86'400'000},
      {"1d", 86'400'000},       {"48h", 172'800'000},     {"2d", 172'800'000},      {"3d", 259'200'000},
      {"7d", 604'800'000},      {"14d", 1'209'600'000}};
  // An absent label and an unknown one both give 0, so callers can't tell them apart.
  if (!timeString) return 0;
  auto it = labels.find(*timeString);
  return it == labels.end() ? 0 : it->second;
}

}  // namespace backend
