#pragma once

// Configuration trees and the entities whose look-up finds them.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/support/LayerSystems.h"

namespace sim::testing::configuration {

using lockstep::AssetId;
using lockstep::EntityHandle;

// Two configuration trees, unit settings naming the second, and an asset of another kind, so each
// look-up shows which tree it found.
class GetConfigurationValueTest : public ::testing::Test {
 protected:
  static constexpr AssetId ComponentTreeId{11};
  static constexpr AssetId UnitTreeId{12};
  static constexpr AssetId OtherKindId{13};
  static constexpr AssetId UnitSettingsId{21};
  static constexpr AssetId TowerSettingsId{22};
  static constexpr AssetId UnconfiguredUnitId{23};

  GetConfigurationValueTest() : GetConfigurationValueTest(LayerSystems()) {}
  explicit GetConfigurationValueTest(std::vector<SystemPtr> systems) : context_(RuntimeConfig{}, std::move(systems)), frame_(context_) {
    componentTree_ = Add<ConfigurationSettings>(ComponentTreeId);
    unitTree_ = Add<ConfigurationSettings>(UnitTreeId);
    Add<MetagameConfigurationSettings>(OtherKindId);
    Add<UnitSettings>(UnitSettingsId)->ConfigurationAsset = AssetRefConfigurationSettings{UnitTreeId};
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

}  // namespace sim::testing::configuration
