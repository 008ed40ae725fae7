/*
 * Holds the life of a unit from set-up to death. Initialize fills the Unit, materialises its
 * behaviours and event actions into frame heap lists, and sets up the companion components; Update
 * and the On... functions then walk those lists, and the Deinitialize functions free them.
 * Handlers may change the component store or replace a list in mid-walk, so the code works on
 * copies of list elements and looks units and lists up again after calling out. Passes over
 * running behaviours go through BehaviourOps into the scheduling functions.
 */
#include "simulation/lifecycle/UnitLife.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MathUtils.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/GeneratedPrototypes.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/definitions/GeneratedAssets.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/UnitBehaviorReads.h"
#include "simulation/lifecycle/UnitScheduling.h"
#include "simulation/combat/UnitEventActions.h"
#include "simulation/combat/UnitDeath.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/BehaviourPasses.h"
#include "simulation/lifecycle/Spawn.h"

namespace sim::lifecycle {

namespace {

// The unit's attach points: the animator's, then the Attack point from the settings' source (a
// custom vector, or a random one of the world positions relative to the unit).
void InitializeAttachPoints(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings) {
  auto& store = frame.Entities();
  AttachPointsSource source{};
  MaterializationContext context;
  settings.AttachPointsSource.Materialize(frame, source, context);
  if (const auto* animator = store.TryGet<Animator>(entity)) {
    // The animator's points are set as a whole first, so the Attack point chosen below replaces
    // the animator's one; the other order would lose it.
    store.Get<AttachPoints>(entity).Set(animator->GetAttachPoints(frame));
  }
  if (const auto* custom = source.TryCustom()) {
    store.Get<AttachPoints>(entity).Set(EAttachPoint::Attack, custom->Attack);
  } else if (const auto* world = source.TryWorldPosition()) {
    lockstep::FrameList<lockstep::FixedVector3> positions;
    const auto* transform = store.TryGet<VeyTransform>(entity);
    if (transform != nullptr && world->RandomPositions.Handle != 0 && frame.Heap().TryResolve(world->RandomPositions, positions) &&
        positions.Count() > 0) {
      const std::int32_t index = MathUtils::GetRandomNumber(frame, 0, positions.Count() - 1);
      // The points are kept relative to the unit: a world position of (5, 2) with the unit at (3,
      // 1) gives (2, 1). With OnlyX, just the 2 is kept, Y becomes 0 and localAttachY goes into Z.
      const lockstep::FixedVector3 d = positions[index] - transform->Position;
      const lockstep::FixedVector3 attack = world->OnlyX ? lockstep::FixedVector3{d.X, {}, world->localAttachY} : d;
      store.Get<AttachPoints>(entity).Set(EAttachPoint::Attack, attack);
    }
  }
  // The materialised random positions belong to this set-up only.
  if (const auto* world = source.TryWorldPosition(); world != nullptr && world->RandomPositions.Handle != 0) {
    frame.Heap().Free(world->RandomPositions.Handle);
  }
}


// The unit's passes call the members' own operations through the behaviour dispatch.
struct DispatchedMembers {
  static bool UpdateAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, Unit* unit) {
    // The lifecycle:: qualifier is needed here and in the members below: the bare name would find
    // this static member first and call itself.
    return lifecycle::UpdateAlone(frame, behavior, entity, unit);
  }
  static bool TryRunAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, bool stunned, bool& ran) {
    return lifecycle::TryRunAlone(frame, behavior, entity, stunned, ran);
  }
  static AloneRun SearchAlone(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner,
                              lockstep::EntityHandle entity, bool& ran) {
    return lifecycle::SearchAlone(frame, behavior, owner, entity, ran);
  }
  static void Update(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
    lifecycle::Update(frame, behavior, owner, entity);
  }
  static bool RunFrom(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                      std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached) {
    return lifecycle::RunFrom(frame, behavior, owner, entity, level, upgradeLevel, reached);
  }
  static void StopRunning(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
    lifecycle::StopRunning(frame, behavior, owner, entity);
  }
  static void OnStunned(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
    lifecycle::OnStunned(frame, behavior, owner, entity);
  }
};

