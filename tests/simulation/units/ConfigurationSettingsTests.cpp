#include <gtest/gtest.h>

#include <memory>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;

// Two configuration trees, unit settings naming the second (also as tower settings), and an asset
// of another kind, so each look-up shows which tree it found.
class GetConfigurationValueTest : public ::testing::Test {
 protected:
  static constexpr AssetId ComponentTreeId{11};
  static constexpr AssetId UnitTreeId{12};
  static constexpr AssetId OtherKindId{13};
  static constexpr AssetId UnitSettingsId{21};
  static constexpr AssetId TowerSettingsId{22};
  static constexpr AssetId UnconfiguredUnitId{23};

  GetConfigurationValueTest() : context_(RuntimeConfig{}, SystemSetup::CreateSystems()), frame_(context_) {
    componentTree_ = Add<ConfigurationSettings>(ComponentTreeId);
    unitTree_ = Add<ConfigurationSettings>(UnitTreeId);
    Add<MetagameConfigurationSettings>(OtherKindId);
    Add<UnitSettings>(UnitSettingsId)->ConfigurationAsset = AssetRefConfigurationSettings{UnitTreeId};
    Add<TowerSettings>(TowerSettingsId)->ConfigurationAsset = AssetRefConfigurationSettings{UnitTreeId};
    Add<UnitSettings>(UnconfiguredUnitId);
  }

  template <typename T>
  T* Add(AssetId id) {
    auto asset = std::make_unique<T>();
    asset->Id = id;
    T* added = asset.get();
    assets_.Add(std::move(asset));
    return added;
  }

  // An entity with a Configuration component naming `tree` unless it is None, and a Unit whose
  // settings are `unit` unless that is None.
  EntityHandle Entity(AssetId tree, AssetId unit) {
    const EntityHandle entity = frame_.Entities().Create();
    if (tree != AssetId::None) {
      frame_.Entities().AddOrGet<Configuration>(entity).Settings = AssetRefConfigurationSettings{tree};
    }
    if (unit != AssetId::None) frame_.Entities().AddOrGet<Unit>(entity).Settings = AssetRefUnitSettings{unit};
    return entity;
  }

  const ConfigurationValue* Lookup(EntityHandle entity) { return GetConfigurationValue(frame_, assets_, entity); }

  SimulationContext context_;
  Frame frame_;
  lockstep::AssetDatabase assets_;
  const ConfigurationSettings* componentTree_ = nullptr;
  const ConfigurationSettings* unitTree_ = nullptr;
};

TEST_F(GetConfigurationValueTest, TheConfigurationComponentComesBeforeTheUnitSettings) {
  EXPECT_EQ(Lookup(Entity(ComponentTreeId, UnitSettingsId)), &componentTree_->Value);
  EXPECT_EQ(Lookup(Entity(ComponentTreeId, AssetId::None)), &componentTree_->Value) << "no unit needed";
  EXPECT_EQ(Lookup(Entity(AssetId::None, UnitSettingsId)), &unitTree_->Value) << "no component";
  EXPECT_EQ(Lookup(Entity(AssetId{99}, UnitSettingsId)), &unitTree_->Value) << "a component naming no loaded tree";
  EXPECT_EQ(Lookup(Entity(OtherKindId, UnitSettingsId)), &unitTree_->Value) << "a component naming another kind";
  EXPECT_EQ(Lookup(Entity(AssetId::None, TowerSettingsId)), &unitTree_->Value) << "tower settings are unit settings";
}

TEST_F(GetConfigurationValueTest, NoTreeWithoutAValidReferenceToALoadedConfiguration) {
  EXPECT_EQ(Lookup(frame_.Entities().Create()), nullptr) << "neither component";
  EXPECT_EQ(Lookup(Entity(AssetId{99}, AssetId::None)), nullptr) << "a dangling component, no unit";
  EXPECT_EQ(Lookup(Entity(AssetId::None, UnconfiguredUnitId)), nullptr) << "unit settings without a configuration";
  EXPECT_EQ(Lookup(Entity(AssetId::None, AssetId{98})), nullptr) << "a unit naming no loaded settings";
  EXPECT_EQ(Lookup(Entity(AssetId::None, ComponentTreeId)), nullptr) << "a unit naming an asset of another kind";
  EXPECT_EQ(Lookup(EntityHandle::None), nullptr) << "no entity";

  const auto* settings = assets_.Get<UnitSettings>(UnitSettingsId);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(GetConfigurationValue(*settings, assets_), &unitTree_->Value);
}

}  // namespace
}  // namespace sim
