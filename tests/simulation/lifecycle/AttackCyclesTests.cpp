#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/StoredProjectile.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

constexpr lockstep::AssetId ThrowAnimations{4501};
constexpr lockstep::AssetId RayAnimations{4502};

template <typename T>
T Zeroed() {
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof value);
  return value;
}

// Units with one special attack, stepped as the unit system steps a behaviour (its update, then
// its run), with the projectiles flying after them, one tick at a time.
class SpecialAttackTest : public CombatTest {
 protected:
  SpecialAttackTest() {
    // An attack animation of 0.5 s whose throw event comes at 0.2 s, and a ray's end animation.
    auto throwing = std::make_unique<AnimationSettings>();
    throwing->Id = ThrowAnimations;
    throwing->Type = AnimationSettingsType::Swf;
    Animation attack{};
    attack.Id = 1;
    attack.animationName = ANIMATION_NAME_ENUM::ABILITY1;
    attack.Duration = Ratio(1, 2);
    attack.Events.push_back(AnimationEvent{EAnimationEvent::Attack1, Ratio(1, 5)});
    throwing->animations.push_back(attack);
    Animation start = attack;
    start.Id = 3;
    start.animationName = ANIMATION_NAME_ENUM::STARTABILITY1;
    throwing->animations.push_back(start);
    Animation idle = attack;
    idle.Id = 2;
    idle.animationName = ANIMATION_NAME_ENUM::IDLE1;
    idle.Events.clear();
    throwing->animations.push_back(idle);
    assets_.Add(std::move(throwing));
    auto ray = std::make_unique<AnimationSettings>();
    ray->Id = RayAnimations;
    ray->Type = AnimationSettingsType::Swf;
    Animation end = idle;
    end.Id = 1;
    end.animationName = ANIMATION_NAME_ENUM::ENDABILITY1;
    end.Duration = Ratio(1, 10);
    ray->animations.push_back(end);
    assets_.Add(std::move(ray));
  }

  EntityHandle Attacker(UnitBehavior behaviour, bool withStock = false) {
    const EntityHandle entity = Caster({});
    frame_.Entities().AddOrGet<UnitStats>(entity).Initialize(frame_);
    if (withStock) frame_.Entities().AddOrGet<StoreProjectiles>(entity);
    lifecycle::Initialize(frame_, behaviour, entity);
    behaviour.SetId(1);
    frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(entity).Behaviors).Add(behaviour);
    return entity;
  }

  void Animate(EntityHandle entity, lockstep::AssetId settings) {
    const auto* asset = assets_.Get<AnimationSettings>(settings);
    frame_.Entities().AddOrGet<Animator>(entity).Initialize(frame_, entity, *asset);
  }

  UnitBehavior Behaviour(EntityHandle unit) {
    return frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(unit).Behaviors).Get(0);
  }
  void SetBehaviour(EntityHandle unit, const UnitBehavior& behaviour) {
    frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(unit).Behaviors).Set(0, behaviour);
  }

  // One tick: the attack's update and run, every animator, every projectile.
  bool Step(EntityHandle unit) {
    UnitBehavior behaviour = Behaviour(unit);
    lifecycle::Update(frame_, behaviour, Player0, unit);
    const bool running = lifecycle::Run(frame_, behaviour, Player0, unit, 1, 1);
    SetBehaviour(unit, behaviour);
    frame_.Entities().ForEach<Animator>([&](EntityHandle entity, Animator& animator) { animator.Update(frame_, entity); });
    ProjectileSystem projectiles;
    projectiles.Update(frame_);
    frame_.Entities().DestroyPending();
    return running;
  }

  std::int32_t ProjectileCount() { return frame_.Entities().Count<Projectile>(); }

  static TargetingSettings Enemies(FixedPoint range) {
    auto targeting = Zeroed<TargetingSettings>();
    targeting.RangeType = ERangeType::FiniteRange;
    targeting.Alliance = ETargetAlliance::Enemy;
    targeting.Range = range;
    targeting.MaxTargetCount = 1;
    return targeting;
  }

  static ProjectileSettings Flight(FixedPoint speed) {
    auto settings = Zeroed<ProjectileSettings>();
    settings.Movement.Default()->Speed = speed;
    return settings;
  }
};

// ---------------------------------------------------------------- returning projectile

