#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace client::AnalyticsFormat {

// A 32-bit float in the general form: at most 7 significant digits, exponent form (1E-05,
// 1E+07) for a decimal exponent of -5 or below or 7 or more.
std::string General(float value);
// Two decimals.
std::string Fixed2(double value);
// "true" or "false".
inline std::string Flag(bool value) { return value ? "true" : "false"; }
// The local date and time as dd/MM/yyyy H:mm:ss.
std::string SpanishDateTime(std::chrono::system_clock::time_point time);
// bytes / 1000 as an exact decimal quotient: 1234 gives 1.234, 1000 gives 1.
std::string Kilobytes(std::uint64_t bytes);

}  // namespace client::AnalyticsFormat
