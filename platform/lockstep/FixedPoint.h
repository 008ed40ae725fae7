#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace lockstep {

// 64-bit fixed-point number with 16 fractional bits: raw 65536 is 1.0.
// Every operation is integer arithmetic, so both peers compute bit-identical results.
class FixedPoint {
 public:
  static constexpr int FractionalBits = 16;
  static constexpr std::int64_t One = std::int64_t{1} << FractionalBits;

  constexpr FixedPoint() = default;

  [[nodiscard]] static constexpr FixedPoint FromRaw(std::int64_t raw) {
    FixedPoint v;
    v.Raw = raw;
    return v;
  }
  // Wraps like the raw 64-bit integers outside UseableMin..UseableMax (|value| >= 2^47).
  [[nodiscard]] static constexpr FixedPoint FromInt(std::int64_t value) { return FromRaw(WrapMul(value, One)); }
  // numerator / denominator as one fixed-point quotient (truncated toward zero).
  [[nodiscard]] static constexpr FixedPoint FromRatio(std::int64_t numerator, std::int64_t denominator) {
    return FromInt(numerator) / FromInt(denominator);
  }
  // Authoring only: truncate(value * 65536) in single precision. Never used by the simulation.
  // Saturates to MinValue/MaxValue when the product is out of range (infinities included); NaN gives zero.
  [[nodiscard]] static FixedPoint FromFloat(float value);

  [[nodiscard]] static constexpr FixedPoint MaxValue() { return FromRaw(std::numeric_limits<std::int64_t>::max()); }
  [[nodiscard]] static constexpr FixedPoint MinValue() { return FromRaw(std::numeric_limits<std::int64_t>::min()); }
  // Bounds of the values whose whole part fits a 32-bit integer (AsInt stays exact).
  [[nodiscard]] static constexpr FixedPoint UseableMax() { return FromRaw(std::int64_t{2147483647} << FractionalBits); }
  [[nodiscard]] static constexpr FixedPoint UseableMin() { return FromRaw(-(std::int64_t{2147483647} << FractionalBits)); }
  [[nodiscard]] static constexpr FixedPoint Epsilon() { return FromRaw(1); }
  [[nodiscard]] static constexpr FixedPoint Zero() { return FromRaw(0); }
  [[nodiscard]] static constexpr FixedPoint OneValue() { return FromRaw(One); }
  [[nodiscard]] static constexpr FixedPoint Half() { return FromRaw(One / 2); }
  [[nodiscard]] static constexpr FixedPoint Pi() { return FromRaw(205887); }
  [[nodiscard]] static constexpr FixedPoint PiTimes2() { return FromRaw(411774); }
  [[nodiscard]] static constexpr FixedPoint PiOver2() { return FromRaw(102943); }
  [[nodiscard]] static constexpr FixedPoint Deg2Rad() { return FromRaw(1143); }
  [[nodiscard]] static constexpr FixedPoint Rad2Deg() { return FromRaw(3754936); }

