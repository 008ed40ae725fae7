/*
 * Builds small configuration trees in memory and reads them back through the typed look-ups of
 * ConfigurationValue. The helpers make nodes of one kind each, SampleTree joins them under a root,
 * and LookUp turns a typed read into an optional integer so that one table can cover the kinds of
 * value. The later tests call the look-ups directly for strings, child nodes and non-dictionary
 * nodes, and end with the way a component applies what it finds. Two rules run through them: a
 * node's Type decides what may be read from it, and a failed look-up clears the caller's out
 * value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/units/ConfigurationValue.h"

namespace sim {
namespace {

using lockstep::FixedPoint;
using Type = ConfigurationValueType;

// Fills no payload: the caller must fill the one that belongs to the type, because look-ups go by
// Type and not by which payload holds values.
ConfigurationValue Node(std::string key, Type type) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = type;
  return node;
}

// Whole numbers still make a fractional node here: 5 is stored as 5.0 with Type FP, which is why
// "goldReward" cannot be read as a 16-bit value while "livesPenalty", made by Ints, can.
ConfigurationValue Fixed(std::string key, std::vector<std::int64_t> whole) {
  auto node = Node(std::move(key), Type::FP);
  for (auto value : whole) node.FP.Values.push_back(FixedPoint::FromInt(value));
  return node;
}

// Values are stored signed, so an unsigned value above 32767 has to be given as its negative
// counterpart: 40000 is written as 40000 - 65536 = -25536.
ConfigurationValue Ints(std::string key, std::vector<std::int16_t> values) {
  auto node = Node(std::move(key), Type::Int);
  node.Int.Values = std::move(values);
  return node;
}

// The order of the children is kept and matters, since the first child with a matching key is the
// one a look-up uses.
ConfigurationValue Dictionary(std::string key, std::vector<ConfigurationValue> children) {
  auto node = Node(std::move(key), Type::Dictionary);
  node.Dict.Values = std::move(children);
  return node;
}

// The tree the look-up tables read.
ConfigurationValue SampleTree() {
  auto flags = Node("flags", Type::Bool);
  flags.Bool.Values = {true, false};
  auto damage = Node("damage", Type::DamageType);
  damage.DamageType.Values = {EDamageType::Magic, EDamageType::True};
  auto ability = Node("ability", Type::AbilityType);
  ability.AbilityType.Values = {EAbilityType::Skill, EAbilityType::PassiveSkill};
  auto names = Node("names", Type::String);
  names.StringType.Values = {"archer", "knight"};
  return Dictionary("", {
                            Fixed("health", {100, 150, 200}),
                            Ints("speed", {1, 2}),
                            Fixed("goldReward", {5}),
                            Ints("livesPenalty", {5}),
                            Ints("wide", {-25536}),
                            flags,
                            damage,
                            ability,
                            names,
                            Fixed("empty", {}),
                            Ints("emptyInt", {}),
                            Fixed("dup", {1}),
                            Ints("dup", {2}),
                            Dictionary("hero", {Fixed("armor", {3})}),
                        });
}

// Picks the overload through the type of the out value; Fixed and Looped share that type and
// differ in the method called.
enum class Read { Fixed, Looped, Signed, Unsigned, Flag, Damage, Ability };

// The found value as an integer (raw for fixed point); nullopt when not found. A failed look-up
// must reset its out value, whatever the caller had in it.
std::optional<std::int64_t> LookUp(const ConfigurationValue& node, Read read, std::string_view key,
                                   std::int32_t level) {
  bool found = false;
  std::int64_t value = 0;
  bool reset = true;
  switch (read) {
    case Read::Fixed:
    case Read::Looped: {
      // Here and in the other cases the out value starts at something other than what a failed
      // look-up must leave, so a look-up that returns false without writing to it is noticed.
      FixedPoint out = FixedPoint::FromInt(-9);
      // Both methods read the same nodes; they part only on levels outside the array, where one
      // clamps and the other wraps round.
      found = read == Read::Fixed ? node.TryGetValue(key, level, out) : node.TryGetValueLoop(key, level, out);
      value = out.Raw;
      break;
    }
    case Read::Signed: {
      std::int16_t out = -9;
      found = node.TryGetValue(key, level, out);
      value = out;
      break;
    }
    case Read::Unsigned: {
      std::uint16_t out = 9;
      found = node.TryGetValue(key, level, out);
      value = out;
      break;
    }
    case Read::Flag: {
      // Starts at true because false is the value a failed look-up has to leave.
      bool out = true;
      found = node.TryGetValue(key, level, out);
      value = out ? 1 : 0;
      break;
    }
    case Read::Damage: {
      EDamageType out = EDamageType::True;
      found = node.TryGetValue(key, level, out);
      // The enumerator's number stands for the value, so after a failure the check below expects
      // the enumerator numbered 0.
      value = static_cast<std::int64_t>(out);
      break;
    }
    case Read::Ability: {
      EAbilityType out = EAbilityType::PassiveSkill;
      found = node.TryGetValue(key, level, out);
      value = static_cast<std::int64_t>(out);
      break;
    }
  }
  // Checked on failure only, since a found value may be anything. It comes before the return of
  // nullopt, which would otherwise hide what was left in the out value.
  if (!found) reset = value == 0;
  EXPECT_TRUE(reset) << key << ": a failed look-up leaves the out value " << value;
  if (!found) return std::nullopt;
  return value;
}

// Gives expectations in the form LookUp returns for fixed point: Raw(2) is the raw number of 2.0,
// not 2.
constexpr std::int64_t Raw(std::int64_t whole) { return FixedPoint::FromInt(whole).Raw; }

// One row of the table. The expected value has the form LookUp returns: raw for fixed point, 0 or
// 1 for booleans, the enumerator's number for enums, and nullopt where the look-up must fail.
struct LookUpCase {
  const char* why;
  Read read;
  const char* key;
  std::int32_t level;
  std::optional<std::int64_t> expected;
};

// Levels count from 1, so the index is level - 1. The clamped read limits it to the array: level 7
// of "health" gives 6, limited to 2, which is 200. The looped read takes the remainder by the
// size: level 4 gives 3 % 3 = 0 and reads 100, level 6 gives 5 % 3 = 2 and reads 200. In C++ the
// remainder keeps the sign, so level 0 gives -1 % 3 = -1, which must end at the first value and
// not before the array.
TEST(ConfigurationValue, LevelLookUpsClampToTheArrayAndAcceptOnlyTheirKinds) {
  const LookUpCase cases[] = {
      {"level 1 reads the first value", Read::Fixed, "health", 1, Raw(100)},
      {"level 3 reads the third", Read::Fixed, "health", 3, Raw(200)},
      {"levels past the array keep the last value", Read::Fixed, "health", 7, Raw(200)},
      {"level 0 reads the first value", Read::Fixed, "health", 0, Raw(100)},
      {"the lowest level does not overflow the index", Read::Fixed, "health", std::numeric_limits<std::int32_t>::min(),
       Raw(100)},
      {"an integer node reads as fixed point", Read::Fixed, "speed", 2, Raw(2)},
      {"a fractional node is no 16-bit value", Read::Unsigned, "goldReward", 1, std::nullopt},
      {"an integer node is", Read::Unsigned, "livesPenalty", 1, 5},
      {"the 16 bits read unsigned", Read::Unsigned, "wide", 1, 40000},
      {"and signed", Read::Signed, "wide", 1, -25536},
      {"an empty integer array gives 0 and is found", Read::Unsigned, "emptyInt", 4, 0},
      {"an empty array gives the default and is found", Read::Fixed, "empty", 2, 0},
      {"booleans by level", Read::Flag, "flags", 2, 0},
      {"booleans past the array", Read::Flag, "flags", 9, 0},
      {"booleans from the start", Read::Flag, "flags", 1, 1},
      {"a boolean look-up refuses integers", Read::Flag, "speed", 1, std::nullopt},
      {"a fixed-point look-up refuses booleans", Read::Fixed, "flags", 1, std::nullopt},
      {"damage types", Read::Damage, "damage", 5, static_cast<std::int64_t>(EDamageType::True)},
      {"ability types", Read::Ability, "ability", 1, static_cast<std::int64_t>(EAbilityType::Skill)},
      {"an ability look-up refuses damage types", Read::Ability, "damage", 1, std::nullopt},
      {"a missing key", Read::Fixed, "regenPerSecond", 1, std::nullopt},
      {"keys of nested nodes are not found from the root", Read::Fixed, "armor", 1, std::nullopt},
      {"keys match exactly", Read::Fixed, "Health", 1, std::nullopt},
      {"the first child of a key decides", Read::Fixed, "dup", 1, Raw(1)},
      {"even when a later child of that key has the kind", Read::Signed, "dup", 1, std::nullopt},
      {"a Dictionary child holds no value", Read::Fixed, "hero", 1, std::nullopt},
      {"looped levels start like clamped ones", Read::Looped, "health", 1, Raw(100)},
      {"looped levels repeat past the array", Read::Looped, "health", 4, Raw(100)},
      {"looped levels repeat cyclically", Read::Looped, "health", 6, Raw(200)},
      {"a looped level 0 has a negative remainder and reads the first", Read::Looped, "health", 0, Raw(100)},
      {"so does a negative level", Read::Looped, "health", -1, Raw(100)},
      {"integer nodes loop as fixed point", Read::Looped, "speed", 3, Raw(1)},
      {"a looped empty array gives the default", Read::Looped, "empty", 5, 0},
      {"a looped look-up refuses booleans", Read::Looped, "flags", 1, std::nullopt},
  };
  const auto tree = SampleTree();
  for (const auto& c : cases) EXPECT_EQ(LookUp(tree, c.read, c.key, c.level), c.expected) << c.why;
}

TEST(ConfigurationValue, EveryLookUpFailsOnANodeThatIsNotADictionary) {
  // A value node with children left in its unused payload: only Type counts.
  auto node = Fixed("health", {100});
  // This child would satisfy the look-ups below with the value 1 if they searched the children
  // without checking Type first.
  node.Dict.Values.push_back(Fixed("health", {1}));
  for (Read read : {Read::Fixed, Read::Looped}) EXPECT_EQ(LookUp(node, read, "health", 1), std::nullopt);
  // The pointers start at a real node, so finding them null afterwards shows that the failed call
  // cleared them.
  const IConfiguration* child = &node;
  EXPECT_FALSE(node.TryGetValue("health", child));
  EXPECT_EQ(child, nullptr);
  const ConfigurationValue* array = &node;
  EXPECT_FALSE(node.TryGetArray("health", array));
  EXPECT_EQ(array, nullptr);
  std::span<const std::string> values;
  EXPECT_FALSE(node.TryGetStringArray("health", values));
}

// Level 5 of two names is clamped to the last one. The failing reads reuse variables that still
// hold earlier results, so an empty view shows a reset and not an untouched start value.
TEST(ConfigurationValue, StringsReadByLevelOrAsTheWholeArray) {
  const auto tree = SampleTree();
  std::string_view text;
  ASSERT_TRUE(tree.TryGetValue("names", 1, text));
  EXPECT_EQ(text, "archer");
  ASSERT_TRUE(tree.TryGetValue("names", 5, text));
  EXPECT_EQ(text, "knight");
  EXPECT_FALSE(tree.TryGetValue("damage", 1, text)) << "damage types are no strings";
  EXPECT_TRUE(text.empty());

  std::span<const std::string> names;
  // Read through the interface, which is how configuring code such as Configure below sees a tree.
  const IConfiguration& configuration = tree;
  ASSERT_TRUE(configuration.TryGetStringArray("names", names));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], "knight");
  EXPECT_FALSE(configuration.TryGetStringArray("speed", names));
  EXPECT_TRUE(names.empty());
}

// A child look-up hands out a node inside the tree and checks the key only, so a Dictionary and a
// value array are both returned; the kind is checked when a value is read from the node.
TEST(ConfigurationValue, ChildLookUpsReturnTheNodeOfAnyKind) {
  const auto tree = SampleTree();
  const IConfiguration& configuration = tree;

  const IConfiguration* hero = nullptr;
  ASSERT_TRUE(configuration.TryGetValue("hero", hero));
  FixedPoint armor;
  ASSERT_TRUE(hero->TryGetValue("armor", 1, armor)) << "the child is looked up in like the root";
  EXPECT_EQ(armor, FixedPoint::FromInt(3));

  const IConfiguration* byFixedString = nullptr;
  ASSERT_TRUE(configuration.TryGetValue(Utf8String24::FromString("hero"), byFixedString));
  // Equal pointers mean both key types lead to the same node in the tree, not to two equal ones.
  EXPECT_EQ(byFixedString, hero);
  // The pointer still holds "hero" from the call before, so the null below comes from this
  // failure.
  EXPECT_FALSE(configuration.TryGetValue(Utf8String24::FromString("her"), byFixedString)) << "no prefix match";
  EXPECT_EQ(byFixedString, nullptr);

  const ConfigurationValue* health = nullptr;
  ASSERT_TRUE(tree.TryGetArray("health", health));
  EXPECT_EQ(health->Type, ConfigurationValueType::FP);
  const ConfigurationValue* first = nullptr;
  // Two children are named "dup", first a fixed-point node and then an integer one, so the Type
  // tells which was returned.
  ASSERT_TRUE(tree.Dict.TryGetValue("dup", first));
  EXPECT_EQ(first->Type, ConfigurationValueType::FP) << "the first of two children with one key";
  EXPECT_FALSE(tree.Dict.TryGetValue("nowhere", first));
  EXPECT_EQ(first, nullptr);
}

// What a component's Configure does with the look-ups: it assigns only what is found.
struct GoldTuning {
  std::uint16_t GoldReward = 12;
  FixedPoint Speed = FixedPoint::FromInt(4);
};

// Reads into locals first because a failed look-up overwrites its out value: passing
// tuning.GoldReward directly would turn the default 12 into 0 when the key is missing or of
// another kind.
void Configure(const IConfiguration& configuration, std::int32_t level, GoldTuning& tuning) {
  std::uint16_t gold = 0;
  if (configuration.TryGetValue("goldReward", level, gold)) tuning.GoldReward = gold;
  FixedPoint speed;
  if (configuration.TryGetValue("speed", level, speed)) tuning.Speed = speed;
}

TEST(ConfigurationValue, AMissingOrOtherKindKeyLeavesTheAuthoredDefault) {
  GoldTuning fractionalGold;
  Configure(Dictionary("", {Fixed("goldReward", {5})}), 1, fractionalGold);
  EXPECT_EQ(fractionalGold.GoldReward, 12) << "[5.0] is a fractional node: the settings' reward stays";
  EXPECT_EQ(fractionalGold.Speed, FixedPoint::FromInt(4)) << "no speed key";

  // At level 2 the single reward [5] is clamped to its only value, while "speed" reads its second.
  GoldTuning integerGold;
  Configure(Dictionary("", {Ints("goldReward", {5}), Ints("speed", {1, 2})}), 2, integerGold);
  EXPECT_EQ(integerGold.GoldReward, 5);
  EXPECT_EQ(integerGold.Speed, FixedPoint::FromInt(2)) << "[1, 2] read as 1.0 and 2.0";
}

}  // namespace
}  // namespace sim
