/*
 * Answers signals about a unit's life by looking up the entity's components and passing the work
 * to the lifecycle, combat and modifier functions. Little is kept here: the state is in the
 * frame's entity store and heap, and a call reaches it through the frame it is given. Because a
 * handler or a raised signal may destroy the entity, remove its Unit or replace its behaviour
 * list, pointers are looked up again after such calls. Gold and lives leave as further signals,
 * while news for the view leaves as frame events.
 */
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"

#include <algorithm>

#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/UnitDeath.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/EntityPresence.h"
#include "simulation/lifecycle/Spawn.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

namespace {

// An entity without an Owner gives a default PlayerIndex, so callers need no null check.
lockstep::PlayerIndex OwnerOf(Frame& frame, EntityHandle entity) {
  const Owner* owner = frame.Entities().TryGet<Owner>(entity);
  return owner != nullptr ? owner->Player : lockstep::PlayerIndex{};
}

}  // namespace

// The reward is zeroed before the signal goes out, so it works as its own "already paid" mark.
// With a GoldReward of 15, the first call pays 15 and a second one, say for a death after the
// path's end, finds 0 and returns.
void UnitSystemSignalsOnly::TryGiveGoldReward(Frame& frame, EntityHandle entity, Unit& unit) {
  if (unit.GoldReward == 0) return;
  const std::int32_t reward = unit.GoldReward;
  unit.GoldReward = 0;
  frame.Signals().PayUnitGoldReward(OwnerOf(frame, entity), reward);
}

// The order matters: soldiers go first, then the reward is paid while the Unit is still there to
// read, and only then does the death sequence run, which may destroy the entity.
void UnitSystemSignalsOnly::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  auto& store = frame.Entities();
  const auto soldiersPtr = EntityExtensions::BarrackSoldiers(entity, frame);
  if (!soldiersPtr.IsNone()) {
    auto soldiers = frame.Heap().ResolveList(soldiersPtr);
    for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
      const EntityHandle soldier = soldiers[i];
      // The list can hold handles of soldiers that are already gone, so each is checked before it
      // is destroyed.
      if (soldier.IsValid() && store.Exists(soldier)) store.DestroyInstantly(soldier);
    }
    // Destroying soldiers can change the heap, so the list is resolved afresh and cleared only if
    // it is still there.
    lockstep::FrameList<EntityHandle> view;
    if (frame.Heap().TryResolve(soldiersPtr, view)) view.Clear();
  }
  if (Unit* unit = store.TryGet<Unit>(entity)) {
    TryGiveGoldReward(frame, entity, *unit);
    lifecycle::OnDeath(frame, entity);
  }
  // Looked up only now, as the death sequence may have taken the entity away. If the entity stays,
  // for instance for a death animation, its timer must not go on running.
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(entity)) {
    ttl->ResetTime();
    ttl->Disable();
  }
}

void UnitSystemSignalsOnly::OnPathCompleted(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  // Read before anything else: the unit's handlers may change the store.
  const lockstep::PlayerIndex defender = PlayerRefExtensions::Opponent(OwnerOf(frame, entity));
  if (Unit* unit = store.TryGet<Unit>(entity)) lifecycle::OnPathCompleted(frame, *unit, entity);
  std::int32_t penalty = 0;
  // A second look-up, since the handler above may have removed the Unit. The penalty then stays 0,
  // but the signal below is still raised with it.
  if (Unit* unit = store.TryGet<Unit>(entity)) {
    TryGiveGoldReward(frame, entity, *unit);
    penalty = unit->LivesPenalty;
  }
  frame.Signals().ApplyLivesPenalty(entity, defender, penalty);
  // The entity may be gone by now. The steps below add, change and remove its components, so they
  // need it to exist, and no escape event is sent without it.
  if (!store.Exists(entity)) return;
  // A fade-out time of zero adds no Despawn.
  if (Constants::WaveCreepsFadeOutTime > lockstep::FixedPoint{}) {
    store.AddOrGet<Despawn>(entity).Initialize(Constants::WaveCreepsFadeOutTime, Constants::WaveCreepsFadeOutMovTime);
  }
  if (store.Has<Modifiers>(entity)) ModifierUtils::RemoveAll(frame, entity);
  if (Health* health = store.TryGet<Health>(entity)) health->SetInvulnerable();
  store.Remove<WaveCreep>(entity);
  events::WaveCreepEscaped(frame.Events(), frame.IsVerified(), frame.Number(), entity);
}

