#include <algorithm>
#include <cstring>
#include <span>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Hooks.h"
#include "simulation/units/GeneratedRecords.h"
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
#include "simulation/units/UnitScheduling.h"
#include "simulation/units/UnitEventActions.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

// The unit's attach points: the animator's, then the Attack point from the settings' source (a
// custom vector, or a random one of the world positions relative to the unit).
void InitializeAttachPoints(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings) {
  auto& store = frame.Entities();
  AttachPointsSource source{};
  MaterializationContext context;
  settings.AttachPointsSource.Materialize(frame, source, context);
  if (const auto* animator = store.TryGet<Animator>(entity)) {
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


// The stored behaviours of a unit, in list order: empty when it has no list. The entries stay
// where they are until the list grows or is freed. Throws as ResolveList for an unknown handle.
[[gnu::always_inline]] inline std::span<UnitBehavior> StoredBehaviours(Frame& frame, const Unit& unit) {
  if (unit.Behaviors.IsNone()) return {};
  const std::span<UnitBehavior> list = frame.Heap().ResolveElements(unit.Behaviors);
  return list.empty() ? std::span<UnitBehavior>{} : list;
}

// Unit::IsStunned from the entity's Unit already found (null when it has none): its own stun, then
// its parents' up a bounded chain, so a malformed cycle cannot hang the tick.
[[gnu::always_inline]] inline bool StunnedFrom(Frame& frame, lockstep::EntityHandle entity, const Unit* unit) {
  const auto& store = frame.Entities();
  for (std::int32_t depth = 0; depth < 64; ++depth) {
    if (depth > 0) unit = store.TryGet<Unit>(entity);
    if (unit == nullptr) return false;
    if (unit->StunCount != 0) return true;
    const Parent* link = store.TryGet<Parent>(entity);
    if (link == nullptr || !link->ParentEntity.IsValid() || !store.Exists(link->ParentEntity)) return false;
    entity = link->ParentEntity;
  }
  return false;
}

// The scheduling rules' view of one unit's behaviour list. The list, the unit's stun and its owner
// are looked up once and kept until a member's own code runs (the copying paths below), which may
// stun units, free or rebuild the list, or change sides; the readers and the runs alone cannot.
class BehaviourOps {
 public:
  BehaviourOps(Frame& frame, Unit& unit, lockstep::EntityHandle entity) : frame_(frame), unit_(unit), entity_(entity) {}

  [[nodiscard]] std::int32_t Count() { return unit_.Behaviors.IsNone() ? 0 : static_cast<std::int32_t>(List().size()); }
  // The readers look at the stored behaviour in place: a copy would move the whole union.
  [[nodiscard]] std::uint8_t Id(std::int32_t i) { return At(i).Id(); }
  [[nodiscard]] std::uint8_t GetPriority(std::int32_t i) { return At(i).GetPriority(); }
  [[nodiscard]] bool IsPassive(std::int32_t i) { return IsPassiveBehaviour(At(i)); }
  [[nodiscard]] bool ShouldIgnoreStun(std::int32_t i) { return At(i).ShouldIgnoreStun(); }
  [[nodiscard]] bool CanBeCanceled(std::int32_t i) { return At(i).CanBeCanceled(frame_, entity_); }
  [[nodiscard]] bool CanCastWhileInactive(std::int32_t i) { return At(i).CanCastWhileInactive(); }
  // Where the member's work stays within itself it runs on the stored behaviour: no copy.
  void Update(std::int32_t i) {
    // Until a member's own code runs, unit_ is the entity's Unit.
    if (At(i).UpdateAlone(frame_, entity_, untouched_ ? &unit_ : nullptr)) return;
    OnCopy(i, [&](UnitBehavior& behavior) { behavior.Update(frame_, Owner(), entity_); });
  }
  // The parts of a run that stay within the behaviour run on the stored one; the rest, on a copy,
  // goes on from there.
  [[gnu::always_inline]] bool Run(std::int32_t i) {
    bool result = false;
    if (At(i).TryRunAlone(frame_, entity_, IsStunned(), result)) return result;
    const AloneRun reached = At(i).SearchAlone(frame_, Owner(), entity_, result);
    if (reached == AloneRun::Decided) return result;
    OnCopy(i, [&](UnitBehavior& behavior) {
      result = behavior.RunFrom(frame_, Owner(), entity_, unit_.Level, unit_.UpgradeLevel, reached);
    });
    return result;
  }
  void StopRunning(std::int32_t i) {
    OnCopy(i, [&](UnitBehavior& behavior) { behavior.StopRunning(frame_, Owner(), entity_); });
  }
  void OnStunned(std::int32_t i) {
    OnCopy(i, [&](UnitBehavior& behavior) { behavior.OnStunned(frame_, Owner(), entity_); });
  }
  [[nodiscard]] bool IsStunned() {
    if (!stunKnown_) {
      // Until a member's own code runs, unit_ is the entity's Unit: the walk up starts from it.
      stunned_ = untouched_ ? StunnedFrom(frame_, entity_, &unit_) : Unit::IsStunned(frame_, entity_);
      stunKnown_ = true;
    }
    return stunned_;
  }
  [[nodiscard]] bool CanRunBehaviors() {
    return !unit_.Behaviors.IsNone() && !unit_.HasBehavioursDisabled() && !IsStunned();
  }
  [[nodiscard]] std::int32_t IndexOfId(std::uint8_t id) {
    if (unit_.Behaviors.IsNone()) return -1;
    const std::span<UnitBehavior> list = List();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].Id() == id) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

  static lockstep::PlayerIndex Owner(Frame& frame, lockstep::EntityHandle entity) {
    const auto& store = frame.Entities();
    const sim::Owner* owner = store.TryGet<sim::Owner>(entity);
    return owner != nullptr ? owner->Player : lockstep::PlayerIndex{};
  }

 private:
  // The owner as it stood before the first member's own code ran: every copying path asks for it
  // before its call.
  lockstep::PlayerIndex Owner() {
    if (!ownerKnown_) {
      owner_ = Owner(frame_, entity_);
      ownerKnown_ = true;
    }
    return owner_;
  }
  std::span<UnitBehavior> List() {
    if (!listKnown_) {
      list_ = StoredBehaviours(frame_, unit_);
      listKnown_ = true;
    }
    return list_;
  }
  UnitBehavior& At(std::int32_t i) {
    const std::span<UnitBehavior> list = List();
    // Outside the list (or without one) the list view throws as it always did.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return frame_.Heap().ResolveList(unit_.Behaviors).At(i);
    return list[static_cast<std::size_t>(i)];
  }
  // Calls `call` on a copy of behaviour i and writes the copy back, so that what the call does to
  // the list meanwhile is overwritten as a whole-element copy would. Only the state bytes travel:
  // the rest of the union is neither read nor changed by the member's code, and a member selected
  // during the call was cleared to its width, so every byte written back is defined.
  template <typename Call>
  void OnCopy(std::int32_t i, Call&& call) {
    UnitBehavior behavior;
    const UnitBehavior& stored = At(i);
    const std::size_t before = stored.StateBytes();
    std::memcpy(static_cast<void*>(&behavior), &stored, before);
    static_cast<void>(Owner());
    listKnown_ = false;
    stunKnown_ = false;
    untouched_ = false;
    call(behavior);
    WriteBack(i, behavior, std::max(before, behavior.StateBytes()));
  }
  // A behaviour may have freed the list (an upgrade) while running.
  void WriteBack(std::int32_t i, const UnitBehavior& behavior, std::size_t bytes) {
    lockstep::FrameList<UnitBehavior> list;
    if (unit_.Behaviors.IsNone() || !frame_.Heap().TryResolve(unit_.Behaviors, list)) return;
    if (i < list.Count()) std::memcpy(static_cast<void*>(&list.At(i)), &behavior, bytes);
  }

  Frame& frame_;
  Unit& unit_;
  lockstep::EntityHandle entity_;
  std::span<UnitBehavior> list_;
  lockstep::PlayerIndex owner_{};
  bool listKnown_ = false;
  bool stunKnown_ = false;
  bool stunned_ = false;
  bool ownerKnown_ = false;
  bool untouched_ = true;
};

// Applies f to every behaviour in list order, writing each back.
// A handler may free or replace the list (an upgrade), so the list is looked up again each step.
template <typename F>
void ForEachBehaviour(Frame& frame, Unit& unit, F&& f) {
  const lockstep::ListPtr<UnitBehavior> ptr = unit.Behaviors;
  lockstep::FrameList<UnitBehavior> list;
  for (std::int32_t i = 0; unit.Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    UnitBehavior behavior = list[i];
    f(behavior);
    if (unit.Behaviors == ptr && frame.Heap().TryResolve(ptr, list) && i < list.Count()) list.Set(i, behavior);
  }
}

// Runs the event actions of one of the unit's lists in order; a sound is skipped when skipSfx.
void RunEventActions(Frame& frame, lockstep::EntityHandle entity, lockstep::ListPtr<UnitAbilities> ptr, bool skipSfx) {
  lockstep::FrameList<UnitAbilities> list;
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    const UnitAbilities action = list[i];
    if (skipSfx && action.Field() == UnitAbilities::PLAYSFX) continue;
    UnitEventActions::Run(frame, entity, action);
  }
}

