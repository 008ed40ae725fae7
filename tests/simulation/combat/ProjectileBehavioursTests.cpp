#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// A configuration node of fixed-point keys, the same at every level.
class Keys : public IConfiguration {
 public:
  explicit Keys(std::map<std::string, FixedPoint> values) : values_(std::move(values)) {}
  bool TryGetValue(std::string_view key, std::int32_t, FixedPoint& value) const override {
    const auto found = values_.find(std::string(key));
    if (found == values_.end()) return false;
    value = found->second;
    return true;
  }
  bool TryGetValue(std::string_view, std::int32_t, bool&) const override { return false; }
  bool TryGetValue(std::string_view, const IConfiguration*&) const override { return false; }
  bool TryGetValue(std::string_view, std::int32_t, std::int16_t&) const override { return false; }
  bool TryGetValue(const Utf8String24&, const IConfiguration*&) const override { return false; }
  bool TryGetValue(std::string_view key, std::int32_t level, std::uint16_t& value) const override {
    FixedPoint fixed{};
    if (!TryGetValue(key, level, fixed)) return false;
    value = static_cast<std::uint16_t>(fixed.AsInt());
    return true;
  }
  bool TryGetValue(std::string_view, std::int32_t, EDamageType&) const override { return false; }
  bool TryGetValue(std::string_view, std::int32_t, EAbilityType&) const override { return false; }
  bool TryGetStringArray(std::string_view, std::span<const std::string>&) const override { return false; }

 private:
  std::map<std::string, FixedPoint> values_;
};

constexpr lockstep::AssetId EnemiesInReach{4401};

class ProjectileBehaviourTest : public CombatTest {
 protected:
  ProjectileBehaviourTest() {
    auto definition = std::make_unique<TargetingDefinition>();
    definition->Id = EnemiesInReach;
    definition->Targeting.RangeType = ERangeType::FiniteRange;
    definition->Targeting.Alliance = ETargetAlliance::Enemy;
    definition->Targeting.Range = Fx(20);
    definition->Targeting.MaxTargetCount = 8;
    assets_.Add(std::move(definition));
  }

  EntityHandle Shooter() {
    const EntityHandle shooter = Caster({});
    frame_.Entities().AddOrGet<UnitStats>(shooter).Initialize(frame_);
    return shooter;
  }

  static ProjectileSettings Settings(const ProjectileBehaviour& behaviour) {
    ProjectileSettings settings{};
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    settings.Movement.Default()->Speed = Fx(3);
    settings.Behaviour = behaviour;
    return settings;
  }

  static TargetingSettings Enemies(FixedPoint range) {
    TargetingSettings targeting{};
    std::memset(static_cast<void*>(&targeting), 0, sizeof targeting);
    targeting.RangeType = ERangeType::FiniteRange;
    targeting.Alliance = ETargetAlliance::Enemy;
    targeting.Range = range;
    targeting.MaxTargetCount = 1;
    return targeting;
  }

  // Fires from the shooter at the target with the settings' behaviour initialised as an attack's
  // would be; the attack's settings are freed again, as their owner would.
  EntityHandle Fire(EntityHandle shooter, EntityHandle target, ProjectileSettings settings, FixedPoint damage,
                    const IConfiguration* configuration = nullptr, TargetingSettings targeting = Enemies(Fx(10))) {
    ProjectileUtils::InitializeSettings(frame_, settings, shooter);
    if (configuration != nullptr) {
      ProjectileBehaviours::Configure(frame_, settings.Behaviour, shooter, *configuration, 1, 1);
    }
    const TargetPosition from = CreateTargetPosition(frame_, shooter, EAttachPoint::Floor, FixedVector3{});
    const TargetPosition to = CreateTargetPosition(frame_, target, EAttachPoint::Floor, FixedVector3{});
    const auto effects = DamageList(damage);
    const EntityHandle projectile =
        ProjectileUtils::SpawnProjectile(frame_, settings, Player0, from, to, shooter, 1, 1, effects, targeting, 0);
    TargetEffectUtils::DeinitializeList(frame_, effects);
    ProjectileUtils::DeinitializeSettings(frame_, settings);
    return projectile;
  }

