/*
 * Sets up the computer opponent of a match: difficulty, name, deck, booster, trophies and medals,
 * all written into a GameplayInfo. ConfigureBot derives them from the stage and the player's
 * figures, and ConfigureBotForEvent from the event arena and its match setting; both finish in
 * WriteBot. The player's deck must already be in the GameplayInfo, because the bot's deck is drawn
 * around its average card level.
 */
#include "client/session/StagesManagerBotUtils.h"

#include <algorithm>
#include <limits>

#include "client/backend/DataManager.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/BotSetupSupport.h"
#include "client/session/DeckBotUtils.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchmakingSettings.h"
#include "platform/engine/Logger.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

namespace {

// Stands in for a missing asset so that the bot is still set up: no blocks, no decks, no names.
const sim::BotSettings& NoBotSettings() {
  // Static because callers keep its address in a pointer for the rest of the set-up.
  static const sim::BotSettings none;
  return none;
}

// Null stands for both a missing database and a missing asset, so callers need a single check.
template <typename T, typename Reference>
const T* Resolve(Reference reference) {
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  return assets != nullptr ? assets->Get<T>(reference) : nullptr;
}

struct UserFigures {
  std::int32_t winRate = 0;
  std::int32_t trophies = 0;
  std::int32_t medals = 0;
};

UserFigures User() {
  const auto user = backend::DataManagerBase::GetUserData();
  if (!user) return {};
  return {user->winRate, user->trophies, user->medals};
}

// The bot's booster: the player's plus the block's difference, within the arena's bounds (the low
// one at least 1, no high one when it is not above 0).
std::uint8_t BoosterLevel(std::uint8_t playerBooster, std::int32_t difference, const Arena* arena) {
  // Added in 64 bits, so a large difference cannot overflow. The low bound is applied last and
  // wins if the two conflict. With arena bounds 3 and 10, a player booster of 9 and a difference
  // of 4 give 13, cut to 10; 5 with -7 gives -2, raised to 3.
  const std::int64_t value = std::int64_t{playerBooster} + difference;
  const std::int64_t low = std::max(arena != nullptr ? arena->botMinBoosterLevel : 0, 1);
  const std::int64_t high = arena != nullptr && arena->botMaxBoosterLevel > 0 ? arena->botMaxBoosterLevel
                                                                              : std::numeric_limits<std::int32_t>::max();
  std::int64_t level = value;
  if (level > high) level = high;
  if (level < low) level = low;
  return static_cast<std::uint8_t>(level);
}

// Name, deck, difficulty, trophies and medals: what every bot match writes the same way.
void WriteBot(GameplayInfo& gameplayInfo, const sim::BotSettings& botSettings, sim::AssetRefGameplaySettings gameplaySettings,
              DeckInfo deck, sim::EBotDifficulty difficulty) {
  gameplayInfo.BotName = StagesManagerBotUtils::GetBotName(botSettings, gameplaySettings);
  gameplayInfo.BotDeck = std::move(deck);
  gameplayInfo.BotDifficulty = difficulty;

  const UserFigures user = User();
  const std::int32_t distance = MatchmakingSettings::Instance().filterTrophiesDistance1;
  // The window is centred on the player's trophies and then narrowed to the current arena. With
  // 500 trophies, a distance of 100 and an arena from 450 to 900, it becomes 450 to 600.
  std::int32_t low = user.trophies - distance;
  std::int32_t high = user.trophies + distance;
  const auto* road = backend::TrophyRoadDataManager::Instance();
  if (const auto arena = road != nullptr ? road->GetCurrentArenaTrophyRoad() : nullptr; arena && arena->Arena) {
    low = std::max(low, arena->Arena->MinTrophis);
    high = std::min(high, arena->Arena->MaxTrophis);
  }
  gameplayInfo.BotTrophies = bot_setup::Range(low, high);
  // Medals have no arena bounds, only a floor of 0: 30 medals and a distance of 100 give a window
  // of 0 to 130.
  gameplayInfo.BotMedals = bot_setup::Range(std::max(0, user.medals - distance), user.medals + distance);
}

}  // namespace

// Only the range strictly between the limits is Normal; each limit and the value just outside it
// has a level of its own. With limits 40 and 60, 41 to 59 is Normal, 40 Easy, 39 PT and 38 or less
// VeryPT, while 60 is Hard, 61 KPO and 62 or more VeryKPO. The upper limit is tested first, so
// when both limits are equal that value is Hard.
sim::EBotDifficulty StagesManagerBotUtils::ConvertWinRateToDifficulty(std::int32_t winRate, std::int32_t lower,
                                                                      std::int32_t upper) {
  if (winRate < upper) {
    if (winRate > lower) return sim::EBotDifficulty::Normal;
    if (winRate == lower) return sim::EBotDifficulty::Easy;
    if (winRate == lower - 1) return sim::EBotDifficulty::PT;
    return sim::EBotDifficulty::VeryPT;
  }
  if (winRate == upper) return sim::EBotDifficulty::Hard;
  if (winRate == upper + 1) return sim::EBotDifficulty::KPO;
  return sim::EBotDifficulty::VeryKPO;
}