// Destruction is deferred to the end of the tick, so callers walking components keep valid slots.
void DestroyWithSignal(Frame& frame, lockstep::EntityHandle entity) {
  frame.Signals().OnBeforeEntityDestroyed(entity);
  frame.Entities().Destroy(entity);
}

}  // namespace

void RecordMethods<Unit>::Initialize(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                                     const UnitSettings& settings, std::uint8_t level, std::uint8_t upgradeLevel,
                                     lockstep::EntityHandle source, ESpawnerType spawnerType) {
  auto& store = frame.Entities();
  store.AddOrGet<Owner>(entity).Player = owner;

  Unit& unit = Self();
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
  unit.State = UnitState::Spawning;

  MaterializationContext context{};
  context.Entity = entity;
  SfxInfoSettings taunt{};
  settings.TauntSound.Materialize(frame, taunt, context);
  unit.HasTaunt = settings.HasTaunt;
  unit.StopSFXOnDestination = settings.HasTaunt && taunt.StopSFXOnDestination;
  std::memset(static_cast<void*>(&unit.MovementSound), 0, sizeof unit.MovementSound);
  unit.MovementSound.DelayFrame = taunt.DelayFrame;
  unit.MovementSound.Prefix = taunt.Prefix;

  if (settings.ConfigurationAsset.IsValid()) store.AddOrGet<Configuration>(entity).Settings = settings.ConfigurationAsset;

  InitializeBehaviours(frame, entity, settings);
  InitializeEvents(frame, settings);
  Self().PreventDestroy = false;

  const UnitHooks& hooks = InstalledUnitHooks();
  if (store.HasComponent(ComponentIds::Target, entity)) {
    RequireHook(hooks.InitializeTarget, "UnitHooks::InitializeTarget")(frame, entity, settings, owner);
  }
  if (Health* health = store.TryGet<Health>(entity)) {
    health->Initialize(frame, settings, level);
    store.AddOrGet<Resistances>(entity).Initialize(settings);
  }
  if (settings.HasRegeneration) {
    if (const GameplayBaseSettings* gameplay = definitions::GameplayBaseSettingsOf(frame)) {
      store.AddOrGet<Regeneration>(entity).Initialize(frame, entity, settings, gameplay->TimeToStartRegeneration);
    }
  }
  if (store.HasComponent(ComponentIds::Movement, entity) || store.HasComponent(ComponentIds::FollowPath, entity)) {
    RequireHook(hooks.InitializeMovement, "UnitHooks::InitializeMovement")(frame, entity, settings);
  }

  bool hasSpawnAnimation = false;
  if (Animator* animator = store.TryGet<Animator>(entity)) {
    if (const AnimationSettings* animation =
            AnimationSettingsExtensions::GetAnimation(frame, settings.AnimationSettings, entity)) {
      animator->Initialize(frame, entity, *animation);
    }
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

  if (hasSpawnAnimation || settings.SpawnFadeIn) {
    store.AddOrGet<Spawn>(entity).Initialize(frame, entity, lockstep::FixedPoint{}, false, false, false,
                                             HasFlag(settings.Flags, EUnitFlags::IgnoreSpawnAnimation));
    if (settings.SpawnFadeIn) {
      store.AddOrGet<FadeIn>(entity).Initialize(frame, entity, Constants::TowerBarrackSoldierFadeInTime,
                                                lockstep::FixedPoint{});
    }
  }

  if (settings.RespawnDelay > lockstep::FixedPoint{}) store.AddOrGet<Respawn>(entity).Initialize(settings.RespawnDelay);

  if (settings.IsSelectable || settings.IsTappable) {
    const bool hasSpawn = store.Has<Spawn>(entity);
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
  const Spawner copied = sourceSpawner != nullptr ? *sourceSpawner : Spawner{};
  Spawner& spawner = store.AddOrGet<Spawner>(entity);
  if (sourceSpawner != nullptr) {
    spawner.Entity = copied.Entity;
    spawner.Type = copied.Type;
  } else {
    spawner.Entity = entity;
    spawner.Type = spawnerType == ESpawnerType::None ? store.Get<Unit>(entity).GetSpawnerType() : spawnerType;
  }

  if (settings.HasTutorialSettings) {
    RequireHook(InstalledUnitHooks().AddTutorialUnitSettings, "UnitHooks::AddTutorialUnitSettings")(
        frame, entity, settings.TutorialSettings.NonBlockableByEnemy);
  }

  // Components added above may have moved this unit in its store.
  Unit& self = store.Get<Unit>(entity);
  self.SetStunned(false, frame, entity);
  store.Get<Unit>(entity).ImmuneToModifiers = false;
}

void RecordMethods<Unit>::InitializeBehaviours(Frame& frame, lockstep::EntityHandle entity,
                                               const UnitSettings& settings) {
  const auto capacity = static_cast<std::int32_t>(settings.UnitBehaviors.size() + settings.Abilities.size());
  Unit& unit = Self();
  unit.Behaviors = frame.Heap().AllocateList<UnitBehavior>(capacity);
  const lockstep::ListPtr<UnitBehavior> ptr = unit.Behaviors;
  MaterializationContext context{};
  context.Entity = entity;
  std::uint8_t nextId = 1;
  for (const UnitBehavior_Prototype& prototype : settings.UnitBehaviors) {
    UnitBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    prototype.Materialize(frame, behavior, context);
    if (behavior.Field() == UnitBehavior::ABILITY) lockstep::Log::Warning("Skipped ability settings in UnitBehaviors");
    behavior.Initialize(frame, entity);
    behavior.SetId(behavior.HadHighestPriority() ? 0 : nextId++);
    frame.Heap().ResolveList(ptr).Add(behavior);
  }
  for (const UnitBehavior_Ability_Prototype& prototype : settings.Abilities) {
    UnitBehavior_Ability ability;
    std::memset(static_cast<void*>(&ability), 0, sizeof ability);
    prototype.Materialize(frame, ability, context);
    UnitBehavior behavior = UnitBehavior::FromAbility(ability);
    behavior.Initialize(frame, entity);
    behavior.SetId(nextId++);
    frame.Heap().ResolveList(ptr).Add(behavior);
  }
  SortBehaviorByPriority(frame, ptr);
}

void RecordMethods<Unit>::InitializeEvents(Frame& frame, const UnitSettings& settings) {
  MaterializationContext context{};
  const auto build = [&](const std::vector<UnitAbilities_Prototype>& prototypes) {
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
  Self().OnDeathAbilities = build(settings.EventOnDeath);
  Self().OnSpawnAbilities = build(settings.EventOnSpawn);
  Self().OnSpawnCompleted = build(settings.EventOnSpawnCompleted);
  Self().OnDamageReceived = build(settings.EventOnDamageReceived);
}

void RecordMethods<Unit>::SortBehaviorByPriority(Frame& frame, lockstep::ListPtr<UnitBehavior> ptr) {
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

void RecordMethods<Unit>::DeinitializeBehaviours(Frame& frame) {
  Self().RunningBehaviourId = 0;
  const lockstep::ListPtr<UnitBehavior> list = Self().Behaviors;
  Self().Behaviors.Handle = 0;
  FrameListExtensions::Deinitialize(list, frame);
}

void RecordMethods<Unit>::DeinitializeBehavioursOnUpgrade(Frame& frame, lockstep::EntityHandle entity) {
  Self().RunningBehaviourId = 0;
  const lockstep::ListPtr<UnitBehavior> ptr = Self().Behaviors;
  lockstep::FrameList<UnitBehavior> list;
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    UnitBehavior behavior = list[i];
    behavior.OnUpgradeUnit(frame, entity);
    behavior.Deinitialize(frame);
    if (frame.Heap().TryResolve(ptr, list) && i < list.Count()) list.Set(i, behavior);
  }
  // The unit may have moved on to another list while the handlers ran; only this one is freed.
  if (Unit* unit = frame.Entities().TryGet<Unit>(entity); unit != nullptr && unit->Behaviors == ptr) {
    unit->Behaviors.Handle = 0;
  }
  frame.Heap().Free(ptr);
}

void RecordMethods<Unit>::OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, Self().OnSpawnAbilities, false);
}

void RecordMethods<Unit>::OnUnitSpawnCompleted(Frame& frame, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, Self().OnSpawnCompleted, false);
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  const Owner* owner = store.TryGet<Owner>(entity);
  if (unit == nullptr || owner == nullptr || !unit->IsTower()) return;
  events::TowerSpawned(frame.Events(), frame.IsVerified(), frame.Number(), owner->Player, entity);
}

