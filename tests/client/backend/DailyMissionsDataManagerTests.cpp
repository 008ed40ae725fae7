/*
 * Claims daily mission tokens and mission road rewards through the client's manager, and checks
 * which cached records each claim replaces and which it leaves alone. The first two tests use the
 * test backend's own answers: tokens are claimed first, and the tokens then open up the road
 * rewards. The last test rewrites the backend's answer on its way to the client, to reach
 * combinations of card lists and actions chosen row by row. Records are largely compared by
 * pointer, so an unchanged pointer means that nothing was installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/DailyMissionsDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "tests/client/backend/CardsFixture.h"
#include "tests/client/backend/EditedAnswers.h"

namespace backend_tests {
namespace {

using namespace backend;
using Json = nlohmann::json;

DailyMissionsDataManager& Missions() { return *DailyMissionsDataManager::Instance(); }
DataCache& Cache() { return DataManagerBase::Cache(); }

// A player whose daily missions are done: the log-in (10 tokens) and a won match (20 tokens),
// enough for both rewards of the daily road (10 and 30 tokens).
class MissionsTest : public CardsTest {
 protected:
  Player Done(const std::string& playerId) {
    Player p = SignIn(playerId);
    WinMatches(p, 1);
    return p;
  }
  void Fetch() {
    const auto fetched = Await(Missions().GetDailyMissionAsync());
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->GetStatus(), ResultType::Success);
  }
};

// The screen data is fetched once and the pointer kept. Neither the successful claim nor the
// failing calls after it may replace that record.
TEST_F(MissionsTest, TheScreenDataIsFetchedAndATokenClaimInstallsOnlyTheUser) {
  const Player p = Done("missions-tokens");
  Fetch();
  const auto screen = Missions().GetDailyMissionsData();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->missionRoads->missionRoadsDaily->size(), 2u);
  EXPECT_EQ(screen->missionRoads->missionRoadsWeekly->size(), 1u);
  EXPECT_EQ(screen->missionSettings->maxTokensWeekly, 300);
  ASSERT_EQ(screen->currentMissions->size(), 3u);

  const auto claimed = Await(Missions().ClaimManyMissionTokens({"mission-login", "mission-win"}));
  ASSERT_EQ(claimed.status, ResultType::Success) << claimed.error.response;
  // The log-in's 10 tokens and the win's 20.
  EXPECT_EQ(DataManagerBase::GetUserData()->dailyTokens, 30);
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token);
  EXPECT_EQ(Missions().GetDailyMissionsData(), screen) << "the screen fetches its data again itself";

  // Refused claims and a failed fetch change nothing cached.
  struct Case {
    const char* why;
    // Claims and the fetch return different result types. Both are brought to a shared pointer to
    // `IResult`, so one loop can read the status of either.
    std::function<Async<std::shared_ptr<const IResult>>()> call;
  };
  auto claim = [](std::vector<std::string> ids) {
    // The ids are captured by value because the returned function runs in the loop below, long
    // after `claim` and its parameter are gone.
    return [ids] {
      return Missions().ClaimManyMissionTokens(ids).Then(
          [](const ClaimManyMissionsResult& r) -> std::shared_ptr<const IResult> { return std::make_shared<ClaimManyMissionsResult>(r); });
    };
  };
  const std::vector<Case> cases = {
      {"a mission claimed already", claim({"mission-login"})},
      {"a mission not done", claim({"mission-towers"})},
      {"an unknown mission", claim({"mission-none"})},
      {"the fetch failing", [this] {
         // This failure stays switched on after the row has run. The row is the last one, and the
         // failure is lifted after the loop.
         server->FailRoute("logic/daily-missions-ui", 500);
         return Missions().GetDailyMissionAsync();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto user = DataManagerBase::GetUserData();
    const auto result = Await(c.call());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetStatus(), ResultType::Error);
    EXPECT_EQ(DataManagerBase::GetUserData(), user);
    EXPECT_EQ(Missions().GetDailyMissionsData(), screen);
  }
  server->FailRoute("logic/daily-missions-ui", 0);
}

// A successful claim of the two daily rewards updates user, actions, stored answer and cards
// together. Four refused claims must then leave what it installed in place.
TEST_F(MissionsTest, AClaimAllHandsOnTheActionsInstallsTheUserAndKeepsTheAnswer) {
  const Player p = Done("missions-all");
  // The road rewards need 10 and 30 tokens, so the tokens of both missions have to be claimed
  // first; the log-in's 10 alone would reach just the first reward.
  ASSERT_EQ(Await(Missions().ClaimManyMissionTokens({"mission-login", "mission-win"})).status, ResultType::Success);
  // Copies the record itself, not the pointer, so the gold and scrolls from before the claim
  // remain available whatever happens to the shared record.
  const auto before = *DataManagerBase::GetUserData();
  const std::vector<std::string> road = {"mission-reward-daily-1", "mission-reward-daily-2"};
  const auto result = Await(Missions().PostClaimAllMissionRoadAsync(road, "Daily"));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  const auto user = DataManagerBase::GetUserData();
  EXPECT_EQ(user->gold, before.gold + 50);
  EXPECT_EQ(user->summonScrolls, before.summonScrolls + 5);
  const auto actions = SettingsDataManager::Instance()->GetUserActions();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->missionRoadRewardsClaimedDaily, std::optional(road)) << "the claimed rewards, as the road view reads them";
  const auto stored = Cache().GetData<RewardsData>();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->rewardsClaimed->size(), 2u);
  ASSERT_NE(CardsDataManager::Instance()->GetCardsData(), nullptr);
  // Each reward carries a card list of its own, and the collection must match the list of the last
  // one.
  EXPECT_EQ(CardsDataManager::Instance()->GetCardsData()->cards->size(), stored->rewardsClaimed->back().userCards->size());

  struct Case {
    const char* why;
    std::vector<std::string> ids;
    const char* type;
    // The rows expect two kinds of refusal: `ValidationError` for rewards that fit their road but
    // are claimed already or not reached, and `Unknown` when the reward does not belong to the
    // road named or there is no such road.
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {"claimed already", road, "Daily", ErrorCode::ValidationError},
      {"not reached", {"mission-reward-weekly-1"}, "Weekly", ErrorCode::ValidationError},
      {"another road's reward", {"mission-reward-weekly-1"}, "Daily", ErrorCode::Unknown},
      {"an unknown road type", road, "Monthly", ErrorCode::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto cachedUser = DataManagerBase::GetUserData();
    const auto cachedActions = SettingsDataManager::Instance()->GetUserActions();
    const auto cards = CardsDataManager::Instance()->GetCardsData()->cards;
    const auto failed = Await(Missions().PostClaimAllMissionRoadAsync(c.ids, c.type));
    ASSERT_EQ(failed.status, ResultType::Error);
    EXPECT_EQ(failed.error.code, c.code);
    EXPECT_EQ(DataManagerBase::GetUserData(), cachedUser);
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserActions(), cachedActions);
    EXPECT_EQ(Cache().GetData<RewardsData>(), stored);
    EXPECT_EQ(CardsDataManager::Instance()->GetCardsData()->cards->size(), cards->size());
  }
}

// Claims of no reward on the backend, their answer given the rewards of each row.
class EditedMissionsTest : public MissionsTest {
 protected:
  // The base class goes first, since `port` is needed to build `edited`. Pointing `URL_BASE` at it
  // afterwards sends the client's requests through the edited answers.
  void SetUp() override {
    MissionsTest::SetUp();
    edited = std::make_unique<EditedAnswers>(port);
    WebRequestsDataProvider::URL_BASE() = edited->Base();
  }
  void TearDown() override {
    // The base class is torn down while `edited` still exists, so the address in `URL_BASE` stays
    // served until that is finished.
    MissionsTest::TearDown();
    edited.reset();
  }
  std::unique_ptr<EditedAnswers> edited;
};

// The collection becomes the last card list that is present, reading the rewards in order. Lists
// are neither merged nor chosen by length, and with no list at all the collection stays as it was.
TEST_F(EditedMissionsTest, AClaimAllLeavesTheLastCardListPresentAsTheCollection) {
  const Player p = SignIn("missions-cards");
  // Three distinct lists, cut from the player's collection.
  std::vector<Json> lists;
  Json cards = Json::array();
  for (const auto& card : *p.Login.cards) {
    cards.push_back({{"_id", *card._id}, {"level", 1}});
    // Stores a copy of the growing array, so `lists[0]` holds one card, `lists[1]` two and
    // `lists[2]` three. The distinct sizes let a plain count tell which list was installed.
    lists.push_back(cards);
  }
  ASSERT_GE(lists.size(), 3u);
  struct Case {
    const char* why;
    std::vector<Json> rewardCards;  // null: a reward without a card list
    std::size_t collection;         // cards afterwards; 0: the collection before
    bool withActions;
  };
  // In the second row a list of three is followed by a list of one and 1 is expected, which rules
  // out keeping the longest. In the third, the trailing null is passed over and the list of three
  // before it counts.
  const std::vector<Case> cases = {
      {"two lists: the second", {lists[0], lists[1]}, 2, true},
      {"the second list the shorter", {lists[2], lists[0]}, 1, true},
      {"a last reward without a list", {lists[1], lists[2], nullptr}, 3, true},
      {"no reward with a list", {nullptr, nullptr}, 0, true},
      {"no rewards", {}, 0, true},
      {"no user actions in the answer", {lists[1]}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // `c` is captured by reference; it refers to an element of `cases`, which outlives the awaited
    // request.
    edited->Edit("logic/claim-many-mission-reward", [&c](Json& answer) {
      answer["rewardsClaimed"] = Json::array();
      for (const auto& list : c.rewardCards) answer["rewardsClaimed"].push_back({{"userCards", list}});
      if (!c.withActions) answer.erase("userActions");
    });
    // The row before may have replaced both the collection and the actions. Restoring the full
    // collection and installing a new, empty actions record gives every row the same start.
    CardsDataManager::Instance()->SetCardsData(p.Login.cards);
    auto actions = std::make_shared<UserActionsData>();
    SettingsDataManager::Instance()->SetUserActions(actions);
    const auto user = DataManagerBase::GetUserData();
    // No reward ids are sent, and the backend accepts that. The rewards seen by the client are
    // entirely those put into the answer above.
    const auto result = Await(Missions().PostClaimAllMissionRoadAsync({}, "Daily"));
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    const auto cardsAfter = CardsDataManager::Instance()->GetCardsData()->cards;
    EXPECT_EQ(cardsAfter->size(), c.collection == 0 ? p.Login.cards->size() : c.collection);
    EXPECT_NE(DataManagerBase::GetUserData(), user) << "the user is installed whatever the rewards";
    // The pointer differs from the one installed above exactly when the answer contained actions;
    // an answer without them must leave the earlier record in place.
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserActions() != actions, c.withActions);
    const auto stored = Cache().GetData<RewardsData>();
    ASSERT_NE(stored, nullptr);
    // Rewards without a card list are stored as well: the row with two nulls keeps two rewards.
    EXPECT_EQ(stored->rewardsClaimed->size(), c.rewardCards.size());
  }
}

}  // namespace
}  // namespace backend_tests
