/*
 * Runs the spawn delay, the spawn and a signal recorder on one frame, so a test can watch a unit
 * leave its spawn tick by tick. A test makes a unit, starts a spawn on it and calls Tick, which
 * steps the frame and then collects the tower events. Signals end up as text in the recorder's Log
 * and towers in towersSpawned_, and Tick empties neither. A spawn that waits for an authority
 * takes one from Authority, whose ability SetPerforming then drives.
 */
#pragma once

// The spawn systems on a frame of their own, with a recorder of the spawn signals.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Signals.h"
#include "simulation/lifecycle/SpawnDelaySystem.h"
#include "simulation/lifecycle/SpawnSystem.h"
#include "simulation/lifecycle/Spawn.h"
#include "simulation/units/GeneratedRecords.h"
#include "tests/support/TickCount.h"

namespace sim::testing::spawn {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// The spawn signals as "spawn@tick completed@tick ".
class SpawnRecorder : public ListedSystem, public ISignalOnSpawn, public ISignalOnSpawnCompleted {
 public:
  SpawnRecorder() : ListedSystem("SpawnRecorder", lockstep::SystemKind::SignalOnly) {}
  // Each entry ends in one space and carries the frame number at the time of the signal. Tests
  // compare the whole string, so both the format and the order of the signals matter.
  void OnSpawn(Frame& f, EntityHandle) override { Log += "spawn@" + std::to_string(f.Number()) + " "; }
  void OnSpawnCompleted(Frame& f, EntityHandle) override { Log += "completed@" + std::to_string(f.Number()) + " "; }
  std::string Log;
};

// SpawnDelaySystem and SpawnSystem in their list order at 30 ticks per second.
class SpawnTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t Rate = 30;

  SpawnTest() : context_(RuntimeConfig{}, Systems(), Rate), frame_(context_) {}

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<SpawnDelaySystem>());
    roots.push_back(std::make_unique<SpawnSystem>());
    auto recorder = std::make_unique<SpawnRecorder>();
    // The pointer is taken before the move, since ownership passes to the list and recorder_ only
    // observes.
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  void Tick() {
    frame_.Step({}, true);
    frame_.Events().Dispatch(frame_.Number(), [&](std::int32_t kind, const lockstep::SimulationEvent& record) {
      // The kind is checked first because the cast to EventTowerSpawned is unchecked.
      if (kind == EventTowerSpawned::Id) towersSpawned_.push_back(static_cast<const EventTowerSpawned&>(record).tower);
    });
  }
  template <typename T>
  T& Get(EntityHandle entity) {
    return frame_.Entities().Get<T>(entity);
  }
  EntityHandle NewUnit(EUnitType type = EUnitType::Unit) {
    const EntityHandle entity = frame_.Entities().Create();
    Unit& unit = frame_.Entities().AddOrGet<Unit>(entity);
    unit.State = UnitState::Spawning;
    unit.UnitType = type;
    frame_.Entities().AddOrGet<VeyTransform>(entity);
    return entity;
  }
  Spawn& StartSpawn(EntityHandle entity, FixedPoint duration, bool progressBar) {
    Spawn& spawn = frame_.Entities().AddOrGet<Spawn>(entity);
    lifecycle::Initialize(frame_, spawn, entity, duration, {.showProgressBar = progressBar});
    return Get<Spawn>(entity);
  }
  // A unit whose running behaviour is an enable_spawn ability, performing when asked.
  EntityHandle Authority(FixedVector3 position) {
    const EntityHandle entity = NewUnit(EUnitType::Tower);
    Get<VeyTransform>(entity).Position = position;
    UnitBehavior_Ability ability{};
    ability.Name = Utf8String16::FromString("enable_spawn");
    ability.Id = 1;
    Unit& unit = Get<Unit>(entity);
    unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(1);
    // This is the only entry, so it sits at index 0, where EnableSpawnOf and SetPerforming look
    // for it. Its Id of 1 is what RunningBehaviourId must equal for it to count as running.
    frame_.Heap().ResolveList(unit.Behaviors).Add(UnitBehavior::FromAbility(ability));
    return entity;
  }
  UnitBehavior_Ability EnableSpawnOf(EntityHandle authority) {
    return *frame_.Heap().ResolveList(Get<Unit>(authority).Behaviors)[0].Ability();
  }
  void SetPerforming(EntityHandle authority, bool running, bool performing) {
    Unit& unit = Get<Unit>(authority);
    unit.RunningBehaviourId = running ? 1 : 0;
    auto list = frame_.Heap().ResolveList(unit.Behaviors);
    // The entry is edited as a local copy, so the Set below is needed to store it. Performing
    // shows as a PerformCount ahead of PreviousPerformCount: 1 against 0, or 0 against 0 when
    // idle.
    UnitBehavior behaviour = list[0];
    behaviour.Ability()->PreviousPerformCount = 0;
    behaviour.Ability()->PerformCount = performing ? 1 : 0;
    list.Set(0, behaviour);
  }
  Animator& AddAnimator(EntityHandle entity) {
    Animator& animator = frame_.Entities().AddOrGet<Animator>(entity);
    animator.Alpha = FixedPoint::OneValue();
    return animator;
  }

  // Ticks of dt (raw 2184 at 30/s) until duration is used up.
  static int TicksFor(FixedPoint duration) { return sim::testing::TicksToUseUp(duration, Rate); }

  // Must stay declared before context_: Systems() fills it while context_ is being built, and a
  // later declaration would let the nullptr initializer wipe the pointer.
  SpawnRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
  std::vector<EntityHandle> towersSpawned_;
};

}  // namespace sim::testing::spawn