class ReturningProjectileTest : public SpecialAttackTest {
 protected:
  UnitBehavior Returning(FixedPoint damage) {
    auto behaviour = Zeroed<UnitBehavior>();
    auto& a = *behaviour.ProjectileWithReturn();
    a.Animation = AnimationType::None;
    a.Cooldown = Fx(5);
    a.TargetingParams = Enemies(Fx(5));
    a.Projectile_Settings = ProjectileUtils::HoldSettings(frame_, Flight(Fx(6)));
    a.Projectile_SettingsOnReturn = frame_.Heap().AllocateList<ProjectileSettings>(1);
    frame_.Heap().ResolveList(a.Projectile_SettingsOnReturn).Add(Flight(Fx(6)));
    a.TargetEffects = DamageList(damage);
    return behaviour;
  }
  UnitBehavior_ProjectileWithReturn Attack(EntityHandle unit) { return *Behaviour(unit).TryProjectileWithReturn(); }
};

// Thrown at once (no animation, perform time 0) at the creep 3 units away: 6 units a second, it
// lands on the 31st tick; the return starts from the creep's point on the next update and flies
// back to where the unit stood, landing 30 ticks later; the cycle then ends.
TEST_F(ReturningProjectileTest, AThrowReturnsFromTheTargetToTheUnitAndEndsTheCycle) {
  const EntityHandle unit = Attacker(Returning(Fx(8)));
  const EntityHandle creep = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  std::vector<std::pair<std::int32_t, ProjectileWithReturnState>> changes;
  ProjectileWithReturnState last = Attack(unit).RunState;
  EntityHandle returning = EntityHandle::None;
  std::int32_t idleAt = -1;
  for (std::int32_t tick = 1; tick <= 90 && idleAt < 0; ++tick) {
    Step(unit);
    const UnitBehavior_ProjectileWithReturn a = Attack(unit);
    if (a.RunState != last) changes.emplace_back(tick, a.RunState);
    if (a.RunState == ProjectileWithReturnState::Returning && !returning.IsValid()) returning = a.Projectile;
    last = a.RunState;
    if (a.State == AbilityState::Idle && a.PerformCount == 1) idleAt = tick;
  }
  using S = ProjectileWithReturnState;
  EXPECT_EQ(changes, (std::vector<std::pair<std::int32_t, S>>{
                         {1, S::Traveling}, {32, S::Returning}, {63, S::HasReturned}}));
  EXPECT_EQ(idleAt, 63);
  EXPECT_EQ(Pending(creep), std::vector<FixedPoint>{Fx(8)});
  EXPECT_EQ(Attack(unit).RemainingCooldown > FixedPoint::Zero(), true) << "the cooldown restarted at the throw";
}

// With animations the throw waits for the start animation (0.5 s) and then for the attack
// animation's event at 0.2 s: the attack animation is started once per cycle, so its clock runs up
// to the event instead of restarting at every run.
TEST_F(ReturningProjectileTest, TheThrowComesAtTheAttackAnimationsEvent) {
  UnitBehavior behaviour = Returning(Fx(1));
  behaviour.ProjectileWithReturn()->Animation = AnimationType::Ability1;
  const EntityHandle unit = Attacker(behaviour);
  Animate(unit, ThrowAnimations);
  Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  std::int32_t thrownAt = -1;
  for (std::int32_t tick = 1; tick <= 60 && thrownAt < 0; ++tick) {
    Step(unit);
    if (Attack(unit).RunState == ProjectileWithReturnState::Traveling) thrownAt = tick;
  }
  EXPECT_EQ(thrownAt, 44);
}

// The thrown projectile waits on the target while it carries the awaited modifier; the return
// comes on the first update after the modifier has gone.
TEST_F(ReturningProjectileTest, TheReturnWaitsUntilTheAwaitedModifierHasLeftTheTarget) {
  UnitBehavior behaviour = Returning(Fx(1));
  behaviour.ProjectileWithReturn()->WaitUntilModifierRemoved = true;
  behaviour.ProjectileWithReturn()->WaitUntilModifierRemovedId = Utf8String16::FromString("held");
  const EntityHandle unit = Attacker(behaviour);
  const EntityHandle creep = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  ModifierUtils::Initialize(frame_, frame_.Entities().AddOrGet<Modifiers>(creep));
  ASSERT_TRUE(ModifierUtils::AddModifier(frame_, unit, creep, Utf8String24::FromString("held"), {}, {}, {}, {},
                                         ModifierTappableSettings{}, Player0, ModifierFlags{}));
  for (std::int32_t tick = 0; tick < 40; ++tick) Step(unit);
  EXPECT_EQ(Attack(unit).RunState, ProjectileWithReturnState::TargetReached);
  ModifierUtils::RemoveModifierByID(frame_, creep, Utf8String24::FromString("held"));
  Step(unit);
  EXPECT_EQ(Attack(unit).RunState, ProjectileWithReturnState::Returning);
}

