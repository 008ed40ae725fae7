/*
 * Builds the ordered list of systems that a match runs on. CreateSystems goes through the root
 * names in order, and GameplayChildren does the same for the systems inside the gameplay group.
 * Each name passes through Listed, which asks Built for a real system and otherwise puts a
 * do-nothing ListedSystem in its place, so the list keeps its shape whichever rules are built.
 * Signals reach their handlers in list order and a system's enabled bit comes from its place, so
 * moving or inserting a name affects more than the system named.
 */
#include "simulation/core/SystemSetup.h"

#include <map>
#include <string_view>

#include "simulation/bot/BotSystems.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/targeting/FollowPathSystem.h"
#include "simulation/targeting/MovementSystem.h"
#include "simulation/targeting/PathManagerSystem.h"
#include "simulation/targeting/StandingUnitGridManagerSystem.h"
#include "simulation/targeting/TargetLockSystem.h"
#include "simulation/targeting/TargetSystem.h"
#include "simulation/units/AnimatorSystem.h"
#include "simulation/units/AttachPointsSystem.h"
#include "simulation/units/ChildrenSystem.h"
#include "simulation/units/ConfigurationSystem.h"
#include "simulation/units/DespawnSystem.h"
#include "simulation/units/FadeInSceneSystem.h"
#include "simulation/units/HealthSystem.h"
#include "simulation/units/ParentSystem.h"
#include "simulation/units/RegenerationSystem.h"
#include "simulation/units/RespawnSystem.h"
#include "simulation/units/RotationSystem.h"
#include "simulation/units/SfxSystem.h"
#include "simulation/units/SortingOrderSystem.h"
#include "simulation/units/SpawnDelaySystem.h"
#include "simulation/units/SpawnSystem.h"
#include "simulation/units/TimeToLiveSystem.h"
#include "simulation/units/UnitStatsSystem.h"
#include "simulation/units/UnitSystem.h"
#include "simulation/units/UnitSystemSignalOnly.h"

