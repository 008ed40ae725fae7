// The ability target types that aim at positions, and the spawn-count condition.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "simulation/combat/Abilities.h"
#include "simulation/units/SpawnCount.h"
#include "tests/simulation/combat/PathsFixture.h"

namespace sim::testing {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

// A test lays paths, makes a Searcher, fills in an Ability of one target type and reads the
// targets back through Find. The expectations are ranges or lane numbers where a target is drawn
// at random, and exact values where it is not.
class AbilityTargetsTest : public PathsCombatTest {
 protected:
  // The fixed seed makes each run draw the same positions and lanes, so a failing random case can
  // be repeated.
  AbilityTargetsTest() { frame_.Globals().RngSession = lockstep::FrameRandom::FromSeed(3); }

  // A caster of player 0 whose entity index searches on this tick.
  EntityHandle Searcher(FixedVector3 position) {
    // Target searches run only for entities whose index has the parity of the current tick. On the
    // other parity Find could come back empty for a reason that has nothing to do with the case.
    const EntityHandle caster = EntityOfParity(true);
    frame_.Entities().AddOrGet<VeyTransform>(caster).Position = position;
    frame_.Entities().AddOrGet<Owner>(caster).Player = Player0;
    return caster;
  }

  UnitBehavior_Ability Ability(EAbilityTargetType type) {
    UnitBehavior_Ability ability = BlankAbility();
    ability.TargetType = type;
    return ability;
  }

  // The ability is taken by reference because a search writes to it: a chosen path position stays
  // in it for the next call. The result is copied out of the frame heap, so a test can hold it
  // across a second search.
  std::vector<TargetPosition> Find(UnitBehavior_Ability& ability, EntityHandle caster) {
    // A blank ability is all zero bytes, so a zero handle means it was never initialised. A
    // repeated Find on the same ability must skip this step and search with the state the first
    // one left.
    if (ability.Targets.Handle == 0) Abilities::Initialize(frame_, caster, ability);
    const auto found = Abilities::FindTargets(frame_, ability, Player0, caster);
    std::vector<TargetPosition> result;
    const auto view = frame_.Heap().ResolveList(found);
    for (std::int32_t i = 0; i < view.Count(); ++i) result.push_back(view.Get(i));
    return result;
  }
};

// With a caster at (5, -4) and both range limits at 2, free positions must lie no further than 2
// away. Positions moved onto a lane are checked only for lying on one of the three lanes, since
// the move itself shifts them.
TEST_F(AbilityTargetsTest, PositionsInRangeLieAroundTheCasterOrOnALane) {
  Paths({0, 1, 2});
  struct Case {
    const char* Name;
    bool InPath;
  };
  for (const Case& c : {Case{"free positions", false}, Case{"moved onto a lane", true}}) {
    const EntityHandle caster = Searcher({Fx(5), Fx(-4), {}});
    UnitBehavior_Ability ability = Ability(EAbilityTargetType::Position);
    ability.TargetPositionSettings.MaxTargetCount = 3;
    ability.TargetPositionSettings.Range = Fx(2);
    ability.TargetPositionSettings.MinRange = Fx(2);
    ability.TargetPositionSettings.InPath = c.InPath;
    const std::vector<TargetPosition> found = Find(ability, caster);
    ASSERT_EQ(found.size(), 3u) << c.Name;
    for (const TargetPosition& target : found) {
      EXPECT_EQ(target.Type, TargetPositionType::Position) << c.Name;
      const FixedVector3 p = target.LastKnownPosition;
      // Player 0's board may mirror the lanes, so the sign of y is dropped before comparing: -6
      // and 6 both count as the lane at 6.
      if (c.InPath) {
        // The lanes run at y = -5, -6 and -7, mirrored onto player 0's board.
        const FixedPoint y = p.Y < FixedPoint::Zero() ? -p.Y : p.Y;
        EXPECT_TRUE(y == Fx(5) || y == Fx(6) || y == Fx(7)) << c.Name << ": y " << y.Raw;
      } else {
        EXPECT_LE(lockstep::Distance(FixedVector3{Fx(5), Fx(-4), {}}, p), Fx(2)) << c.Name;
      }
    }
  }
}

// An ability that targets the unit's own path must hand back the unit's current segment, here node
// 1 to node 2, whichever lanes it picks. Lane 0 is the centre and lane 2 the left one, so Left
// with a count of 2 gives 2 and then 0.
TEST_F(AbilityTargetsTest, TargetsOnTheUnitsOwnPathKeepItsNodes) {
  Paths({0, 1, 2});
  struct Case {
    const char* Name;
    WaveSubpathType SubPath;
    std::uint8_t Count;
    std::vector<std::int8_t> Lanes;  // -1: any
  };
  const Case cases[] = {
      {"the centre lane", WaveSubpathType::Center, 1, {0}},
      {"the left lane, then its neighbour", WaveSubpathType::Left, 2, {2, 0}},
      {"a drawn lane", WaveSubpathType::Random, 1, {-1}},
  };
  for (const Case& c : cases) {
    const EntityHandle caster = Searcher({Fx(7), Fx(-5), {}});
    // The caster at x = 7 stands between the segment's ends at x = 5 and x = 10. The search starts
    // from these nodes, so they must agree with the caster's position.
    FollowPath& follow = frame_.Entities().AddOrGet<FollowPath>(caster);
    follow.PathInstance = paths_[0];
    follow.SourceNode = 1;
    follow.TargetNode = 2;
    follow.SourcePosition = {Fx(5), Fx(-5)};
    follow.TargetPosition = {Fx(10), Fx(-5)};
    UnitBehavior_Ability ability = Ability(EAbilityTargetType::Self);
    ability.IsTargetPath = true;
    ability.SourcePathSettings.SubPath = c.SubPath;
    ability.SourcePathSettings.TargetsCount = c.Count;
    const std::vector<TargetPosition> found = Find(ability, caster);
    // The size is asserted, not just expected, because the loop below indexes Lanes with the same
    // i.
    ASSERT_EQ(found.size(), c.Lanes.size()) << c.Name;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].LastKnownNodeSource, 1) << c.Name;
      EXPECT_EQ(found[i].LastKnownNodeTarget, 2) << c.Name;
      EXPECT_EQ(found[i].PathNum, 1) << c.Name;
      // The drawn lane has no fixed number, so -1 skips the exact check and leaves only the one
      // that a lane was set at all.
      if (c.Lanes[i] >= 0) {
        EXPECT_EQ(found[i].SubPath, c.Lanes[i]) << c.Name << " " << i;
      }
      EXPECT_GE(found[i].SubPath, 0) << c.Name;
    }
  }
}

