#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

using Json = nlohmann::json;

// The static tables the backend serves, read from content/backend/*.json. Each file is an
// object whose top-level keys name tables; a key given twice is refused. Cards name a tower,
// power or hero asset of the simulation content by its name; their `reference` is that
// asset's id in hexadecimal, and a card naming no such asset is logged and skipped.
// The remote configuration: values of text, integer or float by key, and their version.
struct RemoteValues {
  std::int64_t Version = 0;
  Json Values = Json::object();
};

// Throws std::invalid_argument naming the key when the value is neither text, integer nor float.
void CheckRemoteValue(const std::string& key, const Json& value);

struct Seed {
  Json Admin;      // the admin settings record
  Json NewPlayer;  // balances and counters of a new account
  std::vector<std::string> RefusedNames;
  std::vector<Json> Cards;  // catalogue entries; "starter" marks the cards a new account gets
  std::vector<Json> CardRewards;
  std::vector<Json> RequirementConfig;  // upgrade prices by rarity and level
  std::vector<Json> Requirements;       // upgrade prices by card
  std::vector<Json> Arenas;             // trophy road, one entry per arena
  std::vector<Json> XpRoad;             // one slot per player level
  std::vector<Json> ChestRewards;       // chest content rules
  Json ChestCycles;                     // arena id -> {"chests": [content ids], "bravery": id}
  std::string FeedbackChest;            // content id given for the feedback form
  std::string WinChest;                 // content id given for a won match
  std::string FreeGiftChest;            // content id of the chest every new account owns
  Json Missions;                        // {"definitions", "missionRoadsDaily", "missionRoadsWeekly", "settings"}
  std::vector<Json> LeaderboardRewards;
  std::vector<Json> Offers;
  std::vector<Json> Events;
  RemoteValues RemoteConfig;     // table "remoteConfig": {"version": n, "values": {key: value}}
  std::vector<std::string> Log;  // lines about skipped entries

  const Json* Card(const std::string& id) const;
  const Json* ChestReward(const std::string& id) const;
  const Json* Offer(const std::string& id) const;
  const Json* Event(const std::string& id) const;
};

// Throws std::runtime_error for a file that cannot be read or a malformed table.
Seed LoadSeed(const std::filesystem::path& contentFolder);

// The asset ids of the tower, power and hero (unit tagged "Hero") assets under `contentFolder`
// (not its backend/ folder), by asset name: an explicit "id" or the XXH3-64 hash of the name.
std::map<std::string, std::uint64_t> CardAssetIds(const std::filesystem::path& contentFolder);

}  // namespace services
