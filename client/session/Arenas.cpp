/*
 * Reads two JSON documents into the stage list and the arena list, and answers lookups on them.
 * The stages come first, because ReadArenas looks up each group's stage ids in that list and
 * writes arena pointers back into it. Groups point at stages, while stages and client arenas point
 * at arenas, all by raw address, so neither vector may grow or be replaced once linked. Missing
 * required keys and unknown names throw; optional keys fall back to defaults.
 */
#include "client/session/Arenas.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "client/localization/Localization.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {
namespace {

using nlohmann::json;

// An asset named in a document; an absent, null or empty name is no asset.
lockstep::AssetId AssetOfName(const json& object, const char* key) {
  // Null is tested as well as absence, since reading a JSON null as a string throws.
  if (!object.contains(key) || object.at(key).is_null()) return {};
  const auto name = object.at(key).get<std::string>();
  if (name.empty()) return {};
  return sim::authoring::AssetIdOfName(name);
}

// Unlike the library's own value(), this also falls back on an explicit null. A present value of
// the wrong type still throws.
template <typename T>
T ValueOr(const json& object, const char* key, T fallback) {
  if (!object.contains(key) || object.at(key).is_null()) return fallback;
  return object.at(key).get<T>();
}

// The match is exact and case-sensitive. A new event has to be added here before a document may
// name it.
sim::EInGameEvent EventOfName(const std::string& name) {
  if (name == "NONE") return sim::EInGameEvent::NONE;
  if (name == "ONSLAUGHT") return sim::EInGameEvent::ONSLAUGHT;
  if (name == "COINFARM") return sim::EInGameEvent::COINFARM;
  throw std::invalid_argument("unknown in-game event '" + name + "'");
}

ArenaType ArenaTypeOfName(const std::string& name) {
  static const std::pair<const char*, ArenaType> names[] = {
      {"FOREST", ArenaType::FOREST}, {"MOUNTAIN", ArenaType::MOUNTAIN}, {"BANDITSLAIR", ArenaType::BANDITSLAIR}, {"COLISEUM", ArenaType::COLISEUM}};
  for (const auto& [text, type] : names) {
    if (name == text) return type;
  }
  throw std::invalid_argument("unknown arena type '" + name + "'");
}

// The client arena of an arena's "client" object.
MetagameArena ReadMetagameArena(const json& entry, const Arena& arena, bool isTraining) {
  // The library's exceptions derive from std::exception too, so a missing or mistyped key leaves
  // here as invalid_argument naming the arena.
  try {
    if (!entry.is_object()) throw std::invalid_argument("not an object");
    MetagameArena client;
    // Keeps the address of the element in the list, not of a copy, so the caller must pass an
    // arena that stays in place.
    client.arena = &arena;
    client.arenaIndex = std::to_string(arena.arenaIndex);
    client.isTraining = isTraining;
    // Required, as at() throws on a missing key; the two fields after it are optional.
    client.arenaType = ArenaTypeOfName(entry.at("arenaType").get<std::string>());
    client.clipAsset = ValueOr<std::string>(entry, "clipAsset", "");
    client.skipUnlockAnimation = ValueOr<bool>(entry, "skipUnlockAnimation", false);
    return client;
  } catch (const std::exception& error) {
    throw std::invalid_argument("arena " + arena.arenaID + ": client entry: " + error.what());
  }
}

}  // namespace

const MetagameArena* MetagameArenas::GetArenaById(const std::string& id) const {
  for (const MetagameArena& client : Arenas) {
    // The null test covers a client arena that was made without a backend arena.
    if (client.arena != nullptr && client.arena->arenaID == id) return &client;
  }
  return nullptr;
}

// back() on an empty vector is undefined, hence the test first.
const MetagameArena* MetagameArenas::GetLastMetagameArena() const { return Arenas.empty() ? nullptr : &Arenas.back(); }

const Stage* MapAssetList::GetStage(lockstep::AssetId mapId) const {
  for (const Stage& stage : stages) {
    if (stage.map == mapId) return &stage;
  }
  return nullptr;
}

const Arena* Arenas::GetArena(const std::string& id) const {
  // The returned pointer is good only while the list is neither changed nor destroyed.
  for (const Arena& arena : List) {
    if (arena.arenaID == id) return &arena;
  }
  return nullptr;
}

std::shared_ptr<MapAssetList> ReadMapAssetList(const std::string& text) {
  const json document = json::parse(text);
  auto list = std::make_shared<MapAssetList>();
  // Duplicate ids are accepted here; the arena reader then finds only the first of them.
  for (const json& entry : document.at("stages")) {
    Stage stage;
    stage.id = entry.at("id").get<std::string>();
    stage.map = AssetOfName(entry, "map");
    stage.sceneName = ValueOr<std::string>(entry, "sceneName", "");
    stage.displayName = ValueOr<std::string>(entry, "displayName", "");
    stage.botSettings.Id = AssetOfName(entry, "botSettings");
    list->stages.push_back(std::move(stage));
  }
  return list;
}

