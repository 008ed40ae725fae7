#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/backend/AppPreferences.h"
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
    std::lock_guard lock(logMutex);
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
};

TEST_F(LoginTest, PrivacyRequestsAndRateUsGoWithTheStoredToken) {
  const Player p = SignUp("player-privacy");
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
  const auto again = Await(Login().PostPrivacyFrameworkCancelDeletion());
  EXPECT_EQ(again.status, ResultType::Error) << "a failure comes back as a result";
  EXPECT_EQ(again.error.context, backend::RoutesUrl::URL_POST_PRIVACY_FRAMEWORK_CANCEL_DELETION);

  EXPECT_EQ(Await(Login().PostRateUsAsync("five stars")).status, ResultType::Success);
  DataManagerBase::ClearToken();
  const auto signedOut = Await(Login().PostRateUsAsync("five stars"));
  EXPECT_EQ(signedOut.error.code, backend::ErrorCode::InvalidSession) << "no token, no session";
  EXPECT_TRUE(shell.steps.empty()) << "nothing shown";
}

TEST_F(LoginTest, TheComparisonSendsThePlayerIdsInTheGivenOrder) {
  const Player local = SignUp("player-local");
  const Player cloud = SignUp("player-cloud", Authentication::IdentityProvider::Google);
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
  server->FailRoute(backend::RoutesUrl::USERS_POST_REFRESH_TOKEN, 500);
  const auto refreshed = Await(Login().RefreshTokenAsync());
  EXPECT_EQ(refreshed.status, ResultType::Error);
  EXPECT_EQ(Answers("POST /users/user-token 500"), 1);
  EXPECT_EQ(DataManagerBase::GetToken(), p.Token) << "kept until a new one is installed";
  EXPECT_EQ(Await(provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, DataManagerBase::GetToken(), p.UserId))
                .status,
            ResultType::Success)
      << "and it still opens the session";
}

TEST_F(LoginTest, ClearLoginSignsOutAndDeletesTheToken) {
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
  Login().SetLoginData(p.Login);
  backend::SettingsDataManager::Instance()->SetAdminSettings(std::make_shared<backend::AdminSettingsData>());
  backend::SaveGameManager::SetHasRateUsCount(2);
  backend::SaveGameManager::SetLocalData(backend::LocalData{}, "1.0");
  ASSERT_TRUE(DataManagerBase::HasToken());
  ASSERT_FALSE(DataManagerBase::GetCachedUserId().empty());
  ASSERT_TRUE(std::filesystem::exists(folder / backend::SaveGameManager::SaveGameFileName));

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
  RestartWorld();
  EXPECT_FALSE(DataManagerBase::HasToken()) << "nor in the next run";
  EXPECT_EQ(DataManagerBase::GetUserId(), "");
}

TEST_F(LoginTest, TheLastMatchIsRecordedForAnalytics) {
  std::vector<backend::QuitMatchFacts> recorded;
  backend::ShellHooks::Get().recordQuitMatch = [&](const backend::QuitMatchFacts& facts) { recorded.push_back(facts); };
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
  std::function<void(LoginDataManager::Tasks&)> Calls() {
    return [this](LoginDataManager::Tasks& tasks) {
      for (auto& [name, script] : scripts) {
        if (have[name]) continue;
        const char letter = script[std::min<std::size_t>(passes[name]++, script.size() - 1)];
        shell.steps.push_back(name + shell.Stamp());
        auto result = std::make_shared<backend::DefaultResult>();
        result->status = letter == 'S' ? ResultType::Success : ResultType::Error;
        if (letter == 'I') result->error = backend::ErrorData(backend::ErrorCode::InvalidSession);
        // A success caches the record unless the script marks it lost ('L').
        if (letter == 'S') have[name] = true;
        if (letter == 'L') result->status = ResultType::Success;
        tasks.push_back(web::Future<AnyResult>::FromValue(result));
      }
    };
  }
  std::function<bool()> Check() {
    return [this] {
      for (const auto& [name, script] : scripts) {
        if (!have[name]) return false;
      }
      return true;
    };
  }
  std::map<std::string, std::string> scripts;
  std::map<std::string, bool> have;
  std::map<std::string, std::size_t> passes;
};

TEST_F(TryGetDataTest, ItRunsUntilEveryRecordIsThere) {
  const std::string retry = "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY";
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
  EXPECT_EQ(std::count(analytics.lines.begin(), analytics.lines.end(), "error:Connection error (retry)"), 7)
      << "each message is reported";
}

TEST_F(LoginTest, WithTheBackendDownTheStartUpKeepsTheTokenAndShowsOneMessagePerPass) {
  const Player p = SignUp("player-down");
  DataManagerBase::SetToken(p.Token);
  server->Stop();
  shell.holdMessages = true;
  auto done = Login().TrySignIn();
  Settle();
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(shell.openMessages.size(), 1u);
    EXPECT_EQ(DataManagerBase::GetToken(), p.Token) << "a log-in that failed for another reason keeps the token";
    shell.Confirm();
    Advance(999);
    EXPECT_TRUE(shell.openMessages.empty()) << "the pause before the next pass";
    Advance(2);
  }
  EXPECT_FALSE(done.IsDone()) << "it never gives up";
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY"), 4);
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "sign-in"), 4) << "one attempt per pass";
}

}  // namespace
}  // namespace backend_tests