void UnitSystemSignalsOnly::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings&) {
  Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  // The old behaviours react and are dropped before the new list is built. A reaction may cost the
  // entity its Unit, hence the second look-up; the new list then follows the Settings the unit
  // holds at that point.
  lifecycle::DeinitializeBehavioursOnUpgrade(frame, *unit, entity);
  unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  if (const UnitSettings* settings = frame.Assets().Get<UnitSettings>(unit->Settings)) {
    lifecycle::InitializeBehaviours(frame, *unit, entity, *settings);
  }
}

void UnitSystemSignalsOnly::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::WaveModifierSelection) return;
  frame.Entities().ForEach<Unit>([&](EntityHandle entity, Unit& unit) {
    if (unit.DestroyOnWaveEnd()) EntityExtensions::KillOrDestroy(entity, frame);
  });
}

void UnitSystemSignalsOnly::OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) {
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) lifecycle::OnRespawnCompleted(frame, *unit, entity);
}

void UnitSystemSignalsOnly::InitializeUnit(Frame& frame, EntityHandle entity, PlayerIndex owner, lockstep::AssetId settings,
                                           std::uint8_t level, EntityHandle source, std::uint8_t upgradeLevel,
                                           ESpawnerType spawnerType) {
  // The raiser made the entity from these settings, so they are there.
  sim::InitializeUnit(frame, entity, owner, *frame.Assets().Get<UnitSettings>(settings), level, source, upgradeLevel,
                      spawnerType);
}

void UnitSystemSignalsOnly::InitializeSpawn(Frame& frame, EntityHandle entity, FixedPoint duration,
                                            lockstep::FrameBool showProgressBar, lockstep::FrameBool hideChildren,
                                            lockstep::FrameBool playStartAnimation, lockstep::FrameBool ignoreSpawnAnimation) {
  // If the entity already has a Spawn, that one is initialised again. Naming the fields keeps the
  // four flags from being swapped unnoticed.
  lifecycle::Initialize(frame, frame.Entities().AddOrGet<Spawn>(entity), entity, duration,
                        {.showProgressBar = showProgressBar,
                         .hideChildren = hideChildren,
                         .playStartAnimation = playStartAnimation,
                         .ignoreSpawnAnimation = ignoreSpawnAnimation});
}

void UnitSystemSignalsOnly::StopBehaviour(Frame& frame, EntityHandle entity, std::int32_t index) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  lockstep::FrameList<UnitBehavior> behaviours;
  if (unit == nullptr || !frame.Heap().TryResolve(unit->Behaviors, behaviours) || index >= behaviours.Count()) return;
  // The stop works on a copy, because the list may be freed or replaced while it runs; the changed
  // copy is stored afterwards if the index still fits. With three entries, index 3 is already
  // refused above.
  UnitBehavior behaviour = behaviours.Get(index);
  lifecycle::StopRunning(frame, behaviour, EntityExtensions::Owner(entity, frame), entity);
  // Stopping may have replaced the list or moved the unit.
  if (const Unit* after = store.TryGet<Unit>(entity);
      after != nullptr && frame.Heap().TryResolve(after->Behaviors, behaviours) && index < behaviours.Count()) {
    behaviours.Set(index, behaviour);
  }
}

