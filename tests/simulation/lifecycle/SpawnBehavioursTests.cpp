// The spawning behaviours, reached through the behaviour dispatch as a unit's list runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "simulation/core/Extensions.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/units/EntityExtensions.h"
#include "tests/simulation/combat/PathsFixture.h"

namespace sim::testing {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// Spawned units are recognised by this settings id, so the registered settings, the behaviours and
// Imps() must all use it.
constexpr AssetId Imp{601};

// Supplies a spawnable unit, builders for both spawner kinds and a creep to die. Tests that use
// DyingCreep or a portal call Paths first.
class SpawnBehavioursTest : public PathsCombatTest {
 protected:
  SpawnBehavioursTest() {
    // A fixed seed makes every run draw the same random numbers, and the fixed step of 1/60 lets
    // the waits below be counted in ticks.
    frame_.Globals().RngSession = lockstep::FrameRandom::FromSeed(5);
    frame_.Globals().DeltaTime = Ratio(1, 60);
    auto prefab = std::make_unique<EntityPrototypeAsset>();
    prefab->Id = AssetId{9201};
    prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<FollowPath_Prototype>());
    // The components are pushed in any order and sorted once, so a further one has to be pushed
    // above this line.
    SortByComponentTypeId(prefab->Components);
    assets_.Add(std::move(prefab));
    auto settings = std::make_unique<UnitSettings>();
    settings->Id = Imp;
    // Links the settings to the prefab registered above by number; both literals have to stay
    // equal.
    settings->Prefab = lockstep::EntityPrototypeRef{9201};
    assets_.Add(std::move(settings));
  }

  // Builds the behaviour without initialising it. The caller either runs lifecycle::Initialize or
  // sets the spawner's state by hand.
  static UnitBehavior SpawnOnDeath(FixedPoint offsetX, FixedPoint offsetY) {
    UnitBehavior behavior;
    // Clears the whole storage before a kind is chosen, so fields not set below, such as IsDeath
    // and RemainingTimeToWait, start at zero.
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    UnitBehaviorSpawnType_Unit& spawn = *behavior.SpawnOnDeath()->Field.Unit();
    spawn.Unit = AssetRefUnitSettings{Imp};
    spawn.Offset = {offsetX, offsetY};
    return behavior;
  }

  // A portal spawner of count imps on the tower, initialised.
  UnitBehavior Portal(SpawnEntityOnEnemyPortal_Flags flags, std::int32_t count, EntityHandle tower) {
    UnitBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    UnitBehavior_SpawnEntityOnEnemyPortal& portal = *behavior.SpawnEntityOnEnemyPortal();
    portal.Flags = flags;
    portal.Unit.Unit = AssetRefUnitSettings{Imp};
    portal.Unit.Count = count;
    // Initialised before it is returned, so a test can run the portal straight away.
    lifecycle::Initialize(frame_, behavior, tower);
    return behavior;
  }

  // A wave creep of player 1 walking nodes 1 -> 2 of the centre lane.
  EntityHandle DyingCreep() {
    // Reads paths_[0], so Paths must have been called before. The height of 2 lets a test see that
    // a spawn keeps the third coordinate.
    const EntityHandle creep = Creep(Player1, Fx(6), Fx(-5));
    frame_.Entities().AddOrGet<VeyTransform>(creep).Position = {Fx(6), Fx(-5), Fx(2)};
    FollowPath& follow = frame_.Entities().AddOrGet<FollowPath>(creep);
    follow.PathInstance = paths_[0];
    follow.SourceNode = 1;
    follow.TargetNode = 2;
    frame_.Entities().AddOrGet<WaveCreep>(creep).Type = WaveCreepType::Booster;
    return creep;
  }

  // Returns every imp in the store, including those from earlier rounds of a loop, so a looping
  // test has to compare against a count taken before.
  std::vector<EntityHandle> Imps() {
    std::vector<EntityHandle> imps;
    frame_.Entities().ForEach<Unit>([&](EntityHandle entity, Unit& unit) {
      if (unit.Settings.Id == Imp) imps.push_back(entity);
    });
    return imps;
  }
};

