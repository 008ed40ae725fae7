#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/core/GeneratedRecords.h"

namespace backend {
struct ArenaData;
}
namespace sim {
class BotSettings;
class StageSettings;
class TerrainSettings;
}  // namespace sim

namespace client {

struct Arena;
struct GameMatchSetting;
struct GameplayInfo;
struct Stage;

// The bot opponent of a local match: its difficulty, deck, booster level, name, trophies and
// medals, written into GameplayInfo. Main thread; the draws use the engine's generator.
struct StagesManagerBotUtils {
  // The bot of a trophy-road, tutorial or debug bot match. The difficulty is the forced one, else
  // the one the user's win rate gives within the arena record's limits (none: both limits 0).
  // Booster bounds, card level bounds and the trophy road come from the current arena.
  static void ConfigureBot(GameplayInfo& gameplayInfo, const Stage& stage, sim::AssetRefGameplaySettings gameplaySettings,
                           const backend::ArenaData* arenaData, std::optional<sim::EBotDifficulty> forcedDifficulty);
  // The bot of an event match: the setting's difficulty, card level cap and booster level, the
  // bot settings of the event arena's terrain.
  static void ConfigureBotForEvent(GameplayInfo& gameplayInfo, const Arena& eventArena,
                                   sim::AssetRefGameplaySettings gameplaySettings, const GameMatchSetting& setting);

  // Below `lower` (or at it) the bot gets easier, from `upper` on harder; the test against
  // `upper` comes first.
  [[nodiscard]] static sim::EBotDifficulty ConvertWinRateToDifficulty(std::int32_t winRate, std::int32_t lower,
                                                                      std::int32_t upper);
  // The first of the settings' names, else a random one of the gameplay settings' default names;
  // empty when there is none to take.
  [[nodiscard]] static std::string GetBotName(const sim::BotSettings& botSettings,
                                              sim::AssetRefGameplaySettings gameplaySettings);
  // The stage's own bot settings when it overrides them with a valid asset, else its terrain's;
  // null (with an error line) when missing.
  [[nodiscard]] static const sim::BotSettings* GetBotSettings(const sim::StageSettings& stageSettings);
  [[nodiscard]] static const sim::TerrainSettings* GetTerrainSettings(const sim::StageSettings& stageSettings);
};

}  // namespace client
