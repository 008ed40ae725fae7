/*
 * Tests which visual effects a spawn creates, where it puts them, how long they live and what ends
 * them. Most cases describe a view, spawn it through the fixture and read the components of the
 * created entity; the modifier test leaves the spawning to ModifierUtils and counts the views on
 * the frame. The tests do not step the frame themselves, so an end shows as a mark on the entity:
 * elapsed time equal to target time, a pending destroy, an enabled Despawn or a playing END1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "simulation/combat/UnitDeath.h"
#include "tests/simulation/combat/VisualEffectsFixture.h"

namespace sim::testing::visual_effects {
namespace {

// A description without animations ends the spawn of its list with one log line.
TEST_F(VisualEffectsTest, ADescriptionWithoutAnimationsStopsTheRestOfItsList) {
  const EntityHandle unit = NewUnit();
  lockstep::LogCapture capture;
  // The first view is created, the default asset id of the second ends the loop, and the third is
  // not reached although it is complete: one entity from three descriptions.
  const auto spawned = Spawn({View(), View(lockstep::AssetId{}), View()}, unit, unit);
  EXPECT_EQ(spawned.size(), 1u);
  // Asserted rather than expected, because the next line reads the first entry.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Animations not found check this");
}

// The conditions of a description against the target and its source.
TEST_F(VisualEffectsTest, SpawnConditionsTestTheTargetAndTheSourcesLevel) {
  using C = ESpawnVfxCondition;
  struct Case {
    const char* why;
    // An integer and not the enum, so that a row can combine conditions with a bitwise or.
    std::int32_t bits;
    // Changes the new target and source of a row before the condition is checked.
    std::function<void(VisualEffectsTest&, EntityHandle target, EntityHandle source)> setup;
    bool valid;
  };
  const auto none = [](VisualEffectsTest&, EntityHandle, EntityHandle) {};
  const auto flying = [](VisualEffectsTest& t, EntityHandle e, EntityHandle) { t.Store().Get<Unit>(e).MovementSpace = EMovementSpace::Flying; };
  const auto big = [](VisualEffectsTest& t, EntityHandle e, EntityHandle) { t.Store().Get<Unit>(e).Size = EUnitSize::Huge; };
  // Sets the physical value alone, so the same setup also serves the row where Resistances exists
  // but its magic armour is 0.
  const auto armour = [](VisualEffectsTest& t, EntityHandle e, EntityHandle) { t.Store().AddOrGet<Resistances>(e).PhysicalArmor = Fx(20); };
  const auto level2 = [](VisualEffectsTest& t, EntityHandle, EntityHandle s) { t.Store().Get<Unit>(s).UpgradeLevel = 2; };
  const auto i = [](C c) { return static_cast<std::int32_t>(c); };
  // The rows show that set bits must all hold: a level-1 source passes Level1 alone, yet fails
  // once Level2 is added. They also show that a missing Resistances differs from one with zero
  // armour: MagicArmor passes on the first and fails on the second.
  const Case cases[] = {
      {"no condition", 0, none, true},
      {"level 1 of a level-1 source", i(C::Level1), none, true},
      {"level 1 of a level-2 source", i(C::Level1), level2, false},
      {"two level bits never pass", i(C::Level1) | i(C::Level2), none, false},
      {"ground damage on a ground unit", i(C::GroundDamage), none, true},
      {"flying damage on a ground unit", i(C::FlyingDamage), none, false},
      {"flying damage on a flying unit", i(C::FlyingDamage), flying, true},
      {"small target", i(C::TargetSizeSmall), none, true},
      {"big target that is small", i(C::TargetSizeBig), none, false},
      {"big target that is huge", i(C::TargetSizeBig), big, true},
      {"tower without a Tower", i(C::Tower), none, false},  // on a tower: VisualEffectsMatchTests
      {"physical armour above 0", i(C::PhysicalArmor), armour, true},
      {"magic armour of 0", i(C::MagicArmor), armour, false},
      {"armour without resistances passes", i(C::MagicArmor), none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row gets its own pair, so a flying, huge or armoured target does not carry over to the
    // next.
    const EntityHandle target = NewUnit();
    const EntityHandle source = NewUnit();
    c.setup(*this, target, source);
    VisualEffectSettings view = View();
    view.SpawnCondition = static_cast<C>(c.bits);
    EXPECT_EQ(VisualEffectUtils::CheckIsValid(F(), view, target, source), c.valid);
    // Checked a second time through the spawn, which shows that it applies the condition itself: a
    // refused view leaves the list empty.
    EXPECT_EQ(Spawn({view}, source, target).size(), c.valid ? 1u : 0u);
  }
  // The view sets no condition of its own, so the refusal comes from the target, an entity without
  // a Unit.
  EXPECT_FALSE(VisualEffectUtils::CheckIsValid(F(), View(), Store().Create(), EntityHandle::None)) << "not a unit";
}

// Placement, facing and lifetime: a zero direction faces +x without rotating; a unit-targeted
// view that follows its target becomes its child; a looped view without a lifetime waits
// disabled for its fade-out; the exit of a view without END1 ends it at once.
TEST_F(VisualEffectsTest, PlacementFacingAndLifetimeFollowTheDescription) {
  const EntityHandle unit = NewUnit();
  // Uses the IdleOnly animations and is kept to the end of the test, where PlayExit finds no END1
  // on it.
  const EntityHandle plain = Spawn({View()}, unit, unit).at(0);
  EXPECT_FALSE(Store().Get<Animator>(plain).RotateToDirection);
  EXPECT_EQ(Store().Get<VeyTransform>(plain).Direction.X, Fx(1));
  EXPECT_EQ(Store().Get<VeyTransform>(plain).Position, Store().Get<VeyTransform>(unit).Position);

  VisualEffectSettings rotating = View();
  rotating.HasRotation = true;
  // Equal bounds leave one possible angle: 90 turns the facing from (1, 0) to (0, 1). The checks
  // round the components, so a small fixed-point error in the rotation does not matter.
  rotating.RotationSettings.Min = Fx(90);
  rotating.RotationSettings.Max = Fx(90);
  const EntityHandle turned = Spawn({rotating}, unit, unit).at(0);
  EXPECT_TRUE(Store().Get<Animator>(turned).RotateToDirection);
  EXPECT_EQ(Store().Get<VeyTransform>(turned).Direction.X.RoundToInt(), 0);
  EXPECT_EQ(Store().Get<VeyTransform>(turned).Direction.Y.RoundToInt(), 1);

  VisualEffectSettings following = View();
  following.IsUnitTargeted = true;
  following.TargetSettings.FollowTarget = true;
  // The source is a different unit from the target, so the parent check can tell which of the two
  // the view was attached to.
  const EntityHandle follower = Spawn({following}, NewUnit(), unit).at(0);
  EXPECT_TRUE(Store().Get<VisualEffect>(follower).FollowTarget);
  EXPECT_EQ(Store().Get<Parent>(follower).ParentEntity, unit);

  VisualEffectSettings looped = View();
  looped.IsLooped = true;
  looped.LoopSettings.FadeOut = FixedPoint::Half();
  // No duration is passed, so there is no TimeToLive to end the loop; the disabled Despawn is what
  // DestroyVisualEffect later enables.
  const EntityHandle waiting = Spawn({looped}, unit, unit).at(0);
  ASSERT_TRUE(Store().Has<Despawn>(waiting));
  EXPECT_TRUE(Store().Get<Despawn>(waiting).IsDisabled);
  EXPECT_FALSE(Store().Has<TimeToLive>(waiting));
  VisualEffectUtils::DestroyVisualEffect(F(), waiting);
  EXPECT_FALSE(Store().Get<Despawn>(waiting).IsDisabled) << "fades out over 0.5 s";
  VisualEffectUtils::PlayExit(F(), plain);
  // Both outcomes count as ended: the entity is already gone, or it still exists with its destroy
  // pending.
  EXPECT_FALSE(Store().Exists(plain) && !Store().IsDestroyPending(plain)) << "no END1: ended at once";

  // The description is the looped one from above, so the TimeToLive comes from the 3 s argument
  // alone.
  const EntityHandle timed = Spawn({looped}, unit, unit, {}, Fx(3)).at(0);
  EXPECT_EQ(Store().Get<TimeToLive>(timed).TargetTime, Fx(3)) << "the duration argument gives the lifetime";
}

// The spawn point: the source's position, raised to its attach point unless that is Floor; a given
// point instead, where the attach point counts for nothing.
TEST_F(VisualEffectsTest, TheSpawnPointIsTheSourcesAttachPointOrTheGivenPoint) {
  const EntityHandle source = NewUnit();  // at (2, -3, 0)
  AttachPoints& points = Store().AddOrGet<AttachPoints>(source);
  // The expected offset keeps x = 1, has y = 0, and its z = 5 equals the sum of the 2 and 3 given
  // here. Added to the source at (2, -3, 0) it gives (3, -3, 5).
  points.Attack = FixedVector3{Fx(1), Fx(2), Fx(3)};  // offset (1, 0, 5)
  // Not zero, so that the Floor row proves something: were it added, the position could not stay
  // at (2, -3, 0).
  points.Floor = FixedVector3{Fx(7), Fx(7), Fx(7)};
  // Has attach points but no VeyTransform, so nothing but the offset can make up its spawn point.
  const EntityHandle bare = Store().Create();
  Store().AddOrGet<AttachPoints>(bare).Attack = points.Attack;
  const FixedVector3 given{Fx(10), Fx(11), Fx(0)};
  struct Case {
    const char* why;
    VisualEffectUtils::VisualEffectSpawn spawn;
    FixedVector3 at;
  };
  const Case cases[] = {
      {"the source's position", {.source = source}, {Fx(2), Fx(-3), Fx(0)}},
      {"Floor adds nothing", {.source = source, .attachPoint = EAttachPoint::Floor}, {Fx(2), Fx(-3), Fx(0)}},
      {"raised to the attack point", {.source = source, .attachPoint = EAttachPoint::Attack}, {Fx(3), Fx(-3), Fx(5)}},
      {"no transform: the offset alone", {.source = bare, .attachPoint = EAttachPoint::Attack}, {Fx(1), Fx(0), Fx(5)}},
      {"the given point", {.source = source, .at = given, .attachPoint = EAttachPoint::Attack}, given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto spawned = Spawn({View()}, c.spawn);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(Store().Get<VeyTransform>(spawned[0]).Position, c.at);
  }
}

// A modifier's looped views live as long as its longest behaviour; its removal plays their exit,
// and its on-remove views appear only at its end.
TEST_F(VisualEffectsTest, AModifiersViewsLastAsItsLongestBehaviourAndItsRemoveViewsComeAtItsEnd) {
  const EntityHandle unit = NewUnit();
  Store().AddOrGet<Modifiers>(unit);
  TargetEffect_Modifier effect{};
  effect.Behaviors = F().Heap().AllocateList<BuffBehavior>(1);
  BuffBehavior duration{};
  // The only behaviour is also the longest, so its 3 s become the target time of the looped view.
  duration.Duration()->MaxDuration = Fx(3);
  F().Heap().ResolveList(effect.Behaviors).Add(duration);
  VisualEffectSettings looped = View(WithExit);
  looped.IsLooped = true;
  effect.ModifierViews = Views({looped});
  effect.VisualEffectsOnRemove = Views({View()});
  // Views with a pending destroy are left out, so the count holds only those that go on living.
  const auto viewCount = [this] {
    std::int32_t count = 0;
    Store().ForEach<VisualEffect>([&](EntityHandle entity, VisualEffect&) { count += Store().IsDestroyPending(entity) ? 0 : 1; });
    return count;
  };
  ModifierUtils::ApplyEffect(F(), effect, unit, CreateTargetPosition(F(), unit, EAttachPoint::Floor, {}),
                             PlayerIndex::FromIndex(0), FixedPoint::Zero(), ERangeType::FiniteRange);
  ASSERT_EQ(viewCount(), 1);
  EntityHandle view = EntityHandle::None;
  // The count above is asserted to be 1, so the loop can only pick that view.
  Store().ForEach<VisualEffect>([&](EntityHandle entity, VisualEffect&) { view = entity; });
  EXPECT_EQ(Store().Get<TimeToLive>(view).TargetTime, Fx(3));

  // The modifier goes in two steps: this call makes the looped view due by bringing its two times
  // together, and RemoveAll below then brings the on-remove view.
  ModifierUtils::RemoveModifierByPlayer(F(), unit, PlayerIndex::FromIndex(0), nullptr);
  EXPECT_EQ(Store().Get<TimeToLive>(view).TargetTime, Store().Get<TimeToLive>(view).ElapsedTime) << "exit at removal";
  EXPECT_EQ(viewCount(), 1) << "no on-remove view yet";
  ModifierUtils::RemoveAll(F(), unit, {.includeNotRemovable = true});
  // The looped view is due but no update has run to destroy it, so it still counts beside the
  // on-remove view: 1 + 1 = 2.
  EXPECT_EQ(viewCount(), 2) << "the on-remove view at the end";
}

// A dying parent ends its looped effects: a timed one expires at its next update, one with an
// exit animation plays it.
TEST_F(VisualEffectsTest, ADyingParentEndsItsLoopedEffects) {
  const EntityHandle parent = NewUnit();
  VisualEffectSettings looped = View(WithExit);
  looped.IsLooped = true;
  looped.IsUnitTargeted = true;
  // Following makes the views children of the unit, and OnParentDeath is given exactly that
  // Children component.
  looped.TargetSettings.FollowTarget = true;
  const EntityHandle timed = Spawn({looped}, parent, parent, {}, Fx(5)).at(0);
  // Same description as the timed one but without a duration, so there is no clock to run out and
  // the end has to come through END1.
  const EntityHandle animated = Spawn({looped}, parent, parent).at(0);
  ASSERT_TRUE(Store().Has<TimeToLive>(timed));
  ASSERT_FALSE(Store().Has<TimeToLive>(animated));
  // Called directly while the parent is still alive, so the test covers this step alone and not
  // the death that leads to it.
  combat::OnParentDeath(F(), Store().Get<Children>(parent));
  EXPECT_EQ(Store().Get<TimeToLive>(timed).ElapsedTime, Store().Get<TimeToLive>(timed).TargetTime);
  EXPECT_TRUE(Store().Get<Animator>(animated).IsPlaying(F(), ANIMATION_NAME_ENUM::END1));
}

}  // namespace
}  // namespace sim::testing::visual_effects
