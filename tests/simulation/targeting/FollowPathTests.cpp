/*
 * Drives creeps along authored paths and checks where they stand, which nodes they head for, where
 * they look and when they complete. Some tests step the movement system; others call FollowPath's
 * methods, such as OnDestinationReached, to reach a state without walking there. Player 0 walks
 * the authored nodes with y negated, so expected values for the two players often differ in that
 * sign alone. The last test runs PredictPosition over a table of set-ups.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/simulation/targeting/FollowPathFixture.h"

namespace sim::testing::follow_path {
namespace {

TEST_F(PathFixture, CreepsOfBothPlayersWalkMirroredPathsAndCompleteOnce) {
  // Axis-aligned segments: the floored fixed-point products are exact there, so the two walkers
  // mirror to the raw unit.
  const EntityHandle path = MakePath({V(0, -1), V(3, -1), V(3, -6), V(-1, -6), V(-1, -10)});
  const EntityHandle creep0 = MakeCreep(Player0, path, F(2));
  const EntityHandle creep1 = MakeCreep(Player1, path, F(2));
  EXPECT_EQ(Position(creep0), V(0, 1));
  EXPECT_EQ(Position(creep1), V(0, -1));

  // 16 board units at 2 per second: 9 s passes the exit.
  for (int tick = 0; tick < 9 * 60; ++tick) {
    // The last node is reached after 8 s, or 480 ticks. The remaining second takes both walkers
    // about 2 units past it, time enough for a repeated completion to show in the log.
    Tick();
    const FixedVector2 p0 = Position(creep0);
    const FixedVector2 p1 = Position(creep1);
    ASSERT_EQ(p0.X, p1.X) << "tick " << tick;
    ASSERT_EQ(p0.Y, -p1.Y) << "tick " << tick;
    ASSERT_EQ(Entities().Get<FollowPath>(creep0).TargetNode, Entities().Get<FollowPath>(creep1).TargetNode);
  }

  ASSERT_EQ(log_->completed.size(), 2u);
  EXPECT_EQ(log_->completed[0], creep0);
  EXPECT_EQ(log_->completed[1], creep1);
  const FollowPath& exited = Entities().Get<FollowPath>(creep1);
  EXPECT_TRUE(exited.HasReachedExit());
  // Past the exit, source and target both rest on the last index, so neither runs off the list of
  // five nodes.
  EXPECT_EQ(exited.SourceNode, 4);
  EXPECT_EQ(exited.TargetNode, 4);
  // The last segment goes from (-1, -6) to (-1, -10), 4 down. Ten of those beyond the last node
  // give -10 - 40 = -50.
  EXPECT_EQ(exited.TargetPosition, V(-1, -50));
  EXPECT_EQ(Entities().Get<FollowPath>(creep0).TargetPosition, V(-1, 50));
  // Still walking toward the point beyond the exit.
  EXPECT_LT(Position(creep1).Y, F(-10));
}

TEST_F(PathFixture, ExitAimsTenSegmentsBeyondTheLastNodeOnTheOwnersBoard) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5)});
  struct Case {
    PlayerIndex owner;
    FixedVector2 exitTarget;
  };
  for (const Case& c : {Case{Player1, V(0, -45)}, Case{Player0, V(0, 45)}}) {
    // The cases share one log, and the check at the end expects this creep alone.
    log_->completed.clear();
    const EntityHandle creep = MakeCreep(c.owner, path, F(2));
    FollowPath& followPath = Entities().Get<FollowPath>(creep);
    // With two nodes the first target is already the last node, so one arrival takes the creep
    // past the exit. The segment is 4 long, hence -5 - 40 = -45.
    followPath.OnDestinationReached(*frame_, creep);
    EXPECT_TRUE(followPath.HasReachedExit());
    EXPECT_EQ(followPath.TargetPosition, c.exitTarget);
    // Later arrivals must change nothing: neither push the target farther out nor signal
    // completion again.
    followPath.OnDestinationReached(*frame_, creep);
    followPath.OnDestinationReached(*frame_, creep);
    EXPECT_EQ(followPath.TargetPosition, c.exitTarget);
    EXPECT_EQ(log_->completed, std::vector<EntityHandle>{creep});
  }
}

TEST_F(PathFixture, DeadCreepAtTheLastNodeDoesNotCompleteThePath) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player1, path, F(2));
  // MakeCreep adds no Health, and creeps without it do complete their paths; it is the zero health
  // that holds this one back.
  Entities().AddOrGet<Health>(creep).CurrentHealth = FixedPoint::Zero();
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  followPath.OnDestinationReached(*frame_, creep);
  EXPECT_FALSE(followPath.HasReachedExit());
  EXPECT_TRUE(log_->completed.empty());
  EXPECT_EQ(followPath.TargetPosition, V(0, -5));
}

TEST_F(PathFixture, ZeroSpeedCreepNeitherWalksNorCompletesItsPath) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player1, path, FixedPoint::Zero());
  // A second without speed must not count as an arrival: the creep stays on node 0 with node 1
  // still ahead.
  Tick(60);
  EXPECT_EQ(Position(creep), V(0, -1));
  EXPECT_EQ(Entities().Get<FollowPath>(creep).TargetNode, 1);
  EXPECT_FALSE(Entities().Get<FollowPath>(creep).HasReachedExit());
  EXPECT_TRUE(log_->completed.empty());
}

TEST_F(PathFixture, LeftoverTimeAtANodeCarriesOnTowardTheNextNode) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -9)});
  const EntityHandle creep = MakeCreep(Player1, path, F(1));
  Entities().Get<VeyTransform>(creep).Position = {F(0), FixedPoint::FromRatio(-5, 2), {}};
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  Movement& movement = Entities().Get<Movement>(creep);
  FixedPoint dt = F(1);
  // dt is passed by reference and comes back as the time not used. From -2.5 to the node at -3 is
  // half a unit, so at speed 1 the call reports arrival and leaves half a second.
  ASSERT_TRUE(movement.Update(*frame_, creep, followPath.TargetPosition, dt, {}));
  EXPECT_EQ(dt, FixedPoint::Half());
  // Moves the target on to node 2 before the rest of the time is spent; otherwise the second
  // update would still aim at node 1.
  followPath.OnDestinationReached(*frame_, creep);
  // The half second left covers -3 to -3.5. Node 2 at -9 is not reached, so the result is false
  // and the time is used up.
  EXPECT_FALSE(movement.Update(*frame_, creep, followPath.TargetPosition, dt, {}));
  EXPECT_EQ(Position(creep), (FixedVector2{F(0), FixedPoint::FromRatio(-7, 2)}));
  EXPECT_EQ(dt, FixedPoint::Zero());
}

// The walker faces its current node's horizontal and vertical looking directions, the vertical one
// turned about on the upper board; with its path gone it faces where it walks.
TEST_F(PathFixture, WalkerFacesItsNodesLookingDirections) {
  struct Case {
    const char* why;
    PlayerIndex owner;
    bool right;
    EPathVerticalDirection vertical;
    bool reachedExit;
    FixedVector2 expected;
  };
  // Left and right are the same on both boards. Up is +1 and Down is -1 on the lower board, and
  // the signs change places on the upper one.
  const Case cases[] = {
      {"right, level, lower board", Player1, true, EPathVerticalDirection::None, false, V(1, 0)},
      {"left, level, upper board", Player0, false, EPathVerticalDirection::None, false, V(-1, 0)},
      {"left, up, lower board", Player1, false, EPathVerticalDirection::Up, false, V(-1, 1)},
      {"right, up, upper board", Player0, true, EPathVerticalDirection::Up, false, V(1, -1)},
      {"right, down, lower board", Player1, true, EPathVerticalDirection::Down, false, V(1, -1)},
      {"left, down, upper board", Player0, false, EPathVerticalDirection::Down, false, V(-1, 1)},
      {"past the exit: the node before the source", Player1, false, EPathVerticalDirection::Up, true, V(-1, 1)},
  };
  for (const Case& c : cases) {
    const EntityHandle path = MakePath({V(0, -1), V(0, -4), V(2, -4)});
    const lockstep::FrameList<EntityHandle> nodes = frame_->Heap().ResolveList(Entities().Get<PathInstance>(path).PathNodes);
    // The facing node is the source node, or the one before it past the exit.
    const EntityHandle facingNode = nodes[0];
    Entities().Get<PathNode>(facingNode).IsPathGoingRight = c.right;
    Entities().Get<PathNode>(facingNode).VerticalDirection = c.vertical;
    const EntityHandle creep = MakeCreep(c.owner, path, F(1));
    FollowPath& followPath = Entities().Get<FollowPath>(creep);
    if (c.reachedExit) {
      // The state past the exit is set by hand. With node 1 as the source, the direction must come
      // from node 0; node 1 still goes right as MakePath left it, so reading that one would give X
      // = 1 instead of -1.
      followPath.SourceNode = 1;
      followPath.Flags |= FollowPath::IsEnabledBit | FollowPath::HasReachedExitBit;
    }
    EXPECT_EQ(followPath.GetLookingDirection(*frame_, creep), c.expected) << c.why;
    EXPECT_EQ(followPath.GetLookingHorizontalDirection(*frame_), (FixedVector2{c.expected.X, F(0)})) << c.why;
    EXPECT_EQ(followPath.GetLookingVerticalDirection(*frame_, creep), (FixedVector2{F(0), c.expected.Y})) << c.why;
    Tick();
    EXPECT_EQ(Entities().Get<VeyTransform>(creep).Direction, (FixedVector3{c.expected.X, c.expected.Y, F(0)})) << c.why;
    Entities().Destroy(creep);
    Entities().DestroyPending();
  }

  const EntityHandle creep = MakeCreep(Player1, MakePath({V(0, -1), V(0, -4)}), F(1));
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  followPath.PathInstance = EntityHandle::None;
  EXPECT_EQ(followPath.GetLookingDirection(*frame_, creep), V(0, 0));
  Tick();
  // The way from where the step began to the target, -4 - (-1) = -3, not brought to length 1.
  EXPECT_EQ(Entities().Get<VeyTransform>(creep).Direction, (FixedVector3{F(0), F(-3), F(0)}));
}

TEST_F(PathFixture, DirectionChangeSwapsNodesOnlyWhenItChanges) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player1, path, F(1));
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  // The creep already walks forwards, so this call must leave the nodes alone.
  followPath.SetFollowPathDirection(*frame_, creep, false);
  EXPECT_EQ(followPath.SourceNode, 0);
  EXPECT_EQ(followPath.TargetNode, 1);
  followPath.SetFollowPathDirection(*frame_, creep, true);
  EXPECT_EQ(followPath.SourceNode, 1);
  EXPECT_EQ(followPath.TargetNode, 0);
  EXPECT_TRUE(followPath.ReverseDirection());
  // The positions follow the swapped nodes: node 1 at -3 is now the source and node 0 at -1 the
  // target.
  EXPECT_EQ(followPath.SourcePosition, V(0, -3));
  EXPECT_EQ(followPath.TargetPosition, V(0, -1));
}

TEST_F(PathFixture, BackwardWalkerAtTheEntryOfItsOwnBoardTurnsAbout) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
  // Player 0's creeps walk the upper board (y > 0).
  const EntityHandle creep = MakeCreep(Player0, path, F(1));
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  // Makes node 0 the target, so the arrival that follows happens at the entry.
  followPath.SetFollowPathDirection(*frame_, creep, true);
  followPath.OnDestinationReached(*frame_, creep);
  EXPECT_EQ(followPath.SourceNode, 0);
  EXPECT_EQ(followPath.TargetNode, 1);
  EXPECT_FALSE(followPath.FollowPathBackwards);
  EXPECT_EQ(followPath.TargetPosition, V(0, 3));
  EXPECT_TRUE(Entities().Exists(creep));
}

TEST_F(PathFixture, BackwardWalkerAtTheEntryOfTheOtherBoardIsDestroyed) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player0, path, F(1));
  // The one difference in set-up from the test above: player 0's creep stands on the lower board.
  // Its position decides that the same arrival removes it instead of turning it about.
  Entities().Get<VeyTransform>(creep).Position = {F(0), F(-1), {}};
  FollowPath& followPath = Entities().Get<FollowPath>(creep);
  followPath.SetFollowPathDirection(*frame_, creep, true);
  followPath.OnDestinationReached(*frame_, creep);
  EXPECT_FALSE(Entities().Exists(creep));
}

TEST_F(PathFixture, StartLeavesASpawnDelayedCreepDisabled) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5)});
  const EntityHandle creep = Entities().Create();
  // In place before Start, the call that otherwise enables the follower. The nodes are still set
  // up, as the target check shows.
  Entities().AddOrGet<SpawnDelay>(creep);
  FollowPath& followPath = Entities().AddOrGet<FollowPath>(creep);
  followPath.Start(*frame_, creep, path, Player1);
  EXPECT_FALSE(followPath.IsEnabled());
  EXPECT_EQ(followPath.TargetNode, 1);
}

TEST_F(PathFixture, DeathStopsAndSpawnResumesFollowing) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player1, path, F(1));
  // The signal must switch off both the follower and its movement; the ticks after it check that
  // the creep stays put.
  frame_->Signals().OnDeath(creep, EntityHandle::None);
  EXPECT_FALSE(Entities().Get<FollowPath>(creep).IsEnabled());
  EXPECT_FALSE(Entities().Get<Movement>(creep).Enabled);
  Tick(10);
  EXPECT_EQ(Position(creep), V(0, -1));
  frame_->Signals().OnSpawn(creep);
  EXPECT_TRUE(Entities().Get<FollowPath>(creep).IsEnabled());
  EXPECT_TRUE(Entities().Get<Movement>(creep).Enabled);
}

TEST_F(PathFixture, DistanceToExitIsMeasuredOnTheOwnersBoard) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5), V(0, -9)});
  PathInstance& instance = Entities().Get<PathInstance>(path);
  // MakePath does not fill in the distances, so they are given here, one per node in node order: 8
  // from node 0, 4 from node 1 and 0 at the exit.
  instance.TotalDistance = F(8);
  instance.DistanceToExit = frame_->Heap().AllocateList<FixedPoint>(3);
  for (const int d : {8, 4, 0}) frame_->Heap().ResolveList(Entities().Get<PathInstance>(path).DistanceToExit).Add(F(d));

  struct Case {
    PlayerIndex owner;
    FixedVector2 position;
    FixedPoint expected;
  };
  // One unit short of node 1 on either board: 1 to the node plus 4 from it.
  for (const Case& c : {Case{Player1, V(0, -4), F(5)}, Case{Player0, V(0, 4), F(5)}, Case{Player1, V(0, -1), F(8)}}) {
    const EntityHandle creep = MakeCreep(c.owner, path, F(1));
    // Moved by hand while the target stays node 1. In the third case the creep stands on node 0: 4
    // to node 1 and 4 from there make 8, the full length.
    Entities().Get<VeyTransform>(creep).Position = {c.position.X, c.position.Y, {}};
    const FollowPath& followPath = Entities().Get<FollowPath>(creep);
    EXPECT_EQ(followPath.GetDistanceToExit(*frame_, creep), c.expected);
    FixedPoint distance;
    FixedPoint total;
    EXPECT_TRUE(followPath.GetDistanceToExitAndTotalDistance(*frame_, creep, distance, total));
    EXPECT_EQ(distance, c.expected);
    EXPECT_EQ(total, F(8));
    // The exit is the last node itself, mirrored for player 0, and not the point ten segments
    // beyond it.
    const FixedVector3 exit = followPath.GetCurrentPathExitPosition(*frame_, c.owner);
    EXPECT_EQ((FixedVector2{exit.X, exit.Y}), c.owner == Player0 ? V(0, 9) : V(0, -9));
  }
}

TEST_F(PathFixture, DistanceToExitWithoutAPathIsTheGreatestValue) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -5)});
  const EntityHandle creep = MakeCreep(Player1, path, F(1));
  // The follower still holds the handle of the destroyed path. The greatest value makes such a
  // creep compare as the farthest from the exit, and the outputs are written even when the result
  // is false.
  Entities().Destroy(path);
  Entities().DestroyPending();
  const FollowPath& followPath = Entities().Get<FollowPath>(creep);
  EXPECT_EQ(followPath.GetDistanceToExit(*frame_, creep), FixedPoint::MaxValue());
  FixedPoint distance;
  FixedPoint total;
  EXPECT_FALSE(followPath.GetDistanceToExitAndTotalDistance(*frame_, creep, distance, total));
  EXPECT_EQ(distance, FixedPoint::MaxValue());
  EXPECT_EQ(total, FixedPoint::MaxValue());
}

struct PredictionCase {
  const char* why;
  void (*setUp)(Frame& frame, EntityHandle creep);
  FixedPoint time;
  // Added to the distance from time and speed: 1 s at speed 1 and an offset of 2 make 3 units,
  // from y = -1 to -4.
  FixedPoint distanceOffset;
  FixedVector3 expected;
  // Distance left at the end of the path. Ten units from y = -1 use 6 to reach the last node at -7
  // and leave 4.
  FixedPoint remaining;
};

// Counts in halves, as F takes whole units: Half(3) is 1.5 and Half(-5) is -2.5.
FixedPoint Half(std::int64_t halves) { return FixedPoint::FromRaw(halves * FixedPoint::One / 2); }
void NoChange(Frame&, EntityHandle) {}

// Nodes at y = -1, -3 and -7; the creep of player 1 stands on node 0 heading for node 1 at 1 per
// second.
const PredictionCase PredictionCases[] = {
    {"inside the first segment", NoChange, F(1), {}, {F(0), F(-2), {}}, {}},
    {"past a node into the next segment", NoChange, F(3), {}, {F(0), F(-4), {}}, {}},
    {"past the exit: the last node and what is left over", NoChange, F(10), {}, {F(0), F(-7), {}}, F(4)},
    {"time and offset add up", NoChange, F(1), F(2), {F(0), F(-4), {}}, {}},
    {"player 0 walks the mirrored board",
     [](Frame& f, EntityHandle e) {
       // The creep was made for player 1, so the path's player and the position both have to
       // change over to the upper board.
       f.Entities().Get<FollowPath>(e).PathPlayer = PlayerIndex::FromIndex(0);
       f.Entities().Get<VeyTransform>(e).Position = {F(0), F(1), {}};
     },
     F(1), {}, {F(0), F(2), {}}, {}},
    {"a backward walker ends at node 0",
     [](Frame& f, EntityHandle e) {
       // Heading back from y = -2, the creep has 1 unit to node 0. Three seconds give 3 units, so
       // 2 are left.
       f.Entities().Get<VeyTransform>(e).Position = {F(0), F(-2), {}};
       f.Entities().Get<FollowPath>(e).SetFollowPathDirection(f, e, true);
     },
     F(3), {}, {F(0), F(-1), {}}, F(2)},
    {"the speed stat scales the distance",
     [](Frame& f, EntityHandle e) { f.Entities().AddOrGet<UnitStats>(e).MovementSpeed.FinalValue = F(2); }, F(1), {},
     {F(0), F(-3), {}}, {}},
    {"a stunned unit stays", [](Frame& f, EntityHandle e) { f.Entities().Get<Unit>(e).StunCount = 1; }, F(5), {},
     {F(0), F(-1), {}}, {}},
    {"a stunned unit still takes the offset", [](Frame& f, EntityHandle e) { f.Entities().Get<Unit>(e).StunCount = 1; },
     F(5), Half(3), {F(0), Half(-5), {}}, {}},
    {"a negative time adds nothing to the offset", NoChange, F(-1), F(1), {F(0), F(-2), {}}, {}},
    {"a stopped follower moves by the offset alone",
     [](Frame& f, EntityHandle e) { f.Entities().Get<FollowPath>(e).Stop(); }, F(5), F(1), {F(0), F(-2), {}}, {}},
    {"a stopped follower without an offset stays",
     [](Frame& f, EntityHandle e) { f.Entities().Get<FollowPath>(e).Stop(); }, F(5), {}, {F(0), F(-1), {}}, {}},
    {"standing on the target node ends at once",
     [](Frame& f, EntityHandle e) { f.Entities().Get<VeyTransform>(e).Position = {F(0), F(-3), {}}; }, F(2), {},
     {F(0), F(-3), {}}, {}},
    {"without a path: along the facing, height included",
     [](Frame& f, EntityHandle e) {
       // With no follower the time adds nothing: the creep moves by the offset of 1 along its
       // facing as it stands, (0, -1, 0) + (1, 0, 1) = (1, -1, 1).
       f.Entities().Remove<FollowPath>(e);
       f.Entities().Get<VeyTransform>(e).Direction = {F(1), F(0), F(1)};
     },
     F(2), F(1), {F(1), F(-1), F(1)}, {}},
};

TEST_F(PathFixture, PredictPositionWalksAheadAlongThePath) {
  const EntityHandle path = MakePath({V(0, -1), V(0, -3), V(0, -7)});
  for (const PredictionCase& c : PredictionCases) {
    const EntityHandle creep = MakeCreep(Player1, path, F(1));
    c.setUp(*frame_, creep);
    // A value that no case expects, so a call that leaves the output unwritten fails even where
    // zero is the right answer.
    FixedPoint remaining = F(99);
    EXPECT_EQ(MovementUtils::PredictPosition(*frame_, creep, c.time, c.distanceOffset, remaining), c.expected) << c.why;
    EXPECT_EQ(remaining, c.remaining) << c.why;
    // The shorter form takes no offset, so the two agree only where the offset is zero.
    if (c.distanceOffset == FixedPoint::Zero()) {
      EXPECT_EQ(MovementUtils::PredictPosition(*frame_, creep, c.time), c.expected) << c.why;
    }
    Entities().Destroy(creep);
    Entities().DestroyPending();
  }
}

}  // namespace
}  // namespace sim::testing::follow_path
