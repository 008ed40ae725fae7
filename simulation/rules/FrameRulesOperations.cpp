#include <fmt/format.h>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"

// The frame's look-ups and factories of the rules' components and settings.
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

lockstep::EntityPrototypeRef Frame::GenericHolder() {
  const auto* gameplay = GameplaySettings();
  return gameplay != nullptr ? gameplay->GenericHolder : lockstep::EntityPrototypeRef{};
}

// Singletons and players.

::sim::WaveManager* Frame::WaveManager() { return entities_.TryGetSingleton<::sim::WaveManager>(); }

::sim::Player* Frame::GetPlayer(lockstep::PlayerIndex playerRef) {
  const lockstep::EntityHandle entity = FindPlayerEntity(playerRef);
  if (entity == lockstep::EntityHandle::None) return nullptr;
  // FindPlayerEntity has just brought the cache up to the layout: its component is the entity's.
  if (lookups_.PlayerCount <= LookupCache::MaxPlayers) {
    for (std::size_t i = 0; i < lookups_.PlayerCount; ++i) {
      if (lookups_.PlayerEntities[i] != entity) continue;
      entities_.DataReached(ComponentIds::Player);
      return lookups_.Players[i];
    }
  }
  return entities_.TryGet<::sim::Player>(entity);
}

lockstep::EntityHandle Frame::FindPlayerEntity(lockstep::PlayerIndex playerRef) {
  if (lookups_.PlayersStamp != entities_.LayoutStamp()) {
    std::size_t count = 0;
    for (auto players = entities_.Filter<::sim::Player>(); players.Next(); ++count) {
      if (count >= LookupCache::MaxPlayers) continue;
      lookups_.PlayerEntities[count] = players.Entity();
      lookups_.Players[count] = &players.Reached<::sim::Player>();
    }
    lookups_.PlayerCount = count;
    lookups_.PlayersStamp = entities_.LayoutStamp();
  }
  // The first in entity order; the PlayerRef is read now, since it may change under one stamp.
  if (lookups_.PlayerCount <= LookupCache::MaxPlayers) {
    for (std::size_t i = 0; i < lookups_.PlayerCount; ++i) {
      if (lookups_.Players[i]->PlayerRef == playerRef) return lookups_.PlayerEntities[i];
    }
    return lockstep::EntityHandle::None;
  }
  for (auto players = entities_.Filter<::sim::Player>(); players.Next();) {
    if (players.Reached<::sim::Player>().PlayerRef == playerRef) return players.Entity();
  }
  return lockstep::EntityHandle::None;
}

lockstep::EntityHandle Frame::GetPlayerEntity(lockstep::PlayerIndex playerRef) {
  const lockstep::EntityHandle found = FindPlayerEntity(playerRef);
  return found != lockstep::EntityHandle::None ? found : entities_.Create();
}

::sim::CardManager* Frame::CardManager(lockstep::PlayerIndex playerRef) {
  return entities_.TryGet<::sim::CardManager>(PlayerRefExtensions::Entity(playerRef, *this));
}

lockstep::EntityHandle Frame::CreateHolder(lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                           std::uint8_t holderIndex, lockstep::FixedVector2 rallyPoint,
                                           AssetRefAnimationSettings flagAnimations,
                                           AssetRefAnimationSettings holderAnimations) {
  const lockstep::EntityHandle entity = CreateEntity(GenericHolder(), position);
  entities_.AddOrGet<Owner>(entity).Player = playerRef;
  if (auto* holder = entities_.TryGet<TowerHolder>(entity)) {
    holder->HolderIndex = holderIndex;
    holder->RallyPoint = rallyPoint;
    holder->FlagAnimations = flagAnimations;
    holder->HolderAnimations = holderAnimations;
  }
  return entity;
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
