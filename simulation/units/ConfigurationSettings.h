#pragma once

#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

class Frame;
class UnitSettings;

// The per-level configuration of a unit, tower, power or upgrade.
class ConfigurationSettings : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "ConfigurationSettings";
  [[nodiscard]] const char* Kind() const override { return KindName; }

  // The root: a Dictionary whose children are the configured keys.
  ConfigurationValue Value;
};

// The per-level values the card screens show; the simulation does not read them.
class MetagameConfigurationSettings : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "MetagameConfigurationSettings";
  [[nodiscard]] const char* Kind() const override { return KindName; }

  ConfigurationValue Value;
  std::vector<ConfigurationValue> statsPerLevel;
  std::vector<ConfigurationValue> skill1PerLevel;
  std::vector<ConfigurationValue> skill2PerLevel;
  std::vector<ConfigurationValue> skill3PerLevel;
  std::vector<ConfigurationValue> LegendarySkillPerLevel;
  std::vector<ConfigurationValue> perks;
};

// The root of the tree the settings' ConfigurationAsset names; null when the reference is empty or
// names no loaded ConfigurationSettings.
[[nodiscard]] const ConfigurationValue* GetConfigurationValue(const UnitSettings& settings,
                                                              const lockstep::AssetDatabase& assets);

// The root of the entity's configuration tree: the tree its Configuration component names when
// that reference is valid and loaded; else the tree of its Unit's settings; else null.
[[nodiscard]] const ConfigurationValue* GetConfigurationValue(const Frame& frame, const lockstep::AssetDatabase& assets,
                                                              lockstep::EntityHandle entity);

}  // namespace sim
