#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;

namespace SpawnInSceneUtils {
// Creates the unit of one placement at its position, for player 1 on the lower half (y <= 0) and
// player 0 above, facing the placement's way. A placement whose settings are missing logs and
// creates nothing.
void SpawnUnit(Frame& frame, lockstep::EntityHandle placement);
}  // namespace SpawnInSceneUtils

// Places the stage scene's units when the match starts: the mirrored copies of two-sided
// placements first, then one unit per placement.
class SpawnInSceneSystem : public ListedSystem {
 public:
  SpawnInSceneSystem() : ListedSystem("SpawnInSceneSystem", lockstep::SystemKind::PerTick) {}
  void OnInit(Frame& frame) override;
};

}  // namespace sim
