#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "simulation/combat/Modifiers.h"
#include "simulation/core/Extensions.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

constexpr lockstep::AssetId Sheep{4601};

template <typename T>
T Zeroed() {
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof value);
  return value;
}

// Modifiers applied as the modifier effect applies them, on creeps that carry a modifier list.
class TransformTest : public CombatTest {
 protected:
  TransformTest() {
    auto sheep = std::make_unique<UnitSettings>();
    sheep->Id = Sheep;
    assets_.Add(std::move(sheep));
  }

  EntityHandle Target(PlayerIndex owner, std::uint16_t goldReward = 25) {
    const EntityHandle creep = Creep(owner, Fx(1), Fx(-2), Fx(100));
    ModifierUtils::Initialize(frame_, frame_.Entities().AddOrGet<Modifiers>(creep));
    frame_.Entities().Get<Unit>(creep).GoldReward = goldReward;
    frame_.Entities().Get<Unit>(creep).Level = 2;
    return creep;
  }

  void Apply(EntityHandle target, const BuffBehavior& behaviour, PlayerIndex player, const char* id = "") {
    const auto list = frame_.Heap().AllocateList<BuffBehavior>(1);
    frame_.Heap().ResolveList(list).Add(behaviour);
    ASSERT_TRUE(ModifierUtils::AddModifier(frame_, source_, target, Utf8String24::FromString(id), list, {}, {}, {},
                                           ModifierTappableSettings{}, player, ModifierFlags{}));
    frame_.Heap().Free(list);
  }

  void Tick(EntityHandle target) {
    ModifierUtils::Update(frame_, target);
    frame_.Entities().DestroyPending();
  }

  std::int32_t ModifierCount(EntityHandle entity) {
    lockstep::FrameList<EntityHandle> list;
    return frame_.Heap().TryResolve(frame_.Entities().Get<Modifiers>(entity).ModifierList, list) ? list.Count() : 0;
  }

  // The newest unit made from the sheep settings.
  EntityHandle Polymorphed() {
    EntityHandle found = EntityHandle::None;
    frame_.Entities().ForEach<Unit>([&](EntityHandle entity, Unit& unit) {
      if (unit.Settings.Id == Sheep) found = entity;
    });
    return found;
  }

  static BuffBehavior Polymorph(EPolymorphFlags flags, FixedPoint duration, FixedPoint performTime) {
    auto behaviour = Zeroed<BuffBehavior>();
    auto& self = *behaviour.Polymorph();
    self.Flags = flags;
    self.Duration = duration;
    self.PerformTime = performTime;
    self.UnitGround = AssetRefUnitSettings{Sheep};
    self.UnitFlying = AssetRefUnitSettings{Sheep};
    self.UnitHero = AssetRefUnitSettings{Sheep};
    return behaviour;
  }

  EntityHandle source_ = Creep(Player1, Fx(0), Fx(2));
};

// The new unit carries the replaced unit's reward; the replaced unit pays none, cannot be
// resurrected and disappears right after. The settings asset, shared by every sheep, is untouched.
TEST_F(TransformTest, APolymorphMovesTheGoldRewardToTheNewUnitAndNeverWritesTheAsset) {
  const EntityHandle creep = Target(Player1, 25);
  Apply(creep, Polymorph(EPolymorphFlags::DontWaitForVisualEffects, Fx(1), Fx(1)), Player0);
  Tick(creep);
  const EntityHandle sheep = Polymorphed();
  ASSERT_TRUE(sheep.IsValid()) << "replaced on its first update";
  const Unit& made = frame_.Entities().Get<Unit>(sheep);
  EXPECT_EQ(made.GoldReward, 25);
  EXPECT_EQ(made.Level, 2);
  EXPECT_EQ(EntityExtensions::Owner(sheep, frame_), Player1);
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(sheep).Position, (FixedVector3{Fx(1), Fx(-2), {}}));
  EXPECT_EQ(assets_.Get<UnitSettings>(Sheep)->GoldReward, 0) << "the shared settings keep their own reward";
  const Unit& gone = frame_.Entities().Get<Unit>(creep);
  EXPECT_EQ(gone.GoldReward, 0);
  EXPECT_TRUE(HasFlag(gone.Tags, EUnitTags::NotResurrectable));
  EXPECT_EQ(frame_.Entities().Get<TimeToLive>(creep).TargetTime, FixedPoint::FromRaw(655));
}

