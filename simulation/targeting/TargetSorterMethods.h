#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct TargetSorter;

// One sort key of a target search.
template <>
struct RecordMethods<TargetSorter> : RecordSelf<TargetSorter> {
  // Negative when `first` comes before `second`, positive after, 0 when this key cannot tell them
  // apart (always 0 for the same entity). The exit keys run a path query for each entity, which
  // draws from the frame's generator. A tag outside the family logs "Method not implemented"
  // and gives 0.
  [[nodiscard]] std::int32_t Compare(Frame& frame, lockstep::FixedVector2 center, lockstep::EntityHandle first,
                                     lockstep::EntityHandle second) const;
  // Frees UnitsToPrioritize of Prioritize_Unit; logs "Method not implemented" for an unknown tag.
  void Deinitialize(Frame& frame);
  // A copy; Prioritize_Unit gets a new list with the same tags (an absent list stays absent).
  [[nodiscard]] TargetSorter Duplicate(Frame& frame) const;
};

}  // namespace sim
