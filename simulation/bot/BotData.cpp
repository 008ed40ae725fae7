/*
 * Turns the "ai" part of tower and power configuration trees into the flat records the bot scores
 * with. A tower needs its level node and both skill nodes; if any is absent, the whole record is
 * replaced by built-in defaults and the reason is logged. Single missing numbers are milder and
 * become zero, except for a tower's dps, which has its own fallback. Tower strengths are
 * configured as weights and scaled by dps, while power values are taken as they stand.
 */
#include "simulation/bot/BotData.h"

#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/core/VeyLog.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/Powers.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

namespace {

using lockstep::FixedPoint;

// Clears the record's bytes, padding included, so a field that is not assigned afterwards reads as
// zero. T must be a plain record for which all-zero bytes are a valid state.
template <typename T>
T Zeroed() {
  T record;
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  return record;
}

// "{0}" the asset's id, "{1}" its path.
void LogAI(std::string_view format, const lockstep::Asset& asset) {
  // The format arrives as a parameter and not as a constant, so fmt cannot check it at compile
  // time and needs the runtime wrapper.
  VeyLog::AI(fmt::format(fmt::runtime(format), asset.Id.Value, asset.Path));
}

// Sets only the ground and swarm fields; flying damage, attack and the coverage multiplier stay
// zero.
AITowerLevelData Ground(FixedPoint magic, FixedPoint physical, FixedPoint swarm) {
  auto data = Zeroed<AITowerLevelData>();
  data.GroundMagicDamage = magic;
  data.GroundPhysicalDamage = physical;
  data.SwarmDefense = swarm;
  return data;
}

const IConfiguration* SubTree(const IConfiguration& tree, std::string_view key) {
  const IConfiguration* node = nullptr;
  return tree.TryGetValue(key, node) ? node : nullptr;
}

// A missing value and a configured zero look the same to the caller, and neither is logged.
FixedPoint ValueOrZero(const IConfiguration& tree, std::string_view key, std::int32_t level) {
  FixedPoint value;
  return tree.TryGetValue(key, level, value) ? value : FixedPoint::Zero();
}

}  // namespace

// Ground damage is 9 times the level and swarm defence is half of that, so level 3 has 27 and
// 13.5. Both skills count as level 2. These numbers are returned as they are, without the global
// dps multiplier.
AITowerData AIDefaults::Tower() {
  auto data = Zeroed<AITowerData>();
  data.TowerType = TowerType::Default;
  const FixedPoint nine = FixedPoint::FromInt(9);
  const FixedPoint eighteen = FixedPoint::FromInt(18);
  data.Level1 = Ground(nine, nine, FixedPoint::FromRatio(9, 2));
  data.Level2 = Ground(eighteen, eighteen, nine);
  data.Level3 = Ground(FixedPoint::FromInt(27), FixedPoint::FromInt(27), FixedPoint::FromRatio(27, 2));
  data.Skill1 = Ground(eighteen, eighteen, nine);
  data.Skill2 = data.Skill1;
  return data;
}

// Stopping is not assigned and so stays zero.
AIPowerData AIDefaults::Power() {
  auto data = Zeroed<AIPowerData>();
  const FixedPoint quarter = FixedPoint::FromRatio(1, 4);
  data.Delay = FixedPoint::OneValue();
  data.FlyingDamage = quarter;
  data.FlyingSwarmDefense = quarter;
  data.GroundDamage = quarter;
  data.GroundSwarmDefense = quarter;
  return data;
}

