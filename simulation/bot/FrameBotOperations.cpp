#include "platform/lockstep/Log.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/core/Frame.h"

// The frame's look-ups of the bot's settings.
namespace sim {

const ::sim::BotSettings* Frame::GetBotSettings() {
  if (settings_.Bot != nullptr) return settings_.Bot;
  const auto* stage = GetStageSettings();
  if (stage != nullptr && stage->OverrideBotSettings && stage->BotSettings.IsValid()) {
    settings_.Bot = Assets().Get<::sim::BotSettings>(stage->BotSettings);
  }
  if (settings_.Bot == nullptr) {
    if (const auto* terrain = GetTerrainSettings(); terrain != nullptr && terrain->BotSettings.IsValid()) {
      settings_.Bot = Assets().Get<::sim::BotSettings>(terrain->BotSettings);
    }
  }
  if (settings_.Bot == nullptr) lockstep::Log::Error("Bot settings not configured");
  return settings_.Bot;
}

const ::sim::AISettings* Frame::GetAISettings() {
  if (settings_.AI != nullptr) return settings_.AI;
  if (const auto* bot = GetBotSettings(); bot != nullptr && bot->AISettings.IsValid()) {
    settings_.AI = Assets().Get<::sim::AISettings>(bot->AISettings);
  }
  if (settings_.AI == nullptr) lockstep::Log::Error("AI settings not configured");
  return settings_.AI;
}

const ::sim::BotNameSettings* Frame::GetDefaultBotNames() const {
  const auto* gameplay = GetGameplaySettings();
  return gameplay != nullptr ? Assets().Get<::sim::BotNameSettings>(gameplay->BotNames) : nullptr;
}

lockstep::EntityPrototypeRef Frame::AIBotEntity() {
  const auto* ai = GetAISettings();
  return ai != nullptr ? ai->BotEntity : lockstep::EntityPrototypeRef{};
}

}  // namespace sim
