/*
 * Loads the backend's static tables from JSON files into one Seed and looks entries up by id.
 * LoadSeed merges the files of the backend folder into a single object of tables, then copies each
 * known table into its field. Cards take an extra step: CardAssetIds scans the rest of the content
 * for asset ids, and each card's asset name is replaced by the matching id. Malformed tables stop
 * the load with an exception, while a card without a matching asset is only logged and left out.
 */
#include "services/backend/Seed.h"

#include "platform/lockstep/AssetId.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace services {
namespace {

// Reads the whole file before parsing, so that a parse error can be rethrown with the file's path
// in front.
Json ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("seed: cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& error) {
    throw std::runtime_error("seed: " + file.string() + ": " + error.what());
  }
}

// A folder that does not exist yields an empty list and no error.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  // Content may be put together from links to other folders.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, std::filesystem::directory_options::follow_directory_symlink)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory iteration has no fixed order. Sorting makes load order, and with it the winner among
  // equally named assets, the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// A missing table is an empty list, but one of another type is refused.
std::vector<Json> Table(const Json& tables, const char* key) {
  if (!tables.contains(key)) return {};
  if (!tables[key].is_array()) throw std::runtime_error(std::string("seed: \"") + key + "\" must be a list");
  return tables[key].get<std::vector<Json>>();
}

// Linear search in which the first of several equal ids wins. The pointer leads into the list
// itself, so it holds only as long as that vector is neither changed nor destroyed.
const Json* FindById(const std::vector<Json>& list, const std::string& id) {
  for (const auto& entry : list) {
    if (entry.value("_id", "") == id) return &entry;
  }
  return nullptr;
}

std::string Hex(std::uint64_t id) { return lockstep::AssetIdHex(id); }

// A hero is a unit tagged "Hero": the simulation has no kind of its own for heroes.
bool IsCardAsset(const Json& asset) {
  const std::string kind = asset.value("kind", "");
  if (kind == "TowerSettings" || kind == "PowerSettings") return true;
  // Towers and powers have passed already. A unit needs a "Tags" list containing exactly "Hero"; a
  // missing or non-list value means it is no card asset.
  if (kind != "UnitSettings" || !asset.contains("Tags") || !asset["Tags"].is_array()) return false;
  const Json& tags = asset["Tags"];
  return std::find(tags.begin(), tags.end(), Json("Hero")) != tags.end();
}

// Without the table the defaults stay: version 0 and no values. A version of 3 is accepted, while
// -1, 3.0 and "3" are refused.
RemoteValues ReadRemoteConfig(const Json& tables) {
  RemoteValues remote;
  if (!tables.contains("remoteConfig")) return remote;
  const Json& table = tables["remoteConfig"];
  if (!table.is_object() || !table.contains("version") || !table["version"].is_number_integer() || table["version"].get<std::int64_t>() < 0 ||
      !table.contains("values") || !table["values"].is_object()) {
    throw std::runtime_error("seed: \"remoteConfig\" must be {\"version\": a whole number from 0, \"values\": an object}");
  }
  for (const auto& [key, value] : table["values"].items()) {
    try {
      CheckRemoteValue(key, value);
    } catch (const std::invalid_argument& error) {
      // CheckRemoteValue knows only the key, so the table's name is added here and the error
      // becomes the runtime_error that LoadSeed throws for bad tables.
      throw std::runtime_error(std::string("seed: \"remoteConfig\": ") + error.what());
    }
  }
  remote.Version = table["version"].get<std::int64_t>();
  remote.Values = table["values"];
  return remote;
}

}  // namespace

void CheckRemoteValue(const std::string& key, const Json& value) {
  if (key.empty()) throw std::invalid_argument("a remote value needs a key");
  // Booleans, null, lists and objects are refused.
  if (!value.is_string() && !value.is_number()) throw std::invalid_argument("remote value \"" + key + "\" is neither text nor a number");
}

const Json* Seed::Card(const std::string& id) const { return FindById(Cards, id); }
const Json* Seed::ChestReward(const std::string& id) const { return FindById(ChestRewards, id); }
const Json* Seed::Offer(const std::string& id) const { return FindById(Offers, id); }
const Json* Seed::Event(const std::string& id) const { return FindById(Events, id); }

