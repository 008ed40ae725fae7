/*
 * Feeds hand-built rewards, wallets and chest cycles to the analytics helpers and compares what
 * the fixture's flows recorded. Item reports and chest-open records are kept in separate lists,
 * while flows.order holds the sequence across both. The recorder accumulates, so it is cleared
 * before each new scenario. Flow ids are copied from the recorded item into the expected one,
 * which leaves them unchecked while the other fields are compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/DataManager.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;

// Builds the inputs the tests share: cards, a wallet and a cached chest cycle.
class ChestAnalyticsTest : public RewardsTest {
 protected:
  static CardData Card(const std::string& reference, const std::string& name, const std::string& type, std::int32_t amount) {
    CardData card;
    card.referenceCardId = reference;
    card.name = name;
    card.type = type;
    card.amount = amount;
    return card;
  }
  // Four different amounts, so two swapped balances would show against the expected {10, 2, 3, 4}.
  static UserData Wallet() {
    UserData user;
    user.gold = 10;
    user.gems = 2;
    user.summonScrolls = 3;
    user.eventTickets = 4;
    return user;
  }
  // A cycle of three chests whose current one is `index`.
  static void Cycle(std::int32_t index) {
    auto cycle = std::make_shared<ChestsRewardResultData>();
    cycle->chestsRewards.emplace();
    for (const char* id : {"c0", "c1", "c2"}) {
      ChestRewardData chest;
      chest._id = id;
      cycle->chestsRewards->push_back(chest);
    }
    // Stored without a range check, which lets a test place the index past the three chests.
    cycle->chestIndex = index;
    DataManagerBase::Cache().UpdateOrAddData(cycle);
  }
};

// The word is removed in whatever case and wherever it stands, then outer spaces are trimmed and
// inner ones become underscores. "Silverchest Box" turns into "Silver Box" and then "silver_box";
// "CHESTChest" leaves nothing.
TEST_F(ChestAnalyticsTest, TheChestSubFamilyIsTheTypeWithoutChestInLowerCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"Gold", "gold"},
      {"Level Up Chest", "level_up"},
      {"  Royal Silver  chest ", "royal_silver"},
      {"CHESTChest", ""},
      {"Silverchest Box", "silver_box"},
      {"", ""},
  };
  for (const auto& [type, subfamily] : cases) EXPECT_EQ(AnalyticsUtils::GetChestSubFamily(type), subfamily) << type;
}

TEST_F(ChestAnalyticsTest, CardsTurnedIntoGoldAreNotReportedAsItems) {
  RewardData reward;
  reward.cardRewards = std::vector<CardData>{Card("card-archer", "MG_TowerArcherCardData", "Tower", 3),
                                             Card("card-fireball", "MG_FireballCardData", "Spell", 1)};
  reward.cardsToSoftCoin.emplace();
  reward.cardsToSoftCoin->emplace_back();
  // Name and type are left empty, so the converted card can only be matched with the reward's
  // fireball by its reference id.
  reward.cardsToSoftCoin->back().card = Card("card-fireball", "", "", 0);
  const UserData user = Wallet();
  AnalyticsUtils::ReportItemsCardsAnalytics("ref", &reward, &user, "ctx", false);
  ASSERT_EQ(flows.items.size(), 1u);
  // The reported name is shortened: "MG_TowerArcherCardData" of type "Tower" becomes "archer". The
  // false passed above gives "sink".
  EXPECT_EQ(flows.items[0], (ItemFlow{flows.items[0].flowId, "ref", "sink", "card", "tower", "archer", 3, "ctx", {10, 2, 3, 4}}));

  flows.Clear();
  AnalyticsUtils::ReportItemsCardsAnalytics("ref", nullptr, &user, "ctx", true);
  // cardsToSoftCoin stays filled here, so converted cards alone must not produce a report either.
  reward.cardRewards.reset();
  AnalyticsUtils::ReportItemsCardsAnalytics("ref", &reward, &user, "ctx", true);
  EXPECT_TRUE(flows.Silent()) << "no reward, or no card list";
}

// Opening a chest spends it and gains its cards, so the chest is a sink and the cards are sources
// in the same report.
TEST_F(ChestAnalyticsTest, AChestIsOneItemThenItsCardsThenTheOpenRecord) {
  RewardData reward;
  reward.chest.emplace();
  reward.chest->ref_id = "chest-ref";
  reward.chest->chestRewardReference = "chest-gold";
  reward.cardRewards = std::vector<CardData>{Card("card-archer", "MG_TowerArcherCardData", "Tower", 2)};
  const UserData user = Wallet();
  struct Case {
    bool isSource, reportCards;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {false, true, {"item:chest:sink", "item:card:source", "open"}},
      {false, false, {"item:chest:sink", "open"}},
      {true, true, {"item:chest:source", "open"}},  // a chest gained reports no cards
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.isSource) + std::to_string(c.reportCards));
    flows.Clear();
    AnalyticsUtils::ReportItemChestAnalytics("Gold Chest", &reward, &user, "free_gift", c.isSource, c.reportCards);
    EXPECT_EQ(flows.order, c.order);
    // The item keeps the full name "Gold Chest"; only the sub-family is reduced to "gold".
    EXPECT_EQ(flows.items[0], (ItemFlow{flows.items[0].flowId, "chest-ref", c.isSource ? "source" : "sink", "chest", "gold",
                                        "Gold Chest", 1, "free_gift", {10, 2, 3, 4}}));
    // The record's context is the caller's context with "_chest" appended.
    EXPECT_EQ(flows.opens[0], (EventChestOpen{"free_gift_chest", "chest-gold", "gold", "chest-ref", ""}));
  }

  // Without a reward: a fresh reference id, no open record.
  flows.Clear();
  AnalyticsUtils::ReportItemChestAnalytics("Silver", nullptr, nullptr, "shop", true, true);
  ASSERT_EQ(flows.order, std::vector<std::string>{"item:chest:source"});
  // The id is made anew for each report, so only its length can be checked.
  EXPECT_EQ(flows.items[0].refId.size(), 36u);
  EXPECT_EQ(flows.items[0].balances, Balances{}) << "no user: zero balances";

  // A chest without its own id: one fresh id shared inside a report, a new one for the next.
  reward.chest->ref_id.reset();
  flows.Clear();
  AnalyticsUtils::ReportItemChestAnalytics("Gold", &reward, &user, "free_gift", false, true);
  AnalyticsUtils::ReportItemChestAnalytics("Gold", &reward, &user, "free_gift", false, true);
  // Each report adds a chest and one card, so items 0 and 1 belong to the first report and 2 and 3
  // to the second.
  ASSERT_EQ(flows.items.size(), 4u);
  EXPECT_EQ(flows.items[1].refId, flows.items[0].refId);
  EXPECT_EQ(flows.opens[0].ref_id, flows.items[0].refId);
  EXPECT_NE(flows.items[2].refId, flows.items[0].refId);
}

// The chest named is the one at index + 1, if the cycle has it: index 0 gives c1, while index 2
// would need a fourth chest and gives an empty name. The context must match in full, as
// "star_system_unlock" names none.
TEST_F(ChestAnalyticsTest, OnlyTheStarSystemNamesTheCycleChestThatFollows) {
  RewardData reward;
  reward.chest.emplace();
  struct Case {
    const char* why;
    std::optional<std::int32_t> index;  // no cycle cached when absent
    const char* context;
    const char* next;
  };
  const Case cases[] = {
      {"the first chest", 0, "star_system", "c1"},
      {"the middle chest", 1, "star_system", "c2"},
      {"the last chest", 2, "star_system", ""},
      {"an index past the list", 7, "star_system", ""},
      {"another context", 0, "star_system_unlock", ""},
      {"no cycle", std::nullopt, "star_system", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The cache outlives a case. Without the removal, the last case would still find the cycle at
    // index 0 and report c1.
    DataManagerBase::Cache().RemoveData<ChestsRewardResultData>();
    // Tests whether an index is given, not its value, so index 0 still caches a cycle.
    if (c.index) Cycle(*c.index);
    flows.Clear();
    AnalyticsUtils::ReportItemChestAnalytics("Silver", &reward, nullptr, c.context, false, false);
    ASSERT_EQ(flows.opens.size(), 1u);
    EXPECT_EQ(flows.opens[0].next_chest, c.next);
  }
}

}  // namespace
}  // namespace backend_tests
