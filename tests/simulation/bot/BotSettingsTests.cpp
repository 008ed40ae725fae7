/*
 * Checks how a bot picks its difficulty block, its player name and its card deck from settings
 * assets. The first test builds a BotSettings by hand, and the others start a match on a fixture
 * and call the lookup functions on its frame. BotMatch declares the linked assets that most of
 * those tests share, and its Config must be filled in before Start, while per-player data is
 * changed afterwards. The random picks draw from the frame's RngSession, so putting that state
 * back repeats them.
 */
#include <gtest/gtest.h>

#include "simulation/bot/BotSettings.h"
#include "simulation/bot/FrameBotOperations.h"
#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

struct DifficultyCase {
  const char* why;
  std::vector<EBotDifficulty> blocks;
  EBotDifficulty wanted;
  std::optional<std::size_t> found;  // index of the block returned
};

// Nearness is the distance between ranks on either side of the wanted level, and a tie goes to the
// block listed first. Easy and Hard both lie 1 from Normal, so swapping them in the list swaps the
// answer, while the found index stays 0.
TEST(BotSettings, TryGetDifficultyTakesTheExactBlockElseTheFirstNearest) {
  using D = EBotDifficulty;
  const std::vector<DifficultyCase> cases = {
      {"Easy and Hard for Normal: both at 1, the earlier", {D::Easy, D::Hard}, D::Normal, 0},
      {"Hard and Easy for Normal: both at 1, the earlier", {D::Hard, D::Easy}, D::Normal, 0},
      {"Easy and Hard for VeryPT: Easy at 2 over Hard at 4", {D::Easy, D::Hard}, D::VeryPT, 0},
      {"Normal and FirstMatches for VeryPT: FirstMatches at 1", {D::Normal, D::FirstMatches}, D::VeryPT, 1},
      {"an exact block after a near one", {D::KPO, D::VeryKPO}, D::VeryKPO, 1},
      {"a value outside the enumeration ranks as Normal", {D::Hard, D::Normal}, static_cast<D>(9), 1},
      {"no blocks", {}, D::Normal, std::nullopt},
  };
  for (const auto& c : cases) {
    BotSettings settings;
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      BotDifficulty block{};
      block.Level = c.blocks[i];
      // Tags each block with its position plus one, so the result shows which block was copied
      // out. The plus one keeps 0 free to mean that no block was found.
      block.CardLevelDifference = static_cast<std::int32_t>(i) + 1;
      settings.Difficulties.push_back(block);
    }
    BotDifficulty out{};
    // A stale value that no block carries. With no blocks the call must return false and also
    // reset the output, so 99 has to become 0.
    out.CardLevelDifference = 99;
    const bool found = BotSettingsExtensions::TryGetDifficulty(settings, c.wanted, out);
    EXPECT_EQ(found, c.found.has_value()) << c.why;
    EXPECT_EQ(out.CardLevelDifference, c.found ? static_cast<std::int32_t>(*c.found) + 1 : 0) << c.why;
    if (c.found) {
      EXPECT_EQ(out.Level, c.blocks[*c.found]) << c.why;
    }
  }
}

// A terrain naming bot settings with Easy and Hard blocks, a deck and the default names.
struct BotMatch : BotFixture {
  // An empty playerNames leaves the bot settings without names of their own, which sends the name
  // lookup to the list that the gameplay settings point to. Assets refer to each other by name and
  // may be added before the asset they mention, as gameplay does with names here.
  explicit BotMatch(const json& playerNames = json::array()) {
    Add({{"kind", "GameplaySettings"}, {"name", "gameplay"}, {"BotNames", "names"}});
    Add({{"kind", "BotNameSettings"}, {"name", "names"}, {"Names", {"Ada", "Bo", "Cy"}}});
    Add({{"kind", "TowerSettings"}, {"name", "archer"}});
    Add({{"kind", "TowerSettings"}, {"name", "barrack"}});
    Add({{"kind", "PowerSettings"}, {"name", "fireball"}});
    // The three tower slots cover a real choice, a single candidate and an empty list. No Hero
    // list is given, so the hero draw finds nothing.
    Add({{"kind", "BotDeckSettings"},
         {"name", "deck"},
         {"TowerSlots", {{{"Tower", {"archer", "barrack"}}}, {{"Tower", {"barrack"}}}, {{"Tower", json::array()}}}},
         {"PowerSlots", {{{"Power", {"fireball"}}}}}});
    // The card level differences -1 and 1 tell the two blocks apart, and neither equals the 0 of a
    // fresh BotDifficulty.
    Add({{"kind", "BotSettings"},
         {"name", "bot"},
         {"Deck", "deck"},
         {"PlayerName", playerNames},
         {"Difficulties", {{{"Level", "Easy"}, {"CardLevelDifference", -1}}, {{"Level", "Hard"}, {"CardLevelDifference", 1}}}}});
    Add({{"kind", "TerrainSettings"}, {"name", "terrain"}, {"BotSettings", "bot"}});
    Config.GameplaySettings.Id = Id("gameplay");
    Config.TerrainSettings.Id = Id("terrain");
  }
};