void UnitSystemSignalsOnly::SetUnitStunned(Frame& frame, EntityHandle entity, lockstep::FrameBool stunned) {
  // Get, not TryGet: the raiser must name an entity that carries a Unit. Stuns are counted, so
  // after two calls with true, one with false still leaves the unit stunned.
  lifecycle::SetStunned(frame, frame.Entities().Get<Unit>(entity), entity, stunned);
}

void UnitSystemSignalsOnly::DisappearEntity(Frame& frame, EntityHandle entity, lockstep::FrameBool destroyWithDelay) {
  lifecycle::DisappearEntity(frame, entity, destroyWithDelay);
}

void UnitSystemSignalsOnly::ReappearEntity(Frame& frame, EntityHandle entity) { lifecycle::ReappearEntity(frame, entity); }

void UnitSystemSignalsOnly::RunBehaviourNow(Frame& frame, EntityHandle entity, std::int32_t index, PlayerIndex owner) {
  auto& store = frame.Entities();
  Unit* unit = store.TryGet<Unit>(entity);
  lockstep::FrameList<UnitBehavior> list;
  if (unit == nullptr || !frame.Heap().TryResolve(unit->Behaviors, list) || index >= list.Count()) return;
  UnitBehavior behavior = list[index];
  // The request is set on the copy, so the run sees it at once and the list only through the
  // write-back below.
  if (behavior.Field() == UnitBehavior::ABILITY) behavior.Ability()->CastRequested = true;
  // Level, upgrade level and list pointer are read before the run, after which the unit pointer
  // may no longer be valid.
  const std::uint8_t level = unit->Level;
  const std::uint8_t upgradeLevel = unit->UpgradeLevel;
  const lockstep::ListPtr<UnitBehavior> ptr = unit->Behaviors;
  // The result is ignored, so the entry is written back even when the run did not succeed.
  static_cast<void>(lifecycle::TryRunNow(frame, behavior, owner, entity, level, upgradeLevel));
  // The run may have replaced the list (an upgrade); only the same list takes the entry back.
  unit = store.TryGet<Unit>(entity);
  if (unit != nullptr && unit->Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && index < list.Count()) {
    list.Set(index, behavior);
  }
}

void UnitSystemSignalsOnly::CastAbility(Frame& frame, EntityHandle entity, std::int32_t index) {
  // Passing true makes the start depend on CanRunBehaviors. By the scheduling rules a lower number
  // is more important: against a running priority of 2, a candidate with 1 may start and another 2
  // may not.
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) lifecycle::TryRunBehaviour(frame, *unit, entity, index, true);
}

void UnitSystemSignalsOnly::OnUnitDamageReceived(Frame& frame, EntityHandle entity) {
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) lifecycle::OnUnitDamageReceived(frame, *unit, entity);
}

void UnitSystemSignalsOnly::OnDeathAnimationCompleted(Frame& frame, EntityHandle entity) {
  combat::OnDeathAnimationCompleted(frame, entity);
}

void UnitSystemSignalsOnly::OnUnitDestinationReached(Frame& frame, EntityHandle entity) {
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) lifecycle::OnDestinationReached(frame, *unit, entity);
}

void UnitSystemSignalsOnly::RemoveModifiersByPlayer(Frame& frame, EntityHandle entity, PlayerIndex player) {
  ModifierUtils::RemoveModifierByPlayer(frame, entity, player, nullptr);
}

void UnitSystemSignalsOnly::OnRemoved(Frame& frame, EntityHandle, Unit* component) {
  // The unit's lists are on the frame heap, apart from the component, so they must be freed as it
  // goes.
  lifecycle::Deinitialize(frame, *component);
}

void UnitSystemSignalsOnly::OnRemoved(Frame& frame, EntityHandle entity, VisualEffect*) {
  events::OnVisualEffectRemoved(frame.Events(), frame.IsVerified(), frame.Number(), entity);
}

}  // namespace sim
