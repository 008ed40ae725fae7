#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/realtime/Properties.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/core/RuntimeConfig.h"

namespace client {

struct MapAssetList;
struct Stage;

// The one configuration both clients of a room play: the master folds the room's stage and
// randomizers into its own, and every client checks what it received before playing it, since
// the room's properties and the configuration bytes come from a peer.
namespace RoomConfiguration {

// A user id as a peer may name it: 1 to 64 characters of [A-Za-z0-9_-].
[[nodiscard]] bool IsPeerUserId(std::string_view id);

// A 64-bit asset id property ("MapGUID", "StageRandNeg", "StageRandPos"); none when the key is
// absent or is not an integer.
[[nodiscard]] lockstep::AssetId ReadAssetId(const realtime::Properties& room, const std::string& key);

// The master's configuration with the room's "MapGUID" (when present) as its map, `terrain`, and
// the room's randomizer keys (an absent key clears that randomizer).
void Fold(const realtime::Properties& room, sim::AssetRefTerrainSettings terrain, sim::RuntimeConfig& config);

// What a received configuration is checked against: this client's stage list, gameplay settings,
// data assets and the kind of match it asked for.
struct Expectations {
  const MapAssetList* stages = nullptr;
  sim::AssetRefGameplaySettings gameplaySettings{};
  const lockstep::AssetDatabase* assets = nullptr;
  sim::EInGameEvent eventType = sim::EInGameEvent::NONE;
  std::uint8_t creepLevel = 0;
};

// Null when this client can play the configuration in that room; otherwise why not. The map (and
// the room's "MapGUID" when it names one, which must be the same) must be a stage of the list.
[[nodiscard]] const char* Refusal(const sim::RuntimeConfig& config, const realtime::Properties& room,
                                  const Expectations& expected);

}  // namespace RoomConfiguration

}  // namespace client
