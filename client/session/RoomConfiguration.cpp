/*
 * Moves a room's stage and randomizer ids into a match configuration, and judges a received
 * configuration against what this client expects. Fold and Refusal read room ids through
 * ReadAssetId, so an absent or wrongly typed key is the None id to both. Nothing is kept between
 * calls.
 */
#include "client/session/RoomConfiguration.h"

#include "client/session/Arenas.h"
#include "client/session/MatchmakingConstants.h"

namespace client::RoomConfiguration {

namespace {

bool IsKnown(const lockstep::AssetDatabase& assets, lockstep::AssetId id, const char* kind) {
  const lockstep::Asset* asset = assets.Find(id);
  return asset != nullptr && asset->IsKind(kind);
}

}  // namespace

bool IsPeerUserId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// The property is a signed 64-bit integer, and the cast keeps its bits: an id with the top bit set
// arrives negative and becomes the same unsigned id again.
lockstep::AssetId ReadAssetId(const realtime::Properties& room, const std::string& key) {
  const realtime::Value* value = realtime::Find(room, key);
  if (value == nullptr || !value->IsInt()) return lockstep::AssetId::None;
  return lockstep::AssetId{static_cast<std::uint64_t>(value->AsInt64())};
}

void Fold(const realtime::Properties& room, sim::AssetRefTerrainSettings terrain, sim::RuntimeConfig& config) {
  // Without the key the map already in the configuration stays. A key that is present but not an
  // integer sets the map to None, which Refusal then looks up in the stage list like any other id.
  if (realtime::Has(room, MatchmakingConstants::PROP_MAP_GUID)) config.Map = ReadAssetId(room, MatchmakingConstants::PROP_MAP_GUID);
  config.TerrainSettings = terrain;
  config.StageNegativeRandomizerId = ReadAssetId(room, MatchmakingConstants::PROP_STAGE_RND_NEGATIVE);
  config.StagePositiveRandomizerId = ReadAssetId(room, MatchmakingConstants::PROP_STAGE_RND_POSITIVE);
}

// The first mismatch ends the checks and its string literal is the answer, so the caller has
// nothing to free.
const char* Refusal(const sim::RuntimeConfig& config, const realtime::Properties& room, const Expectations& expected) {
  if (expected.stages == nullptr || expected.stages->GetStage(config.Map) == nullptr) return "map not in the stage list";
  if (realtime::Has(room, MatchmakingConstants::PROP_MAP_GUID) && ReadAssetId(room, MatchmakingConstants::PROP_MAP_GUID) != config.Map) {
    return "room stage is not the configuration's map";
  }
  if (config.GameplaySettings != expected.gameplaySettings) return "other gameplay settings";
  if (config.PlayVersusBot || config.BotVsBot) return "bot flag set";
  if (expected.assets == nullptr) return "no data assets";
  if (config.TerrainSettings.IsValid() &&
      !IsKnown(*expected.assets, config.TerrainSettings.Id, sim::AssetRefTerrainSettings::AssetKind)) {
    return "unknown terrain";
  }
  // An invalid id means that no randomizer was chosen and passes; only a valid id has to resolve
  // to an asset of the right kind.
  for (const lockstep::AssetId randomizer : {config.StageNegativeRandomizerId, config.StagePositiveRandomizerId}) {
    if (randomizer.IsValid() && !IsKnown(*expected.assets, randomizer, sim::AssetRefStageRandomizerSettings::AssetKind)) {
      return "unknown stage randomizer";
    }
  }
  if (sim::CheckStoredValue(static_cast<sim::EInGameEvent>(config.InGameEventType)) != nullptr ||
      static_cast<sim::EInGameEvent>(config.InGameEventType) != expected.eventType) {
    return "other in-game event";
  }
  if (config.CreepLevel != expected.creepLevel) return "other creep level";
  return nullptr;
}

}  // namespace client::RoomConfiguration
