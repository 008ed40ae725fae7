#pragma once

#include <cstdint>

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Applies a unit's configuration tree to its components: when it is created, levelled up, and
// upgraded (after switching to the upgrade's configuration).
class ConfigurationSystem : public ListedSystem,
                            public ISignalOnUnitCreated,
                            public ISignalOnLevelUp,
                            public ISignalOnUnitUpgrade {
 public:
  ConfigurationSystem() : ListedSystem("ConfigurationSystem", lockstep::SystemKind::SignalOnly) {}

  void OnUnitCreated(Frame& frame, EntityHandle entity, EntityHandle source, lockstep::AssetId assetRef) override;
  void OnLevelUp(Frame& frame, EntityHandle entity) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;

  // Nothing for an entity without a Unit or a configuration tree.
  static void ConfigureUnit(Frame& frame, EntityHandle entity);
  // Every named behaviour of the unit with the root's child node of its name.
  static void ConfigureBehaviours(Frame& frame, EntityHandle entity, const class ConfigurationValue& root);
  // A shiny creep's (the rules' CreepShiny) gold reward: "goldRewardShiny" at the level, else
  // "goldReward"; unchanged without either, and for a unit that is not shiny.
  static void ConfigureShinyGoldReward(Frame& frame, EntityHandle entity, const class IConfiguration& configuration,
                                       std::int32_t level);
};

}  // namespace sim