void RecordMethods<Unit>::OnUnitDamageReceived(Frame& frame, lockstep::EntityHandle entity) {
  RunEventActions(frame, entity, Self().OnDamageReceived, false);
}

void RecordMethods<Unit>::Deinitialize(Frame& frame) {
  DeinitializeBehaviours(frame);
  Unit& unit = Self();
  for (lockstep::ListPtr<UnitAbilities>* list :
       {&unit.OnDamageReceived, &unit.OnDeathAbilities, &unit.OnSpawnAbilities, &unit.OnSpawnCompleted}) {
    frame.Heap().Free(*list);
    list->Handle = 0;
  }
}

void RecordMethods<Unit>::Update(Frame& frame, lockstep::EntityHandle entity) {
  Unit* unit = &Self();
  if (unit->State == UnitState::Spawning && !frame.Entities().Has<Spawn>(entity)) {
    SetState(frame, entity, UnitState::Idle);
    // The spawn signals may have changed the store; reach the unit afresh.
    unit = frame.Entities().TryGet<Unit>(entity);
  }
  if (unit != nullptr && unit->Settings.IsValid() && unit->IsActive()) {
    BehaviourOps ops(frame, *unit, entity);
    scheduling::UpdateActiveState(*unit, ops);
  }
}

void RecordMethods<Unit>::UpdateActiveState(Frame& frame, lockstep::EntityHandle entity) {
  BehaviourOps ops(frame, Self(), entity);
  scheduling::UpdateActiveState(Self(), ops);
}

