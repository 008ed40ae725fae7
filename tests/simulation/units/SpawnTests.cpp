/*
 * Runs units through their spawn phase tick by tick and checks when they become idle, what is
 * announced and what holds them back. The fixture steps a real frame with the delay system ahead
 * of the spawn system, followed by a recorder that logs the spawn signals with their frame number.
 * A spawn ends by its timer, or waits in a requested state until another entity performs the
 * enable_spawn ability. Expected times come from a helper that repeats the fixed-point countdown,
 * so tests can check the tick before completion as well as the tick itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Signals.h"
#include "simulation/units/SpawnDelaySystem.h"
#include "simulation/units/SpawnSystem.h"
#include "simulation/match/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// The spawn signals as "spawn@tick completed@tick ".
class SpawnRecorder : public ListedSystem, public ISignalOnSpawn, public ISignalOnSpawnCompleted {
 public:
  // Entries are compared as whole strings, including the space that ends each one.
  SpawnRecorder() : ListedSystem("SpawnRecorder", lockstep::SystemKind::SignalOnly) {}
  void OnSpawn(Frame& f, EntityHandle) override { Log += "spawn@" + std::to_string(f.Number()) + " "; }
  void OnSpawnCompleted(Frame& f, EntityHandle) override { Log += "completed@" + std::to_string(f.Number()) + " "; }
  std::string Log;
};

// SpawnDelaySystem and SpawnSystem in their list order at 30 ticks per second.
class SpawnTest : public ::testing::Test {
 protected:
  // One tick is 65536 / 30 = 2184 raw after truncation. Thirty ticks add up to 65520, 16 short of
  // a second, so a spawn of one second takes 31.
  static constexpr std::int32_t Rate = 30;

  SpawnTest() : context_(RuntimeConfig{}, Systems(), Rate), frame_(context_) {}

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    // The order matters: a unit released by SpawnDelaySystem is picked up by SpawnSystem within
    // the same tick.
    roots.push_back(std::make_unique<SpawnDelaySystem>());
    roots.push_back(std::make_unique<SpawnSystem>());
    auto recorder = std::make_unique<SpawnRecorder>();
    // Taken before the move. The context owns the recorder afterwards, and this pointer is
    // borrowed from it.
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  void Tick() {
    frame_.Step({}, true);
    // Events are dispatched after the step, up to the frame just reached. Tower events add up in
    // towersSpawned_ over the whole test, and the cast there rests on the kind check before it.
    frame_.Events().Dispatch(frame_.Number(), [&](std::int32_t kind, const lockstep::SimulationEvent& record) {
      if (kind == EventTowerSpawned::Id) towersSpawned_.push_back(static_cast<const EventTowerSpawned&>(record).tower);
    });
  }
  template <typename T>
  T& Get(EntityHandle entity) {
    return frame_.Entities().Get<T>(entity);
  }
  // Starts in Spawning, the state a finished spawn turns into Idle. A test that needs another
  // state sets it afterwards.
  EntityHandle NewUnit(EUnitType type = EUnitType::Unit) {
    const EntityHandle entity = frame_.Entities().Create();
    Unit& unit = frame_.Entities().AddOrGet<Unit>(entity);
    unit.State = UnitState::Spawning;
    unit.UnitType = type;
    frame_.Entities().AddOrGet<VeyTransform>(entity);
    return entity;
  }
  // Initialize sees the unit as it is at this point, and the component is looked up again for the
  // caller once it has run.
  Spawn& StartSpawn(EntityHandle entity, FixedPoint duration, bool progressBar) {
    Spawn& spawn = frame_.Entities().AddOrGet<Spawn>(entity);
    spawn.Initialize(frame_, entity, duration, progressBar, false, false, false);
    return Get<Spawn>(entity);
  }
  // A unit whose running behaviour is an enable_spawn ability, performing when asked.
  EntityHandle Authority(FixedVector3 position) {
    const EntityHandle entity = NewUnit(EUnitType::Tower);
    Get<VeyTransform>(entity).Position = position;
    UnitBehavior_Ability ability{};
    ability.Name = Utf8String16::FromString("enable_spawn");
    // Must equal the id that SetPerforming writes to RunningBehaviourId, or the ability would not
    // count as the running one.
    ability.Id = 1;
    Unit& unit = Get<Unit>(entity);
    unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(1);
    frame_.Heap().ResolveList(unit.Behaviors).Add(UnitBehavior::FromAbility(ability));
    return entity;
  }
  UnitBehavior_Ability EnableSpawnOf(EntityHandle authority) {
    // Returns a copy of the ability, so a test has to call this again to see a later change.
    return *frame_.Heap().ResolveList(Get<Unit>(authority).Behaviors)[0].Ability();
  }
  void SetPerforming(EntityHandle authority, bool running, bool performing) {
    Unit& unit = Get<Unit>(authority);
    // Running and performing are set apart so that tests can try one without the other. Running
    // means the unit's behaviour id is 1, the ability's own; performing means PerformCount has
    // moved past PreviousPerformCount, 1 against 0.
    unit.RunningBehaviourId = running ? 1 : 0;
    auto list = frame_.Heap().ResolveList(unit.Behaviors);
    // The entry is copied out, changed and put back with Set, so its other fields, such as a cast
    // request, are kept.
    UnitBehavior behaviour = list[0];
    behaviour.Ability()->PreviousPerformCount = 0;
    behaviour.Ability()->PerformCount = performing ? 1 : 0;
    list.Set(0, behaviour);
  }
  Animator& AddAnimator(EntityHandle entity) {
    Animator& animator = frame_.Entities().AddOrGet<Animator>(entity);
    animator.Alpha = FixedPoint::OneValue();
    return animator;
  }

  // Ticks of dt (raw 2184 at 30/s) until duration is used up: the smallest n with duration - n dt <= 0.
  static int TicksFor(FixedPoint duration) {
    // Truncation can cost an extra tick. For 1/2, raw 32768, fifteen ticks take 32760 and leave 8,
    // so the result is 16. For 1/10, raw 6553, three ticks leave 1, so it is 4. A zero duration
    // still gives 1, as the body runs once before the test.
    const FixedPoint dt = FixedPoint::FromRatio(1, Rate);
    int n = 0;
    do {
      duration -= dt;
      ++n;
    } while (duration > FixedPoint::Zero());
    return n;
  }

  // Has to stay declared before context_. Systems() fills it while context_ is being built;
  // declared later, its nullptr initialiser would run afterwards and wipe the pointer.
  SpawnRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
  std::vector<EntityHandle> towersSpawned_;
};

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
    const EntityHandle unit = NewUnit();
    Spawn& spawn = StartSpawn(unit, c.Duration, c.ProgressBar);
    EXPECT_EQ(spawn.State, c.ProgressBar ? SpawnState::SpawningProgressBar : SpawnState::Spawning);
    EXPECT_EQ(spawn.RemainingTime, c.Duration);
    // Zero duration has nothing to divide by and reads as full progress from the start, though the
    // unit still needs a tick to complete.
    EXPECT_EQ(spawn.GetProgress(), c.Duration == FixedPoint::Zero() ? FixedPoint::OneValue() : FixedPoint::Zero());
    EXPECT_FALSE(spawn.CanMove());
    const int ticks = TicksFor(c.Duration);
    const std::int32_t start = frame_.Number();
    // Stops one tick short: 15 for the progress bar, 3 for the plain timer and none for zero
    // duration.
    for (int i = 1; i < ticks; ++i) Tick();
    EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning) << "one tick early";
    EXPECT_TRUE(recorder_->Log.empty());
    Tick();
    const std::int32_t done = start + ticks;
    EXPECT_EQ(recorder_->Log, "spawn@" + std::to_string(done) + " completed@" + std::to_string(done) + " ");
    EXPECT_EQ(Get<Unit>(unit).State, UnitState::Idle);
    EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::Done);
    EXPECT_TRUE(Get<Spawn>(unit).IsDisabled);
    EXPECT_TRUE(Get<Spawn>(unit).CanMove());
    Tick();
    // The search starts at index 1 to step over the first entry, which begins at 0, so a hit would
    // be a second spawn.
    EXPECT_EQ(recorder_->Log.find("spawn@", 1), std::string::npos) << "completes once";
  }
}

TEST_F(SpawnTest, ProgressIsTheShareOfTimeSpentAndADisabledSpawnHolds) {
  const EntityHandle unit = NewUnit();
  StartSpawn(unit, FixedPoint::FromInt(1), true);
  for (int i = 0; i < 15; ++i) Tick();
  // Fifteen ticks take 32760 raw and leave 32776, so progress stands just under one half.
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime.Raw, FixedPoint::One - 15 * 2184);
  EXPECT_EQ(Get<Spawn>(unit).GetProgress(),
            FixedPoint::OneValue() - Get<Spawn>(unit).RemainingTime / FixedPoint::FromInt(1));
  Get<Spawn>(unit).Disable();
  // Sixty ticks are far more than the 16 still needed, so a countdown that ignored the disabling
  // would have finished.
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime.Raw, FixedPoint::One - 15 * 2184);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning);
  Get<Spawn>(unit).Enable();
  // The 32776 raw left need 16 more ticks, which makes 31 in total, the same as without the pause.
  const int left = TicksFor(Get<Spawn>(unit).RemainingTime);
  for (int i = 1; i < left; ++i) Tick();
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Spawning);
  Tick();
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Idle);
}

TEST_F(SpawnTest, ADyingUnitEndsItsSpawnWithoutBecomingIdle) {
  const EntityHandle unit = NewUnit();
  Get<Unit>(unit).State = UnitState::Dying;
  StartSpawn(unit, FixedPoint::Zero(), false);
  Tick();
  EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::Done);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Dying);
  // Neither signal is raised: the spawn closes itself, but to listeners the unit did not appear.
  EXPECT_TRUE(recorder_->Log.empty());
}

TEST_F(SpawnTest, ATowerLeavesItsBuildTimeAndReportsItself) {
  const EntityHandle tower = NewUnit(EUnitType::Tower);
  frame_.Entities().AddOrGet<Owner>(tower).Player = lockstep::PlayerIndex::FromIndex(1);
  // As a bought tower starts it.
  frame_.Entities().AddOrGet<Spawn>(tower).Initialize(frame_, tower, Constants::TowersBuildTime, true, true, false, false);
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
  // Still the one entry from the tower above, since the list is not cleared between ticks.
  EXPECT_EQ(towersSpawned_.size(), 1u);
}

TEST_F(SpawnTest, ARequestedSpawnWaitsForTheAuthorityToPerformEnableSpawn) {
  const FixedVector3 towerAt{FixedPoint::FromInt(3), FixedPoint::FromInt(-2), FixedPoint::FromInt(1)};
  const EntityHandle tower = Authority(towerAt);
  const EntityHandle soldier = NewUnit();
  AddAnimator(soldier);
  frame_.Entities().AddOrGet<Target>(soldier).IsDisabled = true;
  frame_.Entities().AddOrGet<Selectable>(soldier).IsDisabled = true;
  Spawn& spawn = StartSpawn(soldier, FixedPoint::FromRatio(1, 10), false);
  // The authority is assigned after Initialize, so Restart is what sends the cast request and
  // disables the animator. Target and Selectable were disabled by hand above, which leaves it to
  // the release to enable them.
  spawn.SpawnAuthority = tower;
  spawn.State = SpawnState::SpawnRequested;
  spawn.Restart(frame_, soldier);
  EXPECT_TRUE(EnableSpawnOf(tower).CastRequested) << "the authority is asked to cast";
  EXPECT_TRUE(Get<Animator>(soldier).IsDisabled);

  struct Step {
    const char* Name;
    bool Running;
    bool Performing;
  };
  for (const Step& s : {Step{"idle authority", false, false}, Step{"running, not yet performing", true, false},
                        Step{"performing but not running it", false, true}}) {
    SCOPED_TRACE(s.Name);
    SetPerforming(tower, s.Running, s.Performing);
    // Five ticks exceed the four that 1/10 of a second needs, so a timer running unnoticed would
    // have completed the spawn.
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Get<Spawn>(soldier).State, SpawnState::SpawnRequested);
    EXPECT_EQ(Get<Spawn>(soldier).RemainingTime, FixedPoint::FromRatio(1, 10)) << "the timer does not run";
    EXPECT_TRUE(Get<Animator>(soldier).IsDisabled);
  }

  // Both conditions hold for the first time. The next tick moves the soldier to the authority and
  // enables its components together.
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

TEST_F(SpawnTest, AReleasedSpawnWithoutTimeLeftCompletesInTheSameTick) {
  const EntityHandle tower = Authority({});
  const EntityHandle soldier = NewUnit();
  Spawn& spawn = StartSpawn(soldier, FixedPoint::Zero(), false);
  spawn.SpawnAuthority = tower;
  // With an authority set, Restart by itself moves the spawn to SpawnRequested; the state is not
  // assigned by hand here.
  spawn.Restart(frame_, soldier);
  ASSERT_EQ(Get<Spawn>(soldier).State, SpawnState::SpawnRequested);
  SetPerforming(tower, true, true);
  Tick();
  EXPECT_EQ(Get<Unit>(soldier).State, UnitState::Idle);
  // Frame 1 is the first tick of this test, so release and completion share it. The difference
  // from a release with time left is the zero duration, which lets the unit become Idle.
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
  // The signal arrives while the unit is still Respawning; the test moves it to Spawning only
  // afterwards. The restart must therefore not depend on the unit already being in its spawn
  // state.
  frame_.Signals().OnRespawnTimeCompleted(unit);
  Get<Unit>(unit).State = UnitState::Spawning;
  EXPECT_EQ(Get<Spawn>(unit).State, SpawnState::SpawningProgressBar);
  EXPECT_FALSE(Get<Spawn>(unit).IsDisabled);
  // The used-up timer is back at its full duration and the progress bar mode is kept, so the
  // second run takes four ticks like the first.
  EXPECT_EQ(Get<Spawn>(unit).RemainingTime, FixedPoint::FromRatio(1, 10));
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
  health.SetVulnerable();
  frame_.Entities().AddOrGet<TimeToLive>(unit).Initialize(FixedPoint::FromInt(5), FixedPoint::Zero(), true);
  StartSpawn(unit, FixedPoint::FromRatio(1, 10), true);
  // Added last, because Initialize suspends the components the unit already has: spawn, animator
  // and time to live are disabled and health is made invulnerable. The state checks below read
  // each of these, and the release has to undo them.
  frame_.Entities().AddOrGet<SpawnDelay>(unit).Initialize(frame_, unit, 3);
  EXPECT_EQ(Get<Unit>(unit).State, UnitState::Respawning);
  EXPECT_TRUE(Get<Spawn>(unit).IsDisabled);
  EXPECT_TRUE(Get<Animator>(unit).IsDisabled);
  EXPECT_TRUE(Get<Health>(unit).IsInvulnerable());
  EXPECT_TRUE(Get<TimeToLive>(unit).isDisabled);

  for (int update = 1; update <= 2; ++update) {
    Tick();
    SCOPED_TRACE(update);
    ASSERT_TRUE(frame_.Entities().Has<SpawnDelay>(unit));
    // The delay counts ticks, not seconds: it reads 2 and then 1. The third tick removes the
    // component instead of leaving it at 0.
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
  // The release tick already takes its share of the timer: raw 6553 less 2184 leaves 4369.
  EXPECT_LT(Get<Spawn>(unit).RemainingTime, FixedPoint::FromRatio(1, 10))
      << "SpawnSystem runs after SpawnDelaySystem: the spawn starts in the release tick";
}

}  // namespace
}  // namespace sim
