// The unit count manager: one per player, made once whatever the frame went through, counting the
// player's living units of the limited groups.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/core/FrameSignals.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/rules/UnitCountManager.h"
#include "simulation/units/SpawnCount.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

constexpr std::uint64_t Group = 0x7E57000000F00000ull;
constexpr std::uint64_t Limited = 0x7E57000000F00001ull;
constexpr AssetRefSpawnGroupSettings GroupRef{lockstep::AssetId{Group}};

class UnitCountManagerTest : public RulesFixture {
 protected:
  UnitCountManagerTest() {
    auto& group = AddAsset<SpawnGroupSettings>(Group);
    group.Units.push_back(AssetRefUnitSettings{lockstep::AssetId{Limited}});
    SpawnGroupCountItem_Prototype limit{};
    limit.Group = GroupRef;
    limit.MaximumCount = 3;
    Gameplay().UnitCountManagerSettings.Groups.push_back(limit);
  }

  std::vector<EntityHandle> Managers() {
    std::vector<EntityHandle> found;
    F().Entities().ForEach<UnitCountManager>([&](EntityHandle entity, UnitCountManager&) { found.push_back(entity); });
    return found;
  }

  EntityHandle ManagerOf(int player) {
    for (const EntityHandle entity : Managers()) {
      if (F().Entities().Get<UnitCountManager>(entity).PlayerRef == Pl(player)) return entity;
    }
    return EntityHandle::None;
  }

  EntityHandle NewUnit(int owner) {
    auto& store = F().Entities();
    const EntityHandle unit = store.Create();
    store.AddOrGet<Owner>(unit).Player = Pl(owner);
    store.AddOrGet<Unit>(unit).Settings = AssetRefUnitSettings{lockstep::AssetId{Limited}};
    F().Signals().OnUnitCreated(unit, EntityHandle::None, lockstep::AssetId{Limited});
    return unit;
  }

  // Both players set up in tick 1; the managers follow on the first update that sees them.
  void Begin() {
    StartReadyMatch();
    StepUntil([this] { return !Managers().empty(); }, 10);
  }

  bool Over(int player) { return UnitCountManagers::IsOverGlobalLimit(F(), ManagerOf(player), GroupRef); }
};

TEST_F(UnitCountManagerTest, OneManagerPerPlayerWithTheSettingsLimits) {
  Begin();
  ASSERT_EQ(Managers().size(), 2u);
  const EntityHandle manager = ManagerOf(0);
  ASSERT_TRUE(manager.IsValid());
  EXPECT_EQ(F().Entities().Get<Owner>(manager).Player, Pl(0));
  const UnitCountManager& record = F().Entities().Get<UnitCountManager>(manager);
  EXPECT_EQ(UnitCountManagers::GetSpawnGroupLimit(F(), record, GroupRef), 3);
  EXPECT_EQ(UnitCountManagers::GetSpawnGroupLimit(F(), record, AssetRefSpawnGroupSettings{lockstep::AssetId{99}}), 255)
      << "a group not listed";
  Step(5);
  EXPECT_EQ(Managers().size(), 2u) << "made once";
}

TEST_F(UnitCountManagerTest, CountsThePlayersLivingUnitsAgainstTheLimit) {
  Begin();
  const EntityHandle a = NewUnit(0);
  NewUnit(0);
  NewUnit(1);
  EXPECT_FALSE(Over(0));
  const EntityHandle c = NewUnit(0);
  EXPECT_TRUE(Over(0)) << "three of at most three";
  EXPECT_FALSE(Over(1)) << "the opponent's units count for the opponent";

  // Destroyed with and without the before-destroy signal: each counted out once.
  F().Signals().OnBeforeEntityDestroyed(a);
  F().Entities().Destroy(a);
  F().Entities().DestroyPending();
  EXPECT_FALSE(Over(0));
  const EntityHandle d = NewUnit(0);
  EXPECT_TRUE(Over(0));
  F().Entities().DestroyInstantly(c);
  F().Entities().DestroyInstantly(d);
  std::uint16_t count = 0;
  ASSERT_TRUE(SpawnCounts::TryGetCount(F(), F().Entities().Get<SpawnCount>(ManagerOf(0)), GroupRef, count));
  EXPECT_EQ(count, 1);
}

// Whether the managers exist is read from the frame: a frame restored from before their creation
// makes them on its next update, one restored from after makes no more and keeps its counts.
TEST_F(UnitCountManagerTest, ARestoreOrRollbackNeitherDuplicatesNorLosesManagers) {
  Begin();
  ASSERT_EQ(Managers().size(), 2u);
  // The players set up, the managers not made yet.
  Frame before(F());
  for (const EntityHandle manager : Managers()) before.Entities().DestroyInstantly(manager);
  ASSERT_EQ(before.Entities().Count<UnitCountManager>(), 0);
  NewUnit(0);
  const Frame after(F());

  UnitCountManagerSystem system;
  Frame rolledBack(before);
  system.Update(rolledBack);
  system.Update(rolledBack);
  EXPECT_EQ(rolledBack.Entities().Count<UnitCountManager>(), 2) << "made again, once";

  Frame restored(after);
  const std::uint64_t checksum = restored.Checksum();
  system.Update(restored);
  EXPECT_EQ(restored.Entities().Count<UnitCountManager>(), 2) << "none added";
  EXPECT_EQ(restored.Checksum(), checksum);
  F() = restored;
  std::uint16_t count = 0;
  ASSERT_TRUE(SpawnCounts::TryGetCount(F(), F().Entities().Get<SpawnCount>(ManagerOf(0)), GroupRef, count));
  EXPECT_EQ(count, 1) << "the restored counts are kept";
}

}  // namespace
}  // namespace sim::rulestest