void RecordMethods<Unit>::LateUpdate(Frame& frame, lockstep::EntityHandle entity) {
  BehaviourOps ops(frame, Self(), entity);
  scheduling::LateUpdate(Self(), ops);
}

bool RecordMethods<Unit>::CanRunBehaviors(Frame& frame, lockstep::EntityHandle entity) {
  return !Self().Behaviors.IsNone() && !HasBehavioursDisabled() && !IsStunned(frame, entity);
}

void RecordMethods<Unit>::TryRunBehaviour(Frame& frame, lockstep::EntityHandle entity, std::int32_t behaviourIndex,
                                          bool checkPreconditions) {
  BehaviourOps ops(frame, Self(), entity);
  scheduling::TryRunBehaviour(Self(), ops, behaviourIndex, checkPreconditions);
}

void RecordMethods<Unit>::SetState(Frame& frame, lockstep::EntityHandle entity, UnitState state) {
  const UnitState previous = Self().State;
  Self().State = state;
  if (previous != UnitState::Spawning) return;
  frame.Signals().OnSpawn(entity);
  frame.Signals().OnSpawnCompleted(entity);
}

bool RecordMethods<Unit>::IsActive() const {
  return Self().State == UnitState::Idle || Self().State == UnitState::RunningAbility;
}
bool RecordMethods<Unit>::IsSpawning() const { return Self().State == UnitState::Spawning; }

