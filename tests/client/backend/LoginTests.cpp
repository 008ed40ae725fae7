/*
 * Runs the sign-in, data load, log-out, refresh and account switch against the test backend and
 * checks their order and what they leave behind. TrySignIn logs in with the stored token or signs
 * up as a guest, then loads the default data and the catalogues, showing a message and pausing
 * before it tries again. The tests start such a flow, move the test clock until it ends or waits,
 * and compare two records: the shell's steps and the backend's answers. Token, player id and save
 * files outlast RestartSession, which is how one test plays several runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/backend/AppPreferences.h"
#include "client/backend/DataManagerUtils.h"
#include "platform/identity/IdentityClient.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "tests/client/backend/SessionFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;
using backend::LoginDataManager;
using backend::ResultType;
using AnyResult = std::shared_ptr<const backend::IResult>;

class LoginTest : public SessionTest {
 protected:
  // The backend's answers as its log shows them ("POST /users/user-token 401").
  int Answers(const std::string& line) {
    // The lock is held for the whole count because the log is shared. Lines are compared whole,
    // status included, so a 401 answer is not counted as a 200 on the same route.
    std::lock_guard lock(logMutex);
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
};

// The start-up's sign-in never gives up by design: a test that leaves it looping ends with its
// suspended flow still holding its frames, which the leak checker would report.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BATTLE_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, Clang through __has_feature. The two checks above
// are nested because a preprocessor without __has_feature could not parse its call in a joint
// condition. Defining the same value twice is allowed.
#define BATTLE_LSAN 1
#endif
#ifdef BATTLE_LSAN
#include <sanitizer/lsan_interface.h>
// What this thread allocates while the object lives is left out of the leak report, so it has to
// be created before the flow starts. As a scope object it also pairs the two calls when an ASSERT
// leaves the test early.
struct EndlessFlowAllocations {
  EndlessFlowAllocations() { __lsan_disable(); }
  ~EndlessFlowAllocations() { __lsan_enable(); }
};
#else
struct EndlessFlowAllocations {
  // Written out so that a const object without an initialiser is accepted by compilers that ask
  // for a user-provided default constructor.
  EndlessFlowAllocations() {}
};
#endif

TEST_F(LoginTest, PrivacyRequestsAndRateUsGoWithTheStoredToken) {
  const Player p = SignUp("player-privacy");
  // The token alone is installed, without the log-in data, to show that these requests need
  // nothing more.
  DataManagerBase::SetToken(p.Token);
  auto status = Await(Login().GetPrivacyFrameworkUserStatus());
  ASSERT_EQ(status.status, ResultType::Success) << status.error.response;
  EXPECT_FALSE(status.userData->deletionInProgress) << "nothing scheduled: the caller offers the deletion";

  ASSERT_EQ(Await(Login().DeletePrivacyFrameworkAllInfo()).status, ResultType::Success);
  status = Await(Login().GetPrivacyFrameworkUserStatus());
  ASSERT_TRUE(status.userData);
  EXPECT_TRUE(status.userData->deletionInProgress);
  EXPECT_GT(status.userData->scheduleTime, 0) << "the caller counts the days left from it";

  ASSERT_EQ(Await(Login().PostPrivacyFrameworkCancelDeletion()).status, ResultType::Success);
  EXPECT_FALSE(Await(Login().GetPrivacyFrameworkUserStatus()).userData->deletionInProgress);
  // The first cancellation ended the scheduled deletion, so this one has nothing to cancel and is
  // refused. The error's context names the route that failed.
  const auto again = Await(Login().PostPrivacyFrameworkCancelDeletion());
  EXPECT_EQ(again.status, ResultType::Error) << "a failure comes back as a result";
  EXPECT_EQ(again.error.context, backend::RoutesUrl::URL_POST_PRIVACY_FRAMEWORK_CANCEL_DELETION);

  EXPECT_EQ(Await(Login().PostRateUsAsync("five stars")).status, ResultType::Success);
  // The call below is the one that has just succeeded, so the missing token alone accounts for the
  // different result.
  DataManagerBase::ClearToken();
  const auto signedOut = Await(Login().PostRateUsAsync("five stars"));
  EXPECT_EQ(signedOut.error.code, backend::ErrorCode::InvalidSession) << "no token, no session";
  EXPECT_TRUE(shell.steps.empty()) << "nothing shown";
}

TEST_F(LoginTest, TheComparisonSendsThePlayerIdsInTheGivenOrder) {
  const Player local = SignUp("player-local");
  const Player cloud = SignUp("player-cloud", Authentication::IdentityProvider::Google);
  // The session belongs to player-local. That is why the order matters: the same two ids the other
  // way round put another player's id first and are refused.
  DataManagerBase::SetToken(local.Token);
  const auto compared = Await(Login().PostUserCompareByPlayerId("player-local", "player-cloud"));
  ASSERT_EQ(compared.status, ResultType::Success) << compared.error.response;
  EXPECT_EQ(compared.userCompareData->user1->_id, local.UserId) << "user1 belongs to playerId1";
  EXPECT_EQ(compared.userCompareData->user2->_id, cloud.UserId);
  EXPECT_EQ(Await(Login().PostUserCompareByPlayerId("player-cloud", "player-local")).status, ResultType::Error)
      << "the first id must be the caller's own";
}

TEST_F(LoginTest, AFailedRefreshKeepsTheStoredToken) {
  const Player p = SignUp("player-refresh");
  DataManagerBase::SetToken(p.Token);
  // Makes the route answer 500, so the refresh reaches the backend and fails there. The single log
  // line below also shows that RefreshTokenAsync does not repeat the request itself.
  server->FailRoute(backend::RoutesUrl::USERS_POST_REFRESH_TOKEN, 500);
  const auto refreshed = Await(Login().RefreshTokenAsync());
  EXPECT_EQ(refreshed.status, ResultType::Error);
  EXPECT_EQ(Answers("POST /users/user-token 500"), 1);
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token) << "kept until a new one is installed";
  // Asks the provider directly with the stored token, so the result speaks for the token and not
  // for any state held by the login manager.
  EXPECT_EQ(Await(provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, DataManagerBase::GetToken(), p.UserId))
                .status,
            ResultType::Success)
      << "and it still opens the session";
}

TEST_F(LoginTest, ClearLoginSignsOutAndDeletesTheToken) {
  // The token need not be one the backend knows, as this test looks at local state alone.
  DataManagerBase::SetToken("Bearer t");
  Login().ClearLogin();
  EXPECT_FALSE(Login().IsSignedIn());
  EXPECT_FALSE(DataManagerBase::HasToken());
  EXPECT_TRUE(Login().GetShowSignInAtStart());
  Login().SetShowSignInAtStart();
  EXPECT_TRUE(backend::AppPreferences::HasKey(LoginDataManager::ShowSignInAtStartKey));
  EXPECT_TRUE(Login().GetShowSignInAtStart()) << "whatever the preference holds";
}

TEST_F(LoginTest, LogOutLeavesNothingOfThePlayerAndEndsInTheStartScene) {
  const Player p = SignUp("player-out");
  Login().SetPlayerId("player-out");
  // There is no SetToken here: the checks below expect the token and the cached user id to be in
  // place once the log-in data is installed.
  Login().SetLoginData(p.Login);
  backend::SettingsDataManager::Instance()->SetAdminSettings(std::make_shared<backend::AdminSettingsData>());
  backend::SaveGameManager::SetHasRateUsCount(2);
  backend::SaveGameManager::SetLocalData(backend::LocalData{}, "1.0");
  // These three make the later checks meaningful: without them, a log-out that cleared nothing
  // could pass because nothing had been stored.
  ASSERT_TRUE(DataManagerBase::HasToken());
  ASSERT_FALSE(DataManagerBase::GetCachedUserId().empty());
  ASSERT_TRUE(std::filesystem::exists(folder / backend::SaveGameManager::SaveGameFileName));

  // The steps are compared as a whole list below, so those left by the setup have to go first.
  shell.steps.clear();
  auto done = Login().LogOut([this] { shell.steps.push_back("success callback"); });
  ASSERT_TRUE(RunUntilDone(done));
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"success callback", "start scene"}))
      << "the caller's callback runs before the scene change";
  EXPECT_FALSE(Login().IsSignedIn());
  EXPECT_EQ(DataManagerBase::GetUserData(), nullptr);
  EXPECT_EQ(backend::SettingsDataManager::Instance()->GetAdminSettings(), nullptr) << "no cached records";
  EXPECT_EQ(DataManagerBase::GetCachedUserId(), "");
  EXPECT_FALSE(DataManagerBase::HasToken());
  EXPECT_FALSE(backend::AppPreferences::HasKey(LoginDataManager::PlayerIdKey));
  EXPECT_FALSE(std::filesystem::exists(folder / backend::SaveGameManager::SaveGameFileName));
  EXPECT_FALSE(std::filesystem::exists(folder / backend::SaveGameManager::LocalDataFileName));
  // The checks above could be met by clearing memory alone; after a restart the token and user id
  // would come back if they were still stored.
  RestartWorld();
  EXPECT_FALSE(DataManagerBase::HasToken()) << "nor in the next run";
  EXPECT_EQ(DataManagerBase::GetUserId(), "");
}

TEST_F(LoginTest, TheLastMatchIsRecordedForAnalytics) {
  std::vector<backend::QuitMatchFacts> recorded;
  backend::ShellHooks::Get().recordQuitMatch = [&](const backend::QuitMatchFacts& facts) { recorded.push_back(facts); };
  // Builds a successful log-in with optional parts: a null status leaves out the last match, and
  // no trophies leaves out both changes. Medals get half the trophies, -30 giving -15, so that a
  // mix-up of the two amounts would show.
  auto login = [](const char* status, std::vector<std::string> ids, std::optional<int> trophies) {
    backend::LoginResult result;
    result.status = ResultType::Success;
    result.loginData.emplace();
    if (status != nullptr) {
      result.loginData->lastMatch.emplace();
      result.loginData->lastMatch->_id = "m1";
      result.loginData->lastMatch->status = std::string(status);
      result.loginData->lastMatch->userIds = ids;
      result.loginData->lastMatch->startMatch = backend::DateTime::FromUnixSeconds(1000);
    }
    if (trophies) {
      result.loginData->trophiesChange.emplace();
      result.loginData->trophiesChange->amount = *trophies;
      result.loginData->medalsChange.emplace();
      result.loginData->medalsChange->amount = *trophies / 2;
    }
    return result;
  };
  Login().OnSignInSuccess(login("finished", {"u1", "bot"}, -30));
  Login().OnSignInSuccess(login("playing", {"u1", "u2"}, 20));
  Login().OnSignInSuccess(login(nullptr, {}, std::nullopt));
  // Each log-in is recorded, even the third, which has neither a match nor changes. The size has
  // to be asserted because the lines below index the vector.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_TRUE(recorded[0].userQuittedLastMatch);
  EXPECT_EQ(recorded[0].quittedMatchId, "m1");
  EXPECT_TRUE(recorded[0].quittedMatchVsBot);
  EXPECT_EQ(recorded[0].quittedMatchStartTime, backend::DateTime::FromUnixSeconds(1000));
  EXPECT_EQ(recorded[0].quittedMatchTrophies, -30);
  EXPECT_EQ(recorded[0].quittedMedalsTrophies, -15);
  EXPECT_FALSE(recorded[1].userQuittedLastMatch) << "a match not finished sets no quit flag";
  EXPECT_EQ(recorded[1].quittedMatchTrophies, 20) << "but its changes are recorded";
  EXPECT_FALSE(recorded[2].userQuittedLastMatch);
  EXPECT_FALSE(recorded[2].quittedMatchTrophies);
}

// Requests of a data load from a script, one letter per pass: S success, E a server error, I an
// invalid session. Each request is recorded with its time.
class TryGetDataTest : public LoginTest {
 protected:
  // The returned function stands for one pass: it adds a future for each record still missing. It
  // reads the fixture's maps when it is called, so a test has to fill them before starting the
  // load.
  std::function<void(LoginDataManager::Tasks&)> Calls() {
    return [this](LoginDataManager::Tasks& tasks) {
      for (auto& [name, script] : scripts) {
        // A record already held is not requested again, which is what lets a later pass ask for
        // the missing ones alone.
        if (have[name]) continue;
        // Takes the letter of this pass and stays on the last one when the script runs out: "IS"
        // gives I, then S for each later pass. A script must not be empty, since size() - 1 would
        // wrap round.
        const char letter = script[std::min<std::size_t>(passes[name]++, script.size() - 1)];
        // The map is walked in key order, so "actions" comes before "admin" in the expected steps,
        // however a case lists them.
        shell.steps.push_back(name + shell.Stamp());
        auto result = std::make_shared<backend::DefaultResult>();
        result->status = letter == 'S' ? ResultType::Success : ResultType::Error;
        if (letter == 'I') result->error = backend::ErrorData(backend::ErrorCode::InvalidSession);
        // A success caches the record unless the script marks it lost ('L').
        if (letter == 'S') have[name] = true;
        // The status was set to Error above because the letter is not S. Turning it into Success
        // while `have` stays false gives a request that worked but left no record.
        if (letter == 'L') result->status = ResultType::Success;
        // The future is already complete, so a request takes no test time and the times in the
        // steps come from the pauses alone.
        tasks.push_back(web::Future<AnyResult>::FromValue(result));
      }
    };
  }
  // The load is finished when each scripted name is marked in `have`. A name not there yet is
  // inserted as false by operator[], which counts as missing.
  std::function<bool()> Check() {
    return [this] {
      for (const auto& [name, script] : scripts) {
        if (!have[name]) return false;
      }
      return true;
    };
  }
  // Letters for each record name. `have` plays the part of the data cache and `passes` counts the
  // requests made for each name.
  std::map<std::string, std::string> scripts;
  std::map<std::string, bool> have;
  std::map<std::string, std::size_t> passes;
};

TEST_F(TryGetDataTest, ItRunsUntilEveryRecordIsThere) {
  const std::string retry = "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY";
  // `cached` is the starting content of `have`, and `steps` is the complete expected list, so an
  // extra message or request fails the case as well.
  struct Case {
    const char* why;
    std::map<std::string, std::string> scripts;
    std::map<std::string, bool> cached;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"nothing missing sends nothing", {{"admin", "S"}}, {{"admin", true}}, {"done @0"}},
      {"all at once", {{"admin", "S"}, {"actions", "S"}}, {}, {"actions @0", "admin @0", "done @0"}},
      {"an invalid session: one silent re-sign-in, then the message for the missing data",
       {{"admin", "IS"}}, {},
       {"admin @0", "sign-in", retry, "admin @1000", "done @1000"}},
      {"another failure shows the message twice, each with its pause",
       {{"admin", "ES"}}, {},
       {"admin @0", retry, retry, "admin @2000", "done @2000"}},
      {"an invalid session after the re-sign-in was tried is an ordinary failure",
       {{"admin", "IIS"}}, {},
       {"admin @0", "sign-in", retry, "admin @1000", retry, retry, "admin @3000", "done @3000"}},
      {"every request succeeds but a record is missing: the message, then only what is missing",
       {{"admin", "S"}, {"actions", "LS"}}, {},
       {"actions @0", "admin @0", retry, "actions @1000", "done @1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Clock, steps and pass counters start afresh, as the expected times count from 0 and the
    // scripts from their first letter.
    shell.steps.clear();
    shell.nowMs = 0;
    scripts = c.scripts;
    have = c.cached;
    passes.clear();
    auto done = Login().TryGetData(Calls(), Check());
    ASSERT_TRUE(RunUntilDone(done));
    shell.steps.push_back("done" + shell.Stamp());
    EXPECT_EQ(shell.steps, c.steps);
  }
  // The analytics lines are not cleared between the cases, so this is the total: 0 + 0 + 1 + 2 + 3
  // + 1 messages.
  EXPECT_EQ(std::count(analytics.lines.begin(), analytics.lines.end(), "error:Connection error (retry)"), 7)
      << "each message is reported";
}

TEST_F(LoginTest, WithTheBackendDownTheStartUpKeepsTheTokenAndShowsOneMessagePerPass) {
  const Player p = SignUp("player-down");
  DataManagerBase::SetToken(p.Token);
  server->Stop();
  // A held message stays open until Confirm, which stops the flow at a known point in each pass.
  // Otherwise the endless loop would run on whenever the clock moves.
  shell.holdMessages = true;
  [[maybe_unused]] const EndlessFlowAllocations endless;
  auto done = Login().TrySignIn();
  Settle();
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(shell.openMessages.size(), 1u);
    EXPECT_EQ(DataManagerBase::GetToken(), p.Token) << "a log-in that failed for another reason keeps the token";
    shell.Confirm();
    // The pause is 1000 ms: at 999 no message is open yet, and at 1001 the next pass has failed
    // and opened the one that the next turn of the loop expects.
    Advance(999);
    EXPECT_TRUE(shell.openMessages.empty()) << "the pause before the next pass";
    Advance(2);
  }
  EXPECT_FALSE(done.IsDone()) << "it never gives up";
  // Three messages were confirmed in the loop and a fourth is still open; the sign-in attempts
  // match them one for one.
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY"), 4);
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "sign-in"), 4) << "one attempt per pass";
}

TEST_F(LoginTest, AFreshDeviceSignsUpAndLoadsTheDefaultDataAndTheCatalogues) {
  auto done = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(done));
  EXPECT_TRUE(Login().IsSignedIn());
  EXPECT_EQ(Answers("POST /users/new-user-guest 200"), 1) << "no stored token: a guest sign-up";
  EXPECT_EQ(Answers("POST /users/login-by-player-id 200"), 0);
  // The id stored for later runs is the one the identity service gave to this device's player.
  EXPECT_EQ(LoginDataManager::GetPlayerId(), registry.identity->IdentityClient()->PlayerId());
  EXPECT_TRUE(DataManagerBase::HasToken());
  ASSERT_NE(DataManagerBase::GetUserData(), nullptr);
  EXPECT_TRUE(Login().HaveLoginData());
  EXPECT_TRUE(Login().HaveLocalData());
  EXPECT_NE(backend::SettingsDataManager::Instance()->GetUserSettingsData(), nullptr) << "the login's settings";
  EXPECT_TRUE(shell.openMessages.empty());
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "sign-in"), 1);

  // The next run logs in with the stored token.
  const std::string userId = DataManagerBase::GetUserId();
  // The session in memory goes but the stored token stays, so the same TrySignIn now takes the
  // log-in route instead of the sign-up.
  RestartSession();
  auto again = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(again));
  EXPECT_EQ(Answers("POST /users/login-by-player-id 200"), 1);
  EXPECT_EQ(DataManagerBase::GetUserId(), userId);
}

TEST_F(LoginTest, TheNextRunTakesTheCataloguesFromTheLocalFile) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  const std::vector<std::string> catalogues = {"GET /card-requirement-config 200", "GET /cards-references/ 200",
                                               "GET /logic/trophy-road-ui 200", "GET /logic/xp-road-ui 200"};
  for (const auto& line : catalogues) EXPECT_EQ(Answers(line), 1) << line;
  ASSERT_TRUE(std::filesystem::exists(folder / backend::SaveGameManager::LocalDataFileName));
  RestartSession();
  auto again = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(again));
  // The log covers both runs, so a count still at 1 means that the second run sent no request for
  // that catalogue.
  for (const auto& line : catalogues) EXPECT_EQ(Answers(line), 1) << "restored, not requested: " << line;
  EXPECT_TRUE(Login().HaveLocalData());
  EXPECT_EQ(Answers("GET /admin-settings/ 200"), 2) << "the default data is fetched each run";
}

TEST_F(LoginTest, ARefusedTokenIsDroppedAndTheSignUpFindsTheSameAccount) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  const std::string userId = DataManagerBase::GetUserId();
  const std::string token = DataManagerBase::GetToken();
  // The backend drops the session while the device keeps its token, so the next run starts with a
  // token that will be refused.
  server->ExpireSessions(userId);
  RestartSession();
  shell.steps.clear();
  auto again = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(again));
  EXPECT_EQ(Answers("POST /users/login-by-player-id 401"), 1);
  // One sign-up from the first run and one after the 401. The second creates no new account, as
  // the unchanged user id below shows.
  EXPECT_EQ(Answers("POST /users/new-user-guest 200"), 2);
  EXPECT_EQ(DataManagerBase::GetUserId(), userId) << "the same identity player, the same account";
  EXPECT_NE(DataManagerBase::GetToken(), token) << "a new session";
  // rfind with position 0 can match at the start of the string alone, so this is a test for the
  // prefix "message".
  EXPECT_EQ(std::count_if(shell.steps.begin(), shell.steps.end(),
                          [](const std::string& step) { return step.rfind("message", 0) == 0; }),
            0)
      << "no message in between";
}

TEST_F(LoginTest, ABarredPlayerLoopsOnTwoMessages) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  server->BarPlayer(LoginDataManager::GetPlayerId());
  // Without a stored token the next start goes to the sign-up, where the bar on the player has to
  // stop it.
  DataManagerBase::ClearToken();
  RestartSession();
  shell.steps.clear();
  shell.holdMessages = true;
  [[maybe_unused]] const EndlessFlowAllocations endless;
  auto barred = Login().TrySignIn();
  Settle();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(shell.openMessages.size(), 1u);
    shell.Confirm();
    // Settle is enough to bring up the second message, so there is no pause between the two. The
    // pause comes after the second one, hence the 1001 ms below.
    Settle();
    ASSERT_EQ(shell.openMessages.size(), 1u);
    shell.Confirm();
    Advance(1001);
  }
  EXPECT_FALSE(barred.IsDone());
  EXPECT_FALSE(Login().IsSignedIn());
  const std::vector<std::string> messages(shell.steps.begin(), shell.steps.end());
  std::vector<std::string> shown;
  for (const auto& step : messages) {
    if (step.rfind("message", 0) == 0) shown.push_back(step);
  }
  // Two passes with two confirmed messages each make four. The fifth opened at the start of the
  // third pass and is still waiting.
  EXPECT_EQ(shown, (std::vector<std::string>{"message ACCOUNT_BANNED_TITLE / BUTTON_ACCEPT",
                                            "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY",
                                            "message ACCOUNT_BANNED_TITLE / BUTTON_ACCEPT",
                                            "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY",
                                            "message ACCOUNT_BANNED_TITLE / BUTTON_ACCEPT"}));
}

TEST_F(LoginTest, ARefreshInstallsTheNewSessionAndTheSettings) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  const std::string token = DataManagerBase::GetToken();
  auto refreshed = Login().RefreshTokenAsync();
  ASSERT_TRUE(RunUntilDone(refreshed));
  // The result may be read because the flow is done. The refresh needs the session from the
  // sign-in above, which it then replaces.
  ASSERT_EQ(refreshed.Get().status, ResultType::Success) << refreshed.Get().error.response;
  EXPECT_NE(DataManagerBase::GetToken(), token);
  EXPECT_EQ(Answers("POST /users/user-token 200"), 1);
  // A changed string alone would not prove much; the backend has to accept the new token for this
  // user as well.
  const auto settings = Await(provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, DataManagerBase::GetToken(),
                                                       DataManagerBase::GetUserId()));
  EXPECT_EQ(settings.status, ResultType::Success) << "the new token opens the session";
}

TEST_F(LoginTest, TwoRetriedCallsFailingTogetherShareOneReSignInAndOneRefresh) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  // Counted beforehand because the first sign-in has already signed up once; the check below looks
  // at the increase.
  const int signUps = Answers("POST /users/new-user-guest 200");
  // Both calls are in flight when their first answers fail, at the same moment.
  auto failing = [](backend::ErrorData error) {
    // The counter is on the heap so that copies of the returned function share it. Each use of
    // `failing` makes its own, so both calls of a pair fail once and then succeed.
    auto answered = std::make_shared<int>(0);
    return [error, answered] {
      backend::DefaultResult result;
      result.status = (*answered)++ == 0 ? ResultType::Error : ResultType::Success;
      result.error = error;
      // The outcome is fixed when the call is made and delivered 100 ms later. Both calls of a
      // pair start at the same test time, so both failures arrive while neither recovery has
      // begun.
      return backend::DataManagerUtils::Delay(100).Then([result](const web::Unit&) { return result; });
    };
  };
  int successes = 0;
  auto count = [&](const backend::DefaultResult&) { ++successes; };
  shell.steps.clear();
  auto a = backend::DataManagerUtils::InvokeWithRetry(failing(backend::ErrorData("500", "r")), count, {}, -1, false, true);
  auto b = backend::DataManagerUtils::InvokeWithRetry(failing(backend::ErrorData("500", "r")), count, {}, -1, false, true);
  ASSERT_TRUE(RunUntilDone(a));
  ASSERT_TRUE(RunUntilDone(b));
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "sign-in"), 1) << "one re-sign-in for both";
  EXPECT_EQ(Answers("POST /users/new-user-guest 200"), signUps + 1);

  // The same arrangement with an invalid session, which is answered by a token refresh and not by
  // a new sign-in.
  auto c = backend::DataManagerUtils::InvokeWithRetry(
      failing(backend::ErrorData(backend::ErrorCode::InvalidSession)), count, {}, -1, false, true);
  auto d = backend::DataManagerUtils::InvokeWithRetry(
      failing(backend::ErrorData(backend::ErrorCode::InvalidSession)), count, {}, -1, false, true);
  ASSERT_TRUE(RunUntilDone(c));
  ASSERT_TRUE(RunUntilDone(d));
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "refresh"), 1) << "one refresh for both";
  EXPECT_EQ(Answers("POST /users/user-token 200"), 1);
  // Four calls were made and each reported its success once, so the call that waited for the
  // other's recovery was retried too.
  EXPECT_EQ(successes, 4);
}

TEST_F(LoginTest, TheIdentityServicesSignInEventSignsInAgainBeforeItsCallback) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  // Signed out first, so that a true value read inside the callback can only come from a sign-in
  // that ran after the event.
  Login().ClearLogin();
  bool signedInFirst = false;
  bool called = false;
  registry.identity->EventSignIn.Emit([&] {
    called = true;
    signedInFirst = Login().IsSignedIn();
  });
  // The limit turns a callback that does not come into a failed check instead of a test that
  // hangs.
  for (int frame = 0; frame < 5000 && !called; ++frame) Advance(1);
  EXPECT_TRUE(called);
  EXPECT_TRUE(signedInFirst) << "the callback runs after TrySignIn";
}

TEST_F(LoginTest, TheSwitchInstallsTheLinkedAccountBeforeItsCallback) {
  auto first = Login().TrySignIn();
  ASSERT_TRUE(RunUntilDone(first));
  const std::string devicePlayer = LoginDataManager::GetPlayerId();
  const Player cloud = SignUp("player-cloud", Authentication::IdentityProvider::Google);
  std::vector<std::string> seen;
  bool installedFirst = false;
  registry.identity->EventSwitchPlayerId.Emit(
      cloud.Auth, devicePlayer, true,
      [&] {
        seen.push_back("success");
        // Read inside the callback because the order is what matters: the same check after the
        // loop would also pass if the account were installed too late.
        installedFirst = Login().IsSignedIn() && DataManagerBase::GetUserId() == cloud.UserId;
      },
      [&](backend::ErrorData error) { seen.push_back("error " + error.response); });
  for (int frame = 0; frame < 5000 && seen.empty(); ++frame) Advance(1);
  EXPECT_EQ(seen, std::vector<std::string>{"success"});
  EXPECT_TRUE(installedFirst) << "the linked account and the flag are in place when the callback runs";
  EXPECT_EQ(LoginDataManager::GetPlayerId(), devicePlayer) << "the stored player id is the next sign-in's to write";

  // A switch the backend keeps refusing reaches the error callback after the retries and
  // installs nothing.
  seen.clear();
  Login().SetPlayerId({"", cloud.Auth.accessToken, Authentication::IdentityProvider::Google}, devicePlayer, true,
                      [&] { seen.push_back("success"); },
                      [&](const backend::ErrorData& error) { seen.push_back("error " + error.context); });
  // More frames than before, since the retries have to run out first. The loop ends at the first
  // entry in `seen`, which is why it was cleared above.
  for (int frame = 0; frame < 20000 && seen.empty(); ++frame) Advance(1);
  EXPECT_EQ(seen, std::vector<std::string>{"error users/set-player-id"});
  // Three refusals but one entry in `seen`: the failed attempts in between are not reported to the
  // caller.
  EXPECT_EQ(Answers("PUT /users/set-player-id 400"), 3);
  EXPECT_EQ(DataManagerBase::GetUserId(), cloud.UserId) << "nothing installed";
}

}  // namespace
}  // namespace backend_tests