  // Every projectile by entity index.
  std::vector<EntityHandle> Projectiles() {
    std::vector<EntityHandle> found;
    frame_.Entities().ForEach<Projectile>([&](EntityHandle entity, Projectile&) { found.push_back(entity); });
    std::sort(found.begin(), found.end(), [](EntityHandle a, EntityHandle b) { return a.Index < b.Index; });
    return found;
  }

  // Runs the projectile system for `ticks` ticks.
  void Run(std::int32_t ticks) {
    ProjectileSystem system;
    for (std::int32_t i = 0; i < ticks; ++i) {
      system.Update(frame_);
      frame_.Entities().DestroyPending();
    }
  }

  ProjectileBehaviour Cluster(EClusterSpawnType type, FixedPoint count) {
    ProjectileBehaviour behaviour{};
    std::memset(static_cast<void*>(&behaviour), 0, sizeof behaviour);
    auto& cluster = *behaviour.Cluster();
    cluster.ClusterSpawnType = type;
    cluster.SpawnCount = count;
    cluster.TimeToSpawn = Ratio(1, 2);
    MovementBehavior movement{};
    std::memset(static_cast<void*>(&movement), 0, sizeof movement);
    movement.Default()->Speed = Ratio(7, 2);
    cluster.ClusterMovement = frame_.Heap().AllocateList<MovementBehavior>(1);
    frame_.Heap().ResolveList(cluster.ClusterMovement).Add(movement);
    return behaviour;
  }
};

// The release comes on the first update for SpawnOnBirth, once TimeToSpawn has run down for
// SpawnOnTime (0.5 s of 1/60 s ticks, each truncated, so on the 31st) and on the update after the
// hit for SpawnOnHit (the flight of 2 units at 3 a second lands on the 41st).
TEST_F(ProjectileBehaviourTest, AClusterIsReleasedOnceAtItsMomentWithCeilSpawnCountSubProjectiles) {
  struct Case {
    const char* Name;
    EClusterSpawnType Type;
    FixedPoint Count;
    std::int32_t ReleaseTick;
    std::size_t Children;
  };
  const std::vector<Case> cases = {
      {"on birth", EClusterSpawnType::SpawnOnBirth, Fx(3), 1, 3},
      {"on time", EClusterSpawnType::SpawnOnTime, Fx(3), 31, 3},
      {"on hit", EClusterSpawnType::SpawnOnHit, Fx(3), 42, 3},
      {"a fractional count rounds up", EClusterSpawnType::SpawnOnBirth, Ratio(5, 2), 1, 3},
      {"a count of 0 spawns nothing", EClusterSpawnType::SpawnOnBirth, Fx(0), 1, 0},
  };
  for (const Case& c : cases) {
    const EntityHandle shooter = Shooter();
    const EntityHandle target = Creep(Player1, Fx(2), Fx(-1), Fx(1000));
    const std::size_t before = Projectiles().size();
    const EntityHandle parent = Fire(shooter, target, Settings(Cluster(c.Type, c.Count)), Fx(1));
    std::int32_t released = -1;
    for (std::int32_t tick = 1; tick <= 60 && released < 0; ++tick) {
      ProjectileUtils::Update(frame_, parent);
      if (frame_.Entities().Get<Projectile>(parent).Behaviour.TryCluster()->HasReachedClusterEvent) released = tick;
    }
    EXPECT_EQ(released, c.ReleaseTick) << c.Name;
    EXPECT_EQ(Projectiles().size() - before - 1, c.Children) << c.Name;
    for (const EntityHandle projectile : Projectiles()) frame_.Entities().DestroyInstantly(projectile);
  }
}

