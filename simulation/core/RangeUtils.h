#pragma once

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"

namespace sim::RangeUtils {

// Whether worldPosition lies inside the ellipse around centerPosition whose half-axes are range
// along x and range * Constants::RangeMultiplier along y; the boundary counts as inside.
// Raw arithmetic with 64-bit products (they wrap beyond about 34000 units of offset, alike on
// every peer) and the framework's Sqrt.
[[nodiscard]] bool IsPositionInRange(lockstep::FixedVector2 centerPosition, lockstep::FixedPoint range,
                                     lockstep::FixedVector2 worldPosition);

}  // namespace sim::RangeUtils
