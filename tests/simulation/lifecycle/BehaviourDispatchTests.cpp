// The unit's side of its behaviours: the dispatch's life-cycle handlers, the event actions and the
// end of a unit that walked off its path.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simulation/combat/UnitDeath.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Gives the tests a frame with the full set of systems, an empty asset database and a Gameplay
// entity already in the Match state. The systems are never ticked: a test calls the handler it is
// about directly, then reads the unit back from the store.
class BehaviourDispatchTest : public ::testing::Test {
 protected:
  BehaviourDispatchTest() : context_(RuntimeConfig{}, SystemSetup::CreateSystems(), 60, &assets_), frame_(context_) {
    frame_.Entities().AddOrGet<Gameplay>(frame_.Entities().Create()).State = EGameplayState::Match;
  }

  // A Self ability that needs a cast, so that it runs only when asked.
  static UnitBehavior_Ability OnRequest(const char* name) {
    UnitBehavior_Ability ability;
    // Zeroing first means that whatever is not assigned below starts as zero bytes, list handles
    // included, so a test may attach its own lists to the result before handing it to NewUnit.
    std::memset(static_cast<void*>(&ability), 0, sizeof ability);
    ability.Name = Utf8String16::FromString(name);
    ability.Animation = AnimationType::Ability1;
    ability.Loops = 1;
    ability.TargetType = EAbilityTargetType::Self;
    ability.Flags = EAbilityFlags::AutocastDisabled;
    ability.Cooldown = FixedPoint::FromInt(100);
    return ability;
  }

  // The given abilities take ids 1, 2 and so on in list order, so the ability at index 0 has id 1.
  // Id 0 is never handed out, because a RunningBehaviourId of 0 means that none is running.
  EntityHandle NewUnit(const std::vector<UnitBehavior_Ability>& abilities) {
    auto& store = frame_.Entities();
    const EntityHandle entity = store.Create();
    store.AddOrGet<Owner>(entity).Player = lockstep::PlayerIndex::FromIndex(0);
    store.AddOrGet<VeyTransform>(entity);
    UnitSettings settings{};
    settings.Health.BaseHealth = FixedPoint::FromInt(50);
    store.AddOrGet<Health>(entity).Initialize(frame_, settings, 1);
    Unit& unit = store.AddOrGet<Unit>(entity);
    unit.State = UnitState::Idle;
    unit.Level = 1;
    unit.UpgradeLevel = 1;
    unit.Behaviors = frame_.Heap().AllocateList<UnitBehavior>(4);
    std::uint8_t id = 1;
    for (const UnitBehavior_Ability& ability : abilities) {
      UnitBehavior behavior = UnitBehavior::FromAbility(ability);
      // Initialize and SetId work on the local behaviour, so both must come before the Add, which
      // puts the finished value into the list.
      lifecycle::Initialize(frame_, behavior, entity);
      behavior.SetId(id++);
      // Looks the unit up again, so that the add does not rest on a reference taken before
      // Initialize ran on the frame.
      frame_.Heap().ResolveList(store.Get<Unit>(entity).Behaviors).Add(behavior);
    }
    // The event lists start allocated but empty, with room for two actions, so that AddAction has
    // a list to resolve. Without this a test could not attach a death or damage action.
    for (lockstep::ListPtr<UnitAbilities>* list : {&store.Get<Unit>(entity).OnDeathAbilities,
                                                   &store.Get<Unit>(entity).OnDamageReceived}) {
      *list = frame_.Heap().AllocateList<UnitAbilities>(2);
    }
    return entity;
  }

  // Returns a copy, so a value read before a step does not show what the step did: call it again
  // after each one. The result of TryAbility is dereferenced unchecked, so the index must name an
  // ability.
  UnitBehavior_Ability AbilityOf(EntityHandle unit, std::int32_t index = 0) {
    return *frame_.Heap().ResolveList(frame_.Entities().Get<Unit>(unit).Behaviors)[index].TryAbility();
  }

