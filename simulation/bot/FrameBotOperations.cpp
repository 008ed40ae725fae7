/*
 * Resolves the bot's settings along a chain: stage override or terrain, then the AI settings they
 * name, then the bot's entity prototype. The forms on a mutable Frame return a cached hit at once,
 * while a miss is not remembered and is searched for and logged again on the next call. The const
 * forms cannot write the cache and walk the chain each time.
 */
#include "simulation/bot/FrameBotOperations.h"

#include "platform/lockstep/Log.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"

namespace sim::bot {

const BotSettings* BotSettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  if (cache.Bot != nullptr) return cache.Bot;
  const auto* stage = rules::StageSettingsOf(frame);
  // An override whose asset is not found leaves the cache null, so the terrain's settings are
  // still tried.
  if (stage != nullptr && stage->OverrideBotSettings && stage->BotSettings.IsValid()) {
    cache.Bot = frame.Assets().Get<BotSettings>(stage->BotSettings);
  }
  if (cache.Bot == nullptr) {
    if (const auto* terrain = rules::TerrainSettingsOf(frame); terrain != nullptr && terrain->BotSettings.IsValid()) {
      cache.Bot = frame.Assets().Get<BotSettings>(terrain->BotSettings);
    }
  }
  if (cache.Bot == nullptr) lockstep::Log::Error("Bot settings not configured");
  return cache.Bot;
}

const AISettings* AISettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  if (cache.AI != nullptr) return cache.AI;
  // Without bot settings both messages are logged, one by each function.
  if (const auto* bot = BotSettingsOf(frame); bot != nullptr && bot->AISettings.IsValid()) {
    cache.AI = frame.Assets().Get<AISettings>(bot->AISettings);
  }
  if (cache.AI == nullptr) lockstep::Log::Error("AI settings not configured");
  return cache.AI;
}

const BotSettings* BotSettingsOf(const Frame& frame) {
  // The order must stay the same as in the caching form, or the two would answer differently for
  // one match.
  const auto* stage = rules::StageSettingsOf(frame);
  const BotSettings* found = nullptr;
  if (stage != nullptr && stage->OverrideBotSettings && stage->BotSettings.IsValid()) {
    found = frame.Assets().Get<BotSettings>(stage->BotSettings);
  }
  if (found == nullptr) {
    if (const auto* terrain = rules::TerrainSettingsOf(frame); terrain != nullptr && terrain->BotSettings.IsValid()) {
      found = frame.Assets().Get<BotSettings>(terrain->BotSettings);
    }
  }
  return found;
}

const AISettings* AISettingsOf(const Frame& frame) {
  // The const frame selects the const overload, which keeps this path free of caching and logging.
  const auto* bot = BotSettingsOf(frame);
  return bot != nullptr && bot->AISettings.IsValid() ? frame.Assets().Get<AISettings>(bot->AISettings) : nullptr;
}

const BotNameSettings* DefaultBotNamesOf(const Frame& frame) {
  const auto* gameplay = rules::GameplaySettingsOf(frame);
  return gameplay != nullptr ? frame.Assets().Get<BotNameSettings>(gameplay->BotNames) : nullptr;
}

lockstep::EntityPrototypeRef AIBotEntity(Frame& frame) {
  const auto* ai = AISettingsOf(frame);
  return ai != nullptr ? ai->BotEntity : lockstep::EntityPrototypeRef{};
}

}  // namespace sim::bot
