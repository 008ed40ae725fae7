#pragma once

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The analytics event contract (tests/fixtures/analytics-events.json): per event key its record
// and its "required", "defaulted" and "optional" members with their JSON types.
namespace testcontract {

inline nlohmann::ordered_json AnalyticsContract() {
  std::ifstream file(std::string(BATTLE_TEST_FIXTURES_DIR) + "/analytics-events.json");
  return nlohmann::ordered_json::parse(file);
}

inline bool HasType(const nlohmann::ordered_json& value, const std::string& type) {
  if (type == "string") return value.is_string();
  if (type == "integer") return value.is_number_integer();
  if (type == "number") return value.is_number();
  if (type == "boolean") return value.is_boolean();
  if (type == "array") return value.is_array();
  return false;
}

// What is wrong with one event of kind `key` against the contract: a missing required or defaulted
// member, a member of another type, a member the contract does not know (`extra` members are
// allowed, e.g. the ones the transport adds). Empty when it conforms.
inline std::vector<std::string> Violations(const nlohmann::ordered_json& contract, const std::string& key,
                                           const nlohmann::ordered_json& event, const std::set<std::string>& extra = {}) {
  std::vector<std::string> found;
  if (!contract.contains(key)) return {"no event kind \"" + key + "\" in the contract"};
  if (!event.is_object()) return {key + ": not an object"};
  const auto& entry = contract[key];
  std::set<std::string> known = extra;
  for (const char* group : {"required", "defaulted", "optional"}) {
    const bool mandatory = std::string(group) != "optional";
    for (const auto& [member, type] : entry[group].items()) {
      known.insert(member);
      if (!event.contains(member)) {
        if (mandatory) found.push_back(key + "." + member + ": missing");
        continue;
      }
      if (!HasType(event[member], type.get<std::string>())) {
        found.push_back(key + "." + member + ": " + event[member].dump() + " is not " + type.get<std::string>());
      }
    }
  }
  for (const auto& [member, value] : event.items()) {
    if (!known.contains(member)) found.push_back(key + "." + member + ": not in the contract");
  }
  return found;
}

}  // namespace testcontract
