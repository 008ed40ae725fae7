#include "client/metagame/CompactAmount.h"

namespace client::metagame {

std::string FormatCompactAmount(std::int64_t value) {
  if (value < 0) {
    // The magnitude of the lowest value does not fit; one less is shown the same.
    const std::int64_t magnitude = value == INT64_MIN ? INT64_MAX : -value;
    return "-" + FormatCompactAmount(magnitude);
  }
  std::int64_t unit = 1;
  const char* suffix = "";
  if (value >= 1'000'000'000) {
    unit = 1'000'000'000;
    suffix = "B";
  } else if (value >= 1'000'000) {
    unit = 1'000'000;
    suffix = "M";
  } else if (value >= 1'000) {
    unit = 1'000;
    suffix = "K";
  } else {
    return std::to_string(value);
  }
  // Hundredths of the unit, cut down.
  const std::int64_t hundredths = value / (unit / 100);
  std::string text = std::to_string(hundredths / 100);
  const std::int64_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text + suffix;
}

}  // namespace client::metagame
