/*
 * Converts between ISO 8601 texts, Unix seconds, the system clock and tick counts. The conversions
 * share one constant, UnixEpochTicks, which moves a count from 1970 to year 1. Parse walks the
 * text with a single cursor that Digits and Expect advance, and throws where the form breaks. For
 * a text with an offset it stores the UTC instant, so ToIso adds the offset back before splitting
 * the count into date and time.
 */
#include "client/backend/DateTime.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace backend {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so the leap day comes last and one formula gives the month starts;
  // January and February belong to the year before. For 1970-01-01, y is 1969, era 4, yoe 369, doy
  // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. mp counts months from March, so 10 and 11 are January and
// February, which need the year raised by one at the end. Subtracting 146096 makes the era
// division round down for negative z.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Ticks from 0001-01-01 to 1970-01-01: 719162 days, or 621355968000000000.
const std::int64_t UnixEpochTicks = -DaysFromCivil(1, 1, 1) * 86400 * DateTime::TicksPerSecond;

// Takes exactly `count` ASCII digits, with no sign or spaces, and moves the cursor only when all
// of them are good.
int Digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) throw std::invalid_argument("not an ISO 8601 date-time");
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') throw std::invalid_argument("not an ISO 8601 date-time");
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

void Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) throw std::invalid_argument("not an ISO 8601 date-time");
  ++at;
}

}  // namespace

DateTime DateTime::Parse(std::string_view text) {
  std::size_t at = 0;
  const int year = Digits(text, at, 4);
  Expect(text, at, '-');
  const int month = Digits(text, at, 2);
  Expect(text, at, '-');
  const int day = Digits(text, at, 2);
  int hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    ++at;
    hour = Digits(text, at, 2);
    Expect(text, at, ':');
    minute = Digits(text, at, 2);
    if (at < text.size() && text[at] == ':') {
      ++at;
      second = Digits(text, at, 2);
    }
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      // The first digit is worth 1'000'000 ticks and each next one a tenth of that, so ".25" gives
      // 2'500'000. After seven digits the scale is 0, and further digits are read but add nothing.
      std::int64_t scale = TicksPerSecond / 10;
      if (at >= text.size() || text[at] < '0' || text[at] > '9') throw std::invalid_argument("not an ISO 8601 date-time");
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        fraction += (text[at] - '0') * scale;
        scale /= 10;
        ++at;
      }
    }
  }
  // Second 60 is let through for leap seconds and lands on the first second of the next minute.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    throw std::invalid_argument("date-time out of range");
  }
  DateTime result;
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  result.Ticks = ((days * 86400 + hour * 3600 + minute * 60 + second) * TicksPerSecond) + fraction + UnixEpochTicks;
  if (at < text.size() && text[at] == 'Z') {
    result.Kind = Zone::Utc;
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    const int oh = Digits(text, at, 2);
    if (at < text.size() && text[at] == ':') ++at;
    const int om = Digits(text, at, 2);
    result.Kind = Zone::Offset;
    result.OffsetMinutes = sign * (oh * 60 + om);
    // The written time is local, so the offset comes off to leave UTC: 02:00 at +02:00 is stored
    // as 00:00.
    result.Ticks -= static_cast<std::int64_t>(result.OffsetMinutes) * 60 * TicksPerSecond;
  }
  if (at != text.size()) throw std::invalid_argument("not an ISO 8601 date-time");
  return result;
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
  DateTime result;
  result.Ticks = seconds * TicksPerSecond + UnixEpochTicks;
  result.Kind = Zone::Utc;
  return result;
}

DateTime DateTime::UtcNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  DateTime result;
  // Microseconds times 10 gives ticks, so the last tick digit is 0.
  result.Ticks = std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10 + UnixEpochTicks;
  result.Kind = Zone::Utc;
  return result;
}

std::int64_t DateTime::ToUnixSeconds() const {
  const std::int64_t t = Ticks - UnixEpochTicks;
  // Rounds down rather than towards zero: one tick before 1970 gives -1, not 0.
  return (t >= 0 ? t : t - (TicksPerSecond - 1)) / TicksPerSecond;
}

std::string DateTime::ToIso() const {
  std::int64_t local = Ticks;
  if (Kind == Zone::Offset) local += static_cast<std::int64_t>(OffsetMinutes) * 60 * TicksPerSecond;
  const std::int64_t sinceEpoch = local - UnixEpochTicks;
  std::int64_t seconds = sinceEpoch / TicksPerSecond;
  std::int64_t fraction = sinceEpoch % TicksPerSecond;
  // Division truncates towards zero, so an instant before 1970 can leave a negative remainder.
  // Borrowing one second here, and one day below, keeps both parts in their printable ranges.
  if (fraction < 0) {
    fraction += TicksPerSecond;
    --seconds;
  }
  std::int64_t days = seconds / 86400;
  std::int64_t secondOfDay = seconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(year), month, day,
                static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                static_cast<long long>(secondOfDay % 60));
  std::string text = buffer;
  if (fraction != 0) {
    // Seven digits keep the leading zeros; 5'000'000 becomes ".5000000" and then ".5". The
    // trimming stops at a nonzero digit because the fraction isn't 0.
    std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
    std::string digits = buffer;
    while (digits.back() == '0') digits.pop_back();
    text += digits;
  }
  if (Kind == Zone::Utc) {
    text += "Z";
  } else if (Kind == Zone::Offset) {
    const int minutes = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", OffsetMinutes < 0 ? '-' : '+', minutes / 60, minutes % 60);
    text += buffer;
  }
  return text;
}

}  // namespace backend
