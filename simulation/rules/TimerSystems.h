#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Gold, end-of-wave and onslaught timers. The first three are children of the gameplay system group.

// While Gameplay is active: GoldTimer::Update of every gold timer. Removing one raises GoldTimerEnd.
class GoldTimerSystem : public ListedSystem, public ISignalOnComponentRemoved<GoldTimer> {
 public:
  GoldTimerSystem() : ListedSystem("GoldTimerSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, GoldTimer* component) override;
};

// While Gameplay is active: EndWaveTimer::Update of every end-of-wave timer, until one of them has
// closed the wave in this tick.
class EndWaveTimerSystem : public ListedSystem {
 public:
  EndWaveTimerSystem() : ListedSystem("EndWaveTimerSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

// While Gameplay is active: EndWaveOnslaught::Update of every onslaught timer. The first clear of a
// wave in an ONSLAUGHT match starts the opponent's onslaught timer.
class EndWaveOnslaughtSystem : public ListedSystem, public ISignalOnWaveCleared {
 public:
  EndWaveOnslaughtSystem() : ListedSystem("EndWaveOnslaughtSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnWaveCleared(Frame& frame, PlayerIndex player) override;

  // Adds the onslaught timer to that player's entity unless it has one.
  static void CreateOnslaughtTimer(Frame& frame, PlayerIndex playerWhoHaveRemainingCreeps);
  [[nodiscard]] static bool IsPlayingOnslaught(const Frame& frame);
  [[nodiscard]] static bool HasStartedEvent(Frame& frame);
};

// Root system of ONSLAUGHT matches: the match-wide onslaught object.
class EventOnslaughtSystem : public ListedSystem,
                             public ISignalOnWaveBaseSpawnsCompleted,
                             public ISignalOnGameplayStateChanged {
 public:
  EventOnslaughtSystem() : ListedSystem("EventOnslaughtSystem", lockstep::SystemKind::PerTick) {}
  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  void OnWaveBaseSpawnsCompleted(Frame& frame) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
};

}  // namespace sim
