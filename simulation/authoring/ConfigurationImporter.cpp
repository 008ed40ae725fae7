/*
 * Reads JSON documents into trees of ConfigurationValue nodes, where an object becomes a node with
 * children and an array a typed list whose type its first element decides. ParseObject recurses
 * through the objects and hands arrays to ParseArray. A bad element throws a
 * ConfigurationParseError, which gathers its path while it unwinds through the enclosing objects.
 * ReadConfigurationDocument catches it, empties the nodes and reports the error to the JsonReader
 * at that path. The two asset readers at the end route their members into this function.
 */
#include "simulation/authoring/ConfigurationImporter.h"

#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "platform/lockstep/Log.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"

namespace sim::authoring {

namespace {

// Members with this key are skipped at every depth of a document.
constexpr std::string_view CommentKey = "COMMENT";

const char* TypeName(ConfigurationValueType type) {
  switch (type) {
    case ConfigurationValueType::DamageType:
      return "DamageType";
    case ConfigurationValueType::AbilityType:
      return "AbilityType";
    default:
      return "String";
  }
}

// The enumeration parse the documents rely on: a member name in exact case, or a decimal number of
// the 32-bit underlying type (a number need not name a member).
std::optional<std::int32_t> ParseEnum(std::string_view text, std::span<const EnumMember> members) {
  for (const auto& member : members) {
    if (text == member.Name) return static_cast<std::int32_t>(member.Value);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "-3" passes, while "12abc", "+3" and 2147483648, which
  // overflows, give none.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct NamedValue {
  ConfigurationValueType Type;
  std::int32_t Value;
};

// The order decides ties: a text that both enumerations accept counts as a DamageType. That covers
// every decimal that fits 32 bits, so "12" becomes DamageType 12, while "3000000000" does not fit
// and stays a String. The null pointers only select the member list by their type.
NamedValue ClassifyText(std::string_view text) {
  if (const auto damage = ParseEnum(text, EnumMembersOf(static_cast<const EDamageType*>(nullptr)))) {
    return {ConfigurationValueType::DamageType, *damage};
  }
  if (const auto ability = ParseEnum(text, EnumMembersOf(static_cast<const EAbilityType*>(nullptr)))) {
    return {ConfigurationValueType::AbilityType, *ability};
  }
  return {ConfigurationValueType::String, 0};
}

// Starts the error path with the element's index; each enclosing ParseObject then puts its key in
// front. For {"a":{"b":[1,"x"]}} the path grows from "[1]" to ".b", "[1]" and then ".a", ".b",
// "[1]", while Key stays "b".
[[noreturn]] void Refuse(const std::string& key, std::size_t index, const std::string& reason) {
  ConfigurationParseError error(reason, key);
  error.Path.push_back("[" + std::to_string(index) + "]");
  throw error;
}

template <typename Json>
std::int16_t ReadInt(const Json& element, const std::string& key, std::size_t index) {
  if (!element.is_number_integer()) Refuse(key, index, "expected an integer like the first element");
  constexpr std::int64_t Min = std::numeric_limits<std::int16_t>::min();
  constexpr std::int64_t Max = std::numeric_limits<std::int16_t>::max();
  // Unsigned values are compared as unsigned, since a huge one would wrap when read as int64:
  // 18446744073709551615 would turn into -1 and pass.
  const bool fits = element.is_number_unsigned()
                        ? element.template get<std::uint64_t>() <= static_cast<std::uint64_t>(Max)
                        : element.template get<std::int64_t>() >= Min && element.template get<std::int64_t>() <= Max;
  if (!fits) Refuse(key, index, "integer " + element.dump() + " outside the 16-bit range -32768..32767");
  return static_cast<std::int16_t>(element.template get<std::int64_t>());
}

template <typename Json>
lockstep::FixedPoint ReadFixed(const Json& element, const std::string& key, std::size_t index) {
  // The JSON spelling counts, not the value: in [1.5, 2] the 2 is an integer and is refused, while
  // 2.0 is accepted.
  if (!element.is_number_float()) Refuse(key, index, "expected a number with a fraction like the first element");
  // The authored conversion: to single precision, times 65536 in single precision, truncated.
  const double number = element.template get<double>();
  constexpr double FloatMax = std::numeric_limits<float>::max();
  constexpr float RawLimit = 9223372036854775808.0f;  // 2^63
  // Converting a double outside float's range is undefined, so the range is tested first and 0
  // stands in until the refusal below.
  const bool inRange = number >= -FloatMax && number <= FloatMax;
  const float value = inRange ? static_cast<float>(number) : 0.0f;
  const float scaled = value * 65536.0f;
  // The scaled value has to fit a signed 64-bit raw number. The limits are therefore lopsided:
  // 2^47 scales to 2^63 and is refused, while -2^47 scales to exactly -2^63 and is accepted.
  if (!inRange || scaled >= RawLimit || scaled < -RawLimit) {
    Refuse(key, index, "too large for fixed point");
  }
  return lockstep::FixedPoint::FromFloat(value);
}

template <typename Json>
void ReadStrings(const Json& array, const std::string& key, ConfigurationValue& node) {
  const std::size_t count = array.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!array[i].is_string()) Refuse(key, i, "expected a string like the first element");
    const auto text = array[i].template get<std::string>();
    const NamedValue named = ClassifyText(text);
    // The first string fixes the type for the whole array. In ["abc", "12"], where "abc" names no
    // member, the second is refused because it classifies as a DamageType.
    if (i == 0) {
      node.Type = named.Type;
    } else if (named.Type != node.Type) {
      Refuse(key, i,
             "mixed kinds: '" + text + "' is " + TypeName(named.Type) + ", the first element " + TypeName(node.Type));
    }
    switch (named.Type) {
      case ConfigurationValueType::DamageType:
        node.DamageType.Values.push_back(static_cast<EDamageType>(named.Value));
        break;
      case ConfigurationValueType::AbilityType:
        node.AbilityType.Values.push_back(static_cast<EAbilityType>(named.Value));
        break;
      default:
        node.StringType.Values.push_back(text);
        break;
    }
  }
}

template <typename Json>
void ParseArray(const Json& array, ConfigurationValue& node) {
  // The array must not be empty, as front() would have nothing to return; ParseObject filters
  // empty ones out.
  const auto& first = array.front();
  if (first.is_number_integer()) {
    node.Type = ConfigurationValueType::Int;
    for (std::size_t i = 0; i < array.size(); ++i) node.Int.Values.push_back(ReadInt(array[i], node.Key, i));
  } else if (first.is_number_float()) {
    node.Type = ConfigurationValueType::FP;
    for (std::size_t i = 0; i < array.size(); ++i) node.FP.Values.push_back(ReadFixed(array[i], node.Key, i));
  } else if (first.is_boolean()) {
    node.Type = ConfigurationValueType::Bool;
    for (std::size_t i = 0; i < array.size(); ++i) {
      if (!array[i].is_boolean()) Refuse(node.Key, i, "expected true or false like the first element");
      node.Bool.Values.push_back(array[i].template get<bool>());
    }
  } else if (first.is_string()) {
    ReadStrings(array, node.Key, node);
  }
  // Any other first element leaves a Dictionary node without children.
}

template <typename Json>
void ParseObject(const Json& jsonData, std::vector<ConfigurationValue>& result) {
  for (auto it = jsonData.begin(); it != jsonData.end(); ++it) {
    if (it.key() == CommentKey) continue;
    try {
      ConfigurationValue node;
      node.Key = it.key();
      const Json& value = it.value();
      if (value.is_object()) {
        ParseObject(value, node.Dict.Values);
      } else if (value.is_array()) {
        // With no first element there is no type to choose, so the member is dropped and leaves no
        // node.
        if (value.empty()) continue;
        ParseArray(value, node);
      }
      // A plain scalar member also arrives here, and its node carries the key but no values.
      result.push_back(std::move(node));
    } catch (ConfigurationParseError& error) {
      lockstep::Log::Error("Parse error on item with key {0}", it.key());
      // The catch is by non-const reference and `throw;` rethrows the same object, so the outer
      // levels see this addition. The log line above is written once for each enclosing key,
      // innermost first.
      error.Path.insert(error.Path.begin(), "." + it.key());
      throw;
    }
  }
}

// A reader error at the refused element, the scopes entered below the reader's current path.
void ReportAt(JsonReader& reader, std::span<const std::string> segments, const std::string& message) {
  if (segments.empty()) {
    reader.Error(message);
    return;
  }
  // Recursion keeps every scope alive until the message is reported; in a loop each one would end
  // with its iteration, and the path would be lost.
  const JsonReader::Scope scope(reader, segments.front());
  ReportAt(reader, segments.subspan(1), message);
}

// Every member but the asset header, to its handler; an unknown one is an error.
template <typename Handler>
void ReadMembers(const nlohmann::json& body, JsonReader& reader, Handler&& handler) {
  for (auto it = body.begin(); it != body.end(); ++it) {
    if (it.key() == "kind" || it.key() == "name" || it.key() == "id") continue;
    const auto scope = reader.Enter(it.key());
    if (!handler(it.key(), *it)) reader.UnknownField(it.key());
  }
}

}  // namespace

