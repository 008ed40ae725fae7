/*
 * Plays whole matches through the match manager and checks what each answer leaves in the shared
 * data cache: the match, the star flags, the chests to open, the user, the settings and the user
 * actions. A test signs a player in, starts a match under a photon id and ends it with a report
 * for that id; cases that need an accepted report use fresh ids, because a second report of the
 * same match is refused. The base fixture uses the backend's answers as they come, and the derived
 * one lets a case change them on the way. Where a record must be kept or replaced, its pointers
 * are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DebugLog.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "tests/client/backend/CardsFixture.h"
#include "tests/client/backend/EditedAnswers.h"

namespace backend_tests {
namespace {

using namespace backend;
using Json = nlohmann::json;

MatchDataManager& Match() { return *MatchDataManager::Instance(); }
DataCache& Cache() { return DataManagerBase::Cache(); }

class MatchTest : public CardsTest {
 protected:
  void TearDown() override {
    // A test's sink may refer to its local variables, which are gone once the test body has ended,
    // so the sink is replaced before the base teardown gets a chance to log.
    DebugLog::SetSink({}, false);
    CardsTest::TearDown();
  }
  // The ids of all the cards from the player's login, in that order. Both `cards` and each `_id`
  // are dereferenced without a check, so the player must come from a sign-in that filled them.
  static std::vector<std::string> Deck(const Player& p) {
    std::vector<std::string> deck;
    for (const auto& card : *p.Login.cards) deck.push_back(*card._id);
    return deck;
  }
  // An ASSERT inside a helper leaves only the helper: after a failed start the calling test is
  // marked as failed but runs on.
  void Start(const Player& p, const std::string& photon) {
    const auto started = Await(Match().StartNewMatch(photon, Deck(p), "arena-1", true, 100, 0, "TROPHYROAD", std::nullopt,
                                                     std::nullopt));
    ASSERT_EQ(started.status, ResultType::Success) << started.error.response;
  }
  // The report of a match won (or lost) with the first `stars` star flags.
  static EndMatchData Report(const Player& p, const std::string& photon, bool win, int stars = 3) {
    EndMatchData end;
    end.userId = p.UserId;
    end.idPhoton = photon;
    // The result travels as the word "true" or "false", not as a bool.
    end.win = win ? "true" : "false";
    // The order of this array decides which flags `stars` sets: 3 gives survivor, unbreakable and
    // conqueror and leaves the other three false.
    bool* flags[] = {&end.survivor, &end.unbreakable, &end.conqueror, &end.blitz, &end.slayer, &end.challenger};
    // A count above six stops at the last flag; zero or a negative count sets none.
    for (int i = 0; i < stars && i < 6; ++i) *flags[i] = true;
    return end;
  }
  // The chest cycle whose current chest needs `required` stars and opens in `openInTime`.
  static void CacheCycle(std::int32_t required, const char* openInTime) {
    auto cycle = std::make_shared<ChestsRewardResultData>();
    ChestRewardData chest;
    chest.starsRequiredToOpen = required;
    chest.openInTime = openInTime;
    cycle->currentChestReward = chest;
    // The record goes into the cache directly, with no request, so a case decides both values
    // itself.
    Cache().UpdateOrAddData(cycle);
  }
  // The installed user, as before the match, with `stars` collected and the chest time `waiting`.
  static void InstallBefore(std::int32_t stars, const DateTime& waiting) {
    // The change is made on a copy, so all the other members keep the values the user had before.
    UserData user = *DataManagerBase::GetUserData();
    user.stars = stars;
    user.nextChestWaiting = waiting;
    DataManagerBase::SetUserData(user, std::nullopt);
  }
  static DateTime HoursFromNow(int hours) {
    DateTime at = DateTime::UtcNow();
    // The cast comes first so that the whole product is computed in 64 bits. A negative count
    // gives a moment that has passed: -2 lies 7200 seconds back.
    at.Ticks += static_cast<std::int64_t>(hours) * 3600 * DateTime::TicksPerSecond;
    return at;
  }
};

TEST_F(MatchTest, AMatchCachesThePreBattleTheStartAndTheEndAnswers) {
  std::vector<std::string> debug;
  DebugLog::SetSink([&](DebugLog::Level, const std::string& line) { debug.push_back(line); }, true);
  // Counts lines that are equal as a whole, so the expected 1 also rules out a second log line for
  // the same answer.
  auto logged = [&](const std::string& line) { return std::count(debug.begin(), debug.end(), line); };
  const Player p = SignIn("match-flow");

  // Starts from an empty slot, so the record found after the request can only come from its
  // answer.
  Match().ClearPreBattleData();
  EXPECT_EQ(Match().GetPreBattleData(), nullptr);
  const auto pre = Await(Match().PostPreBattleByUserID("flow-1", "bot", "arena-1", "TROPHYROAD", "", "", Deck(p)));
  ASSERT_EQ(pre.status, ResultType::Success) << pre.error.response;
  const auto battle = Match().GetPreBattleData();
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->usersData->user1Cards->size(), Deck(p).size());
  EXPECT_EQ(logged("Success pre battle by user endpoint"), 1);
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token) << "the pre-battle user is installed with its own token";

  // The fetch by match id caches nothing.
  Match().ClearPreBattleData();
  EXPECT_EQ(Match().GetPreBattleData(), nullptr);
  const auto byId = Await(Match().GetPreBattleByMatchID("flow-1"));
  ASSERT_EQ(byId.status, ResultType::Success) << byId.error.response;
  // Still null after a successful fetch. The clear before it matters, since the request by user
  // had left a record in this slot.
  EXPECT_EQ(Match().GetPreBattleData(), nullptr);
  EXPECT_EQ(logged("Success pre battle endpoint"), 1);

  Start(p, "flow-1");
  const auto started = Match().GetMatchData();
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->idPhoton, "flow-1");
  EXPECT_EQ(started->status, "started");
  EXPECT_EQ(started->userId, p.UserId);
  EXPECT_EQ(started->isBot, "true");

  // A copy of the values, not the pointer: the end answer changes the cached user, and the gains
  // are measured against what was there before.
  const auto before = *DataManagerBase::GetUserData();
  // Drops the entries of the earlier steps, so the order checked below belongs to the end report
  // alone.
  flows.Clear();
  const auto ended = Await(Match().EndMatch(Report(p, "flow-1", true)));
  ASSERT_EQ(ended.status, ResultType::Success) << ended.error.response;
  const auto match = Match().GetMatchData();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->status, "finished");
  EXPECT_EQ(match->stars, 3);
  EXPECT_EQ(match->realStarsEarned, 3) << "no chest cycle cached: no cap";
  EXPECT_EQ(match->trophies, 30);
  EXPECT_EQ(match->gold, 20);
  const auto stars = Match().GetStarsData();
  ASSERT_NE(stars, nullptr);
  // The report set the first three flags, and the cached star record shows these three and no
  // other.
  EXPECT_TRUE(stars->survivor && stars->unbreakable && stars->conqueror);
  EXPECT_FALSE(stars->blitz || stars->slayer || stars->challenger);
  const auto chests = ChestsDataManager::Instance()->GetChestsData();
  ASSERT_NE(chests, nullptr);
  ASSERT_EQ(chests->chests->size(), 1u) << "the win's chest waits to be opened";
  // For a won match the chest to open is the one from the match's winner rewards, recognised by
  // its id.
  EXPECT_EQ(chests->chests->front()._id, match->rewardsWin->front()._id);
  const auto user = DataManagerBase::GetUserData();
  // The user ends 20 gold and 3 stars above the copy, the same figures as the match's gold and
  // counted stars.
  EXPECT_EQ(user->gold, before.gold + 20);
  EXPECT_EQ(user->stars, before.stars + 3);
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token);
  EXPECT_NE(SettingsDataManager::Instance()->GetUserSettingsData(), nullptr);
  ASSERT_NE(SettingsDataManager::Instance()->GetUserActions(), nullptr);
  // The 20 gold makes one coin entry; the trophies and stars of the same match add none.
  EXPECT_EQ(flows.order, (std::vector<std::string>{"currency:coins:source"}));

  EXPECT_EQ(Await(Match().NotifyUserDisconnect(true)).status, ResultType::Success);
}

// With 10 stars required and 8 collected, 2 of the match's 3 stars count; with 12 collected, 10 -
// 12 is negative and 0 count. With 7 collected the sum is exactly 10, so all 3 count. The cap
// holds only while a chest cycle is cached, its chest does not open "Right now" and the user's
// chest time still lies ahead; if one of these fails, all 3 stars count.
TEST_F(MatchTest, TheStarsThatCountStopAtWhatTheStarChestStillNeeds) {
  struct Case {
    const char* why;
    const char* openInTime;  // null: no chest cycle
    std::int32_t playerStars;
    int chestWaitHours;  // the installed user's chest time, from now
    std::int32_t counted;
  };
  const std::vector<Case> cases = {
      {"8 of 10 collected", "3h", 8, 2, 2},
      {"12 of 10 collected: never below 0", "3h", 12, 2, 0},
      {"7 + 3 is not above 10", "3h", 7, 2, 3},
      {"a chest that opens right now", "Right now", 8, 2, 3},
      {"a chest whose time has passed", "3h", 8, -2, 3},
      {"no chest cycle", nullptr, 8, 2, 3},
  };
  const Player p = SignIn("match-cap");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string photon = "cap-" + std::to_string(n++);
    Start(p, photon);
    // The cycle and the user are put in place after the start, so the end report is measured
    // against these values whatever the start left in the cache. The cases share that cache, so
    // the one without a cycle has to remove what the earlier cases stored.
    if (c.openInTime) CacheCycle(10, c.openInTime);
    else Cache().RemoveData<ChestsRewardResultData>();
    InstallBefore(c.playerStars, HoursFromNow(c.chestWaitHours));
    const auto ended = Await(Match().EndMatch(Report(p, photon, true, 3)));
    ASSERT_EQ(ended.status, ResultType::Success) << ended.error.response;
    const auto match = Match().GetMatchData();
    // Two figures are kept apart: `stars` is what the flags earned, `realStarsEarned` what is left
    // of it after the cap.
    EXPECT_EQ(match->stars, 3) << "the match's stars are never changed";
    EXPECT_EQ(match->realStarsEarned, c.counted);
  }
}

// The backend's own answers, with the members a row needs changed.
class EditedMatchTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    // The editing layer is built on the backend's port, so the base setup has to run first. Once
    // the base URL is changed, the requests of the test go through this layer.
    edited = std::make_unique<EditedAnswers>(port);
    WebRequestsDataProvider::URL_BASE() = edited->Base();
  }
  void TearDown() override {
    // The base runs first, so the layer that SetUp pointed the URL at outlives whatever the base
    // still does.
    MatchTest::TearDown();
    edited.reset();
  }
  std::unique_ptr<EditedAnswers> edited;
};

// The choice follows the answer's `userIdWin`, not the result the player reports: all four cases
// report a win, yet only the one that names the player's own id gets the winner's chest. An empty
// or null id counts as a match the player did not win.
TEST_F(EditedMatchTest, TheChestsToOpenAreTheWinnersOnlyWhenThePlayerWon) {
  const Player p = SignIn("match-chests");
  struct Case {
    const char* why;
    std::function<Json(const Player&)> userIdWin;
    const char* chest;
  };
  const std::vector<Case> cases = {
      {"the player won", [](const Player& who) { return Json(who.UserId); }, "win-chest"},
      {"another player won", [](const Player&) { return Json("someone-else"); }, "lost-chest"},
      {"no winner", [](const Player&) { return Json(""); }, "lost-chest"},
      {"no winner member", [](const Player&) { return Json(nullptr); }, "lost-chest"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Json winner = c.userIdWin(p);
    // The winner is captured by value, so the stored edit does not depend on a variable of the
    // loop.
    edited->Edit("matches/finish-game", [winner](Json& answer) {
      answer["match"]["userIdWin"] = winner;
      // Both lists are present in each case, with one chest each and different ids, so the id
      // found later tells which list was used.
      answer["match"]["rewardsWin"] = Json::array({{{"_id", "win-chest"}}});
      answer["match"]["rewardsLost"] = Json::array({{{"_id", "lost-chest"}}});
    });
    const std::string photon = "chests-" + std::to_string(n++);
    Start(p, photon);
    const auto ended = Await(Match().EndMatch(Report(p, photon, true)));
    ASSERT_EQ(ended.status, ResultType::Success) << ended.error.response;
    const auto chests = ChestsDataManager::Instance()->GetChestsData();
    ASSERT_NE(chests, nullptr);
    ASSERT_EQ(chests->chests->size(), 1u);
    EXPECT_EQ(chests->chests->front()._id, c.chest);
  }
}

// The parts of the answer are installed independently. A missing user, settings or user actions
// leaves that cached record in place, while the match and the chests are still installed. A null
// part is treated like an erased one, and without a user no currency is reported.
TEST_F(EditedMatchTest, AnAnswerWithoutSomePartsInstallsWhatItHasAndReportsAgainstTheUserBefore) {
  struct Case {
    const char* why;
    std::function<void(Json&)> edit;
    std::vector<std::string> reports;
    // True where the cache must hold another record after the report, false where it must still
    // hold the same one.
    bool installsUser, installsSettings, installsActions;
  };
  // Where the user stays, it ends with 130 gold.
  const std::vector<Case> cases = {
      {"gold 100 to 130", [](Json& a) { a["user"]["gold"] = 130; }, {"currency:coins:source"}, true, true, true},
      {"no user", [](Json& a) { a.erase("user"); }, {}, false, true, true},
      {"a null user and settings", [](Json& a) { a["user"] = nullptr; a["settings"] = nullptr; }, {}, false, false, true},
      {"no settings",
       [](Json& a) {
         a["user"]["gold"] = 130;
         a.erase("settings");
       },
       {"currency:coins:source"}, true, false, true},
      {"no user actions",
       [](Json& a) {
         a["user"]["gold"] = 130;
         a.erase("userActions");
       },
       {"currency:coins:source"}, true, true, false},
  };

  const Player p = SignIn("match-shapes");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    edited->Edit("matches/finish-game", c.edit);
    const std::string photon = "shape-" + std::to_string(n++);
    Start(p, photon);
    UserData before = *DataManagerBase::GetUserData();
    // The gain is counted from this value: the edited answer brings 130 gold, so the coin entry
    // must say 130 - 100 = 30.
    before.gold = 100;
    DataManagerBase::SetUserData(before, std::nullopt);
    // Read back after the install, because the comparison below needs the record the cache holds;
    // `before` is only a local copy.
    const auto user = DataManagerBase::GetUserData();
    // Settings and actions get records made here, so their pointers are known and a different
    // pointer later proves that the answer brought its own.
    auto settings = std::make_shared<UserSettingsData>();
    SettingsDataManager::Instance()->SetUserSettings(settings);
    auto actions = std::make_shared<UserActionsData>();
    SettingsDataManager::Instance()->SetUserActions(actions);
    flows.Clear();

    const auto ended = Await(Match().EndMatch(Report(p, photon, true)));
    ASSERT_EQ(ended.status, ResultType::Success) << ended.error.response;
    ASSERT_NE(Match().GetMatchData(), nullptr);
    EXPECT_EQ(Match().GetMatchData()->idPhoton, photon);
    EXPECT_NE(ChestsDataManager::Instance()->GetChestsData(), nullptr);
    EXPECT_EQ(flows.order, c.reports);
    EXPECT_EQ(DataManagerBase::GetUserData() != user, c.installsUser);
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserSettingsData() != settings, c.installsSettings);
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserActions() != actions, c.installsActions);
    // The cases without a user expect no entry at all, so there is no first one to read.
    if (!c.reports.empty()) {
      const CurrencyFlow& gold = flows.currencies.front();
      EXPECT_EQ(gold.amount, 30);
      EXPECT_EQ(gold.movement, "source");
      EXPECT_EQ(gold.context, "match");
      // The entry refers to the match by its photon id, which ties the gold to the match that gave
      // it.
      EXPECT_EQ(gold.refId, photon);
    }
  }
}

// Whatever makes the report fail, the cache keeps the very records it had and no currency entry is
// made.
TEST_F(MatchTest, AFailedEndReportKeepsEveryCachedRecord) {
  const Player p = SignIn("match-fails");
  Start(p, "fails-0");
  // Finishing one match first fills the match, star and chest records, so "unchanged" below
  // compares real records and not nulls. It also makes "fails-0" the match that was reported
  // already.
  ASSERT_EQ(Await(Match().EndMatch(Report(p, "fails-0", true))).status, ResultType::Success);
  struct Case {
    const char* why;
    std::function<EndMatchData()> report;
    int forcedStatus;  // 0: none
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {"the backend fails", [&] { return Report(p, "fails-1", true); }, 500, ErrorCode::Unknown},
      {"the session is refused", [&] { return Report(p, "fails-1", true); }, 401, ErrorCode::InvalidSession},
      {"the match was reported already", [&] { return Report(p, "fails-0", true); }, 0, ErrorCode::ValidationError},
      {"the match is unknown", [&] { return Report(p, "never-started", true); }, 0, ErrorCode::Unknown},
  };
  // From here the cached match is this started one, and the failures must leave it in place. The
  // two forced failures report it by its id; the last two cases name other matches.
  Start(p, "fails-1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Set for each case: a status of 0 lifts the failure forced by the case before, so the last
    // two cases reach the backend's own checks.
    server->FailRoute("matches/finish-game", c.forcedStatus);
    // Taken anew in each round, so a case is judged only by what its own report changed.
    const auto match = Match().GetMatchData();
    const auto stars = Match().GetStarsData();
    const auto chests = ChestsDataManager::Instance()->GetChestsData();
    const auto user = DataManagerBase::GetUserData();
    const auto settings = SettingsDataManager::Instance()->GetUserSettingsData();
    flows.Clear();
    const auto ended = Await(Match().EndMatch(c.report()));
    ASSERT_EQ(ended.status, ResultType::Error);
    EXPECT_EQ(ended.error.code, c.code);
    EXPECT_EQ(Match().GetMatchData(), match);
    EXPECT_EQ(Match().GetStarsData(), stars);
    EXPECT_EQ(ChestsDataManager::Instance()->GetChestsData(), chests);
    EXPECT_EQ(DataManagerBase::GetUserData(), user);
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserSettingsData(), settings);
    EXPECT_TRUE(flows.Silent());
  }
  server->FailRoute("matches/finish-game", 0);
  // A failed start changes nothing either.
  server->FailRoute("matches/new-or-update-game", 500);
  const auto match = Match().GetMatchData();
  const auto user = DataManagerBase::GetUserData();
  EXPECT_EQ(Await(Match().StartNewMatch("fails-2", Deck(p), "arena-1", true, 0, 0, "TROPHYROAD", std::nullopt, std::nullopt)).status,
            ResultType::Error);
  EXPECT_EQ(Match().GetMatchData(), match);
  EXPECT_EQ(DataManagerBase::GetUserData(), user);
}

}  // namespace
}  // namespace backend_tests