using BehaviourOps = BehaviourPasses<DispatchedMembers>;

// Applies f to every behaviour in list order, writing each back.
// A handler may free or replace the list (an upgrade), so the list is looked up again each step.
template <typename F>
void ForEachBehaviour(Frame& frame, Unit& unit, F&& f) {
  const lockstep::ListPtr<UnitBehavior> ptr = unit.Behaviors;
  lockstep::FrameList<UnitBehavior> list;
  // The count is read again each round, so behaviours appended by a handler are visited too. A
  // changed handle on the unit, or one that no longer resolves, ends the walk.
  for (std::int32_t i = 0; unit.Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    UnitBehavior behavior = list[i];
    // f works on a copy while the list still holds the old record; what a callee writes straight
    // into that slot is lost when the copy is written back.
    f(behavior);
    if (unit.Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && i < list.Count()) list.Set(i, behavior);
  }
}

// Runs the event actions of one of the unit's lists in order; a sound is skipped when skipSfx.
void RunEventActions(Frame& frame, lockstep::EntityHandle entity, lockstep::ListPtr<UnitAbilities> ptr, bool skipSfx) {
  lockstep::FrameList<UnitAbilities> list;
  // The handle is taken by value and resolved on every step, so an action that frees the list ends
  // the loop instead of leaving it on released memory.
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    const UnitAbilities action = list[i];
    if (skipSfx && action.Field() == UnitAbilities::PLAYSFX) continue;
    UnitEventActions::Run(frame, entity, action);
  }
}

}  // namespace

