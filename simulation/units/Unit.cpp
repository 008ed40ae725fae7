// A unit's reads and plain state changes; its life (set-up, behaviours, death) is the life cycle's
// (simulation/lifecycle/UnitLife.h).

#include <cstring>
#include <span>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/GeneratedPrototypes.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/units/UnitBehaviorReads.h"

namespace sim {

// The stun test comes last because it may walk up the parent chain, while the other two only read
// this unit's fields.
bool RecordMethods<Unit>::CanRunBehaviors(Frame& frame, lockstep::EntityHandle entity) {
  return !Self().Behaviors.IsNone() && !HasBehavioursDisabled() && !IsStunned(frame, entity);
}

void RecordMethods<Unit>::SetState(Frame& frame, lockstep::EntityHandle entity, UnitState state) {
  // The old state is read before it is overwritten, and the new one is stored before the signals
  // go out, so a handler that reads the unit sees the state it has moved to.
  const UnitState previous = Self().State;
  Self().State = state;
  // Leaving Spawning is what announces the spawn, so code that ends a spawn must go through here:
  // writing State directly would skip both signals. OnSpawn is sent before OnSpawnCompleted.
  if (previous != UnitState::Spawning) return;
  frame.Signals().OnSpawn(entity);
  frame.Signals().OnSpawnCompleted(entity);
}

bool RecordMethods<Unit>::IsActive() const {
  return Self().State == UnitState::Idle || Self().State == UnitState::RunningAbility;
}
bool RecordMethods<Unit>::IsSpawning() const { return Self().State == UnitState::Spawning; }

// A unit counts as stunned when it or a parent above it has a nonzero StunCount, so a stunned
// carrier also stops what is attached to it.
bool RecordMethods<Unit>::IsStunned(Frame& frame, lockstep::EntityHandle entity) {
  const auto& store = frame.Entities();
  return StunnedFrom(frame, entity, store.TryGet<Unit>(entity));
}

// A counter rather than a flag, so that independent causes can overlap: after two disables, one
// enable leaves the count at 1 and behaviours stay off. Each enable must pair with an earlier
// disable, since any nonzero count reads as disabled.
void RecordMethods<Unit>::DisableBehaviours() { ++Self().HasBehavioursDisabledCount; }
void RecordMethods<Unit>::EnableBehaviours() { --Self().HasBehavioursDisabledCount; }
bool RecordMethods<Unit>::HasBehavioursDisabled() const { return Self().HasBehavioursDisabledCount != 0; }

bool RecordMethods<Unit>::KillToWin() const { return HasFlag(Self().Flags, EUnitFlags::KillToWin); }
bool RecordMethods<Unit>::IgnoreSpawnAnimation() const { return HasFlag(Self().Flags, EUnitFlags::IgnoreSpawnAnimation); }
bool RecordMethods<Unit>::DestroyOnWaveEnd() const { return HasFlag(Self().Flags, EUnitFlags::DestroyOnWaveEnd); }
// Tags is a bit mask, so a unit with other tags beside Hero still counts as a hero.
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

SfxInfo RecordMethods<Unit>::TauntSound(Frame& frame) const {
  SfxInfo sound;
  // Zeroes the whole record, so a unit without settings returns an all-zero sound, and the fields
  // not copied below stay zero.
  std::memset(static_cast<void*>(&sound), 0, sizeof sound);
  const UnitSettings* settings = frame.Assets().Get<UnitSettings>(Self().Settings);
  if (settings == nullptr) return sound;
  MaterializationContext context{};
  SfxInfoSettings taunt{};
  settings->TauntSound.Materialize(frame, taunt, context);
  sound.DelayFrame = taunt.DelayFrame;
  sound.Prefix = taunt.Prefix;
  return sound;
}

// The hero tag is tested first, so a unit that is both a hero and of tower type reports Hero.
ESpawnerType RecordMethods<Unit>::GetSpawnerType() const {
  if (IsHero()) return ESpawnerType::Hero;
  if (IsTower()) return ESpawnerType::Tower;
  return ESpawnerType::None;
}

// Returns a position in the behaviour list, or -1 when the unit has no list or no entry has the
// id. With duplicate ids the first entry wins. The position holds only while the list keeps its
// order, whereas the id can be stored for longer.
std::int32_t RecordMethods<Unit>::GetBehaviorById(Frame& frame, std::uint8_t id) const {
  const std::span<UnitBehavior> list = StoredBehaviours(frame, Self());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].Id() == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Id 0 is reserved for "nothing is running", so it is answered with -1 before the search;
// otherwise an entry whose id is 0 would be taken for the running one.
std::int32_t RecordMethods<Unit>::GetRunningBehavior(Frame& frame) const {
  return Self().RunningBehaviourId == 0 ? -1 : GetBehaviorById(frame, Self().RunningBehaviourId);
}

bool RecordMethods<Unit>::IsRunningBehavior() const { return Self().RunningBehaviourId != 0; }

// Compares the names of all behaviour kinds and returns the first match, while GetAbilityByName
// looks at abilities alone.
std::int32_t RecordMethods<Unit>::GetBehaviorByName(Frame& frame, const Utf8String16& name) const {
  if (Self().Behaviors.IsNone()) return -1;
  auto list = frame.Heap().ResolveList(Self().Behaviors);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (list.At(i).Name().Equals(name)) return i;
  }
  return -1;
}

