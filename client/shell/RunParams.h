#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace client {

enum class RunParamsDensityGrid : std::int32_t {
  None = 0,
  Ground = 1,
  Ground1Second = 2,
  Ground2Seconds = 3,
  Ground3Seconds = 4,
  Ground4Seconds = 5,
  Ground5Seconds = 6,
  Ground6Seconds = 7,
  Flying = 8,
  Flying1Second = 9,
  Flying2Seconds = 10,
  Flying3Seconds = 11,
  Flying4Seconds = 12,
  Flying5Seconds = 13,
  Flying6Seconds = 14,
};

// A developer's match set-up (a data asset). The bot difficulty and the event are the
// simulation's values as integers: the shell sits below the simulation's types.
struct RunMatchParams {
  enum class MatchType : std::int32_t { Default = 0, PlayerVsBot = 1, BotVsBot = 2 };
  enum class Visuals : std::int32_t { On = 0, Off = 1 };
  MatchType matchType = MatchType::Default;
  float timeScale = 1;
  Visuals visuals = Visuals::On;
  std::int32_t botDifficulty = 0;
  std::int32_t eventType = 0;
  std::int32_t creepLevel = 0;
};

// A data asset bundling the settings references and match parameters.
struct RunParamsData {
  std::string Settings;
  std::string StageSettings;
  std::shared_ptr<const RunMatchParams> MatchParameters;
};

// The developer run parameters; nothing in the application changes them.
struct RunParams {
  static inline bool DevOnlySettingsEnabled = true;
  static inline bool RandomizeSeed = true;
  static inline bool AIBaseValue = true;
  static inline bool AIDistanceToExit = true;
  static inline bool AIMovementRange = true;
  static inline bool AITowerCoverage = true;
  static inline RunParamsDensityGrid AIDensityGridIndex = RunParamsDensityGrid::None;
  static inline bool DebugDamage = false;
  static inline bool DebugAreaDamage = false;
  static inline bool DebugTowerRange = false;
  static inline bool DebugTowerAppliedDamage = false;
  static inline bool DebugHeroAppliedDamage = false;
  static inline bool UseDeveloperSettings = false;
  static inline bool UseGameplaySettings = false;
  static inline bool UseStageSettings = false;
  // Asset references by name; empty is no reference.
  static inline std::string GameplaySettings;
  static inline std::string StageSettings;
  static inline bool UseMatchParameters = false;
  static inline std::shared_ptr<const RunMatchParams> MatchParameters;
  static inline std::shared_ptr<const RunParamsData> Data;
  static inline bool UseGoToFrame = false;
  static inline std::int32_t GoToFrame = 0;

  [[nodiscard]] static bool HasGameplaySettings() { return UseDeveloperSettings && UseGameplaySettings && !GameplaySettings.empty(); }
  [[nodiscard]] static bool HasMatchParameters() { return UseMatchParameters && MatchParameters != nullptr; }
  // Whether the in-match damage feedback shows its debug numbers.
  [[nodiscard]] static bool ShowsDebugDamage() { return DebugDamage || DebugTowerAppliedDamage || DebugHeroAppliedDamage; }
};

}  // namespace client