TEST_F(SpawnBehavioursTest, ADyingUnitWithoutDeathAnimationSpawnsInPlaceOnItsPath) {
  Paths({0});
  const EntityHandle creep = DyingCreep();
  UnitBehavior behavior = SpawnOnDeath(Ratio(1, 2), Fx(-1));
  lifecycle::Initialize(frame_, behavior, creep);
  lifecycle::OnDeath(frame_, behavior, creep);
  const std::vector<EntityHandle> imps = Imps();
  ASSERT_EQ(imps.size(), 1u);
  const EntityHandle imp = imps[0];
  auto& store = frame_.Entities();
  // The offset moves only the first two coordinates: 6 + 1/2 = 6.5 and -5 - 1 = -6, while the
  // height stays 2.
  EXPECT_EQ(store.Get<VeyTransform>(imp).Position, (FixedVector3{Fx(6) + Ratio(1, 2), Fx(-6), Fx(2)}));
  EXPECT_EQ(EntityExtensions::Owner(imp, frame_), Player1);
  EXPECT_EQ(store.Get<WaveCreep>(imp).Type, WaveCreepType::Booster) << "a wave creep of the same type";
  const FollowPath& follow = store.Get<FollowPath>(imp);
  // The imp takes over the creep's place on the path, between nodes 1 and 2, instead of starting
  // at the path's beginning.
  EXPECT_EQ(follow.PathInstance, paths_[0]);
  EXPECT_EQ(follow.SourceNode, 1);
  EXPECT_EQ(follow.TargetNode, 2);
  // The flag is set even though the spawn has already happened within OnDeath.
  EXPECT_TRUE(behavior.SpawnOnDeath()->IsDeath);
}

// The same through a real death: the unit's death walks its behaviour list, which now creates units.
TEST_F(SpawnBehavioursTest, AKilledUnitSpawnsThroughItsBehaviourList) {
  Paths({0});
  const EntityHandle creep = DyingCreep();
  Unit& unit = frame_.Entities().Get<Unit>(creep);
  unit.Level = 2;
  unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(2);
  UnitBehavior behavior = SpawnOnDeath(Fx(0), Fx(0));
  // Initialised before it is added, because the list stores a copy and later changes to the local
  // would not reach it.
  lifecycle::Initialize(frame_, behavior, creep);
  frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(creep).Behaviors).Add(behavior);
  EntityExtensions::KillOrDestroy(creep, frame_);
  const std::vector<EntityHandle> imps = Imps();
  ASSERT_EQ(imps.size(), 1u);
  EXPECT_EQ(frame_.Entities().Get<Unit>(imps[0]).Level, 2) << "at the dying unit's level";
  // Looked up through the creep after its death, so this also needs the killed unit to remain
  // readable in the store.
  const UnitBehavior stored = frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(creep).Behaviors)[0];
  EXPECT_TRUE(stored.TrySpawnOnDeath()->IsDeath) << "the list keeps the behaviour's new state";
}

// The waiting run after a death: each case is one spawner armed with a wait.
TEST_F(SpawnBehavioursTest, TheDeathSpawnWaitsItsTimeAndNotAfterTheExit) {
  Paths({0});
  struct Case {
    const char* Name;
    FixedPoint Wait;
    bool CompletedPath;
    bool Disabled;
    int TicksUntilSpawn;  // -1: never within the ticks run
  };
  // At 1/60 a tick, a wait of 3/60 is used up by the third run, and that same run spawns. Without
  // a wait the first run does.
  const Case cases[] = {
      {"no wait", Fx(0), false, false, 1},
      {"three ticks", Ratio(3, 60), false, false, 3},
      {"a creep that completed its path", Fx(0), true, false, -1},
      {"disarmed by a respawn", Fx(0), false, true, -1},
  };
  for (const Case& c : cases) {
    // Imps from earlier cases stay in the store, so a spawn shows as growth over this count.
    const std::size_t before = Imps().size();
    const EntityHandle creep = DyingCreep();
    UnitBehavior behavior = SpawnOnDeath(Fx(0), Fx(0));
    UnitBehavior_SpawnOnDeath& spawner = *behavior.SpawnOnDeath();
    // Arms the spawner directly instead of calling lifecycle::OnDeath, so the case tests only what
    // Run does with the remaining wait.
    spawner.IsDeath = true;
    spawner.RemainingTimeToWait = c.Wait;
    spawner.CompletedPath = c.CompletedPath;
    spawner.IsDisabled = c.Disabled;
    int spawnedAt = -1;
    // Five ticks outlast the longest wait of three, and the loop stops at the first spawn, so
    // spawnedAt holds the earliest tick.
    for (int tick = 1; tick <= 5 && spawnedAt < 0; ++tick) {
      const bool ran = lifecycle::Run(frame_, behavior, Player1, creep, 1, 1);
      if (Imps().size() > before) {
        spawnedAt = tick;
        EXPECT_TRUE(ran) << c.Name;
      }
    }
    EXPECT_EQ(spawnedAt, c.TicksUntilSpawn) << c.Name;
    // The creep is destroyed only along with its spawn; where nothing spawns it must still be
    // there.
    EXPECT_EQ(frame_.Entities().IsDestroyPending(creep), spawnedAt > 0) << c.Name << ": without an animator it goes";
  }
}

