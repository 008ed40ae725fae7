/*
 * Follows a spawn from its start to the unit turning Idle, with its timer, signals, tower event,
 * authority, respawn and delay. Most tests run one tick less than TicksFor gives, check that
 * nothing has ended, then run the last tick and check the outcome. The counts come from the fixed
 * tick length, so they can be one higher than the duration in seconds suggests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/lifecycle/Spawn.h"
#include "simulation/targeting/SpawnDelay.h"
#include "tests/simulation/lifecycle/SpawnFixture.h"

namespace sim::testing::spawn {
namespace {

TEST_F(SpawnTest, ATimedSpawnCompletesOnceWhenItsTimeRunsOut) {
  struct Case {
    const char* Name;
    FixedPoint Duration;
    bool ProgressBar;
  };
  const Case cases[] = {
      {"progress bar", FixedPoint::FromRatio(1, 2), true},
      {"plain timer", FixedPoint::FromRatio(1, 10), false},
      {"zero duration", FixedPoint::Zero(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    recorder_->Log.clear();
    // Every case adds a unit to the same frame. Units of earlier cases are Done by then and send
    // no more signals, so the cleared Log holds just this unit's.
    const EntityHandle unit = NewUnit();
    Spawn& spawn = StartSpawn(unit, c.Duration, c.ProgressBar);
    EXPECT_EQ(spawn.State, c.ProgressBar ? SpawnState::SpawningProgressBar : SpawnState::Spawning);
    EXPECT_EQ(spawn.RemainingTime, c.Duration);
    // A zero duration counts as complete from the start, where a share of the time could not be
    // worked out.
    EXPECT_EQ(spawn.GetProgress(), c.Duration == FixedPoint::Zero() ? FixedPoint::OneValue() : FixedPoint::Zero());
    EXPECT_FALSE(spawn.CanMove());
    // For 0.5 s this is 16 and not 15: a tick is 2184 raw, 15 of them make 32760, and the duration
    // is 32768. A zero duration still takes one tick, so the loop below then does not run.
    const int ticks = TicksFor(c.Duration);
    const std::int32_t start = frame_.Number();
    for (int i = 1; i < ticks; ++i) Tick();
    EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning) << "one tick early";
    EXPECT_TRUE(recorder_->Log.empty());
    Tick();
    const std::int32_t done = start + ticks;
    // Both signals come in the same tick, spawn before completed.
    EXPECT_EQ(recorder_->Log, "spawn@" + std::to_string(done) + " completed@" + std::to_string(done) + " ");
    EXPECT_EQ(Get<Unit>(unit).State, UnitState::Idle);
    EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::Done);
    EXPECT_TRUE(Get<Spawn>(unit).IsDisabled);
    EXPECT_TRUE(Get<Spawn>(unit).CanMove());
    Tick();
    // The Log starts with "spawn@" at index 0, so a search from index 1 finds only a second one.
    EXPECT_EQ(recorder_->Log.find("spawn@", 1), std::string::npos) << "completes once";
  }
}

TEST_F(SpawnTest, ProgressIsTheShareOfTimeSpentAndADisabledSpawnHolds) {
  const EntityHandle unit = NewUnit();
  StartSpawn(unit, FixedPoint::FromInt(1), true);
  for (int i = 0; i < 15; ++i) Tick();
  // The raw value is compared because 15 ticks of 2184 take off 32760, slightly less than half a
  // second.
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime.Raw, FixedPoint::One - 15 * 2184);
  EXPECT_EQ(Get<Spawn>(unit).GetProgress(),
            FixedPoint::OneValue() - Get<Spawn>(unit).RemainingTime / FixedPoint::FromInt(1));
  Get<Spawn>(unit).Disable();
  // Sixty ticks would use up the rest of the time nearly four times over if the disabled spawn
  // still counted.
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime.Raw, FixedPoint::One - 15 * 2184);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning);
  Get<Spawn>(unit).Enable();
  // Counted from the time that is left, 32776 raw, which takes 16 more ticks; the disabled stretch
  // adds nothing.
  const int left = TicksFor(Get<Spawn>(unit).RemainingTime);
  for (int i = 1; i < left; ++i) Tick();
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning);
  Tick();
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Idle);
}

TEST_F(SpawnTest, ADyingUnitEndsItsSpawnWithoutBecomingIdle) {
  const EntityHandle unit = NewUnit();
  // Set before the spawn starts, so the spawn finds the unit already dying when its time runs out.
  // It still reaches Done, but sends neither signal and keeps the unit's state.
  Get<Unit>(unit).State = UnitState::Dying;
  StartSpawn(unit, FixedPoint::Zero(), false);
  Tick();
  EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::Done);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Dying);
  EXPECT_TRUE(recorder_->Log.empty());
}

TEST_F(SpawnTest, ATowerLeavesItsBuildTimeAndReportsItself) {
  const EntityHandle tower = NewUnit(EUnitType::Tower);
  frame_.Entities().AddOrGet<Owner>(tower).Player = lockstep::PlayerIndex::FromIndex(1);
  // As a bought tower starts it.
  lifecycle::Initialize(frame_, frame_.Entities().AddOrGet<Spawn>(tower), tower, Constants::TowersBuildTime,
                        {.showProgressBar = true, .hideChildren = true});
  const int ticks = TicksFor(Constants::TowersBuildTime);
  for (int i = 1; i < ticks; ++i) Tick();
  EXPECT_EQ(Get<Unit>(tower).State, UnitState::Spawning);
  EXPECT_TRUE(towersSpawned_.empty());
  Tick();
  EXPECT_EQ(Get<Unit>(tower).State, UnitState::Idle);
  EXPECT_EQ(towersSpawned_, (std::vector<EntityHandle>{tower}));

  // A plain unit raises no tower event.
  const EntityHandle creep = NewUnit();
  StartSpawn(creep, FixedPoint::Zero(), false);
  Tick();
  // The list is not cleared in between, so a size of 1 means that only the tower was reported.
  EXPECT_EQ(towersSpawned_.size(), 1u);
}

TEST_F(SpawnTest, AReleasedSpawnWithoutTimeLeftCompletesInTheSameTick) {
  const EntityHandle tower = Authority({});
  const EntityHandle soldier = NewUnit();
  Spawn& spawn = StartSpawn(soldier, FixedPoint::Zero(), false);
  spawn.SpawnAuthority = tower;
  // Restart, not the test, puts the spawn into SpawnRequested, because it now has an authority.
  lifecycle::Restart(frame_, spawn, soldier);
  ASSERT_EQ(Get<Spawn>(soldier).State, SpawnState::SpawnRequested);
  SetPerforming(tower, true, true);
  Tick();
  EXPECT_EQ(Get<Unit>(soldier).State, UnitState::Idle);
  // Release and completion share the first tick because no time is left. With time left, as in
  // ARequestedSpawnWaitsForTheAuthorityToPerformEnableSpawn, the unit stays in Spawning.
  EXPECT_EQ(recorder_->Log, "spawn@1 completed@1 ");
}

TEST_F(SpawnTest, ARespawnRestartsTheSpawn) {
  const EntityHandle unit = NewUnit();
  StartSpawn(unit, FixedPoint::FromRatio(1, 10), true);
  for (int i = 0; i < TicksFor(FixedPoint::FromRatio(1, 10)); ++i) Tick();
  ASSERT_EQ(Get<Spawn>(unit).State, SpawnState::Done);
  ASSERT_TRUE(Get<Spawn>(unit).IsDisabled);

  // As the respawn countdown ends: the unit comes back in Spawning.
  Get<Unit>(unit).State = UnitState::Respawning;
  // The signal alone restarts the spawn: it is enabled again, with its full duration and its
  // progress bar. The test sets the unit states around it, in place of the respawn countdown.
  frame_.Signals().OnRespawnTimeCompleted(unit);
  Get<Unit>(unit).State = UnitState::Spawning;
  EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::SpawningProgressBar);
  EXPECT_FALSE(Get<Spawn>(unit).IsDisabled);
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime, FixedPoint::FromRatio(1, 10));
  // Without this the "completed@" of the first spawn would satisfy the last check.
  recorder_->Log.clear();
  for (int i = 0; i < TicksFor(FixedPoint::FromRatio(1, 10)); ++i) Tick();
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Idle);
  EXPECT_NE(recorder_->Log.find("completed@"), std::string::npos);

  const EntityHandle bare = NewUnit();
  frame_.Signals().OnRespawnTimeCompleted(bare);
  EXPECT_FALSE(frame_.Entities().Has<Spawn>(bare)) << "a unit without Spawn is left alone";
}

TEST_F(SpawnTest, ASpawnDelayOfThreeTicksReleasesTheUnitDuringTheThirdUpdate) {
  const EntityHandle unit = NewUnit();
  AddAnimator(unit);
  Health& health = frame_.Entities().AddOrGet<Health>(unit);
  // Made vulnerable first, so that the invulnerability checked below comes from the delay.
  health.SetVulnerable();
  frame_.Entities().AddOrGet<TimeToLive>(unit).Initialize(FixedPoint::FromInt(5), FixedPoint::Zero(), true);
  StartSpawn(unit, FixedPoint::FromRatio(1, 10), true);
  // Called after the other components are in place, as it suspends the ones the unit already has:
  // spawn, animator, health and time to live.
  targeting::InitializeSpawnDelay(frame_, frame_.Entities().AddOrGet<SpawnDelay>(unit), unit, 3);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Respawning);
  EXPECT_TRUE(Get<Spawn>(unit).IsDisabled);
  EXPECT_TRUE(Get<Animator>(unit).IsDisabled);
  EXPECT_TRUE(Get<Health>(unit).IsInvulnerable());
  EXPECT_TRUE(Get<TimeToLive>(unit).isDisabled);

  // The delay goes from 3 to 2 to 1 here, and the third tick removes the component and undoes the
  // suspension.
  for (int update = 1; update <= 2; ++update) {
    Tick();
    SCOPED_TRACE(update);
    ASSERT_TRUE(frame_.Entities().Has<SpawnDelay>(unit));
    EXPECT_EQ(Get<SpawnDelay>(unit).Delay, 3 - update);
    EXPECT_EQ(Get<Unit>(unit).State, UnitState::Respawning);
    EXPECT_EQ(Get<Spawn>(unit).RemainingTime, FixedPoint::FromRatio(1, 10)) << "the spawn waits";
  }
  Tick();
  EXPECT_FALSE(frame_.Entities().Has<SpawnDelay>(unit));
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning);
  EXPECT_FALSE(Get<Spawn>(unit).IsDisabled);
  EXPECT_FALSE(Get<Animator>(unit).IsDisabled);
  EXPECT_FALSE(Get<Health>(unit).IsInvulnerable());
  EXPECT_FALSE(Get<TimeToLive>(unit).isDisabled);
  EXPECT_LT(Get<Spawn>(unit).RemainingTime, FixedPoint::FromRatio(1, 10))
      << "SpawnSystem runs after SpawnDelaySystem: the spawn starts in the release tick";
}

}  // namespace
}  // namespace sim::testing::spawn
