/*
 * Scales ranges by a unit's Range stat and tests points against an ellipse flattened along y,
 * working on raw fixed-point values.
 */
#include "simulation/units/RangeUtils.h"

#include <cstdint>

#include "platform/lockstep/FixedMath.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitStatValues.h"

namespace sim::RangeUtils {

namespace {

// Multiplies as unsigned so that an overflow wraps with a defined result; signed overflow would be
// undefined behaviour.
std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

}  // namespace

lockstep::FixedPoint GetFinalRange(const Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint baseRange) {
  const auto& store = frame.Entities();
  if (!store.Exists(entity)) return baseRange;
  const auto* stats = store.TryGet<UnitStats>(entity);
  if (stats == nullptr) return baseRange;
  return baseRange * FinalValueOf<EStatType::Range>(*stats);
}

bool IsPositionInRange(lockstep::FixedVector2 centerPosition, lockstep::FixedPoint range,
                       lockstep::FixedVector2 worldPosition) {
  using lockstep::FixedPoint;
  const std::int64_t dx = (worldPosition.X - centerPosition.X).Raw;
  const std::int64_t dy = (worldPosition.Y - centerPosition.Y).Raw;
  // dy / 0.75: stretches the ellipse back into a circle.
  const std::int64_t ey = WrapMul(dy, FixedPoint::One) / Constants::RangeMultiplier.Raw;
  // Each product carries twice the fractional bits, so the shift brings it back to raw units
  // before the sum. With offsets dx = 3 and dy = 3, ey becomes 4 and the root 5, so the point
  // counts as inside from range 5 upwards.
  const std::int64_t squared = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(WrapMul(ey, ey) >> FixedPoint::FractionalBits) +
      static_cast<std::uint64_t>(WrapMul(dx, dx) >> FixedPoint::FractionalBits));
  return lockstep::Sqrt(FixedPoint::FromRaw(squared)) <= range;
}

}  // namespace sim::RangeUtils
