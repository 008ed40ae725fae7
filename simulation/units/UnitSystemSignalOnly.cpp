/*
 * Answers signals about units by combining the unit's own handlers with payments, penalties and
 * clean-up of related components. Gold and lives go through installed match-state hooks, and
 * modifier removal through a unit hook, so this code doesn't change those itself. Handlers and
 * hooks may alter the entity store, so the longer answers look components up again after calling
 * out. A unit's gold reward is shared between death and path end: whichever comes first uses it
 * up.
 */
#include "simulation/units/UnitSystemSignalOnly.h"

#include <algorithm>

#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Hooks.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

// An entity without an Owner gives a default PlayerIndex, which callers pass on unchecked.
lockstep::PlayerIndex OwnerOf(Frame& frame, EntityHandle entity) {
  const Owner* owner = frame.Entities().TryGet<Owner>(entity);
  return owner != nullptr ? owner->Player : lockstep::PlayerIndex{};
}

}  // namespace

void UnitSystemSignalOnly::TryGiveGoldReward(Frame& frame, EntityHandle entity, Unit& unit) {
  if (unit.GoldReward == 0) return;
  const std::int64_t reward = unit.GoldReward;
  // Cleared before the hook runs, so a unit that reaches the path's end and later dies is paid for
  // once. The reward is used up even when the frame has no players.
  unit.GoldReward = 0;
  if (!HasPlayers(frame)) return;
  RequireHook(InstalledMatchStateHooks().PayUnitGoldReward, "MatchStateHooks::PayUnitGoldReward")(
      frame, OwnerOf(frame, entity), reward);
}

// The defender is passed in, since the entity's owner may no longer be readable by the time the
// penalty is applied.
void UnitSystemSignalOnly::ApplyLivesPenalty(Frame& frame, EntityHandle entity, PlayerIndex defender,
                                             std::int32_t penalty) {
  if (!HasPlayers(frame)) return;
  RequireHook(InstalledMatchStateHooks().ApplyLivesPenalty, "MatchStateHooks::ApplyLivesPenalty")(
      frame, entity, defender, penalty);
}

void UnitSystemSignalOnly::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  auto& store = frame.Entities();
  const auto soldiersPtr = BarrackSoldiersOf(frame, entity);
  if (!soldiersPtr.IsNone()) {
    auto soldiers = frame.Heap().ResolveList(soldiersPtr);
    for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
      const EntityHandle soldier = soldiers[i];
      // Soldiers that are already gone may still be listed, hence the check before destroying.
      if (soldier.IsValid() && store.Exists(soldier)) store.DestroyInstantly(soldier);
    }
    lockstep::FrameList<EntityHandle> view;
    // Resolved again after the destructions, so the clear is skipped if the list no longer exists.
    if (frame.Heap().TryResolve(soldiersPtr, view)) view.Clear();
  }
  // Looked up only now, because destroying the soldiers may have changed the store. The reward is
  // taken before the unit's own death handling.
  if (Unit* unit = store.TryGet<Unit>(entity)) {
    TryGiveGoldReward(frame, entity, *unit);
    Unit::OnDeath(frame, entity);
  }
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(entity)) {
    // Stops the lifetime countdown of a unit that has already died.
    ttl->ResetTime();
    ttl->Disable();
  }
}

void UnitSystemSignalOnly::OnPathCompleted(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  // Read before anything else: the unit's handlers may change the store.
  const lockstep::PlayerIndex defender = PlayerRefExtensions::Opponent(OwnerOf(frame, entity));
  if (Unit* unit = store.TryGet<Unit>(entity)) unit->OnPathCompleted(frame, entity);
  std::int32_t penalty = 0;
  // A second look-up, because the handler above may have removed the component. Without a unit the
  // penalty stays 0.
  if (Unit* unit = store.TryGet<Unit>(entity)) {
    TryGiveGoldReward(frame, entity, *unit);
    penalty = unit->LivesPenalty;
  }
  ApplyLivesPenalty(frame, entity, defender, penalty);
  // The unit's handler and the hooks may have destroyed the entity; the steps below would then add
  // components to nothing.
  if (!store.Exists(entity)) return;
  // With a fade-out time of 0 no Despawn is added, but the remaining steps still run.
  if (Constants::WaveCreepsFadeOutTime > lockstep::FixedPoint{}) {
    store.AddOrGet<Despawn>(entity).Initialize(Constants::WaveCreepsFadeOutTime, Constants::WaveCreepsFadeOutMovTime);
  }
  if (store.HasComponent(ComponentIds::Modifiers, entity)) {
    RequireHook(InstalledUnitHooks().RemoveAllModifiers, "UnitHooks::RemoveAllModifiers")(frame, entity, false, false);
  }
  if (Health* health = store.TryGet<Health>(entity)) health->SetInvulnerable();
  store.Remove<WaveCreep>(entity);
  events::WaveCreepEscaped(frame.Events(), frame.IsVerified(), frame.Number(), entity);
}

void UnitSystemSignalOnly::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings&) {
  Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  unit->DeinitializeBehavioursOnUpgrade(frame, entity);
  // Tearing down the behaviours may remove or move the component, so the earlier pointer can't be
  // reused. The settings are then read from the unit as it is now.
  unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  if (const UnitSettings* settings = frame.Assets().Get<UnitSettings>(unit->Settings)) {
    unit->InitializeBehaviours(frame, entity, *settings);
  }
}

void UnitSystemSignalOnly::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::WaveModifierSelection) return;
  frame.Entities().ForEach<Unit>([&](EntityHandle entity, Unit& unit) {
    // Killing inside the walk relies on ForEach coping with components removed under it.
    if (unit.DestroyOnWaveEnd()) EntityExtensions::KillOrDestroy(entity, frame);
  });
}

void UnitSystemSignalOnly::OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) {
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity)) unit->OnRespawnCompleted(frame, entity);
}

void UnitSystemSignalOnly::OnRemoved(Frame& frame, EntityHandle, Unit* component) { component->Deinitialize(frame); }

void UnitSystemSignalOnly::OnRemoved(Frame& frame, EntityHandle entity, VisualEffect*) {
  events::OnVisualEffectRemoved(frame.Events(), frame.IsVerified(), frame.Number(), entity);
}

}  // namespace sim
