/*
 * Spawns projectiles, updates them tick by tick, and pins when they arrive, where they land and
 * what damage they deliver. The fixture fires a projectile carrying one damage effect and updates
 * it until its component reports arrival; the target's pending damage then shows the hit. Two
 * tests call the movement arithmetic directly, without a projectile. Numbers are fixed point, so
 * results are compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/ProjectileMovement.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

class ProjectileTest : public CombatTest {
 protected:
  // A shooter of player 0 at (0, -1) with the stats at their defaults.
  EntityHandle Shooter() {
    const EntityHandle shooter = Caster({});
    frame_.Entities().AddOrGet<UnitStats>(shooter).Initialize(frame_);
    return shooter;
  }

  // Spawns a projectile of player 0 from the shooter's floor point to the target's, with one
  // effect dealing the given damage. The returned handle is invalid when the spawn refuses the
  // shooter.
  EntityHandle Fire(EntityHandle shooter, EntityHandle target, const MovementBehavior& movement, FixedPoint damage) {
    ProjectileSettings settings{};
    // Clears the padding too, which value-initialization need not do, and wipes any non-zero
    // default a member may have.
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    settings.Movement = movement;
    const TargetPosition from = CreateTargetPosition(frame_, shooter, EAttachPoint::Floor, FixedVector3{});
    TargetPosition to = CreateTargetPosition(frame_, target, EAttachPoint::Floor, FixedVector3{});
    Update(to, frame_);
    TargetingSettings targeting{};
    const auto effects = DamageList(damage);
    const EntityHandle projectile =
        ProjectileUtils::SpawnProjectile(frame_, settings, Player0, from, to, shooter, 1, 1, effects, targeting, 0);
    TargetEffectUtils::DeinitializeList(frame_, effects);  // the projectile keeps its own copy
    return projectile;
  }

  // Updates the projectile until it arrives; the number of updates, -1 past the limit.
  std::int32_t FlyToArrival(EntityHandle projectile, std::int32_t limit = 600) {
    // Ticks count from 1. A projectile whose component has vanished is not taken as an arrival:
    // the loop runs on to the limit and returns -1.
    for (std::int32_t tick = 1; tick <= limit; ++tick) {
      ProjectileUtils::Update(frame_, projectile);
      const Projectile* component = frame_.Entities().TryGet<Projectile>(projectile);
      if (component != nullptr && component->HasReachedDestination) return tick;
    }
    return -1;
  }

  // The accessor named after a kind selects that kind as well as returning its data, so at most
  // one may run per call. A tag without a case gives an all-zero movement.
  static MovementBehavior Movement(std::int32_t tag) {
    MovementBehavior movement{};
    std::memset(static_cast<void*>(&movement), 0, sizeof movement);
    switch (tag) {
      case MovementBehavior::DEFAULT: movement.Default()->Speed = Fx(3); break;
      case MovementBehavior::BOLT: {
        auto& bolt = *movement.Bolt();
        bolt.Speed = Fx(2);
        bolt.Acceleration = Fx(1);
        bolt.MaxSpeed = Fx(6);
        break;
      }
      case MovementBehavior::PARABOLA: {
        auto& arc = *movement.Parabola();
        arc.FlightDuration = Ratio(1, 2);
        arc.Gravity = Fx(10);
        break;
      }
      case MovementBehavior::TIMEDLINEAR: movement.TimedLinear()->Duration = Ratio(1, 3); break;
      case MovementBehavior::ANIMATIONONTARGET: movement.AnimationOnTarget()->RemainingTimeToArrive = Ratio(1, 4); break;
      default: break;
    }
    return movement;
  }
};

// Arrival tick and landing point of each movement kind, for a target 2 units away that stands
// still: pinned so that a change in any kind's arithmetic shows. A tick is 1/60 s truncated, so
// the timed kinds need one tick more than their time suggests.
TEST_F(ProjectileTest, EveryMovementKindArrivesOnItsTickAndPlace) {
  struct Case {
    const char* Kind;
    std::int32_t Tag;
    std::int32_t ArrivalTick;
    bool LandsOnTarget;
  };
  const std::vector<Case> cases = {
      {"default, 3 units a second", MovementBehavior::DEFAULT, 41, true},
      {"bolt, accelerating to 6", MovementBehavior::BOLT, 42, true},
      {"parabola, half a second", MovementBehavior::PARABOLA, 31, false},
      {"timed linear, a third of a second", MovementBehavior::TIMEDLINEAR, 21, false},
      {"animation on target, its event at a quarter second", MovementBehavior::ANIMATIONONTARGET, 16, false},
  };
  for (const Case& c : cases) {
    const EntityHandle shooter = Shooter();
    const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
    const EntityHandle projectile = Fire(shooter, target, Movement(c.Tag), Fx(9));
    ASSERT_TRUE(projectile.IsValid()) << c.Kind;
    // For the default kind a tick is 1092 raw (65536 / 60) and a step at speed 3 is 3276. The 2
    // units are 131072 raw: 40 steps reach 131040, just short, so tick 41 is the first to arrive.
    EXPECT_EQ(FlyToArrival(projectile), c.ArrivalTick) << c.Kind;
    const FixedVector3 at = frame_.Entities().Get<VeyTransform>(projectile).Position;
    if (c.LandsOnTarget) {
      // 41 whole steps would overshoot to 134316 raw, so exact equality shows that the last step
      // ends on the target.
      EXPECT_EQ(at, (FixedVector3{Fx(2), Fx(-1), {}})) << c.Kind;
    }
    EXPECT_EQ(Pending(target), std::vector<FixedPoint>{Fx(9)}) << c.Kind << ": the hit lands on arrival";
  }
}

TEST_F(ProjectileTest, TheArcPeaksAtHalfTimeAndLandsOnTheTargetHeight) {
  const FixedVector3 origin{};
  const FixedVector3 target{Fx(4), {}, {}};
  // The last argument is the time left, not the time flown. With 1/2 of 1 second left the point is
  // halfway, at a height of 10 / 2 x 1/2 x 1/2 = 5/4; with nothing left it is the target itself.
  const FixedVector3 half = ProjectileMovement::ParabolaPosition(origin, target, Fx(1), Fx(10), Ratio(1, 2));
  EXPECT_EQ(half.X, Fx(2));
  EXPECT_EQ(half.Z, Ratio(5, 4));
  EXPECT_EQ(ProjectileMovement::ParabolaPosition(origin, target, Fx(1), Fx(10), {}), target);
  // A flight of no duration has arrived: no division by zero.
  EXPECT_EQ(ProjectileMovement::ParabolaPosition(origin, target, {}, Fx(10), {}), target);
}

TEST_F(ProjectileTest, ABoltGainsAFractionOfItsSpeedAndStopsAtItsMaximum) {
  const EntityHandle shooter = Shooter();
  const EntityHandle target = Creep(Player1, Fx(50), Fx(-1));
  MovementBehavior movement = Movement(MovementBehavior::BOLT);
  movement.Bolt()->MaxSpeed = Fx(3);
  const EntityHandle projectile = Fire(shooter, target, movement, Fx(1));
  // With half-second ticks the gain is speed x acceleration x time: 2 + 2 x 1 x 1/2 = 3, where
  // acceleration x time alone would give 2.5. The second update would reach 4.5 and is held at
  // MaxSpeed 3.
  frame_.Globals().DeltaTime = Ratio(1, 2);
  std::vector<FixedPoint> speeds;
  for (int i = 0; i < 2; ++i) {
    ProjectileUtils::Update(frame_, projectile);
    speeds.push_back(frame_.Entities().Get<Projectile>(projectile).Movement.TryBolt()->CurrentSpeed);
  }
  EXPECT_EQ(speeds, (std::vector<FixedPoint>{Fx(3), Fx(3)}));
}

TEST_F(ProjectileTest, ACustomCurveWithAZeroPeriodStandsAtZero) {
  auto repeating = std::make_unique<MovementCustomRepeatingFunction>();
  repeating->Id = lockstep::AssetId{901};
  // A period of 0 leaves nothing to wrap the time by; the curve then gives 0, which the multiplier
  // of 2 cannot change.
  repeating->Period = FixedPoint::Zero();
  repeating->Multiplier = Fx(2);
  assets_.Add(std::move(repeating));
  EXPECT_EQ(ProjectileMovement::EvaluateCustomItem(frame_, AssetRefBaseMovementCustomItem{lockstep::AssetId{901}}, 5, 10,
                                                   0, {}),
            FixedPoint::Zero());
}

TEST_F(ProjectileTest, AShooterThatIsGoneOrHasNoTransformFiresNothing) {
  const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
  // This entity is alive but has no transform to fire from; the other shooter's handle is stale,
  // its entity being destroyed.
  const EntityHandle bare = frame_.Entities().Create();
  const EntityHandle gone = Shooter();
  frame_.Entities().DestroyInstantly(gone);
  // The count is compared as well as the handle: a refused shot must not leave a projectile
  // behind.
  const std::int32_t before = frame_.Entities().Count<Projectile>();
  for (const EntityHandle shooter : {bare, gone}) {
    EXPECT_FALSE(Fire(shooter, target, Movement(MovementBehavior::DEFAULT), Fx(1)).IsValid());
  }
  EXPECT_EQ(frame_.Entities().Count<Projectile>(), before);
}

// The projectile carries its shooter's Damage stat as it was at the shot.
TEST_F(ProjectileTest, StatsAreFrozenAtTheShot) {
  const EntityHandle shooter = Shooter();
  frame_.Entities().Get<UnitStats>(shooter).AddModifier(frame_, EStatType::Damage, EntityHandle::None, {}, Fx(30));
  const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
  const EntityHandle projectile = Fire(shooter, target, Movement(MovementBehavior::DEFAULT), Fx(10));
  frame_.Entities().Get<UnitStats>(shooter).AddModifier(frame_, EStatType::Damage, EntityHandle::None, {}, Fx(50));
  const UnitStats& frozen = frame_.Entities().Get<UnitStats>(projectile);
  // The +30 % on a base of 1 gives 13/10; had the projectile read its shooter's live stats, the
  // +50 % added after the shot would have raised it.
  EXPECT_EQ(frozen.GetFinalValue(frame_, EStatType::Damage), Ratio(13, 10));
  const FixedPoint multiplier = frozen.GetFinalDamageMultiplier(frame_, EDamageRangeType::Range, EAbilityType::BasicAttack);
  ASSERT_GT(FlyToArrival(projectile), 0);
  EXPECT_EQ(Pending(target), std::vector<FixedPoint>{multiplier * Fx(10)}) << "the later buff does not reach the hit";
}

}  // namespace
}  // namespace sim::testing