void RecordMethods<Unit>::SetStunned(bool value, Frame& frame, lockstep::EntityHandle entity) {
  Unit& unit = Self();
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
  const bool stunned = IsStunned(frame, entity);
  if (store.HasComponent(ComponentIds::Tower, entity)) {
    if (Selectable* selectable = store.TryGet<Selectable>(entity)) selectable->IsDisabled = stunned;
  }
  if (store.HasComponent(ComponentIds::Movement, entity)) {
    RequireHook(InstalledUnitHooks().WriteMovementEnabled, "UnitHooks::WriteMovementEnabled")(frame, entity, !stunned);
  }
  if (Animator* animator = store.TryGet<Animator>(entity); animator != nullptr && stunned) {
    animator->PlayIdleLooped(frame, 0);
  }
}

bool RecordMethods<Unit>::IsStunned(Frame& frame, lockstep::EntityHandle entity) {
  const auto& store = frame.Entities();
  return StunnedFrom(frame, entity, store.TryGet<Unit>(entity));
}

void RecordMethods<Unit>::DisableBehaviours() { ++Self().HasBehavioursDisabledCount; }
void RecordMethods<Unit>::EnableBehaviours() { --Self().HasBehavioursDisabledCount; }
bool RecordMethods<Unit>::HasBehavioursDisabled() const { return Self().HasBehavioursDisabledCount != 0; }

