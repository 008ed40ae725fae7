#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

struct AttachPoints;
struct AttachPoint;
enum class EAttachPoint : std::uint8_t;

// Named points on an animated entity, as offsets in the animation's picture space (x right, y up,
// z extra height), authored for the right-facing view. TouchBounds and TouchBoundsDimensions have
// no slot here.
template <>
struct RecordMethods<AttachPoints> : RecordSelf<AttachPoints> {
  // Zero for a type without a slot.
  [[nodiscard]] lockstep::FixedVector3 Get(EAttachPoint type) const;
  // As a world offset: (x, 0, y + z).
  [[nodiscard]] lockstep::FixedVector3 GetOffset(EAttachPoint type) const;
  // The point's picture y.
  [[nodiscard]] lockstep::FixedPoint GetSortingOrder(EAttachPoint type) const;
  void Clear();
  // HealthBar stores (x, -0.01, y + 0.01) and drops z; types without a slot are ignored.
  void Set(EAttachPoint type, lockstep::FixedVector3 position);
  // Mirrors x when the facing points left.
  void Set(const AttachPoint& point, lockstep::FixedVector3 direction);
  // Clears, then sets every point in order (a later point of a type wins); null leaves all zero.
  void Set(const std::vector<AttachPoint>* points, lockstep::FixedVector3 direction);
  // Unmirrored.
  void Set(const std::vector<AttachPoint>* points);
};

}  // namespace sim