std::shared_ptr<Arenas> ReadArenas(const std::string& text, MapAssetList& maps) {
  const json document = json::parse(text);
  // The object stays at one heap address however the shared pointer is passed on, which keeps the
  // inner pointers valid.
  auto arenas = std::make_shared<Arenas>();
  const json& entries = document.at("arenas");
  // Reserved up front: the stages point at the arenas.
  arenas->List.reserve(entries.size());
  // Links are collected here rather than written at once, so a throw halfway through leaves the
  // stages' arena pointers as they were.
  std::vector<std::pair<Stage*, const Arena*>> owners;
  for (const json& entry : entries) {
    // Created in the list first and filled there, so that the address taken below is the final
    // one.
    Arena& arena = arenas->List.emplace_back();
    arena.gameEvent = EventOfName(ValueOr<std::string>(entry, "gameEvent", "NONE"));
    arena.arenaID = entry.at("arenaID").get<std::string>();
    arena.arenaIndex = ValueOr<std::int32_t>(entry, "arenaIndex", 0);
    arena.name = ValueOr<std::string>(entry, "name", "");
    arena.description = ValueOr<std::string>(entry, "description", "");
    arena.versusBot = ValueOr<bool>(entry, "versusBot", false);
    arena.disableStageRandomizers = ValueOr<bool>(entry, "disableStageRandomizers", false);
    arena.botMinCardLevel = ValueOr<std::int32_t>(entry, "botMinCardLevel", 0);
    arena.botMaxCardLevel = ValueOr<std::int32_t>(entry, "botMaxCardLevel", 0);
    arena.botMinBoosterLevel = ValueOr<std::int32_t>(entry, "botMinBoosterLevel", 0);
    arena.botMaxBoosterLevel = ValueOr<std::int32_t>(entry, "botMaxBoosterLevel", 0);
    arena.matchmakingWaitTimeMultiplier = ValueOr<std::int32_t>(entry, "matchmakingWaitTimeMultiplier", 0);
    arena.terrain.Id = AssetOfName(entry, "terrain");
    arena.downloadLabels = ValueOr<std::vector<std::string>>(entry, "downloadLabels", {});
    // A null value yields no groups, since looping over a JSON null visits nothing.
    if (entry.contains("matchmakingGroups")) {
      for (const json& groupEntry : entry.at("matchmakingGroups")) {
        ArenaMatchmakingGroup& group = arena.matchmakingGroups.emplace_back();
        group.id = groupEntry.at("id").get<std::string>();
        group.matchesToComplete = ValueOr<std::int32_t>(groupEntry, "matchesToComplete", 0);
        group.winsToComplete = ValueOr<std::int32_t>(groupEntry, "winsToComplete", 0);
        // The array is returned by value, and the range-for keeps that temporary alive for the
        // whole loop.
        for (const json& stageId : ValueOr<json>(groupEntry, "stages", json::array())) {
          const auto id = stageId.get<std::string>();
          Stage* found = nullptr;
          for (Stage& stage : maps.stages) {
            if (stage.id == id) {
              found = &stage;
              break;
            }
          }
          // A misspelt id stops the whole read instead of dropping the stage silently.
          if (found == nullptr) throw std::invalid_argument("arena " + arena.arenaID + " names the unknown stage '" + id + "'");
          owners.emplace_back(found, &arena);
          group.stages.push_back(found);
        }
      }
    }
    if (entry.contains("client") && !entry.at("client").is_null()) {
      // The current arena is already in the list, so the size is 1 for the first arena alone: the
      // first gets isTraining true, the second sees 2 and gets false. The id and index must be set
      // by now, as the client entry copies the index and uses the id in its errors.
      arenas->Metagame.Arenas.push_back(ReadMetagameArena(entry.at("client"), arena, arenas->List.size() == 1));
    }
  }
  // Only a list read whole is linked to the stages.
  for (Stage& stage : maps.stages) stage.arena = nullptr;
  // Owners are in document order, so a stage listed by arena A and later by B stays with A. The
  // pointers were cleared just before because, on a second read with the same stages, old ones
  // would block the new.
  for (auto& [stage, arena] : owners) {
    if (stage->arena == nullptr) stage->arena = arena;
  }
  return arenas;
}

namespace {
std::string LocalizedUpper(std::string key) {
  // toupper is undefined for negative values other than EOF, so each char goes through unsigned
  // char. For example, "forest_name" is looked up as "FOREST_NAME".
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Localization::GetLocalizedString(key);
}
}  // namespace

std::string MetagameArena::GetName() const { return arena == nullptr ? std::string() : LocalizedUpper(arena->name); }

std::string MetagameArena::GetDescription() const {
  return arena == nullptr ? std::string() : LocalizedUpper(arena->description);
}

std::string MetagameArena::GetDisplayNumber() const {
  // The training arena shows its own name and ignores the index.
  if (isTraining) return Localization::GetLocalizedString("TERRAIN_TRAINING_NAME");
  return Localization::GetLocalizedString("ARENA") + " " + arenaIndex;
}

}  // namespace client
