/*
 * Checks the card shown in the menus and the catalogue behind it: how a level picks rank texts and
 * skills, when a card can level up, and how text keys, icons, colours and portraits are found.
 * Many tests build cards by hand over the fixture's single settings object, so a change to it
 * shows in a card already made. Two tests load the shipped content instead and therefore also fail
 * when the data is wrong. The portrait test sets a shared content pointer and must clear it before
 * its catalogue goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "client/cards/MetagameCard.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameCard;
using Rank = MetagameCard::CardRank;
using Stat = MetagameCard::CustomStat::StatType;
using sim::ConfigurationValue;
using sim::ConfigurationValueType;

// A leaf whose values are a list of texts; for ranks, the position in that list stands for the
// level.
ConfigurationValue Texts(std::string key, std::vector<std::string> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::String;
  node.StringType.Values = std::move(values);
  return node;
}
ConfigurationValue Dict(std::string key, std::vector<ConfigurationValue> children) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Dict.Values = std::move(children);
  return node;
}
// A node standing for one skill or perk entry: a dictionary with one named child.
ConfigurationValue Entry(const std::string& name) { return Dict(name, {Texts(name, {name})}); }
// Joins the keys of all lists in order, each followed by a space, which is why the expected
// strings end in one.
std::string Names(const std::vector<MetagameCard::ConfigurationValues>& lists) {
  std::string text;
  for (const auto& list : lists) {
    for (const auto& value : list) text += value.Key + " ";
  }
  return text;
}

class MetagameCardTest : public enginetest::EngineFixture {
 protected:
  // The card holds a pointer to the fixture's settings, not a copy, so tests can edit `settings`
  // after creating the card.
  MetagameCard Card(std::int32_t startLevel) {
    MetagameCard card;
    card.metagameConfigurationSettings = &settings;
    backend::CardReferenceData entry;
    entry.startLevel = startLevel;
    card.cardReference = entry;
    return card;
  }
  sim::MetagameConfigurationSettings settings;
};

TEST_F(MetagameCardTest, TheShownLevelIsRaisedToTheStartLevelAndPicksTheRankText) {
  // One entry holds the rank texts of all levels, and the shown level minus one is the index into
  // them. `COST` stands first so that the rank has to be found by its key and not by its place.
  settings.statsPerLevel = {Dict("stats", {Texts("COST", {"1"}),
                                           Texts("CARD_RANK", {"D", "C+", "U", "max", "EX", "Max", "U+", "S"})})};
  struct Case {
    const char* why;
    std::uint8_t level;
    std::int32_t start;
    Rank before;
    Rank after;
  };
  // Where a change is expected, the rank before differs from the rank after. Where the rank must
  // stay, it starts as something other than D, so a reset to the first rank would be noticed. In
  // the first row the start level lifts 1 to 3, the third text is "U", and that reads as EX, just
  // as "EX" itself does.
  const Case cases[] = {
      {"level 1 below a start level of 3 reads the third text", 1, 3, Rank::D, Rank::EX},
      {"level 2 at start level 1", 2, 1, Rank::D, Rank::C_PLUS},
      {"\"max\" in lower case matches nothing", 4, 1, Rank::S, Rank::S},
      {"\"EX\"", 5, 1, Rank::D, Rank::EX},
      {"\"Max\"", 6, 1, Rank::D, Rank::MAX},
      {"\"U+\"", 7, 1, Rank::D, Rank::EX_PLUS},
      {"a level past the texts keeps the rank", 9, 1, Rank::B, Rank::B},
      {"level 0 and no start level keeps the rank", 0, 0, Rank::A, Rank::A},
  };
  for (const Case& c : cases) {
    MetagameCard card = Card(c.start);
    card._cardsSave.Level = c.level;
    card.currentCardRank = c.before;
    card.RefreshCurrentRank();
    EXPECT_EQ(card.currentCardRank, c.after) << c.why;
    // The larger of the two levels wins: 1 with a start level of 3 gives 3, and 7 with a start
    // level of 1 stays 7.
    EXPECT_EQ(card.GetMinLevel(c.level), std::max<std::int32_t>(c.level, c.start)) << c.why;
  }
}

TEST_F(MetagameCardTest, LevelUpNeedsTheCopiesAndStopsAtEightWithoutAdminSettings) {
  struct Case {
    std::uint8_t level;
    std::int32_t copies, needed;
    bool canLevelUp, maxxed;
  };
  // Ten of ten copies are enough and nine are not, while a need of zero is met by zero copies.
  // From level 8 on, even 50 copies do not help.
  const Case cases[] = {
      {7, 10, 10, true, false}, {7, 9, 10, false, false}, {8, 50, 10, false, true},
      {9, 50, 10, false, true}, {1, 0, 0, true, false},
  };
  // The table is written around this limit, so a different maximum stops the test here.
  ASSERT_EQ(MetagameCard::MaxCardLevel(), 8);
  for (const Case& c : cases) {
    MetagameCard card = Card(1);
    card._cardsSave.Level = c.level;
    card._cardsSave.Experience = c.copies;
    card._cardsSave.requiredUpgradeExperience = c.needed;
    // The braces turn the 8-bit level into an int; streamed as it is, it would print as a
    // character.
    EXPECT_EQ(card.GetCanLevelUp(), c.canLevelUp) << int{c.level} << " with " << c.copies << "/" << c.needed;
    EXPECT_EQ(card.GetIsMaxxed(), c.maxxed) << int{c.level};
  }
}

TEST_F(MetagameCardTest, SkillsTakeSkillOneAtTheLevelAndTheLegendarySkillByItsCount) {
  // Skill one is indexed by the level itself, counting from zero, so level 1 gives "one@1". Skill
  // two gives its first entry whatever the level, which is why "two@1" never turns up.
  settings.skill1PerLevel = {Entry("one@0"), Entry("one@1"), Entry("one@2")};
  settings.skill2PerLevel = {Entry("two@0"), Entry("two@1")};
  MetagameCard card = Card(1);
  EXPECT_FALSE(card.GetHasPerks());
  EXPECT_EQ(Names(card.GetConfigurationSkills(1)), "one@1 two@0 ");
  settings.LegendarySkillPerLevel = {Entry("legend@0")};
  EXPECT_EQ(Names(card.GetConfigurationSkills(2)), "one@2 two@0 legend@0 ") << "a single legendary entry at every level";
  // With more than one entry the legendary list is indexed by the level as well, so level 2 now
  // gives "legend@2" where the single entry gave "legend@0".
  settings.LegendarySkillPerLevel = {Entry("legend@0"), Entry("legend@1"), Entry("legend@2")};
  EXPECT_EQ(Names(card.GetConfigurationSkills(2)), "one@2 two@0 legend@2 ");
  EXPECT_EQ(Names(card.GetConfigurationSkills(7)), "two@0 ") << "levels past skill one's and the legendary list add nothing";
  EXPECT_TRUE(card.GetHasSkills());
  // The legendary list alone turned this true, as `settings.perks` is still empty. It therefore
  // does not promise that `GetPerks` returns a list.
  EXPECT_TRUE(card.GetHasPerks());

  EXPECT_EQ(card.GetPerks(), nullptr) << "no perks, never built";
  // Two perks are set, but only the first one appears in the list. That list is then kept, so it
  // can outlast the perks it was built from.
  settings.perks = {Entry("perk@0"), Entry("perk@1")};
  ASSERT_NE(card.GetPerks(), nullptr);
  EXPECT_EQ(Names(*card.GetPerks()), "perk@0 ");
  settings.perks.clear();
  ASSERT_NE(card.GetPerks(), nullptr);
  EXPECT_EQ(Names(*card.GetPerks()), "perk@0 ") << "no perks: the list as last built";
}

TEST_F(MetagameCardTest, LockingClearsTheAcknowledgementAndResetKeepsTheLocalFields) {
  MetagameCard card = Card(1);
  card.SetAcknowledged(true);
  // Locking drops the acknowledgement, but neither unlocking nor acknowledging changes the other
  // flag.
  card.SetLocked(true);
  EXPECT_FALSE(card.GetAcknowledge());
  card.SetAcknowledged(true);
  EXPECT_TRUE(card.locked) << "acknowledging does not unlock";
  card.SetLocked(false);
  EXPECT_TRUE(card.GetAcknowledge()) << "unlocking keeps the flag";

  auto& save = card._cardsSave;
  // Each field starts with a value that a reset could clear, so the comparison shows exactly what
  // survives: the 7, "Archer" and the two closing flags.
  save = {7, "id", "Archer", "reward", "ref", 4, 30, MetagameCard::CardRarity::EPIC, 20, 500, true, true};
  card.ResetCard();
  EXPECT_EQ(card.GetCardSave(), (backend::CardSave{7, "", "Archer", "", "", 0, 0, MetagameCard::CardRarity::COMMON, 0, 0, true, true}));
}

TEST_F(MetagameCardTest, KeysAreBuiltFromTheLocalisationStemAndTheRarity) {
  MetagameCard card = Card(1);
  card._localizationKey = "CARD_ARCHER";
  card._cardRarity = MetagameCard::CardRarity::LEGENDARY;
  EXPECT_EQ(card.NameKey(), "CARD_ARCHER_NAME");
  EXPECT_EQ(card.DescriptionKey(), "CARD_ARCHER_DESCRIPTION");
  EXPECT_EQ(card.SkillKey(2, "_NAME"), "CARD_ARCHER_SKILL_2_NAME");
  EXPECT_EQ(card.RarityKey(), "CARD_RARITY_LEGENDARY");
  // A rarity value without a key of its own falls back to the common key.
  card._cardRarity = static_cast<MetagameCard::CardRarity>(9);
  EXPECT_EQ(card.RarityKey(), "CARD_RARITY_COMMON");
}

TEST_F(MetagameCardTest, StatisticIconsAndRarityColoursComeFromTheCatalogue) {
  client::StatIconsConfiguration icons;
  // Several statistics share one icon type: `UNIT2_HP` and `HEAL_HP_MAX` both lead to "hp". `COST`
  // stays without a sprite because this table holds no icon for it.
  icons.configByType = {{client::StatType::Health, "hp"}, {client::StatType::Armor, "armor"},
                        {client::StatType::NumberOfUnits, "units"}, {client::StatType::Debuff, "debuff"}};
  client::MetagameCardsData data;
  data.statIcons = &icons;
  struct Case {
    Stat stat;
    std::optional<std::string> sprite;
  };
  const Case cases[] = {
      {Stat::UNIT2_HP, "hp"},    {Stat::HEAL_HP_MAX, "hp"}, {Stat::UNIT2_ARMOR, "armor"}, {Stat::Count, "units"},
      {Stat::STRIKE_COUNT, "units"}, {Stat::SLOW, "debuff"}, {Stat::COST, std::nullopt},  // no entry in the table
      {Stat::CARD_RANK, std::nullopt}, {Stat::CARD_TYPE, std::nullopt}, {static_cast<Stat>(3), std::nullopt},
  };
  for (const Case& c : cases) {
    // Starts with text in it to prove that a failed lookup empties the string and does not leave
    // the previous sprite behind.
    std::string sprite = "left over";
    EXPECT_EQ(data.GetStatInfo(c.stat, sprite), c.sprite.has_value()) << static_cast<int>(c.stat);
    EXPECT_EQ(sprite, c.sprite.value_or("")) << static_cast<int>(c.stat);
  }
  EXPECT_EQ(MetagameCard::CustomStat::Parse("UNIT_MAX_RANGE_DAMAGE"), Stat::UNIT_MAX_RANGE_DAMAGE);
  // Names are matched with their case, and an unknown one gives no value.
  EXPECT_EQ(MetagameCard::CustomStat::Parse("unit_hp"), std::nullopt);

  data.rareColor = {0, 0, 1, 1};
  data.commonColor = {1, 1, 1, 1};
  EXPECT_EQ(data.GetRarityColor(MetagameCard::CardRarity::RARE), (engine::Color{0, 0, 1, 1}));
  // A rarity outside the known ones takes the common colour.
  EXPECT_EQ(data.GetRarityColor(static_cast<MetagameCard::CardRarity>(7)), (engine::Color{1, 1, 1, 1}));
}

// The catalogue document the application ships: every card has its kind, art, key and category,
// and every configuration it names is a card configuration of the content.
TEST_F(MetagameCardTest, TheShippedCatalogueNamesLoadedConfigurations) {
  namespace fs = std::filesystem;
  const auto data = client::MetagameCardsData::FromJson(engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/MetagameCards.asset"));
  const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  // Equal sums mean that no card is missing from the three lists or counted in two of them.
  EXPECT_EQ(data.heroes.size() + data.powers.size() + data.towers.size(), data.total.size());
  ASSERT_FALSE(data.heroes.empty());
  // The lists hold pointers into `total`, so the addresses themselves can be compared.
  EXPECT_EQ(data.heroes.front(), &data.total.front());
  std::size_t configured = 0;
  for (const MetagameCard& card : data.total) {
    EXPECT_FALSE(card._localizationKey.empty()) << card.asset;
    EXPECT_FALSE(card.cardSprite.empty()) << card.asset;
    // A card may name no configuration. The others are counted, so the test cannot pass without
    // having checked at least one.
    if (card.metagameConfigurationSettingsRef.empty()) continue;
    ++configured;
    const auto* settings =
        content.Assets.Get<sim::MetagameConfigurationSettings>(sim::authoring::AssetIdOfName(card.metagameConfigurationSettingsRef));
    ASSERT_NE(settings, nullptr) << card.asset;
    MetagameCard copy = card;
    copy.metagameConfigurationSettings = settings;
    copy._cardsSave.Level = 1;
    // Starting from MAX makes sure that the D below was really read from the texts.
    copy.currentCardRank = Rank::MAX;
    copy.RefreshCurrentRank();
    EXPECT_EQ(copy.currentCardRank, Rank::D) << card.asset << ": the first rank text";
    EXPECT_FALSE(copy.GetConfigurationStats(0).empty()) << card.asset;
  }
  EXPECT_GT(configured, 0u);
  // An entry with only an asset and a category makes the whole load throw; it is not skipped.
  EXPECT_THROW((void)client::MetagameCardsData::FromJson({{"towers", {{{"asset", "towers/a"}, {"category", "Ranged"}}}}}),
               std::invalid_argument);
  // Copying the pointers as they are would leave the new lists aimed at the cards of `data`. The
  // two range checks show that they were moved over to the copy's own `total`.
  const client::MetagameCardsData copy = data;
  ASSERT_EQ(copy.towers.size(), data.towers.size());
  EXPECT_GE(copy.towers.front(), &copy.total.front()) << "a copy's lists point into its own cards";
  EXPECT_LE(copy.towers.back(), &copy.total.back());
}

// Every shipped card's name, description and the texts of the skill pages the card information
// shows are in both string tables, so no screen falls back to showing a key.
TEST_F(MetagameCardTest, BothStringTablesHoldEveryShippedCardsTexts) {
  namespace fs = std::filesystem;
  const fs::path root(BATTLE_CONTENT_DIR);
  const auto data = client::MetagameCardsData::FromJson(engine::ReadJsonFile(root / "settings/MetagameCards.asset"));
  const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    std::ifstream in(root / "localization" / table);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A table that cannot be opened also reads as empty, so this catches a missing file before a
    // long run of missing keys.
    ASSERT_FALSE(text.empty()) << table;
    // The search includes the line break and both quotes, so a key inside a longer key or within a
    // text does not count. An entry on the very first line would not be found, as no line break
    // precedes it.
    const auto has = [&](const std::string& key) { return text.find("\n\"" + key + "\" = \"") != std::string::npos; };
    for (const MetagameCard& card : data.total) {
      EXPECT_TRUE(has(card.NameKey())) << table << " " << card.NameKey();
      EXPECT_TRUE(has(card.DescriptionKey())) << table << " " << card.DescriptionKey();
      if (card.metagameConfigurationSettingsRef.empty()) continue;
      MetagameCard copy = card;
      copy.metagameConfigurationSettings =
          content.Assets.Get<sim::MetagameConfigurationSettings>(sim::authoring::AssetIdOfName(card.metagameConfigurationSettingsRef));
      ASSERT_NE(copy.metagameConfigurationSettings, nullptr) << card.asset;
      if (!copy.GetHasSkills()) continue;
      // Level 0 is used to count the skill pages. Their keys are numbered from 0, so three pages
      // need the texts of `SKILL_0` to `SKILL_2`.
      const auto skills = static_cast<std::int32_t>(copy.GetConfigurationSkills(0).size());
      for (std::int32_t i = 0; i < skills; ++i) {
        EXPECT_TRUE(has(copy.SkillKey(i, "_NAME"))) << table << " " << copy.SkillKey(i, "_NAME");
        EXPECT_TRUE(has(copy.SkillKey(i, "_DESCRIPTION"))) << table << " " << copy.SkillKey(i, "_DESCRIPTION");
      }
    }
  }
}

// Portraits load once from the content; a second request completes at once, a missing one is none.
TEST_F(MetagameCardTest, PortraitsLoadOnceAndAFailedLoadGivesNone) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "cards" / "portraits";
  // Clears what an earlier run left behind, so that neither old bundles nor a filled cache can
  // stand in for the load.
  fs::remove_all(folder);
  fs::create_directories(folder / "content/portraits");
  std::ofstream(folder / "content/portraits/knight.json") << R"({"cardPortrait": "knight_portrait", "tint": [1, 0.5, 0.5]})";
  // The bundles must be packed before the catalogue opens them, and its initialisation needs
  // engine steps to finish.
  engine::PackBundles(folder / "content", folder / "bundles");
  engine::ContentCatalog content(folder / "bundles", folder / "cache");
  auto init = content.Initialize();
  Steps(2);
  ASSERT_TRUE(init->IsDone());
  // Shared by all cards and pointing at a local object, so it has to be cleared before this test
  // returns.
  MetagameCard::Content() = &content;

  auto* host = engine.CreateObject("host")->AddComponent<enginetest::Recorder>();
  MetagameCard card = Card(1);
  card.portraitDataRef = "portraits/knight";
  std::vector<std::string> completed;
  const auto record = [&](const client::MetagameCardPortrait* portrait) { completed.push_back(portrait ? portrait->cardPortrait : "none"); };
  engine.Routines().Start(host, card.LoadPortraitDataRoutine(record));
  engine.Routines().Start(host, card.LoadPortraitDataRoutine(record));  // waits for the pending load
  Steps(5);
  EXPECT_EQ(completed, (std::vector<std::string>{"knight_portrait", "knight_portrait"}));
  ASSERT_NE(card.GetPortraitData(), nullptr);
  // The file gives three colour numbers; the fourth, alpha, becomes 1.
  EXPECT_EQ(card.GetPortraitData()->tint, (engine::Color{1, 0.5f, 0.5f, 1}));
  // Two requests finished, yet the asset is held once, so the single unload further down is enough
  // to release it.
  EXPECT_EQ(content.HoldCount("portraits/knight"), 1);

  engine.Routines().Start(host, card.LoadPortraitDataRoutine(record));
  Step();
  EXPECT_EQ(completed.size(), 3u) << "a held portrait completes within the first step";
  card.UnloadPortraitData();
  EXPECT_EQ(card.GetPortraitData(), nullptr);
  EXPECT_EQ(content.HoldCount("portraits/knight"), 0);

  // Capturing starts here, so only messages from the failing load are counted.
  enginetest::LogCapture log;
  MetagameCard missing = Card(1);
  missing.portraitDataRef = "portraits/none";
  engine.Routines().Start(host, missing.LoadPortraitDataRoutine(record));
  Steps(5);
  // The callback still runs after a failure, with a null portrait, so a waiting caller is not left
  // hanging.
  EXPECT_EQ(completed.back(), "none");
  EXPECT_EQ(log.Count(engine::LogType::Error, "Failed to load portrait data: "), 1);
  MetagameCard::Content() = nullptr;
}

}  // namespace
