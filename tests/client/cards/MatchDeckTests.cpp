/*
 * Checks how `ReadMatchDeck` turns a backend deck, which is a list of card ids, into a `DeckInfo`.
 * An id leads to the player's card record, which holds the level, and from there to the catalogue
 * entry, which holds the type and asset id. The tests change the cached decks or cards and then
 * read again, so they rely on the set-up having signed in and loaded the catalogue first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/cards/MatchDeck.h"
#include "tests/client/backend/CardsFixture.h"

namespace {

using backend::CardsDataManager;

// A new account on the in-process backend, its decks, cards and the card catalogue installed as
// the log-in and the menu load them.
class MatchDeckTest : public backend_tests::CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    // The sign-in uses the running test's name, which is different for each test of the suite.
    SignIn(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(backend_tests::Await(Cards().GetCardReferencesAsync())->GetStatus(), backend::ResultType::Success);
    // The slot can only be asked for after the sign-in. A failed assertion here keeps the test
    // body from running on an account without a deck.
    slot = Cards().GetSelectedDeck().slot;
    ASSERT_TRUE(Cards().GetDeck(slot).has_value());
  }
  // The catalogue type of a deck id through the player's card record.
  std::string TypeOf(const std::string& cardId) {
    const auto record = Cards().GetCardData(cardId);
    // A gap anywhere in the chain gives an empty string, so an unknown id simply matches no type.
    const auto entry = record && record->referenceCardId ? Cards().GetCardReferenceById(*record->referenceCardId) : std::nullopt;
    return entry ? entry->type.value_or("") : "";
  }
  // Takes only ids that have a record and a catalogue entry, as nothing is checked on the way.
  std::uint64_t AssetOf(const std::string& cardId) {
    const auto record = Cards().GetCardData(cardId);
    return Cards().GetCardReferenceById(*record->referenceCardId)->GetAssetId();
  }
  // Replaces the id list of the deck in `slot` in the cache.
  void SetDeckIds(std::vector<std::string> ids) {
    auto decks = Cards().GetDecksData();
    (*decks->userDecks)[static_cast<std::size_t>(slot)].referenceCardIds = std::move(ids);
    Cards().SetDecksData(decks);
  }
  std::vector<std::string> DeckIds() { return *Cards().GetDeck(slot)->referenceCardIds; }

  std::int32_t slot = 0;
};

TEST_F(MatchDeckTest, ANewAccountsDeckBecomesAHeroThreeSpellsAndFourTowersAtTheirLevels) {
  client::DeckInfo deck;
  ASSERT_TRUE(client::ReadMatchDeck(slot, deck));
  EXPECT_EQ(deck.Powers.size(), 3u);
  EXPECT_EQ(deck.Towers.size(), 4u);
  EXPECT_EQ(deck.BoosterLevel, backend::DataManagerBase::GetUserData()->boosterLevel);
  // The backend deck's ids in order, each as "asset@level" under its catalogue type.
  std::string hero;
  std::vector<std::string> towers, powers;
  // Expected lists are filled in deck order, so comparing them also proves that the read keeps the
  // order within each type.
  for (const std::string& id : DeckIds()) {
    const std::string card = std::to_string(AssetOf(id)) + "@" + std::to_string(static_cast<std::uint8_t>(Cards().GetCardData(id)->level));
    const std::string type = TypeOf(id);
    if (type == "Hero") hero = card;
    if (type == "Tower") towers.push_back(card);
    if (type == "Spell") powers.push_back(card);
  }
  // `std::to_string` promotes the 8-bit level to int, so level 1 is written as the digit 1 and not
  // as a character.
  const auto text = [](const auto& info) { return std::to_string(info.Settings.Id.Value) + "@" + std::to_string(info.Level); };
  EXPECT_EQ(text(deck.Hero), hero);
  std::vector<std::string> readTowers, readPowers;
  for (const auto& tower : deck.Towers) readTowers.push_back(text(tower));
  for (const auto& power : deck.Powers) readPowers.push_back(text(power));
  EXPECT_EQ(readTowers, towers);
  EXPECT_EQ(readPowers, powers);
}

TEST_F(MatchDeckTest, UnresolvedIdsAreSkippedAndAFifthTowerIsDroppedWithAnError) {
  std::vector<std::string> ids = DeckIds();
  std::string tower;
  for (const auto& id : ids) {
    if (TypeOf(id) == "Tower") tower = id;
  }
  ASSERT_FALSE(tower.empty());
  // The unknown id goes first to show that reading carries on after it. The repeated tower goes
  // last, where the four places are already taken.
  ids.insert(ids.begin(), "no-such-card");
  ids.push_back(tower);
  SetDeckIds(ids);

  client::DeckInfo deck;
  deck.AddCard(sim::TowerCardInfo{});  // refilled, not appended to
  ASSERT_TRUE(client::ReadMatchDeck(slot, deck));
  EXPECT_EQ(deck.Towers.size(), 4u);
  EXPECT_EQ(deck.Powers.size(), 3u);
  EXPECT_TRUE(deck.Hero.Settings.Id.IsValid());
  // One error means the unknown id was skipped silently. It also guards the refill: had the blank
  // tower stayed, the list would still hold four, but two of the deck's towers would have been
  // refused.
  ASSERT_EQ(flows.errors.size(), 1u);
  EXPECT_NE(flows.errors[0].find("tower"), std::string::npos) << flows.errors[0];
}

TEST_F(MatchDeckTest, WithoutThatDeckOrItsIdListTheGivenDeckStaysAsItWas) {
  client::DeckInfo deck;
  // The 7 is a marker that a failed read must leave alone.
  deck.BoosterLevel = 7;
  EXPECT_FALSE(client::ReadMatchDeck(slot + 5, deck));
  auto decks = Cards().GetDecksData();
  (*decks->userDecks)[static_cast<std::size_t>(slot)].referenceCardIds.reset();
  Cards().SetDecksData(decks);
  EXPECT_FALSE(client::ReadMatchDeck(slot, deck));
  EXPECT_EQ(deck.BoosterLevel, 7);
  EXPECT_TRUE(deck.Towers.empty());
  EXPECT_FALSE(deck.Hero.Settings.Id.IsValid());
}

// Backend levels outside a deck level's 8 bits are clamped, never wrapped (256 would read as 0).
TEST_F(MatchDeckTest, BackendLevelsBeyondEightBitsAreClamped) {
  struct Case {
    std::int32_t backend;
    std::uint8_t deck;
  };
  // 255 is the largest value that fits. Wrapping would turn 300 into 44 and -4 into 252.
  const Case cases[] = {{1, 1}, {255, 255}, {256, 255}, {300, 255}, {-4, 0}};
  for (const Case& c : cases) {
    std::vector<backend::CardData> cards = *Cards().GetCards();
    // All cards get the level, so the hero, the towers and the powers each pass through the clamp.
    for (auto& card : cards) card.level = c.backend;
    Cards().SetCardsData(cards);
    client::DeckInfo deck;
    ASSERT_TRUE(client::ReadMatchDeck(slot, deck));
    EXPECT_EQ(deck.Hero.Level, c.deck) << c.backend;
    for (const auto& tower : deck.Towers) EXPECT_EQ(tower.Level, c.deck) << c.backend;
    for (const auto& power : deck.Powers) EXPECT_EQ(power.Level, c.deck) << c.backend;
  }
}

}  // namespace