void ConfigurationSettingsTools::Parse(const nlohmann::json& jsonData, std::vector<ConfigurationValue>& result) {
  ParseObject(jsonData, result);
}

// Node order follows the document type: ordered_json keeps the order of the text, while
// nlohmann::json iterates its keys sorted.
void ConfigurationSettingsTools::Parse(const nlohmann::ordered_json& jsonData,
                                       std::vector<ConfigurationValue>& result) {
  ParseObject(jsonData, result);
}

bool ReadConfigurationDocument(const nlohmann::json& document, std::vector<ConfigurationValue>& nodes,
                               JsonReader& reader) {
  // Parse appends, so earlier contents have to go first; a document that is no object then also
  // leaves the list empty.
  nodes.clear();
  if (!reader.ExpectObject(document)) return false;
  try {
    ConfigurationSettingsTools::Parse(document, nodes);
    return true;
  } catch (const ConfigurationParseError& error) {
    // Drops the members that were parsed before the refused one, so callers get a whole document
    // or nothing.
    nodes.clear();
    ReportAt(reader, error.Path, "Parse error on item with key " + error.Key + ": " + error.what());
    return false;
  }
}

bool ReadConfigurationDocument(const nlohmann::json& document, ConfigurationValue& root, JsonReader& reader) {
  // Resets the type and value lists along with the children, so nothing of a reused root survives.
  // The document's members become its dictionary entries.
  root = ConfigurationValue{};
  return ReadConfigurationDocument(document, root.Dict.Values, reader);
}

