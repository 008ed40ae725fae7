/*
 * Checks how an Animator chooses, plays, times and finishes animations. The facing tests call Ext
 * lookups on hand-built settings. The entity tests take an entity that already plays its idle,
 * change it through PlayAnimation, a setter or a signal, advance the frame with Tick and read the
 * component back. Expected ids stand for the chosen variant, so a wrong facing shows up as a wrong
 * CurrentAnimationId. Completion tests also read the probe, which records the entities announced
 * for destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/simulation/units/AnimatorFixture.h"

namespace sim::testing::animator {
namespace {

// ---------------------------------------------------------------- facing variants

struct FacingCase {
  const char* why;
  // The height z is added to y before the angle is taken: (1, -1, 1) has picture y -1 + 1 = 0 and
  // so looks straight right.
  FixedVector3 direction;
  std::int32_t count;
  std::int32_t expected;
};

// The angle from straight down is multiplied by the count, divided by 180 and truncated. Border
// directions land just under a whole number: down-right is about 44.9 x 8 / 180 = 1.99, giving 1,
// and up is about 179.9 x 8 / 180 = 7.99, giving 7, so the result stays below the count.
TEST(AnimationFacing, TheVariantSplitsTheHalfTurnFromDownToUp) {
  const FacingCase cases[] = {
      {"straight down is the first variant", Vec(0, -1), 8, 0},
      {"straight right is 89.9 x 8 / 180 = 3.99", Vec(1, 0), 8, 3},
      {"straight up is the last variant", Vec(0, 1), 8, 7},
      {"left takes the variant of its mirror on the right", Vec(-1, 0), 8, 3},
      {"down-left mirrors down-right", Vec(-1, -1), 8, 1},
      {"down-right sits in the second sector", Vec(1, -1), 8, 1},
      {"a border direction belongs to the lower sector", Vec(1, -1), 4, 0},
      {"height counts as picture y: (1, -1, 1) looks right", Vec(1, -1, 1), 8, 3},
      {"up-left mirrors up-right", Vec(-1, 1), 8, 5},
      {"a single variant is always 0", Vec(0, 1), 1, 0},
      {"a zero count still gives 0", Vec(0, 1), 0, 0},
  };
  for (const auto& c : cases) {
    AnimationSettings settings;
    settings.groups.push_back(AnimationGroup{"walk", N::WALK1, static_cast<std::uint8_t>(c.count), 1});
    EXPECT_EQ(Ext::GetDirectionValue(settings, N::WALK1, c.direction), c.expected) << c.why;
  }
}

// Without a matching group the count falls back to 1, so even straight up, the last variant of a
// larger group, gives variant 0.
TEST(AnimationFacing, NamesWithoutAGroupHaveOneVariantAndOneVariation) {
  AnimationSettings settings;
  EXPECT_EQ(Ext::GetDirectionCount(settings, N::WALK1), 1) << "no groups at all";
  settings.groups.push_back(AnimationGroup{"idle", N::IDLE1, 4, 3});
  settings.groups.push_back(AnimationGroup{"idle again", N::IDLE1, 6, 5});
  EXPECT_EQ(Ext::GetDirectionCount(settings, N::IDLE1), 4) << "the first matching group wins";
  EXPECT_EQ(Ext::GetVariationCount(settings, N::IDLE1), 3);
  EXPECT_EQ(Ext::GetDirectionCount(settings, N::WALK1), 1) << "no matching group";
  EXPECT_EQ(Ext::GetDirectionValue(settings, N::WALK1, Vec(0, 1)), 0);
}

// Values without a counterpart come back as NONE, not as a neighbouring name. The start and end
// lookups still know index 9, while 10 and -1 already fall outside.
TEST(AnimationFacing, AbilitySelectorsMapOntoAnimationNames) {
  EXPECT_EQ(Ext::GetAbilityEnum(AnimationType::Ability3), N::ABILITY3);
  EXPECT_EQ(Ext::GetAbilityEnum(AnimationType::Spawning1), N::SPAWNING);
  EXPECT_EQ(Ext::GetAbilityEnum(AnimationType::StartAbility3), N::STARTABILITY3);
  EXPECT_EQ(Ext::GetAbilityEnum(AnimationType::EndAbility2), N::ENDABILITY2);
  EXPECT_EQ(Ext::GetAbilityEnum(static_cast<AnimationType>(18)), N::NONE);
  EXPECT_EQ(Ext::GetAbilityStart(8), N::STARTIDLE1);
  EXPECT_EQ(Ext::GetAbilityStart(9), N::STARTSPAWNING1);
  EXPECT_EQ(Ext::GetAbilityEnd(9), N::ENDSPAWNING1);
  EXPECT_EQ(Ext::GetAbilityStart(10), N::NONE);
  EXPECT_EQ(Ext::GetAbilityEnd(-1), N::NONE);
}

// ---------------------------------------------------------------- playing

TEST_F(AnimatorTest, InitializeResetsThePlayerButKeepsTheCurrentAnimationAndAuthoredFlags) {
  const EntityHandle entity = Store().Create();
  Animator authored{};
  authored.CurrentAnimationId = 22;
  authored.CurrentDuration = Seconds(1);
  authored.DestroyOnCompleted = true;
  authored.PlayIdleLoop = true;
  authored.deathIndex = 2;
  authored.Alpha = Seconds(1, 2);
  authored.IsDisabled = true;
  authored.ShaderLogic = AssetRefShaderEffectsSettings{AssetId{7}};
  Store().Set(entity, authored);
  Animator& animator = Of(entity);
  EXPECT_FALSE(animator.IsDisabled) << "the added hook resets";
  EXPECT_EQ(animator.Alpha, Seconds(1));
  EXPECT_EQ(animator.deathIndex, 2) << "the added hook keeps the death index";
  EXPECT_EQ(animator.FinishedShaderLogic, AssetRefShaderEffectsSettings{});
  EXPECT_EQ(animator.ShaderLogic, AssetRefShaderEffectsSettings{});

  animator.Initialize(F(), entity, Settings(RotatingAnimationsId));
  EXPECT_EQ(animator.deathIndex, 1);
  EXPECT_TRUE(animator.RotateToDirection);
  EXPECT_FALSE(animator.FlipToDirection);
  EXPECT_EQ(animator.AnimationSettings, AssetRefBaseAnimationSettings{RotatingAnimationsId});
  EXPECT_EQ(animator.CurrentAnimationId, 22) << "kept until a play";
  EXPECT_TRUE(animator.DestroyOnCompleted);
  EXPECT_TRUE(animator.PlayIdleLoop);
}

// Without Restart, playing the running name leaves clock and id alone. The flags are replaced, not
// merged: Looped is gone after the first call, and DestroyOnCompleted is gone after the second.
TEST_F(AnimatorTest, PlayingTheCurrentNameAgainKeepsTheClockButTakesTheFlagsAndVariation) {
  const EntityHandle entity = Animated();
  Tick(20);
  Animator& animator = Of(entity);
  const FixedPoint time = animator.CurrentTime;
  animator.PlayAnimation(F(), N::IDLE1, AnimatorPlayFlags::DestroyOnCompleted, 1);
  EXPECT_EQ(animator.CurrentTime, time);
  EXPECT_EQ(animator.CurrentAnimationId, 1) << "the new variation waits for the next facing change";
  EXPECT_EQ(animator.Variation, 1);
  EXPECT_FALSE(animator.Looped);
  EXPECT_TRUE(animator.DestroyOnCompleted);

  animator.PlayAnimation(F(), N::IDLE1, AnimatorPlayFlags::Restart | AnimatorPlayFlags::Looped, 1);
  EXPECT_EQ(animator.CurrentTime, FixedPoint::Zero());
  EXPECT_EQ(animator.CurrentAnimationId, 2) << "a restart picks the variation";
  EXPECT_FALSE(animator.DestroyOnCompleted);
}

// A name the settings lack is logged once. Id and clock stay as they were, but the duration
// becomes 10 s, so the old animation completes later than its own length would allow.
TEST_F(AnimatorTest, PlayingAMissingNameKeepsTheOldAnimationForTenSecondsAndLogs) {
  const EntityHandle entity = Animated();
  Tick(6);
  Animator& animator = Of(entity);
  const FixedPoint time = animator.CurrentTime;
  {
    lockstep::LogCapture log;
    animator.PlayAnimation(F(), N::RUN3, 0, 2);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].Severity, lockstep::LogSeverity::Error);
    EXPECT_EQ(log.Lines()[0].Text,
              "$Animator with setting path units/knight is trying to play animation it doesn't own RUN3, variation 2");
  }
  EXPECT_EQ(animator.CurrentAnimationId, 1);
  EXPECT_EQ(animator.CurrentTime, time);
  EXPECT_EQ(animator.CurrentDuration, Seconds(10));

  // The old idle now completes only at ten seconds.
  Tick(60 * 9);
  // 6 + 540 steps of raw 1092 make 596232, about 9.1 s. The next 60 bring 661752, about 10.1 s,
  // which is past the limit.
  EXPECT_FALSE(Of(entity).IsAnimationCompleted());
  Tick(60);
  EXPECT_TRUE(Of(entity).IsAnimationCompleted());
}

TEST_F(AnimatorTest, PrototypeViewsAndNonePlayWithoutALogLine) {
  const EntityHandle entity = Animated(PrototypeAnimationsId);
  lockstep::LogCapture log;
  Of(entity).PlayAnimation(F(), N::WALK1, AnimatorPlayFlags::Looped);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(Of(entity).Looped);
  // Looped from the call above is the marker: this call passes flags 0, which would clear it if
  // NONE got as far as the flags.
  Of(entity).PlayAnimation(F(), N::NONE, 0);
  EXPECT_TRUE(Of(entity).Looped) << "NONE returns before touching the flags";
}

// A flipping animator stores just the horizontal side and chooses a variant when that side changes
// or on the first tick after a play. The choice itself uses the full direction: up is variant 7,
// id 17, and down-left is variant 1, id 11.
TEST_F(AnimatorTest, AFlipOnlyAnimatorTurningLeftKeepsItsClockAndChangesOnlyTheVariant) {
  const EntityHandle entity = Animated();
  Of(entity).PlayWalk(F());
  Store().Get<VeyTransform>(entity).Direction = Vec(0, 1);
  Tick();
  EXPECT_EQ(Of(entity).CurrentAnimationId, 17) << "the first tick after a play chooses by the direction: up";
  EXPECT_EQ(Of(entity).Direction, Vec(1, 0)) << "the stored facing is only right";

  // Straight down has x = 0 and so names no new side, which is why variant 0 is not picked
  // although the entity looks down.
  Store().Get<VeyTransform>(entity).Direction = Vec(0, -1);
  Tick(10);
  EXPECT_EQ(Of(entity).CurrentAnimationId, 17) << "still facing right: no new choice";

  Store().Get<VeyTransform>(entity).Direction = Vec(-1, -1);
  const FixedPoint before = Of(entity).CurrentTime;
  Tick();
  EXPECT_EQ(Of(entity).Direction, Vec(-1, 0));
  EXPECT_EQ(Of(entity).CurrentAnimationId, 11) << "down-left mirrors down-right";
  EXPECT_EQ(Of(entity).CurrentDuration, Seconds(11, 10));
  EXPECT_EQ(Of(entity).CurrentTime, before + F().DeltaTime()) << "a turn does not restart";
  EXPECT_TRUE(Of(entity).IsPlayingWalk(F()));
}

// SetDirection picks the variant at once, without a tick. Ids start at 10 for down, and up is
// about 179.9 x 4 / 180 = 3.99, variant 3, id 13. Turning from down to up counts as a change
// because the whole vector is stored.
TEST_F(AnimatorTest, ARotatingAnimatorKeepsTheWholeDirectionAndChoosesOnEveryChange) {
  const EntityHandle entity = Animated(RotatingAnimationsId);
  Animator& animator = Of(entity);
  animator.PlayWalk(F());
  animator.SetDirection(F(), entity, Vec(0, -1));
  EXPECT_EQ(animator.Direction, Vec(0, -1));
  EXPECT_EQ(animator.CurrentAnimationId, 10);
  animator.SetDirection(F(), entity, Vec(0, 1));
  EXPECT_EQ(animator.CurrentAnimationId, 13);
  animator.SetDirection(F(), entity, Vec(1, 0));
  EXPECT_EQ(animator.CurrentAnimationId, 11) << "right: 89.9 x 4 / 180 = 1.99";
}

// The getters turn a stored index into a name, and GetHasWalkAnimation looks up that name: with
// walk index 4 it is false although the asset owns WALK1. Indexes out of range fall back to the
// first name of their kind.
TEST_F(AnimatorTest, QueriesFollowTheCurrentAnimationAndTheIndexes) {
  const EntityHandle entity = Animated();
  Animator& animator = Of(entity);
  EXPECT_TRUE(animator.IsPlaying(F()));
  EXPECT_TRUE(animator.IsPlayingIdle(F()));
  EXPECT_TRUE(animator.IsOnFirstAnimationFrame(F()));
  EXPECT_TRUE(animator.GetHasWalkAnimation(F()));
  EXPECT_FALSE(animator.GetHasWalkAnticipation(F()));
  EXPECT_FALSE(animator.HasWalkEnd(F()));

  animator.ChangeIdleAnimation(2);
  EXPECT_EQ(animator.GetCurrentIdleAnimation(), N::IDLE2);
  animator.ChangeIdleAnimation(9);
  EXPECT_EQ(animator.GetCurrentIdleAnimation(), N::IDLE1) << "an index outside 1 to 4 is the first";
  animator.ChangeWalkAnimation(4);
  EXPECT_EQ(animator.GetCurrentEndWalkAnimation(), N::ENDWALK4);
  EXPECT_FALSE(animator.GetHasWalkAnimation(F())) << "no WALK4 in the asset";
  animator.ResetWalkAnimation();
  EXPECT_EQ(animator.GetCurrentWalkAnimation(), N::WALK1);
  animator.ChangeDeathAnimation(2);
  EXPECT_EQ(animator.GetCurrentDeathAnimation(), N::DEATH2);
  animator.ChangeDeathAnimation(3);
  EXPECT_EQ(animator.GetCurrentDeathAnimation(), N::DEATH);

  animator.CurrentAnimationId = 99;
  EXPECT_FALSE(animator.IsPlaying(F()));
  EXPECT_FALSE(animator.IsPlaying(F(), N::IDLE1));
  animator.AnimationSettings = {};
  EXPECT_FALSE(animator.HasAnimation(F(), N::IDLE1));
}

// Completion compares the running clock with the duration, while the frame query takes the clock
// modulo the duration. After 61 steps the clock is 66612 raw, 1076 past one second, so the idle is
// completed and on its first frame at once.
TEST_F(AnimatorTest, ALoopedIdlePastItsDurationStaysCompletedAndCyclesTheFirstFrame) {
  const EntityHandle entity = Animated();
  Tick(61);
  const Animator& animator = Of(entity);
  EXPECT_TRUE(animator.IsAnimationCompleted());
  EXPECT_EQ(animator.CurrentAnimationId, 1) << "a looped idle is not restarted by its completion";
  EXPECT_TRUE(animator.IsOnFirstAnimationFrame(F())) << "1.0167 s modulo 1 s";
  Tick(3);
  EXPECT_FALSE(animator.IsOnFirstAnimationFrame(F()));
  EXPECT_FALSE(animator.IsAnimationStartCompleted() && !animator.IsAnimationCompleted());
}

// ---------------------------------------------------------------- completion

struct CompletionCase {
  const char* why;
  N name;
  std::int32_t flags;
  N expected;
  bool expectedLooped;
  bool destroyed;
};

// PlayIdleOnCompleted beats both the follow-up ability and destruction. DestroyOnCompleted acts on
// an ability that has no follow-up, and with neither flag nor follow-up the finished animation
// stays current.
TEST_F(AnimatorTest, CompletionChains) {
  const CompletionCase cases[] = {
      {"start-ability 2 chains to its ability, looped", N::STARTABILITY2, 0, N::ABILITY2, true, false},
      {"start-ability 4 has no follow-up", N::STARTABILITY4, 0, N::STARTABILITY4, false, false},
      {"without a chain DestroyOnCompleted destroys", N::STARTABILITY4, AnimatorPlayFlags::DestroyOnCompleted,
       N::STARTABILITY4, false, true},
      {"PlayIdleOnCompleted wins over destruction", N::STARTABILITY4,
       AnimatorPlayFlags::DestroyOnCompleted | AnimatorPlayFlags::PlayIdleOnCompleted, N::IDLE1, true, false},
      {"PlayIdleOnCompleted wins over the start-ability chain", N::STARTABILITY2,
       AnimatorPlayFlags::PlayIdleOnCompleted, N::IDLE1, true, false},
  };
  for (const auto& c : cases) {
    // The probe is shared by the rows, so announcements of an earlier row must go before this one
    // is played.
    probe_->Announced.clear();
    const EntityHandle entity = Animated();
    Of(entity).PlayAnimation(F(), c.name, c.flags);
    // 30 steps give 32760 raw and 0.5 s is 32768, so completion falls on step 31, at 33852.
    Tick(30);  // 30 x raw 1092 stops just short of 0.5 s
    ASSERT_TRUE(Of(entity).IsPlaying(F(), c.name)) << c.why << ": not completed before 0.5 s";
    Tick(1);
    ASSERT_EQ(Store().Exists(entity), !c.destroyed) << c.why;
    EXPECT_EQ(probe_->Announced, c.destroyed ? std::vector<EntityHandle>{entity} : std::vector<EntityHandle>{})
        << c.why;
    if (c.destroyed) continue;
    EXPECT_TRUE(Of(entity).IsPlaying(F(), c.expected)) << c.why;
    EXPECT_EQ(static_cast<bool>(Of(entity).Looped), c.expectedLooped) << c.why;
    Store().DestroyInstantly(entity);
  }
}

// The idle flag is handled before the death is looked at, so the unit outlives its death animation
// and stays enabled, although it has no Respawn.
TEST_F(AnimatorTest, ADeathWithPlayIdleOnCompletedPlaysIdleAndNeverReachesTheDeathCompletion) {
  const EntityHandle entity = Animated();
  Store().Add<Unit>(entity);
  Of(entity).PlayAnimation(F(), N::DEATH, AnimatorPlayFlags::PlayIdleOnCompleted);
  Tick(31);
  ASSERT_TRUE(Store().Exists(entity));
  EXPECT_TRUE(Of(entity).IsPlayingIdle(F()));
  EXPECT_FALSE(Of(entity).IsDisabled);
}

// Respawn makes the death completion keep the unit. It is put on its idle and disabled, which
// freezes the idle's clock instead of letting it run.
TEST_F(AnimatorTest, ADeathCompletionThatKeepsTheUnitDisablesItOnIdle) {
  const EntityHandle entity = Animated();
  Store().Add<Unit>(entity);
  Store().Add<Respawn>(entity);
  Of(entity).PlayAnimation(F(), N::DEATH, 0);
  Tick(31);
  ASSERT_TRUE(Store().Exists(entity));
  EXPECT_TRUE(Of(entity).IsDisabled);
  EXPECT_TRUE(Of(entity).IsPlayingIdle(F()));
  const FixedPoint time = Of(entity).CurrentTime;
  Tick(5);
  EXPECT_EQ(Of(entity).CurrentTime, time) << "a disabled animator's clock stands still";
}

// The Animator is copied because a reference into the store must not be used once the entity is
// gone. The copy carries DestroyOnCompleted, so an empty probe shows that the entity is checked
// before the flag is acted on.
TEST_F(AnimatorTest, CompletingForAGoneEntityLogsAndDoesNothing) {
  const EntityHandle entity = Animated();
  Animator copy = Of(entity);
  copy.DestroyOnCompleted = true;
  Store().DestroyInstantly(entity);
  lockstep::LogCapture log;
  copy.OnAnimationCompleted(F(), entity);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].Text, "Animation completed, Entity is not valid or non existant");
  EXPECT_TRUE(probe_->Announced.empty());
}

// ---------------------------------------------------------------- settings switches

TEST_F(AnimatorTest, UpdateSettingsCompletesAUnitFirst) {
  const EntityHandle unit = Animated();
  Of(unit).PlayAnimation(F(), N::STARTABILITY4, AnimatorPlayFlags::DestroyOnCompleted);
  Of(unit).UpdateSettings(F(), unit, AssetRefBaseAnimationSettings{RotatingAnimationsId});
  EXPECT_EQ(probe_->Announced, std::vector<EntityHandle>{unit}) << "completed although its time was not up";
  EXPECT_TRUE(Store().IsDestroyPending(unit));
  EXPECT_TRUE(Of(unit).RotateToDirection);
  EXPECT_EQ(Of(unit).CurrentAnimationId, 23) << "ids are kept";
  // A tower's switch: AnimatorMatchTests.
}

// An item with several references costs one draw from the frame's random session, an item with a
// single reference none. The number of draws matters, since an extra one would shift later random
// choices in the simulation.
TEST_F(AnimatorTest, AListResolvesThroughItsLastItemAndDrawsOnlyForSeveralReferences) {
  auto* list = AddAsset<AnimationListSettings>(AssetId{200});
  AnimationItemSettings ignored;
  ignored.animation = {AssetRefAnimationSettings{PrototypeAnimationsId}};
  AnimationItemSettings single;
  single.animation = {AssetRefAnimationSettings{RotatingAnimationsId}};
  list->animations = {ignored, ignored, single};
  const auto before = F().Globals().RngSession;
  for (int i = 0; i < 3; ++i) {
    const AnimationSettings* resolved =
        Ext::GetAnimation(F(), AssetRefBaseAnimationSettings{AssetId{200}}, EntityHandle::None);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->Id, RotatingAnimationsId) << "always the third item";
  }
  EXPECT_EQ(F().Globals().RngSession.State0, before.State0) << "one reference: no draw";

  AnimationItemSettings two;
  two.animation = {AssetRefAnimationSettings{UnitAnimationsId}, AssetRefAnimationSettings{RotatingAnimationsId}};
  list->animations.push_back(two);
  // A copy of the session is advanced beside the real one: its draw predicts the index, and equal
  // State0 values show that the resolver drew just once.
  auto expected = F().Globals().RngSession;
  for (int i = 0; i < 4; ++i) {
    const std::int32_t index = expected.NextInclusive(0, 1);
    const AnimationSettings* resolved =
        Ext::GetAnimation(F(), AssetRefBaseAnimationSettings{AssetId{200}}, EntityHandle::None);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->Id, index == 0 ? UnitAnimationsId : RotatingAnimationsId);
    EXPECT_EQ(F().Globals().RngSession.State0, expected.State0) << "one draw per resolution";
  }
  EXPECT_EQ(Ext::GetAnimation(F(), AssetRefBaseAnimationSettings{AssetId{999}}, EntityHandle::None), nullptr);
}

// ---------------------------------------------------------------- events

TEST_F(AnimatorTest, EventTimesAreReadFromTheClockOnwards) {
  const EntityHandle entity = Animated();
  Animator& animator = Of(entity);
  EXPECT_EQ(animator.GetAnimationEventTime(F(), N::ABILITY2, 1), Seconds(3, 4));
  EXPECT_EQ(animator.GetAnimationEventTime(F(), N::IDLE1, 0), FixedPoint::Zero()) << "no events";
  // Starting at 5 s shows that a failed lookup writes zero instead of leaving the argument as it
  // was.
  FixedPoint time = Seconds(5);
  EXPECT_FALSE(animator.TryGetNextEventTime(F(), time)) << "the idle has no events";
  EXPECT_EQ(time, FixedPoint::Zero());

  animator.PlayAnimation(F(), N::ABILITY2, AnimatorPlayFlags::Looped);
  auto list = F().Heap().ResolveList(F().Heap().AllocateList<FixedPoint>(1));
  // A leftover value: the list must be emptied before it is filled, giving 2 entries and not 3.
  list.Add(Seconds(9));
  ASSERT_TRUE(animator.GetAllEventsTime(F(), list));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], Seconds(1, 4));

  animator.CurrentTime = Seconds(1, 4);
  ASSERT_TRUE(animator.TryGetNextEventTime(F(), time));
  EXPECT_EQ(time, Seconds(1, 4)) << "an event at the clock's time still counts";
  animator.CurrentTime = Seconds(1, 2);
  ASSERT_TRUE(animator.TryGetNextEventTime(F(), time));
  EXPECT_EQ(time, Seconds(3, 4));
  animator.GetAllEventsTime(F(), list);
  EXPECT_EQ(list.Count(), 1);
  animator.CurrentTime = Seconds(4, 5);
  EXPECT_FALSE(animator.TryGetNextEventTime(F(), time));
  // The false result comes with an emptied list, so the 0.75 s entry of the previous call does not
  // linger.
  EXPECT_FALSE(animator.GetAllEventsTime(F(), list));
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------- attach points of the moment

TEST_F(AnimatorTest, AttachPointsFollowTheFramesByTheClockModuloTheDuration) {
  auto& idle = unit_->animations[0];
  idle.AttachPoints = {Point(EAttachPoint::Head, Vec(0, 1))};
  idle.Frames = {AnimationFrame{Seconds(1, 4), {Point(EAttachPoint::Head, Vec(0, 2))}},
                 AnimationFrame{Seconds(1, 2), {Point(EAttachPoint::Head, Vec(0, 3)),
                                                Point(EAttachPoint::TouchBounds, Vec(1, 2)),
                                                Point(EAttachPoint::TouchBoundsDimensions, Vec(3, 4)),
                                                Point(EAttachPoint::TouchBounds, Vec(5, 6))}}};
  const EntityHandle entity = Animated();
  Animator& animator = Of(entity);
  struct Moment {
    FixedPoint time;
    std::int64_t headY;
  };
  for (const Moment m : {Moment{Seconds(1, 10), 1}, Moment{Seconds(1, 4), 2}, Moment{Seconds(3, 5), 3},
                         Moment{Seconds(11, 10), 1}, Moment{Seconds(13, 10), 2}}) {
    animator.CurrentTime = m.time;
    const auto* points = animator.GetAttachPoints(F());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->front().Position.Y, FixedPoint::FromInt(m.headY)) << m.time.Raw;
  }
  lockstep::FixedVector2 dimensions;
  lockstep::FixedVector2 offset;
  animator.CurrentTime = Seconds(3, 5);
  // TouchBounds supplies the offset and TouchBoundsDimensions the size. The base points hold
  // neither, hence the false at 0.1 s below.
  ASSERT_TRUE(animator.GetTouchBounds(F(), dimensions, offset));
  EXPECT_EQ(offset.X, FixedPoint::FromInt(5)) << "a later point of the type wins";
  EXPECT_EQ(dimensions.Y, FixedPoint::FromInt(4));
  animator.CurrentTime = Seconds(1, 10);
  EXPECT_FALSE(animator.GetTouchBounds(F(), dimensions, offset));

  animator.CurrentAnimationId = 99;
  // Addresses are compared, so the points must come from the asset itself and not from a copy. The
  // clock still stands at 0.1 s, before the first frame.
  EXPECT_EQ(animator.GetAttachPoints(F()), &idle.AttachPoints) << "an unknown id falls back to the idle";
  EXPECT_EQ(animator.GetAttachPoints(F(), nullptr), nullptr);
}

// ---------------------------------------------------------------- the system

TEST_F(AnimatorTest, TheSystemStandsStillWhileTheMatchIsDeactivatedOrPausedForTheTutorial) {
  const EntityHandle entity = Animated();
  for (const EGameplayState state : {EGameplayState::Deactivate, EGameplayState::TutorialPhasePaused}) {
    SetGameplayState(F(), state);
    Tick(3);
    EXPECT_EQ(Of(entity).CurrentTime, FixedPoint::Zero()) << static_cast<int>(state);
  }
  SetGameplayState(F(), EGameplayState::WaveCountdown);
  Tick(3);
  EXPECT_EQ(Of(entity).CurrentTime, F().DeltaTime() * 3);
}

// OnSpawn starts the idle for an animator that is disabled or whose id matches no animation, and
// leaves a running walk alone. OnUnitUpgrade switches settings when the upgrade names some.
TEST_F(AnimatorTest, SpawningRestartsADisabledOrIdleLessAnimatorAndUpgradesSwitchSettings) {
  const EntityHandle playing = Animated();
  Of(playing).PlayWalk(F());
  const EntityHandle disabled = Animated();
  Of(disabled).PlayWalk(F());
  Of(disabled).Disable();
  const EntityHandle silent = Animated();
  Of(silent).CurrentAnimationId = 99;
  for (const EntityHandle e : {playing, disabled, silent}) F().Signals().OnSpawn(e);
  EXPECT_TRUE(Of(playing).IsPlayingWalk(F())) << "an enabled, playing animator is left alone";
  EXPECT_TRUE(Of(disabled).IsPlayingIdle(F()));
  EXPECT_FALSE(Of(disabled).IsDisabled);
  EXPECT_TRUE(Of(silent).IsPlayingIdle(F()));

  UpgradeUnitSettings upgrade;
  F().Signals().OnUnitUpgrade(playing, upgrade);
  EXPECT_EQ(Of(playing).AnimationSettings, AssetRefBaseAnimationSettings{UnitAnimationsId}) << "empty: kept";
  upgrade.AnimationSettings = AssetRefBaseAnimationSettings{RotatingAnimationsId};
  F().Signals().OnUnitUpgrade(playing, upgrade);
  EXPECT_EQ(Of(playing).AnimationSettings, AssetRefBaseAnimationSettings{RotatingAnimationsId});
}

// ---------------------------------------------------------------- shader effects

TEST_F(AnimatorTest, ShaderEffectsReachNonDynamicAnimatedChildrenUntilOneHasNoAnimator) {
  const EntityHandle parent = Animated();
  const EntityHandle dynamicChild = Animated();
  const EntityHandle child = Animated();
  const EntityHandle plain = Store().Create();
  const EntityHandle afterPlain = Animated();
  Store().AddOrGet<Parent>(dynamicChild).IsDynamic = true;
  auto& children = Store().AddOrGet<Children>(parent);
  children.List = F().Heap().AllocateList<EntityHandle>(4);
  auto list = F().Heap().ResolveList(children.List);
  for (const EntityHandle e : {dynamicChild, child, plain, afterPlain}) list.Add(e);

  const AssetRefShaderEffectsSettings glow{AssetId{300}};
  Of(parent).SetShaderEffect(F(), parent, glow);
  EXPECT_EQ(Of(parent).ShaderLogic, glow);
  EXPECT_EQ(Of(child).ShaderLogic, glow);
  EXPECT_EQ(Of(dynamicChild).ShaderLogic, AssetRefShaderEffectsSettings{}) << "dynamic children are skipped";
  EXPECT_EQ(Of(afterPlain).ShaderLogic, AssetRefShaderEffectsSettings{}) << "the walk ended at the plain child";

  // On the child the effect moves from ShaderLogic to FinishedShaderLogic instead of just being
  // cleared.
  Of(parent).RemoveShaderEffect(F(), parent, glow);
  EXPECT_EQ(Of(child).FinishedShaderLogic, glow);
  EXPECT_EQ(Of(child).ShaderLogic, AssetRefShaderEffectsSettings{});

  // Set by hand so that there is an effect to lose. Removing the component also clears
  // FinishedShaderLogic, which still held glow from the call above.
  Of(child).ShaderLogic = glow;
  Store().Remove<Animator>(parent);
  EXPECT_EQ(Of(child).ShaderLogic, AssetRefShaderEffectsSettings{}) << "removing the component removes the effects";
  EXPECT_EQ(Of(child).FinishedShaderLogic, AssetRefShaderEffectsSettings{});
}

}  // namespace
}  // namespace sim::testing::animator