void Initialize(Frame& frame, Unit& unit, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                const UnitSettings& settings, std::uint8_t level, std::uint8_t upgradeLevel, lockstep::EntityHandle source,
                ESpawnerType spawnerType) {
  auto& store = frame.Entities();
  // The owner is stored before the other set-up, so code below that is given only the entity can
  // already look its owner up.
  store.AddOrGet<Owner>(entity).Player = owner;

  unit.Level = level;
  unit.UpgradeLevel = upgradeLevel;
  unit.UnitType = settings.UnitType;
  unit.Size = settings.Size;
  unit.Tags = settings.Tags;
  unit.Settings = AssetRefUnitSettings{settings.Id};
  unit.GoldReward = settings.GoldReward;
  unit.LivesPenalty = settings.LivesPenalty;
  unit.MovementSpace = settings.Movement.MovementSpace;
  unit.Flags = settings.Flags;
  // The state lasts until Update finds the entity without a Spawn component; a unit that gets none
  // below turns Idle on its first Update.
  unit.State = UnitState::Spawning;

  MaterializationContext context{};
  context.Entity = entity;
  SfxInfoSettings taunt{};
  // Materialised here only to read whether the sound stops at the destination; OnDragEnded fetches
  // the sound itself through TauntSound.
  settings.TauntSound.Materialize(frame, taunt, context);
  unit.HasTaunt = settings.HasTaunt;
  unit.StopSFXOnDestination = settings.HasTaunt && taunt.StopSFXOnDestination;

  if (settings.ConfigurationAsset.IsValid()) store.AddOrGet<Configuration>(entity).Settings = settings.ConfigurationAsset;

  InitializeBehaviours(frame, unit, entity, settings);
  InitializeEvents(frame, unit, settings);
  unit.PreventDestroy = false;

  // Target, Health, Movement, FollowPath and Animator are set up only where the entity already has
  // them; they are not added here. Components fetched with AddOrGet, such as Block or Respawn, are
  // added when the settings ask for them.
  if (Target* target = store.TryGet<Target>(entity)) target->Initialize(settings, owner);
  if (Health* health = store.TryGet<Health>(entity)) {
    health->Initialize(frame, settings, level);
    store.AddOrGet<Resistances>(entity).Initialize(settings);
  }
  if (settings.HasRegeneration) {
    // Without the gameplay base settings there is no start time to pass on, so the unit gets no
    // Regeneration at all.
    if (const GameplayBaseSettings* gameplay = definitions::GameplayBaseSettingsOf(frame)) {
      store.AddOrGet<Regeneration>(entity).Initialize(frame, entity, settings, gameplay->TimeToStartRegeneration);
    }
  }
  if (Movement* movement = store.TryGet<Movement>(entity)) movement->Initialize(frame, entity, settings);
  if (FollowPath* followPath = store.TryGet<FollowPath>(entity)) followPath->Initialize(frame, entity, settings);

  bool hasSpawnAnimation = false;
  if (Animator* animator = store.TryGet<Animator>(entity)) {
    if (const AnimationSettings* animation =
            AnimationSettingsExtensions::GetAnimation(frame, settings.AnimationSettings, entity)) {
      animator->Initialize(frame, entity, *animation);
    }
    // Fetched again because Animator::Initialize receives the frame and entity and may have moved
    // the component's storage.
    animator = &store.Get<Animator>(entity);
    if (animator->PlayIdleLoop) {
      animator->PlayIdleLooped(frame, 0);
    } else {
      animator->PlayIdleOnce(frame);
    }
    hasSpawnAnimation = animator->HasAnimation(frame, ANIMATION_NAME_ENUM::SPAWNING);
  }

  if (settings.CanBlock && settings.Block.BlockRange > lockstep::FixedPoint{}) {
    store.AddOrGet<Block>(entity).Initialize(frame, entity, settings);
  }

  if (store.Has<AttachPoints>(entity)) InitializeAttachPoints(frame, entity, settings);

  if (settings.TimeToLiveDelay > lockstep::FixedPoint{}) {
    store.AddOrGet<TimeToLive>(entity).Initialize(settings.TimeToLiveDelay, Constants::TimeToLiveFadeOutTime, true);
  }

  // Either reason is enough for a Spawn component, so a unit that only fades in also stays in the
  // Spawning state while that component exists.
  if (hasSpawnAnimation || settings.SpawnFadeIn) {
    lifecycle::Initialize(frame, store.AddOrGet<Spawn>(entity), entity, lockstep::FixedPoint{},
                          {.ignoreSpawnAnimation = HasFlag(settings.Flags, EUnitFlags::IgnoreSpawnAnimation)});
    if (settings.SpawnFadeIn) {
      store.AddOrGet<FadeIn>(entity).Initialize(frame, entity, Constants::TowerBarrackSoldierFadeInTime,
                                                lockstep::FixedPoint{});
    }
  }

  if (settings.RespawnDelay > lockstep::FixedPoint{}) store.AddOrGet<Respawn>(entity).Initialize(settings.RespawnDelay);

  if (settings.IsSelectable || settings.IsTappable) {
    // Must be read after the Spawn block above, as the Selectable is told whether the unit is
    // still spawning.
    const bool hasSpawn = store.Has<Spawn>(entity);
    // Both kinds share the one Selectable component. A unit that is selectable and tappable takes
    // its bounds and offset from the Selectable settings, and the Tappable settings then supply
    // just the tap actions and count.
    if (settings.IsSelectable) {
      store.AddOrGet<Selectable>(entity).Initialize(frame, settings.Selectable.SelectableBounds,
                                                    settings.Selectable.SelectableOffset, hasSpawn, entity);
    } else {
      const lockstep::FixedVector2 offset{lockstep::FixedPoint{}, settings.Tappable.SelectableYOffset};
      store.AddOrGet<Selectable>(entity).Initialize(frame, settings.Tappable.SelectableBounds, offset, hasSpawn, entity);
    }
    if (settings.IsTappable) {
      store.AddOrGet<SelectableTappable>(entity).Initialize(settings.Tappable.ActionsOnTap, settings.Tappable.TapsToAction);
    }
  }

  const Spawner* sourceSpawner = source.IsValid() ? store.TryGet<Spawner>(source) : nullptr;
  // Copied by value because the AddOrGet below may move the Spawner storage. After that call
  // sourceSpawner is only compared with null, never read through.
  const Spawner copied = sourceSpawner != nullptr ? *sourceSpawner : Spawner{};
  Spawner& spawner = store.AddOrGet<Spawner>(entity);
  if (sourceSpawner != nullptr) {
    // The origin is passed on, not the direct source: if A's Spawner names T and A creates B, B's
    // Spawner names T as well. A unit without a source, or whose source has no Spawner, names
    // itself.
    spawner.Entity = copied.Entity;
    spawner.Type = copied.Type;
  } else {
    spawner.Entity = entity;
    // ESpawnerType::None means that the caller makes no choice, so the type is taken from the unit
    // itself.
    spawner.Type = spawnerType == ESpawnerType::None ? store.Get<Unit>(entity).GetSpawnerType() : spawnerType;
  }

  if (settings.HasTutorialSettings) {
    store.AddOrGet<TutorialUnitSettings>(entity).NonBlockableByEnemy = settings.TutorialSettings.NonBlockableByEnemy;
  }

  // Components added above may have moved this unit in its store.
  Unit& self = store.Get<Unit>(entity);
  // With a stun count of 0 this changes no count, but it still applies the resulting state to
  // Movement and, for a tower, to Selectable. It must come after those components were set up.
  SetStunned(frame, self, entity, false);
  // Looked up once more, since SetStunned can call a behaviour's handler and self may no longer be
  // valid.
  store.Get<Unit>(entity).ImmuneToModifiers = false;
}

