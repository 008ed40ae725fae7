#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"

namespace sim {

class Frame;
class IConfiguration;
struct ChildrenSettings;

// The rules' reads and writes that a unit's life still reaches through pointers the rules install
// (InstallRulesUnitHooks; SystemSetup::CreateSystems installs them for a match): a shiny creep's
// configuration and copy, the wave's creep spawning and level multipliers, a barrack's soldiers and
// release point, a tower skill's children and the tutorial's unit settings. They go next, when the
// rules' own entries move; targeting and combat are called directly from the layers above them.
// Each is asked only where the entity has the rules' component it reads (ComponentIds) or the
// frame holds the rules' state; there an unset hook throws (RequireHook).
struct UnitHooks {
  void (*ConfigureCreepShiny)(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration,
                              std::int32_t level) = nullptr;
  // A shiny creep's mark onto the unit that replaces it; nothing for another unit.
  void (*CopyCreepShiny)(Frame& frame, lockstep::EntityHandle from, lockstep::EntityHandle to) = nullptr;
  // Whether the wave still spawns creeps, for an ability condition.
  bool (*CanSpawnNewCreeps)(Frame& frame) = nullptr;
  // The match's creep level multipliers on a creep spawned mid-wave.
  void (*ApplyCreepLevelMultipliers)(Frame& frame, lockstep::EntityHandle creep) = nullptr;
  // A barrack's soldiers; whether its units appear at their idle position when released; the
  // children a tower's skill of that index adds (null when the tower has no such skill).
  lockstep::ListPtr<lockstep::EntityHandle> (*BarrackSoldiers)(Frame& frame, lockstep::EntityHandle barrack) = nullptr;
  bool (*SpawnsAtIdlePosition)(Frame& frame, lockstep::EntityHandle barrack) = nullptr;
  const std::vector<ChildrenSettings>* (*TowerSkillChildren)(Frame& frame, lockstep::EntityHandle tower,
                                                              std::int32_t skillIndex) = nullptr;
  // The tutorial's settings of a unit whose settings carry them.
  void (*AddTutorialUnitSettings)(Frame& frame, lockstep::EntityHandle entity, bool nonBlockableByEnemy) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match and never changed
// during one.
[[nodiscard]] UnitHooks& InstalledUnitHooks();

// Whether the wave still lets creeps spawn (the rules' WaveManager); true without a wave manager.
[[nodiscard]] bool CanSpawnNewCreeps(Frame& frame);

// The soldier list of the entity's barrack (the rules' TowerBarrack); none for an entity without one.
[[nodiscard]] lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiersOf(Frame& frame, lockstep::EntityHandle entity);

}  // namespace sim
