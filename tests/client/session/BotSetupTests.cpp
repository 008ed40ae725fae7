/*
 * Checks how a bot opponent is set up: its difficulty, name, booster level, trophies, medals and a
 * deck with card levels. The fixture builds a small world of assets and one arena, hooks it into
 * the global lookups that the code under test reads, and fills the data managers' cache with user,
 * road, catalogue and admin records. Tests then call StagesManagerBotUtils or DeckBotUtils
 * directly and compare the resulting GameplayInfo, cards or captured log. Draws depend on the
 * world's random generator, so tests sweep over fixed seeds and check either the set of outcomes
 * or properties that hold for each seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Utils.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/DeckBotUtils.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/StagesManager.h"
#include "client/session/StagesManagerBotUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/GeneratedAssets.h"

namespace {

using client::DeckBotUtils;
using client::StagesManagerBotUtils;
using sim::EBotDifficulty;
using CardType = MetagameCard::CardType;
using Card = DeckBotUtils::DeckCardData;

// A registry holding only the stages manager.
class OneServiceProvider final : public client::IServiceProvider {
 public:
  // Null makes the provider report zero services, which is how a test removes the stages manager
  // and with it the current arena.
  client::IService* service = nullptr;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return service != nullptr ? 1 : 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return service; }
};

std::vector<std::int32_t> Levels(const std::vector<Card>& cards) {
  std::vector<std::int32_t> levels;
  for (const auto& card : cards) levels.push_back(card.level);
  return levels;
}

std::int32_t Sum(const std::vector<Card>& cards) {
  std::int32_t sum = 0;
  for (const auto& card : cards) sum += card.level;
  return sum;
}

// Ids run upwards from firstId, so the default cards are 500, 501, 502 and so on. The catalogue
// test relies on this: it gives start levels to 500 and 501 and leaves 502 unknown.
std::vector<Card> Cards(std::size_t count, std::uint64_t firstId = 500) {
  std::vector<Card> cards(count);
  for (std::size_t i = 0; i < count; ++i) {
    cards[i].assetId = {firstId + i};
    cards[i].cardType = CardType::Tower;
  }
  return cards;
}

// The engine, a small set of bot assets, the data managers' records and a stages manager whose
// one arena is the current arena.
class BotSetupTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t HeroA = 100, HeroB = 101;
  static constexpr std::uint64_t TowerBase = 200;  // slot s option o: TowerBase + 10 s + o
  static constexpr std::uint64_t PowerBase = 300;

  // The code under test finds assets, services and matchmaking settings through process-wide
  // access points, so they must be in place before a test calls it. The trophy distance is saved
  // here because tests overwrite it on a shared instance.
  void SetUp() override {
    client::SimulationAssets::Set(&assets);
    stages = world.CreateObject("StagesManager")->AddComponent<client::StagesManager>();
    stages->Arenas = std::make_shared<client::Arenas>();
    stages->Arenas->List.push_back(client::Arena{});
    stages->Arenas->List.back().arenaID = "arena-1";
    provider.service = stages;
    // The hook captures this fixture, so TearDown has to clear it before the fixture is destroyed;
    // otherwise a later lookup would go through a dangling pointer.
    backend::ShellHooks::Get().services = [this] { return &provider; };
    distance = client::MatchmakingSettings::Instance().filterTrophiesDistance1;
    SetUser(0, 0, 0);
  }
  // Undoes the global changes SetUp made, apart from the cached records. A test that needs a
  // record to be absent calls RemoveData itself.
  void TearDown() override {
    client::MatchmakingSettings::Instance().filterTrophiesDistance1 = distance;
    backend::ShellHooks::Get().services = nullptr;
    client::SimulationAssets::Set(nullptr);
  }

  // Returned by reference so that a test can change the bot bounds of the arena the stages manager
  // holds, even between two calls in one loop.
  client::Arena& CurrentArena() { return stages->Arenas->List.front(); }

  // Registers an asset and returns a reference to it. The reference is taken before the pointer
  // moves into the database and still points to the same heap object, so tests can go on editing
  // an asset after it has been registered.
  template <typename T>
  T& Add(std::uint64_t id) {
    auto asset = std::make_unique<T>();
    asset->Id = {id};
    asset->Path = "test#" + std::to_string(id);
    T& added = *asset;
    EXPECT_TRUE(assets.Add(std::move(asset)));
    return added;
  }

  // Four tower slots of two options, three power slots of two options, two heroes.
  sim::BotDeckSettings& AddDeck(std::uint64_t id, std::uint64_t offset = 0) {
    auto& deck = Add<sim::BotDeckSettings>(id);
    // The step of 10 keeps slots apart, and the offset keeps whole decks apart. With offset 1000,
    // tower slot 2 offers 1220 and 1221, while the deck with offset 0 offers 220 and 221, so an id
    // alone tells which deck, slot and option a card came from.
    for (std::uint64_t s = 0; s < 4; ++s) deck.TowerSlots.push_back({{{{TowerBase + offset + 10 * s}}, {{TowerBase + offset + 10 * s + 1}}}});
    for (std::uint64_t s = 0; s < 3; ++s) deck.PowerSlots.push_back({{{{PowerBase + offset + 10 * s}}, {{PowerBase + offset + 10 * s + 1}}}});
    deck.Hero = {{{HeroA + offset}}, {{HeroB + offset}}};
    return deck;
  }

  // Whatever is not passed stays value-initialised. In particular the block lists no decks, so the
  // bot settings' default deck is used unless a test fills Decks.
  static sim::BotDifficulty Block(EBotDifficulty level, std::int32_t cardDifference = 0, std::int32_t boosterDifference = 0) {
    sim::BotDifficulty block{};
    block.Level = level;
    block.CardLevelDifference = cardDifference;
    block.BoosterLevelDifference = boosterDifference;
    return block;
  }

  // The id is the same on each call, so a later call in a loop is meant to update the one user
  // instead of adding a second.
  void SetUser(std::int32_t winRate, std::int32_t trophies, std::int32_t medals) {
    auto user = std::make_shared<backend::UserData>();
    user->_id = "user-1";
    user->winRate = winRate;
    user->trophies = trophies;
    user->medals = medals;
    backend::DataManagerBase::Cache().UpdateOrAddData(user);
  }
  // The entry carries the same id as the arena created in SetUp, which ties these trophy bounds to
  // the current arena.
  void SetRoad(std::int32_t minTrophies, std::int32_t maxTrophies) {
    auto road = std::make_shared<backend::ArenasTrophyRoadData>();
    road->ArenaTrophyRoad.emplace();
    backend::ArenaTrophyRoadData entry;
    entry.Arena.emplace();
    entry.Arena->_Id = "arena-1";
    entry.Arena->MinTrophis = minTrophies;
    entry.Arena->MaxTrophis = maxTrophies;
    road->ArenaTrophyRoad->push_back(entry);
    backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
  }
  // Start levels are keyed by asset id. The link to a card is the reference string made from that
  // id; the record's own _id is only a label.
  void SetCatalogue(const std::map<std::uint64_t, std::int32_t>& startLevels) {
    auto references = std::make_shared<backend::CardsReferencesData>();
    references->cardReference.emplace();
    for (const auto& [id, start] : startLevels) {
      backend::CardReferenceData card;
      card._id = "card-" + std::to_string(id);
      card.reference = backend::AssetIdUtils::ToString(id);
      card.startLevel = start;
      references->cardReference->push_back(card);
    }
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
  }
  void SetMaxCardLevel(std::int32_t level) {
    auto admin = std::make_shared<backend::AdminSettingsData>();
    admin->maxLevelOfCards = level;
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
  }
  // Restarts the world's generator, so that a draw depends on the seed and not on what earlier
  // iterations consumed.
  void Seed(int seed) { world.GetRandom().Seed(seed); }

  // Bot settings with a default deck, a name and the given blocks, and a stage naming them.
  sim::BotSettings& AddBotSettings(std::vector<sim::BotDifficulty> blocks) {
    AddDeck(900);
    auto& settings = Add<sim::BotSettings>(800);
    settings.Deck = {{900}};
    settings.PlayerName = {"Rook", "Pawn"};
    settings.Difficulties = std::move(blocks);
    stage.botSettings = {{800}};
    return settings;
  }

  // Must be declared before world, which is constructed from it.
  engine::ManualClock clock;
  engine::Engine world{clock};
  lockstep::AssetDatabase assets;
  // A plain pointer to the component created in SetUp; the fixture does not delete it.
  client::StagesManager* stages = nullptr;
  OneServiceProvider provider;
  client::Stage stage;
  std::int32_t distance = 0;
};

// A win rate on a limit gives Hard or Easy, one point beyond gives KPO or PT, two or more beyond
// gives VeryKPO or VeryPT, and anything strictly between gives Normal.
TEST_F(BotSetupTest, WinRateGivesTheDifficultyWithTheUpperLimitTestedFirst) {
  struct Case {
    std::int32_t winRate, lower, upper;
    EBotDifficulty expected;
  };
  // The crossed limits prove the order of the tests. With lower 60 and upper 30, a win rate of 31
  // is one above the upper limit and gives KPO; testing the lower limit first would give VeryPT,
  // as 31 is far below 60.
  const Case cases[] = {
      {30, 30, 60, EBotDifficulty::Easy},   {29, 30, 60, EBotDifficulty::PT},     {28, 30, 60, EBotDifficulty::VeryPT},
      {60, 30, 60, EBotDifficulty::Hard},   {61, 30, 60, EBotDifficulty::KPO},    {62, 30, 60, EBotDifficulty::VeryKPO},
      {45, 30, 60, EBotDifficulty::Normal}, {31, 30, 60, EBotDifficulty::Normal}, {59, 30, 60, EBotDifficulty::Normal},
      {0, 30, 60, EBotDifficulty::VeryPT},  {100, 30, 60, EBotDifficulty::VeryKPO},
      // The lower limit at or above the upper one: below the upper limit never Normal.
      {40, 40, 40, EBotDifficulty::Hard},   {39, 40, 40, EBotDifficulty::PT},     {38, 40, 40, EBotDifficulty::VeryPT},
      {29, 60, 30, EBotDifficulty::VeryPT}, {45, 60, 30, EBotDifficulty::VeryKPO}, {31, 60, 30, EBotDifficulty::KPO},
      {0, 0, 0, EBotDifficulty::Hard},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StagesManagerBotUtils::ConvertWinRateToDifficulty(c.winRate, c.lower, c.upper), c.expected)
        << c.winRate << " in " << c.lower << ".." << c.upper;
  }
}

TEST_F(BotSetupTest, TheDifficultyComesFromTheWinRateOrTheForcedOneAndTheNearestBlockIsUsed) {
  // The order of the blocks matters, because the first listed wins a tie. Listing Hard before Easy
  // would change the result for a win rate of 45.
  AddBotSettings({Block(EBotDifficulty::Easy, 0, 1), Block(EBotDifficulty::Hard, 0, 2), Block(EBotDifficulty::VeryPT, 0, 3)});
  backend::ArenaData limits;
  limits.WinRateLowerLimit = 30;
  limits.WinRateUpperLimit = 60;
  struct Case {
    std::int32_t winRate;
    std::optional<EBotDifficulty> forced;
    EBotDifficulty used;
  };
  const Case cases[] = {
      {30, std::nullopt, EBotDifficulty::Easy},              // its own block
      {60, std::nullopt, EBotDifficulty::Hard},
      {45, std::nullopt, EBotDifficulty::Easy},              // Normal: Easy and Hard tie, the first wins
      {62, std::nullopt, EBotDifficulty::Hard},              // VeryKPO: nearest is Hard
      {29, std::nullopt, EBotDifficulty::Easy},              // PT: Easy and VeryPT tie, Easy is listed first
      {45, EBotDifficulty::KPO, EBotDifficulty::Hard},       // forced beats the win rate
      {45, EBotDifficulty::FirstMatches, EBotDifficulty::VeryPT},
      {62, EBotDifficulty::Easy, EBotDifficulty::Easy},
  };
  for (const auto& c : cases) {
    SetUser(c.winRate, 0, 0);
    client::GameplayInfo info;
    StagesManagerBotUtils::ConfigureBot(info, stage, {}, &limits, c.forced);
    // The reported difficulty is the level of the block in use, not the one worked out from the
    // win rate: 62 is VeryKPO by the limits, yet Hard is reported because it is the nearest block.
    EXPECT_EQ(info.BotDifficulty, c.used) << c.winRate;
    // Two names are configured and the first is expected on every pass, although the generator is
    // not seeded here.
    EXPECT_EQ(info.BotName, "Rook");
    EXPECT_EQ(info.BotDeck.Towers.size(), 4u);
    EXPECT_EQ(info.BotDeck.Powers.size(), 3u);
  }
}

// The result is the player's booster level plus the block's difference, held between the arena's
// bounds. A minimum of 0 acts as 1 and a maximum of 0 means no maximum. For example 5 + 10 = 15 is
// cut to 8, and 3 - 1 = 2 is lifted to 4.
TEST_F(BotSetupTest, TheBoosterIsThePlayersPlusTheDifferenceWithinTheArenasBounds) {
  struct Case {
    std::uint8_t player;
    std::int32_t difference, arenaMin, arenaMax;
    bool hasArena;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {3, -5, 0, 0, true, 1},   // the low bound is at least 1 and there is no high bound
      {3, 40, 0, 0, true, 43},
      {3, -1, 4, 0, true, 4},
      {5, 10, 1, 8, true, 8},   // the high bound
      {5, 2, 1, 8, true, 7},
      {2, 0, 6, 3, true, 6},    // crossing bounds: the low one wins
      {3, -5, 0, 0, false, 1},  // no current arena: from 1, no high bound
  };
  auto& settings = AddBotSettings({});
  for (const auto& c : cases) {
    CurrentArena().botMinBoosterLevel = c.arenaMin;
    CurrentArena().botMaxBoosterLevel = c.arenaMax;
    // Without a service the arena cannot be reached, so its bounds must not matter. Each pass sets
    // this again, so a case without an arena does not affect the next.
    provider.service = c.hasArena ? stages : nullptr;
    settings.Difficulties = {Block(EBotDifficulty::Normal, 0, c.difference)};
    client::GameplayInfo info;
    info.PlayerDeck.BoosterLevel = c.player;
    StagesManagerBotUtils::ConfigureBot(info, stage, {}, nullptr, EBotDifficulty::Normal);
    // The booster is an 8-bit value that a stream would print as a character, hence the conversion
    // to int.
    EXPECT_EQ(info.BotDeck.BoosterLevel, c.expected) << int{c.player} << " " << c.difference << " " << c.arenaMin << ".." << c.arenaMax;
  }
}

// The total is the target average times the number of cards, rounded to a whole number with halves
// going to the even neighbour: 20.5 becomes 20 but 21.5 becomes 22. The tie targets are exact in
// binary, so the products really are halves.
TEST_F(BotSetupTest, TheTotalRoundsHalvesToEvenAndTheLevelsReachIt) {
  struct Case {
    std::size_t count;
    double target;
    std::int32_t total;
  };
  const Case cases[] = {
      {8, 2.5625, 20},  // 20.5
      {8, 2.6875, 22},  // 21.5
      {8, 2.55, 20},    // 20.4
      {8, 2.575, 21},   // 20.6
      {4, 1.125, 4},    // 4.5
      {4, 1.375, 6},    // 5.5
      {3, 1.0, 3},      // the start levels already reach it
  };
  // High enough that the final cap cannot cut a level and disturb the totals.
  SetMaxCardLevel(50);
  for (const auto& c : cases) {
    auto cards = Cards(c.count);
    DeckBotUtils::SetCardLevels(cards, c.target, 1, 255);
    EXPECT_EQ(Sum(cards), c.total) << c.count << " x " << c.target;
    for (const auto& card : cards) {
      // The bounds passed in are also stored on each card.
      EXPECT_EQ(card.minLevel, 1);
      EXPECT_EQ(card.maxLevel, 255);
    }
  }
}

// Each card starts at its catalogue level, or 1 if unknown, lifted to the minimum. Levels are
// added only while the total is short of the target, and the admin maximum cuts the result last.
TEST_F(BotSetupTest, LevelsStartAtTheCatalogueLevelWithinTheBoundsAndEndCappedAtTheAdminMaximum) {
  SetCatalogue({{500, 3}, {501, 1}});
  struct Case {
    const char* what;
    std::int32_t minLevel, maxLevel, adminMax;
    double target;
    std::vector<std::int32_t> levels;
  };
  // In the first case the starts 3 + 1 + 1 = 5 already exceed the total of 3, so nothing is added.
  // In the third, three cards start at 5, their total of 15 is raised to 21, and only then is each
  // cut to 4. The last case shows that the passed maximum limits raising but does not lower a
  // start of 3.
  const Case cases[] = {
      {"catalogue start 3, 1, and an unknown card at 1", 0, 255, 8, 1.0, {3, 1, 1}},
      {"the minimum lifts every start", 2, 255, 8, 1.0, {3, 2, 2}},
      {"raised to the total, then capped at the admin maximum", 5, 255, 4, 7.0, {4, 4, 4}},
      {"a start above the maximum stays", 0, 2, 8, 1.0, {3, 1, 1}},
  };
  for (const auto& c : cases) {
    SetMaxCardLevel(c.adminMax);
    auto cards = Cards(3);
    DeckBotUtils::SetCardLevels(cards, c.target, c.minLevel, c.maxLevel);
    EXPECT_EQ(Levels(cards), c.levels) << c.what;
  }
  // Without admin settings the default maximum applies.
  backend::DataManagerBase::Cache().RemoveData<backend::AdminSettingsData>();
  auto cards = Cards(3);
  // The minimum of 10 lifts each start to 10, so the comparison below can hold only while the
  // default maximum is not above 10.
  DeckBotUtils::SetCardLevels(cards, 1.0, 10, 255);
  const std::int32_t cap = backend::SettingsDataManager::DefaultMaxCardLevel;
  EXPECT_EQ(Levels(cards), (std::vector<std::int32_t>{cap, cap, cap}));
}

TEST_F(BotSetupTest, OnlyLevelsEndingAllEqualAreShuffledAndOnlyAFewTimes) {
  SetMaxCardLevel(50);
  // Gathered over all seeds and counts, because a single run need not show a card above its
  // maximum.
  bool sawAboveMaximum = false;
  for (int seed = 0; seed < 40; ++seed) {
    Seed(seed);
    // Uneven: two of the three cards reach the maximum 2, no shuffle follows.
    auto uneven = Cards(3);
    // The total is 5/3 x 3 = 5. Three cards starting at 1 need two more levels, and with a maximum
    // of 2 they go to two different cards.
    DeckBotUtils::SetCardLevels(uneven, 5.0 / 3.0, 1, 2);
    auto levels = Levels(uneven);
    // Which card stays at 1 depends on the seed, so only the sorted levels can be compared.
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<std::int32_t>{1, 2, 2})) << "seed " << seed;

    // All equal at 3 (the maximum): at most min(count / 2, 5) single-level moves.
    for (const std::size_t count : {std::size_t{8}, std::size_t{16}, std::size_t{1}}) {
      auto even = Cards(count);
      DeckBotUtils::SetCardLevels(even, 3.0, 1, 3);
      // A move takes one level from a card and gives it to another, so the sum must not change.
      EXPECT_EQ(Sum(even), static_cast<std::int32_t>(3 * count));
      std::int32_t moved = 0;
      for (const auto& card : even) {
        moved += std::abs(card.level - 3);
        sawAboveMaximum |= card.level > card.maxLevel;
      }
      // One move shifts two cards by one level, so it adds at most 2 to the deviation. The limits
      // are 8 for 8 cards (4 moves), 10 for 16 cards (5 moves) and 0 for a single card, which has
      // no partner.
      EXPECT_LE(moved, 2 * static_cast<std::int32_t>(std::min<std::size_t>(count / 2, 5))) << count << " cards, seed " << seed;
    }
  }
  // A card at its maximum receives too.
  EXPECT_TRUE(sawAboveMaximum);
}

TEST_F(BotSetupTest, TheRandomDeckTakesOneOptionPerSlotAndSpreadsTheDifferenceOverTheDeck) {
  SetMaxCardLevel(50);
  // The default deck has offset 0 and the block's own deck offset 1000, so a card drawn from the
  // wrong deck shows in its id.
  auto& settings = AddBotSettings({});
  AddDeck(901, 1000);
  const auto block = [] {
    auto b = Block(EBotDifficulty::Normal, 8);
    b.Decks = {{{901}}};
    return b;
  }();
  CurrentArena().botMinCardLevel = 1;
  CurrentArena().botMaxCardLevel = 0;  // no maximum
  for (int seed = 0; seed < 10; ++seed) {
    Seed(seed);
    const client::DeckInfo deck = DeckBotUtils::GetRandomDeck(settings, block, 2.0f, nullptr);
    ASSERT_EQ(deck.Towers.size(), 4u);
    ASSERT_EQ(deck.Powers.size(), 3u);
    for (std::uint64_t s = 0; s < 4; ++s) {
      // Leaves the option index, 0 or 1. The arithmetic is unsigned, so an id from the default
      // deck wraps round to a huge number and fails the check instead of passing as a negative
      // one.
      const std::uint64_t id = deck.Towers[s].Settings.Id.Value - 1000 - TowerBase - 10 * s;
      EXPECT_LE(id, 1u) << "tower slot " << s;
    }
    for (std::uint64_t s = 0; s < 3; ++s) {
      const std::uint64_t id = deck.Powers[s].Settings.Id.Value - 1000 - PowerBase - 10 * s;
      EXPECT_LE(id, 1u) << "power slot " << s;
    }
    const std::set<std::uint64_t> heroes{HeroA + 1000, HeroB + 1000};
    EXPECT_TRUE(heroes.count(deck.Hero.Settings.Id.Value)) << deck.Hero.Settings.Id.Value;
    // 2 + 8 / 8 cards: a total of 24 over the eight cards.
    std::int32_t total = deck.Hero.Level;
    for (const auto& card : deck.Towers) total += card.Level;
    for (const auto& card : deck.Powers) total += card.Level;
    EXPECT_EQ(total, 24);
  }
}

// A list that is empty, or whose only reference is null or resolves to no asset, must not leave
// the bot without cards.
TEST_F(BotSetupTest, ABlockWithoutAUsableDeckFallsBackToTheDefaultDeck) {
  auto& settings = AddBotSettings({});
  struct Case {
    const char* what;
    std::vector<sim::AssetRefBotDeckSettings> decks;
  };
  const Case cases[] = {
      {"no decks", {}},
      {"an empty reference", {{{0}}}},
      {"a reference to no asset", {{{12345}}}},
  };
  for (const auto& c : cases) {
    auto block = Block(EBotDifficulty::Normal);
    block.Decks = c.decks;
    // Starts with two stale entries, so a count of 8 also proves that the list is cleared before
    // it is filled.
    std::vector<Card> cards(2);  // emptied first
    DeckBotUtils::SelectCards(cards, settings, block);
    ASSERT_EQ(cards.size(), 8u) << c.what;
    EXPECT_EQ(cards.front().cardType, CardType::Tower);
    // Cards come in the order towers, powers, hero, which puts the first power right after the
    // four towers.
    EXPECT_EQ(cards[4].cardType, CardType::Power);
    EXPECT_EQ(cards.back().cardType, CardType::Hero);
    EXPECT_LT(cards.front().assetId.Value - TowerBase, 2u) << c.what;  // the default deck's own options
    for (const auto& card : cards) EXPECT_EQ(card.level, 1);
  }
}

// Covers a deck that yields no cards, where dividing the level difference by the card count would
// be a division by zero.
TEST_F(BotSetupTest, NoCardsSpreadNothing) {
  // No default deck, no block decks, and a deck with empty slots and no heroes.
  auto& settings = Add<sim::BotSettings>(800);
  auto& empty = Add<sim::BotDeckSettings>(901);
  // The slots exist but hold no options, so they must be skipped without producing a card.
  empty.TowerSlots.resize(2);
  empty.PowerSlots.resize(1);
  auto block = Block(EBotDifficulty::Normal, 3);
  engine::Logger::BeginCapture();
  const client::DeckInfo none = DeckBotUtils::GetRandomDeck(settings, block, 2.5f, nullptr);
  block.Decks = {{{901}}};
  const client::DeckInfo slotsOnly = DeckBotUtils::GetRandomDeck(settings, block, 2.5f, nullptr);
  const auto log = engine::Logger::EndCapture();
  for (const auto* deck : {&none, &slotsOnly}) {
    EXPECT_TRUE(deck->Towers.empty());
    EXPECT_TRUE(deck->Powers.empty());
    EXPECT_FALSE(deck->Hero.Settings.IsValid());
  }
  // The target is still 2.5, so the block's difference of 3 was not added when there were no cards
  // to share it. One such line is expected from each of the two calls.
  const auto lines = std::count_if(log.begin(), log.end(), [](const engine::LogEntry& entry) {
    return entry.message == "Final average level: 0 (Target: 2.5)";
  });
  EXPECT_EQ(lines, 2);
}

// A value is drawn from the user's count minus the distance up to, but not including, the count
// plus the distance. The low end does not go below 0, and the road narrows trophies only.
TEST_F(BotSetupTest, TrophiesAndMedalsAreDrawnAroundTheUsersWithinTheRoad) {
  struct Case {
    const char* what;
    std::int32_t trophies, medals, distance;
    std::optional<std::pair<std::int32_t, std::int32_t>> road;
    std::int32_t trophiesLow, trophiesHigh, medalsLow, medalsHigh;  // high excluded; high <= low: always low
  };
  // With 100 trophies, distance 15 and a road ending at 105, the range 85..115 shrinks to 85..105,
  // so 104 is the highest draw. In the last case the road lifts the low end to 300 while the high
  // end stays at 20; the range is empty and the low end is returned.
  const Case cases[] = {
      {"narrowed to the road's 0..400", 5, 5, 15, std::pair{0, 400}, 0, 20, 0, 20},
      {"no road", 100, 40, 15, std::nullopt, 85, 115, 25, 55},
      {"lowered to the road's maximum", 100, 0, 15, std::pair{0, 105}, 85, 105, 0, 15},
      {"distance 0", 100, 7, 0, std::nullopt, 100, 100, 7, 7},
      {"the road's bounds crossing the range", 5, 5, 15, std::pair{300, 400}, 300, 20, 0, 20},
  };
  AddBotSettings({});
  for (const auto& c : cases) {
    SetUser(50, c.trophies, c.medals);
    client::MatchmakingSettings::Instance().filterTrophiesDistance1 = c.distance;
    if (c.road) {
      SetRoad(c.road->first, c.road->second);
    } else {
      // The road of the previous case is still cached at this point and would narrow this case as
      // well.
      backend::DataManagerBase::Cache().RemoveData<backend::ArenasTrophyRoadData>();
    }
    std::set<std::int32_t> trophies, medals;
    // The widest range holds 30 values, so 300 seeds are plenty for both ends to turn up, and
    // fixed seeds keep the outcome repeatable.
    for (int seed = 0; seed < 300; ++seed) {
      Seed(seed);
      client::GameplayInfo info;
      StagesManagerBotUtils::ConfigureBot(info, stage, {}, nullptr, std::nullopt);
      trophies.insert(info.BotTrophies);
      medals.insert(info.BotMedals);
    }
    const auto check = [&](const std::set<std::int32_t>& drawn, std::int32_t low, std::int32_t high, const char* which) {
      // An empty range has to give one value for all seeds, so the whole set is compared instead
      // of its ends.
      if (high <= low) {
        EXPECT_EQ(drawn, std::set<std::int32_t>{low}) << c.what << ": " << which;
        return;
      }
      EXPECT_EQ(*drawn.begin(), low) << c.what << ": " << which;
      EXPECT_EQ(*drawn.rbegin(), high - 1) << c.what << ": " << which;
    };
    check(trophies, c.trophiesLow, c.trophiesHigh, "trophies");
    check(medals, c.medalsLow, c.medalsHigh, "medals");
  }
}

// The default names are reached in two steps, from the gameplay settings to their name settings,
// and one is drawn at random. They are used only when the bot settings name no player.
TEST_F(BotSetupTest, TheBotIsNamedByItsSettingsElseByTheDefaultNames) {
  auto& gameplay = Add<sim::GameplaySettings>(700);
  auto& names = Add<sim::BotNameSettings>(701);
  gameplay.BotNames = {{701}};
  names.Names = {"Ash", "Birch", "Cedar"};
  sim::BotSettings settings;
  settings.PlayerName = {"Rook", "Pawn"};
  EXPECT_EQ(StagesManagerBotUtils::GetBotName(settings, {{700}}), "Rook");

  settings.PlayerName.clear();
  std::set<std::string> drawn;
  // Enough seeds for each of the three names to be drawn at least once.
  for (int seed = 0; seed < 60; ++seed) {
    Seed(seed);
    drawn.insert(StagesManagerBotUtils::GetBotName(settings, {{700}}));
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"Ash", "Birch", "Cedar"}));

  names.Names.clear();
  // An empty list of default names gives an empty name, and so does an empty reference to the
  // gameplay settings on the next line.
  EXPECT_EQ(StagesManagerBotUtils::GetBotName(settings, {{700}}), "");
  EXPECT_EQ(StagesManagerBotUtils::GetBotName(settings, {}), "");
}

// The override counts only when its flag is set and its reference resolves to an asset; otherwise
// the stage's terrain supplies the bot settings.
TEST_F(BotSetupTest, AStagesBotSettingsAreItsOwnOverrideElseItsTerrains) {
  auto& own = Add<sim::BotSettings>(800);
  auto& terrains = Add<sim::BotSettings>(801);
  auto& terrain = Add<sim::TerrainSettings>(810);
  terrain.BotSettings = {{801}};
  Add<sim::TerrainSettings>(811);  // no bot settings
  struct Case {
    const char* what;
    bool override;
    std::uint64_t botSettings, terrain;
    const sim::BotSettings* expected;
    std::vector<std::string> errors;
  };
  // An override that fails to resolve logs no error as long as the terrain can step in. With
  // neither available, the terrain error comes first and the bot settings error second, and the
  // comparison keeps that order.
  const Case cases[] = {
      {"its own override", true, 800, 810, &own, {}},
      {"an override naming nothing", true, 0, 810, &terrains, {}},
      {"an override to no asset", true, 999, 810, &terrains, {}},
      {"no override", false, 800, 810, &terrains, {}},
      {"a terrain without bot settings", false, 0, 811, nullptr, {"Bot settings not configured"}},
      {"an override naming nothing and no terrain", true, 0, 0, nullptr, {"Terrain settings not configured", "Bot settings not configured"}},
  };
  for (const auto& c : cases) {
    sim::StageSettings settings;
    settings.OverrideBotSettings = c.override;
    settings.BotSettings = {{c.botSettings}};
    settings.Terrain = {{c.terrain}};
    engine::Logger::BeginCapture();
    // Compares pointers, so the result must be the registered asset itself and not an equal copy.
    EXPECT_EQ(StagesManagerBotUtils::GetBotSettings(settings), c.expected) << c.what;
    const auto log = engine::Logger::EndCapture();
    std::vector<std::string> errors;
    for (const auto& entry : log) {
      // Other kinds of log entry are ignored, so extra information or warnings do not break the
      // comparison.
      if (entry.type == engine::LogType::Error) errors.push_back(entry.message);
    }
    EXPECT_EQ(errors, c.errors) << c.what;
  }
  sim::StageSettings settings;
  settings.Terrain = {{810}};
  EXPECT_EQ(StagesManagerBotUtils::GetTerrainSettings(settings), &terrain);
}

// In an event the match setting supplies the difficulty, the card level cap and the booster level,
// while the bot settings come from the event arena's terrain. The fixture's stage and arena bounds
// are left unconfigured.
TEST_F(BotSetupTest, AnEventBotPlaysTheSettingsDifficultyCapAndBoosterWithTheTerrainsBot) {
  SetMaxCardLevel(50);
  AddDeck(900);
  auto& settings = Add<sim::BotSettings>(801);
  settings.Deck = {{900}};
  settings.PlayerName = {"Warden"};
  // The setting asks for VeryKPO, which has no block, so KPO is the nearest. The booster
  // difference of 9 would show in the result if the booster were still worked out from the
  // player's.
  settings.Difficulties = {Block(EBotDifficulty::Normal, 0, 9), Block(EBotDifficulty::KPO, 16, 9)};
  auto& terrain = Add<sim::TerrainSettings>(810);
  terrain.BotSettings = {{801}};

  client::Arena eventArena;
  eventArena.terrain = {{810}};
  eventArena.botMinCardLevel = 5;  // every card from 5, so the cap shows on each
  client::GameMatchSetting setting;
  setting.botDifficulty = EBotDifficulty::VeryKPO;
  setting.cardLevel = 4;
  setting.boosterLevel = 6;
  SetUser(0, 200, 30);  // a win rate that would give VeryPT
  // With distance 0 the trophies and medals must equal the user's exactly, so no seed is needed.
  client::MatchmakingSettings::Instance().filterTrophiesDistance1 = 0;

  client::GameplayInfo info;
  // A single card of level 3 makes the player's average level 3, the base for the bot's average.
  info.PlayerDeck.AddCard([] {
    sim::TowerCardInfo tower{};
    tower.Level = 3;
    return tower;
  }());
  StagesManagerBotUtils::ConfigureBotForEvent(info, eventArena, {}, setting);
  EXPECT_EQ(info.BotDifficulty, EBotDifficulty::KPO);
  EXPECT_EQ(info.BotName, "Warden");
  EXPECT_EQ(info.BotDeck.BoosterLevel, 6);
  EXPECT_EQ(info.BotTrophies, 200);
  EXPECT_EQ(info.BotMedals, 30);
  ASSERT_EQ(info.BotDeck.Towers.size(), 4u);
  // 3 + 16 / 8 = 5 on average, every card capped at 4.
  for (const auto& tower : info.BotDeck.Towers) EXPECT_EQ(tower.Level, 4);
  for (const auto& power : info.BotDeck.Powers) EXPECT_EQ(power.Level, 4);
  EXPECT_EQ(info.BotDeck.Hero.Level, 4);

  // A terrain without bot settings still sets up a bot, with an empty deck.
  terrain.BotSettings = {};
  // The terrain asset has just been emptied through its reference, so the same event arena now
  // leads to no bot settings. With no block to choose, Normal is reported instead of the setting's
  // VeryKPO.
  client::GameplayInfo bare;
  engine::Logger::BeginCapture();
  StagesManagerBotUtils::ConfigureBotForEvent(bare, eventArena, {}, setting);
  const auto log = engine::Logger::EndCapture();
  EXPECT_TRUE(bare.BotDeck.Towers.empty());
  EXPECT_EQ(bare.BotDifficulty, EBotDifficulty::Normal);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const engine::LogEntry& e) { return e.message == "Bot settings not configured"; }));
}

}  // namespace