  // Operators. Addition and subtraction wrap like the raw 64-bit integers.
  friend constexpr FixedPoint operator+(FixedPoint a, FixedPoint b) {
    return FromRaw(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.Raw) + static_cast<std::uint64_t>(b.Raw)));
  }
  friend constexpr FixedPoint operator-(FixedPoint a, FixedPoint b) {
    return FromRaw(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.Raw) - static_cast<std::uint64_t>(b.Raw)));
  }
  friend constexpr FixedPoint operator-(FixedPoint a) { return FromRaw(static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(a.Raw))); }
  // The exact 128-bit product shifted right by 16: rounds toward minus infinity.
  friend constexpr FixedPoint operator*(FixedPoint a, FixedPoint b) {
    const __int128 product = static_cast<__int128>(a.Raw) * static_cast<__int128>(b.Raw);
    return FromRaw(static_cast<std::int64_t>(product >> FractionalBits));
  }
  // Numerator shifted left by 16, divided by the denominator, truncated toward zero.
  // Division by zero gives zero.
  friend constexpr FixedPoint operator/(FixedPoint a, FixedPoint b) {
    if (b.Raw == 0) return FromRaw(0);
    const __int128 numerator = static_cast<__int128>(a.Raw) * One;
    return FromRaw(static_cast<std::int64_t>(numerator / b.Raw));
  }
  // Raw remainder of the raw values (sign of the dividend); zero for a zero divisor.
  friend constexpr FixedPoint operator%(FixedPoint a, FixedPoint b) {
    if (b.Raw == 0) return FromRaw(0);
    if (b.Raw == -1) return FromRaw(0);
    return FromRaw(a.Raw % b.Raw);
  }
  // Integer scaling keeps full precision: no shift involved. Wraps on overflow.
  friend constexpr FixedPoint operator*(FixedPoint a, std::int64_t b) { return FromRaw(WrapMul(a.Raw, b)); }
  friend constexpr FixedPoint operator*(std::int64_t a, FixedPoint b) { return FromRaw(WrapMul(a, b.Raw)); }
  // Raw quotient truncated toward zero; zero for a zero divisor; MinValue / -1 wraps to MinValue.
  friend constexpr FixedPoint operator/(FixedPoint a, std::int64_t b) {
    if (b == 0) return FromRaw(0);
    if (b == -1) return -a;
    return FromRaw(a.Raw / b);
  }

  constexpr FixedPoint& operator+=(FixedPoint o) { return *this = *this + o; }
  constexpr FixedPoint& operator-=(FixedPoint o) { return *this = *this - o; }
  constexpr FixedPoint& operator*=(FixedPoint o) { return *this = *this * o; }
  constexpr FixedPoint& operator/=(FixedPoint o) { return *this = *this / o; }

  friend constexpr bool operator==(FixedPoint a, FixedPoint b) = default;
  friend constexpr auto operator<=>(FixedPoint a, FixedPoint b) = default;

  // Whole part truncated toward zero.
  [[nodiscard]] constexpr std::int64_t AsLong() const { return Raw / One; }
  [[nodiscard]] constexpr std::int32_t AsInt() const { return static_cast<std::int32_t>(Raw / One); }
  // Largest whole number not above the value, and smallest not below it.
  // The integer forms never overflow; Ceil and Round of values above UseableMax wrap like FromInt.
  [[nodiscard]] constexpr FixedPoint Floor() const { return FromRaw(Raw & ~(One - 1)); }
  [[nodiscard]] constexpr FixedPoint Ceil() const { return FromInt(CeilToInt()); }
  [[nodiscard]] constexpr std::int64_t FloorToInt() const { return Raw >> FractionalBits; }
  [[nodiscard]] constexpr std::int64_t CeilToInt() const { return (Raw >> FractionalBits) + ((Raw & (One - 1)) != 0 ? 1 : 0); }
  // Nearest whole number, halves upward: 2.5 gives 3 and -2.5 gives -2.
  [[nodiscard]] constexpr std::int64_t RoundToInt() const { return (Raw >> FractionalBits) + ((Raw >> (FractionalBits - 1)) & 1); }
  [[nodiscard]] constexpr FixedPoint Round() const { return FromInt(RoundToInt()); }
  // Nearest whole number, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  [[nodiscard]] constexpr std::int64_t RoundHalfToEvenToInt() const {
    const std::int64_t floor = Raw >> FractionalBits;
    const std::int64_t fraction = Raw & (One - 1);
    if (fraction > One / 2) return floor + 1;
    if (fraction < One / 2) return floor;
    return (floor & 1) == 0 ? floor : floor + 1;
  }
  [[nodiscard]] constexpr FixedPoint RoundHalfToEven() const { return FromInt(RoundHalfToEvenToInt()); }

  // Display only: the nearest double. Never feed the result back into the simulation.
  [[nodiscard]] double ToDouble() const;
  [[nodiscard]] float ToFloat() const;
  // Exact decimal text for log lines: the shortest digits that identify the raw value, e.g. "1.5", "-0.25".
  [[nodiscard]] std::string ToString() const;
  // The same text into `out`, without allocating; returns its length.
  static constexpr std::size_t TextCapacity = 40;
  std::size_t WriteText(char (&out)[TextCapacity]) const;

  std::int64_t Raw = 0;

 private:
  static constexpr std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
  }
};

static_assert(sizeof(FixedPoint) == 8);

[[nodiscard]] constexpr FixedPoint Abs(FixedPoint v) { return v.Raw < 0 ? -v : v; }
[[nodiscard]] constexpr FixedPoint Min(FixedPoint a, FixedPoint b) { return b < a ? b : a; }
[[nodiscard]] constexpr FixedPoint Max(FixedPoint a, FixedPoint b) { return a < b ? b : a; }
[[nodiscard]] constexpr FixedPoint Clamp(FixedPoint v, FixedPoint low, FixedPoint high) {
  return v < low ? low : (high < v ? high : v);
}
[[nodiscard]] constexpr FixedPoint Clamp01(FixedPoint v) { return Clamp(v, FixedPoint::Zero(), FixedPoint::OneValue()); }
[[nodiscard]] constexpr FixedPoint Lerp(FixedPoint from, FixedPoint to, FixedPoint t) { return from + (to - from) * t; }
[[nodiscard]] constexpr FixedPoint Sign(FixedPoint v) {
  return FixedPoint::FromInt(v.Raw > 0 ? 1 : (v.Raw < 0 ? -1 : 0));
}

namespace literals {
// 3_fp is FixedPoint 3.
constexpr FixedPoint operator""_fp(unsigned long long value) { return FixedPoint::FromInt(static_cast<std::int64_t>(value)); }
}  // namespace literals

}  // namespace lockstep
