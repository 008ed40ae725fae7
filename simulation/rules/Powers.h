#pragma once

#include <cstdint>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

class Frame;
class ConfigurationValue;
class PowerSettings;

// A power's per-level values and its cast.
namespace PowerSettingsExtensions {

// The tree of the settings' Configuration; null when the reference is empty or names no loaded
// ConfigurationSettings.
[[nodiscard]] const ConfigurationValue* GetConfigurationValue(const PowerSettings& settings,
                                                              const lockstep::AssetDatabase& assets);
// "cardCooldown" at the level (clamped to the array); Cooldown without a tree or that key.
[[nodiscard]] lockstep::FixedPoint GetCooldown(const PowerSettings& settings, const lockstep::AssetDatabase& assets,
                                               std::int32_t level);
// The mercenary values of the tree ("cardCooldown" wraps around its array by level); all zero
// without a tree. PowerSettings names the power itself.
[[nodiscard]] MercenaryPowerConfig GetMercenaryConfiguration(const PowerSettings& settings,
                                                             const lockstep::AssetDatabase& assets, std::int32_t level);

// Materialises the settings' behaviour into a temporary, runs it with the settings' build time
// and fade flag, and frees it. The cast leaves only the units, squad and sounds it created.
void CreatePower(Frame& frame, const PowerSettings& settings, lockstep::PlayerIndex player,
                 lockstep::FixedVector3 position, std::uint8_t level);

}  // namespace PowerSettingsExtensions

}  // namespace sim
