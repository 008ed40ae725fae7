#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace backend {

// A backend date-time: an instant counted in 100 ns ticks from 0001-01-01T00:00:00, and how its
// zone was given. Backend texts carry UTC ("Z"); one never set has no zone and is written
// without one. A value without a zone counts as UTC when compared.
struct DateTime {
  enum class Zone : std::uint8_t { Unspecified, Utc, Offset };

  std::int64_t Ticks = 0;
  Zone Kind = Zone::Unspecified;
  std::int32_t OffsetMinutes = 0;  // for Offset: Ticks hold the UTC instant, this the written offset

  static constexpr std::int64_t TicksPerSecond = 10'000'000;

  // Throws std::invalid_argument for a text that is not ISO 8601.
  static DateTime Parse(std::string_view text);
  static DateTime FromUnixSeconds(std::int64_t seconds);
  static DateTime UtcNow();
  [[nodiscard]] std::string ToIso() const;
  [[nodiscard]] std::int64_t ToUnixSeconds() const;

  friend bool operator==(const DateTime& a, const DateTime& b) = default;
  // Compares instants, whatever the zone kind.
  [[nodiscard]] bool IsAfter(const DateTime& other) const { return Ticks > other.Ticks; }
};

}  // namespace backend
