/*
 * Drives the backend through the client's provider and raw HTTP requests, and checks sessions,
 * account links, name changes, purchases, bans and deletion. The fixture tests begin with SignUp,
 * whose Player carries a session Token for the session routes and an Auth identity for login,
 * sign-up and refresh. They then turn hooks on the shared `server` (clock, expiry, bars, delays,
 * failures) between calls, so the order of steps inside a test matters. The last test uses no
 * fixture: it starts the backend binary as a child process and checks its exit status.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "client/backend/RoutesUrl.h"
#include "tests/services/backend/BackendFixture.h"
#include "tests/services/backend/BackendProcess.h"

// POSIX leaves this declaration to the program; posix_spawn below hands it on so the child runs
// with the test's own environment.
extern char** environ;

namespace backend_tests {
namespace {

using namespace backend;
using R = RoutesUrl;

TEST_F(BackendTest, RoutesNeedALiveSession) {
  Player p = SignUp("player-s");
  struct Case {
    const char* why;
    std::string token;
  };
  // Token already includes the "Bearer " prefix, which is 7 characters, so substr(7) leaves the
  // bare token: "Bearer 00ff" would become "00ff".
  const Case cases[] = {{"no token", ""}, {"no Bearer prefix", p.Token.substr(7)}, {"a token never issued", "Bearer 00ff"}};
  for (const auto& c : cases) {
    const auto result = Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, c.token));
    EXPECT_EQ(result.error.code, ErrorCode::InvalidSession) << c.why;
  }
  // The same route takes the whole token, so the refusals above were due to the tokens and not to
  // the route.
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).status, ResultType::Success);

  // Sessions expire by the clock and by the hook.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The clock is in seconds since the epoch: 8 * 24 * 3600 = 691200 puts the server eight days
  // ahead, which must be past the session's life.
  server->SetClock(now + 8 * 24 * 3600);
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).error.code, ErrorCode::InvalidSession);
  // The token works again after this, so the refusal eight days ahead did not remove the session.
  server->SetClock(0);
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).status, ResultType::Success);
  // Ends the sessions by user id with the clock left alone. The token stays dead from here on, so
  // the refresh below cannot be leaning on it.
  server->ExpireSessions(p.UserId);
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).error.code, ErrorCode::InvalidSession);

  // The refresh needs the identity's access token, not a session.
  AuthData forged = p.Auth;
  // Keeps the player's own id but carries a token minted for another one; the backend has to
  // compare the two.
  forged.accessToken = testidentity::Mint("someone-else");
  EXPECT_EQ(Await(provider.PostRefreshToken(R::USERS_POST_REFRESH_TOKEN, "", forged)).error.code, ErrorCode::InvalidSession);
  const auto refreshed = Await(provider.PostRefreshToken(R::USERS_POST_REFRESH_TOKEN, "", p.Auth));
  ASSERT_EQ(refreshed.status, ResultType::Success);
  // The refreshed token arrives without its prefix, unlike p.Token, so "Bearer " is added here.
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, "Bearer " + *refreshed.refreshTokenData->user->token)).status,
            ResultType::Success);
  // Sign-up makes the same comparison of id and token as the refresh.
  EXPECT_EQ(Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, forged)).error.code, ErrorCode::InvalidSession);
}

TEST_F(BackendTest, ALogInIsBoundToTheSessionsAccount) {
  Player a = SignUp("player-a");
  Player b = SignUp("player-b");
  // b.Auth is valid for player-b by itself; only its pairing with a's session makes this fail.
  EXPECT_EQ(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, b.Auth, a.Token)).error.code, ErrorCode::InvalidSession)
      << "a's session cannot log in as b";
  // This Google identity has the id of b's account, so linking it from a's session meets an
  // account that already exists.
  const AuthData linked{"player-b", testidentity::Mint("player-b", "google"), Authentication::IdentityProvider::Google};
  EXPECT_EQ(Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, a.Token, linked, "player-b", true)).error.code,
            ErrorCode::InvalidSession) << "the device id must be the session's";
  // The last argument chooses whose data survives. With true the answer is the linked account,
  // here b; the next test passes false, which keeps the device's account and moves the link to it.
  const auto moved = Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, a.Token, linked, "player-a", true));
  ASSERT_EQ(moved.status, ResultType::Success);
  EXPECT_EQ(moved.loginData->user->_id, b.UserId) << "keeping the linked account's data switches to it";
}

// Binding a linked id to the device's account takes it from the account that held it, which
// keeps its other link.
TEST_F(BackendTest, ALinkBoundToTheDeviceLeavesTheAccountThatLostIt) {
  Player a = SignUp("player-a");
  Player b = SignUp("player-b");
  const AuthData google{"linked-g", testidentity::Mint("linked-g", "google"), Authentication::IdentityProvider::Google};
  const AuthData apple{"linked-a", testidentity::Mint("linked-a", "apple"), Authentication::IdentityProvider::Apple};
  // Both links go to a with the flag false, so a stays the account and holds two links before b
  // takes one of them.
  ASSERT_EQ(Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, a.Token, google, "player-a", false)).status, ResultType::Success);
  ASSERT_EQ(Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, a.Token, apple, "player-a", false)).status, ResultType::Success);
  ASSERT_EQ(User(a).googleId, "linked-g");

  const auto bound = Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, b.Token, google, "player-b", false));
  ASSERT_EQ(bound.status, ResultType::Success);
  EXPECT_EQ(bound.loginData->user->googleId, "linked-g");
  EXPECT_FALSE(User(a).googleId.has_value()) << "the account that lost the link";
  EXPECT_EQ(User(a).appleId, "linked-a") << "its other link stays";
  // Signing up with the linked id finds b, so the lookup goes by links as well as by the id an
  // account began with.
  EXPECT_EQ(SignUp("linked-g").UserId, b.UserId);
}

// A guest whose identity account was linked later logs in with a token naming the provider:
// its record names the link from then on, so another device's comparison finds it.
TEST_F(BackendTest, ALogInWithAProviderTokenRecordsTheLink) {
  Player owner = SignUp("player-o");
  Player device = SignUp("player-d");
  // Runs the same comparison from the other device each time, so a changed status can only come
  // from what happened to the owner's record in between.
  const auto compare = [&] {
    return Await(provider.PostUserCompareByPlayerId(R::USERS_POST_COMPARE_BY_PLAYERID, device.Token, "player-d", "player-o")).status;
  };
  EXPECT_EQ(compare(), ResultType::Error) << "a guest is not shown";
  const AuthData google{"player-o", testidentity::Mint("player-o", "google"), Authentication::IdentityProvider::Google};
  // The provider field says Google but the token was minted for "guest". The backend must believe
  // the token, or a guest could record a link by claim alone.
  const AuthData forged{"player-o", testidentity::Mint("player-o", "guest"), Authentication::IdentityProvider::Google};
  EXPECT_EQ(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, forged, owner.Token)).error.code, ErrorCode::InvalidSession)
      << "a token that names no provider records none";
  // Checked before the valid login, since afterwards the link would be there either way.
  EXPECT_FALSE(User(owner).googleId.has_value());
  ASSERT_EQ(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, google, owner.Token)).status, ResultType::Success);
  EXPECT_EQ(User(owner).googleId, "player-o");
  EXPECT_EQ(compare(), ResultType::Success);
  // The same by a sign-up that finds the account, with Apple.
  const Player again = SignUp("player-o", Authentication::IdentityProvider::Apple);
  EXPECT_EQ(again.UserId, owner.UserId);
  EXPECT_EQ(User(owner).appleId, "player-o");
  // Apple was added beside Google: recording one provider leaves the other's link in place.
  EXPECT_EQ(User(owner).googleId, "player-o");
}

TEST_F(BackendTest, NamesAndGemsAreChecked) {
  Player p = SignUp("player-n");
  UserSettingsData settings = *p.Login.userSettings;
  // Asks for the name to be changed; the edits below all send this flag, because `settings` is the
  // test's own copy and the answers do not alter it.
  settings.changeName = true;
  settings.userName = "RudeRider";
  const auto refused = Await(provider.SetUserSettings(R::SETTINGS_PUT_EDIT, p.Token, settings));
  EXPECT_EQ(refused.error.code, ErrorCode::ValidationError);
  settings.userName = "Ann";
  // Still free after the refused "RudeRider", so a refused name does not use up the free change.
  const auto first = Await(provider.SetUserSettings(R::SETTINGS_PUT_EDIT, p.Token, settings));
  ASSERT_EQ(first.status, ResultType::Success);
  EXPECT_EQ(first.userSettings->settings->userName, "Ann");
  // The stored flag is cleared once the change is made.
  EXPECT_FALSE(first.userSettings->settings->changeName);
  settings.userName = "Bea";
  EXPECT_EQ(Await(provider.SetUserSettings(R::SETTINGS_PUT_EDIT, p.Token, settings)).error.code, ErrorCode::NotEnoughGems)
      << "one free change, then 50 gems of 20";
  // The unlock is for a locked chest: 30 gems at the lock's start.
  ASSERT_TRUE(server->SetUserMember(p.UserId, "nextChestWaiting", services::TimeText((std::time(nullptr) + 3 * 3600) * 1000LL)));
  // The lock set above ends three hours from now (10800 s, given in milliseconds). The price of 30
  // is more than the 20 gems held, so the unlock is refused.
  EXPECT_EQ(Await(provider.UnlockChestCycle(R::UNLOCK_CHEST_CYCLE, p.Token)).error.code, ErrorCode::NotEnoughGems);
  EXPECT_EQ(User(p).gems, 20) << "refusals change nothing";
}

TEST_F(BackendTest, ABarredPlayerIsRefused) {
  Player p = SignUp("player-x");
  server->BarPlayer("player-x");
  const auto again = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, p.Auth));
  EXPECT_EQ(again.status, ResultType::Error);
  EXPECT_EQ(again.error.code, ErrorCode::Unknown);
  EXPECT_EQ(again.error.response, "banned");
  // A session opened before the bar is refused too. This route's error holds the status line and
  // body, where the sign-up gave the bare message.
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).error.response,
            R"(HTTP/1.1 403 Forbidden {"msg":"banned"})");
  server->BarPlayer("never-seen");
  // An id can be barred before it has an account, and its first sign-up is then refused.
  EXPECT_EQ(Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, {"never-seen", testidentity::Mint("never-seen")})).error.response, "banned");
}

TEST_F(BackendTest, APurchaseSentAgainWithItsKeyAppliesOnce) {
  Player p = SignUp("player-k");
  // Longer than the request's one-second timeout, so the client gives up while the server is still
  // at work on the purchase.
  server->DelayRoute("user-purchase/purchase-confirmation", std::chrono::milliseconds(1500));
  // Builds the request by hand to set the key and the timeout. Both sends carry the same key,
  // which marks the second as a repeat.
  auto send = [&] {
    web::HttpRequest request;
    request.Method = "POST";
    request.Url = base + R::URL_POST_PURCHASE_CONFIRMATION;
    request.Headers = {{"authorization", p.Token}, {"Idempotency-Key", "purchase-1"},
                       {"Content-Type", "application/x-www-form-urlencoded"}};
    request.Body = "inAppPurchaseId=offer-gold&store=Google&receipt=&userPurchaseId=";
    request.TimeoutSeconds = 1;
    return Await(WebRequests::Client().Send(request));
  };
  const auto lost = send();
  EXPECT_EQ(lost.ErrorText, "Request timeout");
  // One second of timeout plus 0.7 s makes 1.7 s, past the 1.5 s delay, so the first purchase has
  // had time to apply before the repeat.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // With the delay still on, the repeat would time out as well.
  server->DelayRoute("user-purchase/purchase-confirmation", std::chrono::milliseconds(0));
  const auto replayed = send();
  ASSERT_EQ(replayed.StatusCode, 200) << replayed.Body.value_or("");
  const auto answer = FromJsonText<PurchaseConfirmationData>(*replayed.Body);
  const auto user = User(p);
  // 20 gems at sign-up less one payment of 10; a second payment would leave 0.
  EXPECT_EQ(user.gems, 10) << "10 gems paid once";
  EXPECT_EQ(user.gold, 700) << "500 gold given once";
  EXPECT_EQ(answer.user->gems, 10);
  // Pays again from the 10 gems left, 10 - 10 = 0, which shows that the key alone held the repeat
  // back.
  EXPECT_EQ(Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, p.Token, "offer-gold", "Google", "", "")).purchaseConfirmationData->user->gems, 0)
      << "without the key it is a new purchase";
}

TEST_F(BackendTest, AScheduledDeletionRemovesTheAccountWhenItsTimeComes) {
  Player p = SignUp("player-d");
  ASSERT_EQ(Await(provider.DeletePrivacyFrameworkAllInfo(R::URL_DELETE_PRIVACY_FRAMEWORK_ALL_INFO, p.Token)).status, ResultType::Success);
  const auto status = Await(provider.GetPrivacyFrameworkUserStatus(R::URL_GET_PRIVACY_FRAMEWORK_USER_STATUS, p.Token));
  // userData is tested first because the next lines read through it.
  ASSERT_TRUE(status.userData && status.userData->deletionInProgress);
  // Set to the scheduled second itself, so the deletion must be due at that time and not only
  // after it.
  server->SetClock(status.userData->scheduleTime);
  // The refresh goes by the identity, so the answer tells of the account: a missing one gives
  // Unknown, where a bad identity gives InvalidSession.
  EXPECT_EQ(Await(provider.PostRefreshToken(R::USERS_POST_REFRESH_TOKEN, "", p.Auth)).error.code, ErrorCode::Unknown)
      << "404: the account is gone";
  EXPECT_FALSE(server->Document("user", p.UserId).has_value());
  EXPECT_NE(SignUp("player-d").UserId, p.UserId) << "the player id starts a new account";
}

TEST_F(BackendTest, FailureHooksAndPlainRoutes) {
  Player p = SignUp("player-f");
  server->FailRoute("admin-settings/", 500);
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).error.code, ErrorCode::Unknown);
  // A status of 0 lifts the failure.
  server->FailRoute("admin-settings/", 0);
  EXPECT_EQ(Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token)).status, ResultType::Success);
  // Sends without a token, so the first two routes below must answer without a session.
  auto head = [&](const std::string& path, const char* method) {
    web::HttpRequest request;
    request.Method = method;
    request.Url = base + path;
    return Await(WebRequests::Client().Send(request));
  };
  EXPECT_EQ(head("healthy", "HEAD").StatusCode, 200);
  EXPECT_EQ(head("ip", "GET").Body, "127.0.0.1");
  // The path served above is "admin-settings/"; without the slash it is another path.
  EXPECT_EQ(head("admin-settings", "GET").StatusCode, 404) << "routes are served exactly as addressed";
}

TEST(BattleBackend, RunsAsAProcessOnTheGivenPortAndStopsOnSignal) {
  // The process id in the name keeps test runs going on at the same time from sharing a database.
  const auto db = std::filesystem::temp_directory_path() / ("battle-backend-" + std::to_string(::getpid()) + ".db");
  // A free port: bind a socket to port 0, read the port, close the socket.
  int port = 0;
  {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The kernel fills in the port it chose, in network byte order. The probe is closed next, or
    // the child could not bind the port.
    port = ntohs(address.sin_port);
    close(probe);
  }
  // These strings must outlive the spawn, since argv holds only pointers into them.
  const std::string portText = std::to_string(port), dbText = db.string();
  const std::string key = IdentityKeyFile();
  const char* argv[] = {BATTLE_BACKEND_BINARY, "--port", portText.c_str(), "--db", dbText.c_str(), "--identity-key", key.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BATTLE_BACKEND_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  web::HttpResponse health;
  // Asks up to 100 times with 50 ms before each, so a slow start gets at least 5 s; it stops at
  // the first 200.
  for (int i = 0; i < 100 && health.StatusCode != 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    web::HttpRequest request;
    request.Method = "HEAD";
    request.Url = "http://127.0.0.1:" + portText + "/healthy";
    // Closed after the answer, so the stop below does not wait for an idle connection.
    request.Headers = {{"Connection", "close"}};
    health = Await(WebRequests::Client().Send(request));
  }
  EXPECT_EQ(health.StatusCode, 200);
  kill(pid, SIGTERM);
  int status = 0;
  // Blocks until the child has ended and fills `status`. WIFEXITED is false for a child killed by
  // the signal, so the backend must catch SIGTERM and exit with 0 itself.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(db));
  std::filesystem::remove(db);
  // SQLite's write-ahead log files. remove returns false without an error if a clean shutdown has
  // already deleted them.
  std::filesystem::remove(db.string() + "-wal");
  std::filesystem::remove(db.string() + "-shm");

  const char* bad[] = {BATTLE_BACKEND_BINARY, "--port", "0", nullptr};
  ASSERT_EQ(posix_spawn(&pid, BATTLE_BACKEND_BINARY, nullptr, nullptr, const_cast<char**>(bad), environ), 0);
  // No signal is sent this time: the child has to end by itself, with status 2, or this wait would
  // not return.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

}  // namespace
}  // namespace backend_tests
