/*
 * Drives the ability code against a simulated frame and checks when an ability starts, performs,
 * stops and locks, along with the conditions and the chance sampler it relies on. Tests that run
 * an ability put a caster on the board, edit the ability stored in its behaviour list and mostly
 * call Abilities::Run on a copy; the stored entry keeps its old state until a copy is written
 * back. Two tests hold the shortcuts that work on the ability in place to the result of the full
 * Run, byte for byte. Table rows within a fixture test share one frame, so entities left by one
 * row are still there for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/Projectiles.h"
#include "tests/simulation/combat/CombatFixture.h"
#include "tests/simulation/combat/ViewAnimations.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

// The rolls of a fresh frame's generator at probability 0.25, after one certain success.
constexpr const char* kSamplerRolls = "000001000010001000000100";
using lockstep::FixedPoint;

class AbilityTest : public CombatTest {};

// A start needs both a target and a finished cooldown; the minimum only adds to that. With a
// minimum of 3, two targets fail and three pass, but with UseCrowds set the same two pass. A
// minimum of 0 does not let an empty list through.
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
    // A new list for each row keeps the target counts apart. The rows add at most 3 targets, so
    // the 4 asked for here is enough.
    const auto targets = frame_.Heap().AllocateList<TargetPosition>(4);
    for (std::int32_t i = 0; i < c.Targets; ++i) frame_.Heap().ResolveList(targets).Add(TargetPosition{});
    EXPECT_EQ(Abilities::CheckCondition(frame_, ability, targets), c.Expected) << c.Why;
  }
}

TEST_F(AbilityTest, AGateStopsARunAndStopRunningAbandonsIt) {
  struct Case {
    // Printed with a failed expectation; without it a failure inside the loop would not tell which
    // row it came from.
    const char* Why;
    // A plain function pointer, so the lambdas in the table cannot capture anything: a row can
    // only change the ability it is handed, not the frame.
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
    // No enemy is on the board here. A ranged search would come back empty and could end the run
    // by itself, whereas Self needs no enemy, so an empty board is not what makes Run return
    // false.
    ability.TargetType = EAbilityTargetType::Self;
    const EntityHandle caster = Caster({ability});
    Edit(caster, c.Set);
    // Run changes the ability it is passed, so the expectations below look at this copy and not at
    // the entry in the caster's list.
    UnitBehavior_Ability copy = AbilityOf(caster);
    EXPECT_FALSE(Abilities::Run(frame_, copy, Player0, caster, 1, 1)) << c.Why;
    EXPECT_EQ(copy.GlobalPerformCount, 0) << c.Why;
  }
  UnitBehavior_Ability running = BlankAbility();
  const EntityHandle caster = Caster({running});
  UnitBehavior_Ability a = AbilityOf(caster);
  // Each field starts at a value other than its reset value, so that the expectations below prove
  // that StopRunning wrote it.
  a.State = AbilityState::Running;
  a.PerformCount = 2;
  a.CurrentLoop = 1;
  a.TargetedPosition = true;
  Abilities::StopRunning(frame_, a, Player0, caster);
  EXPECT_EQ(a.State, AbilityState::Idle);
  EXPECT_EQ(a.PerformCount, 0);
  EXPECT_EQ(a.CurrentLoop, 0);
  EXPECT_FALSE(a.TargetedPosition);
  // The reset to Idle has one exception. Were Disabled turned into Idle here, stopping an ability
  // would also switch it back on.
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
    // The expected return of DecideRunAlone: true when the run is finished there and its result
    // written, false when the ability must go on to the later stages.
    bool Decided;
    bool RangedOffParity;  // a search waiting for a tick of its entity's parity
  };
  // An idle ability whose cooldown is over is normally undecided, since a search must follow. The
  // ranged row off parity is decided all the same, because its search has to wait for another
  // tick. With RunOnceAtATimeOnMap the off-parity caster is left undecided again; in the staged
  // test below it is SearchAlone that decides that case.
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
    // Rows that are not about parity use Self, so neither the tick nor the distance to the creep
    // has a part in their outcome.
    if (!c.RangedOffParity) ability.TargetType = EAbilityTargetType::Self;
    const EntityHandle caster =
        c.RangedOffParity ? Caster({ability}, {}, Fx(-1), EntityOfParity(false)) : Caster({ability});
    Edit(caster, c.Set);
    // A listed target from an earlier run: the idle decision reads it.
    Edit(caster, [&](UnitBehavior_Ability& a) { frame_.Heap().ResolveList(a.Targets).Add(TargetPosition{}); });
    UnitBehavior_Ability full = AbilityOf(caster);
    // Both copies are taken before Run is called, so the two paths start from the same bytes.
    UnitBehavior_Ability alone = full;
    const bool fullRan = Abilities::Run(frame_, full, Player0, caster, 1, 1);
    // Starts as true on purpose: the gated rows make Run return false, so a decision that did not
    // write its result would show up as a difference.
    bool aloneRan = true;
    const UnitBehavior_Ability before = alone;
    ASSERT_EQ(Abilities::DecideRunAlone(frame_, alone, caster, aloneRan), c.Decided) << c.Why;
    if (!c.Decided) {
      EXPECT_EQ(std::memcmp(&alone, &before, sizeof alone), 0) << c.Why << ": an undecided run changes nothing";
      continue;
    }
    EXPECT_EQ(aloneRan, fullRan) << c.Why;
    // Comparing bytes covers the whole struct, including fields added later. Lists are held as
    // handles, so this compares which list each ability refers to, not what the list contains.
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
    // Where an enemy is placed: 1 away from the caster for InRange, 9 away for OutOfRange, no new
    // creep for None.
    Enemy Near;
    bool OnParity;
    AloneRun Reached;  // after SearchAlone (Decided also when DecideRunAlone decided)
  };
  const auto none = [](UnitBehavior_Ability&) {};
  // The row with a failing extra condition still expects Searched: the search succeeds without
  // looking at that condition, and the refusal comes later, in RunFrom. Position targeting and an
  // ability already running are Undecided, which means the stored entry goes to the copy without a
  // search made in place.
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
    // Creeps of earlier rows stay on the board. The worst case is an enemy at x + 9, which is
    // still 11 away from the next caster at x + 20, so no row finds a target left by another.
    x += 20;  // each case on its own stretch of the board
    if (c.Near == Enemy::InRange) Creep(Player1, Fx(x + 1), Fx(-1));
    if (c.Near == Enemy::OutOfRange) Creep(Player1, Fx(x + 9), Fx(-1));
    const EntityHandle caster = Caster({RangedAttack(Fx(3), Fx(7))}, Fx(x), Fx(-1), EntityOfParity(c.OnParity));
    // A null setter marks the row that needs a condition list. Building one takes the frame's
    // heap, which the captureless lambdas of the table cannot reach.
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
    // The copy must be taken after all the setup and before either path runs. From here on the
    // whole run changes frame_ and the staged run changes this frame, starting from equal states;
    // the caster's handle is valid in both.
    Frame staged(frame_);

    // Returns a reference to the entry inside the given frame, not a copy, so assigning to it is
    // the write-back. The caster has a single ability, at index 0.
    const auto stored = [](Frame& frame, EntityHandle unit) -> UnitBehavior_Ability& {
      return *frame.Heap().ResolveList(frame.Entities().Get<Unit>(unit).Behaviors).At(0).Ability();
    };
    // The reference path: copy the entry, run the copy, write it back. The staged path below has
    // to leave the same bytes in its own frame.
    UnitBehavior_Ability whole = stored(frame_, caster);
    const bool wholeRan = Abilities::Run(frame_, whole, Player0, caster, 1, 1);
    stored(frame_, caster) = whole;

    bool stagedRan = true;
    // Stays Decided when DecideRunAlone finishes the run, since SearchAlone is then skipped. The
    // off-parity row ends like this, and the row with the enemy out of range ends as Decided
    // through SearchAlone.
    AloneRun reached = AloneRun::Decided;
    if (!Abilities::DecideRunAlone(staged, stored(staged, caster), caster, stagedRan)) {
      reached = Abilities::SearchAlone(staged, stored(staged, caster), Player0, caster, stagedRan);
    }
    EXPECT_EQ(reached, c.Reached) << c.Why;
    // A decided run has already left its result in the stored entry, so there is nothing to copy
    // or write back. In the other cases RunFrom is given the stage reached, which tells it whether
    // the search has already been made.
    if (reached != AloneRun::Decided) {
      UnitBehavior_Ability copy = stored(staged, caster);
      stagedRan = Abilities::RunFrom(staged, copy, Player0, caster, 1, 1, reached);
      stored(staged, caster) = copy;
    }
    EXPECT_EQ(stagedRan, wholeRan) << c.Why;
    EXPECT_EQ(std::memcmp(&stored(staged, caster), &stored(frame_, caster), sizeof(UnitBehavior_Ability)), 0) << c.Why;
    // The entry alone is not enough: a start can also change other parts of the frame, such as the
    // lock taken by the row that starts and locks.
    EXPECT_EQ(staged.Checksum(), frame_.Checksum()) << c.Why;
  }
}

// An animator entity that lost its Animator while the ability waited for it counts as completed.
TEST_F(AbilityTest, AnAnimatorThatLostItsAnimatorDoesNotHoldTheAbility) {
  const EntityHandle caster = Caster({BlankAbility()});
  // An entity that exists but has no Animator component. It differs from a destroyed entity, whose
  // handle would no longer resolve.
  const EntityHandle bare = frame_.Entities().Create();
  UnitBehavior_Ability a = AbilityOf(caster);
  frame_.Heap().ResolveList(a.CurrentAnimators).Add(bare);
  for (const AbilityState state : {AbilityState::Ending, AbilityState::Starting}) {
    a.State = state;
    a.Loops = 1;
    a.CurrentLoop = 1;
    // The returned value is not part of this check. What counts is that one run moves the ability
    // out of the waiting state instead of holding it there.
    static_cast<void>(Abilities::Run(frame_, a, Player0, caster, 1, 1));
    EXPECT_NE(a.State, state) << static_cast<int>(state);
  }
}

// A running ranged ability marks its targets; each perform takes the markers off the targets hit
// so far in the cycle (index up to CurrentTargetIndex) and leaves those still to be hit marked.
TEST_F(AbilityTest, APerformTakesTheAimMarkersOffTheTargetsItHit) {
  constexpr lockstep::AssetId MarkerAnimations{610};
  assets_.Add(IdleViewAnimations(MarkerAnimations));
  VisualEffectSettings marker{};
  marker.View.Animations.Id = MarkerAnimations;
  marker.IsUnitTargeted = true;
  marker.TargetSettings.FollowTarget = true;

  struct Case {
    const char* Why;
    // The cap on targets hit by one perform. 0 means no cap: with two targets, 1 leaves the second
    // for a later perform, while 0 hits both at once.
    std::uint8_t MaxTargetsPerLoop;
    std::size_t Marked;  // targets still marked after the first perform
  };
  const std::vector<Case> cases = {
      {"one target a perform: the second stays marked", 1, 1},
      {"every target in one perform", 0, 0},
  };
  std::int64_t x = 0;  // each case on a board of its own, out of the others' range
  for (const Case& c : cases) {
    x += 100;
    const EntityHandle near = Creep(Player1, Fx(x + 1), Fx(-1));
    const EntityHandle far = Creep(Player1, Fx(x + 2), Fx(-1));
    UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
    ability.Animation = AnimationType::None;  // no animators: the clocks below drive the cycle
    ability.TargetingParams.MaxTargetCount = 2;
    ability.MaxTargetsPerLoop = c.MaxTargetsPerLoop;
    // With these times the clock is set by hand below: at 1/4 the perform time of 1/2 has not
    // come, at 3/4 it has passed, and the cycle of 1 is still running. This gives one look before
    // the perform and one after it.
    ability.PerformTime = Ratio(1, 2);
    ability.GlobalPerformTime = Fx(1);
    const auto aims = frame_.Heap().AllocateList<VisualEffectSettings>(1);
    frame_.Heap().ResolveList(aims).Add(marker);
    ability.AimEffects = aims;
    // The caster needs the right parity, as a ranged search off parity waits for another tick and
    // the first Run would not start.
    const EntityHandle caster = Caster({ability}, Fx(x), Fx(-1), EntityOfParity(true));
    UnitBehavior_Ability a = AbilityOf(caster);

    // Live markers by the target each follows.
    const auto marked = [&]() {
      std::vector<EntityHandle> targets;
      lockstep::FrameList<EntityHandle> list;
      if (a.AimVfxList.IsNone() || !frame_.Heap().TryResolve(a.AimVfxList, list)) return targets;
      for (std::int32_t i = 0; i < list.Count(); ++i) {
        const EntityHandle entity = list.Get(i);
        auto& store = frame_.Entities();
        if (!store.Exists(entity) || store.IsDestroyPending(entity)) continue;
        if (const Despawn* despawn = store.TryGet<Despawn>(entity); despawn != nullptr && !despawn->IsDisabled) continue;
        targets.push_back(store.Get<Parent>(entity).ParentEntity);
      }
      return targets;
    };

    ASSERT_TRUE(Abilities::Run(frame_, a, Player0, caster, 1, 1)) << c.Why << ": starts";
    a.ElapsedTime = Ratio(1, 4);
    ASSERT_TRUE(Abilities::Run(frame_, a, Player0, caster, 1, 1)) << c.Why;
    ASSERT_EQ(a.PerformCount, 0) << c.Why << ": not yet performed";
    std::vector<EntityHandle> before = marked();
    // The order in which markers are made is not being tested. Sorting by entity index gives near
    // before far, since near was created first.
    std::sort(before.begin(), before.end(), [](EntityHandle x, EntityHandle y) { return x.Index < y.Index; });
    ASSERT_EQ(before, (std::vector<EntityHandle>{near, far})) << c.Why << ": both targets marked while aiming";

    a.ElapsedTime = Ratio(3, 4);
    ASSERT_TRUE(Abilities::Run(frame_, a, Player0, caster, 1, 1)) << c.Why;
    ASSERT_GT(a.PerformCount, 0) << c.Why << ": performed";
    const std::vector<EntityHandle> after = marked();
    ASSERT_EQ(after.size(), c.Marked) << c.Why;
    if (c.Marked == 1) {
      // Targets are hit in list order, so after one perform with a cap of 1 the entry at index 0
      // is done and the one at index 1 is still waiting.
      const EntityHandle second = frame_.Heap().ResolveList(a.Targets).Get(1).Target;
      EXPECT_EQ(after.front(), second) << c.Why << ": the target not yet hit keeps its marker";
    }
    EXPECT_EQ(static_cast<std::size_t>(frame_.Heap().ResolveList(a.AimVfxList).Count()), c.Marked)
        << c.Why << ": ended markers leave the list";
  }
}

// The check an attack without an ability makes: the kinds that read the unit answer as the
// ability's check does; those that read or change the ability's own counters, or belong to it,
// log "Method not implemented" and fail (even where the ability's check would pass), and touch
// nothing (a chance rolls no number).
TEST_F(AbilityTest, TheCheckWithoutAnAbilityAnswersTheUnitsKindsAndRefusesTheAbilitysOwn) {
  const EntityHandle unit = Creep(Player0, {}, Fx(-1));
  Creep(Player1, Fx(1), Fx(-1));  // an enemy in reach
  // Queues one melee hit without applying it. The OnDamageReceived rows read this queue: the melee
  // row finds the hit, the ranged row finds nothing.
  HealthData melee{};
  melee.Target = unit;
  melee.Value = Fx(1);
  melee.RangeType = EDamageRangeType::Melee;
  // A reference to the handle in the component, so that a list allocated on the next line is
  // stored on the unit itself.
  lockstep::ListPtr<HealthData>& pending = frame_.Entities().Get<Health>(unit).PendingDamages;
  if (pending.IsNone()) pending = frame_.Heap().AllocateList<HealthData>(1);  // made by the first damage
  frame_.Heap().ResolveList(pending).Add(melee);

  struct Case {
    const char* Why;
    // Calling an accessor such as SpawnCount() is what gives the condition its kind, which is why
    // some rows call it and discard the result. The last row calls none and so keeps a zero tag,
    // which counts as unknown.
    void (*Make)(AbilityCondition&);
    bool Holds;         // without an ability
    bool AbilityHolds;  // with one
    bool Logs;          // without an ability: "Method not implemented"
  };
  const std::vector<Case> cases = {
      {"1 Chance, certain",
       [](AbilityCondition& c) {
         // A chance of 1 cannot fail, so the check with an ability passes. The refusal without an
         // ability therefore comes from the kind and not from an unlucky roll.
         auto& m = *c.Chance();
         m.Chance = Fx(1);
         ChanceSampler::Configure(m.Sampler, m.Chance);
       },
       false, true, true},
      {"2 BelowHealth, under the threshold", [](AbilityCondition& c) { c.BelowHealth()->HealthThreshold = Fx(101); }, true, true, false},
      {"3 OnDamageReceived, melee queued",
       [](AbilityCondition& c) { c.OnDamageReceived()->rangeCondition = EDamageRangeType::Melee; }, true, true, false},
      {"3 OnDamageReceived, no ranged queued",
       [](AbilityCondition& c) { c.OnDamageReceived()->rangeCondition = EDamageRangeType::Range; }, false, false, false},
      {"4 SubUnitCount without sub-units", [](AbilityCondition& c) { c.SubUnitCount()->MaxSubUnitSpawned = Fx(1); }, false, false, false},
      {"5 HasModifier inverted, without modifiers", [](AbilityCondition& c) { c.HasModifier()->Invert = true; }, true, true, false},
      {"6 HasTargets, an enemy in range",
       [](AbilityCondition& c) {
         TargetingSettings& t = c.HasTargets()->targetSettings;
         t.RangeType = ERangeType::FiniteRange;
         t.Alliance = ETargetAlliance::Enemy;
         t.Range = Fx(3);
         t.MaxTargetCount = 1;
       },
       true, true, false},
      {"7 SpawnCount without groups", [](AbilityCondition& c) { static_cast<void>(c.SpawnCount()); }, false, true, true},
      {"8 BelowGlobalPerform, none performed", [](AbilityCondition& c) { c.BelowGlobalPerform()->MaxPerformCount = Fx(3); }, false,
       true, true},
      {"9 MovementSpace, ground", [](AbilityCondition& c) { c.MovementSpace()->movementSpace = EMovementSpace::Ground; }, true, true,
       false},
      {"10 IsBlocked inverted, without a block", [](AbilityCondition& c) { c.IsBlocked()->Invert = true; }, false, false, false},
      {"11 SafeDistanceToExit without a path", [](AbilityCondition& c) { c.SafeDistanceToExit()->Distance = Fx(1); }, true, true, false},
      {"12 UnlockedSkill inverted, no such behaviour", [](AbilityCondition& c) { c.UnlockedSkill()->Invert = true; }, false, false,
       false},
      {"13 CanSpawnNewCreeps without a wave manager", [](AbilityCondition& c) { static_cast<void>(c.CanSpawnNewCreeps()); }, false,
       true, true},
      {"an unknown tag", [](AbilityCondition&) {}, false, false, true},
  };
  for (const Case& c : cases) {
    AbilityCondition condition{};
    // Clears every byte, padding and unused union space included, so the kind is zero until Make
    // sets it.
    std::memset(static_cast<void*>(&condition), 0, sizeof condition);
    c.Make(condition);
    const std::uint64_t before = frame_.Checksum();
    {
      lockstep::LogCapture log;
      EXPECT_EQ(AbilityConditions::Check(frame_, unit, condition), c.Holds) << c.Why;
      // Exactly one line with this text counts as a refusal. A second line, or another text, fails
      // the row.
      const bool logged = log.Lines().size() == 1 && log.Lines().front().Text == "Method not implemented";
      EXPECT_EQ(logged, c.Logs) << c.Why;
      if (!c.Logs) {
        EXPECT_TRUE(log.Lines().empty()) << c.Why;
      }
    }
    if (c.Logs) {
      EXPECT_EQ(frame_.Checksum(), before) << c.Why << ": a refused kind changes nothing";
    }
    // This check comes after the checksum comparison because with an ability a condition may
    // change the frame, for example by rolling a number. Its log lines are captured only to keep
    // them out of the output and are not checked.
    UnitBehavior_Ability ability = BlankAbility();
    const lockstep::LogCapture quiet;
    EXPECT_EQ(AbilityConditions::Check(frame_, unit, condition, ability), c.AbilityHolds) << c.Why << ", with an ability";
  }
}

// The mask has 16 bits and the shift uses the id modulo 32. Id 15 gives the top bit, 0x8000; ids
// 16 and 31 shift past the top and give 0; id 33 acts as 1 and gives 2.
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
  // Stops one tick short of the limit: after 119 updates the lock must still hold, and the single
  // update that follows is the 120th, which clears it. Together they pin the exact tick.
  for (int i = 0; i < 119; ++i) AbilityLocks::Update(frame_, *manager);
  EXPECT_TRUE(AbilityLocks::IsLocked(frame_, *manager, asset, 3));
  AbilityLocks::Update(frame_, *manager);
  EXPECT_FALSE(AbilityLocks::IsLocked(frame_, *manager, asset, 3));
  AbilityLocks::Unlock(frame_, *manager, lockstep::AssetId{6}, 3);  // no entry: nothing
}

// Raw values are in units of 1/65536, so a certain event gives 65536. The probability is rounded
// to a whole percentage first: 4/1000 becomes 0 percent and gives 0. The constant is well below
// the probability itself, 5553 or about 0.085 for 25 percent, because it grows with each failure.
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
  // Capture begins after the valid call, so the one line expected can only come from the rejected
  // probability of 3/2.
  lockstep::LogCapture log;
  ChanceSampler::Configure(sampler, Ratio(3, 2));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].Text, "probability outside valid range");
  EXPECT_EQ(sampler.C.Raw, 5553) << "the previous constant stays";
}

TEST_F(AbilityTest, TheSamplerRaisesItsThresholdWithEachFailure) {
  DotaSampler sampler{};
  ChanceSampler::Configure(sampler, Ratio(1, 4));
  // In raw units 12 x 5553 is 66636, more than 65536, while 11 x 5553 is 61083 and could still
  // fail. A count of 11 is thus the smallest that makes the next roll certain.
  sampler.FailedEventCount = 11;  // 12 x C > 1: the next roll cannot fail
  EXPECT_TRUE(ChanceSampler::Sample(frame_, sampler));
  EXPECT_EQ(sampler.FailedEventCount, 0);
  std::string rolls;
  // The chance goes back to C after a success and rises by C with each failure. The first success
  // is the sixth roll, after five failures, at a chance of 6 x 5553 / 65536, about 0.51. The
  // string depends on the generator's state, so an extra roll made before this loop would shift
  // the results.
  for (int i = 0; i < 24; ++i) rolls += ChanceSampler::Sample(frame_, sampler) ? '1' : '0';
  EXPECT_EQ(rolls, kSamplerRolls);
}

// An ability's projectile settings lie out of the behaviour union, in a list of their own: zero
// settings of an ability without a projectile are dropped at Initialize and read as zero; authored
// ones stay and read as they were, with a projectile or without.
TEST_F(AbilityTest, AnAbilityKeepsItsProjectileSettingsOnlyWhereTheyHoldSomething) {
  ProjectileSettings zero;
  // Padding is cleared too, because the settings are compared with memcmp at the end; flight is
  // then built from these bytes.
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
    // Initialize may clear the ability's own handle, so this copy is kept to ask the heap
    // afterwards whether the list was really freed.
    const lockstep::ListPtr<ProjectileSettings> held = ability.Projectile;
    Abilities::Initialize(frame_, caster, ability);
    EXPECT_EQ(!ability.Projectile.IsNone(), c.kept) << c.why;
    EXPECT_EQ(frame_.Heap().Holds(held), c.kept) << c.why << ": a dropped list is freed";
    // Reading must work in all rows: when the list was dropped the handle is none, and the
    // settings returned are all zero, just as they were before.
    const ProjectileSettings& read = ProjectileUtils::HeldSettings(frame_, ability.Projectile);
    EXPECT_EQ(std::memcmp(&read, c.authored ? &flight : &zero, sizeof read), 0) << c.why;
  }
}

}  // namespace
}  // namespace sim::testing