void InitializeBehaviours(Frame& frame, Unit& unit, lockstep::EntityHandle entity, const UnitSettings& settings) {
  // Room for both sources together, so the list need not grow while it is filled.
  const auto capacity = static_cast<std::int32_t>(settings.UnitBehaviors.size() + settings.Abilities.size());
  unit.Behaviors = frame.Heap().AllocateList<UnitBehavior>(capacity);
  const lockstep::ListPtr<UnitBehavior> ptr = unit.Behaviors;
  MaterializationContext context{};
  context.Entity = entity;
  std::uint8_t nextId = 1;
  for (const UnitBehavior_Prototype& prototype : settings.UnitBehaviors) {
    UnitBehavior behavior;
    // Clears the whole record, padding included, so that no uninitialised bytes remain where
    // Materialize writes nothing.
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    prototype.Materialize(frame, behavior, context);
    if (behavior.Field() == UnitBehavior::ABILITY) lockstep::Log::Warning("Skipped ability settings in UnitBehaviors");
    lifecycle::Initialize(frame, behavior, entity);
    // Ids follow the order in the settings, because they are given before the sort. A
    // highest-priority behaviour gets 0 and uses up no number: with one of those, one ordinary
    // behaviour and one ability, the ids are 0, 1 and 2. The check comes after Initialize, on the
    // finished behaviour.
    behavior.SetId(behavior.HadHighestPriority() ? 0 : nextId++);
    // The list is resolved for each Add instead of being held across Initialize, which has the
    // frame and so can reach the same heap.
    frame.Heap().ResolveList(ptr).Add(behavior);
  }
  for (const UnitBehavior_Ability_Prototype& prototype : settings.Abilities) {
    UnitBehavior_Ability ability;
    std::memset(static_cast<void*>(&ability), 0, sizeof ability);
    prototype.Materialize(frame, ability, context);
    UnitBehavior behavior = UnitBehavior::FromAbility(ability);
    lifecycle::Initialize(frame, behavior, entity);
    behavior.SetId(nextId++);
    frame.Heap().ResolveList(ptr).Add(behavior);
  }
  SortBehaviorByPriority(frame, ptr);
}

