#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/lockstep/FixedPoint.h"

namespace lockstep {

// Plain records: component arithmetic follows FixedPoint (products floored, sums wrapping,
// division by zero gives zero).
struct FixedVector2 {
  FixedPoint X;
  FixedPoint Y;

  [[nodiscard]] static constexpr FixedVector2 Zero() { return {}; }

  // In place; see Normalized.
  void Normalize();

  friend constexpr FixedVector2 operator+(FixedVector2 a, FixedVector2 b) { return {a.X + b.X, a.Y + b.Y}; }
  friend constexpr FixedVector2 operator-(FixedVector2 a, FixedVector2 b) { return {a.X - b.X, a.Y - b.Y}; }
  friend constexpr FixedVector2 operator-(FixedVector2 v) { return {-v.X, -v.Y}; }
  friend constexpr FixedVector2 operator*(FixedVector2 v, FixedPoint s) { return {v.X * s, v.Y * s}; }
  friend constexpr FixedVector2 operator*(FixedPoint s, FixedVector2 v) { return {s * v.X, s * v.Y}; }
  friend constexpr FixedVector2 operator*(FixedVector2 v, std::int64_t s) { return {v.X * s, v.Y * s}; }
  friend constexpr FixedVector2 operator*(std::int64_t s, FixedVector2 v) { return {s * v.X, s * v.Y}; }
  // Each raw component divided and truncated toward zero.
  friend constexpr FixedVector2 operator/(FixedVector2 v, std::int64_t d) { return {v.X / d, v.Y / d}; }

  constexpr FixedVector2& operator+=(FixedVector2 o) { return *this = *this + o; }
  constexpr FixedVector2& operator-=(FixedVector2 o) { return *this = *this - o; }

  friend constexpr bool operator==(FixedVector2 a, FixedVector2 b) = default;
};

struct FixedVector3 {
  FixedPoint X;
  FixedPoint Y;
  FixedPoint Z;

  [[nodiscard]] static constexpr FixedVector3 Zero() { return {}; }

  // In place; see Normalized.
  void Normalize();

  friend constexpr FixedVector3 operator+(FixedVector3 a, FixedVector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend constexpr FixedVector3 operator-(FixedVector3 a, FixedVector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  friend constexpr FixedVector3 operator-(FixedVector3 v) { return {-v.X, -v.Y, -v.Z}; }
  friend constexpr FixedVector3 operator*(FixedVector3 v, FixedPoint s) { return {v.X * s, v.Y * s, v.Z * s}; }
  friend constexpr FixedVector3 operator*(FixedPoint s, FixedVector3 v) { return {s * v.X, s * v.Y, s * v.Z}; }
  friend constexpr FixedVector3 operator*(FixedVector3 v, std::int64_t s) { return {v.X * s, v.Y * s, v.Z * s}; }
  friend constexpr FixedVector3 operator*(std::int64_t s, FixedVector3 v) { return {s * v.X, s * v.Y, s * v.Z}; }
  // Each raw component divided and truncated toward zero.
  friend constexpr FixedVector3 operator/(FixedVector3 v, std::int64_t d) { return {v.X / d, v.Y / d, v.Z / d}; }

  constexpr FixedVector3& operator+=(FixedVector3 o) { return *this = *this + o; }
  constexpr FixedVector3& operator-=(FixedVector3 o) { return *this = *this - o; }

  friend constexpr bool operator==(FixedVector3 a, FixedVector3 b) = default;
};

static_assert(sizeof(FixedVector2) == 16 && sizeof(FixedVector3) == 24);
static_assert(std::is_trivially_copyable_v<FixedVector2> && std::is_standard_layout_v<FixedVector2>);
static_assert(std::is_trivially_copyable_v<FixedVector3> && std::is_standard_layout_v<FixedVector3>);

// Sums of FixedPoint products, each product floored; SqrMagnitude(v) == Dot(v, v).
[[nodiscard]] constexpr FixedPoint Dot(FixedVector2 a, FixedVector2 b) { return a.X * b.X + a.Y * b.Y; }
[[nodiscard]] constexpr FixedPoint Dot(FixedVector3 a, FixedVector3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
// z of the 3-D cross product of (a, 0) and (b, 0).
[[nodiscard]] constexpr FixedPoint Cross(FixedVector2 a, FixedVector2 b) { return a.X * b.Y - a.Y * b.X; }
[[nodiscard]] constexpr FixedVector3 Cross(FixedVector3 a, FixedVector3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
[[nodiscard]] constexpr FixedPoint SqrMagnitude(FixedVector2 v) { return Dot(v, v); }
[[nodiscard]] constexpr FixedPoint SqrMagnitude(FixedVector3 v) { return Dot(v, v); }
[[nodiscard]] constexpr FixedPoint DistanceSquared(FixedVector2 a, FixedVector2 b) { return SqrMagnitude(b - a); }
[[nodiscard]] constexpr FixedPoint DistanceSquared(FixedVector3 a, FixedVector3 b) { return SqrMagnitude(b - a); }

// Exact floor of the Euclidean length, from the exact sum of squares (no intermediate rounding
// or overflow); saturates at MaxValue.
[[nodiscard]] FixedPoint Magnitude(FixedVector2 v);
[[nodiscard]] FixedPoint Magnitude(FixedVector3 v);
[[nodiscard]] FixedPoint Distance(FixedVector2 a, FixedVector2 b);
[[nodiscard]] FixedPoint Distance(FixedVector3 a, FixedVector3 b);

// Unit vector of the same direction, each component within 1 raw of the exact quotient
// (truncated toward zero, never above 1 in magnitude), at any length from 1 raw up to MaxValue.
// The zero vector gives the zero vector. Normalized(-v) == -Normalized(v).
[[nodiscard]] FixedVector2 Normalized(FixedVector2 v);
[[nodiscard]] FixedVector3 Normalized(FixedVector3 v);

// from + (to - from) * t per component; t is not clamped.
[[nodiscard]] constexpr FixedVector2 Lerp(FixedVector2 from, FixedVector2 to, FixedPoint t) {
  return {Lerp(from.X, to.X, t), Lerp(from.Y, to.Y, t)};
}
[[nodiscard]] constexpr FixedVector3 Lerp(FixedVector3 from, FixedVector3 to, FixedPoint t) {
  return {Lerp(from.X, to.X, t), Lerp(from.Y, to.Y, t), Lerp(from.Z, to.Z, t)};
}

// Counter-clockwise by the angle. Each component is rounded once from a 30-bit sine and cosine:
// error at most 0.5 raw + 3e-7 * (|x| + |y|).
[[nodiscard]] FixedVector2 Rotate(FixedVector2 v, FixedPoint radians);

}  // namespace lockstep