  void AddAction(lockstep::ListPtr<UnitAbilities> list, const UnitAbilities& action) {
    frame_.Heap().ResolveList(list).Add(action);
  }

  UnitAbilities CastAction(const char* name) {
    UnitAbilities action;
    std::memset(static_cast<void*>(&action), 0, sizeof action);
    // Calling the member's accessor on the zeroed action is also what makes it a cast action; the
    // name is then matched against the Name given to OnRequest.
    action.CastAbility()->AbilityName = Utf8String16::FromString(name);
    return action;
  }

  UnitAbilities DisableAction(const char* name, bool invert) {
    UnitAbilities action;
    std::memset(static_cast<void*>(&action), 0, sizeof action);
    auto& member = *action.DisableAbilities();
    member.Invert = invert;
    // The names live in a list of their own on the frame's heap, and the action carries just the
    // handle. The action is therefore usable with this frame alone.
    member.Abilities = frame_.Heap().AllocateList<Utf8String16>(1);
    frame_.Heap().ResolveList(member.Abilities).Add(Utf8String16::FromString(name));
    return action;
  }

  // The declaration order matters: the context is built with a pointer to the assets and the frame
  // from the context. Members are destroyed in reverse, so the frame goes before what it refers
  // to.
  lockstep::AssetDatabase assets_;
  SimulationContext context_;
  Frame frame_;
};

// The cast lives only during the action: the ability runs now, once.
TEST_F(BehaviourDispatchTest, DamageReceivedCastsTheNamedAbilityOnce) {
  const EntityHandle unit = NewUnit({OnRequest("riposte")});
  AddAction(frame_.Entities().Get<Unit>(unit).OnDamageReceived, CastAction("riposte"));
  HealthData hit{};
  hit.Action = EHealthAction::Remove;
  hit.Target = unit;
  // 5 out of 50 health leaves the unit alive, so the damage action is tested without a death mixed
  // in.
  hit.Value = FixedPoint::FromInt(5);
  frame_.Entities().Get<Health>(unit).ApplyHealthData(frame_, hit);
  // ApplyHealthData puts the hit in a queue and Update works it off, which is when the action
  // runs. The second Update below finds the queue empty, so the count must stay at 1.
  frame_.Entities().Get<Health>(unit).Update(frame_, unit);
  EXPECT_EQ(AbilityOf(unit).GlobalPerformCount, 1);
  EXPECT_FALSE(AbilityOf(unit).CastRequested) << "no request is left behind";
  frame_.Entities().Get<Health>(unit).Update(frame_, unit);
  EXPECT_EQ(AbilityOf(unit).GlobalPerformCount, 1) << "an empty queue runs no action";
}

// The two abilities separate two effects. Index 0 shows what the death itself does, through State;
// index 1 shows the action that names "second", through the separate IsDisabled flag.
TEST_F(BehaviourDispatchTest, DeathDisablesTheAbilitiesAndRunsTheDeathActions) {
  const EntityHandle unit = NewUnit({OnRequest("first"), OnRequest("second")});
  Unit& component = frame_.Entities().Get<Unit>(unit);
  AddAction(component.OnDeathAbilities, DisableAction("second", false));
  component.PreventDestroy = true;  // keep the entity to look at it
  lifecycle::OnDeath(frame_, unit);
  EXPECT_EQ(AbilityOf(unit, 0).State, AbilityState::Disabled);
  EXPECT_TRUE(AbilityOf(unit, 1).IsDisabled) << "the death action ran";
  EXPECT_TRUE(frame_.Entities().Get<Unit>(unit).IsRunningBehaviourCancelable);
  lifecycle::OnRespawnCompleted(frame_, frame_.Entities().Get<Unit>(unit), unit);
  EXPECT_EQ(AbilityOf(unit, 0).State, AbilityState::Idle) << "respawn brings them back";
}