void InitializeEvents(Frame& frame, Unit& unit, const UnitSettings& settings) {
  MaterializationContext context{};
  // A unit without actions for an event gets no list for it: the readers take none as empty.
  const auto build = [&](const std::vector<UnitAbilities_Prototype>& prototypes) {
    if (prototypes.empty()) return lockstep::ListPtr<UnitAbilities>{};
    const auto capacity = static_cast<std::int32_t>(prototypes.size());
    const lockstep::ListPtr<UnitAbilities> ptr = frame.Heap().AllocateList<UnitAbilities>(capacity);
    for (const UnitAbilities_Prototype& prototype : prototypes) {
      UnitAbilities action;
      std::memset(static_cast<void*>(&action), 0, sizeof action);
      prototype.Materialize(frame, action, context);
      frame.Heap().ResolveList(ptr).Add(action);
    }
    return ptr;
  };
  unit.OnDeathAbilities = build(settings.EventOnDeath);
  unit.OnSpawnAbilities = build(settings.EventOnSpawn);
  unit.OnSpawnCompleted = build(settings.EventOnSpawnCompleted);
  unit.OnDamageReceived = build(settings.EventOnDamageReceived);
}

// An insertion sort in place, lowest Priority() value first. The strict comparison keeps equal
// priorities in their earlier order: 2, 1, 2 becomes 1, 2, 2 with the two 2s unswapped. Reordering
// moves whole records, so ids stay with their behaviours while indices change.
void SortBehaviorByPriority(Frame& frame, lockstep::ListPtr<UnitBehavior> ptr) {
  if (ptr.IsNone()) return;
  auto list = frame.Heap().ResolveList(ptr);
  for (std::int32_t i = 1; i < list.Count(); ++i) {
    const UnitBehavior moving = list[i];
    const std::uint8_t priority = moving.Priority();
    std::int32_t j = i - 1;
    for (; j >= 0 && priority < list[j].Priority(); --j) list.Set(j + 1, list[j]);
    list.Set(j + 1, moving);
  }
}

void DeinitializeBehaviours(Frame& frame, Unit& unit) {
  unit.RunningBehaviourId = 0;
  const lockstep::ListPtr<UnitBehavior> list = unit.Behaviors;
  // Detached from the unit before the elements are cleaned up, so that code reached from a
  // clean-up finds no behaviours on the unit instead of a half-released list.
  unit.Behaviors.Handle = 0;
  // As FrameListExtensions::Deinitialize: each element's own clean-up (count read again), then the list.
  if (list.IsNone()) return;
  const lockstep::FrameList<UnitBehavior> view = frame.Heap().ResolveList(list);
  for (std::int32_t i = 0; i < view.Count(); ++i) {
    // The cleaned copy is not written back, as the list is freed right after the loop.
    UnitBehavior behavior = view[i];
    lifecycle::Deinitialize(frame, behavior);
  }
  frame.Heap().Free(list);
}

// Unlike DeinitializeBehaviours, this leaves the list on the unit while the handlers run, so they
// can still read it. Each behaviour hears of the upgrade before its own clean-up, while its
// resources still exist.
void DeinitializeBehavioursOnUpgrade(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  unit.RunningBehaviourId = 0;
  const lockstep::ListPtr<UnitBehavior> ptr = unit.Behaviors;
  lockstep::FrameList<UnitBehavior> list;
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    UnitBehavior behavior = list[i];
    OnUpgradeUnit(frame, behavior, entity);
    lifecycle::Deinitialize(frame, behavior);
    // Written back so that handlers of later behaviours see this one as already cleaned up.
    if (frame.Heap().TryResolve(ptr, list) && i < list.Count()) list.Set(i, behavior);
  }
  // The unit may have moved on to another list while the handlers ran; only this one is freed.
  if (Unit* current = frame.Entities().TryGet<Unit>(entity); current != nullptr && current->Behaviors == ptr) {
    current->Behaviors.Handle = 0;
  }
  frame.Heap().Free(ptr);
}

void OnUnitSpawn(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, unit.OnSpawnAbilities, false);
}

void OnUnitSpawnCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, unit.OnSpawnCompleted, false);
  auto& store = frame.Entities();
  // The actions may have removed the unit or its owner, so both are read again before the tower
  // event is raised.
  const Unit* current = store.TryGet<Unit>(entity);
  const Owner* owner = store.TryGet<Owner>(entity);
  if (current == nullptr || owner == nullptr || !current->IsTower()) return;
  events::TowerSpawned(frame.Events(), frame.IsVerified(), frame.Number(), owner->Player, entity);
}

void OnUnitDamageReceived(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, unit.OnDamageReceived, false);
}

void Deinitialize(Frame& frame, Unit& unit) {
  DeinitializeBehaviours(frame, unit);
  for (lockstep::ListPtr<UnitAbilities>* list :
       {&unit.OnDamageReceived, &unit.OnDeathAbilities, &unit.OnSpawnAbilities, &unit.OnSpawnCompleted}) {
    frame.Heap().Free(*list);
    // Zeroed so that a later reader takes the event as having no actions instead of resolving a
    // freed list.
    list->Handle = 0;
  }
}

void Update(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  Unit* current = &unit;
  if (current->State == UnitState::Spawning && !frame.Entities().Has<Spawn>(entity)) {
    // The unit goes on into the active update below in the same call, so leaving the spawn costs
    // no extra tick.
    current->SetState(frame, entity, UnitState::Idle);
    // The spawn signals may have changed the store; reach the unit afresh.
    current = frame.Entities().TryGet<Unit>(entity);
  }
  // The active pass needs valid settings and an active state. UpdateActiveState below makes
  // neither check, so its callers must know that both hold.
  if (current != nullptr && current->Settings.IsValid() && current->IsActive()) {
    BehaviourOps ops(frame, *current, entity);
    scheduling::UpdateActiveState(*current, ops);
  }
}

void UpdateActiveState(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  BehaviourOps ops(frame, unit, entity);
  scheduling::UpdateActiveState(unit, ops);
}

void LateUpdate(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  BehaviourOps ops(frame, unit, entity);
  scheduling::LateUpdate(unit, ops);
}

void TryRunBehaviour(Frame& frame, Unit& unit, lockstep::EntityHandle entity, std::int32_t behaviourIndex,
                     bool checkPreconditions) {
  BehaviourOps ops(frame, unit, entity);
  scheduling::TryRunBehaviour(unit, ops, behaviourIndex, checkPreconditions);
}

// Stuns are counted, so overlapping ones nest: two calls with true and one with false leave
// StunCount at 1. A call with false at 0 leaves it at 0 rather than wrapping around.
void SetStunned(Frame& frame, Unit& unit, lockstep::EntityHandle entity, bool value) {
  if (value) {
    ++unit.StunCount;
  } else if (unit.StunCount > 0) {
    --unit.StunCount;
  }
  // The running behaviour hears of stun and un-stun alike; it may change the store.
  if (const std::int32_t running = unit.GetRunningBehavior(frame); running >= 0) {
    BehaviourOps ops(frame, unit, entity);
    ops.OnStunned(running);
  }
  auto& store = frame.Entities();
  // Asked through the entity after the handler ran, so the components below follow the state as it
  // is now, not the value passed in.
  const bool stunned = Unit::IsStunned(frame, entity);
  if (store.HasComponent(ComponentIds::Tower, entity)) {
    if (Selectable* selectable = store.TryGet<Selectable>(entity)) selectable->IsDisabled = stunned;
  }
  if (Movement* movement = store.TryGet<Movement>(entity)) movement->Enabled = !stunned;
  // A stun drops the unit into its idle loop; ending the stun starts no animation here.
  if (Animator* animator = store.TryGet<Animator>(entity); animator != nullptr && stunned) {
    animator->PlayIdleLooped(frame, 0);
  }
}

void DisableBehaviours(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, unit, [&](UnitBehavior& b) { b.Disable(frame, entity); });
}

