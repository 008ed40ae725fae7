// A soldier released by its tower's ability: its Target, targeting's, is enabled with it.
#include <gtest/gtest.h>

#include "simulation/lifecycle/Spawn.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/lifecycle/SpawnFixture.h"

namespace sim::testing::spawn {
namespace {

TEST_F(SpawnTest, ARequestedSpawnWaitsForTheAuthorityToPerformEnableSpawn) {
  // The test never gives the soldier a position itself, so finding it here at the end is the work
  // of the release.
  const FixedVector3 towerAt{FixedPoint::FromInt(3), FixedPoint::FromInt(-2), FixedPoint::FromInt(1)};
  const EntityHandle tower = Authority(towerAt);
  const EntityHandle soldier = NewUnit();
  AddAnimator(soldier);
  // Target and Selectable are disabled by hand, so that their enabled state at the end can only
  // come from the release. The Animator is left alone here, and starting the spawn is what
  // disables it.
  frame_.Entities().AddOrGet<Target>(soldier).IsDisabled = true;
  frame_.Entities().AddOrGet<Selectable>(soldier).IsDisabled = true;
  Spawn& spawn = StartSpawn(soldier, FixedPoint::FromRatio(1, 10), false);
  spawn.SpawnAuthority = tower;
  spawn.State = SpawnState::SpawnRequested;
  lifecycle::Restart(frame_, spawn, soldier);
  EXPECT_TRUE(EnableSpawnOf(tower).CastRequested) << "the authority is asked to cast";
  EXPECT_TRUE(Get<Animator>(soldier).IsDisabled);

  struct Step {
    const char* Name;
    bool Running;
    bool Performing;
  };
  // Each step misses at least one of the two conditions: the ability must be the running behaviour
  // and its perform count must have gone up.
  for (const Step& s : {Step{"idle authority", false, false}, Step{"running, not yet performing", true, false},
                        Step{"performing but not running it", false, true}}) {
    SCOPED_TRACE(s.Name);
    SetPerforming(tower, s.Running, s.Performing);
    // Five ticks are more than the four that 0.1 s takes at this rate, so a timer that ran by
    // mistake would have finished.
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Get<Spawn>(soldier).State, SpawnState::SpawnRequested);
    EXPECT_EQ(Get<Spawn>(soldier).RemainingTime, FixedPoint::FromRatio(1, 10)) << "the timer does not run";
    EXPECT_TRUE(Get<Animator>(soldier).IsDisabled);
  }

  // With both conditions met, a single tick has to do the whole release.
  SetPerforming(tower, true, true);
  Tick();
  EXPECT_EQ(Get<VeyTransform>(soldier).Position, towerAt) << "placed at the authority";
  EXPECT_FALSE(Get<Animator>(soldier).IsDisabled);
  EXPECT_FALSE(Get<Target>(soldier).IsDisabled);
  EXPECT_FALSE(Get<Selectable>(soldier).IsDisabled);
  EXPECT_EQ(Get<Spawn>(soldier).State, SpawnState::Done);
  EXPECT_EQ(Get<Unit>(soldier).State, UnitState::Spawning)
      << "straight to Done with time left: no completion (Update stands still in Done)";
}

}  // namespace
}  // namespace sim::testing::spawn
