// The run-behaviour target effect: the unit's life runs the named behaviour of the unit that fired.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simulation/combat/TargetEffects.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

class ProjectileTest : public CombatTest {};

// A run-behaviour effect carried by a projectile runs the named ability of the unit that fired it.
TEST_F(ProjectileTest, ARunBehaviourHitCastsTheShootersAbility) {
  UnitBehavior_Ability boom = RangedAttack(Fx(3), Fx(4));
  boom.Name = Utf8String16::FromString("boom");
  boom.TargetType = EAbilityTargetType::Self;
  boom.Flags = EAbilityFlags::AutocastDisabled;
  const EntityHandle shooter = Caster({boom});
  GiveHealth(shooter, Fx(50));
  TargetEffect run{};
  std::memset(static_cast<void*>(&run), 0, sizeof run);
  run.RunBehavior()->Name = Utf8String16::FromString("boom");
  const auto effects = frame_.Heap().AllocateList<TargetEffect>(1);
  frame_.Heap().ResolveList(effects).Add(run);

  const EntityHandle projectile = frame_.Entities().Create();
  frame_.Entities().AddOrGet<Projectile>(projectile).SourceEntity = shooter;
  TargetEffectUtils::ApplyEffects(frame_, effects, Player0, projectile, CreateTargetPosition(FixedVector3{}),
                                  EDamageRangeType::Range, {}, ERangeType::FiniteRange);
  EXPECT_EQ(AbilityOf(shooter).GlobalPerformCount, 1);
  EXPECT_FALSE(AbilityOf(shooter).CastRequested) << "the perform took the request";
  EXPECT_EQ(Pending(shooter), std::vector<FixedPoint>{Fx(4)}) << "a Self ability hits its own unit";
}

}  // namespace
}  // namespace sim::testing
