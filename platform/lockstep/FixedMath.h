#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"

// Elementary functions on FixedPoint. Every result comes from integer code and look-up tables
// that integer code builds at compile time, so it is bit-identical on every machine.
// Angles are radians. Error bounds are against the exact function of the exact input value
// (raw / 65536), in raw units (1 raw = 2^-16).
namespace lockstep {

// Square root, exact floor: the largest r with r * r <= value (in raw terms floor(sqrt(raw * 2^16))).
// Error in [0, 1) raw. Negative values give zero.
[[nodiscard]] FixedPoint Sqrt(FixedPoint value);

// Any angle is accepted; the reduction modulo 2 pi is exact, so large angles keep the bound.
// Error at most 0.53 raw. Sin(-x) == -Sin(x) and Cos(-x) == Cos(x) exactly.
[[nodiscard]] FixedPoint Sin(FixedPoint radians);
[[nodiscard]] FixedPoint Cos(FixedPoint radians);

// Error at most 0.5 + 0.03 * |tan x| + 0.0002 * (1 + tan^2 x) raw: absolute near zero, growing
// like the derivative near the poles.
// Where the cosine vanishes at this precision, gives MaxValue or MinValue with the sign of the sine.
[[nodiscard]] FixedPoint Tan(FixedPoint radians);

// Angle of the point (x, y) in (-pi, pi]: Atan2(0, negative) is +pi. Atan2(0, 0) is zero.
// Error at most 0.51 raw for every input, however large or small. Atan2(-y, x) == -Atan2(y, x).
[[nodiscard]] FixedPoint Atan2(FixedPoint y, FixedPoint x);
// In (-pi/2, pi/2). Error at most 0.51 raw.
[[nodiscard]] FixedPoint Atan(FixedPoint value);

// Inputs outside [-1, 1] are clamped to it. Asin in [-pi/2, pi/2], Acos in [0, pi].
// Error at most 0.51 raw.
[[nodiscard]] FixedPoint Asin(FixedPoint value);
[[nodiscard]] FixedPoint Acos(FixedPoint value);

namespace detail {

// Sine and cosine with 30 fractional bits, error below 3e-7; for callers that round once themselves.
struct SinCos30 {
  std::int64_t Sin;
  std::int64_t Cos;
};
[[nodiscard]] SinCos30 SinCosHighPrecision(FixedPoint radians);

// floor(sqrt(value)) for any unsigned 128-bit value.
[[nodiscard]] std::uint64_t SqrtFloor(unsigned __int128 value);
[[nodiscard]] std::uint64_t SqrtFloor64(std::uint64_t value);

}  // namespace detail

}  // namespace lockstep
