/*
 * Opens chests through the client's chest manager against a test backend and checks three
 * outcomes: the result handed back, the analytics recorded in `flows`, and the state left in the
 * shared data managers. A typical test joins a player, wins matches or buys an offer to obtain a
 * chest, installs the resulting user, clears `flows` and then awaits one opening. Expected values
 * are mostly taken from the returned reward, so the tests compare the client's reports with the
 * backend's answer. The later tests leave openings aside and check when a cycle chest may be
 * opened, passing the current time in explicitly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "services/backend/Game.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;

ChestsDataManager& Chests() { return *ChestsDataManager::Instance(); }

class ChestsTest : public RewardsTest {
 protected:
  // The cycle as the main scene's preload fetches it.
  void FetchCycle() {
    // The ASSERT macros return from this helper alone, so after a failure here the calling test
    // still runs on, without a cached cycle.
    const auto fetched = Await(Chests().GetChestsRewardByArenaAsync());
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->GetStatus(), ResultType::Success);
    ASSERT_NE(Chests().GetChestsRewardDataByArena(), nullptr);
  }

  // What every opening installs and stores: the returned user (with its token), its cards, its
  // action lists and, unless `storesReward` is false, the reward.
  void ExpectInstalled(const RewardData& reward, bool storesReward) {
    const auto user = DataManagerBase::GetUserData();
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(reward.user);
    EXPECT_EQ(user->gold, reward.user->gold);
    EXPECT_EQ(user->gems, reward.user->gems);
    // The reward carries the bare token while the manager holds it with the "Bearer " prefix, so
    // the prefix is added before comparing.
    EXPECT_EQ(DataManagerBase::GetToken(), "Bearer " + reward.user->token.value_or(""));
    const auto cards = CardsDataManager::Instance()->GetCardsData();
    ASSERT_NE(cards, nullptr);
    // Just the number of cards is compared, which shows replacement as long as the returned list
    // differs in length from the one before.
    EXPECT_EQ(cards->cards->size(), reward.userCards->size()) << "the returned list replaces the collection";
    const auto actions = SettingsDataManager::Instance()->GetUserActions();
    ASSERT_NE(actions, nullptr) << "the returned action lists are handed on";
    // With `storesReward` false the cached reward is read but not judged. A caller that expects no
    // storing must compare the cache before and after the opening itself.
    const auto stored = Cache().GetData<RewardData>();
    if (storesReward) {
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(stored->chest->_id, reward.chest->_id);
    }
  }

  // One item flow per card won, all with the chest's reference id, as sources.
  void ExpectCardFlows(const RewardData& reward, const std::string& refId, const std::string& context) {
    // The chest's own item flow sits in the same list, before the cards. Filtering by family first
    // lets card flow i be paired with card reward i.
    std::vector<ItemFlow> cards;
    std::copy_if(flows.items.begin(), flows.items.end(), std::back_inserter(cards),
                 [](const ItemFlow& f) { return f.family == "card"; });
    // Equal sizes are a precondition of the loop, which indexes both lists with the same i. The
    // pairing also means the flows must come in the order of `cardRewards`.
    ASSERT_EQ(cards.size(), reward.cardRewards->size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const CardData& won = (*reward.cardRewards)[i];
      EXPECT_EQ(cards[i].refId, refId);
      EXPECT_EQ(cards[i].movement, "source");
      EXPECT_EQ(cards[i].subfamily, won.GetAnalyticsCardFamily());
      EXPECT_EQ(cards[i].name, won.GetAnalyticsCardName());
      EXPECT_EQ(cards[i].amount, won.amount);
      EXPECT_EQ(cards[i].context, context);
    }
  }

  static DataCache& Cache() { return DataManagerBase::Cache(); }
};

// The order of a plain opening's reports: the chest as a sink, the cards won as sources, the
// chest-open record, then the currencies that rose.
std::vector<std::string> PlainOrder(const RewardData& reward, std::vector<std::string> currencies) {
  // With two cards and {"coins"} this gives item:chest:sink, item:card:source twice, open,
  // currency:coins:source. An unexpected, missing or misplaced report therefore breaks the
  // comparison with `flows.order`.
  std::vector<std::string> order = {"item:chest:sink"};
  order.insert(order.end(), reward.cardRewards->size(), "item:card:source");
  order.push_back("open");
  for (const auto& c : currencies) order.push_back("currency:" + c + ":source");
  return order;
}

// Runs the same checks over three ways to a chest: a won chest opened by id, the Bravery chest
// after three wins, and the star chest of the cycle. `prepare` earns the chest and `open` starts
// the request without awaiting it.
TEST_F(ChestsTest, EachPlainChestSourceReportsItsContextAndInstallsWhatItReturns) {
  struct Case {
    const char* context;
    std::function<void(const Player&)> prepare;
    std::function<Async<OpenChestResult>(const Player&)> open;
    const char* chestType;
    const char* subfamily;
    std::vector<std::string> currencies;  // that rose, in report order
    // Empty for the sources outside the cycle, which have no following chest to name.
    const char* nextChest;
  };
  const std::vector<Case> cases = {
      {"free_gift", [this](const Player& p) { WinMatches(p, 1); },
       [this](const Player& p) { return Chests().OpenChest(*OwnedChests(p).front()._id); }, "Silver", "silver",
       {"coins"}, ""},
      {"daily_chest", [this](const Player& p) { WinMatches(p, 3); },
       [](const Player&) { return Chests().OpenChestBravery(); }, "Bravery", "bravery", {"coins"}, ""},
      // The cycle is at its first chest: the record names the second.
      {"star_system",
       [this](const Player& p) {
         WinMatches(p, 1);
         FetchCycle();
       },
       [](const Player&) { return Chests().OpenChestStars(); }, "Silver", "silver", {"coins"}, "chest-silver"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    // Each row gets a player of its own (chest-source-0, -1, -2), so matches won and chests opened
    // in one row do not count towards the next.
    const Player p = Join(std::string("chest-source-") + std::to_string(n++));
    c.prepare(p);
    // The installed user is the one the matches left, as the match end installs it.
    DataManagerBase::SetUserData(User(p), std::nullopt);
    // Joining and preparing may have recorded flows too. Clearing as the last step before the
    // opening lets the order be compared as a whole.
    flows.Clear();
    const auto result = Await(c.open(p));
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    const RewardData& reward = *result.rewardData;
    ASSERT_TRUE(reward.chest);
    // Without a card the per-card checks further down would pass without checking anything.
    ASSERT_FALSE(reward.cardRewards->empty());
    EXPECT_EQ(flows.order, PlainOrder(reward, c.currencies));

    const std::string refId = *reward.chest->ref_id;
    ASSERT_FALSE(flows.items.empty());
    const ItemFlow& chest = flows.items.front();
    // The expected flow borrows `flowId` from the actual one, so that field is not tested here,
    // while the others are. The balances must be those of the returned user, that is, after the
    // opening.
    EXPECT_EQ(chest, (ItemFlow{chest.flowId, refId, "sink", "chest", c.subfamily, c.chestType, 1, c.context,
                               AnalyticsUtils::BalancesOf(*reward.user)}));
    ExpectCardFlows(reward, refId, c.context);
    ASSERT_EQ(flows.opens.size(), 1u);
    // The record's name is the context with "_chest" appended, for example "free_gift_chest",
    // while the item and currency flows carry the bare context.
    EXPECT_EQ(flows.opens[0], (EventChestOpen{std::string(c.context) + "_chest", *reward.chest->chestRewardReference,
                                              c.subfamily, refId, c.nextChest}));
    ASSERT_EQ(flows.currencies.size(), 1u);
    EXPECT_EQ(flows.currencies[0].refId, refId);
    EXPECT_EQ(flows.currencies[0].context, c.context);
    // The amount is decided by the backend, so the test requires a rise and no particular number.
    EXPECT_GT(flows.currencies[0].amount, 0);
    ExpectInstalled(reward, true);
  }
}

// Follows a purchase through to the opening of the chest it granted. Unlike a plain opening, the
// currencies come first and the chest is reported as a source, after the open record.
TEST_F(ChestsTest, APurchasedChestReportsItsCurrencyFirstAndSharesOneReferenceId) {
  const Player p = Join("chest-bought");
  // The purchase goes straight to the provider, not through a manager, so the test passes the
  // token itself and has to install the returned user below.
  const auto bought = Await(provider.PostPurchaseConfirmation(RoutesUrl::URL_POST_PURCHASE_CONFIRMATION, p.Token,
                                                              "offer-chest", "", "", ""));
  ASSERT_EQ(bought.status, ResultType::Success) << bought.error.response;
  const PurchaseConfirmationData& purchase = *bought.purchaseConfirmationData;
  ASSERT_EQ(purchase.chests->size(), 1u);
  // The offer has already taken its 100 gold. Installing the purchase's user replaces the one from
  // joining, so the opening starts from the balances after payment.
  DataManagerBase::SetUserData(*purchase.user, std::nullopt);
  flows.Clear();

  // A raw pointer to the purchase is passed. `bought` owns that data and lives to the end of the
  // test, so the pointer stays valid for the whole awaited call.
  const auto result = Await(Chests().OpenChestFromPurchase(*purchase.chests->front()._id, &purchase));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  const RewardData& reward = *result.rewardData;
  const std::string refId = *reward.chest->ref_id;
  // The gold chest gives gold, gems and an event ticket.
  std::vector<std::string> order = {"currency:coins:source", "currency:gems:source", "currency:tickets:source", "open",
                                    "item:chest:source"};
  order.insert(order.end(), reward.cardRewards->size(), "item:card:source");
  EXPECT_EQ(flows.order, order);
  for (const auto& flow : flows.currencies) {
    EXPECT_EQ(flow.refId, refId);
    EXPECT_EQ(flow.context, "virtual_currency_purchase") << "the offer cost 100 gold";
  }
  // Index 0 is the coins flow, as the order compared above puts coins before gems and tickets.
  EXPECT_EQ(flows.currencies[0].amount, 150);
  EXPECT_EQ(flows.opens[0], (EventChestOpen{"virtual_currency_purchase_chest", "chest-gold", "gold", refId, ""}));
  EXPECT_EQ(flows.items[0], (ItemFlow{flows.items[0].flowId, refId, "source", "chest", "gold", "Gold", 1,
                                      "virtual_currency_purchase", AnalyticsUtils::BalancesOf(*reward.user)}));
  ExpectCardFlows(reward, refId, "virtual_currency_purchase");
  ExpectInstalled(reward, true);
}

// Covers the choice between the "free" and "virtual_currency_purchase" contexts. It is "free" when
// an offer is present and neither cost is above zero; a missing offer or missing purchase data
// counts as a purchase.
TEST_F(ChestsTest, APurchasedChestIsFreeOnlyWhenItsOfferCostNothingInEitherCoin) {
  struct Case {
    const char* why;
    // Both are set or both are absent in a row, because the loop tests `soft` alone before reading
    // the two. They are fractional so that a cost of 0.5 can show that it is not cut down to 0 and
    // taken as free.
    std::optional<float> soft, hard;  // no offer when absent
    // When false, nullptr is passed even though the row's costs are 0 and 0, so the missing data
    // decides the context and not the price.
    bool withPurchase;
    const char* context;
  };
  const Case cases[] = {
      {"both costs 0", 0.0f, 0.0f, true, "free"},
      {"both below 0", -1.0f, -2.0f, true, "free"},
      {"half a soft coin", 0.5f, 0.0f, true, "virtual_currency_purchase"},
      {"one hard coin", 0.0f, 1.0f, true, "virtual_currency_purchase"},
      {"no offer in the purchase", std::nullopt, std::nullopt, true, "virtual_currency_purchase"},
      {"no purchase data", 0.0f, 0.0f, false, "virtual_currency_purchase"},
  };
  const Player p = Join("chest-contexts");
  // One won match per row: the six cases need six chests, since each row opens a chest of its own.
  WinMatches(p, static_cast<int>(std::size(cases)));
  auto chests = OwnedChests(p);
  // Beside the won chests, the new account's free gift.
  std::erase_if(chests, [](const ChestData& chest) { return chest.subType == ChestSubTypes::CHEST_SUBTYPE_SPECIAL; });
  // Guards the indexing of `chests` by row number below.
  ASSERT_EQ(chests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.why);
    PurchaseConfirmationData purchase;
    if (c.soft) {
      purchase.inAppPurchase.emplace();
      purchase.inAppPurchase->costSoftCoin = *c.soft;
      purchase.inAppPurchase->costHardCoin = *c.hard;
    }
    flows.Clear();
    const auto result = Await(Chests().OpenChestFromPurchase(*chests[i]._id, c.withPurchase ? &purchase : nullptr));
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    ASSERT_EQ(flows.opens.size(), 1u);
    EXPECT_EQ(flows.opens[0].name, std::string(c.context) + "_chest");
    EXPECT_EQ(flows.items.front().context, c.context);
  }
}

// Walks one player through three linked steps: receiving the feedback chest, opening it for its
// gems, and spending those gems on the early unlock of a cycle chest. The steps depend on each
// other, so their order matters.
TEST_F(ChestsTest, TheFeedbackChestReplacesTheGrantedChestsAndTheCycleUnlockStoresNoReward) {
  const Player p = Join("chest-feedback");
  // Two default chests are enough here, because what is checked is that the list of two gives way
  // to a list of one.
  auto granted = std::make_shared<ChestsData>();
  granted->chests = std::vector<ChestData>(2);
  Chests().SetChestsData(granted);

  const auto form = Await(Chests().FormChestToUser());
  ASSERT_EQ(form.status, ResultType::Success) << form.error.response;
  const auto chests = Chests().GetChestsData();
  ASSERT_NE(chests, nullptr);
  ASSERT_EQ(chests->chests->size(), 1u) << "a one-chest list in place of the two";
  EXPECT_EQ(chests->chests->front().type, "Magical");
  const auto settings = SettingsDataManager::Instance()->GetUserSettingsData();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->feedbackFormCompleted) << "the returned settings are handed on";
  EXPECT_NE(SettingsDataManager::Instance()->GetUserActions(), nullptr);
  EXPECT_TRUE(flows.Silent()) << "the feedback chest reports nothing";

  // Its ten gems pay for the early unlock of the first cycle chest (30 gems).
  const auto magical = Await(Chests().OpenChest(*chests->chests->front()._id));
  ASSERT_EQ(magical.status, ResultType::Success) << magical.error.response;
  // The account must hold exactly the price of the unlock: 20 gems before this chest plus its 10
  // make 30. The balance of 0 checked after the unlock rests on this.
  ASSERT_EQ(DataManagerBase::GetUserData()->gems, 30);
  FetchCycle();
  // Taken after the feedback chest was opened and before the unlock. The later comparison is by
  // pointer, so storing even an equal reward anew would be noticed.
  const auto before = Cache().GetData<RewardData>();
  flows.Clear();
  // The unlock is of a locked chest, here at its lock's start.
  ASSERT_TRUE(server->SetUserMember(p.UserId, "nextChestWaiting", services::TimeText((std::time(nullptr) + 3 * 3600) * 1000LL)));
  const auto unlocked = Await(Chests().UnlockChestCycle());
  ASSERT_EQ(unlocked.status, ResultType::Success) << unlocked.error.response;
  const RewardData& reward = *unlocked.rewardData;
  // This order is neither the plain one nor the purchased one: the currency leads, yet the chest
  // is a sink and the open record comes last.
  std::vector<std::string> order = {"currency:coins:source", "item:chest:sink"};
  order.insert(order.end(), reward.cardRewards->size(), "item:card:source");
  order.push_back("open");
  EXPECT_EQ(flows.order, order) << "the currency is reported before the user is installed, the chest after";
  // The unlock uses related but different labels. The currency has the context "star_system" and
  // "star_system_unlock" as its reference id, whereas the item's context is "star_system_unlock"
  // and the open record adds "_chest" to that.
  EXPECT_EQ(flows.currencies[0].context, "star_system");
  EXPECT_EQ(flows.currencies[0].refId, "star_system_unlock");
  EXPECT_EQ(flows.items[0].context, "star_system_unlock");
  // The next chest is empty here, although the chest belongs to the cycle; the ordinary star
  // opening names "chest-silver" in that place.
  EXPECT_EQ(flows.opens[0], (EventChestOpen{"star_system_unlock_chest", "chest-silver", "silver", *reward.chest->ref_id, ""}));
  EXPECT_EQ(DataManagerBase::GetUserData()->gems, 0);
  EXPECT_EQ(Cache().GetData<RewardData>(), before) << "the unlock stores no reward";
  ExpectInstalled(reward, false);
}

// Makes each opening route fail in turn and checks that the error comes back while the user,
// reward, cards and reports stay as they were. The feedback chest and the cycle fetch are then
// failed in the same way.
TEST_F(ChestsTest, AFailedOpeningChangesNothingAndReportsNothing) {
  struct Case {
    const char* route;
    std::function<Async<OpenChestResult>(const std::string& chestId)> open;
  };
  const Case cases[] = {
      {RoutesUrl::URL_OPEN_CHEST, [](const std::string& id) { return Chests().OpenChest(id); }},
      {RoutesUrl::URL_OPEN_CHEST_BRAVERY, [](const std::string&) { return Chests().OpenChestBravery(); }},
      {RoutesUrl::URL_OPEN_CHEST_STARS, [](const std::string&) { return Chests().OpenChestStars(); }},
      {RoutesUrl::URL_OPEN_CHEST_PURCHASE,
       [](const std::string& id) { return Chests().OpenChestFromPurchase(id, nullptr); }},
      {RoutesUrl::UNLOCK_CHEST_CYCLE, [](const std::string&) { return Chests().UnlockChestCycle(); }},
  };
  const Player p = Join("chest-failures");
  // One win would give a chest to open by id; three are what the Bravery opening uses in the test
  // of plain sources.
  WinMatches(p, 3);
  const std::string chestId = *OwnedChests(p).front()._id;
  DataManagerBase::SetUserData(User(p), std::nullopt);
  // Kept as a pointer, so the check in the loop detects a newly installed record even if its
  // values were the same.
  const auto user = DataManagerBase::GetUserData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    server->FailRoute(c.route, 500);
    flows.Clear();
    const auto result = Await(c.open(chestId));
    // Lifts the failure before the next row, so that each row has just its own route failing.
    server->FailRoute(c.route, 0);
    EXPECT_EQ(result.status, ResultType::Error);
    EXPECT_EQ(result.error.context, c.route);
    EXPECT_TRUE(flows.Silent());
    EXPECT_EQ(DataManagerBase::GetUserData(), user) << "no user installed";
    // The cache has to be empty and not merely unchanged, since no opening has succeeded in this
    // test.
    EXPECT_EQ(DataManagerBase::Cache().GetData<RewardData>(), nullptr);
    EXPECT_EQ(CardsDataManager::Instance()->GetCardsData(), nullptr);
  }
  server->FailRoute(RoutesUrl::FORM_CHESTS_TO_USER, 500);
  EXPECT_EQ(Await(Chests().FormChestToUser()).status, ResultType::Error);
  EXPECT_EQ(Chests().GetChestsData(), nullptr);
  EXPECT_EQ(SettingsDataManager::Instance()->GetUserSettingsData(), nullptr);
  server->FailRoute(RoutesUrl::URL_CHEST_BY_ARENA, 500);
  EXPECT_EQ(Await(Chests().GetChestsRewardByArenaAsync())->GetStatus(), ResultType::Error);
  EXPECT_EQ(Chests().GetChestsRewardDataByArena(), nullptr);
}

// Compares two look-ups with different logging: a failed `GetChestRewardByIdAsync` records one
// error naming the id, while a failed `GetChestByIdAsync` leaves the count at 1. Both return an
// error status.
TEST_F(ChestsTest, TheChestContentLookUpReportsOnlyItsFailure) {
  Join("chest-lookup");
  const auto found = Await(Chests().GetChestRewardByIdAsync("chest-gold"));
  ASSERT_EQ(found.status, ResultType::Success);
  EXPECT_EQ(found.chestRewardData->starsRequiredToOpen, 6);
  EXPECT_TRUE(flows.errors.empty());
  const auto missing = Await(Chests().GetChestRewardByIdAsync("no-such-chest"));
  EXPECT_EQ(missing.status, ResultType::Error);
  EXPECT_EQ(flows.errors, std::vector<std::string>{"Error on get chest reward: no-such-chest"});
  EXPECT_EQ(Await(Chests().GetChestByIdAsync("no-such-chest")).status, ResultType::Error);
  EXPECT_EQ(flows.errors.size(), 1u) << "the chest look-up logs nothing";
}

// The backend's clock sets the new player's nextChestWaiting to T.
class ChestTimeTest : public ChestsTest {
 protected:
  // In Unix seconds, 2027-01-15T08:00:00 UTC. The zone test below writes the same instant as text.
  static constexpr std::int64_t T = 1'800'000'000;
  void SetUp() override {
    ChestsTest::SetUp();
    // The clock has to be set before the join, as the new player's waiting time is taken from it.
    // Joining first would leave that time at some other instant than T.
    server->SetClock(T);
    Join("chest-time");
  }
  static DateTime At(std::int64_t seconds) { return DateTime::FromUnixSeconds(seconds); }
};

// Checks the time rule by itself, without stars or a cached cycle. The text "3h" is not added to
// anything: with `nextChestWaiting` at T, such a chest opens at T and not three hours later.
TEST_F(ChestTimeTest, RightNowOpensAtOnceAndAnyOtherTimeWaitsForNextChestWaitingInclusive) {
  ASSERT_EQ(DataManagerBase::GetUserData()->nextChestWaiting, At(T)) << "the test reads the user's own value";
  struct Case {
    const char* why;
    Text openInTime;
    std::int64_t now;
    bool onTime;
  };
  const Case cases[] = {
      {"Right now, long before", std::string(ChestsDataManager::RIGHT_NOW), T - 3600, true},
      {"3h, a second before", std::string("3h"), T - 1, false},
      {"3h, at the very instant", std::string("3h"), T, true},
      {"3h, after", std::string("3h"), T + 1, true},
      {"no time text defers too", std::nullopt, T - 1, false},
      {"a text that is nearly Right now", std::string("right now"), T - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ChestRewardData chest;
    chest.openInTime = c.openInTime;
    // The two functions are held to the same table, so a change to the rule in one has to be made
    // in the other.
    EXPECT_EQ(ChestsDataManager::IsOnTimeToOpen(&chest, At(c.now)), c.onTime);
    EXPECT_EQ(ChestsDataManager::CycleIsOnTimeToOpen(&chest, At(c.now)), c.onTime);
  }
  // T + 1 is past the waiting time, so the missing chest alone accounts for the refusal.
  EXPECT_FALSE(ChestsDataManager::IsOnTimeToOpen(nullptr, At(T + 1))) << "no chest";

  // A value without a zone is the same instant in UTC.
  DataManagerBase::GetUserData()->nextChestWaiting = DateTime::Parse("2027-01-15T08:00:00");
  const std::int64_t instant = DateTime::Parse("2027-01-15T08:00:00Z").ToUnixSeconds();
  ChestRewardData waiting;
  waiting.openInTime = "3h";
  // The pair fixes the boundary to the second: open at the instant, closed one second before.
  // Reading the zoneless text as local time would move it wherever the local zone is not UTC.
  EXPECT_TRUE(ChestsDataManager::IsOnTimeToOpen(&waiting, At(instant)));
  EXPECT_FALSE(ChestsDataManager::IsOnTimeToOpen(&waiting, At(instant - 1)));

  // Without an installed user only "Right now" opens.
  DataManagerBase::RemoveUserData();
  // The same chest and a time past T would open with a user installed. Without one there is no
  // waiting time to compare with, and the answer is false.
  EXPECT_FALSE(ChestsDataManager::IsOnTimeToOpen(&waiting, At(T + 1)));
  ChestRewardData now;
  now.openInTime = ChestsDataManager::RIGHT_NOW;
  EXPECT_TRUE(ChestsDataManager::IsOnTimeToOpen(&now, At(T - 1)));
}

// A cycle chest is handed out when a cycle is cached, a user is installed, the user has enough
// stars and the waiting time is reached. Each of the four is taken away once, and null is
// expected.
TEST_F(ChestTimeTest, TheCycleChestIsAvailableWithItsStarsOnceItsTimeIsReached) {
  EXPECT_EQ(Chests().GetAvailableChestsStarSystem(At(T + 1)), nullptr) << "no cycle cached";
  FetchCycle();
  const auto cycle = Chests().GetChestsRewardDataByArena();
  // The rows below rest on these two values: 3 is the star limit, and "3h" makes the waiting time
  // count where "Right now" would skip it.
  ASSERT_EQ(cycle->currentChestReward->starsRequiredToOpen, 3);
  ASSERT_EQ(cycle->currentChestReward->openInTime, "3h");
  struct Case {
    const char* why;
    std::int32_t stars;
    std::int64_t now;
    bool available;
  };
  // Each refused row breaks a single condition: 2 stars with the time already past, then 9 stars
  // one second too early. The accepted row sits on both limits at once, 3 stars at exactly T.
  const Case cases[] = {
      {"the stars needed, the time reached", 3, T, true},
      {"one star fewer", 2, T + 1, false},
      {"more stars, the time not reached", 9, T - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    DataManagerBase::GetUserData()->stars = c.stars;
    const auto chest = Chests().GetAvailableChestsStarSystem(At(c.now));
    if (c.available) {
      // Compares addresses, so a copy of the chest with equal contents would not pass.
      EXPECT_EQ(chest.get(), &*cycle->currentChestReward) << "the cached cycle's chest itself";
    } else {
      EXPECT_EQ(chest, nullptr);
    }
  }
  DataManagerBase::RemoveUserData();
  EXPECT_EQ(Chests().GetAvailableChestsStarSystem(At(T + 1)), nullptr) << "no user";
}

}  // namespace
}  // namespace backend_tests