void RecordMethods<Unit>::DisableBehaviours(Frame& frame, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, Self(), [&](UnitBehavior& b) { b.Disable(frame, entity); });
}

bool RecordMethods<Unit>::KillToWin() const { return HasFlag(Self().Flags, EUnitFlags::KillToWin); }
bool RecordMethods<Unit>::IgnoreSpawnAnimation() const { return HasFlag(Self().Flags, EUnitFlags::IgnoreSpawnAnimation); }
bool RecordMethods<Unit>::DestroyOnWaveEnd() const { return HasFlag(Self().Flags, EUnitFlags::DestroyOnWaveEnd); }
bool RecordMethods<Unit>::IsHero() const {
  return (static_cast<std::int32_t>(Self().Tags) & static_cast<std::int32_t>(EUnitTags::Hero)) != 0;
}
bool RecordMethods<Unit>::IsTower() const { return Self().UnitType == EUnitType::Tower; }
bool RecordMethods<Unit>::IsFlying() const { return Self().MovementSpace == EMovementSpace::Flying; }
bool RecordMethods<Unit>::HasGoldReward() const { return Self().GoldReward != 0; }
void RecordMethods<Unit>::DepleteGoldReward() { Self().GoldReward = 0; }
void RecordMethods<Unit>::SetImmuneToModifiers() { Self().ImmuneToModifiers = true; }
void RecordMethods<Unit>::SetCanReceiveModifiers() { Self().ImmuneToModifiers = false; }
void RecordMethods<Unit>::SetCurrentTile(std::uint16_t tile) { Self().currentTile = tile; }
std::uint16_t RecordMethods<Unit>::GetCurrentTile() const { return Self().currentTile; }

ESpawnerType RecordMethods<Unit>::GetSpawnerType() const {
  if (IsHero()) return ESpawnerType::Hero;
  if (IsTower()) return ESpawnerType::Tower;
  return ESpawnerType::None;
}

std::int32_t RecordMethods<Unit>::GetBehaviorById(Frame& frame, std::uint8_t id) const {
  const std::span<UnitBehavior> list = StoredBehaviours(frame, Self());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].Id() == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t RecordMethods<Unit>::GetRunningBehavior(Frame& frame) const {
  return Self().RunningBehaviourId == 0 ? -1 : GetBehaviorById(frame, Self().RunningBehaviourId);
}

bool RecordMethods<Unit>::IsRunningBehavior() const { return Self().RunningBehaviourId != 0; }

