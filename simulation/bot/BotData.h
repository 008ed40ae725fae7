#pragma once

#include <cstdint>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;
class PowerSettings;
class TowerSettings;

// The bot's records for a card whose configuration has no "ai" numbers.
namespace AIDefaults {
[[nodiscard]] AITowerData Tower();
[[nodiscard]] AIPowerData Power();
}  // namespace AIDefaults

// The bot's ratings of a card from the "ai" sub-tree of its per-level configuration.
namespace TowerSettingsExtensions {
// Levels 1 to 3 from "ai"/"level", the skills from "skill1" and "skill2" at level 1; the default
// record when any of the four sub-trees is missing.
[[nodiscard]] AITowerData GetAISettings(const Frame& frame, const TowerSettings& settings,
                                        lockstep::FixedPoint globalDpsMultiplier);
// One level of a sub-tree: every figure but CoverageMultiplier scaled by globalDpsMultiplier x
// dps (10 when missing) x dpsMultiplier (when present). `asset` names the card in the log.
[[nodiscard]] AITowerLevelData GetAIConfiguration(const IConfiguration& configuration,
                                                  lockstep::FixedPoint globalDpsMultiplier, std::int32_t level,
                                                  const lockstep::Asset& asset);
}  // namespace TowerSettingsExtensions

namespace PowerSettingsExtensions {
// The "ai" values at level 1, 0 for a missing key; the default record without an "ai" sub-tree.
[[nodiscard]] AIPowerData GetAISettings(const Frame& frame, const PowerSettings& settings);
}  // namespace PowerSettingsExtensions

}  // namespace sim