void StagesManagerBotUtils::ConfigureBot(GameplayInfo& gameplayInfo, const Stage& stage,
                                         sim::AssetRefGameplaySettings gameplaySettings, const backend::ArenaData* arenaData,
                                         std::optional<sim::EBotDifficulty> forcedDifficulty) {
  sim::EBotDifficulty difficulty;
  // A forced difficulty bypasses the win rate. Without arena data both limits are 0, so a win rate
  // of 0 gives Hard and 50 gives VeryKPO.
  if (forcedDifficulty) {
    difficulty = *forcedDifficulty;
  } else {
    const std::int32_t lower = arenaData != nullptr ? arenaData->WinRateLowerLimit : 0;
    const std::int32_t upper = arenaData != nullptr ? arenaData->WinRateUpperLimit : 0;
    difficulty = ConvertWinRateToDifficulty(User().winRate, lower, upper);
  }

  const sim::BotSettings* botSettings = Resolve<sim::BotSettings>(stage.botSettings);
  if (botSettings == nullptr) {
    engine::Logger::LogError("Bot settings not configured");
    botSettings = &NoBotSettings();
  }
  // Zeroed first and the call's result is not checked, so the set-up goes on with whatever the
  // block then holds. Its Level, not the requested difficulty, is what WriteBot stores.
  sim::BotDifficulty block{};
  sim::BotSettingsExtensions::TryGetDifficulty(*botSettings, difficulty, block);

  const Arena* arena = bot_setup::CurrentArena();
  DeckInfo deck = DeckBotUtils::GetRandomDeck(*botSettings, block, gameplayInfo.PlayerDeck.GetAvgCardLevel(), arena);
  deck.BoosterLevel = BoosterLevel(gameplayInfo.PlayerDeck.BoosterLevel, block.BoosterLevelDifference, arena);
  WriteBot(gameplayInfo, *botSettings, gameplaySettings, std::move(deck), block.Level);
}

void StagesManagerBotUtils::ConfigureBotForEvent(GameplayInfo& gameplayInfo, const Arena& eventArena,
                                                 sim::AssetRefGameplaySettings gameplaySettings, const GameMatchSetting& setting) {
  const sim::TerrainSettings* terrain = Resolve<sim::TerrainSettings>(eventArena.terrain);
  const sim::BotSettings* botSettings = terrain != nullptr ? Resolve<sim::BotSettings>(terrain->BotSettings) : nullptr;
  if (botSettings == nullptr) {
    // Bot settings are reached through the terrain, so the message names the link that failed.
    engine::Logger::LogError(terrain == nullptr ? "Terrain settings not configured" : "Bot settings not configured");
    botSettings = &NoBotSettings();
  }
  sim::BotDifficulty block{};
  sim::BotSettingsExtensions::TryGetDifficulty(*botSettings, setting.botDifficulty, block);

  DeckInfo deck = DeckBotUtils::GetRandomDeck(*botSettings, block, gameplayInfo.PlayerDeck.GetAvgCardLevel(), &eventArena);
  // Here the card cap and booster come from the match setting as they are; the player's booster
  // and the arena's booster bounds play no part.
  deck.SetDeckCapLevel(static_cast<std::uint8_t>(setting.cardLevel));
  deck.BoosterLevel = static_cast<std::uint8_t>(setting.boosterLevel);
  WriteBot(gameplayInfo, *botSettings, gameplaySettings, std::move(deck), block.Level);
}

std::string StagesManagerBotUtils::GetBotName(const sim::BotSettings& botSettings, sim::AssetRefGameplaySettings gameplaySettings) {
  // The first name in the bot's own settings beats the shared list. With neither, the name is
  // empty.
  if (!botSettings.PlayerName.empty()) return botSettings.PlayerName.front();
  const auto* gameplay = Resolve<sim::GameplaySettings>(gameplaySettings);
  const auto* names = gameplay != nullptr ? Resolve<sim::BotNameSettings>(gameplay->BotNames) : nullptr;
  if (names == nullptr || names->Names.empty()) return {};
  return names->Names[static_cast<std::size_t>(bot_setup::Range(0, static_cast<std::int32_t>(names->Names.size())))];
}

const sim::TerrainSettings* StagesManagerBotUtils::GetTerrainSettings(const sim::StageSettings& stageSettings) {
  const auto* terrain = Resolve<sim::TerrainSettings>(stageSettings.Terrain);
  if (terrain == nullptr) engine::Logger::LogError("Terrain settings not configured");
  return terrain;
}

// An override that does not resolve falls through to the terrain's settings without a log entry.
// Unlike the Configure methods, this returns null when nothing is found, so callers must check.
const sim::BotSettings* StagesManagerBotUtils::GetBotSettings(const sim::StageSettings& stageSettings) {
  if (stageSettings.OverrideBotSettings) {
    if (const auto* own = Resolve<sim::BotSettings>(stageSettings.BotSettings)) return own;
  }
  const sim::TerrainSettings* terrain = GetTerrainSettings(stageSettings);
  const auto* botSettings = terrain != nullptr ? Resolve<sim::BotSettings>(terrain->BotSettings) : nullptr;
  if (botSettings == nullptr) engine::Logger::LogError("Bot settings not configured");
  return botSettings;
}

}  // namespace client