TEST_F(ProjectileBehaviourTest, ATimedClusterSpreadsItsSubProjectilesAlternatelyAroundTheAimPoint) {
  const EntityHandle shooter = Shooter();
  const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
  ProjectileBehaviour behaviour = Cluster(EClusterSpawnType::SpawnOnTime, Fx(3));
  behaviour.Cluster()->xOffset = Ratio(1, 5);
  behaviour.Cluster()->TimeToSpawn = FixedPoint::Zero();
  const EntityHandle parent = Fire(shooter, target, Settings(behaviour), Fx(1));
  const FixedVector3 aim = frame_.Entities().Get<Projectile>(parent).TargetPosition.LastKnownPosition;
  ProjectileUtils::Update(frame_, parent);
  std::vector<FixedPoint> xs;
  for (const EntityHandle child : Projectiles()) {
    if (child == parent) continue;
    const TargetPosition& aimed = frame_.Entities().Get<Projectile>(child).TargetPosition;
    EXPECT_EQ(aimed.Type, TargetPositionType::Position);
    EXPECT_EQ(frame_.Entities().Get<Projectile>(child).Behaviour.Field(), 0) << "sub-projectiles do not split again";
    const MovementBehavior_Default* flight = frame_.Entities().Get<Projectile>(child).Movement.TryDefault();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->Speed, Ratio(7, 2)) << "the cluster's own movement, not the parent's";
    xs.push_back(aimed.LastKnownPosition.X - aim.X);
  }
  EXPECT_EQ(xs, (std::vector<FixedPoint>{Ratio(1, 5), -Ratio(1, 5), Ratio(1, 5)}));
}

// Without multi-shot the search leaves out the parent's target and the last found target gets no
// sub-projectile (four found, three fired); with it all five are found and the cluster cycles
// through them until its count is fired. Returns the creeps aimed at, in the order fired, as
// ranks among the creeps the search found (it ranks equal candidates by entity index). Each case
// runs on a fresh frame so that new entities take increasing indices.
class ClusterTargetsTest : public ProjectileBehaviourTest {
 protected:
  std::vector<std::int32_t> AimedRanks(bool multiShot) {
    const EntityHandle shooter = Shooter();
    std::vector<EntityHandle> creeps;
    for (std::int32_t i = 0; i < 5; ++i) creeps.push_back(Creep(Player1, Fx(2 + i), Fx(-1)));
    ProjectileBehaviour behaviour = Cluster(EClusterSpawnType::SpawnOnBirth, Fx(10));
    behaviour.Cluster()->HasDifferentTargets = true;
    behaviour.Cluster()->EnableMultiShot = multiShot;
    behaviour.Cluster()->TargetingDefinition = AssetRefTargetingDefinition{EnemiesInReach};
    const EntityHandle parent = Fire(shooter, creeps[0], Settings(behaviour), Fx(1));
    ProjectileUtils::Update(frame_, parent);
    std::vector<EntityHandle> ranked = creeps;
    std::sort(ranked.begin(), ranked.end(), [](EntityHandle a, EntityHandle b) { return a.Index < b.Index; });
    if (!multiShot) ranked.erase(std::find(ranked.begin(), ranked.end(), creeps[0]));
    std::vector<std::int32_t> aimed;
    for (const EntityHandle child : Projectiles()) {
      if (child == parent) continue;
      const EntityHandle at = frame_.Entities().Get<Projectile>(child).TargetPosition.Target;
      aimed.push_back(static_cast<std::int32_t>(std::find(ranked.begin(), ranked.end(), at) - ranked.begin()));
    }
    return aimed;
  }
};