AITowerData TowerSettingsExtensions::GetAISettings(const Frame& frame, const TowerSettings& settings,
                                                   FixedPoint globalDpsMultiplier) {
  const ConfigurationValue* tree = GetConfigurationValue(settings, frame.Assets());
  // A missing tree and a tree without an "ai" node both lead to the same fallback.
  const IConfiguration* ai = tree != nullptr ? SubTree(*tree, "ai") : nullptr;
  if (ai == nullptr) {
    LogAI("Asset with guid:{0} and path:{1} has no AI settings loaded, using default tower settings.", settings);
    return AIDefaults::Tower();
  }
  const IConfiguration* levels = SubTree(*ai, "level");
  if (levels == nullptr) {
    LogAI("Asset with guid:{0} and path:{1} has no levels loaded in AI settings, using default tower settings.", settings);
    return AIDefaults::Tower();
  }
  const IConfiguration* skill1 = SubTree(*ai, "skill1");
  const IConfiguration* skill2 = SubTree(*ai, "skill2");
  // One missing skill node is enough to discard the configured levels as well, so a record never
  // mixes configured and default parts.
  if (skill1 == nullptr || skill2 == nullptr) {
    LogAI("Asset with guid:{0} and path:{1} has no skill1 loaded in AI settings, using default tower settings.", settings);
    return AIDefaults::Tower();
  }
  auto data = Zeroed<AITowerData>();
  data.TowerType = settings.TowerType;
  data.Level1 = GetAIConfiguration(*levels, globalDpsMultiplier, 1, settings);
  data.Level2 = GetAIConfiguration(*levels, globalDpsMultiplier, 2, settings);
  data.Level3 = GetAIConfiguration(*levels, globalDpsMultiplier, 3, settings);
  // The three levels share one node and differ by the level index, whereas each skill has its own
  // node, read at level 1.
  data.Skill1 = GetAIConfiguration(*skill1, globalDpsMultiplier, 1, settings);
  data.Skill2 = GetAIConfiguration(*skill2, globalDpsMultiplier, 1, settings);
  return data;
}

AITowerLevelData TowerSettingsExtensions::GetAIConfiguration(const IConfiguration& configuration,
                                                             FixedPoint globalDpsMultiplier, std::int32_t level,
                                                             const lockstep::Asset& asset) {
  FixedPoint dps;
  if (!configuration.TryGetValue("dps", level, dps)) {
    LogAI("Asset with guid:{0} and path:{1} has a setting with no dps value, using 10 as default.", asset);
    // The fallback replaces only dps; the weights are still read, and a dpsMultiplier still
    // applies to the 10.
    dps = FixedPoint::FromInt(10);
  }
  auto data = Zeroed<AITowerLevelData>();
  data.FlyingMagicDamage = ValueOrZero(configuration, "flyingMagicDamage", level);
  data.FlyingPhysicalDamage = ValueOrZero(configuration, "flyingPhysicalDamage", level);
  data.GroundMagicDamage = ValueOrZero(configuration, "groundMagicDamage", level);
  data.GroundPhysicalDamage = ValueOrZero(configuration, "groundPhysicalDamage", level);
  data.SwarmDefense = ValueOrZero(configuration, "swarmDefense", level);
  data.Attack = ValueOrZero(configuration, "attack", level);
  data.CoverageMultiplier = ValueOrZero(configuration, "coverageMultiplier", level);
  if (FixedPoint multiplier; configuration.TryGetValue("dpsMultiplier", level, multiplier)) dps = dps * multiplier;

  // With dps 20, a dpsMultiplier of 1.5 and a global multiplier of 2, dps becomes 30 and the
  // factor 60, so a weight of 0.5 ends as 30.
  const FixedPoint factor = globalDpsMultiplier * dps;
  // CoverageMultiplier is left out of the list, so it keeps its configured value and does not grow
  // with dps.
  for (FixedPoint* field : {&data.Attack, &data.FlyingMagicDamage, &data.FlyingPhysicalDamage, &data.GroundMagicDamage,
                            &data.GroundPhysicalDamage, &data.SwarmDefense}) {
    *field = *field * factor;
  }
  return data;
}

AIPowerData PowerSettingsExtensions::GetAISettings(const Frame& frame, const PowerSettings& settings) {
  const ConfigurationValue* tree = GetConfigurationValue(settings, frame.Assets());
  const IConfiguration* ai = tree != nullptr ? SubTree(*tree, "ai") : nullptr;
  if (ai == nullptr) {
    LogAI("Asset with guid:{0} and path:{1} has no AI settings loaded, using default power settings.", settings);
    return AIDefaults::Power();
  }
  auto data = Zeroed<AIPowerData>();
  // Once an "ai" node exists, a missing delay is zero, not the one of the default record. Powers
  // are read at level 1 only.
  data.Delay = ValueOrZero(*ai, "delay", 1);
  data.GroundDamage = ValueOrZero(*ai, "groundDamage", 1);
  data.FlyingDamage = ValueOrZero(*ai, "flyingDamage", 1);
  data.GroundSwarmDefense = ValueOrZero(*ai, "groundSwarmDefense", 1);
  data.FlyingSwarmDefense = ValueOrZero(*ai, "flyingSwarmDefense", 1);
  data.Stopping = ValueOrZero(*ai, "stopping", 1);
  return data;
}

}  // namespace sim
