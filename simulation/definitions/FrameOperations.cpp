#include <fmt/format.h>

#include "platform/lockstep/Log.h"
#include "simulation/definitions/GeneratedEveryLayer.h"  // reads of a layer above, still to move behind hooks
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/EntityPrototypes.h"

namespace sim {

// Settings look-ups.

const ::sim::GameplaySettings* Frame::GameplaySettings() {
  if (settings_.Gameplay == nullptr) settings_.Gameplay = GetGameplaySettings();
  return settings_.Gameplay;
}

const ::sim::GameplaySettings* Frame::GetGameplaySettings() const {
  return Assets().Get<::sim::GameplaySettings>(Config().GameplaySettings);
}

const ::sim::StageSettings* Frame::GetStageSettings() {
  if (settings_.Stage == nullptr) {
    if (const auto* map = Assets().Get<MapAsset>(Config().Map)) settings_.Stage = Assets().Get<::sim::StageSettings>(map->UserAsset);
    if (settings_.Stage == nullptr) lockstep::Log::Error("Stage settings not configured");
  }
  return settings_.Stage;
}

const ::sim::TerrainSettings* Frame::GetTerrainSettings() {
  if (settings_.Terrain != nullptr) return settings_.Terrain;
  if (Config().TerrainSettings.IsValid()) {
    // A configured but unknown terrain stores nothing and logs nothing.
    settings_.Terrain = Assets().Get<::sim::TerrainSettings>(Config().TerrainSettings);
    return settings_.Terrain;
  }
  if (const auto* stage = GetStageSettings(); stage != nullptr && stage->Terrain.IsValid()) {
    settings_.Terrain = Assets().Get<::sim::TerrainSettings>(stage->Terrain);
  }
  if (settings_.Terrain == nullptr) lockstep::Log::Error("Terrain settings not configured");
  return settings_.Terrain;
}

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

lockstep::EntityPrototypeRef Frame::GenericVisualEffect() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->GenericVisualEffect : lockstep::EntityPrototypeRef{};
}
lockstep::EntityPrototypeRef Frame::GenericProjectile() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->GenericProjectile : lockstep::EntityPrototypeRef{};
}
lockstep::EntityPrototypeRef Frame::SquadPrefab() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->SquadPrefab : lockstep::EntityPrototypeRef{};
}
lockstep::EntityPrototypeRef Frame::GenericHolder() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->GenericHolder : lockstep::EntityPrototypeRef{};
}
lockstep::EntityPrototypeRef Frame::GenericSpawnInScene() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->GenericSpawnInScene : lockstep::EntityPrototypeRef{};
}
lockstep::EntityPrototypeRef Frame::AIBotEntity() {
  const auto* ai = GetAISettings();
  return ai != nullptr ? ai->BotEntity : lockstep::EntityPrototypeRef{};
}

// Singletons and players. These read the rules' components but stay below the units: combat asks
// whether there is a wave manager. The look-ups only the rules use live with the rules.

::sim::WaveManager* Frame::WaveManager() { return entities_.TryGetSingleton<::sim::WaveManager>(); }
::sim::Gameplay* Frame::Gameplay() { return entities_.TryGetSingleton<::sim::Gameplay>(); }

::sim::Player* Frame::GetPlayer(lockstep::PlayerIndex playerRef) {
  const lockstep::EntityHandle entity = FindPlayerEntity(playerRef);
  return entity == lockstep::EntityHandle::None ? nullptr : entities_.TryGet<::sim::Player>(entity);
}

lockstep::EntityHandle Frame::FindPlayerEntity(lockstep::PlayerIndex playerRef) {
  lockstep::EntityHandle found = lockstep::EntityHandle::None;
  entities_.ForEach<::sim::Player>([&](lockstep::EntityHandle entity, ::sim::Player& player) {
    if (found == lockstep::EntityHandle::None && player.PlayerRef == playerRef) found = entity;
  });
  return found;
}

// Factories.

lockstep::EntityHandle Frame::CreateEntity(lockstep::EntityPrototypeRef prototype, lockstep::FixedVector3 position) {
  const auto* asset = Assets().Get<EntityPrototypeAsset>(lockstep::AssetId{prototype.Value});
  const lockstep::EntityHandle entity = asset != nullptr ? ::sim::CreateEntity(*this, *asset) : entities_.Create();
  entities_.AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle Frame::CreateModifier() {
  const auto* asset = Assets().Get<EntityPrototypeAsset>(lockstep::AssetId{GameplaySettings() != nullptr ? GameplaySettings()->GenericModifier.Value : 0});
  return asset != nullptr ? ::sim::CreateEntity(*this, *asset) : entities_.Create();
}

lockstep::EntityHandle Frame::CreateGenericSound(lockstep::PlayerIndex, lockstep::FixedVector3 position) {
  const auto* gameplay = GameplaySettings();
  return CreateEntity(gameplay != nullptr ? gameplay->GenericSound : lockstep::EntityPrototypeRef{}, position);
}

void Frame::SendCreateEmoteEvent(AssetRefEmoteSettings settings, lockstep::PlayerIndex playerRef) {
  events::EventCreateEmote(Events(), IsVerified(), Number(), playerRef, settings);
}

namespace PlayerRefExtensions {

namespace {

::sim::Player* Find(lockstep::PlayerIndex player, Frame& frame, lockstep::EntityHandle* entity) {
  ::sim::Player* found = nullptr;
  frame.Entities().ForEach<::sim::Player>([&](lockstep::EntityHandle e, ::sim::Player& component) {
    if (found == nullptr && component.PlayerRef == player) {
      found = &component;
      if (entity != nullptr) *entity = e;
    }
  });
  if (found == nullptr) throw PlayerNotFoundError(fmt::format("Player {0} doesn't exist.", player.Index()));
  return found;
}

}  // namespace

::sim::Player& Component(lockstep::PlayerIndex player, Frame& frame) { return *Find(player, frame, nullptr); }

lockstep::EntityHandle Entity(lockstep::PlayerIndex player, Frame& frame) {
  lockstep::EntityHandle entity;
  (void)Find(player, frame, &entity);
  return entity;
}

}  // namespace PlayerRefExtensions

}  // namespace sim