// A plain polymorph waits its Duration, shows its effects and stuns, waits PerformTime and only
// then replaces the unit (0.5 s and 0.25 s of 1/60 s ticks, each truncated).
TEST_F(TransformTest, APlainPolymorphWaitsStunsThenReplaces) {
  const EntityHandle creep = Target(Player1);
  Apply(creep, Polymorph(EPolymorphFlags{}, Ratio(1, 2), Ratio(1, 4)), Player0);
  std::int32_t stunnedAt = -1;
  std::int32_t replacedAt = -1;
  for (std::int32_t tick = 1; tick <= 90 && replacedAt < 0; ++tick) {
    Tick(creep);
    if (stunnedAt < 0 && frame_.Entities().Exists(creep) && Unit::IsStunned(frame_, creep)) stunnedAt = tick;
    if (Polymorphed().IsValid()) replacedAt = tick;
  }
  EXPECT_EQ(stunnedAt, 31);
  EXPECT_EQ(replacedAt, 47);
}

// An enemy's teleport to the other side, dispelled and then ending: the creep changes side once.
TEST_F(TransformTest, ADispelledTeleportToTheOpponentSideChangesAllianceOnce) {
  const EntityHandle creep = Target(Player1);
  frame_.Entities().AddOrGet<FollowPath>(creep);
  auto behaviour = Zeroed<BuffBehavior>();
  behaviour.Teleport()->TeleportToOpponentSide = true;
  Apply(creep, behaviour, Player0, "away");
  EXPECT_TRUE(Unit::IsStunned(frame_, creep)) << "out of play while away";
  ModifierUtils::RemoveModifierByPlayer(frame_, creep, Player0, nullptr);
  EXPECT_EQ(EntityExtensions::Owner(creep, frame_), Player0) << "the dispel brings it back on the other side";
  Tick(creep);
  EXPECT_EQ(ModifierCount(creep), 0) << "it has ended";
  EXPECT_EQ(EntityExtensions::Owner(creep, frame_), Player0) << "the modifier's own end does not flip it back";
}

