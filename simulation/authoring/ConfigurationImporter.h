#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "simulation/authoring/JsonReader.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim::authoring {

// The failure ConfigurationSettingsTools::Parse raises; what() says what is wrong.
class ConfigurationParseError : public std::runtime_error {
 public:
  ConfigurationParseError(const std::string& reason, std::string key)
      : std::runtime_error(reason), Key(std::move(key)) {}

  // The member whose value is refused (the innermost one).
  std::string Key;
  // Where below the parsed object: ".member" and "[index]" segments, outermost first.
  std::vector<std::string> Path;
};

// Turns per-level configuration documents into configuration trees. Authoring only.
class ConfigurationSettingsTools {
 public:
  // Appends one node per member of the object `jsonData`, in its member order, to `result`:
  // - a member named "COMMENT" is skipped, at any depth;
  // - an object becomes a Dictionary of its members' nodes;
  // - an empty array makes no node;
  // - a non-empty array takes the kind of its first element: integers Int (each must fit 16
  //   signed bits), numbers with a fraction or exponent FP (truncate(float(x) * 65536)), booleans
  //   Bool, and strings DamageType, AbilityType or String by what the text names (every element
  //   must name the same kind); every element must be of the first one's JSON kind;
  // - anything else (a plain value, or an array starting with null, an array or an object) is a
  //   Dictionary node without children.
  // Throws ConfigurationParseError on a refused member after logging "Parse error on item with key "
  // and the key for it and for each enclosing member, innermost first. Nodes appended before the
  // failure stay in `result`; callers discard it.
  // (nlohmann::json keeps an object's members sorted by name, so the nodes come in that order.)
  static void Parse(const nlohmann::json& jsonData, std::vector<ConfigurationValue>& result);
  // The same for a document that keeps its members in document order.
  static void Parse(const nlohmann::ordered_json& jsonData, std::vector<ConfigurationValue>& result);
};

// Content-loader glue: reads the per-level document `document` into the children of `root` (a
// Dictionary) or into `nodes`, sorted by key as the loader's JSON holds them. A refused document is
// one reader error at the refused element, "Parse error on item with key <key>: <reason>"; returns
// false then.
bool ReadConfigurationDocument(const nlohmann::json& document, ConfigurationValue& root, JsonReader& reader);
bool ReadConfigurationDocument(const nlohmann::json& document, std::vector<ConfigurationValue>& nodes,
                               JsonReader& reader);

// The content readers of ConfigurationSettings ({"Value": document}) and
// MetagameConfigurationSettings ("Value" and the node lists, each a document).
[[nodiscard]] std::unique_ptr<lockstep::Asset> ReadConfigurationSettings(const nlohmann::json& body,
                                                                         JsonReader& reader);
[[nodiscard]] std::unique_ptr<lockstep::Asset> ReadMetagameConfigurationSettings(const nlohmann::json& body,
                                                                                 JsonReader& reader);

}  // namespace sim::authoring
