/*
 * Decides from the wave manager's fields, given directly or found through the frame's singleton,
 * whether creeps may spawn.
 */
#include "simulation/combat/WaveReads.h"

#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/Frame.h"

namespace sim {

bool CanSpawnNewCreeps(const WaveManagerFields& manager) {
  // Both conditions must hold to stop spawning: Flags 32 with extra spawns still enabled gives
  // true.
  return !((manager.Flags & WaveManagerFlags::WaveBaseCompleted) != 0 && manager.ExtraSpawnsDisabled);
}

bool CanSpawnNewCreeps(const Frame& frame) {
  const WaveManagerFields* manager = frame.Entities().TryGetSingleton<WaveManagerFields>();
  return manager == nullptr || CanSpawnNewCreeps(*manager);
}

}  // namespace sim