// A unit that comes back from a teleport takes a new post at its arrival point through the
// blocking's own move, so a pair it is part of is let go on both sides: a creep held by the
// teleported blocker is freed, a secondary blocker gives its side back, and a blocker that held
// the teleported creep lets go of it.
TEST_F(TransformTest, ATeleportedUnitTakesItsNewPostThroughTheBlockingMove) {
  struct Case {
    const char* Name;
    bool TeleportBlocker;         // else the creep is teleported
    BlockState BlockerState;      // when the unit comes back
    BlockState ExpectedCreepState;  // of a creep that stays
    std::uint8_t ExpectedUpCount;
  };
  const Case cases[] = {
      {"a creep held by a blocker", false, BlockState::Blocking, BlockState::Idle, 1},
      {"a blocker holding its creep", true, BlockState::Blocking, BlockState::Idle, 1},
      {"a blocker walking to its creep", true, BlockState::MovingToBlock, BlockState::Idle, 1},
      {"a secondary blocker above its creep", true, BlockState::BlockingSecondary, BlockState::Blocked, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& store = frame_.Entities();
    const EntityHandle creep = Target(Player1);
    const EntityHandle blocker = Target(Player0);
    store.Get<VeyTransform>(blocker).Position = {Fx(2), Fx(-2), {}};
    const bool secondary = c.BlockerState == BlockState::BlockingSecondary;
    const EntityHandle primary = secondary ? Target(Player0) : blocker;
    Block& held = store.AddOrGet<Block>(creep);
    held.State = BlockState::Blocked;
    held.Target = primary;
    held.BlockedSecondaryUpCount = 1;
    Block& holding = store.AddOrGet<Block>(blocker);
    holding.State = c.BlockerState;
    holding.Target = creep;
    holding.BlockingSecondaryUp = true;
    const EntityHandle teleported = c.TeleportBlocker ? blocker : creep;
    Apply(teleported, [] {
      auto behaviour = Zeroed<BuffBehavior>();
      behaviour.Teleport()->TeleportByDistanceSetting.DistanceToTeleport = Fx(1);
      return behaviour;
    }(), c.TeleportBlocker ? Player1 : Player0, "away");
    ASSERT_TRUE(store.Get<Block>(teleported).IsDisabled) << "out of play while away";
    Tick(teleported);
    if (c.TeleportBlocker) {
      // The blocker's own state while away is the disappearance's; the pair as it stands on its return.
      store.Get<Block>(blocker).State = c.BlockerState;
    }
    ModifierUtils::RemoveAll(frame_, teleported, {.includeNotRemovable = true});
    const FixedVector3 at = store.Get<VeyTransform>(teleported).Position;
    const Block& post = store.Get<Block>(teleported);
    EXPECT_EQ(post.IdlePosition, (lockstep::FixedVector2{at.X, at.Y})) << "the post is the arrival point";
    EXPECT_EQ(post.State, BlockState::Idle);
    EXPECT_FALSE(post.Target.IsValid());
    EXPECT_FALSE(post.IsDisabled);
    if (c.TeleportBlocker) {
      const Block& freed = store.Get<Block>(creep);
      EXPECT_EQ(freed.Target, secondary ? primary : EntityHandle::None) << "a secondary blocker leaves the primary hold";
      EXPECT_EQ(freed.State, c.ExpectedCreepState);
      EXPECT_EQ(freed.BlockedSecondaryUpCount, c.ExpectedUpCount);
    } else {
      EXPECT_FALSE(store.Get<Block>(blocker).Target.IsValid()) << "the blocker lets go";
    }
  }
}

// The damage for the time away: TotalDamage x (time away + AnticipationTime) / Duration.
TEST_F(TransformTest, TravelDamageGrowsWithTheTimeAway) {
  struct Case {
    std::int32_t Ticks;
    FixedPoint Expected;
  };
  for (const Case& c : {Case{90, Fx(100)}, Case{30, Fx(50)}}) {
    const EntityHandle creep = Target(Player1);
    auto behaviour = Zeroed<BuffBehavior>();
    auto& self = *behaviour.Teleport();
    self.MakeDamageOverTime = true;
    self.DamageSettings.TotalDamage = Fx(100);
    self.DamageSettings.Duration = Fx(2);
    self.DamageSettings.AnticipationTime = Ratio(1, 2);
    self.Damage.MinDamage = Fx(1);
    self.Damage.MaxDamage = Fx(1);
    Apply(creep, behaviour, Player0);
    for (std::int32_t tick = 0; tick < c.Ticks; ++tick) Tick(creep);
    ModifierUtils::RemoveAll(frame_, creep, {.includeNotRemovable = true});
    ASSERT_FALSE(Pending(creep).empty());
    const FixedPoint dealt = Pending(creep)[0];
    EXPECT_LE(dealt, c.Expected) << c.Ticks << " ticks";
    EXPECT_GT(dealt, c.Expected - Fx(1)) << c.Ticks << " ticks: a tick is 1/60 s truncated";
  }
}

// A dispel strips the modifiers of the player opposing the one who applied it, whoever that is.
TEST_F(TransformTest, ADispelActsForThePlayerWhoAppliedIt) {
  for (const auto& [caster, dispelled] : std::vector<std::pair<PlayerIndex, PlayerIndex>>{{Player0, Player1}, {Player1, Player0}}) {
    const EntityHandle creep = Target(Player1);
    auto behaviour = Zeroed<BuffBehavior>();
    behaviour.Dispel()->AreaRange = Fx(5);
    Apply(creep, behaviour, caster);
    ASSERT_TRUE(frame_.Entities().Has<ModifierLock>(creep));
    EXPECT_EQ(frame_.Entities().Get<ModifierLock>(creep).PlayerModifierLocked, dispelled) << "cast by " << caster.Index();
  }
}

}  // namespace
}  // namespace sim::testing