void OnDeath(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  Unit* unit = store.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  // Owner and position as they were at the death: the entity may be gone after the animation step.
  const lockstep::PlayerIndex owner = OwnerOf(frame, entity);
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  const bool hasPosition = transform != nullptr;
  const lockstep::FixedVector2 position =
      hasPosition ? lockstep::FixedVector2{transform->Position.X, transform->Position.Y} : lockstep::FixedVector2{};
  // Read early like the owner, since the signal at the end is sent after the unit may have been
  // destroyed.
  const bool killToWin = unit->KillToWin();

  const std::int32_t running = unit->GetRunningBehavior(frame);
  if (running >= 0) {
    BehaviourOps ops(frame, *unit, entity);
    // The running behaviour is stopped before the behaviours hear of the death, so their handlers
    // do not meet one still in progress.
    ops.StopRunning(running);
  }
  unit->IsRunningBehaviourCancelable = true;
  ForEachBehaviour(frame, *unit, [&](UnitBehavior& b) { lifecycle::OnDeath(frame, b, entity); });
  {
    const Animator* animator = store.TryGet<Animator>(entity);
    // A disabled animator silences the sound actions; the other death actions still run.
    RunEventActions(frame, entity, unit->OnDeathAbilities, animator != nullptr && animator->IsDisabled);
  }
  // The death actions may have ended the unit.
  unit = store.TryGet<Unit>(entity);
  // A unit kept by PreventDestroy leaves here: no death animation, no destruction and no
  // kill-to-win signal.
  if (unit == nullptr || unit->PreventDestroy) return;

  combat::PlayDeathAnimationOrDestroy(frame, entity);

  // Credited to the opponent of the owner at death. The hasPosition flag tells a real position of
  // (0, 0) from the zero vector that stands in when there was no transform.
  if (killToWin) frame.Signals().KilledKillToWinUnit(PlayerRefExtensions::Opponent(owner), hasPosition, position);
}

void OnRespawnCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  // Back to the state Initialize leaves, so Update again waits for the Spawn component to go
  // before it sets Idle.
  unit.State = UnitState::Spawning;
  ForEachBehaviour(frame, unit, [&](UnitBehavior& b) { b.OnRespawn(frame, entity); });
  SetStunned(frame, unit, entity, false);
  // Lets the next death run through to the animation or destruction in OnDeath.
  unit.PreventDestroy = false;
}

void OnPathCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, unit, [&](UnitBehavior& b) { b.OnPathCompleted(frame, entity); });
  // Set after the handlers have run, so they still work on a unit without this immunity;
  // Initialize clears it.
  unit.ImmuneToModifiers = true;
}

void OnDragEnded(Frame& frame, Unit& unit, lockstep::EntityHandle entity, lockstep::FixedVector2 worldPosition) {
  const lockstep::FixedVector3 position3{worldPosition.X, worldPosition.Y, lockstep::FixedPoint{}};
  ForEachBehaviour(frame, unit, [&](UnitBehavior& b) { lifecycle::OnDragEnded(frame, b, entity, position3); });
  // The behaviours have been told by now; only the taunt is left out, for a unit without one or
  // for a unit in a squad.
  if (!unit.HasTaunt || unit.Squad.IsValid()) return;
  const SfxInfo sound = unit.TauntSound(frame);
  auto& store = frame.Entities();
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  // The sound plays at the unit's own transform, not at the point where the drag ended.
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  store.AddOrGet<SfxInfo>(entity).Initialize(sound, entity, position.X, position.Y);
}

void OnDestinationReached(Frame& frame, Unit& unit, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, unit, [&](UnitBehavior& b) { lifecycle::OnDestinationReached(frame, b, entity); });
  // Initialize sets this flag only together with HasTaunt, so units without a taunt keep whatever
  // sound they are playing.
  if (!unit.StopSFXOnDestination) return;
  if (SfxInfo* sfx = frame.Entities().TryGet<SfxInfo>(entity)) sfx->Stop(frame);
}

}  // namespace sim::lifecycle
