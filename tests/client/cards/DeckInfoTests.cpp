/*
 * Checks which cards a deck accepts, when it counts as valid, how its average level is worked out
 * and how level caps apply. Cards are built by hand with just a level and an id and go in through
 * `AddCard`, so the deck's own limits decide what ends up in its lists. The fixture points the
 * analytics bridge at a recorder and may set the training-arena hook. Both are reached through
 * static calls and outlive a test, so `TearDown` clears them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/cards/DeckInfo.h"

namespace {

using client::DeckInfo;

class ErrorLog final : public backend::RecordingBase {
 public:
  // Kept in the order they were reported, so a test can compare the whole list and also notice an
  // error too many.
  std::vector<std::string> errors;
  void Log(const std::string&) override {}
  void LogError(const std::string& text) override { errors.push_back(text); }
  void LogExceptionMessage(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
};

sim::HeroCardInfo Hero(std::uint8_t level, std::uint64_t id = 1) {
  sim::HeroCardInfo card{};
  card.Level = level;
  card.Settings.Id = {id};
  return card;
}
sim::TowerCardInfo Tower(std::uint8_t level, std::uint64_t id = 10) {
  sim::TowerCardInfo card{};
  card.Level = level;
  card.Settings.Id = {id};
  return card;
}
sim::PowerCardInfo Power(std::uint8_t level, std::uint64_t id = 20) {
  sim::PowerCardInfo card{};
  card.Level = level;
  card.Settings.Id = {id};
  return card;
}

// Ids count up from the base of each kind, so cards within a deck differ: `Deck(true, 3, 4)` holds
// powers 20 to 22 and towers 10 to 13. Without a hero the deck keeps its default one, which has
// level 0 and no valid id.
DeckInfo Deck(bool hero, int powers, int towers) {
  DeckInfo deck;
  if (hero) deck.AddCard(Hero(1));
  for (int i = 0; i < powers; ++i) deck.AddCard(Power(1, 20 + static_cast<std::uint64_t>(i)));
  for (int i = 0; i < towers; ++i) deck.AddCard(Tower(1, 10 + static_cast<std::uint64_t>(i)));
  return deck;
}

class DeckInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { client::AnalyticsBridge::Install(&analytics); }
  void TearDown() override {
    client::AnalyticsBridge::Install(nullptr);
    DeckInfo::TrainingArenaCompleted() = nullptr;
  }
  void TrainingCompleted(bool completed) {
    // The flag is captured by value because the hook is called after this method has returned.
    DeckInfo::TrainingArenaCompleted() = [completed] { return completed; };
  }
  ErrorLog analytics;
};

TEST_F(DeckInfoTest, ANewDeckIsEmptyWithBoosterOne) {
  const DeckInfo deck;
  EXPECT_EQ(deck.Hero.Level, 0);
  EXPECT_FALSE(deck.Hero.Settings.IsValid());
  EXPECT_TRUE(deck.Powers.empty());
  EXPECT_TRUE(deck.Towers.empty());
  EXPECT_EQ(deck.BoosterLevel, 1);
}

// Towers 10 to 14 are offered and 14 is refused, so 13 stays last; of powers 20 to 23, 23 is
// refused. The errors follow the order of the loops, towers first.
TEST_F(DeckInfoTest, AFullListReportsAndIgnoresTheCardWhileAHeroIsReplaced) {
  DeckInfo deck;
  deck.AddCard(Hero(2, 1));
  deck.AddCard(Hero(5, 2));
  for (std::uint64_t i = 0; i < 5; ++i) deck.AddCard(Tower(1, 10 + i));
  for (std::uint64_t i = 0; i < 4; ++i) deck.AddCard(Power(1, 20 + i));

  EXPECT_EQ(deck.Hero.Settings.Id.Value, 2u);
  EXPECT_EQ(deck.Hero.Level, 5);
  ASSERT_EQ(deck.Towers.size(), 4u);
  EXPECT_EQ(deck.Towers.back().Settings.Id.Value, 13u);
  ASSERT_EQ(deck.Powers.size(), 3u);
  EXPECT_EQ(deck.Powers.back().Settings.Id.Value, 22u);
  EXPECT_EQ(analytics.errors, (std::vector<std::string>{"Can't add more tower cards \u2013 maximum reached",
                                                         "Can't add more spell cards \u2013 maximum reached"}));
}

TEST_F(DeckInfoTest, ValidityFollowsTheTrainingArena) {
  // The rows show three rules. During training a hero, one power and three towers are enough;
  // afterwards the full three powers and four towers are needed. `IsValidDebug` keeps to the
  // training rule even though it is checked after completion.
  struct Case {
    bool hero;
    int powers, towers;
    bool validBefore, validAfter, minimumBefore, debug;
  };
  const Case cases[] = {
      {true, 3, 4, true, true, true, true},
      {true, 1, 3, true, false, true, true},
      {true, 2, 4, true, false, true, true},
      {true, 3, 3, true, false, true, true},
      {true, 0, 4, false, false, false, false},
      {true, 1, 2, false, false, true, false},
      {true, 1, 1, false, false, true, false},
      {true, 0, 1, false, false, false, false},
      {false, 3, 4, false, false, false, false},
  };
  for (const auto& c : cases) {
    const DeckInfo deck = Deck(c.hero, c.powers, c.towers);
    const std::string label = std::to_string(c.hero) + " hero, " + std::to_string(c.powers) + " powers, " +
                              std::to_string(c.towers) + " towers";
    DeckInfo::TrainingArenaCompleted() = nullptr;  // no hook: still in training
    EXPECT_EQ(deck.IsValid(), c.validBefore) << label;
    EXPECT_EQ(deck.HasMinimumCards(), c.minimumBefore) << label;
    // A hook that answers false must give the same result as no hook at all.
    TrainingCompleted(false);
    EXPECT_EQ(deck.IsValid(), c.validBefore) << label;
    TrainingCompleted(true);
    EXPECT_EQ(deck.IsValid(), c.validAfter) << label;
    // Once training is over this holds for the whole table, even for the deck without a hero.
    EXPECT_TRUE(deck.HasMinimumCards()) << label;
    EXPECT_EQ(deck.IsValidDebug(), c.debug) << label;
  }
}

TEST_F(DeckInfoTest, TheAverageCountsOnlyCardsWithALevel) {
  DeckInfo deck;
  // With no levelled card there is nothing to divide by, and the result is 0.
  EXPECT_EQ(deck.GetAvgCardLevel(), 0.0f);
  deck.AddCard(Tower(2));
  deck.AddCard(Tower(0, 11));
  deck.AddCard(Power(3));
  EXPECT_FLOAT_EQ(deck.GetAvgCardLevel(), 2.5f);  // the empty hero and the level-0 tower do not count
  deck.AddCard(Hero(5));
  // The hero now counts too: (2 + 3 + 5) / 3.
  EXPECT_FLOAT_EQ(deck.GetAvgCardLevel(), 10.0f / 3.0f);
}

TEST_F(DeckInfoTest, CapsLowerOnlyTheLevelsAbove) {
  DeckInfo deck;
  deck.AddCard(Hero(6));
  deck.AddCard(Tower(2));
  deck.AddCard(Tower(9, 11));
  deck.AddCard(Power(4));
  deck.BoosterLevel = 7;

  // Of the levels 6, 2, 9 and 4, only 6 and 9 come down to 4. The booster keeps its 7 because it
  // has a cap of its own.
  deck.SetDeckCapLevel(4);
  EXPECT_EQ(deck.Hero.Level, 4);
  EXPECT_EQ(deck.Towers[0].Level, 2);
  EXPECT_EQ(deck.Towers[1].Level, 4);
  EXPECT_EQ(deck.Powers[0].Level, 4);
  EXPECT_EQ(deck.BoosterLevel, 7);

  deck.SetBoosterCapLevel(9);
  EXPECT_EQ(deck.BoosterLevel, 7);
  deck.SetBoosterCapLevel(3);
  EXPECT_EQ(deck.BoosterLevel, 3);
}

}  // namespace
