/*
 * Computes lengths, unit vectors and rotations of 2-D and 3-D vectors in integer arithmetic.
 * Length and normalization both start from an exact 128-bit sum of squared raw components: length
 * takes its root directly, while normalization scales the sum first and then divides by the root.
 * Both dimensions share the array-based templates. Rotation takes a separate path through a 30-bit
 * sine and cosine.
 */
#include "platform/lockstep/FixedVector.h"

#include <array>
#include <bit>
#include <cstddef>

#include "platform/lockstep/FixedMath.h"

namespace lockstep {

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// Negates in unsigned arithmetic because MinValue has no positive int64 counterpart; it gives
// 2^63.
constexpr std::uint64_t Magnitude(std::int64_t raw) {
  return raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

// Each square is at most 2^126, so three fit in 128 bits; a fourth could wrap.
template <std::size_t N>
UInt128 SumOfSquares(const std::array<std::int64_t, N>& raws) {
  UInt128 sum = 0;
  for (const std::int64_t raw : raws) sum += UInt128{Magnitude(raw)} * Magnitude(raw);
  return sum;
}

int BitLength(UInt128 value) {
  const std::uint64_t high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// The root of summed raw squares is already a raw length, so no rescaling follows. Three extreme
// components reach about 1.73 * 2^63, which fits uint64 but not int64, hence the clamp.
FixedPoint MagnitudeOfSum(UInt128 sumOfSquares) {
  const std::uint64_t root = detail::SqrtFloor(sumOfSquares);
  return root > static_cast<std::uint64_t>(FixedPoint::MaxValue().Raw) ? FixedPoint::MaxValue()
                                                                         : FixedPoint::FromRaw(static_cast<std::int64_t>(root));
}

// Scales the sum of squares by an even power of two into [2^61, 2^63) so its root keeps 31
// significant bits whatever the length, then divides each component by that root.
template <std::size_t N>
void NormalizeRaws(std::array<std::int64_t, N>& raws) {
  const UInt128 sum = SumOfSquares(raws);
  if (sum == 0) return;
  const int bits = BitLength(sum);
  if (bits <= 63) {
    // Even, so the root scales by exactly 2^(up/2). Raws (3, 4) give sum 25, bits 5, up 58, root 5
    // * 2^29 and results 39321 and 52428.
    const int up = (63 - bits) & ~1;
    const std::uint64_t root = detail::SqrtFloor64(static_cast<std::uint64_t>(sum) << up);
    // |raw| * 2^(up/2) <= root + 1 < 2^32, so the numerator stays below 2^48.
    for (std::int64_t& raw : raws) {
      const std::uint64_t q = (Magnitude(raw) << (FixedPoint::FractionalBits + up / 2)) / root;
      raw = raw < 0 ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
    }
  } else {
    const int down = (bits - 63 + 1) & ~1;
    const std::uint64_t root = detail::SqrtFloor64(static_cast<std::uint64_t>(sum >> down));
    for (std::int64_t& raw : raws) {
      // Shifting left first keeps low bits that the right shift would otherwise drop; the
      // intermediate can need 80 bits.
      const UInt128 numerator = (UInt128{Magnitude(raw)} << FixedPoint::FractionalBits) >> (down / 2);
      const auto q = static_cast<std::int64_t>(numerator / root);
      raw = raw < 0 ? -q : q;
    }
  }
}

}  // namespace

void FixedVector2::Normalize() { *this = Normalized(*this); }
void FixedVector3::Normalize() { *this = Normalized(*this); }

FixedPoint Magnitude(FixedVector2 v) { return MagnitudeOfSum(SumOfSquares(std::array{v.X.Raw, v.Y.Raw})); }
FixedPoint Magnitude(FixedVector3 v) { return MagnitudeOfSum(SumOfSquares(std::array{v.X.Raw, v.Y.Raw, v.Z.Raw})); }
FixedPoint Distance(FixedVector2 a, FixedVector2 b) { return Magnitude(b - a); }
FixedPoint Distance(FixedVector3 a, FixedVector3 b) { return Magnitude(b - a); }

FixedVector2 Normalized(FixedVector2 v) {
  std::array raws{v.X.Raw, v.Y.Raw};
  NormalizeRaws(raws);
  return {FixedPoint::FromRaw(raws[0]), FixedPoint::FromRaw(raws[1])};
}

FixedVector3 Normalized(FixedVector3 v) {
  std::array raws{v.X.Raw, v.Y.Raw, v.Z.Raw};
  NormalizeRaws(raws);
  return {FixedPoint::FromRaw(raws[0]), FixedPoint::FromRaw(raws[1]), FixedPoint::FromRaw(raws[2])};
}

FixedVector2 Rotate(FixedVector2 v, FixedPoint radians) {
  const detail::SinCos30 sc = detail::SinCosHighPrecision(radians);
  constexpr int shift = 30;
  constexpr Int128 half = Int128{1} << (shift - 1);
  // Products carry 30 extra fractional bits; adding half before the shift rounds to nearest.
  const Int128 x = Int128{v.X.Raw} * sc.Cos - Int128{v.Y.Raw} * sc.Sin;
  const Int128 y = Int128{v.X.Raw} * sc.Sin + Int128{v.Y.Raw} * sc.Cos;
  return {FixedPoint::FromRaw(static_cast<std::int64_t>((x + half) >> shift)),
          FixedPoint::FromRaw(static_cast<std::int64_t>((y + half) >> shift))};
}

}  // namespace lockstep
