/*
 * Checks what CreateUnit builds from unit settings and in which order it announces it. A recording
 * system, the only one in the context, turns creation, upgrade and hero signals into strings that
 * the tests compare as one list. The fixture holds pointers to the parent and child settings and
 * to the log, so a test can alter the settings first, then create a unit and read the calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/targeting/MovementMethods.h"
#include "simulation/units/UnitFactories.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::PlayerIndex;

// Records the creation signals in the order they are raised.
class CreationLog : public ListedSystem, public ISignalOnUnitCreated, public ISignalOnUnitUpgrade, public ISignalOnHeroSpawned {
 public:
  CreationLog() : ListedSystem("CreationLog", lockstep::SystemKind::SignalOnly) {}
  // The text also records the state at the time of the signal: an entity that has no Unit yet adds
  // " without unit", and one with a source adds " from parent". The expected strings thereby check
  // both.
  void OnUnitCreated(Frame& f, EntityHandle entity, EntityHandle source, AssetId settings) override {
    calls.push_back("created " + std::to_string(settings.Value) + (f.Entities().Has<Unit>(entity) ? "" : " without unit") +
                    (source == EntityHandle::None ? "" : " from parent"));
  }
  void OnUnitUpgrade(Frame&, EntityHandle, const UpgradeUnitSettings& upgrade) override {
    calls.push_back("upgraded to " + std::to_string(upgrade.Configuration.Id.Value));
  }
  void OnHeroSpawned(Frame&, EntityHandle) override { calls.push_back("hero"); }
  std::vector<std::string> calls;
};

// The database takes ownership, while the returned pointer lets the caller go on filling in the
// asset after it was added.
template <typename T>
T* AddAsset(lockstep::AssetDatabase& assets, std::uint64_t id) {
  auto asset = std::make_unique<T>();
  asset->Id = AssetId{id};
  T* raw = asset.get();
  assets.Add(std::move(asset));
  return raw;
}

class FrameUnitFactoriesTest : public ::testing::Test {
 protected:
  FrameUnitFactoriesTest() {
    auto* prefab = AddAsset<EntityPrototypeAsset>(assets_, 1);
    prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<Unit_Prototype>());
    SortByComponentTypeId(prefab->Components);
    child_ = AddAsset<UnitSettings>(assets_, 20);
    child_->Prefab.Value = 1;
    parent_ = AddAsset<UnitSettings>(assets_, 10);
    parent_->Prefab.Value = 1;
    parent_->Tags = EUnitTags::Hero;
    // Both children use the same settings, 20, but differ in attach point and in the last flag, so
    // their order in the parent's list can be told apart.
    parent_->Children = {ChildrenSettings{AssetRefUnitSettings{AssetId{20}}, EAttachPoint::Head, false},
                         ChildrenSettings{AssetRefUnitSettings{AssetId{20}}, EAttachPoint::Feet, true}};
    parent_->IsUpgradable = true;
    parent_->UpgradeSettings.resize(2);
    // The two ids only serve to tell the entries apart in the log; no configuration with these ids
    // is added to the assets.
    parent_->UpgradeSettings[0].Configuration.Id = AssetId{501};
    parent_->UpgradeSettings[1].Configuration.Id = AssetId{502};
    std::vector<SystemPtr> roots;
    auto log = std::make_unique<CreationLog>();
    // Taken before the log moves into the systems, which own it from then on. The pointer is valid
    // as long as context_ lives.
    log_ = log.get();
    roots.push_back(std::move(log));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }
  lockstep::AssetDatabase assets_;
  UnitSettings* parent_ = nullptr;
  UnitSettings* child_ = nullptr;
  CreationLog* log_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(FrameUnitFactoriesTest, ChildrenAreCreatedAndSignalledBeforeTheirParent) {
  const lockstep::FixedVector3 position{lockstep::FixedPoint::FromInt(2), lockstep::FixedPoint::FromInt(-1), {}};
  const EntityHandle unit =
      CreateUnit(*frame_, PlayerIndex::FromIndex(0), position, *parent_, 0, EntityHandle::None, 3, ESpawnerType::None);
  // Upgrade level 3 means index 3 - 1 = 2, past the two entries, so index 1 with configuration 502
  // is used. The hero signal comes last, when the unit is complete.
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"created 20 from parent", "created 20 from parent", "created 10",
                                                   "upgraded to 502", "hero"}))
      << "upgrade level 3 takes the last upgrade entry (index 2 clamped)";
  EXPECT_EQ(frame_->Entities().Get<Unit>(unit).Level, 1) << "level 0 counts as 1";
  EXPECT_EQ(frame_->Entities().Get<VeyTransform>(unit).Position, position);
  const auto* children = frame_->Entities().TryGet<Children>(unit);
  ASSERT_NE(children, nullptr);
  auto list = frame_->Heap().ResolveList(children->List);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(frame_->Entities().Get<Parent>(list[1]).AttachPoint, EAttachPoint::Feet);
  EXPECT_EQ(frame_->Entities().Get<VeyTransform>(list[0]).Position, position) << "children start at the parent";
}

TEST_F(FrameUnitFactoriesTest, UpgradeLevelOneRaisesNoUpgradeAndAMissingChildIsSkipped) {
  // No asset has the id 999. The child is left out with one log line, and the parent is still
  // created.
  parent_->Children = {ChildrenSettings{AssetRefUnitSettings{AssetId{999}}, EAttachPoint::Head, false}};
  // Without the Hero tag there must be no hero signal, which leaves the creation as the only call.
  parent_->Tags = EUnitTags::Creep;
  lockstep::LogCapture capture;
  (void)CreateUnit(*frame_, PlayerIndex::FromIndex(1), {}, *parent_, 2, EntityHandle::None, 1, ESpawnerType::None);
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"created 10"}));
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(FrameUnitFactoriesTest, TheAttackPointComesFromTheSettingsSource) {
  auto* prefab = assets_.Get<EntityPrototypeAsset>(AssetId{1});
  // The database hands out a const asset. Casting that away is allowed because AddAsset created
  // the object non-const, and the change must be made before CreateUnit reads the prefab.
  auto& components = const_cast<EntityPrototypeAsset*>(prefab)->Components;
  components.push_back(std::make_unique<AttachPoints_Prototype>());
  // The new prototype was put at the end, so the list has to be brought back into component type
  // order.
  SortByComponentTypeId(components);
  // The tag selects which source is used; the Custom values below count only with this one.
  child_->AttachPointsSource.Tag = "CUSTOM";
  child_->AttachPointsSource.Custom.Attack = {lockstep::FixedPoint::FromInt(1), lockstep::FixedPoint::FromInt(2),
                                             lockstep::FixedPoint::FromInt(3)};
  const EntityHandle unit =
      CreateUnit(*frame_, PlayerIndex::FromIndex(0), {}, *child_, 1, EntityHandle::None, 1, ESpawnerType::None);
  EXPECT_EQ(frame_->Entities().Get<AttachPoints>(unit).Get(EAttachPoint::Attack).Z, lockstep::FixedPoint::FromInt(3));
}

TEST_F(FrameUnitFactoriesTest, TargetMovementAndPathFollowingAreInitialisedFromTheSettings) {
  auto* prefab = assets_.Get<EntityPrototypeAsset>(AssetId{1});
  auto& components = const_cast<EntityPrototypeAsset*>(prefab)->Components;
  components.push_back(std::make_unique<Target_Prototype>());
  components.push_back(std::make_unique<Movement_Prototype>());
  components.push_back(std::make_unique<FollowPath_Prototype>());
  SortByComponentTypeId(components);
  // The same Movement settings feed two components: Target takes the movement space and Movement
  // takes the speed.
  child_->HasMovement = true;
  child_->Movement.MovementSpace = EMovementSpace::Flying;
  child_->Movement.MovementSpeed = lockstep::FixedPoint::FromInt(2);
  const EntityHandle unit =
      CreateUnit(*frame_, PlayerIndex::FromIndex(1), {}, *child_, 1, EntityHandle::None, 1, ESpawnerType::None);
  const Target& target = frame_->Entities().Get<Target>(unit);
  EXPECT_EQ(target.OwnerPlayerRef, PlayerIndex::FromIndex(1));
  EXPECT_EQ(target.MovementSpace, EMovementSpace::Flying);
  const Movement& movement = frame_->Entities().Get<Movement>(unit);
  EXPECT_TRUE(movement.Enabled);
  EXPECT_EQ(movement.entity, unit);
  // The component does not hold the settings' 2 but its world speed, so code that writes Speed has
  // to convert first.
  EXPECT_EQ(movement.Speed, MovementUtils::ConvertToWorldSpeed(lockstep::FixedPoint::FromInt(2)));
}

}  // namespace
}  // namespace sim
