#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/Projectiles.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

// The rolls of a fresh frame's generator at probability 0.25, after one certain success.
constexpr const char* kSamplerRolls = "000001000010001000000100";
using lockstep::FixedPoint;

class AbilityTest : public CombatTest {};

TEST_F(AbilityTest, TheStartConditionCountsTargetsAgainstTheMinimumUnlessCrowdsDecide) {
  struct Case {
    const char* Why;
    bool HasMin;
    bool Crowds;
    std::uint8_t Min;
    std::int32_t Targets;
    FixedPoint Cooldown;
    bool Expected;
  };
  const std::vector<Case> cases = {
      {"no target", false, false, 0, 0, {}, false},
      {"a target, cooldown over", false, false, 0, 1, {}, true},
      {"a target, cooldown running", false, false, 0, 1, Ratio(1, 60), false},
      {"below the minimum", true, false, 3, 2, {}, false},
      {"at the minimum", true, false, 3, 3, {}, true},
      {"crowds apply their own minimum", true, true, 3, 2, {}, true},
      {"a minimum still needs a target", true, false, 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    UnitBehavior_Ability ability = BlankAbility();
    ability.TargetingParams.Flags = c.HasMin ? ETargetingFlags::HasMinTargetCount : ETargetingFlags{};
    ability.TargetingParams.UseCrowds = c.Crowds;
    ability.TargetingParams.MinTargetCount = c.Min;
    ability.RemainingCooldown = c.Cooldown;
    const auto targets = frame_.Heap().AllocateList<TargetPosition>(4);
    for (std::int32_t i = 0; i < c.Targets; ++i) frame_.Heap().ResolveList(targets).Add(TargetPosition{});
    EXPECT_EQ(Abilities::CheckCondition(frame_, ability, targets), c.Expected) << c.Why;
  }
}

TEST_F(AbilityTest, AGateStopsARunAndStopRunningAbandonsIt) {
  struct Case {
    const char* Why;
    void (*Set)(UnitBehavior_Ability&);
  };
  const std::vector<Case> cases = {
      {"disabled", [](UnitBehavior_Ability& a) { a.IsDisabled = true; }},
      {"state disabled", [](UnitBehavior_Ability& a) { a.State = AbilityState::Disabled; }},
      {"locked skill", [](UnitBehavior_Ability& a) { a.UnlockableType = AbilityUnlockableType::Unlockable; }},
      {"autocast without a request", [](UnitBehavior_Ability& a) { a.Flags = EAbilityFlags::AutocastDisabled; }},
  };
  for (const Case& c : cases) {
    UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
    ability.TargetType = EAbilityTargetType::Self;
    const EntityHandle caster = Caster({ability});
    Edit(caster, c.Set);
    UnitBehavior_Ability copy = AbilityOf(caster);
    EXPECT_FALSE(Abilities::Run(frame_, copy, Player0, caster, 1, 1)) << c.Why;
    EXPECT_EQ(copy.GlobalPerformCount, 0) << c.Why;
  }
  UnitBehavior_Ability running = BlankAbility();
  const EntityHandle caster = Caster({running});
  UnitBehavior_Ability a = AbilityOf(caster);
  a.State = AbilityState::Running;
  a.PerformCount = 2;
  a.CurrentLoop = 1;
  a.TargetedPosition = true;
  Abilities::StopRunning(frame_, a, Player0, caster);
  EXPECT_EQ(a.State, AbilityState::Idle);
  EXPECT_EQ(a.PerformCount, 0);
  EXPECT_EQ(a.CurrentLoop, 0);
  EXPECT_FALSE(a.TargetedPosition);
  a.State = AbilityState::Disabled;
  Abilities::StopRunning(frame_, a, Player0, caster);
  EXPECT_EQ(a.State, AbilityState::Disabled) << "a disabled ability stays disabled";
}

// Run decides some runs on the stored ability without a copy: those must end exactly as the full
// Run ends them, and the others must be left to it untouched.
TEST_F(AbilityTest, ARunDecidedAloneEndsAsTheFullRunAndTheRestAreLeftToIt) {
  struct Case {
    const char* Why;
    void (*Set)(UnitBehavior_Ability&);
    bool Decided;
    bool RangedOffParity;  // a search waiting for a tick of its entity's parity
  };
  const std::vector<Case> cases = {
      {"disabled", [](UnitBehavior_Ability& a) { a.IsDisabled = true; }, true, false},
      {"locked skill", [](UnitBehavior_Ability& a) { a.UnlockableType = AbilityUnlockableType::Unlockable; }, true, false},
      {"autocast without a request", [](UnitBehavior_Ability& a) { a.Flags = EAbilityFlags::AutocastDisabled; }, true, false},
      {"idle in cooldown", [](UnitBehavior_Ability& a) { a.RemainingCooldown = Fx(1); a.PerformCount = 2; }, true, false},
      {"idle, cooldown over", [](UnitBehavior_Ability& a) { a.RemainingCooldown = {}; }, false, false},
      {"running in cooldown", [](UnitBehavior_Ability& a) { a.State = AbilityState::Running; a.RemainingCooldown = Fx(1); }, false, false},
      {"ranged, cooldown over, other parity", [](UnitBehavior_Ability& a) { a.RemainingCooldown = {}; }, true, true},
      {"ranged, once at a time", [](UnitBehavior_Ability& a) { a.Flags = EAbilityFlags::RunOnceAtATimeOnMap; }, false, true},
  };
  Creep(Player1, Fx(1), Fx(-1));  // in range of every ranged search
  for (const Case& c : cases) {
    UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
    if (!c.RangedOffParity) ability.TargetType = EAbilityTargetType::Self;
    const EntityHandle caster =
        c.RangedOffParity ? Caster({ability}, {}, Fx(-1), EntityOfParity(false)) : Caster({ability});
    Edit(caster, c.Set);
    // A listed target from an earlier run: the idle decision reads it.
    Edit(caster, [&](UnitBehavior_Ability& a) { frame_.Heap().ResolveList(a.Targets).Add(TargetPosition{}); });
    UnitBehavior_Ability full = AbilityOf(caster);
    UnitBehavior_Ability alone = full;
    const bool fullRan = Abilities::Run(frame_, full, Player0, caster, 1, 1);
    bool aloneRan = true;
    const UnitBehavior_Ability before = alone;
    ASSERT_EQ(Abilities::DecideRunAlone(frame_, alone, caster, aloneRan), c.Decided) << c.Why;
    if (!c.Decided) {
      EXPECT_EQ(std::memcmp(&alone, &before, sizeof alone), 0) << c.Why << ": an undecided run changes nothing";
      continue;
    }
    EXPECT_EQ(aloneRan, fullRan) << c.Why;
    EXPECT_EQ(std::memcmp(&alone, &full, sizeof alone), 0) << c.Why;
  }
}

// The dispatch runs an ability in stages: DecideRunAlone and SearchAlone on the stored entry, then
// RunFrom on a copy written back. Each case ends byte for byte (frame and result) as Run does on a
// copy of the entry written back, whichever stage decides it.
TEST_F(AbilityTest, ARunInStagesEndsAsTheWholeRunOnACopy) {
  enum class Enemy { None, InRange, OutOfRange };
  struct Case {
    const char* Why;
    void (*Set)(UnitBehavior_Ability&);
    Enemy Near;
    bool OnParity;
    AloneRun Reached;  // after SearchAlone (Decided also when DecideRunAlone decided)
  };
  const auto none = [](UnitBehavior_Ability&) {};
  const std::vector<Case> cases = {
      {"ranged, an enemy in range: starts and performs", none, Enemy::InRange, true, AloneRun::Searched},
      {"ranged, the enemy out of range", none, Enemy::OutOfRange, true, AloneRun::Decided},
      {"ranged, nobody", none, Enemy::None, true, AloneRun::Decided},
      {"ranged, other parity", none, Enemy::InRange, false, AloneRun::Decided},
      {"ranged, once at a time, off parity",
       [](UnitBehavior_Ability& a) { a.Flags = EAbilityFlags::RunOnceAtATimeOnMap; }, Enemy::InRange, false,
       AloneRun::Decided},
      {"ranged, once at a time, starts and locks",
       [](UnitBehavior_Ability& a) { a.Flags = EAbilityFlags::RunOnceAtATimeOnMap; }, Enemy::InRange, true,
       AloneRun::Searched},
      {"ranged, a failing extra condition", nullptr, Enemy::InRange, true, AloneRun::Searched},
      {"melee without a block", [](UnitBehavior_Ability& a) { a.TargetType = EAbilityTargetType::Melee; },
       Enemy::InRange, true, AloneRun::Decided},
      {"self", [](UnitBehavior_Ability& a) { a.TargetType = EAbilityTargetType::Self; }, Enemy::None, false,
       AloneRun::Searched},
      {"position: left to the copy", [](UnitBehavior_Ability& a) { a.TargetType = EAbilityTargetType::Position; },
       Enemy::None, true, AloneRun::Undecided},
      {"running: left to the copy",
       [](UnitBehavior_Ability& a) { a.State = AbilityState::Running; a.GlobalPerformTime = Fx(5); }, Enemy::InRange,
       true, AloneRun::Undecided},
  };
  const lockstep::LogCapture capture;  // the melee case without a block logs on each path
  std::int64_t x = 0;
  for (const Case& c : cases) {
    x += 20;  // each case on its own stretch of the board
    if (c.Near == Enemy::InRange) Creep(Player1, Fx(x + 1), Fx(-1));
    if (c.Near == Enemy::OutOfRange) Creep(Player1, Fx(x + 9), Fx(-1));
    const EntityHandle caster = Caster({RangedAttack(Fx(3), Fx(7))}, Fx(x), Fx(-1), EntityOfParity(c.OnParity));
    if (c.Set == nullptr) {
      AbilityCondition condition{};
      condition.IsBlocked()->Invert = false;  // the caster has no Block: fails
      const auto conditions = frame_.Heap().AllocateList<AbilityCondition>(1);
      frame_.Heap().ResolveList(conditions).Add(condition);
      Edit(caster, [&](UnitBehavior_Ability& a) { a.ExtraConditions = conditions; });
    } else {
      Edit(caster, c.Set);
    }
    // Left from an earlier cycle: each path must rewrite both as Run does.
    Edit(caster, [](UnitBehavior_Ability& a) {
      a.HasTarget = true;
      a.PerformCount = 2;
    });
    Frame staged(frame_);

    const auto stored = [](Frame& frame, EntityHandle unit) -> UnitBehavior_Ability& {
      return *frame.Heap().ResolveList(frame.Entities().Get<Unit>(unit).Behaviors).At(0).Ability();
    };
    UnitBehavior_Ability whole = stored(frame_, caster);
    const bool wholeRan = Abilities::Run(frame_, whole, Player0, caster, 1, 1);
    stored(frame_, caster) = whole;

    bool stagedRan = true;
    AloneRun reached = AloneRun::Decided;
    if (!Abilities::DecideRunAlone(staged, stored(staged, caster), caster, stagedRan)) {
      reached = Abilities::SearchAlone(staged, stored(staged, caster), Player0, caster, stagedRan);
    }
    EXPECT_EQ(reached, c.Reached) << c.Why;
    if (reached != AloneRun::Decided) {
      UnitBehavior_Ability copy = stored(staged, caster);
      stagedRan = Abilities::RunFrom(staged, copy, Player0, caster, 1, 1, reached);
      stored(staged, caster) = copy;
    }
    EXPECT_EQ(stagedRan, wholeRan) << c.Why;
    EXPECT_EQ(std::memcmp(&stored(staged, caster), &stored(frame_, caster), sizeof(UnitBehavior_Ability)), 0) << c.Why;
    EXPECT_EQ(staged.Checksum(), frame_.Checksum()) << c.Why;
  }
}

// An animator entity that lost its Animator while the ability waited for it counts as completed.
TEST_F(AbilityTest, AnAnimatorThatLostItsAnimatorDoesNotHoldTheAbility) {
  const EntityHandle caster = Caster({BlankAbility()});
  const EntityHandle bare = frame_.Entities().Create();
  UnitBehavior_Ability a = AbilityOf(caster);
  frame_.Heap().ResolveList(a.CurrentAnimators).Add(bare);
  for (const AbilityState state : {AbilityState::Ending, AbilityState::Starting}) {
    a.State = state;
    a.Loops = 1;
    a.CurrentLoop = 1;
    static_cast<void>(Abilities::Run(frame_, a, Player0, caster, 1, 1));
    EXPECT_NE(a.State, state) << static_cast<int>(state);
  }
}

TEST(AbilityLocks, MasksCoverSixteenIdsAndWrapFromThirtyTwo) {
  struct Case {
    std::int32_t Id;
    std::uint16_t Mask;
  };
  for (const Case& c : {Case{0, 1}, Case{15, 0x8000}, Case{16, 0}, Case{31, 0}, Case{33, 2}}) {
    EXPECT_EQ(AbilityLocks::Mask(c.Id), c.Mask) << c.Id;
  }
}

TEST_F(AbilityTest, EveryLockClearsOneHundredTwentyTicksAfterTheLastLock) {
  AbilityLockManager* manager = AbilityLocks::Instance(frame_);
  ASSERT_NE(manager, nullptr);
  const lockstep::AssetId asset{5};
  AbilityLocks::Lock(frame_, *manager, asset, 3);
  AbilityLocks::Lock(frame_, *manager, asset, 16);
  EXPECT_TRUE(AbilityLocks::IsLocked(frame_, *manager, asset, 3));
  EXPECT_FALSE(AbilityLocks::IsLocked(frame_, *manager, asset, 16)) << "ids from 16 get no lock";
  for (int i = 0; i < 119; ++i) AbilityLocks::Update(frame_, *manager);
  EXPECT_TRUE(AbilityLocks::IsLocked(frame_, *manager, asset, 3));
  AbilityLocks::Update(frame_, *manager);
  EXPECT_FALSE(AbilityLocks::IsLocked(frame_, *manager, asset, 3));
  AbilityLocks::Unlock(frame_, *manager, lockstep::AssetId{6}, 3);  // no entry: nothing
}

TEST(ChanceSampler, TheConstantIsTheTablesForTheRoundedPercentage) {
  struct Case {
    FixedPoint Probability;
    std::int64_t Raw;
  };
  const std::vector<Case> cases = {
      {Ratio(1, 100), 10},    {Ratio(25, 100), 5553},  {Ratio(50, 100), 19798}, {Ratio(66, 100), 32275},
      {Ratio(67, 100), 33257}, {Ratio(99, 100), 64874}, {Ratio(4, 1000), 0},     {Fx(1), 65536},
  };
  for (const Case& c : cases) {
    DotaSampler sampler{};
    ChanceSampler::Configure(sampler, c.Probability);
    EXPECT_EQ(sampler.C.Raw, c.Raw) << c.Probability.Raw;
  }
  DotaSampler sampler{};
  ChanceSampler::Configure(sampler, Ratio(1, 4));
  lockstep::LogCapture log;
  ChanceSampler::Configure(sampler, Ratio(3, 2));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].Text, "probability outside valid range");
  EXPECT_EQ(sampler.C.Raw, 5553) << "the previous constant stays";
}