std::map<std::string, std::uint64_t> CardAssetIds(const std::filesystem::path& contentFolder) {
  std::map<std::string, std::uint64_t> ids;
  for (const auto& file : JsonFiles(contentFolder)) {
    if (*std::filesystem::relative(file, contentFolder).begin() == "backend") continue;
    const Json document = ReadFile(file);
    // Other JSON files may lie in the content folder, so a document without an "assets" list is
    // passed over and not treated as an error.
    if (!document.is_object() || !document.contains("assets") || !document["assets"].is_array()) continue;
    for (const auto& asset : document["assets"]) {
      if (!asset.is_object() || !asset.contains("name") || !asset["name"].is_string() || !IsCardAsset(asset)) continue;
      const std::string name = asset["name"].get<std::string>();
      std::uint64_t id = XXH3_64bits(name.data(), name.size());
      // Zero is kept out of the hashed ids: a name hashing to 0 gets 1.
      if (id == 0) id = 1;
      // An explicit id replaces the hash only if it is a non-negative whole number. A negative or
      // textual id leaves the hash in place.
      if (asset.contains("id") && asset["id"].is_number_unsigned()) id = asset["id"].get<std::uint64_t>();
      // When two assets share a name, the one read later replaces the earlier one.
      ids[name] = id;
    }
  }
  return ids;
}

Seed LoadSeed(const std::filesystem::path& contentFolder) {
  Json tables = Json::object();
  for (const auto& file : JsonFiles(contentFolder / "backend")) {
    const Json document = ReadFile(file);
    if (!document.is_object()) throw std::runtime_error("seed: " + file.string() + ": expected an object of tables");
    for (const auto& [key, value] : document.items()) {
      // Tables cannot be split over files: if two files both hold "cards", the load fails instead
      // of one silently replacing the other.
      if (tables.contains(key)) throw std::runtime_error("seed: table \"" + key + "\" given twice");
      tables[key] = value;
    }
  }

  Seed seed;
  seed.Admin = tables.value("adminSettings", Json::object());
  seed.NewPlayer = tables.value("newPlayer", Json::object());
  for (const auto& name : Table(tables, "refusedNames")) seed.RefusedNames.push_back(name.get<std::string>());

  const auto assets = CardAssetIds(contentFolder);
  // Each card is taken as a copy, since its "asset" name is swapped for the hexadecimal
  // "reference" before it is stored.
  for (auto card : Table(tables, "cards")) {
    const std::string asset = card.value("asset", "");
    auto it = assets.find(asset);
    if (it == assets.end()) {
      seed.Log.push_back("seed: card '" + card.value("_id", "") + "' names no tower, power or hero asset '" + asset +
                         "'; skipped");
      continue;
    }
    card["reference"] = Hex(it->second);
    card.erase("asset");
    seed.Cards.push_back(std::move(card));
  }
  seed.CardRewards = Table(tables, "cardRewards");
  seed.RequirementConfig = Table(tables, "cardRequirementConfig");
  seed.Requirements = Table(tables, "cardRequirements");
  seed.Arenas = Table(tables, "arenas");
  seed.XpRoad = Table(tables, "xpRoad");
  seed.ChestRewards = Table(tables, "chestRewards");
  // The tables that are not lists get an empty object or an empty text when absent, so a partial
  // backend folder still loads.
  seed.ChestCycles = tables.value("chestCycles", Json::object());
  seed.FeedbackChest = tables.value("feedbackChest", "");
  seed.WinChest = tables.value("winChest", "");
  seed.FreeGiftChest = tables.value("freeGiftChest", "");
  seed.Missions = tables.value("missions", Json::object());
  seed.LeaderboardRewards = Table(tables, "leaderboardRewards");
  seed.Offers = Table(tables, "offers");
  seed.Events = Table(tables, "events");
  seed.RemoteConfig = ReadRemoteConfig(tables);
  return seed;
}

}  // namespace services