namespace {

// Finds the last entry that matches, so later behaviours take precedence: with matches at
// positions 0 and 2, index becomes 2. On failure index is left untouched, so callers must test the
// result before using it.
template <typename Match>
bool FindFromEnd(Frame& frame, const Unit& unit, std::int32_t& index, Match&& match) {
  const std::span<UnitBehavior> list = StoredBehaviours(frame, unit);
  // The comparison happens before the decrement, so a size of 3 visits 2, 1, 0, and an empty list
  // ends the loop without an access. A plain i >= 0 test would never fail for an unsigned index.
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
  // The negative index is tested first, which also keeps a unit without a list from resolving one.
  // Only the first entry with the id is considered: if it is another kind, the result is -1 even
  // if an ability with the same id follows.
  if (index < 0 || frame.Heap().ResolveList(Self().Behaviors).At(index).Field() != UnitBehavior::ABILITY) return -1;
  return index;
}

// Takes a const frame and therefore reads through ResolveView. Other kinds are skipped, so one
// that shares the name does not hide an ability later in the list.
std::int32_t RecordMethods<Unit>::GetAbilityByName(const Frame& frame, const Utf8String16& name) const {
  if (Self().Behaviors.IsNone()) return -1;
  const auto list = frame.Heap().ResolveView(Self().Behaviors);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const UnitBehavior& behavior = list[i];
    if (const auto* ability = behavior.TryAbility(); ability != nullptr && ability->Name.Equals(name)) return i;
  }
  return -1;
}

// Accepts a basic attack of any target type. For a unit with a ranged one at 0 and a melee one at
// 1 this gives 1, while TryGetRangedBasicAttack gives 0.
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

// Looks at the store-projectiles kind, which the ability searches above skip because TryAbility
// yields null for it. Being ranged is the sole condition; no attack type is compared.
bool RecordMethods<Unit>::TryGetStoreProjectilesBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* member = b.TryStoreProjectiles();
    return member != nullptr && member->TargetType == EAbilityTargetType::Ranged;
  });
}

// The same search for the ray-follow kind, so a caller that wants any ranged attack has to try the
// three ranged searches in turn.
bool RecordMethods<Unit>::TryGetRayFollowBasicAttack(Frame& frame, std::int32_t& index) const {
  return FindFromEnd(frame, Self(), index, [](const UnitBehavior& b) {
    const auto* member = b.TryRayFollow();
    return member != nullptr && member->TargetType == EAbilityTargetType::Ranged;
  });
}

// Reads none of this unit's fields: the result depends on the entity and base range passed in, so
// the caller must pass the entity that owns this unit.
lockstep::FixedPoint RecordMethods<Unit>::GetUnitFinalRange(const Frame& frame, lockstep::EntityHandle entity,
                                                            lockstep::FixedPoint baseRange) {
  return RangeUtils::GetFinalRange(frame, entity, baseRange);
}

}  // namespace sim
