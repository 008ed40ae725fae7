#pragma once

#include <cstdint>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;

// Live units per spawn group of one spawner. A count is the number of the spawner's units of that
// group alive now: creation registers a unit, its destruction unregisters it.
namespace SpawnCounts {

// Allocates Groups (capacity 8) when missing; what the component's added hook does.
void AllocateGroups(Frame& frame, SpawnCount& count);
// Frees every group's dictionary, then Groups; what the removed hook does.
void FreeGroups(Frame& frame, SpawnCount& count);

// For each item in order: sets the player and, for a group not yet present, adds a dictionary
// holding each of the group asset's units at 0. A group asset that is missing adds an empty one.
void Initialize(Frame& frame, SpawnCount& count, lockstep::ListPtr<SpawnGroupCountItem> items,
                lockstep::PlayerIndex player);
void Initialize(Frame& frame, SpawnCount& count, const SpawnGroupCountItem& item, lockstep::PlayerIndex player);

// +1 in every group that holds the unit settings; saturates at 65535.
void Register(Frame& frame, SpawnCount& count, lockstep::AssetId unitSettings);
// -1 in every group that holds the unit settings; stays at 0 for a count already at 0.
void Unregister(Frame& frame, SpawnCount& count, lockstep::AssetId unitSettings);
// Empties every group's dictionary, keys and all.
void UnregisterAll(Frame& frame, SpawnCount& count);
// The sum over the group asset's units of their counts; false and 0 for a group not initialised.
bool TryGetCount(Frame& frame, const SpawnCount& count, AssetRefSpawnGroupSettings group, std::uint16_t& result);

}  // namespace SpawnCounts

// Copies what kind of thing created a unit, and which entity, from another spawner record.
namespace SpawnerUtils {
void Copy(Spawner& spawner, const Spawner& other);
}

// Counts units into their spawner's SpawnCount as they are created and out as they are destroyed,
// and owns the component's dictionaries. A unit is counted out once: by the before-destroy signal,
// or else when its SpawnCountItem goes with it.
class SpawnCountSystem : public ListedSystem,
                         public ISignalOnUnitCreated,
                         public ISignalOnBeforeEntityDestroyed,
                         public ISignalOnComponentAdded<SpawnCount>,
                         public ISignalOnComponentRemoved<SpawnCount>,
                         public ISignalOnComponentRemoved<SpawnCountItem> {
 public:
  SpawnCountSystem() : ListedSystem("SpawnCountSystem", lockstep::SystemKind::SignalOnly) {}

  void OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle source, lockstep::AssetId unitSettings) override;
  void OnBeforeEntityDestroyed(Frame& frame, EntityHandle entity) override;
  void OnAdded(Frame& frame, EntityHandle entity, SpawnCount* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, SpawnCount* component) override;
  // Every way a counted unit goes (a destruction without the before-destroy signal, or its item
  // taken away) counts it out, once.
  void OnRemoved(Frame& frame, EntityHandle entity, SpawnCountItem* component) override;
};

}  // namespace sim
