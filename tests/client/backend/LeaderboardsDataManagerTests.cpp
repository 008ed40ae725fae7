/*
 * Tests the leaderboard manager at two levels. The first tests place hand-built boards into the
 * shared cache and check the rank and the medal comparison without any request. The later ones
 * write medals and prizes straight into the backend's database, then fetch or claim through the
 * manager and compare what ended up in the cache. Many checks compare pointers, because an
 * operation that fails must leave the very same cached object in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/LeaderboardsDataManager.h"
#include "services/backend/Store.h"
#include "tests/client/backend/CardsFixture.h"
#include "tests/client/backend/EditedAnswers.h"

namespace backend_tests {
namespace {

using namespace backend;
using Json = nlohmann::json;

// The manager is a single shared instance, so a board set in one step stays visible to the
// following steps until it is replaced or removed.
LeaderboardsDataManager& Boards() { return *LeaderboardsDataManager::Instance(); }

struct Row {
  const char* id;
  std::int32_t medals;
};

// Builds a board whose global part and row list are both present, even for no rows. That keeps an
// empty list distinct from a missing one, which gets a different rank.
std::shared_ptr<LeaderboardUiData> BoardOf(const std::vector<Row>& rows) {
  auto board = std::make_shared<LeaderboardUiData>();
  board->leaderboardGlobal.emplace();
  board->leaderboardGlobal->users.emplace();
  for (const Row& row : rows) {
    LeaderboardUserData user;
    user._id = row.id;
    user.userId = row.id;
    user.medals = row.medals;
    board->leaderboardGlobal->users->push_back(user);
  }
  return board;
}

std::vector<std::string> Ids(const LeaderboardUiData& board) {
  std::vector<std::string> ids;
  // A row without an id appears as an empty string, so the list keeps its length and positions.
  for (const auto& row : *board.leaderboardGlobal->users) ids.push_back(row._id.value_or(""));
  return ids;
}

class LeaderboardsTest : public CardsTest {};

TEST_F(LeaderboardsTest, TheRankCountsTheOthersWithAtLeastThePlayersMedalsAndLeavesTheRowsInOrder) {
  UserData me;
  me._id = "me";
  me.medals = 10;
  struct Case {
    const char* why;
    std::vector<Row> rows;
    // One more than the number of other rows with at least as many medals as the player.
    std::int32_t rank;
    UserData player;
  };
  UserData poor = me;
  poor.medals = 0;
  // Ties count against the player: level with two others at 10, the rank is 3. The own row is
  // skipped by id, so the board without it gives the same rank. Out of order, 20, 10 and 15 are
  // counted and give 4, which shows that the rows need not be sorted. An empty list makes the
  // player first.
  const std::vector<Case> cases = {
      {"two above, the own row, one below", {{"a", 20}, {"b", 15}, {"me", 10}, {"c", 5}}, 3, me},
      {"the same board without the own row", {{"a", 20}, {"b", 15}, {"c", 5}}, 3, me},
      {"the leader", {{"me", 10}, {"c", 5}}, 1, me},
      {"level with two, no one above", {{"a", 10}, {"me", 10}, {"b", 10}}, 3, me},
      {"rows out of order", {{"c", 5}, {"me", 10}, {"a", 20}, {"d", 10}, {"b", 15}}, 4, me},
      {"far-apart counts", {{"low", INT_MIN}, {"high", INT_MAX}, {"me", 0}}, 2, poor},
      {"an empty row list", {}, 1, me},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto board = BoardOf(c.rows);
    Boards().SetLeaderboardUiData(board);
    // The cache holds this same board object, so sorting it in place during the ranking would
    // change `order` too; the copy is taken beforehand.
    const auto order = Ids(*board);
    EXPECT_EQ(Boards().GetGlobalRankForPlayer(c.player), c.rank);
    EXPECT_EQ(Boards().GetLeaderboardUiData(), board);
    EXPECT_EQ(Ids(*board), order) << "the cached rows stay in the backend's order";
  }

  // Nothing to rank on.
  DataManagerBase::Cache().RemoveData<LeaderboardUiData>();
  // 0 means that there is no board to rank on, whereas an empty row list above gave 1.
  EXPECT_EQ(Boards().GetGlobalRankForPlayer(me), 0);
  Boards().SetLeaderboardUiData(std::make_shared<LeaderboardUiData>());
  EXPECT_EQ(Boards().GetGlobalRankForPlayer(me), 0) << "no global board";
  auto rowless = std::make_shared<LeaderboardUiData>();
  rowless->leaderboardGlobal.emplace();
  Boards().SetLeaderboardUiData(rowless);
  EXPECT_EQ(Boards().GetGlobalRankForPlayer(me), 0) << "a global board without rows";
  Boards().SetLeaderboardUiData(nullptr);
  // The earlier board is still there, so passing null cannot be used to clear the cache.
  EXPECT_EQ(Boards().GetLeaderboardUiData(), rowless) << "a null record is ignored";
}

TEST(LeaderboardMedals, TheComparisonPutsMoreMedalsFirstWithoutOverflowing) {
  struct Case {
    std::int32_t a, b;
    int sign;
  };
  // A plain subtraction would overflow for the pairs with INT_MIN and INT_MAX and could report the
  // wrong sign.
  for (const Case& c : std::vector<Case>{{20, 10, -1}, {10, 20, 1}, {5, 5, 0}, {INT_MAX, INT_MIN, -1}, {INT_MIN, INT_MAX, 1}, {0, INT_MIN, -1}}) {
    LeaderboardUserData a, b;
    a.medals = c.a;
    b.medals = c.b;
    const int got = LeaderboardsDataManager::MedalsComparison(a, b);
    // Only the sign is part of the contract, so the result is reduced to -1, 0 or 1 first.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " against " << c.b;
  }
}

// The backend's board and prizes, written into its database as the season's end would.
class BackendBoardsTest : public LeaderboardsTest {
 protected:
  // Opens its own store on the backend's database file at first use and keeps it for the rest of
  // the test.
  services::Store& Database() {
    if (!store) store = std::make_unique<services::Store>(database.Path, false);
    return *store;
  }
  // Medals are kept in two places, the user record and the rank row, and both are written so that
  // the player and the board agree.
  void SetMedals(const Player& p, std::int32_t medals) {
    auto user = *Database().Get("user", p.UserId);
    user["medals"] = medals;
    Database().Put("user", p.UserId, p.UserId, user);
    Database().PutRank({p.UserId, "Me", medals, user.value("region", "")});
  }
  void GivePrize(const Player& p, const char* offerId) {
    // The record is read afresh and only the prize is added, so changes the backend made in the
    // meantime survive.
    auto user = *Database().Get("user", p.UserId);
    user["leaderboardRewards"] = {{"inAppPurchaseId", Json::array({offerId})}, {"medals", 10}, {"position", 1}, {"given", false}};
    Database().Put("user", p.UserId, p.UserId, user);
  }
  void TearDown() override {
    // The test's own store is closed before the base fixture takes down its part.
    store.reset();
    LeaderboardsTest::TearDown();
  }
  std::unique_ptr<services::Store> store;
};

TEST_F(BackendBoardsTest, TheBoardsAreFetchedAndTheRankReadFromThem) {
  const Player p = SignIn("boards");
  for (const Row& row : {Row{"r-20", 20}, Row{"r-15", 15}, Row{"r-5", 5}}) Database().PutRank({row.id, row.id, row.medals, "eu"});
  // With 10 medals the player falls between the rows of 15 and 5, hence third place.
  SetMedals(p, 10);
  // The rank is computed from the cached user, so that user is replaced after the medals were
  // changed in the database.
  DataManagerBase::SetUserData(User(p), std::nullopt);

  const auto fetched = Await(Boards().GetLeaderboardsUIDataAsync());
  ASSERT_TRUE(fetched);
  ASSERT_EQ(fetched->GetStatus(), ResultType::Success);
  const auto board = Boards().GetLeaderboardUiData();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Ids(*board), (std::vector<std::string>{"r-20", "r-15", p.UserId, "r-5"}));
  EXPECT_EQ(Boards().GetGlobalRankForPlayer(*DataManagerBase::GetUserData()), 3);

  const auto rewards = Await(Boards().GetLeaderboardsRewardsUIDataAsync());
  ASSERT_TRUE(rewards);
  ASSERT_EQ(rewards->GetStatus(), ResultType::Success);
  ASSERT_NE(Boards().GetLeaderboardRewardsData(), nullptr);
  EXPECT_EQ(Boards().GetLeaderboardRewardsData()->leaderboards->front()._id, "leaderboard-season");

  // A failed fetch keeps what was fetched.
  for (const char* route : {"logic/leaderboard-ui/", "leaderboards-rewards/active/"}) server->FailRoute(route, 500);
  // Keeping the pointers lets the checks below show that a failed fetch left the same objects in
  // place, not just equal ones.
  const auto rewardsBefore = Boards().GetLeaderboardRewardsData();
  EXPECT_EQ(Await(Boards().GetLeaderboardsUIAsync()).status, ResultType::Error);
  EXPECT_EQ(Await(Boards().GetLeaderboardsRewardsUIAsync()).status, ResultType::Error);
  EXPECT_EQ(Boards().GetLeaderboardUiData(), board);
  EXPECT_EQ(Boards().GetLeaderboardRewardsData(), rewardsBefore);
}

TEST_F(BackendBoardsTest, AClaimInstallsTheUserAndCardsAndKeepsWhatItGave) {
  const Player p = SignIn("boards-claim");
  // No prize yet: refused, nothing changes.
  const auto user = DataManagerBase::GetUserData();
  const auto refused = Await(Boards().ClaimLeaderboardsRewardsAsync());
  EXPECT_EQ(refused.status, ResultType::Error);
  EXPECT_EQ(refused.error.code, ErrorCode::ValidationError);
  // The same pointer as before the claim: a refusal does not reinstall the user.
  EXPECT_EQ(DataManagerBase::GetUserData(), user);
  EXPECT_EQ(Boards().GetLeaderboardClaimRewardsData(), nullptr);

  GivePrize(p, "offer-gold");
  // Emptying the cached cards first means that the count checked later can only come from the
  // claim's answer.
  CardsDataManager::Instance()->SetCardsData(std::vector<CardData>{});
  const auto claimed = Await(Boards().ClaimLeaderboardsRewardsAsync());
  ASSERT_EQ(claimed.status, ResultType::Success) << claimed.error.response;
  // `user` still points to the record from before the claim, so its gold serves as the base: old
  // amount plus the 500 of the offer.
  EXPECT_EQ(DataManagerBase::GetUserData()->gold, user->gold + 500);
  EXPECT_FALSE(DataManagerBase::GetUserData()->leaderboardRewards) << "the prize is gone from the installed user";
  // Installing the user from the claim must not lose the session token.
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token);
  EXPECT_EQ(CardsDataManager::Instance()->GetCardsData()->cards->size(), p.Login.cards->size());
  const auto gave = Boards().GetLeaderboardClaimRewardsData();
  ASSERT_NE(gave, nullptr);
  EXPECT_EQ(gave->rewards->softCoins, 500);

  // An answer without what the claim gave installs and stores nothing.
  EditedAnswers edited(port);
  WebRequestsDataProvider::URL_BASE() = edited.Base();
  // Removes the part that tells what the claim gave, while the status remains 200. The claim
  // reports success, yet neither the user nor the earlier reward data is touched.
  edited.Edit("leaderboards-rewards/claim", [](Json& answer) { answer.erase("result"); });
  // The first claim used up the prize, so the backend needs a new one to accept a second claim.
  GivePrize(p, "offer-gold");
  const auto installed = DataManagerBase::GetUserData();
  const auto bare = Await(Boards().ClaimLeaderboardsRewardsAsync());
  ASSERT_EQ(bare.status, ResultType::Success) << bare.error.response;
  EXPECT_EQ(DataManagerBase::GetUserData(), installed);
  EXPECT_EQ(Boards().GetLeaderboardClaimRewardsData(), gave);
  // Points the provider back at the backend while the forwarding server still exists, since that
  // server ends with this test.
  WebRequestsDataProvider::URL_BASE() = base;
}

}  // namespace
}  // namespace backend_tests
