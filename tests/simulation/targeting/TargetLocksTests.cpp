#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/targeting/TargetLockSystem.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/targeting/TargetSystem.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

class TargetLockTest : public ::testing::Test {
 protected:
  TargetLockTest() {
    std::vector<SystemPtr> roots;
    auto locks = std::make_unique<TargetLockSystem>();
    locks_ = locks.get();
    roots.push_back(std::move(locks));
    auto targets = std::make_unique<TargetSystem>();
    targets_ = targets.get();
    roots.push_back(std::move(targets));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  lockstep::AssetDatabase assets_;
  TargetLockSystem* locks_ = nullptr;
  TargetSystem* targets_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(TargetLockTest, ALockOfSixtyTicksLastsSixtyUpdates) {
  auto& entities = frame_->Entities();
  const EntityHandle a = entities.Create();
  const EntityHandle b = entities.Create();
  entities.AddOrGet<TargetLock>(a).Initialize(60);
  entities.AddOrGet<TargetLock>(b).Initialize(1);
  locks_->Update(*frame_);
  EXPECT_FALSE(entities.Has<TargetLock>(b)) << "a lock of one tick is gone after one update";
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
  entities.AddOrGet<Target>(unit).Disable();
  const EntityHandle bare = entities.Create();

  targets_->OnSpawn(*frame_, unit);
  EXPECT_FALSE(entities.Get<Target>(unit).IsDisabled);
  targets_->OnDeath(*frame_, unit, EntityHandle::None);
  EXPECT_TRUE(entities.Get<Target>(unit).IsDisabled);
  targets_->OnSpawn(*frame_, unit);
  targets_->OnPathCompleted(*frame_, unit);
  EXPECT_TRUE(entities.Get<Target>(unit).IsDisabled);

  targets_->OnSpawn(*frame_, bare);
  EXPECT_FALSE(entities.Has<Target>(bare)) << "an entity without Target is ignored";
}

}  // namespace
}  // namespace sim
