/*
 * Finds a match's settings assets, singletons and player entities for the rules, and builds tower
 * holders. The non-const look-ups of settings, Gameplay and players keep their answers in caches
 * on the frame: a settings asset stays once found, while Gameplay and Player pointers hold only as
 * long as the store's layout stamp is unchanged. The const look-ups search again on each call. The
 * PlayerRefExtensions functions wrap the player search and throw where the rules functions answer
 * null or none.
 */
#include "simulation/rules/FrameRulesOperations.h"

#include <fmt/format.h>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim::rules {

// Settings look-ups.

const GameplaySettings* GameplaySettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  // Only a hit is kept: after a null answer the next call looks again. The cast to const picks the
  // overload that reads the assets; without it the function would call itself without end.
  if (cache.Gameplay == nullptr) cache.Gameplay = GameplaySettingsOf(static_cast<const Frame&>(frame));
  // Whoever filled the cache looked the asset up by the configuration's typed reference, which only
  // a GameplaySettings answers.
  return static_cast<const GameplaySettings*>(cache.Gameplay);
}

const GameplaySettings* GameplaySettingsOf(const Frame& frame) {
  return frame.Assets().Get<GameplaySettings>(frame.Config().GameplaySettings);
}

const StageSettings* StageSettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  if (cache.Stage == nullptr) {
    // The configuration names the map, and the map's UserAsset names the stage settings. A miss at
    // either step logs the same error, and logs it again on later calls, since null is not kept as
    // an answer.
    if (const auto* map = frame.Assets().Get<MapAsset>(frame.Config().Map)) {
      cache.Stage = frame.Assets().Get<StageSettings>(map->UserAsset);
    }
    if (cache.Stage == nullptr) lockstep::Log::Error("Stage settings not configured");
  }
  return cache.Stage;
}

const TerrainSettings* TerrainSettingsOf(Frame& frame) {
  SettingsCache& cache = frame.Settings();
  if (cache.Terrain != nullptr) return cache.Terrain;
  // A valid reference in the configuration wins over the stage's and settles the answer: the stage
  // is not asked even when the asset cannot be found.
  if (frame.Config().TerrainSettings.IsValid()) {
    // A configured but unknown terrain stores nothing and logs nothing.
    cache.Terrain = frame.Assets().Get<TerrainSettings>(frame.Config().TerrainSettings);
    return cache.Terrain;
  }
  // Without stage settings, StageSettingsOf logs its own error first and the terrain error follows
  // it.
  if (const auto* stage = StageSettingsOf(frame); stage != nullptr && stage->Terrain.IsValid()) {
    cache.Terrain = frame.Assets().Get<TerrainSettings>(stage->Terrain);
  }
  if (cache.Terrain == nullptr) lockstep::Log::Error("Terrain settings not configured");
  return cache.Terrain;
}

const StageSettings* StageSettingsOf(const Frame& frame) {
  const auto* map = frame.Assets().Get<MapAsset>(frame.Config().Map);
  return map != nullptr ? frame.Assets().Get<StageSettings>(map->UserAsset) : nullptr;
}

const TerrainSettings* TerrainSettingsOf(const Frame& frame) {
  if (frame.Config().TerrainSettings.IsValid()) return frame.Assets().Get<TerrainSettings>(frame.Config().TerrainSettings);
  const auto* stage = StageSettingsOf(frame);
  return stage != nullptr && stage->Terrain.IsValid() ? frame.Assets().Get<TerrainSettings>(stage->Terrain) : nullptr;
}

lockstep::EntityPrototypeRef GenericHolder(Frame& frame) {
  const auto* gameplay = GameplaySettingsOf(frame);
  return gameplay != nullptr ? gameplay->GenericHolder : lockstep::EntityPrototypeRef{};
}

// Singletons and players.

Gameplay* GameplayOf(Frame& frame) {
  LookupCache& cache = frame.Lookups();
  lockstep::EntityStore& store = frame.Entities();
  // The pointer is good for the layout it was taken in. A null answer is kept too, so a frame
  // without the singleton is searched once for each layout.
  if (cache.GameplayStamp != store.LayoutStamp()) {
    cache.Gameplay = static_cast<Gameplay*>(store.TryGetSingletonComponent(ComponentIds::Gameplay));
    cache.GameplayStamp = store.LayoutStamp();
  }
  // A cached pointer bypasses the store, so the access is reported on each call; otherwise a write
  // through the pointer could leave the kept checksum hash out of date.
  store.DataReached(ComponentIds::Gameplay);
  return cache.Gameplay;
}

const Gameplay* GameplayOf(const Frame& frame) { return frame.Entities().TryGetSingleton<Gameplay>(); }

WaveManager* WaveManagerOf(Frame& frame) { return frame.Entities().TryGetSingleton<WaveManager>(); }

const WaveManager* WaveManagerOf(const Frame& frame) { return frame.Entities().TryGetSingleton<WaveManager>(); }

Player* PlayerOf(Frame& frame, lockstep::PlayerIndex player) {
  const lockstep::EntityHandle entity = FindPlayerEntity(frame, player);
  if (entity == lockstep::EntityHandle::None) return nullptr;
  // FindPlayerEntity has just brought the cache up to the layout: its component is the entity's.
  const LookupCache& cache = frame.Lookups();
  if (cache.PlayerCount <= LookupCache::MaxPlayers) {
    for (std::size_t i = 0; i < cache.PlayerCount; ++i) {
      if (cache.PlayerEntities[i] != entity) continue;
      frame.Entities().DataReached(ComponentIds::Player);
      return cache.Players[i];
    }
  }
  // Reached when there are more players than the cache can hold; the store then finds the
  // component itself.
  return frame.Entities().TryGet<Player>(entity);
}

