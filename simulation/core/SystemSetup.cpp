#include "simulation/core/SystemSetup.h"

namespace sim {

namespace {

using lockstep::SystemKind;

SystemPtr Listed(const char* name, SystemKind kind) { return std::make_unique<ListedSystem>(name, kind); }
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

}  // namespace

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
  roots.push_back(SignalOnly("BotAgentSystem"));
  for (const char* name : {"BotTimerSystem", "AISetupSystem", "AIManagerSystem", "AIBotSystem", "AIBotUnitSystem",
                           "AIWaveManagerSystem", "AIUtilityManagerSystem", "UnitCountManagerSystem",
                           "AbilityLockManagerSystem", "EventOnslaughtSystem"}) {
    roots.push_back(PerTick(name));
  }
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
