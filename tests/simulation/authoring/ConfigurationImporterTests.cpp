/*
 * Tests how JSON configuration documents become trees of typed nodes, and what is thrown and
 * logged when a member is refused. Dump flattens a tree into one line of text, so each case can
 * state its expected tree as a string, and Import feeds a document to the parser. Refusals are
 * checked twice: at the parser, by exception and log lines, and through the content loader, which
 * puts the file name and the asset's path in front of the parser's reason.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"

namespace sim::authoring {
namespace {

using lockstep::FixedPoint;
using Type = ConfigurationValueType;

// Writes one payload as its kind and a bracketed list, with the text callback turning one element
// into a string. An empty vector gives "FP[]", and Dump relies on those empty brackets to tell
// unused payloads from filled ones.
template <typename T, typename F>
std::string List(const char* kind, const std::vector<T>& values, F&& text) {
  std::string out = std::string(kind) + "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i == 0 ? "" : ",") + text(values[i]);
  return out + "]";
}

// Declared ahead because the two overloads call each other: a Dictionary node dumps its children
// through the list form, which dumps each node.
std::string Dump(const std::vector<ConfigurationValue>& nodes);

// "key:Kind[values]" of the node's payload, then any other payload that is not empty (none should be).
std::string Dump(const ConfigurationValue& node) {
  const auto number = [](auto v) { return std::to_string(static_cast<std::int64_t>(v)); };
  // Fixed-point values are shown raw, so that a difference of one in the last bit, such as 6553
  // against 6554, is visible.
  const auto raw = [](FixedPoint v) { return std::to_string(v.Raw); };
  const auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  const auto text = [](const std::string& v) { return v; };
  // All payloads are rendered whatever the node's kind, because the second loop below looks for
  // values left in the wrong one.
  const std::pair<Type, std::string> payloads[] = {
      {Type::FP, List("FP", node.FP.Values, raw)},
      {Type::Int, List("Int", node.Int.Values, number)},
      {Type::Bool, List("Bool", node.Bool.Values, flag)},
      {Type::DamageType, List("DamageType", node.DamageType.Values, number)},
      {Type::String, List("String", node.StringType.Values, text)},
      {Type::AbilityType, List("AbilityType", node.AbilityType.Values, number)},
  };
  std::string out = node.Key + ":";
  if (node.Type == Type::Dictionary) out += "{" + Dump(node.Dict.Values) + "}";
  for (const auto& [type, dump] : payloads) {
    if (type == node.Type) out += dump;
  }
  for (const auto& [type, dump] : payloads) {
    // A filled payload of another kind is appended after a plus sign and so breaks the comparison:
    // an Int node that also held an FP value would read "cost:Int[1]+FP[65536]".
    if (type != node.Type && dump.find("[]") == std::string::npos) out += "+" + dump;
  }
  if (node.Type != Type::Dictionary && !node.Dict.Values.empty()) out += "+children";
  return out;
}

std::string Dump(const std::vector<ConfigurationValue>& nodes) {
  std::string out;
  for (const auto& node : nodes) out += (out.empty() ? "" : " ") + Dump(node);
  return out;
}

std::vector<ConfigurationValue> Import(const char* document) {
  std::vector<ConfigurationValue> nodes;
  // ordered_json keeps members in the order of the text, where the library's plain json type would
  // sort them by key; the case with zeta before alpha depends on it.
  ConfigurationSettingsTools::Parse(nlohmann::ordered_json::parse(document), nodes);
  return nodes;
}

struct ImportCase {
  const char* why;
  const char* document;
  const char* tree;
};

TEST(ConfigurationImporter, EachMemberBecomesANodeOfTheKindItsFirstElementDecides) {
  // Fractions are narrowed to single precision, multiplied by 65536 and truncated. Near 64.3 a
  // float moves in steps of half a raw unit, so 4213964.8 becomes 4213965; near 512.1 the step is
  // 4 raw units, so 33560985.6 becomes 33560984. Truncating toward zero also makes -0.1 into
  // -6553, where rounding down would give -6554.
  const ImportCase cases[] = {
      {"a COMMENT member leaves no trace; fractions truncate toward zero",
       R"({"COMMENT": "tuning", "speed": [1.0, 1.2, 1.5]})", "speed:FP[65536,78643,98304]"},
      {"0.1 is raw 6553, not the rounded 6554; negatives truncate toward zero", R"({"range": [0.1, -0.1]})",
       "range:FP[6553,-6553]"},
      {"through single precision: 64.3 is one above the exact decimal, 512.1 one below", R"({"range": [64.3, 512.1]})",
       "range:FP[4213965,33560984]"},
      {"an exponent makes a number fractional", R"({"range": [1e2, 2.5e-1]})", "range:FP[6553600,16384]"},
      {"integers and booleans", R"({"cost": [100, 120], "flag": [true]})", "cost:Int[100,120] flag:Bool[true]"},
      {"the 16-bit bounds", R"({"cost": [-32768, 32767]})", "cost:Int[-32768,32767]"},
      {"a damage-type name", R"({"damage": ["Magic"]})", "damage:DamageType[1]"},
      {"ability-type names", R"({"ability": ["Skill", "BasicAttack"]})", "ability:AbilityType[2,1]"},
      {"True is a damage type; a decimal number is one too", R"({"damage": ["True", "1"]})", "damage:DamageType[2,1]"},
      {"names match in exact case only", R"({"names": ["magic", "tower"]})", "names:String[magic,tower]"},
      {"an empty array makes no node", R"({"speed": [], "cost": [1]})", "cost:Int[1]"},
      {"plain values make childless Dictionary nodes", R"({"n": 5, "s": "x", "b": true, "z": null})",
       "n:{} s:{} b:{} z:{}"},
      {"an array led by null, an array or an object has no payload, whatever follows",
       R"({"a": [null, 1], "b": [[1], 2], "c": [{"x": [1]}]})", "a:{} b:{} c:{}"},
      {"objects nest, with COMMENT skipped at every depth", R"({"a": {"COMMENT": {"x": [1]}, "b": [1]}, "c": {}})",
       "a:{b:Int[1]} c:{}"},
      {"members keep their document order", R"({"zeta": [1], "alpha": [2]})", "zeta:Int[1] alpha:Int[2]"},
      {"COMMENT is case-sensitive", R"({"Comment": ["kept"]})", "Comment:String[kept]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(Import(c.document)), c.tree) << c.why;
}

struct RefusedCase {
  const char* why;
  const char* document;
  std::vector<std::string> keys;  // the logged keys, innermost first
  const char* path;
  const char* reason;
};

TEST(ConfigurationImporter, ARefusedMemberIsLoggedForItselfAndEveryEnclosingMember) {
  // In each case the path points at the element that was refused, counted from 0, while the keys
  // name members only. 1.5e14 fails as a fixed-point number because 1.5e14 times 65536 is about
  // 9.83e18, more than a signed 64-bit integer holds.
  const RefusedCase cases[] = {
      {"an integer in a fractional array",
       R"({"speed": [1.0, 2]})",
       {"speed"},
       ".speed[1]",
       "expected a number with a fraction like the first element"},
      {"a fraction in an integer array",
       R"({"cost": [100, 120.5]})",
       {"cost"},
       ".cost[1]",
       "expected an integer like the first element"},
      {"an integer beyond 16 bits is refused, not wrapped to -25536",
       R"({"cost": [40000]})",
       {"cost"},
       ".cost[0]",
       "integer 40000 outside the 16-bit range -32768..32767"},
      {"an integer below 16 bits",
       R"({"cost": [1, -32769]})",
       {"cost"},
       ".cost[1]",
       "integer -32769 outside the 16-bit range -32768..32767"},
      {"a first integer beyond 32 bits",
       R"({"cost": [5000000000]})",
       {"cost"},
       ".cost[0]",
       "integer 5000000000 outside the 16-bit range -32768..32767"},
      {"a non-boolean in a boolean array",
       R"({"flag": [true, 0]})",
       {"flag"},
       ".flag[1]",
       "expected true or false like the first element"},
      {"null in a string array",
       R"({"damage": ["Magic", null]})",
       {"damage"},
       ".damage[1]",
       "expected a string like the first element"},
      {"a damage type and a plain string would leave holes in both",
       R"({"names": ["Physical", "tower"]})",
       {"names"},
       ".names[1]",
       "mixed kinds: 'tower' is String, the first element DamageType"},
      {"an ability type after a plain string",
       R"({"names": ["tower", "Skill"]})",
       {"names"},
       ".names[1]",
       "mixed kinds: 'Skill' is AbilityType, the first element String"},
      {"a number beyond the fixed-point range",
       R"({"range": [1.0, 1.5e14]})",
       {"range"},
       ".range[1]",
       "too large for fixed point"},
      {"a nested failure, innermost first",
       R"({"root": {"COMMENT": "x", "levels": {"damage": [1, 1.5]}}})",
       {"damage", "levels", "root"},
       ".root.levels.damage[1]",
       "expected an integer like the first element"},
  };
  for (const auto& c : cases) {
    // Created before the parse and anew for each case, so that it collects the lines of this
    // document alone.
    lockstep::LogCapture log;
    std::vector<ConfigurationValue> nodes;
    try {
      ConfigurationSettingsTools::Parse(nlohmann::ordered_json::parse(c.document), nodes);
      // Reached only when Parse returns without throwing. The failure is recorded, and the loop
      // moves on because there is no exception or log to compare.
      ADD_FAILURE() << c.why << ": imported";
      continue;
    } catch (const ConfigurationParseError& error) {
      EXPECT_EQ(error.what(), std::string(c.reason)) << c.why;
      EXPECT_EQ(error.Key, c.keys.front()) << c.why;
      std::string path;
      // The segments bring their own dots and brackets, so joining them without a separator gives
      // the full path, such as .root.levels.damage[1].
      for (const auto& segment : error.Path) path += segment;
      EXPECT_EQ(path, c.path) << c.why;
    }
    std::vector<std::string> logged;
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.Severity, lockstep::LogSeverity::Error) << c.why;
      logged.push_back(line.Text);
    }
    std::vector<std::string> expected;
    // One line is expected per enclosing member, from the inside out: a failure in damage logs
    // damage, then levels, then root. A member that merely precedes the failure logs nothing.
    for (const auto& key : c.keys) expected.push_back("Parse error on item with key " + key);
    EXPECT_EQ(logged, expected) << c.why;
  }
}

TEST(ConfigurationImporter, NodesBeforeAFailureStayInTheListBeingFilled) {
  lockstep::LogCapture log;
  std::vector<ConfigurationValue> nodes;
  EXPECT_THROW(ConfigurationSettingsTools::Parse(
                   nlohmann::ordered_json::parse(R"({"a": [1], "b": {"c": [2]}, "d": [true, 1], "e": [3]})"), nodes),
               ConfigurationParseError);
  // The nodes a and b were complete when d failed on its second element. The half-read d leaves no
  // node, and e is not reached, so a caller that catches the exception is left with a partly
  // filled list.
  EXPECT_EQ(Dump(nodes), "a:Int[1] b:{c:Int[2]}");
}

// Wraps the asset text in the assets array of a document called bad.json. The text may hold
// several objects separated by commas; the first one is $.assets[0] in error paths.
ContentLoadResult LoadOne(const std::string& asset) {
  lockstep::LogCapture log;
  return LoadContentDocuments({{"bad.json", R"({"assets": [)" + asset + "]}"}});
}

TEST(ConfigurationImporter, ContentDocumentsCarryConfigurationAssets) {
  const auto content = LoadOne(R"({"kind": "ConfigurationSettings", "name": "units/goblin",
      "Value": {"COMMENT": "a goblin", "health": [100, 150], "attack": {"damage": ["Magic"]}}},
    {"kind": "MetagameConfigurationSettings", "name": "cards/goblin",
      "Value": {"rarity": ["common"]}, "statsPerLevel": {"hp": [1.5]}, "perks": {}})");
  ASSERT_TRUE(content.Ok()) << content.Errors.front();

  const auto* goblin =
      content.Assets.Get<ConfigurationSettings>(AssetRefConfigurationSettings{AssetIdOfName("units/goblin")});
  ASSERT_NE(goblin, nullptr);
  EXPECT_EQ(goblin->Value.Type, Type::Dictionary);
  // The asset's own node has an empty key, hence the leading colon. Through the loader attack
  // comes before health although the text has them the other way round, unlike a direct Parse,
  // which keeps document order.
  EXPECT_EQ(Dump(goblin->Value), ":{attack:{damage:DamageType[1]} health:Int[100,150]}");
  FixedPoint health;
  // Asking for 2 yields 150, the last of the two values, and an Int payload is handed out as a
  // fixed-point number.
  ASSERT_TRUE(goblin->Value.TryGetValue("health", 2, health));
  EXPECT_EQ(health, FixedPoint::FromInt(150));

  const auto* card = content.Assets.Get<MetagameConfigurationSettings>(AssetIdOfName("cards/goblin"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(Dump(card->Value), ":{rarity:String[common]}");
  // The card's lists have no enclosing node, so their dump starts at the first member. An empty
  // object, as for perks, and a field left out, as for skill1PerLevel, both give an empty list.
  EXPECT_EQ(Dump(card->statsPerLevel), "hp:FP[98304]");
  EXPECT_TRUE(card->perks.empty());
  EXPECT_TRUE(card->skill1PerLevel.empty());
}

struct RefusedAssetCase {
  const char* why;
  const char* asset;
  const char* error;
};

TEST(ConfigurationImporter, ARefusedDocumentRefusesTheContentWithItsFileAndPath) {
  // A parser failure reads as file, path from the document root, innermost key, then the parser's
  // reason. The last two cases are turned down outside the parser's element checks, so their
  // messages carry no key part.
  const RefusedAssetCase cases[] = {
      {"an integer beyond 16 bits", R"({"kind": "ConfigurationSettings", "name": "a", "Value": {"cost": [1, 40000]}})",
       "bad.json: $.assets[0].Value.cost[1]: Parse error on item with key cost: integer 40000 outside the 16-bit range "
       "-32768..32767"},
      {"mixed strings, nested",
       R"({"kind": "ConfigurationSettings", "name": "a", "Value": {"a": {"b": ["Magic", "tower"]}}})",
       "bad.json: $.assets[0].Value.a.b[1]: Parse error on item with key b: mixed kinds: 'tower' is String, the first "
       "element DamageType"},
      {"a card list", R"({"kind": "MetagameConfigurationSettings", "name": "a", "skill1PerLevel": {"x": [1.0, 1]}})",
       "bad.json: $.assets[0].skill1PerLevel.x[1]: Parse error on item with key x: expected a number with a fraction "
       "like "
       "the first element"},
      {"a document that is not an object", R"({"kind": "ConfigurationSettings", "name": "a", "Value": [1]})",
       "bad.json: $.assets[0].Value: expected an object"},
      {"an unknown field", R"({"kind": "ConfigurationSettings", "name": "a", "Values": {}})",
       "bad.json: $.assets[0].Values: unknown field 'Values'"},
  };
  for (const auto& c : cases) {
    const auto result = LoadOne(c.asset);
    EXPECT_EQ(result.Assets.Count(), 0u) << c.why;
    // Exactly one error per document, even when the failure is nested and the parser logs a line
    // for each enclosing member. This has to be an ASSERT, since front() on an empty list is
    // undefined.
    ASSERT_EQ(result.Errors.size(), 1u) << c.why;
    EXPECT_EQ(result.Errors.front(), c.error) << c.why;
  }
}

}  // namespace
}  // namespace sim::authoring