std::int32_t RecordMethods<Unit>::GetBehaviorByName(Frame& frame, const Utf8String16& name) const {
  if (Self().Behaviors.IsNone()) return -1;
  auto list = frame.Heap().ResolveList(Self().Behaviors);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (list.At(i).Name().Equals(name)) return i;
  }
  return -1;
}

namespace {

template <typename Match>
bool FindFromEnd(Frame& frame, const Unit& unit, std::int32_t& index, Match&& match) {
  const std::span<UnitBehavior> list = StoredBehaviours(frame, unit);
  for (std::size_t i = list.size(); i-- > 0;) {
    if (match(list[i])) {
      index = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t RecordMethods<Unit>::GetAbilityById(Frame& frame, std::uint8_t id) const {
  const std::int32_t index = GetBehaviorById(frame, id);
  if (index < 0 || frame.Heap().ResolveList(Self().Behaviors).At(index).Field() != UnitBehavior::ABILITY) return -1;
  return index;
}

std::int32_t RecordMethods<Unit>::GetAbilityByName(Frame& frame, const Utf8String16& name) const {
  if (Self().Behaviors.IsNone()) return -1;
  auto list = frame.Heap().ResolveList(Self().Behaviors);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const UnitBehavior& behavior = list.At(i);
    if (const auto* ability = behavior.TryAbility(); ability != nullptr && ability->Name.Equals(name)) return i;
  }
  return -1;
}

bool RecordMethods<Unit>::TryGetBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* ability = b.TryAbility();
    return ability != nullptr && ability->Type == EAbilityType::BasicAttack;
  });
}

bool RecordMethods<Unit>::TryGetRangedBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* ability = b.TryAbility();
    return ability != nullptr && ability->Type == EAbilityType::BasicAttack &&
           ability->TargetType == EAbilityTargetType::Ranged;
  });
}

bool RecordMethods<Unit>::TryGetStoreProjectilesBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* member = b.TryStoreProjectiles();
    return member != nullptr && member->TargetType == EAbilityTargetType::Ranged;
  });
}

bool RecordMethods<Unit>::TryGetRayFollowBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* member = b.TryRayFollow();
    return member != nullptr && member->TargetType == EAbilityTargetType::Ranged;
  });
}

lockstep::FixedPoint RecordMethods<Unit>::GetUnitFinalRange(Frame& frame, lockstep::EntityHandle entity,
                                                            lockstep::FixedPoint baseRange) {
  return RangeUtils::GetFinalRange(frame, entity, baseRange);
}

void RecordMethods<Unit>::OnDeath(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  Unit* unit = store.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  // Owner and position as they were at the death: the entity may be gone after the animation step.
  const lockstep::PlayerIndex owner = BehaviourOps::Owner(frame, entity);
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  const bool hasPosition = transform != nullptr;
  const lockstep::FixedVector2 position =
      hasPosition ? lockstep::FixedVector2{transform->Position.X, transform->Position.Y} : lockstep::FixedVector2{};
  const bool killToWin = unit->KillToWin();

  const std::int32_t running = unit->GetRunningBehavior(frame);
  if (running >= 0) {
    BehaviourOps ops(frame, *unit, entity);
    ops.StopRunning(running);
  }
  unit->IsRunningBehaviourCancelable = true;
  ForEachBehaviour(frame, *unit, [&](UnitBehavior& b) { b.OnDeath(frame, entity); });
  {
    const Animator* animator = store.TryGet<Animator>(entity);
    RunEventActions(frame, entity, unit->OnDeathAbilities, animator != nullptr && animator->IsDisabled);
  }
  // The death actions may have ended the unit.
  unit = store.TryGet<Unit>(entity);
  if (unit == nullptr || unit->PreventDestroy) return;

  PlayDeathAnimationOrDestroy(frame, entity);

  if (!killToWin) return;
  if (HasPlayers(frame)) {
    RequireHook(InstalledMatchStateHooks().KilledKillToWinUnit, "MatchStateHooks::KilledKillToWinUnit")(
        frame, PlayerRefExtensions::Opponent(owner), hasPosition, position);
  }
}

