#pragma once

// A frame of the combat layer's systems (and the layers below) in the Match state, and the units,
// abilities and targets the combat tests build by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "simulation/combat/Abilities.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/core/Frame.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/MatchStateStandIn.h"

namespace sim::testing {

inline lockstep::FixedPoint Fx(std::int64_t value) { return lockstep::FixedPoint::FromInt(value); }
inline lockstep::FixedPoint Ratio(std::int64_t numerator, std::int64_t denominator) {
  return lockstep::FixedPoint::FromRatio(numerator, denominator);
}

inline const lockstep::PlayerIndex Player0 = lockstep::PlayerIndex::FromIndex(0);
inline const lockstep::PlayerIndex Player1 = lockstep::PlayerIndex::FromIndex(1);

class CombatTest : public ::testing::Test {
 protected:
  CombatTest() : CombatTest(LayerSystems()) {}
  // A derived fixture of a test that needs the layers above passes the match's list.
  explicit CombatTest(std::vector<SystemPtr> systems) : context_(RuntimeConfig{}, std::move(systems), 60, &assets_), frame_(context_) {
    SetGameplayState(frame_, EGameplayState::Match);
    frame_.Entities().AddOrGet<AbilityLockManager>(frame_.Entities().Create());
  }

  // A living ground creep of `owner` at (x, y), as the target search wants one.
  lockstep::EntityHandle Creep(lockstep::PlayerIndex owner, lockstep::FixedPoint x, lockstep::FixedPoint y,
                               lockstep::FixedPoint health = Fx(100)) {
    auto& entities = frame_.Entities();
    const lockstep::EntityHandle entity = entities.Create();
    entities.AddOrGet<Owner>(entity).Player = owner;
    auto& target = entities.AddOrGet<Target>(entity);
    target.MovementSpace = EMovementSpace::Ground;
    target.OwnerPlayerRef = owner;
    GiveHealth(entity, health);
    entities.AddOrGet<VeyTransform>(entity).Position = {x, y, {}};
    auto& unit = entities.AddOrGet<Unit>(entity);
    unit.UnitType = EUnitType::Unit;
    unit.MovementSpace = EMovementSpace::Ground;
    return entity;
  }

  static UnitBehavior_Ability BlankAbility() {
    UnitBehavior_Ability ability;
    std::memset(static_cast<void*>(&ability), 0, sizeof ability);
    ability.Animation = AnimationType::Ability1;
    ability.Loops = 1;
    return ability;
  }

  // A ranged basic attack on the nearest enemy within `range` that queues `damage`.
  UnitBehavior_Ability RangedAttack(lockstep::FixedPoint range, lockstep::FixedPoint damage) {
    UnitBehavior_Ability ability = BlankAbility();
    ability.Type = EAbilityType::BasicAttack;
    ability.TargetType = EAbilityTargetType::Ranged;
    ability.TargetingParams.RangeType = ERangeType::FiniteRange;
    ability.TargetingParams.Alliance = ETargetAlliance::Enemy;
    ability.TargetingParams.Range = range;
    ability.TargetingParams.MaxTargetCount = 1;
    ability.TargetEffects = DamageList(damage);
    return ability;
  }

  lockstep::ListPtr<TargetEffect> DamageList(lockstep::FixedPoint damage) {
    TargetEffect effect{};
    std::memset(static_cast<void*>(&effect), 0, sizeof effect);
    TargetEffect_Damage& member = *effect.Damage();
    member.MinDamage = damage;
    member.MaxDamage = damage;
    member.DamageType = EDamageType::True;
    member.AbilityType = EAbilityType::BasicAttack;
    const auto list = frame_.Heap().AllocateList<TargetEffect>(1);
    frame_.Heap().ResolveList(list).Add(effect);
    return list;
  }

  // A unit of player 0 at (x, y) whose behaviour list holds the given abilities, initialised.
  lockstep::EntityHandle Caster(std::vector<UnitBehavior_Ability> abilities, lockstep::FixedPoint x = {},
                                lockstep::FixedPoint y = Fx(-1), lockstep::EntityHandle entity = lockstep::EntityHandle::None) {
    auto& entities = frame_.Entities();
    if (!entity.IsValid()) entity = entities.Create();
    entities.AddOrGet<Owner>(entity).Player = Player0;
    entities.AddOrGet<VeyTransform>(entity).Position = {x, y, {}};
    Unit& unit = entities.AddOrGet<Unit>(entity);
    unit.State = UnitState::Idle;
    unit.Level = 1;
    unit.UpgradeLevel = 1;
    unit.Settings = AssetRefUnitSettings{lockstep::AssetId{77}};
    unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(static_cast<std::int32_t>(abilities.size()) + 1);
    std::uint8_t id = 1;
    for (const UnitBehavior_Ability& ability : abilities) {
      UnitBehavior behavior = UnitBehavior::FromAbility(ability);
      Abilities::Initialize(frame_, entity, *behavior.Ability());
      behavior.SetId(id++);
      frame_.Heap().ResolveList(entities.Get<Unit>(entity).Behaviors).Add(behavior);
    }
    return entity;
  }

  // A copy of the unit's ability at that list index; Edit changes it in place.
  UnitBehavior_Ability AbilityOf(lockstep::EntityHandle unit, std::int32_t index = 0) {
    auto list = frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(unit).Behaviors);
    return *list.Get(index).TryAbility();
  }
  template <typename F>
  void Edit(lockstep::EntityHandle unit, F&& f, std::int32_t index = 0) {
    auto list = frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(unit).Behaviors);
    UnitBehavior behavior = list.Get(index);
    f(*behavior.Ability());
    list.Set(index, behavior);
  }

  // Health with its damage queue, as Health::Initialize leaves it.
  void GiveHealth(lockstep::EntityHandle entity, lockstep::FixedPoint health) {
    UnitSettings settings{};
    settings.Health.BaseHealth = health;
    frame_.Entities().AddOrGet<Health>(entity).Initialize(frame_, settings, 1);
  }

  // The damage queued on the entity and not yet applied.
  std::vector<lockstep::FixedPoint> Pending(lockstep::EntityHandle entity) {
    std::vector<lockstep::FixedPoint> values;
    lockstep::FrameList<HealthData> list;
    if (!frame_.Heap().TryResolve(frame_.Entities().Get<Health>(entity).PendingDamages, list)) return values;
    for (std::int32_t i = 0; i < list.Count(); ++i) values.push_back(list.Get(i).Value);
    return values;
  }

  // A new entity whose index has the parity of the frame's tick (searches run on those ticks)
  // or the other one.
  lockstep::EntityHandle EntityOfParity(bool sameAsTick) {
    for (;;) {
      const lockstep::EntityHandle entity = frame_.Entities().Create();
      if (((entity.Index & 1) == (frame_.Number() & 1)) == sameAsTick) return entity;
    }
  }

  lockstep::AssetDatabase assets_;
  SimulationContext context_;
  Frame frame_;
};

}  // namespace sim::testing
