/*
 * Builds the match's systems as an ordered list of roots. CreateSystems installs the component
 * kinds, then names the systems in order; CreateListed looks a name up in a table of makers
 * gathered once from the subsystems, and falls back to a placeholder for a name in StillToCome. A
 * final walk over the roots and their groups compares the result with that table, so a maker added
 * to a subsystem also needs its name entered in the lists here.
 */
#include "simulation/match/SystemSetup.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "simulation/bot/BotSystems.h"
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/combat/CombatSystems.h"
#include "simulation/lifecycle/LifecycleSystems.h"
#include "simulation/match/MatchComponents.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/targeting/TargetingSystems.h"
#include "simulation/units/UnitsSystems.h"

namespace sim {

namespace {

using lockstep::SystemKind;

// Every subsystem's built systems, gathered once.
const SystemMakers& BuiltSystems() {
  // Maps a system's name to the function that makes it. The makers are shared between calls, but
  // the systems are not: CreateListed runs the maker again for each request.
  static const SystemMakers makers = [] {
    SystemMakers all;
    AddTargetingSystems(all);
    AddUnitsSystems(all);
    AddBuffSystems(all);
    AddCombatSystems(all);
    AddLifecycleSystems(all);
    AddRulesSystems(all);
    AddBotSystems(all);
    return all;
  }();
  return makers;
}

// The systems whose rules are still to come: each holds its name, kind and place as a ListedSystem.
constexpr std::string_view StillToCome[] = {
    "Culling2DSystem", "EntityPrototypeSystem", "PlayerConnectedSystem"};

// The kind matters just for placeholders. For a built name CreateListed ignores it and the system
// comes as its maker builds it, so changing PerTick to SignalOnly in the lists below does not
// change a built system.
SystemPtr Listed(const char* name, SystemKind kind) { return SystemSetup::CreateListed(name, kind); }
SystemPtr PerTick(const char* name) { return Listed(name, SystemKind::PerTick); }
SystemPtr SignalOnly(const char* name) { return Listed(name, SystemKind::SignalOnly); }
SystemPtr Framework(const char* name) { return Listed(name, SystemKind::Framework); }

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

// A built system missing from the list would never run: refused like a misspelt name.
void CheckEveryBuiltSystemPlaced(const std::vector<SystemPtr>& roots) {
  std::set<std::string_view> placed;
  // The lambda takes itself as its first argument in order to recurse. Descending into groups is
  // what makes the gameplay children count as placed, since the roots hold just their group.
  const auto collect = [&placed](const auto& self, const lockstep::System<Frame>& system) -> void {
    placed.insert(system.Name());
    if (const auto* group = dynamic_cast<const lockstep::SystemGroup<Frame>*>(&system)) {
      for (const auto& child : group->Children()) self(self, *child);
    }
  };
  for (const auto& root : roots) collect(collect, *root);
  // This looks in one direction, from makers to placed names. The other one, a listed name without
  // a maker, has already been settled by CreateListed.
  for (const auto& [name, make] : BuiltSystems()) {
    if (!placed.contains(name)) throw std::logic_error("System '" + std::string(name) + "' is built but has no place in the list");
  }
}

}  // namespace

SystemPtr SystemSetup::CreateListed(std::string_view name, SystemKind kind) {
  const auto& built = BuiltSystems();
  // Built systems are looked up first, so a name found in both places gives the built system and
  // not a placeholder.
  if (const auto it = built.find(name); it != built.end()) return it->second();
  if (std::find(std::begin(StillToCome), std::end(StillToCome), name) == std::end(StillToCome)) {
    throw std::logic_error("Unknown system '" + std::string(name) + "': neither built nor still to come");
  }
  auto listed = std::make_unique<ListedSystem>(std::string(name), kind);
  listed->BindUpdate<ListedSystem>();
  return listed;
}

std::vector<SystemPtr> SystemSetup::CreateSystems() {
  // The component kinds are installed before the first system is made.
  InstallMatchComponents();
  std::vector<SystemPtr> roots;
  roots.push_back(Framework("Culling2DSystem"));
  roots.push_back(Listed("EntityPrototypeSystem", SystemKind::SignalOnly));
  roots.push_back(Framework("PlayerConnectedSystem"));
  roots.push_back(PerTick("StageRandomizersSystem"));
  roots.push_back(PerTick("PerksSystem"));
  roots.push_back(PerTick("WaveModifierSystem"));
  roots.push_back(SignalOnly("StoreProjectilesSystem"));
  // The group takes ownership of its children, which are made before the group itself.
  roots.push_back(std::make_unique<VeyGameplaySystemGroup>(GameplayChildren()));
  roots.push_back(PerTick("GameplaySystem"));
  roots.push_back(PerTick("TutorialSystem"));
  roots.push_back(SignalOnly("BotComponentSystem"));
  for (const char* name : {"BotTimerSystem", "AISetupSystem", "AIManagerSystem", "AIBotSystem", "AIBotUnitSystem",
                           "AIWaveManagerSystem", "AIUtilityManagerSystem", "UnitCountManagerSystem",
                           "AbilityLockManagerSystem", "EventOnslaughtSystem"}) {
    roots.push_back(PerTick(name));
  }
  for (const char* name : {"ModifiersSystemSignalsOnly", "BlockSystemSignalsOnly", "TowerHolderSystemSignalsOnly",
                           "UnitSystemSignalsOnly", "PathManagerSystem", "FollowPathSystem", "TowerBarrackSystem",
                           "ConfigurationSystem", "TargetSystem", "UnitStatsSystem", "SpawnCountSystem"}) {
    roots.push_back(SignalOnly(name));
  }
  roots.push_back(PerTick("SpawnInSceneSystem"));
  for (const char* name : {"WaveLevelSystem", "CreepShinyManagerSystem", "DailyMissionsSystem"}) {
    roots.push_back(SignalOnly(name));
  }
  // Runs last because it needs the complete list; when it throws, the caller gets no systems at
  // all.
  CheckEveryBuiltSystemPlaced(roots);
  return roots;
}

}  // namespace sim