// Two independent steps on the same unit: the end of the path disables the ability but leaves it
// in the list, while the upgrade drops the list itself.
TEST_F(BehaviourDispatchTest, ThePathsEndDisablesAbilitiesAndAnUpgradeDropsTheList) {
  const EntityHandle unit = NewUnit({OnRequest("first")});
  lifecycle::OnPathCompleted(frame_, frame_.Entities().Get<Unit>(unit), unit);
  EXPECT_EQ(AbilityOf(unit).State, AbilityState::Disabled);
  EXPECT_TRUE(frame_.Entities().Get<Unit>(unit).ImmuneToModifiers);

  Unit& component = frame_.Entities().Get<Unit>(unit);
  // 1 is the id NewUnit gave to "first", so there is a running behaviour for the upgrade to reset
  // to 0.
  component.RunningBehaviourId = 1;
  // The handle is kept because the unit's own field is none afterwards. Resolving the old handle
  // tells a freed list from one that was merely forgotten.
  const auto list = component.Behaviors;
  lifecycle::DeinitializeBehavioursOnUpgrade(frame_, component, unit);
  EXPECT_EQ(frame_.Entities().Get<Unit>(unit).RunningBehaviourId, 0);
  EXPECT_TRUE(frame_.Entities().Get<Unit>(unit).Behaviors.IsNone());
  lockstep::FrameList<UnitBehavior> view;
  EXPECT_FALSE(frame_.Heap().TryResolve(list, view)) << "the old list is freed";
}

// A destroyed unit's ability frees its targeting's sorters and conditions with the rest of its
// lists, the conditions' own lists included: the heap holds what it held before the unit.
TEST_F(BehaviourDispatchTest, DestroyingAUnitFreesItsAbilitysTargetingLists) {
  auto& heap = frame_.Heap();
  // Measured before the first allocation, so that the lists made here and those made by NewUnit
  // both count as growth that the destruction has to undo.
  const std::size_t liveBefore = heap.Measure().LiveBlockBytes;
  UnitBehavior_Ability ability = OnRequest("claw");
  TargetSorter closest{};
  (void)closest.ClosestDistance();
  ability.TargetingParams.Sorting = heap.AllocateList<TargetSorter>(1);
  heap.ResolveList(ability.TargetingParams.Sorting).Add(closest);
  TargetCondition noCreeps{};
  // This handle is kept apart because the list sits one level down, inside a condition that is
  // itself in a list. Freeing the outer list alone would leave it held.
  const auto tags = heap.AllocateList<EUnitTags>(1);
  heap.ResolveList(tags).Add(EUnitTags{});
  noCreeps.HasNoneUnitTags()->Tags = tags;
  ability.TargetingParams.ExtraConditions = heap.AllocateList<TargetCondition>(1);
  heap.ResolveList(ability.TargetingParams.ExtraConditions).Add(noCreeps);
  const EntityHandle unit = NewUnit({ability});
  // Copies the ability out while the unit still exists; after the destruction there is no
  // component left to read the handles from.
  const UnitBehavior_Ability stored = AbilityOf(unit);

  // Destroy only marks the entity. DestroyPending carries it out and so runs the clean-up that
  // frees the lists; both calls are needed before the heap is checked.
  frame_.Entities().Destroy(unit);
  frame_.Entities().DestroyPending();
  ASSERT_FALSE(frame_.Entities().Exists(unit));
  EXPECT_FALSE(heap.Holds(stored.TargetingParams.Sorting)) << "the sorters";
  EXPECT_FALSE(heap.Holds(stored.TargetingParams.ExtraConditions)) << "the conditions";
  EXPECT_FALSE(heap.Holds(tags)) << "a condition's own list";
  EXPECT_EQ(heap.Measure().LiveBlockBytes, liveBefore) << "nothing else is left behind";
}

