#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;
struct UnitCountManagerSettings;

// A player's living units per limited spawn group, over the SpawnCount of the manager's entity.
namespace UnitCountManagers {

// Adds the SpawnCount when missing, fills the limits from the settings in order and initialises
// the SpawnCount with them for the player.
void Init(Frame& frame, lockstep::EntityHandle entity, const UnitCountManagerSettings& settings,
          lockstep::PlayerIndex player);
// MaximumCount of the first limit for the group; 255 when none names it.
[[nodiscard]] std::uint8_t GetSpawnGroupLimit(Frame& frame, const UnitCountManager& manager,
                                              AssetRefSpawnGroupSettings group);
// The manager entity's count of the group has reached the group's limit.
[[nodiscard]] bool IsOverGlobalLimit(Frame& frame, lockstep::EntityHandle managerEntity,
                                     AssetRefSpawnGroupSettings group);
void Deinitialize(Frame& frame, UnitCountManager& manager);

}  // namespace UnitCountManagers

// Creates one manager per player on the first update of a match and keeps their counts. Whether
// the managers exist is read from the frame (a manager component is there), so a restored or
// rolled-back frame neither makes them twice nor loses them. A unit is counted out when its Owner
// goes with it, which every way of destroying an entity does once.
class UnitCountManagerSystem : public ListedSystem,
                               public ISignalOnUnitCreated,
                               public ISignalOnComponentRemoved<Owner>,
                               public ISignalOnComponentRemoved<UnitCountManager> {
 public:
  UnitCountManagerSystem() : ListedSystem("UnitCountManagerSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle source, lockstep::AssetId unitSettings) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Owner* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, UnitCountManager* component) override;
};

}  // namespace sim