std::unique_ptr<lockstep::Asset> ReadConfigurationSettings(const nlohmann::json& body, JsonReader& reader) {
  auto asset = std::make_unique<ConfigurationSettings>();
  ReadMembers(body, reader, [&](const std::string& key, const nlohmann::json& value) {
    if (key != "Value") return false;
    // The result is ignored because a failure has already gone to the reader. Returning true means
    // only that the key is known, and it avoids a second, unknown-field error.
    ReadConfigurationDocument(value, asset->Value, reader);
    return true;
  });
  return asset;
}

std::unique_ptr<lockstep::Asset> ReadMetagameConfigurationSettings(const nlohmann::json& body, JsonReader& reader) {
  auto asset = std::make_unique<MetagameConfigurationSettings>();
  auto& a = *asset;
  // Maps each JSON key to the asset's own list. The pointers stay valid because the asset is on
  // the heap and outlives the loop below. A key missing from the body leaves its list as
  // constructed.
  const std::pair<const char*, std::vector<ConfigurationValue>*> lists[] = {
      {"statsPerLevel", &a.statsPerLevel},
      {"skill1PerLevel", &a.skill1PerLevel},
      {"skill2PerLevel", &a.skill2PerLevel},
      {"skill3PerLevel", &a.skill3PerLevel},
      {"LegendarySkillPerLevel", &a.LegendarySkillPerLevel},
      {"perks", &a.perks},
  };
  ReadMembers(body, reader, [&](const std::string& key, const nlohmann::json& value) {
    if (key == "Value") {
      ReadConfigurationDocument(value, a.Value, reader);
      return true;
    }
    for (const auto& [name, list] : lists) {
      if (key == name) {
        ReadConfigurationDocument(value, *list, reader);
        return true;
      }
    }
    return false;
  });
  return asset;
}

}  // namespace sim::authoring
