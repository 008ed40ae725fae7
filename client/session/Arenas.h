#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

struct Arena;

// One stage (map) of the game.
struct Stage {
  std::string id;  // the backend's stage id
  lockstep::AssetId map{};  // its id is the room's "MapGUID"
  std::string sceneName;  // the engine scene to load
  std::string displayName;
  sim::AssetRefBotSettings botSettings{};
  const Arena* arena = nullptr;  // the arena it belongs to; null when no arena lists it
};

// One matchmaking group of an arena; its stages point into the full stage list.
struct ArenaMatchmakingGroup {
  std::string id;  // published as lobby property "C0"
  std::int32_t matchesToComplete = 0;
  std::int32_t winsToComplete = 0;
  std::vector<const Stage*> stages;
};

struct Arena {
  sim::EInGameEvent gameEvent = sim::EInGameEvent::NONE;  // NONE for trophy-road arenas
  std::string arenaID;  // the backend id
  std::int32_t arenaIndex = 0;
  std::string name;  // localisation keys
  std::string description;
  bool versusBot = false;
  bool disableStageRandomizers = false;
  std::int32_t botMinCardLevel = 0;
  std::int32_t botMaxCardLevel = 0;
  std::int32_t botMinBoosterLevel = 0;
  std::int32_t botMaxBoosterLevel = 0;
  std::int32_t matchmakingWaitTimeMultiplier = 0;
  sim::AssetRefTerrainSettings terrain{};
  std::vector<ArenaMatchmakingGroup> matchmakingGroups;
  std::vector<std::string> downloadLabels;
};

// Every stage of the game.
struct MapAssetList {
  std::vector<Stage> stages;
  // The first stage whose map has the id; null for none.
  [[nodiscard]] const Stage* GetStage(lockstep::AssetId mapId) const;
};

enum class ArenaType : std::int32_t { FOREST = 0, MOUNTAIN = 1, BANDITSLAIR = 2, COLISEUM = 3 };

// The menu-side description of an arena.
struct MetagameArena {
  const Arena* arena = nullptr;
  std::string arenaIndex;
  bool isTraining = false;
  ArenaType arenaType = ArenaType::FOREST;
  std::string clipAsset;  // the arena's vector-animation clip
  bool skipUnlockAnimation = false;

  // The localised text of the arena's upper-cased name or description key; empty without an arena.
  [[nodiscard]] std::string GetName() const;
  [[nodiscard]] std::string GetDescription() const;
  // "TERRAIN_TRAINING_NAME" localised for the training arena, else the localised "ARENA", a space
  // and the index.
  [[nodiscard]] std::string GetDisplayNumber() const;
  [[nodiscard]] const std::string& GetArenaIndex() const { return arenaIndex; }
};

// The client arenas in list order; each points at its arena.
struct MetagameArenas {
  std::vector<MetagameArena> Arenas;
  // The client arena of a backend arena id; null for none.
  [[nodiscard]] const MetagameArena* GetArenaById(const std::string& id) const;
  // The last client arena; null when there is none.
  [[nodiscard]] const MetagameArena* GetLastMetagameArena() const;
};

// The ordered arenas; the first is the training arena.
struct Arenas {
  std::vector<Arena> List;
  // The arenas with a client entry, pointing into `List` (as the stages do: held in place, not copied).
  MetagameArenas Metagame;

  // The first arena with that backend id; null for none.
  [[nodiscard]] const Arena* GetArena(const std::string& id) const;
};

// The stage list document: {"stages": [{"id", "map", "sceneName", "displayName", "botSettings"}]};
// asset references are asset names. Throws on a malformed document.
[[nodiscard]] std::shared_ptr<MapAssetList> ReadMapAssetList(const std::string& text);
// The arenas document: {"arenas": [{"arenaID", ..., "terrain", "matchmakingGroups": [{"id",
// "matchesToComplete", "winsToComplete", "stages": [stage id...]}], "downloadLabels"}]}. Group
// stages name stages of `maps` (an unknown one throws), and each stage listed gets the first arena
// listing it; `maps` must outlive the result. An arena's optional "client" object is its client
// arena: {"arenaType": "FOREST" | "MOUNTAIN" | "BANDITSLAIR" | "COLISEUM", "clipAsset",
// "skipUnlockAnimation"}; its index text is the arena's "arenaIndex" and the first arena of the
// list is the training arena. Throws on a malformed document.
[[nodiscard]] std::shared_ptr<Arenas> ReadArenas(const std::string& text, MapAssetList& maps);

}  // namespace client
