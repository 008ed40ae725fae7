#include "platform/lockstep/FixedMath.h"

#include <array>
#include <bit>

namespace lockstep {

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// --- Table generation: compile-time integer series in 62 fractional bits. ---

constexpr int SeriesBits = 62;
// pi * 2^60, truncated; also pi/4 in series units.
constexpr Int128 PiTimes2Pow60 = 0x3243F6A8885A308D;

constexpr Int128 SeriesMul(Int128 a, Int128 b) { return (a * b) >> SeriesBits; }

// Series value to table value with 30 fractional bits, rounded to nearest.
constexpr std::int32_t ToTable(Int128 series) {
  return static_cast<std::int32_t>((series + (Int128{1} << 31)) >> 32);
}

// Taylor series of sin for 0 <= x < 1.6 (the division truncates, so the loop ends at term zero).
constexpr Int128 SeriesSin(Int128 x) {
  const Int128 x2 = SeriesMul(x, x);
  Int128 term = x;
  Int128 sum = x;
  for (int n = 1; term != 0; ++n) {
    term = -SeriesMul(term, x2) / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// Taylor series of atan for 0 <= x <= 1/2.
constexpr Int128 SeriesAtanSmall(Int128 x) {
  const Int128 x2 = SeriesMul(x, x);
  Int128 power = x;
  Int128 sum = 0;
  for (int k = 0; power != 0; ++k) {
    const Int128 term = power / (2 * k + 1);
    sum += (k % 2 == 0) ? term : -term;
    power = SeriesMul(power, x2);
  }
  return sum;
}

// atan for 0 <= x <= 2; above 1/2 through atan x = pi/4 + atan((x - 1) / (x + 1)), |argument| <= 1/3.
constexpr Int128 SeriesAtan(Int128 x) {
  if (x <= (Int128{1} << (SeriesBits - 1))) return SeriesAtanSmall(x);
  const Int128 one = Int128{1} << SeriesBits;
  const Int128 u = ((x - one) << SeriesBits) / (x + one);
  return u < 0 ? PiTimes2Pow60 - SeriesAtanSmall(-u) : PiTimes2Pow60 + SeriesAtanSmall(u);
}

// Both tables split their interval into 1024 steps; one extra entry past the end lets the
// interpolation read index + 1 at the last point without a branch.
constexpr int TableSteps = 1024;
constexpr int TableSize = TableSteps + 2;

// SineTable[i] = sin(i * (pi/2) / 1024) with 30 fractional bits.
constexpr std::array<std::int32_t, TableSize> MakeSineTable() {
  std::array<std::int32_t, TableSize> table{};
  for (int i = 0; i < TableSize; ++i) table[i] = ToTable(SeriesSin((Int128{i} * PiTimes2Pow60) >> 9));
  return table;
}

// AtanTable[i] = atan(i / 1024) with 30 fractional bits.
constexpr std::array<std::int32_t, TableSize> MakeAtanTable() {
  std::array<std::int32_t, TableSize> table{};
  for (int i = 0; i < TableSize; ++i) table[i] = ToTable(SeriesAtan(Int128{i} << (SeriesBits - 10)));
  return table;
}

constexpr std::uint64_t IntegerSqrtBySearch(std::uint64_t value) {
  std::uint64_t low = 0;
  std::uint64_t high = std::uint64_t{1} << 32;
  while (high - low > 1) {
    const std::uint64_t mid = (low + high) / 2;
    if (mid * mid <= value) low = mid; else high = mid;
  }
  return low;
}

// SqrtSeedTable[t] = ceil(sqrt((t + 1) * 2^16)): 256 * sqrt(t + 1) rounded up, an overestimate seed.
constexpr std::array<std::uint16_t, 256> MakeSqrtSeedTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::uint64_t t = 0; t < 256; ++t) {
    const std::uint64_t v = (t + 1) << 16;
    const std::uint64_t r = IntegerSqrtBySearch(v);
    table[t] = static_cast<std::uint16_t>(r * r == v ? r : r + 1);
  }
  return table;
}

constexpr std::array<std::int32_t, TableSize> SineTable = MakeSineTable();
constexpr std::array<std::int32_t, TableSize> AtanTable = MakeAtanTable();
constexpr std::array<std::uint16_t, 256> SqrtSeedTable = MakeSqrtSeedTable();

static_assert(SineTable[0] == 0 && SineTable[TableSteps] == (1 << 30));
static_assert(AtanTable[0] == 0 && AtanTable[TableSteps] == 843314857);  // pi/4 * 2^30, rounded

// --- Run time. ---

constexpr int HighBits = 30;
constexpr std::int64_t HalfPi30 = 1686629713;  // pi/2 * 2^30, rounded
constexpr std::int64_t Pi30 = 3373259426;      // pi * 2^30, rounded

// floor(2^129 / pi) in two halves: turns per radian at a scale that keeps the reduction exact.
constexpr std::uint64_t TurnScaleHigh = 0xA2F9836E4E441529;
constexpr std::uint64_t TurnScaleLow = 0xFC2757D1F534DDC0;

constexpr std::uint64_t Magnitude(std::int64_t raw) {
  return raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

// The angle raw / 65536 radians as a fraction of a turn in units of 2^-32, i.e.
// floor(raw * 2^15 / pi) mod 2^32: bits 114..145 of raw * floor(2^129 / pi).
std::uint32_t PhaseOf(std::uint64_t magnitude) {
  const UInt128 high = UInt128{magnitude} * TurnScaleHigh;
  const UInt128 low = UInt128{magnitude} * TurnScaleLow;
  return static_cast<std::uint32_t>((high + (low >> 64)) >> 50);
}

// sin over the first quadrant; w in [0, 2^30] is the fraction of the quadrant.
std::int64_t QuarterSine(std::uint32_t w) {
  const std::uint32_t index = w >> 20;
  const std::int64_t fraction = w & ((1u << 20) - 1);
  const std::int64_t a = SineTable[index];
  const std::int64_t b = SineTable[index + 1];
  return a + (((b - a) * fraction) >> 20);
}

std::int64_t SineOfPhase(std::uint32_t phase) {
  const std::uint32_t quadrant = phase >> 30;
  const std::uint32_t within = phase & ((1u << 30) - 1);
  const std::int64_t value = (quadrant & 1) != 0 ? QuarterSine((1u << 30) - within) : QuarterSine(within);
  return (quadrant & 2) != 0 ? -value : value;
}

// 30 fractional bits to 16, halves away from zero, so odd functions stay exactly odd.
constexpr std::int64_t RoundHigh(std::int64_t value) {
  constexpr std::int64_t half = std::int64_t{1} << (HighBits - FixedPoint::FractionalBits - 1);
  constexpr int shift = HighBits - FixedPoint::FractionalBits;
  return value < 0 ? -((-value + half) >> shift) : (value + half) >> shift;
}

// Angle of (ax, ay) for non-negative coordinates, not both zero, in [0, pi/2] with 30 fractional bits.
std::int64_t FirstQuadrantAngle(std::uint64_t ay, std::uint64_t ax) {
  const bool steep = ay > ax;
  std::uint64_t low = steep ? ax : ay;
  std::uint64_t high = steep ? ay : ax;
  // Keeps low << 32 within 64 bits; the ratio loses at most 2^-30 of itself.
  const int bits = 64 - std::countl_zero(high);
  if (bits > 31) {
    low >>= bits - 31;
    high >>= bits - 31;
  }
  const std::uint64_t ratio = (low << 32) / high;  // tan of the angle, 32 fractional bits, in [0, 1]
  const std::uint64_t index = ratio >> 22;
  const std::int64_t fraction = static_cast<std::int64_t>(ratio & ((1u << 22) - 1));
  const std::int64_t a = AtanTable[index];
  const std::int64_t b = AtanTable[index + 1];
  const std::int64_t angle = a + (((b - a) * fraction) >> 22);
  return steep ? HalfPi30 - angle : angle;
}

// sqrt(1 - v^2) and |v| with 32 fractional bits for |raw| <= 1.0.
struct UnitLegs {
  std::uint64_t Opposite;  // |v|
  std::uint64_t Adjacent;  // sqrt(1 - v^2)
};

UnitLegs LegsOf(FixedPoint value) {
  const std::uint64_t m = Magnitude(Clamp(value, -FixedPoint::OneValue(), FixedPoint::OneValue()).Raw);
  const UInt128 complement = (UInt128{1} << 32) - UInt128{m} * m;
  return {m << 16, detail::SqrtFloor(complement << 32)};
}

int BitLength(UInt128 value) {
  const std::uint64_t high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// A seed not below floor(sqrt(value)) and within 0.8% of it, from the top 8 significant bits.
template <typename T>
T SqrtSeed(T value) {
  const int bits = BitLength(value);
  const int shift = bits > 8 ? ((bits - 8 + 1) & ~1) : 0;
  const auto top = static_cast<std::size_t>(value >> shift);
  return (T{SqrtSeedTable[top]} << (shift / 2)) >> 8;
}

// Newton's iteration from an overestimate decreases strictly until it reaches floor(sqrt(value)).
template <typename T>
T NewtonSqrtFloor(T value) {
  if (value == 0) return 0;
  T x = SqrtSeed(value);
  for (;;) {
    const T next = (x + value / x) >> 1;
    if (next >= x) return x;
    x = next;
  }
}

}  // namespace

namespace detail {

std::uint64_t SqrtFloor64(std::uint64_t value) { return NewtonSqrtFloor(value); }

std::uint64_t SqrtFloor(UInt128 value) {
  if ((value >> 64) == 0) return NewtonSqrtFloor(static_cast<std::uint64_t>(value));
  return static_cast<std::uint64_t>(NewtonSqrtFloor(value));
}

SinCos30 SinCosHighPrecision(FixedPoint radians) {
  const std::uint32_t phase = PhaseOf(Magnitude(radians.Raw));
  const std::int64_t sine = SineOfPhase(phase);
  return {radians.Raw < 0 ? -sine : sine, SineOfPhase(phase + (1u << 30))};
}

}  // namespace detail

namespace {

// floor(sqrt(raw << 16)) for small raw values, the common case of a squared step length.
constexpr std::int64_t RootTableSize = 1024;
constexpr std::array<std::uint16_t, RootTableSize> MakeRootTable() {
  std::array<std::uint16_t, RootTableSize> table{};
  std::uint64_t root = 0;
  for (std::uint64_t raw = 0; raw < RootTableSize; ++raw) {
    const std::uint64_t value = raw << FixedPoint::FractionalBits;
    while ((root + 1) * (root + 1) <= value) ++root;
    table[raw] = static_cast<std::uint16_t>(root);
  }
  return table;
}
constexpr std::array<std::uint16_t, RootTableSize> RootTable = MakeRootTable();

}  // namespace

FixedPoint Sqrt(FixedPoint value) {
  if (value.Raw <= 0) return FixedPoint::Zero();
  if (value.Raw < RootTableSize) return FixedPoint::FromRaw(RootTable[static_cast<std::size_t>(value.Raw)]);
  return FixedPoint::FromRaw(static_cast<std::int64_t>(detail::SqrtFloor(UInt128(value.Raw) << FixedPoint::FractionalBits)));
}

FixedPoint Sin(FixedPoint radians) {
  const std::int64_t sine = SineOfPhase(PhaseOf(Magnitude(radians.Raw)));
  return FixedPoint::FromRaw(RoundHigh(radians.Raw < 0 ? -sine : sine));
}

FixedPoint Cos(FixedPoint radians) {
  return FixedPoint::FromRaw(RoundHigh(SineOfPhase(PhaseOf(Magnitude(radians.Raw)) + (1u << 30))));
}

FixedPoint Tan(FixedPoint radians) {
  const detail::SinCos30 sc = detail::SinCosHighPrecision(radians);
  const bool negative = (sc.Sin < 0) != (sc.Cos < 0);
  if (sc.Cos == 0) return sc.Sin < 0 ? FixedPoint::MinValue() : FixedPoint::MaxValue();
  // |sin| <= 2^30, so the shifted numerator fits 64 bits; one extra bit rounds half up.
  const std::int64_t twice = static_cast<std::int64_t>((Magnitude(sc.Sin) << (FixedPoint::FractionalBits + 1)) / Magnitude(sc.Cos));
  const std::int64_t magnitude = (twice + 1) >> 1;
  return FixedPoint::FromRaw(negative ? -magnitude : magnitude);
}

FixedPoint Atan2(FixedPoint y, FixedPoint x) {
  if (y.Raw == 0 && x.Raw == 0) return FixedPoint::Zero();
  std::int64_t angle = FirstQuadrantAngle(Magnitude(y.Raw), Magnitude(x.Raw));
  if (x.Raw < 0) angle = Pi30 - angle;
  const std::int64_t rounded = RoundHigh(angle);
  return FixedPoint::FromRaw(y.Raw < 0 ? -rounded : rounded);
}

FixedPoint Atan(FixedPoint value) { return Atan2(value, FixedPoint::OneValue()); }

FixedPoint Asin(FixedPoint value) {
  const UnitLegs legs = LegsOf(value);
  const std::int64_t rounded = RoundHigh(FirstQuadrantAngle(legs.Opposite, legs.Adjacent));
  return FixedPoint::FromRaw(value.Raw < 0 ? -rounded : rounded);
}

FixedPoint Acos(FixedPoint value) {
  const UnitLegs legs = LegsOf(value);
  const std::int64_t angle = FirstQuadrantAngle(legs.Adjacent, legs.Opposite);
  return FixedPoint::FromRaw(RoundHigh(value.Raw < 0 ? Pi30 - angle : angle));
}

}  // namespace lockstep
