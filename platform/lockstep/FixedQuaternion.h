#pragma once

#include <type_traits>

#include "platform/lockstep/FixedPoint.h"

namespace lockstep {

// Fixed-point rotation record. A default-constructed one is all zeros (as records are stored),
// not the identity.
struct FixedQuaternion {
  FixedPoint X;
  FixedPoint Y;
  FixedPoint Z;
  FixedPoint W;

  [[nodiscard]] static constexpr FixedQuaternion Identity() { return {{}, {}, {}, FixedPoint::OneValue()}; }

  // Hamilton product: a * b rotates by b first, then by a. Each term is a floored FixedPoint product.
  friend FixedQuaternion operator*(FixedQuaternion a, FixedQuaternion b);
  // Component by component; records that hold angles in the four fields accumulate this way.
  friend constexpr FixedQuaternion operator+(FixedQuaternion a, FixedQuaternion b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
  }

  friend constexpr bool operator==(FixedQuaternion a, FixedQuaternion b) = default;
};

static_assert(sizeof(FixedQuaternion) == 32);
static_assert(std::is_trivially_copyable_v<FixedQuaternion> && std::is_standard_layout_v<FixedQuaternion>);

}  // namespace lockstep