// A destroyed unit's ability frees its target effects' own lists: a damage effect's visual
// effects, a unit effect's pattern (with the pattern's circles) and sound.
TEST_F(BehaviourDispatchTest, DestroyingAUnitFreesItsAbilitysTargetEffectLists) {
  auto& heap = frame_.Heap();
  const std::size_t liveBefore = heap.Measure().LiveBlockBytes;
  UnitBehavior_Ability ability = OnRequest("claw");
  TargetEffect damage{};
  damage.Damage()->VisualEffects = heap.AllocateList<VisualEffectSettings>(1);
  heap.ResolveList(damage.Damage()->VisualEffects).Add(VisualEffectSettings{});
  TargetEffect unitEffect{};
  UnitSpawnPositionPattern animated{};
  // The circles lie three levels deep: unit effect, its pattern list, then the circle list of the
  // pattern. The clean-up must walk down before it frees the outer lists, or the inner handle is
  // lost.
  const auto circles = heap.AllocateList<DecalCircleData>(1);
  heap.ResolveList(circles).Add(DecalCircleData{});
  animated.animated_From_Center()->CircleData = circles;
  unitEffect.Unit()->PositionPattern = heap.AllocateList<UnitSpawnPositionPattern>(1);
  heap.ResolveList(unitEffect.Unit()->PositionPattern).Add(animated);
  unitEffect.Unit()->Sfx = heap.AllocateList<SfxInfo>(1);
  heap.ResolveList(unitEffect.Unit()->Sfx).Add(SfxInfo{});
  if (ability.TargetEffects.IsNone()) ability.TargetEffects = heap.AllocateList<TargetEffect>(2);
  // The effects are added after their lists are filled in. The locals keep the same handles as the
  // stored copies, which is why they can be used for the checks after the destruction.
  heap.ResolveList(ability.TargetEffects).Add(damage);
  heap.ResolveList(ability.TargetEffects).Add(unitEffect);
  const EntityHandle unit = NewUnit({ability});

  frame_.Entities().Destroy(unit);
  frame_.Entities().DestroyPending();
  ASSERT_FALSE(frame_.Entities().Exists(unit));
  EXPECT_FALSE(heap.Holds(damage.Damage()->VisualEffects)) << "a damage effect's visual effects";
  EXPECT_FALSE(heap.Holds(unitEffect.Unit()->PositionPattern)) << "a unit effect's pattern";
  EXPECT_FALSE(heap.Holds(circles)) << "the pattern's circles";
  EXPECT_FALSE(heap.Holds(unitEffect.Unit()->Sfx)) << "a unit effect's sound";
  EXPECT_EQ(heap.Measure().LiveBlockBytes, liveBefore) << "nothing else is left behind";
}

// A creep that walked off its path leaves the board at once, even with a respawn to run.
TEST_F(BehaviourDispatchTest, AnEscapedCreepIsDestroyedRatherThanPlayedDying) {
  struct Case {
    const char* Why;
    bool Escaped;
    bool Destroyed;
  };
  for (const Case& c : {Case{"escaped", true, true}, Case{"still on the board", false, false}}) {
    const EntityHandle unit = NewUnit({});
    auto& store = frame_.Entities();
    // Both cases get the same respawn of 5, so the path flag alone decides between leaving the
    // board and going into Respawning.
    store.AddOrGet<Respawn>(unit).Initialize(FixedPoint::FromInt(5));
    store.AddOrGet<FollowPath>(unit).Flags = c.Escaped ? std::uint8_t{2} : std::uint8_t{0};
    combat::PlayDeathAnimationOrDestroy(frame_, unit);
    // Counts both a marked entity and one already gone as destroyed, so the check does not depend
    // on when the removal is carried out.
    EXPECT_EQ(store.IsDestroyPending(unit) || !store.Exists(unit), c.Destroyed) << c.Why;
    if (!c.Destroyed) {
      EXPECT_EQ(store.Get<Unit>(unit).State, UnitState::Respawning) << c.Why;
    }
  }
}

}  // namespace
}  // namespace sim