// The first search stores its choice in CurrentTargetedPosition and sets TargetedPosition; the
// second returns the stored one. With the first node at x = 0 and an offset of 1, the target lies
// at x = 1.
TEST_F(AbilityTargetsTest, APathPositionIsChosenOnceAndKept) {
  Paths({0});
  const EntityHandle caster = Searcher({Fx(0), Fx(3), {}});
  UnitBehavior_Ability ability = Ability(EAbilityTargetType::Path);
  ability.TargetPathSettings.PathPositionOffset = {Fx(1), Fx(0)};
  std::vector<TargetPosition> found = Find(ability, caster);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].LastKnownPosition.X, Fx(1)) << "the path's first node, offset";
  EXPECT_TRUE(ability.TargetedPosition);
  // A copy of the whole generator state, compared byte for byte after the second search. Even one
  // extra draw would change it, and with it every later random result of the frame.
  const lockstep::FrameRandom before = frame_.Globals().RngSession;
  found = Find(ability, caster);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].LastKnownPosition, ability.CurrentTargetedPosition.LastKnownPosition);
  EXPECT_EQ(std::memcmp(&before, &frame_.Globals().RngSession, sizeof before), 0) << "the kept position draws nothing";
}

// Faults: a board without paths, and a path without tiles, give no target instead of reading past
// the end of a list.
TEST_F(AbilityTargetsTest, NoPathToPickAimsAtNothing) {
  // A path manager exists but holds no paths, so the search gets as far as picking from an empty
  // list, by first node and by random node.
  frame_.Entities().AddOrGet<PathManager>(frame_.Entities().Create());
  for (const bool randomNode : {false, true}) {
    const EntityHandle caster = Searcher({Fx(0), Fx(3), {}});
    UnitBehavior_Ability ability = Ability(EAbilityTargetType::Path);
    ability.TargetPathSettings.TargetRandomNode = randomNode;
    EXPECT_TRUE(Find(ability, caster).empty()) << randomNode;
    // The flag must stay false, because a set flag makes later searches reuse a position that was
    // never chosen.
    EXPECT_FALSE(ability.TargetedPosition) << randomNode << ": nothing chosen, nothing kept";
  }
}

TEST_F(AbilityTargetsTest, APathWithoutTilesAimsAtNothing) {
  Paths({0});  // no grid: the path crosses no tiles
  const EntityHandle caster = Searcher({Fx(0), Fx(3), {}});
  UnitBehavior_Ability ability = Ability(EAbilityTargetType::Path);
  // A random node is picked from the tiles the path crosses, so this setting is what makes the
  // missing tiles matter.
  ability.TargetPathSettings.TargetRandomNode = true;
  EXPECT_TRUE(Find(ability, caster).empty());
}

constexpr AssetId Goblin{701};
constexpr AssetId Group{702};

