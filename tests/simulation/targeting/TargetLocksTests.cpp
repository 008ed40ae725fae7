/*
 * Checks the life of a target: how long a lock lasts, when a unit can be found by a search, and
 * how a stored target position follows its entity. The fixture keeps plain pointers to the lock
 * and target systems, so tests call Update or the spawn, death and path signals directly and
 * control each step. A second fixture adds a walker on a path for the target positions. The last
 * test covers freeing the condition lists of position settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/GeneratedAssets.h"
#include "simulation/targeting/TargetLockSystem.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/targeting/TargetSystem.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

constexpr FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }

class TargetLockTest : public ::testing::Test {
 protected:
  TargetLockTest() {
    std::vector<SystemPtr> roots;
    auto locks = std::make_unique<TargetLockSystem>();
    // Taken before the move into the roots, which empties the local unique_ptr. The same goes for
    // the target system below.
    locks_ = locks.get();
    roots.push_back(std::move(locks));
    auto targets = std::make_unique<TargetSystem>();
    targets_ = targets.get();
    roots.push_back(std::move(targets));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  // The context receives the address of this database, so it is declared first and destroyed last.
  lockstep::AssetDatabase assets_;
  TargetLockSystem* locks_ = nullptr;
  TargetSystem* targets_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

// Each Update takes one tick off a lock and removes the component when none is left. A lock of n
// ticks is therefore gone after n updates.
TEST_F(TargetLockTest, ALockOfSixtyTicksLastsSixtyUpdates) {
  auto& entities = frame_->Entities();
  const EntityHandle a = entities.Create();
  const EntityHandle b = entities.Create();
  entities.AddOrGet<TargetLock>(a).Initialize(60);
  entities.AddOrGet<TargetLock>(b).Initialize(1);
  locks_->Update(*frame_);
  EXPECT_FALSE(entities.Has<TargetLock>(b)) << "a lock of one tick is gone after one update";
  // The loop runs 58 times. With the update before it that makes 59 of 60, so one tick remains,
  // and the next update removes the lock.
  for (std::int32_t tick = 1; tick < 59; ++tick) locks_->Update(*frame_);
  ASSERT_TRUE(entities.Has<TargetLock>(a));
  EXPECT_EQ(entities.Get<TargetLock>(a).RemainingTicks, 1);
  locks_->Update(*frame_);
  EXPECT_FALSE(entities.Has<TargetLock>(a));
  EXPECT_FALSE(TargetSearcher::IsTargetLocked(*frame_, b));
}

TEST_F(TargetLockTest, TargetFollowsSpawnDeathAndPathEnd) {
  auto& entities = frame_->Entities();
  const EntityHandle unit = entities.Create();
  // Starts disabled, so that the first spawn signal has a visible effect.
  entities.AddOrGet<Target>(unit).Disable();
  const EntityHandle bare = entities.Create();

  targets_->OnSpawn(*frame_, unit);
  EXPECT_FALSE(entities.Get<Target>(unit).IsDisabled);
  targets_->OnDeath(*frame_, unit, EntityHandle::None);
  EXPECT_TRUE(entities.Get<Target>(unit).IsDisabled);
  // Enables the target again. Without this it would still be disabled from the death, and the
  // check after the path signal would prove nothing.
  targets_->OnSpawn(*frame_, unit);
  targets_->OnPathCompleted(*frame_, unit);
  EXPECT_TRUE(entities.Get<Target>(unit).IsDisabled);

  targets_->OnSpawn(*frame_, bare);
  EXPECT_FALSE(entities.Has<Target>(bare)) << "an entity without Target is ignored";
}

TEST_F(TargetLockTest, ANewTargetIsFoundOnlyOnceSpawned) {
  auto& entities = frame_->Entities();
  const EntityHandle flyer = entities.Create();
  entities.AddOrGet<Owner>(flyer).Player = PlayerIndex::FromIndex(1);
  auto& health = entities.AddOrGet<Health>(flyer);
  health.MaxHealth = Fx(10);
  health.CurrentHealth = Fx(10);
  entities.AddOrGet<VeyTransform>(flyer).Position = {Fx(1), Fx(-1), {}};
  entities.AddOrGet<Unit>(flyer).UnitType = EUnitType::Unit;
  UnitSettings settings;
  // The flying movement reaches the target through Initialize alone. The search below asks for
  // flyers, so it finds the unit only if that value was taken over.
  settings.Movement.MovementSpace = EMovementSpace::Flying;
  Target& target = entities.AddOrGet<Target>(flyer);
  // Enabled on purpose before Initialize. The first search still finds nothing, which shows that
  // Initialize itself disables the target.
  target.IsDisabled = false;
  target.Initialize(settings, PlayerIndex::FromIndex(1));
  EXPECT_EQ(target.OwnerPlayerRef, PlayerIndex::FromIndex(1));

  TargetingSettings search{};
  search.Alliance = ETargetAlliance::Enemy;
  search.Range = Fx(5);
  search.Movement = ETargetMovementSpace::Flying;
  TargetSearcher::SearchLists lists;
  // Repeats the same search with the same working lists, so the spawn signal is the one thing that
  // changes between the two calls.
  const auto find = [&] {
    return TargetSearcher::FindTarget(*frame_, {{}, Fx(-1)}, PlayerIndex::FromIndex(0), search, EntityHandle::None,
                                      false, nullptr, lists);
  };
  EXPECT_EQ(find(), EntityHandle::None) << "disabled until spawned";
  targets_->OnSpawn(*frame_, flyer);
  EXPECT_EQ(find(), flyer) << "found as a flyer";
}

// Target positions are handled by free functions, so these tests need the frame but do not call
// the two systems.
class TargetPositionTest : public TargetLockTest {
 protected:
  // A walker at (2, -3) with a head 0.5 above its feet, between nodes 3 and 4 of some path.
  EntityHandle MakeWalker() {
    auto& entities = frame_->Entities();
    const EntityHandle walker = entities.Create();
    entities.AddOrGet<VeyTransform>(walker).Position = {Fx(2), Fx(-3), {}};
    // The head offset is written along y. When a target position uses it, it is expected to come
    // out as height, in z.
    entities.AddOrGet<AttachPoints>(walker).Head = {{}, FixedPoint::Half(), {}};
    FollowPath& followPath = entities.AddOrGet<FollowPath>(walker);
    followPath.SourceNode = 3;
    followPath.TargetNode = 4;
    return walker;
  }
};

TEST_F(TargetPositionTest, AFixedPositionStartsOnTheFirstSegmentOfNoSubPath) {
  // Given a position alone, the nodes default to 0 and 1, the path number to 1 and the sub path to
  // -1.
  TargetPosition position = CreateTargetPosition({Fx(1), Fx(2), {}});
  EXPECT_EQ(position.Type, TargetPositionType::Position);
  EXPECT_EQ(position.Target, EntityHandle::None);
  EXPECT_EQ(position.AttachPoint, EAttachPoint::Floor);
  EXPECT_EQ(position.LastKnownNodeSource, 0);
  EXPECT_EQ(position.LastKnownNodeTarget, 1);
  EXPECT_EQ(position.PathNum, 1);
  EXPECT_EQ(position.SubPath, -1);
  EXPECT_EQ(position.Offset, FixedVector3{});
  EXPECT_TRUE(IsValid(position, *frame_));
  // There is no entity to follow, so Update must leave the stored position as it is.
  Update(position, *frame_);
  EXPECT_EQ(position.LastKnownPosition, (FixedVector3{Fx(1), Fx(2), {}}));

  // The four numbers are the source node, the target node, the path number and the sub path, in
  // that order.
  TargetPosition onPath = CreateTargetPosition({Fx(3), Fx(-4), {}}, 2, 3, 4, 1);
  EXPECT_EQ(onPath.Type, TargetPositionType::Position);
  EXPECT_EQ(onPath.LastKnownNodeSource, 2);
  EXPECT_EQ(onPath.LastKnownNodeTarget, 3);
  EXPECT_EQ(onPath.PathNum, 4);
  EXPECT_EQ(onPath.SubPath, 1);
  Update(onPath, *frame_);
  EXPECT_EQ(onPath.LastKnownPosition, (FixedVector3{Fx(3), Fx(-4), {}}));
  EXPECT_EQ(onPath.LastKnownNodeTarget, 3) << "a position keeps its nodes";
}

TEST_F(TargetPositionTest, AnEntityTargetFollowsItsEntityUntilItIsGone) {
  const EntityHandle walker = MakeWalker();
  const FixedVector3 offset{Fx(1), {}, {}};
  // The walker's (2, -3, 0) plus the offset (1, 0, 0) gives (3, -3, 0), and the head lifts it to a
  // height of 0.5. The nodes 3 and 4 come from its FollowPath.
  TargetPosition head = CreateTargetPosition(*frame_, walker, EAttachPoint::Head, offset);
  EXPECT_EQ(head.Type, TargetPositionType::Entity);
  EXPECT_EQ(head.LastKnownPosition, (FixedVector3{Fx(3), Fx(-3), FixedPoint::Half()}));
  EXPECT_EQ(head.LastKnownNodeSource, 3);
  EXPECT_EQ(head.LastKnownNodeTarget, 4);
  EXPECT_EQ(head.SubPath, -1);
  EXPECT_EQ(Duplicate(head, *frame_).LastKnownPosition, head.LastKnownPosition);

  const TargetPosition floor = CreateTargetPosition(*frame_, walker, EAttachPoint::Floor, offset);
  EXPECT_EQ(floor.LastKnownPosition, (FixedVector3{Fx(3), Fx(-3), {}})) << "Floor adds no attach offset";

  auto& entities = frame_->Entities();
  // Position and node both change, but the stored target keeps its old values until Update copies
  // the new ones. The offset and the head height are added again, giving (3, -5, 0.5).
  entities.Get<VeyTransform>(walker).Position = {Fx(2), Fx(-5), {}};
  entities.Get<FollowPath>(walker).TargetNode = 5;
  Update(head, *frame_);
  EXPECT_EQ(head.LastKnownPosition, (FixedVector3{Fx(3), Fx(-5), FixedPoint::Half()}));
  EXPECT_EQ(head.LastKnownNodeTarget, 5);
  EXPECT_TRUE(IsValid(head, *frame_));

  entities.Destroy(walker);
  // Completes the destruction, so the entity is really gone when IsValid and Update look for it.
  entities.DestroyPending();
  EXPECT_FALSE(IsValid(head, *frame_));
  Update(head, *frame_);
  EXPECT_EQ(head.LastKnownPosition, (FixedVector3{Fx(3), Fx(-5), FixedPoint::Half()})) << "the last value stays";
  // A target made for no entity can be created without failing, but it is invalid from the start.
  EXPECT_FALSE(IsValid(CreateTargetPosition(*frame_, EntityHandle::None, EAttachPoint::Floor, {}), *frame_));
}

TEST_F(TargetPositionTest, SettingsFreeTheirConditionsAndTheListsTheyOwn) {
  auto& heap = frame_->Heap();
  TargetCondition units{};
  // Left empty on purpose: an allocated list has a handle and must be freed even when it holds
  // nothing.
  units.TargetUnits()->Units = heap.AllocateList<AssetRefUnitSettings>(1);
  // Both handles are noted beforehand, because Deinitialize frees the conditions that hold them
  // and sets the settings' own handle to 0.
  const std::uint32_t unitsHandle = units.TryTargetUnits()->Units.Handle;
  // A condition that owns no list stands beside one that does, so freeing has to handle both kinds
  // in one list.
  TargetCondition positions{};
  positions.ExludeUnitPositions()->Range = Fx(1);
  TargetPositionSettings settings{};
  settings.ExtraConditions = heap.AllocateList<TargetCondition>(2);
  heap.ResolveList(settings.ExtraConditions).Add(units);
  heap.ResolveList(settings.ExtraConditions).Add(positions);
  const std::uint32_t listHandle = settings.ExtraConditions.Handle;
  Deinitialize(settings, *frame_);
  EXPECT_EQ(settings.ExtraConditions.Handle, 0u);
  EXPECT_FALSE(heap.Free(listHandle)) << "already freed";
  EXPECT_FALSE(heap.Free(unitsHandle)) << "already freed";
  // A second call finds handle 0 and has nothing to do, so freeing the same settings twice does no
  // harm.
  Deinitialize(settings, *frame_);
}

}  // namespace
}  // namespace sim
