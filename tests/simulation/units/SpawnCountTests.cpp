/*
 * Counts the living units a spawner has made, per group of unit settings. The tests announce units
 * through the OnUnitCreated signal and leave the counting to the registered layer systems; a
 * counted unit carries a SpawnCountItem that names its spawner, which is how its own offspring and
 * its destruction find the right counter. One unit can raise several groups at once, since the
 * groups overlap on the archer. The remaining tests cover the lower bound at zero, clearing, and
 * the release of the dictionaries held on the frame's heap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/SpawnCount.h"
#include "tests/support/LayerSystems.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;

constexpr AssetId Archer{11};
constexpr AssetId Knight{12};
constexpr AssetId Mage{13};
constexpr AssetRefSpawnGroupSettings Ranged{AssetId{21}};   // archer, mage
constexpr AssetRefSpawnGroupSettings Archers{AssetId{22}};  // archer
constexpr AssetRefSpawnGroupSettings Unused{AssetId{23}};

SpawnGroupCountItem Item(std::uint8_t maximum, AssetRefSpawnGroupSettings group) {
  SpawnGroupCountItem item{};
  item.MaximumCount = maximum;
  item.Group = group;
  return item;
}

class SpawnCountTest : public ::testing::Test {
 protected:
  // The groups go into assets_ before the context receives its address. assets_ is also declared
  // first, so it outlives the context and frame that use it.
  SpawnCountTest() {
    AddGroup(Ranged.Id, {Archer, Mage});
    AddGroup(Archers.Id, {Archer});
    AddGroup(Unused.Id, {Knight});
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, testing::LayerSystems(), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  void AddGroup(AssetId id, std::initializer_list<AssetId> units) {
    auto asset = std::make_unique<SpawnGroupSettings>();
    asset->Id = id;
    for (AssetId unit : units) asset->Units.push_back(AssetRefUnitSettings{unit});
    assets_.Add(std::move(asset));
  }

  // A spawner counting the Ranged and Archers groups.
  EntityHandle NewSpawner() {
    const EntityHandle spawner = Store().Create();
    SpawnCount& count = Store().AddOrGet<SpawnCount>(spawner);
    // PlayerRef and two groups end up in one component: a second Initialize adds its group beside
    // the first. The component is looked up again for that call, so nothing depends on the earlier
    // reference still being good.
    SpawnCounts::Initialize(F(), count, Item(3, Ranged), lockstep::PlayerIndex::FromIndex(1));
    SpawnCounts::Initialize(F(), Store().Get<SpawnCount>(spawner), Item(1, Archers),
                            lockstep::PlayerIndex::FromIndex(1));
    return spawner;
  }

  EntityHandle Spawned(EntityHandle source, AssetId settings) {
    const EntityHandle unit = Store().Create();
    // Creating the entity alone counts nothing; the signal does. The source may be a spawner, a
    // counted unit or an entity with neither role.
    F().Signals().OnUnitCreated(unit, source, settings);
    return unit;
  }

  // Returns -1 when the spawner has no such group, which stays distinct from a known group at 0.
  // The wider return type leaves room for that beside the full 16-bit range.
  std::int32_t Count(EntityHandle spawner, AssetRefSpawnGroupSettings group) {
    std::uint16_t value = 0;
    if (!SpawnCounts::TryGetCount(F(), Store().Get<SpawnCount>(spawner), group, value)) return -1;
    return value;
  }

  lockstep::EntityStore& Store() { return frame_->Entities(); }
  Frame& F() { return *frame_; }

  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(SpawnCountTest, CountsEachGroupThatHoldsTheUnitAndNothingForOthers) {
  const EntityHandle spawner = NewSpawner();
  EXPECT_EQ(Store().Get<SpawnCount>(spawner).PlayerRef, lockstep::PlayerIndex::FromIndex(1));
  const EntityHandle archer = Spawned(spawner, Archer);
  Spawned(spawner, Mage);
  Spawned(spawner, Knight);
  // The archer is in both groups and the mage in Ranged alone, so three units give 2 and 1. The
  // knight belongs to neither counted group.
  EXPECT_EQ(Count(spawner, Ranged), 2);
  EXPECT_EQ(Count(spawner, Archers), 1);
  EXPECT_EQ(Count(spawner, Unused), -1) << "a group never initialised is not found";
  ASSERT_TRUE(Store().Has<SpawnCountItem>(archer));
  EXPECT_EQ(Store().Get<SpawnCountItem>(archer).Spawner, spawner);

  // A unit made by a counted unit counts for the spawner of its creator.
  const EntityHandle grandchild = Spawned(archer, Archer);
  // The grandchild's source was the archer, yet its item names the original spawner, so a chain of
  // any length here would still lead to one counter.
  EXPECT_EQ(Store().Get<SpawnCountItem>(grandchild).Spawner, spawner);
  EXPECT_EQ(Count(spawner, Archers), 2);

  // A source without a SpawnCount counts nothing.
  const EntityHandle stray = Spawned(Store().Create(), Archer);
  EXPECT_FALSE(Store().Has<SpawnCountItem>(stray));
}

// The count is of living units: every way a unit goes counts it out exactly once.
TEST_F(SpawnCountTest, EveryDestructionCountsTheUnitOutOnce) {
  const EntityHandle spawner = NewSpawner();
  const EntityHandle a = Spawned(spawner, Archer);
  const EntityHandle b = Spawned(spawner, Archer);
  const EntityHandle c = Spawned(spawner, Archer);
  const EntityHandle d = Spawned(spawner, Archer);
  ASSERT_EQ(Count(spawner, Archers), 4);

  // The before-destroy signal, then the destruction itself: one.
  F().Signals().OnBeforeEntityDestroyed(a);
  // The signal has already counted this unit out. Destroying it must not do so again, or the count
  // would drop from 4 to 2.
  Store().Destroy(a);
  Store().DestroyPending();
  EXPECT_EQ(Count(spawner, Archers), 3);

  // Destroyed without the signal (deferred and at once).
  Store().Destroy(b);
  // Destroy is the deferred form, and DestroyPending carries it out; DestroyInstantly below needs
  // no second call.
  Store().DestroyPending();
  EXPECT_EQ(Count(spawner, Archers), 2);
  Store().DestroyInstantly(c);
  EXPECT_EQ(Count(spawner, Archers), 1);
  EXPECT_EQ(Count(spawner, Ranged), 1);

  // The item taken away.
  Store().Remove<SpawnCountItem>(d);
  // The unit itself is still alive here: losing the item is enough to leave the count.
  EXPECT_EQ(Count(spawner, Archers), 0);
}

TEST_F(SpawnCountTest, UnregisterStaysAtZeroAndUnregisterAllForgetsTheUnits) {
  const EntityHandle spawner = NewSpawner();
  // Nothing has been counted yet, so this takes one from a 16-bit zero. The archer that follows
  // must bring the count to 1, which shows that no debt was kept either.
  SpawnCounts::Unregister(F(), Store().Get<SpawnCount>(spawner), Archer);
  EXPECT_EQ(Count(spawner, Archers), 0) << "no wrap to 65535";
  Spawned(spawner, Archer);
  EXPECT_EQ(Count(spawner, Archers), 1);

  SpawnCounts::UnregisterAll(F(), Store().Get<SpawnCount>(spawner));
  // The result is 0 and not -1: the groups themselves survive the clearing. What goes is their
  // unit keys, so a new archer matches nothing.
  EXPECT_EQ(Count(spawner, Archers), 0);
  Spawned(spawner, Archer);
  EXPECT_EQ(Count(spawner, Archers), 0) << "the keys went too";
  EXPECT_EQ(Count(spawner, Ranged), 0);
}

TEST_F(SpawnCountTest, TheComponentOwnsItsDictionaries) {
  const EntityHandle spawner = NewSpawner();
  // A copy by value, so its heap references can still be tried once the component is gone.
  const SpawnCount count = Store().Get<SpawnCount>(spawner);
  lockstep::FrameDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount> groups;
  ASSERT_TRUE(F().Heap().TryResolve(count.Groups, groups));
  // Entry 0 is Ranged, the first group initialised. Its inner dictionary is a separate allocation,
  // so freeing the outer one alone would leave it resolvable and fail the last check.
  const auto ranged = groups.EntryAt(0).Value.EntityCountPerSetting;
  Store().Remove<SpawnCount>(spawner);
  lockstep::FrameDictionary<AssetId, std::uint16_t> counts;
  EXPECT_FALSE(F().Heap().TryResolve(count.Groups, groups));
  EXPECT_FALSE(F().Heap().TryResolve(ranged, counts));
}

TEST(SpawnerCopy, CopiesTypeAndEntity) {
  Spawner from{};
  from.Type = ESpawnerType::Tower;
  // The handle need not name a living entity: the copy works on plain values without a frame.
  from.Entity = EntityHandle{4, 2};
  Spawner to{};
  SpawnerUtils::Copy(to, from);
  EXPECT_EQ(to.Type, ESpawnerType::Tower);
  EXPECT_EQ(to.Entity, from.Entity);
}

}  // namespace
}  // namespace sim
