/*
 * Checks how paths are numbered and given side lanes at start-up, and how they are then searched,
 * chosen at random and walked along. A test adds its paths to the manager's list, then runs the
 * system's start-up, and only then asks questions, since numbers, lanes and node facings come from
 * that start-up. Paths lie at negative y; a query at positive y is folded onto them, and some
 * calls mirror the answer back. Random choices draw from the generator kept in the frame, so tests
 * copy its state to predict a draw or to prove that none was taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/targeting/PathManagerSystem.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }
// Integer division truncates toward zero, so hundredths are seldom exact: C(20) is raw 13107, not
// 13107.2. Expected values are built with the same helper to carry the same error.
FixedPoint C(std::int64_t hundredths) { return FixedPoint::FromRaw(hundredths * FixedPoint::One / 100); }
FixedVector2 V(std::int64_t x, std::int64_t y) { return {F(x), F(y)}; }

// Projections onto segments truncate: within a few raw units.
void ExpectNear(FixedVector2 actual, FixedVector2 expected, int line) {
  // The caller passes its own line, because a failure in here would otherwise point at this
  // helper. Eight raw units are about 0.0001.
  EXPECT_NEAR(static_cast<double>(actual.X.Raw), static_cast<double>(expected.X.Raw), 8) << "line " << line;
  EXPECT_NEAR(static_cast<double>(actual.Y.Raw), static_cast<double>(expected.Y.Raw), 8) << "line " << line;
}

// Path 1 runs straight along +x at y = -5; path 2 climbs 0.2, then 0.3, then stays level.
class PathsTest : public ::testing::Test {
 protected:
  PathsTest() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<PathManagerSystem>());
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60);
    frame_ = std::make_unique<Frame>(*context_);
    const EntityHandle manager = frame_->Entities().Create();
    // The list starts empty and has to exist before AddPath, which appends to it through the
    // manager.
    frame_->Entities().AddOrGet<PathManager>(manager).Paths = frame_->Heap().AllocateList<EntityHandle>(2);
  }

  EntityHandle AddPath(const std::vector<FixedVector2>& points, bool alternative = false) {
    const EntityHandle path = frame_->Entities().Create();
    PathInstance instance{};
    instance.isAlternativePath = alternative;
    instance.PathNodes = frame_->Heap().AllocateList<EntityHandle>(static_cast<int>(points.size()));
    instance.DistanceToExit = frame_->Heap().AllocateList<FixedPoint>(static_cast<int>(points.size()));
    // Total length is summed first, then each node stores what is left from it to the end. For the
    // straight path of length 10 that gives 10, 5, 0. The same segment lengths are added and
    // subtracted, so the last value is exactly 0. With fewer than two points the loop does not run
    // and the total stays 0.
    FixedPoint remaining = F(0);
    for (std::size_t i = points.size(); i-- > 1;) remaining += lockstep::Distance(points[i - 1], points[i]);
    instance.TotalDistance = remaining;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EntityHandle node = frame_->Entities().Create();
      auto& transform = frame_->Entities().AddOrGet<VeyTransform>(node);
      transform.Position = {points[i].X, points[i].Y, F(0)};
      transform.Direction = {F(1), F(0), F(0)};
      frame_->Entities().AddOrGet<PathNode>(node);
      frame_->Heap().ResolveList(instance.PathNodes).Add(node);
      frame_->Heap().ResolveList(instance.DistanceToExit).Add(remaining);
      if (i + 1 < points.size()) remaining -= lockstep::Distance(points[i], points[i + 1]);
    }
    // PathNum and SubPath are still unset here; start-up fills them in from the order of the
    // manager's list.
    frame_->Entities().AddOrGet<PathInstance>(path) = instance;
    frame_->Heap().ResolveList(Manager().Paths).Add(path);
    return path;
  }

  void Start() {
    // Only OnInit is called and no tick follows. Paths added after this point would have no number
    // and no lanes.
    for (const auto& system : context_->Systems().Roots()) system->OnInit(*frame_);
  }

  void TwoPaths() {
    AddPath({V(0, -5), V(5, -5), V(10, -5)});
    // Slightly over 12 long against 10 for the first path, so the manager's maximum distance has
    // to come from this one.
    AddPath({V(0, -10), {F(4), C(-980)}, {F(8), C(-950)}, {F(12), C(-950)}});
    Start();
  }

  PathManager& Manager() { return *PathManager::Instance(*frame_); }
  lockstep::FrameList<EntityHandle> Paths() { return frame_->Heap().ResolveList(Manager().Paths); }
  // The argument is a position in the manager's list, not a path number: after TwoPaths, entry 5
  // is path 2's left lane.
  const PathInstance& Instance(int entry) { return frame_->Entities().Get<PathInstance>(Paths()[entry]); }
  EntityHandle Node(const PathInstance& path, int k) { return frame_->Heap().ResolveList(path.PathNodes)[k]; }
  FixedVector3 NodePos(const PathInstance& path, int k) {
    return frame_->Entities().Get<VeyTransform>(Node(path, k)).Position;
  }
  const PathNode& Facing(const PathInstance& path, int k) { return frame_->Entities().Get<PathNode>(Node(path, k)); }

  std::unique_ptr<SimulationContext> context_;
  // Declared after the context so that it is destroyed first, while the context it was built from
  // still exists.
  std::unique_ptr<Frame> frame_;
};

TEST_F(PathsTest, StartUpNumbersMainPathsThenAppendsRightAndLeftLanes) {
  TwoPaths();
  ASSERT_EQ(Paths().Count(), 6);
  // Pairs of path number and sub-path, where 0 is the centre, 1 the right lane and 2 the left.
  // Main paths keep the front of the list, so path n sits at entry n - 1, which the distance check
  // below relies on.
  const std::uint8_t expected[6][2] = {{1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
  const int nodeCounts[6] = {3, 4, 3, 3, 4, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Instance(i).PathNum, expected[i][0]) << i;
    EXPECT_EQ(Instance(i).SubPath, expected[i][1]) << i;
    EXPECT_EQ(frame_->Heap().ResolveList(Instance(i).PathNodes).Count(), nodeCounts[i]) << i;
    EXPECT_EQ(Instance(i).TotalDistance, Instance(expected[i][0] - 1).TotalDistance);
  }
  EXPECT_EQ(Manager().GetPathCount(*frame_), 2);
  EXPECT_EQ(Manager().MaxPathDistance, Instance(1).TotalDistance);
  EXPECT_EQ(frame_->Heap().ResolveList(Manager().TempPaths).Count(), 0);
}

TEST_F(PathsTest, LanesLieAtTheSubPathOffsetRightAndLeftOfTravel) {
  TwoPaths();
  ASSERT_EQ(Constants::SubPathOffset.Raw, 11468);
  const PathInstance& centre = Instance(0);
  const PathInstance& right = Instance(2);
  const PathInstance& left = Instance(3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(NodePos(right, k).X, NodePos(centre, k).X);
    // Travel is along +x, so right means lower y. The offset is about 0.175, which puts the lanes
    // near -5.175 and -4.825.
    EXPECT_EQ(NodePos(right, k).Y.Raw, F(-5).Raw - 11468) << k;
    EXPECT_EQ(NodePos(left, k).Y.Raw, F(-5).Raw + 11468) << k;
    // Lanes own their node entities, so moving a lane's nodes leaves the centre path where it is.
    EXPECT_NE(Node(right, k), Node(centre, k));
  }
  // Lanes have their own distance lists with the same values.
  EXPECT_NE(right.DistanceToExit.Handle, centre.DistanceToExit.Handle);
  EXPECT_EQ(frame_->Heap().ResolveList(right.DistanceToExit)[0], frame_->Heap().ResolveList(centre.DistanceToExit)[0]);
}

TEST_F(PathsTest, NodeFacingUsesAQuarterTileDeadBandAndLanesCopyIt) {
  TwoPaths();
  // Each node describes the segment that leaves it. The 0.2 climb stays inside the dead band, the
  // 0.3 climb gives Up, and the last node has no segment, hence None and not going right.
  const EPathVerticalDirection expected[] = {EPathVerticalDirection::None, EPathVerticalDirection::Up,
                                             EPathVerticalDirection::None, EPathVerticalDirection::None};
  // These entries are path 2's centre, right and left lanes.
  for (const int entry : {1, 4, 5}) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Facing(Instance(entry), k).VerticalDirection, expected[k]) << entry << ":" << k;
      EXPECT_EQ(static_cast<bool>(Facing(Instance(entry), k).IsPathGoingRight), k < 3) << entry << ":" << k;
    }
  }
}

TEST_F(PathsTest, TryGetPathByWaveTypesAndRandomLane) {
  TwoPaths();
  EntityHandle entity;
  PathInstance instance{};
  ASSERT_TRUE(Manager().TryGetPath(*frame_, WavePathType::Path2, WaveSubpathType::Left, entity, instance));
  EXPECT_EQ(instance.PathNum, 2);
  EXPECT_EQ(instance.SubPath, 2);
  EXPECT_EQ(entity, Paths()[5]);
  ASSERT_TRUE(Manager().TryGetPath(*frame_, WavePathType::Path1, WaveSubpathType::Center, entity, instance));
  EXPECT_EQ(entity, Paths()[0]);
  EXPECT_FALSE(Manager().TryGetPath(*frame_, WavePathType::Path3, WaveSubpathType::Center, entity, instance));
  // Both outputs still held path 1 from the call before, so this shows that a failed lookup clears
  // them.
  EXPECT_EQ(entity, EntityHandle::None);
  EXPECT_EQ(instance.PathNodes.Handle, 0u);
  bool seen[3] = {false, false, false};
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(Manager().TryGetPath(*frame_, WavePathType::Path1, WaveSubpathType::Random, entity, instance));
    EXPECT_EQ(instance.PathNum, 1);
    // SubPath serves as the index here, so it has to stay within 0 to 2.
    seen[instance.SubPath] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(PathsTest, RandomPathFallsBackWithoutTheLengthFilterAndEmptyChoicesGiveNoPath) {
  AddPath({V(0, -5), V(5, -5), V(10, -5)});
  AddPath({V(0, -9), V(10, -9)}, true);
  Start();
  for (int i = 0; i < 20; ++i) {
    // The length filter leaves nothing to choose at 50, so the choice is made again without it.
    // The ban on alternative paths still holds in that second choice, which is why path 2 does not
    // turn up.
    const PathInstance path = Manager().GetRandomPath(*frame_, false, 50, false);
    EXPECT_EQ(path.PathNum, 1);
    EXPECT_NE(path.PathNodes.Handle, 0u);
  }
  EXPECT_EQ(Manager().GetRandomPath(*frame_, false, 3, false).PathNum, 1);
  // Alternative paths share the numbering of the others: this one was added second, so it is 2.
  EXPECT_EQ(Manager().GetRandomAlternativePath(*frame_).PathNum, 2);
  EXPECT_EQ(frame_->Heap().ResolveList(Manager().TempPaths).Count(), 0);
  // No special-spawner path exists: no path, and no draw is taken.
  auto before = frame_->Globals().RngSession;
  const PathInstance none = Manager().GetRandomSpecialSpawnerPath(*frame_);
  EXPECT_EQ(none.PathNum, 0);
  EXPECT_EQ(none.PathNodes.Handle, 0u);
  // The copy was taken before the call. If both generators now give the same next value, the call
  // did not advance the frame's own.
  EXPECT_EQ(frame_->Globals().RngSession.Next01(), before.Next01());
}

TEST_F(PathsTest, ClosestPathNodeAndPointFoldPlayerOnesBoard) {
  TwoPaths();
  PathInstance closest{};
  EntityHandle entity;
  // (3, 4.6) on player 1's board folds to (3, -4.6): path 1's left lane at -4.825 is nearest.
  const FixedVector2 p = Manager().GetClosestPathToPosition(*frame_, {F(3), C(460)}, closest, entity, false,
                                                            WaveSubpathType::Random);
  EXPECT_EQ(entity, Paths()[3]);
  EXPECT_EQ(closest.PathNum, 1);
  EXPECT_EQ(closest.SubPath, 2);
  EXPECT_NEAR(static_cast<double>(p.X.Raw), static_cast<double>(F(3).Raw), 8);
  // The point is returned in folded coordinates, at negative y, although the query was made at
  // positive y.
  EXPECT_EQ(p.Y.Raw, F(-5).Raw + 11468);
  // Only the centre lanes.
  Manager().GetClosestPathToPosition(*frame_, {F(3), C(460)}, closest, entity, false, WaveSubpathType::Center);
  EXPECT_EQ(entity, Paths()[0]);

  FixedPoint distance;
  EXPECT_EQ(PathManager::GetClosestNodeToPosition(*frame_, {C(520), F(-5)}, Paths()[0], distance), 1);
  // The distance handed back is squared: 0.2 from node 1 is reported as 0.04.
  EXPECT_EQ(distance, C(20) * C(20));
  // Equidistant from nodes 0 and 1: the lower index wins.
  EXPECT_EQ(PathManager::GetClosestNodeToPosition(*frame_, {C(250), F(-4)}, Paths()[0], distance), 0);
  // An entity without a path yields -1, so callers must check the index before using it.
  EXPECT_EQ(PathManager::GetClosestNodeToPosition(*frame_, V(0, 0), EntityHandle::None, distance), -1);

  ExpectNear(PathManager::GetClosestPositionInGivenPath(*frame_, V(7, 2), Instance(0)), V(7, -5), __LINE__);
  // The point lies before the first node, so its projection is clamped to the path's start.
  ExpectNear(PathManager::GetClosestPositionInGivenPath(*frame_, V(-4, -6), Instance(0)), V(0, -5), __LINE__);
  PathInstance empty{};
  // With no nodes to project onto, the query point itself comes back, folded from (7, 2) to (7,
  // -2).
  ExpectNear(PathManager::GetClosestPositionInGivenPath(*frame_, V(7, 2), empty), V(7, -2), __LINE__);

  // Back on the entity's board, on the centre lane.
  ExpectNear(PathQueries::GetClosestPathPositionWithOffset(*frame_, {F(3), C(460)}, F(0), true), V(3, 5), __LINE__);
  ExpectNear(PathQueries::GetClosestPathPositionWithOffset(*frame_, {F(3), C(-460)}, F(0), true), V(3, -5), __LINE__);
  // The last argument picks the board of the answer whatever side the query is on: 0 gives
  // positive y, 1 gives negative y.
  ExpectNear(PathQueries::GetCenteredPostion(*frame_, 1, {F(3), C(-460)}, 0), V(3, 5), __LINE__);
  ExpectNear(PathQueries::GetCenteredPostion(*frame_, 1, {F(3), C(-460)}, 1), V(3, -5), __LINE__);
  ExpectNear(Manager().GetPositionCenterOfNearPath(*frame_, {F(3), C(460)}, 0, false), V(3, 5), __LINE__);
  // Folding decides this one. (1, 9) becomes (1, -9), whose squared distance is 17 to the first
  // start and 2 to the second; unfolded, the first path would be closer.
  EXPECT_EQ(Manager().GetPathWithClosestStartToPosition(*frame_, V(1, 9), false).PathNum, 2);
}

TEST_F(PathsTest, AnEqualSegmentLaterInTheScanWinsOnlyOnItsCoin) {
  // A U: the first and last segments are both 2 from (2, -5), the bottom is 4 away.
  AddPath({V(0, -5), V(0, -9), V(4, -9), V(4, -5)});
  Start();
  for (int trial = 0; trial < 16; ++trial) {
    // The copy is advanced by one draw to foretell the coin, while the frame's generator stays put
    // until the query. Each trial then moves the real one on by two draws, the coin and the final
    // check, so later trials see new values.
    auto replay = frame_->Globals().RngSession;
    const bool laterWins = replay.Next01() < FixedPoint::FromRaw(32768);
    const FixedVector2 p = PathManager::GetClosestPositionInGivenPath(*frame_, V(2, -5), Instance(0));
    EXPECT_EQ(p, laterWins ? V(4, -5) : V(0, -5));
    // Exactly one coin was drawn.
    EXPECT_EQ(frame_->Globals().RngSession.Next01(), replay.Next01());
  }
}

TEST_F(PathsTest, MovingAlongThePathAndDistanceToExit) {
  TwoPaths();
  const PathInstance& path = Instance(0);
  int node = -1;
  // 2 before node 1: the first leg moves 0.99 of the distance.
  const FixedVector2 moved = path.GetPositionAfterMovementForwardOnPath(*frame_, V(3, -5), 0, C(50), node);
  EXPECT_EQ(node, 0);
  EXPECT_EQ(moved.Y, F(-5));
  // In raw units 0.5 * 0.99 is 32768 * 64881 / 65536, truncated to 32440, so the unit stops just
  // short of 3.5.
  EXPECT_EQ(moved.X, F(3) + C(50) * FixedPoint::FromRaw(64881));
  // Past node 1 into the next segment.
  EXPECT_EQ(path.GetPositionAfterMovementForwardOnPath(*frame_, V(3, -5), 0, F(4), node), V(7, -5));
  EXPECT_EQ(node, 1);
  // A move longer than the path stops at its last node instead of running past it.
  EXPECT_EQ(path.GetPositionAfterMovementForwardOnPath(*frame_, V(3, -5), 0, F(40), node), V(10, -5));
  EXPECT_EQ(node, 2);
  // Going backwards, the index passed in is the node ahead of the unit, and the one handed back is
  // the node behind the new position.
  EXPECT_EQ(path.GetPositionAfterMovementBackwardsOnPath(*frame_, V(8, -5), 2, F(1), node), V(7, -5));
  EXPECT_EQ(node, 1);
  EXPECT_EQ(path.GetPositionAfterMovementBackwardsOnPath(*frame_, V(8, -5), 2, F(5), node), V(3, -5));
  EXPECT_EQ(node, 0);
  EXPECT_EQ(path.GetPositionAfterMovementBackwardsOnPath(*frame_, V(8, -5), 2, F(50), node), V(0, -5));
  EXPECT_EQ(node, 0);

  // The result is the node's stored distance plus the straight line from the position to that
  // node: 5 + 2.
  EXPECT_EQ(path.GetDistanceToExit(*frame_, V(3, -5), 1, false), F(5) + F(2));
  EXPECT_EQ(path.GetDistanceToExit(*frame_, V(3, -5), 1, true), F(5) + F(2));
  // With the flag set, node distances count from the other end, so node 0 adds 0 rather than its
  // stored 10. Node 1 is 5 from both ends and cannot show the difference.
  EXPECT_EQ(path.GetDistanceToExit(*frame_, V(3, -5), 0, true), F(0) + F(3));
  // Index 3 is one past the last of three nodes and gives 0 instead of reading outside the list.
  EXPECT_EQ(path.GetDistanceToExit(*frame_, V(3, -5), 3, false), F(0));
  EXPECT_EQ(path.GetExitPosition(*frame_, PlayerIndex::FromIndex(0)), (FixedVector3{F(10), F(5), F(0)}));
  EXPECT_EQ(path.GetExitPosition(*frame_, PlayerIndex::FromIndex(1)), (FixedVector3{F(10), F(-5), F(0)}));
  // Only the coordinate along the segment is taken from its end point; the sideways one is kept. A
  // horizontal segment sets x to 5 and keeps y at -4, a vertical one sets y to -9 and keeps x at
  // 3.
  EXPECT_EQ(PathInstance::GetPosAligned(V(3, -4), V(0, -5), V(5, -5)), V(5, -4));
  EXPECT_EQ(PathInstance::GetPosAligned(V(3, -4), V(0, -5), V(0, -9)), V(3, -9));
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// A view asks on a const frame: the answer the simulation would give in that state, and the
// frame's generator (start index and near-tie coins) left as it was.
TEST_F(PathsTest, ClosestPathOnAConstFrameAnswersAsTheSimulationWithoutDrawing) {
  // (5, -5) lies as near the lower lane of the first path as the upper lane of the second: a coin decides.
  AddPath({V(0, -4), V(10, -4)});
  // The inner lanes lie near -4.175 and -5.825, each about 0.825 from y = -5, while both centre
  // lanes are a full 1 away.
  AddPath({V(0, -6), V(10, -6)});
  Start();
  // The const reference is what makes the call below take the path that must not draw.
  const Frame& shown = *frame_;
  std::vector<EntityHandle> picked;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    // Reseeding gives both calls the same starting state. The const call goes first, and since it
    // leaves the state alone, the simulation call starts from the same point and has to agree.
    frame_->Globals().RngSession = lockstep::FrameRandom::FromSeed(seed);
    const lockstep::FrameRandom before = frame_->Globals().RngSession;
    PathInstance viewPath{};
    EntityHandle viewEntity;
    const FixedVector2 viewPoint = Manager().GetClosestPathToPosition(shown, V(5, -5), viewPath, viewEntity, false,
                                                                      WaveSubpathType::Random);
    EXPECT_EQ(frame_->Globals().RngSession.State0, before.State0);
    EXPECT_EQ(frame_->Globals().RngSession.State1, before.State1);
    PathInstance simPath{};
    EntityHandle simEntity;
    const FixedVector2 simPoint = Manager().GetClosestPathToPosition(*frame_, V(5, -5), simPath, simEntity, false,
                                                                     WaveSubpathType::Random);
    EXPECT_NE(frame_->Globals().RngSession.State0, before.State0) << "the simulation draws";
    EXPECT_EQ(viewEntity, simEntity);
    EXPECT_EQ(viewPoint.X.Raw, simPoint.X.Raw);
    EXPECT_EQ(viewPoint.Y.Raw, simPoint.Y.Raw);
    picked.push_back(simEntity);
  }
  // std::unique drops only neighbouring duplicates, so the handles are sorted first to count the
  // distinct lanes. A single distinct lane would mean that the tie was not exercised by these
  // seeds.
  std::sort(picked.begin(), picked.end());
  EXPECT_GT(std::unique(picked.begin(), picked.end()) - picked.begin(), 1) << "the coin decided between the lanes";
}

}  // namespace
}  // namespace sim