// A stun while the throw flies cancels it: the thrown projectile is destroyed at once.
TEST_F(ReturningProjectileTest, AStunCancelsTheFlightAndDestroysTheThrownProjectile) {
  const EntityHandle unit = Attacker(Returning(Fx(1)));
  Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  for (std::int32_t tick = 0; tick < 5; ++tick) Step(unit);
  const EntityHandle thrown = Attack(unit).Projectile;
  ASSERT_TRUE(frame_.Entities().Exists(thrown));
  lifecycle::SetStunned(frame_, frame_.Entities().Get<Unit>(unit), unit, true);
  Step(unit);
  EXPECT_FALSE(frame_.Entities().Exists(thrown));
  EXPECT_EQ(Attack(unit).RunState, ProjectileWithReturnState::None);
  EXPECT_EQ(Attack(unit).State, AbilityState::Idle) << "no end animation: the cycle ends at once";
}

// A returning projectile destroyed by another part before it was seen to arrive counts as
// returned: the cycle ends instead of waiting for it forever, and a later stun does not destroy
// it a second time.
TEST_F(ReturningProjectileTest, AReturningProjectileThatIsAlreadyGoneEndsTheCycle) {
  const EntityHandle unit = Attacker(Returning(Fx(1)));
  Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  for (std::int32_t tick = 0; tick < 40; ++tick) Step(unit);
  ASSERT_EQ(Attack(unit).RunState, ProjectileWithReturnState::Returning);
  const EntityHandle returning = Attack(unit).Projectile;
  frame_.Entities().DestroyInstantly(returning);
  const EntityHandle reused = frame_.Entities().Create();
  Step(unit);
  EXPECT_EQ(Attack(unit).RunState, ProjectileWithReturnState::HasReturned);
  lifecycle::SetStunned(frame_, frame_.Entities().Get<Unit>(unit), unit, true);
  Step(unit);
  EXPECT_TRUE(frame_.Entities().Exists(reused)) << "the gone projectile's slot is someone else's now";
  EXPECT_EQ(Attack(unit).State, AbilityState::Idle);
}