TEST_F(ClusterTargetsTest, WithoutMultiShotTheLastFoundTargetGetsNone) {
  EXPECT_EQ(AimedRanks(false), (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(ClusterTargetsTest, WithMultiShotTheTargetsTakeTurnsUntilTheCountIsFired) {
  EXPECT_EQ(AimedRanks(true), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
}

// A "clusterRange" configured on the attack's settings stays there: the projectile's copy
// rebuilds its search from the targeting asset.
TEST_F(ProjectileBehaviourTest, TheConfiguredClusterRangeDoesNotReachTheFiredProjectile) {
  const EntityHandle shooter = Shooter();
  const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
  ProjectileBehaviour behaviour = Cluster(EClusterSpawnType::SpawnOnHit, Fx(2));
  behaviour.Cluster()->HasDifferentTargets = true;
  behaviour.Cluster()->TargetingDefinition = AssetRefTargetingDefinition{EnemiesInReach};
  const Keys keys({{"clusterRange", Fx(3)}, {"clusterCount", Fx(5)}});
  const EntityHandle parent = Fire(shooter, target, Settings(behaviour), Fx(1), &keys);
  const ProjectileBehaviour_Cluster& fired = *frame_.Entities().Get<Projectile>(parent).Behaviour.TryCluster();
  EXPECT_EQ(fired.Targeting.Range, Fx(20));
  EXPECT_EQ(fired.SpawnCount, Fx(5)) << "the count is configured on the settings and copied";
}

// Firing and ending cluster projectiles again and again leaves the frame heap where the first
// round left it: every list the kind allocates or receives is freed.
TEST_F(ProjectileBehaviourTest, AClusterFreesWhatItAllocates) {
  const EntityHandle shooter = Shooter();
  const EntityHandle target = Creep(Player1, Fx(2), Fx(-1), Fx(100000));
  auto effects = std::make_unique<TargetEffectList>();
  effects->Id = lockstep::AssetId{4402};
  TargetEffect_Prototype damage;
  damage.Tag = "DAMAGE";
  damage.Damage.MinDamage = Fx(1);
  damage.Damage.MaxDamage = Fx(1);
  effects->List.push_back(damage);
  assets_.Add(std::move(effects));
  const auto round = [&] {
    ProjectileBehaviour behaviour = Cluster(EClusterSpawnType::SpawnOnBirth, Fx(2));
    auto& cluster = *behaviour.Cluster();
    cluster.HasDifferentTargets = true;
    cluster.TargetingDefinition = AssetRefTargetingDefinition{EnemiesInReach};
    cluster.hasDifferentEffectsThanParent = true;
    cluster.TargetEffectsSettings = AssetRefTargetEffectList{lockstep::AssetId{4402}};
    const EntityHandle parent = Fire(shooter, target, Settings(behaviour), Fx(1));
    Run(1);
    ASSERT_TRUE(frame_.Entities().Exists(parent));
    for (const EntityHandle projectile : Projectiles()) frame_.Entities().DestroyInstantly(projectile);
  };
  round();
  const std::size_t settled = frame_.Heap().BytesInUse();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(frame_.Heap().BytesInUse(), settled);
}

// "ricochetCount" 2: the first projectile and two bounces hit three different creeps; the
// bounces carry the damage reduced once by a quarter, and the last does not bounce again.
TEST_F(ProjectileBehaviourTest, ARicochetChainHitsEachTargetOnceWithReducedBounces) {
  const EntityHandle shooter = Shooter();
  const EntityHandle first = Creep(Player1, Fx(2), Fx(-1), Fx(1000));
  const EntityHandle second = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  const EntityHandle third = Creep(Player1, Fx(4), Fx(-1), Fx(1000));
  ProjectileBehaviour behaviour{};
  std::memset(static_cast<void*>(&behaviour), 0, sizeof behaviour);
  behaviour.Ricochet()->Flags = Ricochet_Flags::ReduceDamage;
  const Keys keys({{"ricochetCount", Fx(2)}, {"ricochetRange", Fx(3)}, {"reduceDamagePercentage", Ratio(1, 4)}});
  const EntityHandle projectile = Fire(shooter, first, Settings(behaviour), Fx(100), &keys);
  EXPECT_EQ(frame_.Entities().Get<Projectile>(projectile).Behaviour.TryRicochet()->Count, 2);

  // Each projectile of the chain, in the order it appeared.
  std::vector<EntityHandle> seen{projectile};
  std::vector<std::uint8_t> chain{2};
  std::vector<FixedPoint> carried{Fx(100)};
  for (std::int32_t tick = 0; tick < 240; ++tick) {
    Run(1);
    for (const EntityHandle p : Projectiles()) {
      if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
      const Projectile& component = frame_.Entities().Get<Projectile>(p);
      seen.push_back(p);
      chain.push_back(component.Behaviour.TryRicochet()->Count);
      carried.push_back(frame_.Heap().ResolveList(component.TargetEffects).Get(0).TryDamage()->MaxDamage);
    }
  }
  EXPECT_TRUE(Projectiles().empty()) << "the chain has ended";
  EXPECT_EQ(chain, (std::vector<std::uint8_t>{2, 1, 0}));
  EXPECT_EQ(carried, (std::vector<FixedPoint>{Fx(100), Fx(75), Fx(75)}));
  for (const EntityHandle creep : {first, second, third}) {
    EXPECT_EQ(Pending(creep).size(), 1U) << "each creep is hit once";
  }
}

// A bounce waits for its SpawnDelay: a projectile whose life after the hit is shorter is gone
// before it may bounce.
TEST_F(ProjectileBehaviourTest, ARicochetDestroyedBeforeItsDelayDoesNotBounce) {
  const EntityHandle shooter = Shooter();
  const EntityHandle first = Creep(Player1, Fx(2), Fx(-1), Fx(1000));
  const EntityHandle second = Creep(Player1, Fx(3), Fx(-1), Fx(1000));
  ProjectileBehaviour behaviour{};
  std::memset(static_cast<void*>(&behaviour), 0, sizeof behaviour);
  behaviour.Ricochet()->SpawnDelay = Fx(1);
  const Keys keys({{"ricochetCount", Fx(2)}, {"ricochetRange", Fx(3)}});
  const EntityHandle projectile = Fire(shooter, first, Settings(behaviour), Fx(10), &keys);
  frame_.Entities().AddOrGet<Particle>(projectile).CustomTTLAfterProjectileArrives = Ratio(1, 5);
  Run(240);
  EXPECT_TRUE(Projectiles().empty());
  EXPECT_EQ(Pending(first).size(), 1U);
  EXPECT_TRUE(Pending(second).empty());
}

// Seeking: a destroyed target is replaced by the best living one; with none left the projectile
// goes on to where its target was last seen (here (2, -1)) and not to the board's origin.
TEST_F(ProjectileBehaviourTest, ASeekingProjectileRetargetsOrGoesOnToTheLastKnownPosition) {
  struct Case {
    const char* Name;
    bool OtherCreep;
    FixedVector3 Landing;
  };
  for (const Case& c : {Case{"another creep in reach", true, FixedVector3{Fx(3), Fx(-1), {}}},
                        Case{"nobody left", false, FixedVector3{Fx(2), Fx(-1), {}}}}) {
    const EntityHandle shooter = Shooter();
    const EntityHandle target = Creep(Player1, Fx(2), Fx(-1));
    const EntityHandle other = c.OtherCreep ? Creep(Player1, Fx(3), Fx(-1)) : EntityHandle::None;
    ProjectileBehaviour behaviour{};
    std::memset(static_cast<void*>(&behaviour), 0, sizeof behaviour);
    behaviour.SeekTarget()->KeepTargetOnTravel = true;
    const EntityHandle projectile = Fire(shooter, target, Settings(behaviour), Fx(7));
    Run(10);
    frame_.Entities().DestroyInstantly(target);
    std::int32_t tick = 0;
    for (; tick < 120 && !frame_.Entities().Get<Projectile>(projectile).HasReachedDestination; ++tick) {
      ProjectileUtils::Update(frame_, projectile);
    }
    EXPECT_EQ(frame_.Entities().Get<VeyTransform>(projectile).Position, c.Landing) << c.Name;
    if (c.OtherCreep) {
      EXPECT_EQ(Pending(other), std::vector<FixedPoint>{Fx(7)}) << c.Name;
      frame_.Entities().DestroyInstantly(other);
    }
    frame_.Entities().DestroyInstantly(projectile);
  }
}

// Without KeepTargetOnTravel the search runs every tick and the projectile follows the search's
// first choice (with no sort keys, the creep listed first); with it, a living target is kept.
TEST_F(ProjectileBehaviourTest, ASeekingProjectileKeepsItsTargetOnlyWhenAsked) {
  for (const bool keep : {false, true}) {
    const EntityHandle shooter = Shooter();
    const EntityHandle first = Creep(Player1, Fx(4), Fx(-1));
    const EntityHandle aimed = Creep(Player1, Fx(2), Fx(-1));
    ProjectileBehaviour behaviour{};
    std::memset(static_cast<void*>(&behaviour), 0, sizeof behaviour);
    behaviour.SeekTarget()->KeepTargetOnTravel = keep;
    static_cast<void>(Fire(shooter, aimed, Settings(behaviour), Fx(7)));
    Run(200);
    EXPECT_EQ(Pending(keep ? aimed : first), std::vector<FixedPoint>{Fx(7)}) << "keep " << keep;
    EXPECT_TRUE(Pending(keep ? first : aimed).empty()) << "keep " << keep;
    for (const EntityHandle entity : {shooter, first, aimed}) frame_.Entities().DestroyInstantly(entity);
  }
}

}  // namespace
}  // namespace sim::testing