namespace sim {

namespace {

using lockstep::SystemKind;

// Gives each system type a plain function of the same signature, so that the table in Built can
// hold them side by side and construct nothing until a name is asked for. S must be
// default-constructible and derive from lockstep::System<Frame>, or the return does not compile.
template <typename S>
SystemPtr Make() {
  return std::make_unique<S>();
}

// The systems whose rules are built, by name; every other name holds its place as a ListedSystem.
SystemPtr Built(const char* name) {
  // Made once, on the first call, and shared by later ones. The keys are views of string literals,
  // which live as long as the program; a key built from a temporary string would dangle.
  static const std::map<std::string_view, SystemPtr (*)()> built = {
      {"AnimatorSystem", &Make<AnimatorSystem>},
      {"AttachPointsSystem", &Make<AttachPointsSystem>},
      {"ChildrenSystem", &Make<ChildrenSystem>},
      {"ConfigurationSystem", &Make<ConfigurationSystem>},
      {"DespawnSystem", &Make<DespawnSystem>},
      {"FadeInSceneSystem", &Make<FadeInSceneSystem>},
      {"HealthSystem", &Make<HealthSystem>},
      {"ParentSystem", &Make<ParentSystem>},
      {"RegenerationSystem", &Make<RegenerationSystem>},
      {"RespawnSystem", &Make<RespawnSystem>},
      {"RotationSystem", &Make<RotationSystem>},
      {"SfxSystem", &Make<SfxSystem>},
      {"SortingOrderSystem", &Make<SortingOrderSystem>},
      {"SpawnDelaySystem", &Make<SpawnDelaySystem>},
      {"SpawnSystem", &Make<SpawnSystem>},
      {"TimeToLiveSystem", &Make<TimeToLiveSystem>},
      {"UnitStatsSystem", &Make<UnitStatsSystem>},
      {"UnitSystem", &Make<UnitSystem>},
      {"FollowPathSystem", &Make<FollowPathSystem>},
      {"MovementSystem", &Make<MovementSystem>},
      {"PathManagerSystem", &Make<PathManagerSystem>},
      {"StandingUnitGridManagerSystem", &Make<StandingUnitGridManagerSystem>},
      {"TargetLockSystem", &Make<TargetLockSystem>},
      {"TargetSystem", &Make<TargetSystem>},
      {"UnitSystemSignalOnly", &Make<UnitSystemSignalOnly>},
  };
  // The name is compared as text, not by pointer, so an equal literal from elsewhere matches.
  auto it = built.find(name);
  if (it != built.end()) return it->second();
  // A name missing from the table, such as GoldTimerSystem, is offered to these builders in turn
  // until one returns a system. A null from the last one goes back to Listed, which then makes the
  // placeholder.
  if (auto system = BuiltGameplaySystem(name)) return system;
  if (auto system = BuiltWaveSystem(name)) return system;
  if (auto system = BuiltTowerSystem(name)) return system;
  if (auto system = BuiltCardSystem(name)) return system;
  if (auto system = BuiltBotSystem(name)) return system;
  return BuiltModifierSystem(name);
}

// The kind reaches only the placeholder. PathManagerSystem, for example, is in the table, so it is
// default-constructed and the SignalOnly given for it in CreateSystems is dropped. A misspelled
// name raises no error here: it becomes a placeholder.
SystemPtr Listed(const char* name, SystemKind kind) {
  if (auto system = Built(name)) return system;
  return std::make_unique<ListedSystem>(name, kind);
}
SystemPtr PerTick(const char* name) { return Listed(name, SystemKind::PerTick); }
SystemPtr SignalOnly(const char* name) { return Listed(name, SystemKind::SignalOnly); }
SystemPtr Framework(const char* name) { return Listed(name, SystemKind::Framework); }

// Returns the group's children in list order. SystemPtr is move-only, so the vector is filled one
// push at a time; an initializer list of pointers would need copies.
std::vector<SystemPtr> GameplayChildren() {
  std::vector<SystemPtr> children;
  for (const char* name : {"TimeToLiveSystem", "SpawnDelaySystem", "SpawnSystem", "DespawnSystem",
                           "FadeInSceneSystem", "SortingOrderSystem", "GoldTimerSystem", "EndWaveTimerSystem",
                           "EndWaveOnslaughtSystem", "CardManagerSystem", "EmotesManagerSystem", "ModifiersSystem",
                           "ProjectileSystem", "BlockSystem", "WaveManagerSystem", "TowerHolderSystem",
                           "AnimatorSystem", "AttachPointsSystem", "RotationSystem", "ParentSystem", "ChildrenSystem",
                           "SelectableSystem", "TappableSystem", "SquadSystem", "SubUnitSystem", "TargetLockSystem",
                           "ModifierLockSystem", "StandingUnitGridManagerSystem", "RespawnSystem", "UnitSystem",
                           "HealthSystem", "RegenerationSystem", "SfxSystem", "MovementSystem"}) {
    children.push_back(PerTick(name));
  }
  return children;
}

}  // namespace

// Returns 36 roots. The gameplay group is the eighth and owns 34 children, which makes 70 systems
// counting the group itself.
std::vector<SystemPtr> SystemSetup::CreateSystems() {
  std::vector<SystemPtr> roots;
  roots.push_back(Framework("Culling2DSystem"));
  roots.push_back(Listed("EntityPrototypeSystem", SystemKind::SignalOnly));
  roots.push_back(Framework("PlayerConnectedSystem"));
  roots.push_back(PerTick("StageRandomizersSystem"));
  roots.push_back(PerTick("PerksSystem"));
  roots.push_back(PerTick("WaveModifierSystem"));
  roots.push_back(SignalOnly("StoreProjectilesSystem"));
  roots.push_back(std::make_unique<VeyGameplaySystemGroup>(GameplayChildren()));
  roots.push_back(PerTick("GameplaySystem"));
  roots.push_back(PerTick("TutorialSystem"));
  roots.push_back(SignalOnly("BotComponentSystem"));
  for (const char* name : {"BotTimerSystem", "AISetupSystem", "AIManagerSystem", "AIBotSystem", "AIBotUnitSystem",
                           "AIWaveManagerSystem", "AIUtilityManagerSystem", "UnitCountManagerSystem",
                           "AbilityLockManagerSystem", "EventOnslaughtSystem"}) {
    roots.push_back(PerTick(name));
  }
  // UnitSystemSignalOnly is a separate object from the UnitSystem inside the group, with its own
  // place at root level after the group, so the two take separate turns when both answer a signal.
  for (const char* name : {"ModifiersSystemOnlySignals", "BlockSystemSignalsOnly", "TowerHolderSystemSignalsOnly",
                           "UnitSystemSignalOnly", "PathManagerSystem", "FollowPathSystem", "TowerBarrackSystem",
                           "ConfigurationSystem", "TargetSystem", "UnitStatsSystem", "SpawnCountSystem"}) {
    roots.push_back(SignalOnly(name));
  }
  roots.push_back(PerTick("SpawnInSceneSystem"));
  for (const char* name : {"WaveLevelSystem", "CreepShinyManagerSystem", "DailyMissionsSystem"}) {
    roots.push_back(SignalOnly(name));
  }
  return roots;
}

}  // namespace sim
