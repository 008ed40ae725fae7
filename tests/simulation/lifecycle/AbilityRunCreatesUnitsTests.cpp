// A real ability run that creates units while the unit's scheduler holds its caster's Unit: each
// shot's entity comes from a prefab that carries a Unit, so one perform adds hundreds of Unit
// components to the store. Under the sanitizer build a stale reference into component storage
// is a heap use-after-free. The generic projectile prefab is a gameplay setting of the rules, so
// the test runs on the match's system list.

#include <gtest/gtest.h>

#include <memory>

#include "simulation/combat/Projectiles.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;

constexpr std::int32_t Shots = 200;

RuntimeConfig WithGameplay(lockstep::AssetDatabase& assets) {
  auto prefab = std::make_unique<EntityPrototypeAsset>();
  prefab->Id = AssetId{9001};
  prefab->Components.push_back(std::make_unique<Projectile_Prototype>());
  prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
  prefab->Components.push_back(std::make_unique<Unit_Prototype>());
  SortByComponentTypeId(prefab->Components);
  assets.Add(std::move(prefab));
  auto gameplay = std::make_unique<GameplaySettings>();
  gameplay->Id = AssetId{9002};
  gameplay->GenericProjectile = lockstep::EntityPrototypeRef{9001};
  assets.Add(std::move(gameplay));
  RuntimeConfig config{};
  config.GameplaySettings = AssetRefGameplaySettings{AssetId{9002}};
  return config;
}

class AbilityRunCreatesUnitsTest : public ::testing::Test {
 protected:
  AbilityRunCreatesUnitsTest()
      : config_(WithGameplay(assets_)), context_(config_, SystemSetup::CreateSystems(), 60, &assets_), frame_(context_) {
    SetGameplayState(frame_, EGameplayState::Match);
  }

  lockstep::AssetDatabase assets_;
  RuntimeConfig config_;
  SimulationContext context_;
  Frame frame_;
};

TEST_F(AbilityRunCreatesUnitsTest, TheSchedulerKeepsItsCasterWhileAPerformCreatesUnits) {
  auto& store = frame_.Entities();
  // Entity 0 holds the Gameplay: the caster takes an even index, searching on tick 0.
  EntityHandle caster = store.Create();
  if ((caster.Index & 1) != 0) caster = store.Create();
  const EntityHandle enemy = store.Create();
  store.AddOrGet<Owner>(enemy).Player = Player1;
  store.AddOrGet<Target>(enemy).OwnerPlayerRef = Player1;
  store.Get<Target>(enemy).MovementSpace = EMovementSpace::Ground;
  UnitSettings health{};
  health.Health.BaseHealth = Fx(100);
  store.AddOrGet<Health>(enemy).Initialize(frame_, health, 1);
  store.AddOrGet<VeyTransform>(enemy).Position = {Fx(1), Fx(-1), {}};
  store.AddOrGet<Unit>(enemy).MovementSpace = EMovementSpace::Ground;
  store.Get<Unit>(enemy).UnitType = EUnitType::Unit;

  UnitBehavior_Ability volley;
  std::memset(static_cast<void*>(&volley), 0, sizeof volley);
  volley.Animation = AnimationType::Ability1;
  volley.Loops = 1;
  volley.Type = EAbilityType::BasicAttack;
  volley.TargetType = EAbilityTargetType::Ranged;
  volley.TargetingParams.RangeType = ERangeType::FiniteRange;
  volley.TargetingParams.Alliance = ETargetAlliance::Enemy;
  volley.TargetingParams.Range = Fx(3);
  volley.TargetingParams.MaxTargetCount = 255;
  volley.TargetingParams.FillTargetCount = Shots;  // the one enemy, repeated: one shot each
  volley.HasProjectile = true;
  auto flight = ProjectileSettings{};
  flight.Movement.Default()->Speed = Fx(1);
  volley.Projectile = ProjectileUtils::HoldSettings(frame_, flight);

  store.AddOrGet<Owner>(caster).Player = Player0;
  store.AddOrGet<VeyTransform>(caster).Position = {{}, Fx(-1), {}};
  Unit& unit = store.AddOrGet<Unit>(caster);
  unit.State = UnitState::Idle;
  unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(1);
  UnitBehavior behavior = UnitBehavior::FromAbility(volley);
  lifecycle::Initialize(frame_, behavior, caster);
  behavior.SetId(1);
  frame_.Heap().ResolveList(unit.Behaviors).Add(behavior);
  const std::int32_t unitsBefore = store.Count<Unit>();

  lifecycle::LateUpdate(frame_, unit, caster);

  EXPECT_EQ(store.Count<Unit>(), unitsBefore + Shots) << "every shot's entity carries a Unit";
  EXPECT_EQ(&store.Get<Unit>(caster), &unit) << "the caster's component stayed where the scheduler held it";
  const UnitBehavior after = frame_.Heap().ResolveList(store.Get<Unit>(caster).Behaviors)[0];
  EXPECT_EQ(after.TryAbility()->GlobalPerformCount, Shots) << "one perform per shot";
  EXPECT_EQ(store.Count<Projectile>(), Shots);
}

}  // namespace
}  // namespace sim::testing
