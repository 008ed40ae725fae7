/*
 * Turns numbers, byte counts and times into the texts that the analytics providers send and log.
 */
#include "client/analytics/providers/AnalyticsFormat.h"

#include <cstdio>
#include <ctime>

namespace client::AnalyticsFormat {

std::string General(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.7G", static_cast<double>(value));
  return text;
}

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

std::string SpanishDateTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::snprintf(text, sizeof(text), "%02d/%02d/%04d %d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string Kilobytes(std::uint64_t bytes) {
  std::string text = std::to_string(bytes / 1000);
  const std::uint64_t rest = bytes % 1000;
  // An even thousand returns here, because the loop below would strip "000" to nothing and then
  // call back() on an empty string.
  if (rest == 0) return text;
  char fraction[8];
  // Padding to three digits keeps the place value: 1050 bytes leave 50, written "050" and trimmed
  // to "05", which gives 1.05.
  std::snprintf(fraction, sizeof(fraction), "%03llu", static_cast<unsigned long long>(rest));
  std::string digits = fraction;
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

}  // namespace client::AnalyticsFormat