TEST(BotSettings, TheMatchDifficultyGivesWayToThePlayersOwn) {
  BotMatch bot;
  bot.Config.BotDifficulty = static_cast<std::uint8_t>(EBotDifficulty::Hard);
  bot.Start("");
  BotDifficulty block{};
  ASSERT_TRUE(bot::TryGetBotDifficulty(bot.F(), lockstep::PlayerIndex::FromIndex(1), block));
  EXPECT_EQ(block.CardLevelDifference, 1) << "the match's Hard";
  // No VeryPT block exists, so the player's own level still goes through the nearest search: Easy
  // is 2 away and Hard is 4, which gives Easy's -1.
  bot.F().GetPlayerData(1).BotDifficulty = EBotDifficulty::VeryPT;
  ASSERT_TRUE(bot::TryGetBotDifficulty(bot.F(), lockstep::PlayerIndex::FromIndex(1), block));
  EXPECT_EQ(block.CardLevelDifference, -1) << "the player's VeryPT, nearest Easy";
  // The player override from above is still in place, so getting Hard's 1 back shows that a lookup
  // without a player ignores it.
  ASSERT_TRUE(bot::TryGetBotDifficulty(bot.F(), lockstep::PlayerIndex::None, block));
  EXPECT_EQ(block.CardLevelDifference, 1) << "no player: the match's";
}

TEST(BotSettings, WithoutBotSettingsThereIsNoDifficulty) {
  BotFixture bot;
  bot.Start("");
  BotDifficulty block{};
  lockstep::LogCapture capture;
  EXPECT_FALSE(bot::TryGetBotDifficulty(bot.F(), lockstep::PlayerIndex::FromIndex(1), block));
}

TEST(BotSettings, NamesComeFromTheSettingsElseTheDefaultList) {
  for (const bool own : {true, false}) {
    BotMatch bot(own ? json::array({"Zed"}) : json::array());
    bot.Start("");
    const auto& settings = *bot.Get<BotSettings>("bot");
    const std::string name = BotSettingsExtensions::GetRandomPlayerName(bot.F(), settings);
    if (own) {
      EXPECT_EQ(name, "Zed") << "a one-entry list still draws";
    } else {
      // The draw depends on the generator state, so the test accepts each name in the default list
      // instead of fixing one.
      EXPECT_TRUE(name == "Ada" || name == "Bo" || name == "Cy") << name;
    }
  }
}

TEST(BotDeckSettings, OneCardPerSlotInSlotOrderAndEmptyListsDrawNothing) {
  BotMatch bot;
  bot.Start("");
  const auto& deck = *bot.Get<BotDeckSettings>("deck");
  // A copy of the generator state from before the first draw, kept for the replay at the end.
  // Later draws must not have touched it.
  const auto before = bot.F().Globals().RngSession;
  lockstep::LogCapture capture;
  const auto towers = BotDeckSettingsExtensions::GetRandomTowers(bot.F(), deck, 3);
  ASSERT_EQ(towers.size(), 3u);
  EXPECT_EQ(towers[0].Level, 3);
  EXPECT_TRUE(towers[0].Settings.Id == BotFixture::Id("archer") || towers[0].Settings.Id == BotFixture::Id("barrack"));
  // This slot has one candidate, so its card is certain, whereas the first slot may give either
  // tower. The empty third slot still takes its place in the result, which keeps card positions
  // equal to slot positions.
  EXPECT_EQ(towers[1].Settings.Id, BotFixture::Id("barrack"));
  EXPECT_EQ(towers[2].Level, 0) << "an empty slot gives an empty card";
  const auto powers = BotDeckSettingsExtensions::GetRandomPowers(bot.F(), deck, 2);
  ASSERT_EQ(powers.size(), 1u);
  EXPECT_EQ(powers[0].Settings.Id, BotFixture::Id("fireball"));
  const auto hero = BotDeckSettingsExtensions::GetRandomHero(bot.F(), deck, 4);
  EXPECT_FALSE(hero.Settings.IsValid());
  EXPECT_EQ(hero.Level, 0);
  ASSERT_EQ(capture.Lines().size(), 2u) << "the empty tower slot and the empty hero list are reported";
  EXPECT_EQ(capture.Lines()[1].Text, "Bot asset deck is misconfigured: Hero is empty");

  // The same draws from the same generator state.
  bot.F().Globals().RngSession = before;
  const auto again = BotDeckSettingsExtensions::GetRandomTowers(bot.F(), deck, 3);
  // The first slot is the one to compare, as it alone has more than one candidate.
  EXPECT_EQ(again[0].Settings.Id, towers[0].Settings.Id);
}

}  // namespace
}  // namespace sim::bottest