// The return flight's settings live out of line: the attack keeps the ones it was given, a record
// made without them gets zeroed ones when initialised, and deinitialising frees them.
TEST_F(ReturningProjectileTest, TheReturnSettingsAreOwnedFromInitializeToDeinitialize) {
  auto bare = Zeroed<UnitBehavior>();
  bare.ProjectileWithReturn()->TargetingParams = Enemies(Fx(5));
  const struct {
    const char* name;
    UnitBehavior behaviour;
    FixedPoint speed;
  } cases[] = {{"given", Returning(Fx(1)), Fx(6)}, {"made without", bare, FixedPoint::Zero()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityHandle unit = Attacker(c.behaviour);
    UnitBehavior behaviour = Behaviour(unit);
    const auto onReturn = behaviour.TryProjectileWithReturn()->Projectile_SettingsOnReturn;
    ASSERT_EQ(frame_.Heap().ResolveList(onReturn).Count(), 1);
    const ProjectileSettings settings = frame_.Heap().ResolveList(onReturn)[0];
    EXPECT_EQ(settings.Movement.TryDefault() != nullptr, c.speed != FixedPoint::Zero());
    if (settings.Movement.TryDefault() != nullptr) {
      EXPECT_EQ(settings.Movement.TryDefault()->Speed, c.speed);
    }
    lifecycle::Deinitialize(frame_, behaviour);
    EXPECT_FALSE(frame_.Heap().Holds(onReturn));
  }
}

// ---------------------------------------------------------------- stored projectiles

class StoredProjectileTest : public SpecialAttackTest {
 protected:
  UnitBehavior Storing(std::int32_t maxProjectiles) {
    auto behaviour = Zeroed<UnitBehavior>();
    auto& a = *behaviour.StoreProjectiles();
    a.Animation = AnimationType::None;
    a.Cooldown = Ratio(1, 2);
    a.PerformTime = Ratio(1, 10);
    a.MaxProjectiles = maxProjectiles;
    a.TargetType = EAbilityTargetType::Ranged;
    a.TargetingParams = Enemies(Fx(5));
    auto bolt = Zeroed<ProjectileSettings>();
    bolt.Movement.Bolt()->Speed = Fx(4);
    bolt.Movement.Bolt()->Acceleration = Fx(2);
    a.Projectile_Settings = ProjectileUtils::HoldSettings(frame_, bolt);
    a.TargetEffects = DamageList(Fx(5));
    a.ChanceTargetEffect = DamageList(Fx(50));
    a.EnergyBallList = frame_.Heap().AllocateList<EnergyBall>(4);
    for (std::int32_t i = 0; i < 4; ++i) {
      auto ball = Zeroed<EnergyBall>();
      ball.Offset = FixedVector3{Fx(i) - Fx(1), Ratio(1, 2), Fx(1)};
      frame_.Heap().ResolveList(a.EnergyBallList).Add(ball);
    }
    return behaviour;
  }
  UnitBehavior_StoreProjectiles Attack(EntityHandle unit) { return *Behaviour(unit).TryStoreProjectiles(); }
  std::vector<EntityHandle> Stock(EntityHandle unit) {
    std::vector<EntityHandle> stock;
    const auto list = frame_.Entities().Get<StoreProjectiles>(unit).Projectiles;
    lockstep::FrameList<EntityHandle> view;
    if (!frame_.Heap().TryResolve(list, view)) return stock;
    for (std::int32_t i = 0; i < view.Count(); ++i) stock.push_back(view.Get(i));
    return stock;
  }
};

// With nobody in range one ball is stored per cycle, each 0.1 s into a cycle that starts once the
// 0.5 s cooldown has run out; a full stock stores nothing more.
TEST_F(StoredProjectileTest, WithoutEnemiesTheStockFillsOneBallPerCycleAndStops) {
  const EntityHandle unit = Attacker(Storing(3), true);
  std::vector<std::int32_t> storedAt;
  std::int32_t stored = 0;
  for (std::int32_t tick = 1; tick <= 200; ++tick) {
    Step(unit);
    if (Attack(unit).CurrentProjectileCount != stored) {
      stored = Attack(unit).CurrentProjectileCount;
      storedAt.push_back(tick);
    }
  }
  EXPECT_EQ(storedAt, (std::vector<std::int32_t>{8, 46, 84}));
  ASSERT_EQ(Stock(unit).size(), 3U);
  for (const EntityHandle ball : Stock(unit)) {
    const Projectile& projectile = frame_.Entities().Get<Projectile>(ball);
    EXPECT_TRUE(projectile.hitDisabled) << "a stored ball cannot hit";
    EXPECT_TRUE(projectile.SourceEntity == unit);
  }
}

// An enemy in range releases the whole stock at it: the second and third balls get twice the
// authored acceleration divided by their place, the stock list is emptied and every ball hits.
TEST_F(StoredProjectileTest, AnEnemyInRangeReleasesTheStockAtItsFirstTarget) {
  const EntityHandle unit = Attacker(Storing(3), true);
  for (std::int32_t tick = 0; tick < 100; ++tick) Step(unit);
  const std::vector<EntityHandle> balls = Stock(unit);
  ASSERT_EQ(balls.size(), 3U);
  const EntityHandle creep = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  std::int32_t tick = 0;
  while (Attack(unit).CurrentProjectileCount > 0 && tick++ < 60) Step(unit);
  ASSERT_EQ(Attack(unit).CurrentProjectileCount, 0);
  EXPECT_TRUE(Stock(unit).empty());
  std::vector<FixedPoint> accelerations;
  for (const EntityHandle ball : balls) {
    const Projectile& projectile = frame_.Entities().Get<Projectile>(ball);
    EXPECT_FALSE(projectile.hitDisabled);
    EXPECT_TRUE(projectile.TargetPosition.Target == creep);
    accelerations.push_back(projectile.Movement.TryBolt()->Acceleration);
  }
  EXPECT_EQ(accelerations, (std::vector<FixedPoint>{Fx(2), Fx(4), Fx(2)}));
  std::vector<bool> hit(balls.size(), false);
  for (std::int32_t i = 0; i < 60; ++i) {
    Step(unit);
    for (std::size_t b = 0; b < balls.size(); ++b) {
      const Projectile* projectile = frame_.Entities().TryGet<Projectile>(balls[b]);
      hit[b] = hit[b] || (projectile != nullptr && projectile->HasReachedDestination);
    }
  }
  EXPECT_EQ(hit, (std::vector<bool>{true, true, true}));
  EXPECT_GE(Pending(creep).size(), 3U);
}

// An empty stock fires one fresh projectile at the target; the explosion effects go with a chance
// of 1 and never with 0 (the draw is made either way).
TEST_F(StoredProjectileTest, AnEmptyStockFiresOneProjectileWithTheChosenEffects) {
  for (const auto& [chance, damage] : std::vector<std::pair<FixedPoint, FixedPoint>>{{Fx(1), Fx(50)}, {Fx(0), Fx(5)}}) {
    UnitBehavior behaviour = Storing(0);
    behaviour.StoreProjectiles()->Chance = chance;
    const EntityHandle unit = Attacker(behaviour, true);
    const EntityHandle creep = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
    for (std::int32_t tick = 0; tick < 60; ++tick) Step(unit);
    EXPECT_EQ(Pending(creep), std::vector<FixedPoint>{damage}) << "chance " << chance.AsInt();
    frame_.Entities().DestroyInstantly(creep);
    frame_.Entities().DestroyInstantly(unit);
  }
}

// The unit dies with two stored balls: both go and the stock list is freed. A release after the
// stock went with the unit skips the destroyed balls and fires a fresh projectile instead.
TEST_F(StoredProjectileTest, ADeathDestroysTheStockAndALaterReleaseSkipsIt) {
  const EntityHandle unit = Attacker(Storing(2), true);
  GiveHealth(unit, Fx(10));
  for (std::int32_t tick = 0; tick < 100; ++tick) Step(unit);
  const std::vector<EntityHandle> balls = Stock(unit);
  ASSERT_EQ(balls.size(), 2U);
  StoreProjectilesSystem system;
  system.OnDeath(frame_, unit, EntityHandle::None);
  frame_.Entities().DestroyPending();
  for (const EntityHandle ball : balls) EXPECT_FALSE(frame_.Entities().Exists(ball));
  EXPECT_TRUE(frame_.Entities().Get<StoreProjectiles>(unit).Projectiles.IsNone());
  const EntityHandle creep = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  for (std::int32_t tick = 0; tick < 60; ++tick) Step(unit);
  EXPECT_EQ(Pending(creep).size(), 1U) << "one fresh projectile, not the destroyed balls";
  EXPECT_EQ(Attack(unit).CurrentProjectileCount, 0);
}

// ---------------------------------------------------------------- following ray

class FollowingRayTest : public SpecialAttackTest {
 protected:
  UnitBehavior Rays(std::uint8_t maxTargets) {
    auto behaviour = Zeroed<UnitBehavior>();
    auto& a = *behaviour.RayFollow();
    a.Animation = AnimationType::Ability1;
    a.AnimatorSource = EAbilityAnimator::Self;
    a.Cooldown = Fx(10);
    a.TickTime = Ratio(1, 2);
    a.MultipleRayDamagePercentage = Fx(-30);
    a.TargetType = EAbilityTargetType::Ranged;
    a.TargetingParams = Enemies(Fx(4));
    a.TargetingParams.MaxTargetCount = maxTargets;
    auto looped = Zeroed<ProjectileSettings>();
    looped.Movement.AnimationOnTargetLooped();
    a.Projectile_Settings = ProjectileUtils::HoldSettings(frame_, looped);
    TargetEffect effect = Zeroed<TargetEffect>();
    effect.Damage()->MinDamage = Fx(10);
    effect.Damage()->MaxDamage = Fx(10);
    effect.Damage()->DamageType = EDamageType::True;
    effect.Damage()->AbilityType = EAbilityType::BasicAttack;
    a.TargetEffects = frame_.Heap().AllocateList<TargetEffect>(1);
    frame_.Heap().ResolveList(a.TargetEffects).Add(effect);
    return behaviour;
  }
  UnitBehavior_RayFollow Attack(EntityHandle unit) { return *Behaviour(unit).TryRayFollow(); }
  // A ray caster with a start animation, creeps at these x on its row, stepped past the cast
  // (the start animation's event at 0.2 s).
  EntityHandle CastAt(std::uint8_t maxTargets, const std::vector<std::int64_t>& xs, std::vector<EntityHandle>& creeps) {
    const EntityHandle unit = Attacker(Rays(maxTargets));
    Animate(unit, ThrowAnimations);
    for (const std::int64_t x : xs) creeps.push_back(Creep(Player1, Fx(x), Fx(-1), Fx(1000)));
    for (std::int32_t tick = 0; tick < 14; ++tick) Step(unit);
    return unit;
  }
  std::vector<EntityHandle> RayEntities(EntityHandle unit) {
    std::vector<EntityHandle> rays;
    lockstep::FrameList<Ray> list;
    if (!frame_.Heap().TryResolve(Attack(unit).RayList, list)) return rays;
    for (std::int32_t i = 0; i < list.Count(); ++i) rays.push_back(list.Get(i).Entity);
    return rays;
  }
};

// Two creeps, at most three rays: two rays, each applying its effects every half second with the
// unit's damage at 70 % while both live; after the pass the damage is back at 100 %.
TEST_F(FollowingRayTest, TwoRaysTickTheirEffectsWithTheMultipleRayDamage) {
  std::vector<EntityHandle> creeps;
  const EntityHandle unit = CastAt(3, {2, 3}, creeps);
  const EntityHandle first = creeps[0];
  const EntityHandle second = creeps[1];
  ASSERT_EQ(RayEntities(unit).size(), 2U) << "cast at the start animation's event";
  for (std::int32_t tick = 0; tick < 31; ++tick) Step(unit);
  const FixedPoint reduced = Pending(first).empty() ? FixedPoint::Zero() : Pending(first)[0];
  EXPECT_EQ(Pending(first).size(), 1U);
  EXPECT_EQ(Pending(second).size(), 1U);
  EXPECT_LT(reduced, Fx(10)) << "70 % of the damage while two rays exist";
  EXPECT_GT(reduced, Fx(6));
  EXPECT_EQ(frame_.Entities().Get<UnitStats>(unit).GetFinalValue(frame_, EStatType::Damage), Fx(1));
}

// A ray without an ENDABILITY1 animation whose target leaves the range still ends: it goes at
// once, and with no ray left the cycle ends.
TEST_F(FollowingRayTest, ARayWithoutAnEndAnimationEndsWhenItsTargetLeaves) {
  std::vector<EntityHandle> creeps;
  const EntityHandle unit = CastAt(1, {2}, creeps);
  const EntityHandle creep = creeps[0];
  const std::vector<EntityHandle> rays = RayEntities(unit);
  ASSERT_EQ(rays.size(), 1U);
  frame_.Entities().Get<VeyTransform>(creep).Position = FixedVector3{Fx(9), Fx(-1), {}};
  for (std::int32_t tick = 0; tick < 3; ++tick) Step(unit);
  EXPECT_FALSE(frame_.Entities().Exists(rays[0]));
  EXPECT_EQ(Attack(unit).State, AbilityState::Idle);
}

// A ray with its end animation plays it first and is removed once it has completed.
TEST_F(FollowingRayTest, ARayWithAnEndAnimationIsRemovedWhenItCompletes) {
  std::vector<EntityHandle> creeps;
  const EntityHandle unit = CastAt(1, {2}, creeps);
  const EntityHandle creep = creeps[0];
  const std::vector<EntityHandle> rays = RayEntities(unit);
  ASSERT_EQ(rays.size(), 1U);
  Animate(rays[0], RayAnimations);
  frame_.Entities().Get<VeyTransform>(creep).Position = FixedVector3{Fx(9), Fx(-1), {}};
  Step(unit);
  EXPECT_TRUE(frame_.Entities().Exists(rays[0])) << "its end animation plays";
  for (std::int32_t tick = 0; tick < 10; ++tick) Step(unit);
  EXPECT_FALSE(frame_.Entities().Exists(rays[0]));
  EXPECT_EQ(Attack(unit).State, AbilityState::Idle);
}

// A stun destroys every ray at once and the attack goes Idle.
TEST_F(FollowingRayTest, AStunDestroysEveryRayAtOnce) {
  std::vector<EntityHandle> creeps;
  const EntityHandle unit = CastAt(2, {2, 3}, creeps);
  const std::vector<EntityHandle> rays = RayEntities(unit);
  ASSERT_EQ(rays.size(), 2U);
  UnitBehavior behaviour = Behaviour(unit);
  lifecycle::OnStunned(frame_, behaviour, Player0, unit);
  SetBehaviour(unit, behaviour);
  for (const EntityHandle ray : rays) EXPECT_FALSE(frame_.Entities().Exists(ray));
  EXPECT_EQ(Attack(unit).State, AbilityState::Idle);
}

}  // namespace
}  // namespace sim::testing