// The condition compares spawned units with two limits: one per casting unit, held in its
// SpawnCount, and one per player, held by a UnitCountManager entity. Both count by group, and
// Goblin is the group's only unit.
class SpawnCountConditionTest : public CombatTest {
 protected:
  SpawnCountConditionTest() {
    auto group = std::make_unique<SpawnGroupSettings>();
    group->Id = Group;
    group->Units = {AssetRefUnitSettings{Goblin}};
    assets_.Add(std::move(group));
  }

  // Calling SpawnCount() on the blank condition selects that kind, and the limit goes into a list
  // on the frame heap. The returned condition refers to that list, so it is good only for this
  // frame.
  AbilityCondition Condition(std::uint8_t maximum) {
    AbilityCondition condition{};
    AbilityCondition_SpawnCount& member = *condition.SpawnCount();
    member.Groups = frame_.Heap().AllocateList<SpawnGroupCountItem>(2);
    SpawnGroupCountItem item{};
    item.Group = AssetRefSpawnGroupSettings{Group};
    item.MaximumCount = maximum;
    frame_.Heap().ResolveList(member.Groups).Add(item);
    return condition;
  }

  // Registers Goblin on the holder's counter, which may be a caster or a manager. For the count to
  // reach Group, the holder's groups must have been initialised first.
  void Spawned(EntityHandle holder, int count) {
    for (int i = 0; i < count; ++i) SpawnCounts::Register(frame_, frame_.Entities().Get<SpawnCount>(holder), Goblin);
  }
};

// A limit is reached when the count equals it: with a maximum of 2, one spawned unit passes and
// two fail. Both limits must have room, so 0 of 2 on the unit still fails when the player stands
// at 3 of 3.
TEST_F(SpawnCountConditionTest, HoldsBelowTheUnitsAndThePlayersLimits) {
  struct Case {
    const char* Name;
    int Spawned;
    bool Registered;
    int ManagerLimit;  // 0: no manager
    int ManagerCount;
    bool Holds;
  };
  const Case cases[] = {
      {"below the limit", 1, true, 0, 0, true},
      {"at the limit", 2, true, 0, 0, false},
      {"a group never registered", 0, false, 0, 0, false},
      {"the player's limit reached", 0, true, 3, 3, false},
      {"below the player's limit", 1, true, 3, 2, true},
  };
  for (const Case& c : cases) {
    const EntityHandle unit = Caster({BlankAbility()});
    UnitBehavior_Ability ability = AbilityOf(unit);
    ability.Cooldown = Fx(4);
    AbilityCondition condition = Condition(2);
    // This adds the SpawnCount component but does not register the groups; the unregistered case
    // depends on that difference and must be refused even with nothing spawned.
    AbilityConditions::Initialize(frame_, unit, condition);
    ASSERT_TRUE(frame_.Entities().Has<SpawnCount>(unit));
    if (c.Registered) {
      SpawnCounts::Initialize(frame_, frame_.Entities().Get<SpawnCount>(unit),
                              condition.SpawnCount()->Groups, Player0);
    }
    Spawned(unit, c.Spawned);
    EntityHandle manager = EntityHandle::None;
    if (c.ManagerLimit > 0) {
      manager = frame_.Entities().Create();
      UnitCountManager& counts = frame_.Entities().AddOrGet<UnitCountManager>(manager);
      counts.PlayerRef = Player0;
      counts.Groups = frame_.Heap().AllocateList<SpawnGroupCountItem>(2);
      SpawnGroupCountItem limit{};
      limit.Group = AssetRefSpawnGroupSettings{Group};
      limit.MaximumCount = static_cast<std::uint8_t>(c.ManagerLimit);
      frame_.Heap().ResolveList(frame_.Entities().Get<UnitCountManager>(manager).Groups).Add(limit);
      frame_.Entities().AddOrGet<SpawnCount>(manager);
      // The manager counts in its own SpawnCount, set up from its own group list, so its total is
      // independent of the caster's.
      SpawnCounts::Initialize(frame_, frame_.Entities().Get<SpawnCount>(manager),
                              frame_.Entities().Get<UnitCountManager>(manager).Groups, Player0);
      Spawned(manager, c.ManagerCount);
    }
    EXPECT_EQ(AbilityConditions::Check(frame_, unit, condition, ability), c.Holds) << c.Name;
    // The remaining cooldown starts at 0 and the cooldown is 4, so the two outcomes can be told
    // apart: a pass leaves 0, a refusal writes 4.
    EXPECT_EQ(ability.RemainingCooldown, c.Holds ? Fx(0) : Fx(4)) << c.Name << ": a refusal restarts the cooldown";
    // Without this the manager at 3 of 3 would still stand in the next case and could refuse a
    // caster that should pass.
    if (manager.IsValid()) frame_.Entities().DestroyInstantly(manager);
  }
}

}  // namespace
}  // namespace sim::testing