void RecordMethods<Unit>::PlayDeathAnimationOrDestroy(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  // An escaped creep leaves the board at once: it is not played dying.
  if (store.HasComponent(ComponentIds::FollowPath, entity) &&
      RequireHook(InstalledUnitHooks().ReachedPathExit, "UnitHooks::ReachedPathExit")(frame, entity)) {
    DestroyWithSignal(frame, entity);
    return;
  }
  Animator* animator = store.TryGet<Animator>(entity);
  if (animator == nullptr || animator->IsDisabled ||
      (!animator->HasAnimation(frame, ANIMATION_NAME_ENUM::DEATH) &&
       !animator->HasAnimation(frame, ANIMATION_NAME_ENUM::DEATH2))) {
    OnDeathAnimationCompleted(frame, entity);
    return;
  }
  if (!animator->IsPlaying(frame, ANIMATION_NAME_ENUM::DEATH) &&
      !animator->IsPlaying(frame, ANIMATION_NAME_ENUM::DEATH2)) {
    if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Dying;
    animator->PlayAnimation(frame, animator->GetCurrentDeathAnimation(), 0);
    if (Children* children = store.TryGet<Children>(entity)) children->OnParentDeath(frame);
    return;
  }
  if (animator->IsAnimationCompleted()) DestroyWithSignal(frame, entity);
}

void RecordMethods<Unit>::OnDeathAnimationCompleted(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  const Respawn* respawn = store.TryGet<Respawn>(entity);
  if (respawn == nullptr || respawn->IsDisabled) {
    frame.Signals().OnBeforeEntityDestroyed(entity);
    if (Children* children = store.TryGet<Children>(entity)) children->OnParentDeath(frame);
    store.Destroy(entity);
    return;
  }
  if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Respawning;
  store.Get<Respawn>(entity).StartCountdown();
}

void RecordMethods<Unit>::OnRespawnCompleted(Frame& frame, lockstep::EntityHandle entity) {
  Self().State = UnitState::Spawning;
  ForEachBehaviour(frame, Self(), [&](UnitBehavior& b) { b.OnRespawn(frame, entity); });
  SetStunned(false, frame, entity);
  Self().PreventDestroy = false;
}

void RecordMethods<Unit>::OnPathCompleted(Frame& frame, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, Self(), [&](UnitBehavior& b) { b.OnPathCompleted(frame, entity); });
  Self().ImmuneToModifiers = true;
}

void RecordMethods<Unit>::OnDragEnded(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector2 worldPosition) {
  const lockstep::FixedVector3 position3{worldPosition.X, worldPosition.Y, lockstep::FixedPoint{}};
  ForEachBehaviour(frame, Self(), [&](UnitBehavior& b) { b.OnDragEnded(frame, entity, position3); });
  const Unit& unit = Self();
  if (!unit.HasTaunt || unit.Squad.IsValid()) return;
  const SfxInfo sound = unit.MovementSound;
  auto& store = frame.Entities();
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
  store.AddOrGet<SfxInfo>(entity).Initialize(sound, entity, position.X, position.Y);
}

void RecordMethods<Unit>::OnDestinationReached(Frame& frame, lockstep::EntityHandle entity) {
  ForEachBehaviour(frame, Self(), [&](UnitBehavior& b) { b.OnDestinationReached(frame, entity); });
  if (!Self().StopSFXOnDestination) return;
  if (SfxInfo* sfx = frame.Entities().TryGet<SfxInfo>(entity)) sfx->Stop(frame);
}

void RecordMethods<Unit>::ChangeAlliance(Frame& frame, lockstep::EntityHandle entity) {
  Owner* owner = frame.Entities().TryGet<Owner>(entity);
  if (owner == nullptr) return;
  const lockstep::PlayerIndex first = lockstep::PlayerIndex::FromIndex(0);
  const lockstep::PlayerIndex second = lockstep::PlayerIndex::FromIndex(1);
  if (owner->Player == second) {
    owner->Player = first;
  } else if (owner->Player == first) {
    owner->Player = second;
  }
  if (frame.Entities().HasComponent(ComponentIds::Target, entity)) {
    RequireHook(InstalledUnitHooks().WriteTargetOwner, "UnitHooks::WriteTargetOwner")(frame, entity, owner->Player);
  }
}

}  // namespace sim
