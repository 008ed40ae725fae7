/*
 * Checks how the card catalogue joins three sources: the authored cards, the backend's reference
 * entries and the player's own records. An entry points to an authored card by the hex text of its
 * asset id, and a player's record points to an entry by the entry's id. The provider does this
 * join on its first use in a test, so the caches are filled before that; later changes need a
 * refresh. The tests then follow the joined cards into upgrade requirements, chest rewards, the
 * active deck and the save on the device. The last one runs the shipped catalogue against the
 * backend's seed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/Utils.h"
#include "client/cards/CardSaveHelper.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/backend/CardsFixture.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using Rarity = MetagameCard::CardRarity;

// Asset ids are derived from the asset's name, so the tests can name cards by path and never spell
// out a number.
lockstep::AssetId Id(const std::string& name) { return sim::authoring::AssetIdOfName(name); }
std::string Hex(const std::string& name) { return lockstep::AssetIdHex(Id(name).Value); }

// The two ids serve different joins: reference leads to the authored card, while _id is what a
// player's record names in its referenceCardId.
backend::CardReferenceData Entry(const std::string& id, const std::string& asset, std::int32_t rarity, std::int32_t startLevel = 1,
                                 const std::string& type = "Tower") {
  backend::CardReferenceData entry;
  entry._id = id;
  entry.reference = Hex(asset);
  entry.rarity = rarity;
  entry.startLevel = startLevel;
  entry.type = type;
  return entry;
}
// The level is what the backend would send. The card may show another one, since it is raised to
// the entry's start level and clamped at 255.
backend::CardData Owned(const std::string& id, const std::string& referenceId, std::int32_t level, std::int32_t amount = 0) {
  backend::CardData card;
  card._id = id;
  card.referenceCardId = referenceId;
  card.name = "name-" + id;
  card.level = level;
  card.amount = amount;
  return card;
}
// levelUp is the level the step leads to, not the one it starts from. Copies and gold are text, as
// in the backend record, which lets a test pass something that is not a number.
backend::CardRequirementConfigData Step(Rarity rarity, std::int32_t levelUp, const std::string& copies, const std::string& gold) {
  backend::CardRequirementConfigData step;
  step.rarity = static_cast<std::int32_t>(rarity);
  step.levelUp = levelUp;
  step.quantityReq = copies;
  step.amountCurrency = gold;
  return step;
}

// A fresh world per test with its save folder; the authored catalogue is five cards, and the
// backend records are cached by hand as the log-in would cache them.
class CardCatalogueTest : public backend_tests::CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    Authored({{"heroes", {{{"asset", "heroes/knight"}, {"rarity", 0}}}},
              {"powers", {{{"asset", "powers/fireball"}}, {{"asset", "powers/hex"}}}},
              {"towers", {{{"asset", "towers/archer"}}, {{"asset", "towers/mortar"}}}}});
  }
  // The authored catalogue sits in a static slot that outlives the test, so it is cleared here to
  // keep it from reaching the next one.
  void TearDown() override {
    MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    CardsTest::TearDown();
  }
  // Replaces the whole authored catalogue. It has to happen before the first Provider() call of a
  // test, as SetUp and the seed test do.
  static void Authored(const nlohmann::json& document) {
    MetagameCardsDataProvider::AuthoredCatalogue() =
        std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(document));
  }
  // Each call replaces the complete list of entries, so calling it after StandardCatalogue leaves
  // only the new entries.
  void Catalogue(std::vector<backend::CardReferenceData> entries) {
    auto references = std::make_shared<backend::CardsReferencesData>();
    references->cardReference = std::move(entries);
    Cards().SetCardsReferencesData(references);
  }
  void Steps(std::vector<backend::CardRequirementConfigData> steps) {
    auto config = std::make_shared<backend::CardsRequirementConfigData>();
    config->cardsRequirementConfig = std::move(steps);
    Cards().SetCardsRequirementConfigData(config);
  }
  // Despite the name of the field, the ids are those of the player's own records, such as
  // u-knight, and not those of catalogue entries.
  void Deck(std::vector<std::string> ids) {
    auto decks = std::make_shared<backend::DecksData>();
    backend::DeckData deck;
    deck._id = "deck-1";
    deck.referenceCardIds = std::move(ids);
    decks->userDecks = std::vector<backend::DeckData>{deck};
    Cards().SetDecksData(decks);
  }
  // The standard backend set: the archer twice, a knight starting at level 3, a fireball and an
  // entry without an authored card; hex and mortar have no entry.
  void StandardCatalogue() {
    Catalogue({Entry("card-archer", "towers/archer", 0), Entry("card-knight", "heroes/knight", 2, 3, "Hero"),
               Entry("card-fireball", "powers/fireball", 0, 1, "Spell"), Entry("card-archer-again", "towers/archer", 1),
               Entry("card-orphan", "powers/goblin-raid", 3, 1, "Spell")});
  }
  // The first call in a test also initialises the provider from the cached records. For that
  // reason some tests call it without using the result.
  MetagameCardsDataProvider& Provider() { return *MetagameCardsDataProvider::Instance(); }
  // Dereferences the look-up directly, so the asset must be in the authored catalogue. Cards
  // dropped from the playable lists can still be reached this way.
  MetagameCard& Card(const std::string& asset) { return *Provider().GetMetagameCard(Id(asset)); }
  // Keeps the order of the list, so comparisons with it check the sorting as well as the content.
  static std::vector<std::string> Assets(const std::vector<MetagameCard*>& cards) {
    std::vector<std::string> names;
    for (const MetagameCard* card : cards) names.push_back(card->asset);
    return names;
  }
  // Counts captured errors whose message begins with the prefix; rfind with position 0 can only
  // match at the start. It is called between BeginCapture and EndCapture.
  static int Errors(const std::string& prefix) {
    int n = 0;
    for (const auto& e : engine::Logger::Captured()) n += e.type == engine::LogType::Error && e.message.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(CardCatalogueTest, InitDropsUnjoinedCardsAndAppliesThePlayersCards) {
  StandardCatalogue();
  Steps({Step(Rarity::EPIC, 4, "10", "100")});
  // The first two records join a card. The orphan has an entry but no authored card, and the last
  // one has not even an entry, so both are reported and skipped.
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-knight", "card-knight", 1, 5), Owned("u-archer", "card-archer", 300, 7),
                                                      Owned("u-orphan", "card-orphan", 1), Owned("u-gone", "card-none", 1)});
  // Capturing starts before the provider is first used, because the join and its error messages
  // happen during that call.
  engine::Logger::BeginCapture();
  auto& provider = Provider();
  EXPECT_EQ(Errors("powers/hex asset GUID does not match"), 1);
  EXPECT_EQ(Errors("towers/mortar asset GUID does not match"), 1);
  EXPECT_EQ(Errors("Metagame card name-u-orphan not found by id card-orphan"), 1) << "a backend card without an authored card";
  EXPECT_EQ(Errors("Metagame card name-u-gone not found by id card-none"), 1);
  EXPECT_EQ(Errors("Card Requirement not found for current card desired level"), 1) << "the archer has no step to 256";
  engine::Logger::EndCapture();

  EXPECT_EQ(Assets(provider.GetAllCards()), (std::vector<std::string>{"heroes/knight", "powers/fireball", "towers/archer"}));
  EXPECT_EQ(Assets(provider.GetPowerCards()), (std::vector<std::string>{"powers/fireball"}));
  EXPECT_EQ(Assets(provider.GetTowerCards()), (std::vector<std::string>{"towers/archer"}));
  EXPECT_NE(provider.GetMetagameCard(Id("powers/hex")), nullptr) << "still found by asset id";

  struct Case {
    const char* asset;
    bool locked;
    std::uint8_t level;
    std::int32_t copies, needCopies, needGold;
    Rarity rarity;
    const char* joined;
  };
  const Case cases[] = {
      // Level 1 below the start level 3, so the step to level 4 applies.
      {"heroes/knight", false, 3, 5, 10, 100, Rarity::EPIC, "card-knight"},
      // Level 300 is clamped; the player's entry gives the rarity, the later entry is joined;
      // no step to level 256.
      {"towers/archer", false, 255, 7, 0, 0, Rarity::COMMON, "card-archer-again"},
      {"powers/fireball", true, 0, 0, 0, 0, Rarity::COMMON, "card-fireball"},
  };
  for (const Case& c : cases) {
    const MetagameCard& card = Card(c.asset);
    const auto& save = card._cardsSave;
    EXPECT_EQ(card.locked, c.locked) << c.asset;
    EXPECT_EQ(save.Level, c.level) << c.asset;
    EXPECT_EQ(save.Experience, c.copies) << c.asset;
    EXPECT_EQ(save.requiredUpgradeExperience, c.needCopies) << c.asset;
    EXPECT_EQ(save.requiredUpgradeGold, c.needGold) << c.asset;
    EXPECT_EQ(card.cardRarity(), c.rarity) << c.asset;
    // Stops here when no entry was joined, since the next line dereferences it.
    ASSERT_TRUE(card.cardReference) << c.asset;
    EXPECT_EQ(*card.cardReference->_id, c.joined) << c.asset;
    // A locked card has no player record behind it, and its save keeps asset id 0. An unlocked
    // card carries its own asset id.
    EXPECT_EQ(save.AssetGuid, c.locked ? 0u : card.GetAssetID().Value) << c.asset;
  }
  // The card id is the id of the player's record, u-knight, not the entry's id card-knight.
  EXPECT_EQ(Card("heroes/knight").GetCardID(), "u-knight");
  EXPECT_EQ(Card("heroes/knight")._cardsSave.name, "name-u-knight");
}

TEST_F(CardCatalogueTest, RequirementsComeFromTheStepAfterTheShownLevel) {
  Catalogue({Entry("card-archer", "towers/archer", 0, 1)});
  Steps({Step(Rarity::COMMON, 2, "4", "20"), Step(Rarity::COMMON, 3, "8", "forty"), Step(Rarity::RARE, 2, "6", "30")});
  // A second table, keyed by card and not by rarity. It asks 9 copies for level 3 where the rarity
  // table asks 8, so a result shows which table was read.
  auto requirements = std::make_shared<backend::CardsRequirementsData>();
  backend::CardRequirementData perCard;
  perCard.reference = "card-archer";
  perCard.levelUp = "3";
  perCard.quantityReq = "9";
  requirements->cardsRequierement = std::vector<backend::CardRequirementData>{perCard};
  Cards().SetCardsRequirementsData(requirements);
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-archer", "card-archer", 0, 4)});
  auto& provider = Provider();
  MetagameCard& archer = Card("towers/archer");
  EXPECT_EQ(archer._cardsSave.Level, 1) << "level 0 shows as the start level 1";
  EXPECT_EQ(archer._cardsSave.requiredUpgradeExperience, 4);
  EXPECT_EQ(archer._cardsSave.requiredUpgradeGold, 20);
  // The player holds 4 copies and the step to level 2 asks 4, so meeting the number exactly is
  // enough.
  EXPECT_TRUE(archer.GetCanLevelUp());

  // Setting the level by hand makes the step to level 3 the wanted one, whose gold text cannot be
  // read as a number.
  archer._cardsSave.Level = 2;
  engine::Logger::BeginCapture();
  EXPECT_FALSE(provider.UpdateCardRequirements(archer)) << "a gold text that is no number counts as missing";
  EXPECT_EQ(Errors("Card Requirement not found for current card desired level"), 1);
  EXPECT_EQ(Errors("Card requirement amountCurrency is not a decimal integer: 'forty'"), 1);
  engine::Logger::EndCapture();
  // The step's 8 copies are readable but are not applied either: a step is taken as a whole or not
  // at all.
  EXPECT_EQ(archer._cardsSave.requiredUpgradeExperience, 4) << "left as it was";

  struct Case {
    Rarity rarity;
    std::int32_t level, copies;
  };
  // The level passed here is the target itself, with nothing added: common at 2 finds the step
  // with levelUp 2 and its 4 copies. A rarity and level without a step give 0.
  for (const Case& c : {Case{Rarity::COMMON, 2, 4}, Case{Rarity::RARE, 2, 6}, Case{Rarity::RARE, 3, 0}, Case{Rarity::EPIC, 2, 0}}) {
    EXPECT_EQ(provider.GetRequiredUpgradeLevel(c.rarity, c.level), c.copies) << static_cast<int>(c.rarity) << "@" << c.level;
  }
  // The explicit string selects the look-up by card, which reads the per-card table. Its only row
  // is for level 3, so level 2 gives 0.
  EXPECT_EQ(provider.GetRequiredUpgradeLevel(std::string("card-archer"), 3), 9);
  EXPECT_EQ(provider.GetRequiredUpgradeLevel(std::string("card-archer"), 2), 0);
  EXPECT_FALSE(provider.GetCardRequirementByLevel("card-other", 3));
}

TEST_F(CardCatalogueTest, NothingIsAppliedBeforeTheCatalogueAndTheCardsAreLoaded) {
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-archer", "card-archer", 4)});
  auto& provider = Provider();
  EXPECT_TRUE(provider.GetAllCards().empty()) << "no catalogue: every card is dropped from the playable lists";
  EXPECT_EQ(provider.GetRequiredUpgradeLevel(Rarity::COMMON, 2), 0);
  EXPECT_FALSE(provider.GetCardRequirementByLevel("card-archer", 2));
  StandardCatalogue();
  // The provider was initialised without entries, so the player's card could not be joined then.
  // The refresh makes up for it with the records cached by now.
  provider.RefreshCards();
  EXPECT_FALSE(Card("towers/archer").locked) << "joined at the next refresh";
  // The record's level 4 lies above the entry's start level 1 and is kept.
  EXPECT_EQ(Card("towers/archer")._cardsSave.Level, 4);
}

TEST_F(CardCatalogueTest, ElementAddedEventsStartOnceTheCardsWereLoaded) {
  StandardCatalogue();
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-knight", "card-knight", 1), Owned("u-archer", "card-archer", 1),
                                                      Owned("u-orphan", "card-orphan", 1)});
  auto& provider = Provider();
  int raised = 0;
  backend_tests::Listen(provider.EventMetagameElementAddedToUser, [&] { ++raised; });
  provider.RefreshCards();
  // Refreshing alone stays silent until OnCardsLoaded has been called, so the first filling of the
  // catalogue does not announce every card as new.
  EXPECT_EQ(raised, 0);
  provider.OnCardsLoaded();
  provider.RefreshCards();
  // Three records were cached, and the one without an authored card raises nothing. The total
  // covers both calls above.
  EXPECT_EQ(raised, 2) << "one per refreshed card; the orphan is skipped";
}

TEST_F(CardCatalogueTest, ChestCardsComeOutByRarityAndNewOnesTakeTheirRecord) {
  Catalogue({Entry("card-archer", "towers/archer", 0), Entry("card-knight", "heroes/knight", 3, 2, "Hero"),
             Entry("card-fireball", "powers/fireball", 1, 1, "Spell")});
  Steps({Step(Rarity::LEGENDARY, 3, "2", "50"), Step(Rarity::COMMON, 5, "20", "200"), Step(Rarity::RARE, 2, "3", "10")});
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-archer", "card-archer", 4)});
  auto& provider = Provider();
  // The records are out of rarity order on purpose: 3, 0, unknown, 1.
  std::vector<backend::CardData> reward = {Owned("r-knight", "card-knight", 1), Owned("r-archer", "card-archer", 1),
                                           Owned("r-orphan", "card-none", 1), Owned("r-fireball", "card-fireball", 1)};
  // The list starts with a card that is not in the reward, which shows that the old content is
  // dropped.
  std::vector<MetagameCard*> cards = {&Card("powers/hex")};
  provider.CollectMetagameCards(reward, cards);
  // The entries' rarities decide the order: archer 0, fireball 1, knight 3. The record without an
  // entry yields no card.
  EXPECT_EQ(Assets(cards), (std::vector<std::string>{"towers/archer", "powers/fireball", "heroes/knight"}));
  std::vector<std::string> order;
  for (const auto& record : reward) order.push_back(*record._id);
  // The archer and the unknown record both count as rarity 0 and come out in the order they went
  // in. The caller's own vector is reordered.
  EXPECT_EQ(order, (std::vector<std::string>{"r-archer", "r-orphan", "r-fireball", "r-knight"}))
      << "records sorted too; the unknown one keeps its own rarity (0)";
  EXPECT_EQ(Card("heroes/knight").GetCardID(), "r-knight") << "new: filled from the reward's record";
  EXPECT_EQ(Card("heroes/knight")._cardsSave.Level, 2) << "raised to the start level";
  // The knight shows level 2, so the legendary step to level 3 applies, with 2 copies.
  EXPECT_EQ(Card("heroes/knight")._cardsSave.requiredUpgradeExperience, 2);
  EXPECT_EQ(Card("towers/archer").GetCardID(), "u-archer") << "owned before: kept";
  // The archer stays at its level 4 although the reward's record says 1, so the step to level 5
  // gives the 200 gold.
  EXPECT_EQ(Card("towers/archer")._cardsSave.requiredUpgradeGold, 200);

  auto rewards = std::make_shared<backend::CardsRewardsData>();
  backend::CardsRewards one;
  one._Id = "reward-7";
  one.ReferenceCardId = "card-fireball";
  rewards->cardsRewards = std::vector<backend::CardsRewards>{one};
  Cards().SetCardsRewardsData(rewards);
  // The reward id leads to an entry id and that to the card. The comparison is by pointer, so it
  // has to be the catalogue's own card and not a copy.
  ASSERT_EQ(provider.GetCardFromCardRewardID("reward-7"), &Card("powers/fireball"));
  EXPECT_EQ(Card("powers/fireball")._cardsSave._cardRewardID, "reward-7");
  EXPECT_EQ(provider.GetCardFromCardRewardID("reward-8"), nullptr);
}

TEST_F(CardCatalogueTest, TheActiveDeckResolvesThePlayersRecordsAndMarksItsCards) {
  Catalogue({Entry("card-archer", "towers/archer", 0), Entry("card-knight", "heroes/knight", 2, 1, "Hero"),
             Entry("card-fireball", "powers/fireball", 0, 1, "Spell"), Entry("card-mortar", "towers/mortar", 0)});
  // The mortar is owned but left out of the deck below, which separates owning a card from having
  // it equipped.
  Cards().SetCardsData(std::vector<backend::CardData>{Owned("u-knight", "card-knight", 1), Owned("u-archer", "card-archer", 1),
                                                      Owned("u-fireball", "card-fireball", 1), Owned("u-mortar", "card-mortar", 1)});
  Deck({"u-fireball", "u-gone", "u-knight", "u-archer"});
  auto& provider = Provider();
  auto& deck = provider.GetMetagameActiveDeck();
  // The deck lists fireball, knight, archer, but the result comes out as hero, power, tower, so
  // the order of the ids is not kept.
  EXPECT_EQ(Assets(deck.AllCards), (std::vector<std::string>{"heroes/knight", "powers/fireball", "towers/archer"}))
      << "a record that no longer exists is missing";
  EXPECT_TRUE(Card("towers/archer").GetIsEquipped());
  EXPECT_FALSE(Card("towers/mortar").GetIsEquipped());
  EXPECT_TRUE(deck.IsEquipped(Card("heroes/knight")));
  EXPECT_FALSE(deck.IsEquipped(Card("towers/mortar")));
  // One hero already fills the hero places, while one tower leaves room for more. The None type
  // has no place to offer.
  EXPECT_FALSE(deck.ExistsEmptySlot(MetagameCard::CardType::Hero));
  EXPECT_TRUE(deck.ExistsEmptySlot(MetagameCard::CardType::Tower));
  EXPECT_FALSE(deck.ExistsEmptySlot(MetagameCard::CardType::None));
}

// The local card save as a new run reads it: acknowledged flags by asset id, new cards unseen.
TEST_F(CardCatalogueTest, TheLocalSaveRestoresAcknowledgedFlagsAcrossRuns) {
  StandardCatalogue();
  // Replaces the standard entries, which leaves two joined cards. That is why the written default
  // list has 2 entries and not 5.
  Catalogue({Entry("card-archer", "towers/archer", 0), Entry("card-knight", "heroes/knight", 2, 1, "Hero")});
  Provider();
  EXPECT_TRUE(Card("towers/archer").GetAcknowledge()) << "no save yet: every card acknowledged";
  backend::CardsSave stored;
  ASSERT_TRUE(backend::SaveGameManager::LoadCards(stored)) << "the default list was written";
  EXPECT_EQ(stored.Cards.size(), 2u);

  // This changes only the card in memory; the save call on the next line is what writes it for the
  // next run.
  Card("towers/archer").SetAcknowledged(false);
  client::CardSaveHelper::Instance()->SaveCardsLocalSave(Provider().GetAllCards());
  RestartWorld();
  // The fireball now has an entry, so three cards are joined while the save still holds two.
  Catalogue({Entry("card-archer", "towers/archer", 0), Entry("card-knight", "heroes/knight", 2, 1, "Hero"),
             Entry("card-fireball", "powers/fireball", 0, 1, "Spell")});
  Provider();
  EXPECT_FALSE(Card("towers/archer").GetAcknowledge());
  EXPECT_TRUE(Card("heroes/knight").GetAcknowledge());
  // This differs from having no save at all, where every card starts acknowledged.
  EXPECT_FALSE(Card("powers/fireball").GetAcknowledge()) << "a card new to this device starts unacknowledged";
}

TEST_F(CardCatalogueTest, LoadingTheLocalSaveFitsTheListOrFallsBackToTheDefault) {
  // The vector gets its full size at once, because the pointers taken in the loop would dangle if
  // it grew.
  std::vector<MetagameCard> owned(45);
  std::vector<MetagameCard*> cards;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    // Ids count up from 1000 and even positions are acknowledged. Entry 39 must therefore come
    // back as 1039 and unacknowledged, entry 38 as acknowledged.
    owned[i].assetId = lockstep::AssetId{1000 + i};
    owned[i].SetAcknowledged(i % 2 == 0);
    cards.push_back(&owned[i]);
  }
  auto* helper = client::CardSaveHelper::Instance();
  // Only the first 40 of the 45 cards are written, so the stored list is shorter than the one
  // passed when loading.
  helper->SaveCardsLocalSave({cards.begin(), cards.begin() + 40});
  RestartWorld();
  // The helper is asked for again after the restart, so that the read goes through the new run's
  // instance.
  helper = client::CardSaveHelper::Instance();
  const auto& loaded = helper->LoadCardsLocalSave(cards);
  ASSERT_EQ(loaded.Cards.size(), 40u) << "written for 40, read with 45 cards";
  EXPECT_EQ(loaded.Cards[39].AssetGuid, 1039u);
  EXPECT_FALSE(loaded.Cards[39].Acknowledged);
  EXPECT_TRUE(loaded.Cards[38].Acknowledged);

  struct Case {
    const char* why;
    std::string blob;
  };
  // The two blobs fail at different stages, one when the text is decoded and one when the list is
  // read. Both must end in the same default list.
  for (const Case& c : {Case{"bad Base64", "@@@@"}, Case{"a count beyond the bytes", "BQAAAA=="}}) {
    // Overwrites the stored card list under its own key, so the next load meets the damaged text.
    backend::SaveGameManager::SaveSimpleValue("Cards", backend::Text(c.blob));
    const auto& fallback = helper->LoadCardsLocalSave(cards);
    // The default is built from the cards passed in, so it has 45 entries and not the 40 saved
    // before.
    ASSERT_EQ(fallback.Cards.size(), 45u) << c.why;
    for (const auto& entry : fallback.Cards) {
      EXPECT_TRUE(entry.Acknowledged) << c.why;
      EXPECT_EQ(entry.Level, 1) << c.why;
    }
    backend::CardsSave rewritten;
    // A successful read shows that the damaged text was replaced on the device, so the next run
    // does not fall back again.
    EXPECT_TRUE(backend::SaveGameManager::LoadCards(rewritten)) << c.why << ": the default was written back";
    EXPECT_EQ(rewritten.Cards.size(), 45u) << c.why;
  }
}

// The shipped catalogue against the backend's seed: every seeded reference names an authored card
// of the catalogue entry's kind, and a new account's cards are all applied.
TEST_F(CardCatalogueTest, EverySeededReferenceJoinsAnAuthoredCard) {
  namespace fs = std::filesystem;
  // Puts the shipped file in place of the five cards from SetUp, before the provider is first
  // used.
  Authored(engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/MetagameCards.asset"));
  SignIn("seeded");
  // The entries and the requirement steps are fetched before the first Provider() call, since the
  // join and its error messages depend on both.
  ASSERT_EQ(backend_tests::Await(Cards().GetCardReferencesAsync())->GetStatus(), backend::ResultType::Success);
  ASSERT_EQ(backend_tests::Await(Cards().GetCardRequirementConfigAsync())->GetStatus(), backend::ResultType::Success);
  engine::Logger::BeginCapture();
  auto& provider = Provider();
  // This prefix matches the not-found message whatever the card's name and id are, so it covers
  // all records of the new account.
  EXPECT_EQ(Errors("Metagame card "), 0);
  EXPECT_EQ(Errors("Card Requirement not found"), 0);
  engine::Logger::EndCapture();
  const auto entries = *Cards().GetCardReferencesData()->cardReference;
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    // Looks the card up by the entry's id, and the next check confirms that the card found has the
    // asset id the entry refers to.
    const MetagameCard* card = provider.GetMetagameCard(*entry._id);
    ASSERT_NE(card, nullptr) << *entry._id;
    EXPECT_EQ(lockstep::AssetIdHex(card->GetAssetID().Value), *entry.reference) << *entry._id;
    // The backend calls a power card Spell. Anything that is neither hero nor power is compared as
    // a tower.
    const char* kind = card->cardType() == MetagameCard::CardType::Hero    ? "Hero"
                       : card->cardType() == MetagameCard::CardType::Power ? "Spell"
                                                                           : "Tower";
    EXPECT_EQ(*entry.type, kind) << *entry._id;
  }
  for (const auto& record : *Cards().GetCards()) {
    const MetagameCard* card = provider.GetMetagameCard(*record.referenceCardId);
    ASSERT_NE(card, nullptr);
    // An unlocked card with the record's own id shows that the player's record was applied and not
    // merely that an entry was found.
    EXPECT_FALSE(card->locked) << card->asset;
    EXPECT_EQ(card->GetCardID(), *record._id);
  }
  // A deck id that led to no card would be missing from the list, so the full count shows that the
  // starting deck resolves completely.
  EXPECT_EQ(provider.GetMetagameActiveDeck().AllCards.size(), 8u);
}

}  // namespace
