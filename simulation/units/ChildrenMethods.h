#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Children;

// The parent's end of parent/child links (their life with the parent: simulation/lifecycle/Children.h,
// simulation/combat/UnitDeath.h). Children are destroyed directly: no death sequence and no
// ISignalOnBeforeEntityDestroyed.
template <>
struct RecordMethods<Children> : RecordSelf<Children> {
  static constexpr std::int32_t ListCapacity = 8;

  // Allocates the list when it has none yet.
  void Initialize(Frame& frame);
  void SetAlpha(Frame& frame, lockstep::FixedPoint alpha);
  // From the end of the list: every child whose Parent is not dynamic leaves the list (the last
  // element takes its place) and is destroyed.
  void DestroyChildrenNonDynamic(Frame& frame);
  // Destroys every listed child, last first, then clears the list.
  void DestroyAll(Frame& frame);
  // DestroyAll, then frees the list.
  void Deinitalize(Frame& frame);
};

}  // namespace sim