// A spawner on death that runs an ability holds it out of line: initialised with the behaviour,
// freed with it, the ability's own lists included.
TEST_F(SpawnBehavioursTest, ADeathSpawnersAbilityIsHeldAndFreedWithIt) {
  const EntityHandle creep = Creep(Player1, Fx(6), Fx(-5));
  // Measured after the creep exists, so the creep's own allocations do not enter the comparison at
  // the end.
  const std::size_t liveBefore = frame_.Heap().Measure().LiveBlockBytes;
  UnitBehavior behavior;
  std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
  (void)behavior.SpawnOnDeath()->Field.RunAbility();
  lifecycle::Initialize(frame_, behavior, creep);
  // The handle is copied out so that it can still be tested once Deinitialize has run on the
  // behaviour.
  const lockstep::ListPtr<UnitBehavior_Ability> held = behavior.SpawnOnDeath()->Field.RunAbility()->Ability;
  ASSERT_TRUE(frame_.Heap().Holds(held));
  // Taken by value, because a reference into the list would dangle once the list is freed, and
  // Targets is checked after that.
  const UnitBehavior_Ability ability = frame_.Heap().ResolveList(held)[0];
  EXPECT_TRUE(frame_.Heap().Holds(ability.Targets)) << "the ability is initialised";

  lifecycle::Deinitialize(frame_, behavior);
  EXPECT_FALSE(frame_.Heap().Holds(held));
  EXPECT_FALSE(frame_.Heap().Holds(ability.Targets));
  // The byte count also catches lists inside the ability that are not checked by name here.
  EXPECT_EQ(frame_.Heap().Measure().LiveBlockBytes, liveBefore) << "nothing else is left behind";
}

TEST_F(SpawnBehavioursTest, APortalWithAutocastDisabledSpawnsOncePerRequest) {
  Paths({0});
  const EntityHandle tower = Creep(Player0, Fx(0), Fx(3));
  UnitBehavior behavior = Portal(SpawnEntityOnEnemyPortal_Flags::AutocastDisabled, 2, tower);

  EXPECT_FALSE(lifecycle::Run(frame_, behavior, Player0, tower, 1, 1)) << "waits for a request";
  EXPECT_TRUE(Imps().empty());
  // TryRunNow makes the request and spawns within the same call, whereas the plain Run before it
  // returned false.
  EXPECT_TRUE(lifecycle::TryRunNow(frame_, behavior, Player0, tower, 1, 1));
  const std::vector<EntityHandle> imps = Imps();
  ASSERT_EQ(imps.size(), 2u);
  for (const EntityHandle imp : imps) {
    EXPECT_EQ(frame_.Entities().Get<FollowPath>(imp).PathInstance, paths_[0]) << "sent onto the portal's path";
    EXPECT_EQ(frame_.Entities().Get<Unit>(imp).Level, 1);
  }
  EXPECT_FALSE(lifecycle::Run(frame_, behavior, Player0, tower, 1, 1)) << "one spawn per request";
  EXPECT_TRUE(lifecycle::TryRunNow(frame_, behavior, Player0, tower, 1, 1));
  // Two imps from each of the two requests; the Run between them added none.
  EXPECT_EQ(Imps().size(), 4u);
  // The working list must be empty after each spawn yet still allocated; only Deinitialize gives
  // it up and zeroes the handle.
  EXPECT_EQ(frame_.Heap().ResolveList(behavior.SpawnEntityOnEnemyPortal()->TempTargetEffect).Count(), 0);
  lifecycle::Deinitialize(frame_, behavior);
  EXPECT_EQ(behavior.SpawnEntityOnEnemyPortal()->TempTargetEffect.Handle, 0u);
}

// Fault: a portal on a path kind the board lacks has no first node to read; it spawns nothing and
// stays armed.
TEST_F(SpawnBehavioursTest, APortalWithoutItsPathKindWaits) {
  Paths({0});  // no alternative path
  const EntityHandle tower = Creep(Player0, Fx(0), Fx(3));
  // The flag asks for the alternative path while only path kind 0 was laid, so the lookup finds no
  // path.
  UnitBehavior behavior = Portal(SpawnEntityOnEnemyPortal_Flags::SpawnOnAlternativePath, 1, tower);
  EXPECT_FALSE(lifecycle::Run(frame_, behavior, Player0, tower, 1, 1));
  EXPECT_TRUE(Imps().empty());
  // Still false, so the failed run has not been counted as a spawn.
  EXPECT_FALSE(behavior.SpawnEntityOnEnemyPortal()->EntitySpawned);
}

}  // namespace
}  // namespace sim::testing
