#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct StandingUnitGridManager;

// Fine cells over the path tiles, one occupancy map per board half, recording one standing path
// follower per cell. The maps hold what the last rebuild found.
template <>
struct RecordMethods<StandingUnitGridManager> : RecordSelf<StandingUnitGridManager> {
  [[nodiscard]] static StandingUnitGridManager* Instance(Frame& frame);
  void Init();
  // The cell of the folded position; false and 0 off the path tiles or outside the grid.
  bool TryGetClosestTile(Frame& frame, lockstep::FixedVector2 worldPosition, std::uint16_t& tileIndex) const;
  // The recorded occupant of the position's cell on its board half, when it still exists.
  bool IsPositionOccupied(Frame& frame, lockstep::FixedVector2 worldPosition, lockstep::EntityHandle& entity) const;
  // Rebuilds both occupancy maps from the path followers that stand.
  void Update(Frame& frame);
};

}  // namespace sim