TEST_F(AbilityTest, TheSamplerRaisesItsThresholdWithEachFailure) {
  DotaSampler sampler{};
  ChanceSampler::Configure(sampler, Ratio(1, 4));
  sampler.FailedEventCount = 11;  // 12 x C > 1: the next roll cannot fail
  EXPECT_TRUE(ChanceSampler::Sample(frame_, sampler));
  EXPECT_EQ(sampler.FailedEventCount, 0);
  std::string rolls;
  for (int i = 0; i < 24; ++i) rolls += ChanceSampler::Sample(frame_, sampler) ? '1' : '0';
  EXPECT_EQ(rolls, kSamplerRolls);
}

// An ability's projectile settings lie out of the behaviour union, in a list of their own: zero
// settings of an ability without a projectile are dropped at Initialize and read as zero; authored
// ones stay and read as they were, with a projectile or without.
TEST_F(AbilityTest, AnAbilityKeepsItsProjectileSettingsOnlyWhereTheyHoldSomething) {
  ProjectileSettings zero;
  std::memset(static_cast<void*>(&zero), 0, sizeof zero);
  ProjectileSettings flight = zero;
  flight.Movement.Default()->Speed = Fx(3);
  flight.HasVariants = true;
  struct Case {
    const char* why;
    bool hasProjectile;
    bool authored;
    bool kept;
  };
  const Case cases[] = {
      {"no projectile, zero settings", false, false, false},
      {"no projectile, settings authored", false, true, true},
      {"a projectile", true, true, true},
  };
  for (const Case& c : cases) {
    const EntityHandle caster = Creep(Player0, Fx(0), Fx(0));
    UnitBehavior_Ability ability = BlankAbility();
    ability.HasProjectile = c.hasProjectile;
    ability.Projectile = ProjectileUtils::HoldSettings(frame_, c.authored ? flight : zero);
    const lockstep::ListPtr<ProjectileSettings> held = ability.Projectile;
    Abilities::Initialize(frame_, caster, ability);
    EXPECT_EQ(!ability.Projectile.IsNone(), c.kept) << c.why;
    EXPECT_EQ(frame_.Heap().Holds(held), c.kept) << c.why << ": a dropped list is freed";
    const ProjectileSettings& read = ProjectileUtils::HeldSettings(frame_, ability.Projectile);
    EXPECT_EQ(std::memcmp(&read, c.authored ? &flight : &zero, sizeof read), 0) << c.why;
  }
}

}  // namespace
}  // namespace sim::testing
