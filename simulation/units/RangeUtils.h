#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"

namespace sim {
class Frame;
}

namespace sim::RangeUtils {

// baseRange × the entity's final Range stat (never below 0) when the entity exists and has
// UnitStats; baseRange otherwise.
[[nodiscard]] lockstep::FixedPoint GetFinalRange(const Frame& frame, lockstep::EntityHandle entity,
                                                 lockstep::FixedPoint baseRange);

// Whether worldPosition lies inside the ellipse around centerPosition whose half-axes are range
// along x and range * Constants::RangeMultiplier along y; the boundary counts as inside.
// Raw arithmetic with 64-bit products (they wrap beyond about 34000 units of offset, alike on
// every peer) and the framework's Sqrt.
[[nodiscard]] bool IsPositionInRange(lockstep::FixedVector2 centerPosition, lockstep::FixedPoint range,
                                     lockstep::FixedVector2 worldPosition);

}  // namespace sim::RangeUtils
