#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim::authoring {
namespace {

// The member a perk configuration's text names, or -1 for none.
std::int32_t PerkNumber(std::string_view name) {
  for (const auto& member : EnumMembersOf(static_cast<const EPerkType*>(nullptr))) {
    if (name == member.Name) return static_cast<std::int32_t>(member.Value);
  }
  return -1;
}

TEST(PerkType, MembersRunFromZeroWithoutGapsOrRepeats) {
  const auto members = EnumMembersOf(static_cast<const EPerkType*>(nullptr));
  ASSERT_EQ(members.size(), 61u);
  std::set<std::string> names;
  std::set<std::int64_t> numbers;
  for (const auto& member : members) {
    names.insert(member.Name);
    numbers.insert(static_cast<std::int64_t>(member.Value));
    EXPECT_FALSE(member.Flags) << member.Name;
  }
  EXPECT_EQ(names.size(), members.size());
  EXPECT_EQ(numbers.size(), members.size());
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 60);

  const struct {
    const char* name;
    std::int32_t number;
  } cases[] = {
      {"Tower_All_Increase_Melee_Damage", 0}, {"Increase_Units_MeleeDamage", 7},
      {"Tower_Archer_Increase_Range", 15},    {"Tower_Archer_Increase_Attack_Speed", 26},
      {"Decrease_Creep_Magic_Resistance", 60},
      // Member names are exact: another case or a sprite-set name is no member.
      {"tower_all_increase_melee_damage", -1}, {"meleeDamage", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PerkNumber(c.name), c.number) << c.name;
}

// A card's perks are authored as texts under "perkType"; they stay texts in the tree (no other
// member set claims them) and read back as members by name.
TEST(PerkType, TheArcherCardsPerksNameMembersInContent) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok()) << (content.Errors.empty() ? "" : content.Errors.front());
  const auto* card = content.Assets.Get<MetagameConfigurationSettings>(AssetIdOfName("towers/archer/card"));
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->perks.size(), 1u);
  const auto& perks = card->perks.front();
  ASSERT_EQ(perks.Type, ConfigurationValueType::Dictionary);
  ASSERT_EQ(perks.Dict.Values.size(), 2u);

  const struct {
    const char* key;
    std::int32_t number;
    std::int16_t percentage;
  } expected[] = {{"perk1", 15, 10}, {"perk2", 26, 15}};
  for (std::size_t i = 0; i < 2; ++i) {
    const ConfigurationValue& perk = perks.Dict.Values[i];
    EXPECT_EQ(perk.Key, expected[i].key);
    std::string_view type;
    ASSERT_TRUE(perk.TryGetValue("perkType", 1, type)) << perk.Key;
    EXPECT_EQ(PerkNumber(type), expected[i].number) << type;
    std::int16_t percentage = 0;
    ASSERT_TRUE(perk.TryGetValue("perkPercentage", 1, percentage));
    EXPECT_EQ(percentage, expected[i].percentage);
  }
}

}  // namespace
}  // namespace sim::authoring
