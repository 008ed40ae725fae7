/*
 * Checks the analytics helpers of the backend layer: the names they derive for chests, cards and
 * offers, the currency and item flows they report, and the id kept for a pop-up. Where a helper
 * reads the stored user or cards, the test installs them in the data-manager singletons first. It
 * then compares the returned text, or the records gathered in the fixture's flows, which
 * accumulate and are therefore cleared between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/DataManager.h"
#include "client/backend/ShopRecords.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;

class AnalyticsUtilsTest : public RewardsTest {
 protected:
  // Takes the balances in the order that the expected Balances lists use; gold is reported under
  // the key coins.
  static UserData Wallet(std::int32_t gold, std::int32_t gems, std::int32_t scrolls, std::int32_t tickets) {
    UserData user;
    user.gold = gold;
    user.gems = gems;
    user.summonScrolls = scrolls;
    user.eventTickets = tickets;
    return user;
  }
  static ItemPurchaseData Item(const char* type, std::int32_t value, const char* title = nullptr) {
    ItemPurchaseData item;
    item.type = type;
    item.value = value;
    if (title != nullptr) item.title = title;
    return item;
  }
  static ItemPurchaseData CardItem(const std::string& refId, std::int32_t amount) {
    ItemPurchaseData item;
    item.type = "CardReward";
    item.cardReward.emplace();
    item.cardReward->ReferenceCardId = refId;
    item.cardReward->Amount = amount;
    return item;
  }
  static InAppPurchaseData Offer(std::vector<ItemPurchaseData> items) {
    InAppPurchaseData offer;
    offer.items = std::move(items);
    return offer;
  }
  // The player owns an epic archer tower card that the catalogue knows.
  static void OwnArcher() {
    // The card supplies the name and type, the catalogue entry below the rarity. The two are
    // joined by ref-archer, and rarity 2 reads as epic in the expected text.
    CardData card;
    card.referenceCardId = "ref-archer";
    card.name = "MG_TowerArcherCardData";
    card.type = "Tower";
    List<CardData> cards;
    cards.emplace();
    cards->push_back(card);
    CardsDataManager::Instance()->SetCardsData(cards);
    auto references = std::make_shared<CardsReferencesData>();
    references->cardReference.emplace();
    CardReferenceData reference;
    reference._id = "ref-archer";
    reference.rarity = 2;
    references->cardReference->push_back(reference);
    CardsDataManager::Instance()->SetCardsReferencesData(references);
  }
};

TEST_F(AnalyticsUtilsTest, ChestNames) {
  struct Case {
    const char* type;
    const char* subfamily;
    const char* id;
  };
  // The word chest is taken out and the rest is trimmed, lowered and joined by underscores. The
  // name level_up_chest has no space to trim, so its subfamily keeps the last underscore, yet its
  // id does not double it. Chest alone leaves nothing, which makes its id _chest.
  const Case cases[] = {
      {"Level Up Chest", "level_up", "level_up_chest"}, {"WoodenChest", "wooden", "wooden_chest"},
      {"level_up_chest", "level_up_", "level_up_chest"}, {"Chest", "", "_chest"},
      {"Gold", "gold", "gold_chest"},                     {" Royal Silver ", "royal_silver", "royal_silver_chest"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnalyticsUtils::GetChestSubFamily(c.type), c.subfamily) << c.type;
    EXPECT_EQ(AnalyticsUtils::GetChestId(c.type), c.id) << c.type;
  }
}

TEST_F(AnalyticsUtilsTest, CardNames) {
  // The fixed parts are dropped in the middle of a name too, so MG_TowerMG_HeroData leaves
  // nothing. In DaDatata, taking out the inner Data leaves Data, lowered to data; a second pass
  // would empty it.
  const std::pair<const char*, const char*> cases[] = {
      {"MG_TowerXyzCardData", "xyz"},   {"MG_HeroAshbiteCardData", "ashbite"}, {"MG_FireballData", "fireball"},
      {"Archer", "archer"},             {"MG_TowerMG_HeroData", ""},           {"", ""},
      {"DaDatata", "data"},  // one pass over the name as it stands
  };
  for (const auto& [name, analytics] : cases) EXPECT_EQ(AnalyticsUtils::GetAnalyticsCardName(name), analytics) << name;
  CardData card;
  card.name = "MG_TowerXyzCardData";
  EXPECT_EQ(card.GetAnalyticsCardName(), "xyz");
}

TEST_F(AnalyticsUtilsTest, PurchaseContents) {
  OwnArcher();
  struct Case {
    const char* label;
    std::vector<ItemPurchaseData> items;
    std::int32_t gemsMultiplier;
    const char* text;
  };
  // An item of an unknown type adds empty text but still takes its place, hence two separators in
  // a row, or one at the start. The multiplier turns 20 gems into 20 * 3 = 60.
  const Case cases[] = {
      {"coins and a chest", {Item("SoftCoin", 500), Item("ChestsRewards", 0, "Big Chest")}, 1, "500 coins - big chest"},
      {"unknown type keeps its separator", {Item("SoftCoin", 500), Item("Avatar", 1), Item("HardCoin", 20)}, 1,
       "500 coins -  - 20 gems"},
      {"gems multiplied", {Item("HardCoin", 20)}, 3, "60 gems"},
      {"scrolls and tickets", {Item("SummonScrolls", 5), Item("EventTicket", 2)}, 1, "5 scrolls - 2 tickets"},
      {"card reward", {CardItem("ref-archer", 4)}, 1, "archer (epic tower) x4"},
      {"an unknown item first", {Item("Avatar", 1), Item("SoftCoin", 1)}, 1, " - 1 coins"},
      {"no items", {}, 1, ""},
  };
  for (const auto& c : cases) {
    const InAppPurchaseData offer = Offer(c.items);
    EXPECT_EQ(AnalyticsUtils::GetAnalyticsPurchaseContent(&offer, c.gemsMultiplier), c.text) << c.label;
  }
  // A missing offer or list gives empty text, but an item that cannot be described throws: a chest
  // without a title, or a card the player does not own.
  EXPECT_EQ(AnalyticsUtils::GetAnalyticsPurchaseContent(nullptr, 1), "");
  InAppPurchaseData noList;
  EXPECT_EQ(AnalyticsUtils::GetAnalyticsPurchaseContent(&noList, 1), "");
  const InAppPurchaseData untitled = Offer({Item("ChestsRewards", 0)});
  EXPECT_THROW(AnalyticsUtils::GetAnalyticsPurchaseContent(&untitled, 1), std::runtime_error);
  const InAppPurchaseData notOwned = Offer({CardItem("ref-unknown", 1)});
  EXPECT_THROW(AnalyticsUtils::GetAnalyticsPurchaseContent(&notOwned, 1), std::runtime_error);
}

TEST_F(AnalyticsUtilsTest, CurrencyDifferencesReportOnlyWhatMovedTheNamedWay) {
  // The stored user is the state before the change. Coins go from 100 to 150, a source of 50, and
  // gems from 50 to 40, a sink of 10; scrolls and tickets stay equal and give no flow. Amounts are
  // positive both ways, and the wallet is the new balance.
  DataManagerBase::SetUserData(Wallet(100, 50, 3, 1), std::string("stored-user"));
  const UserData next = Wallet(150, 40, 3, 1);
  struct Case {
    const char* movement;
    std::vector<CurrencyFlow> flows;
  };
  const Case cases[] = {
      {"source", {{"", "ref", "source", "coins", 50, 150, "ctx", {150, 40, 3, 1}}}},
      {"sink", {{"", "ref", "sink", "gems", 10, 40, "ctx", {150, 40, 3, 1}}}},
      {"other", {}},
  };
  for (const auto& c : cases) {
    flows.Clear();
    AnalyticsUtils::ReportCurrencyAnalytic(next, c.movement, "ctx", "ref");
    ASSERT_EQ(flows.currencies.size(), c.flows.size()) << c.movement;
    for (std::size_t i = 0; i < c.flows.size(); ++i) {
      CurrencyFlow expected = c.flows[i];
      // The id is generated, so it is copied into the expected record and only its length is
      // checked.
      expected.flowId = flows.currencies[i].flowId;
      EXPECT_EQ(flows.currencies[i], expected) << c.movement;
      EXPECT_EQ(flows.currencies[i].flowId.size(), 36u);
    }
  }
}

TEST_F(AnalyticsUtilsTest, OneCurrencyCarriesTheStoredWallet) {
  DataManagerBase::SetUserData(Wallet(100, 50, 3, 1), std::string("stored-user"));
  struct Case {
    std::int32_t amount;
    const char* key;
    const char* movement;
    std::int64_t wallet;  // -1: nothing reported
  };
  // The wallet is the stored balance with the amount neither added nor taken away: a sink of 20
  // coins reports 100, not 80. An amount of 0, or a movement other than source and sink, reports
  // nothing.
  const Case cases[] = {{50, "gems", "source", 50}, {20, "coins", "sink", 100}, {0, "gems", "source", -1},
                        {5, "gems", "moved", -1}};
  for (const auto& c : cases) {
    flows.Clear();
    AnalyticsUtils::ReportCurrencyAnalytic(c.amount, c.key, c.movement, "ctx", "ref");
    if (c.wallet < 0) {
      EXPECT_TRUE(flows.currencies.empty()) << c.amount << c.movement;
      continue;
    }
    ASSERT_EQ(flows.currencies.size(), 1u);
    EXPECT_EQ(flows.currencies[0], (CurrencyFlow{flows.currencies[0].flowId, "ref", c.movement, c.key, c.amount,
                                                 c.wallet, "ctx", {100, 50, 3, 1}}));
  }
}

TEST_F(AnalyticsUtilsTest, ACardChoiceOrRewardTakenReportsItselfThenItsCardsAsSources) {
  RewardData reward;
  reward.cardRewards.emplace();
  for (const char* ref : {"a", "b", "c"}) {
    CardData card;
    card.referenceCardId = ref;
    card.name = std::string("MG_Tower") + ref + "CardData";
    card.type = "Tower";
    card.amount = 2;
    reward.cardRewards->push_back(card);
  }
  reward.cardsToSoftCoin.emplace();
  // Card b was turned into coins, so it gets no flow of its own: the sink of the choice or reward
  // plus the sources for a and c make the 3 items expected below.
  CardToSoftCoinData converted;
  converted.card.emplace();
  converted.card->referenceCardId = "b";
  reward.cardsToSoftCoin->push_back(converted);
  const UserData user = Wallet(1, 2, 3, 4);
  for (const char* key : {"card_choice", "card_reward"}) {
    // Both functions share one signature, so one body tests them; the key is also the reference,
    // family, subfamily and name they report.
    const auto report = std::string(key) == "card_choice" ? &AnalyticsUtils::ReportItemCardChoiceAnalytics
                                                          : &AnalyticsUtils::ReportItemCardRewardAnalytics;
    flows.Clear();
    report(&reward, &user, "trophy_road", false, true);
    ASSERT_EQ(flows.items.size(), 3u) << key;
    EXPECT_EQ(flows.items[0], (ItemFlow{flows.items[0].flowId, key, "sink", key, key, key, 1, "trophy_road", {1, 2, 3, 4}}));
    EXPECT_EQ(flows.items[1].refId, key);
    EXPECT_EQ(flows.items[1].movement, "source");
    EXPECT_EQ(flows.items[1].name, "a");
    EXPECT_EQ(flows.items[2].name, "c");
    EXPECT_TRUE(flows.opens.empty());
    // Entering the inventory, or without the cards: the one flow.
    flows.Clear();
    // With the first flag set the movement is source, and no card flows follow even though the
    // second flag asks for them. With both flags off, a null reward is accepted. There is no clear
    // between the calls, so order holds one entry from each.
    report(&reward, &user, "trophy_road", true, true);
    report(nullptr, &user, "trophy_road", false, false);
    EXPECT_EQ(flows.order, (std::vector<std::string>{"item:" + std::string(key) + ":source", "item:" + std::string(key) + ":sink"}));
  }
}

TEST_F(AnalyticsUtilsTest, ThePopUpIdLastsUntilCleared) {
  // The id is held between calls, so clearing it first gives the test a fresh one and clearing it
  // last leaves none behind.
  AnalyticsUtils::ClearIdForPopUp();
  const std::string first = AnalyticsUtils::GetIdForPopUp();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(AnalyticsUtils::GetIdForPopUp(), first);
  AnalyticsUtils::ClearIdForPopUp();
  const std::string second = AnalyticsUtils::GetIdForPopUp();
  EXPECT_NE(second, first);
  EXPECT_EQ(second.size(), 36u);
  AnalyticsUtils::ClearIdForPopUp();
}

}  // namespace
}  // namespace backend_tests