const Player* PlayerOf(const Frame& frame, lockstep::PlayerIndex player) {
  const Player* found = nullptr;
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle, const Player& component) {
    if (found == nullptr && component.PlayerRef == player) found = &component;
  });
  return found;
}

lockstep::EntityHandle FindPlayerEntity(Frame& frame, lockstep::PlayerIndex player) {
  LookupCache& cache = frame.Lookups();
  lockstep::EntityStore& store = frame.Entities();
  if (cache.PlayersStamp != store.LayoutStamp()) {
    std::size_t count = 0;
    for (auto players = store.Filter<Player>(); players.Next(); ++count) {
      // Players beyond the cache's room are counted but not stored. If MaxPlayers were 4 and 6
      // players existed, PlayerCount would become 6, which tells both readers that the cache is
      // incomplete and sends them to the store.
      if (count >= LookupCache::MaxPlayers) continue;
      cache.PlayerEntities[count] = players.Entity();
      cache.Players[count] = &players.Reached<Player>();
    }
    cache.PlayerCount = count;
    cache.PlayersStamp = store.LayoutStamp();
  }
  // The first in entity order; the PlayerRef is read now, since it may change under one stamp.
  if (cache.PlayerCount <= LookupCache::MaxPlayers) {
    for (std::size_t i = 0; i < cache.PlayerCount; ++i) {
      if (cache.Players[i]->PlayerRef == player) return cache.PlayerEntities[i];
    }
    return lockstep::EntityHandle::None;
  }
  // With an incomplete cache the search runs over the store and stops at the first match, so the
  // answer keeps the same entity order.
  for (auto players = store.Filter<Player>(); players.Next();) {
    if (players.Reached<Player>().PlayerRef == player) return players.Entity();
  }
  return lockstep::EntityHandle::None;
}

lockstep::EntityHandle FindPlayerEntity(const Frame& frame, lockstep::PlayerIndex player) {
  lockstep::EntityHandle found = lockstep::EntityHandle::None;
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle entity, const Player& component) {
    if (found == lockstep::EntityHandle::None && component.PlayerRef == player) found = entity;
  });
  return found;
}

lockstep::EntityHandle FindOrCreatePlayerEntity(Frame& frame, lockstep::PlayerIndex player) {
  const lockstep::EntityHandle found = FindPlayerEntity(frame, player);
  // The new entity has no Player component yet, so the caller must add one with this PlayerRef
  // before the next look-up; until then another call creates another entity.
  return found != lockstep::EntityHandle::None ? found : frame.Entities().Create();
}

CardManager* CardManagerOf(Frame& frame, lockstep::PlayerIndex player) {
  // Two kinds of absence differ here: a missing player throws inside Entity, while a player's
  // entity without a CardManager gives null.
  return frame.Entities().TryGet<CardManager>(PlayerRefExtensions::Entity(player, frame));
}

const CardManager* CardManagerOf(const Frame& frame, lockstep::PlayerIndex player) {
  return frame.Entities().TryGet<CardManager>(PlayerRefExtensions::Entity(player, frame));
}

lockstep::EntityHandle CreateHolder(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position,
                                    std::uint8_t holderIndex, lockstep::FixedVector2 rallyPoint,
                                    AssetRefAnimationSettings flagAnimations, AssetRefAnimationSettings holderAnimations) {
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, GenericHolder(frame), position);
  auto& store = frame.Entities();
  store.AddOrGet<Owner>(entity).Player = player;
  // The holder's fields are set only if the prototype brought a TowerHolder. The entity gets its
  // owner and is returned in either case.
  if (auto* holder = store.TryGet<TowerHolder>(entity)) {
    holder->HolderIndex = holderIndex;
    holder->RallyPoint = rallyPoint;
    holder->FlagAnimations = flagAnimations;
    holder->HolderAnimations = holderAnimations;
  }
  return entity;
}

}  // namespace sim::rules

namespace sim::PlayerRefExtensions {

namespace {

// Keeps the first match and ignores later ones, and writes the entity only for that match. It
// never returns null, which is why Component can dereference the result at once and Entity can
// drop it.
Player* Find(lockstep::PlayerIndex player, Frame& frame, lockstep::EntityHandle* entity) {
  Player* found = nullptr;
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle e, Player& component) {
    if (found == nullptr && component.PlayerRef == player) {
      found = &component;
      if (entity != nullptr) *entity = e;
    }
  });
  if (found == nullptr) ThrowPlayerNotFound(player);
  return found;
}

}  // namespace

Player& Component(lockstep::PlayerIndex player, Frame& frame) { return *Find(player, frame, nullptr); }

lockstep::EntityHandle Entity(lockstep::PlayerIndex player, Frame& frame) {
  lockstep::EntityHandle entity;
  (void)Find(player, frame, &entity);
  return entity;
}

const Player& Component(lockstep::PlayerIndex player, const Frame& frame) {
  const Player* found = rules::PlayerOf(frame, player);
  if (found == nullptr) ThrowPlayerNotFound(player);
  return *found;
}

lockstep::EntityHandle Entity(lockstep::PlayerIndex player, const Frame& frame) {
  const lockstep::EntityHandle entity = rules::FindPlayerEntity(frame, player);
  if (entity == lockstep::EntityHandle::None) ThrowPlayerNotFound(player);
  return entity;
}

}  // namespace sim::PlayerRefExtensions
