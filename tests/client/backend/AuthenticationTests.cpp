/*
 * Checks the sign-in component against an identity server in the test process: reuse, expiry and
 * renewal of a session, failure, linked accounts, log-out and a restart. The tests sign in through
 * SignIn, which also notes the token and the stored credential, and TearDown searches the captured
 * log and the analytics reports for them. The count of identity request lines tells a reused
 * session from a new sign-in. Session time runs on the manual clock, so a test forces expiry by
 * advancing it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/Authentication.h"
#include "platform/engine/Logger.h"
#include "platform/identity/IdentityClient.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::Authentication;
using backend::ResultType;

class NoServices final : public client::IServiceProvider {
 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return nullptr; }
};

// Puts log texts, errors, exception messages and request addresses in one list, so that TearDown
// can search them together, and counts exceptions separately.
class Reports final : public backend::RecordingBase {
 public:
  void Log(const std::string& text) override { All.push_back(text); }
  void LogError(const std::string& text) override { All.push_back(text); }
  void LogExceptionMessage(const std::string& message) override {
    All.push_back(message);
    ++Exceptions;
  }
  void LogNetworkRequest(const std::string& url, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {
    All.push_back(url);
  }
  std::vector<std::string> All;
  int Exceptions = 0;
};

// The identity service of the application on the identity service in process, as the services
// registry runs it: created on a scene object, initialised once, ticked each frame.
class AuthenticationTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    client::AnalyticsBridge::Install(&reports);
    // Capture starts before the component exists, so lines written while it is created and
    // initialised are searched too.
    engine::Logger::BeginCapture();
    auth = world->CreateObject("Services")->AddComponent<Authentication>();
    auth->Initialize(services);
  }
  void TearDown() override {
    // No log line and no analytics report carries a token or a credential.
    const auto lines = engine::Logger::EndCapture();
    for (const auto& secret : secrets) {
      // An empty string is found at position 0 of any text, so an empty token or credential would
      // fail every check below.
      if (secret.empty()) continue;
      for (const auto& line : lines) EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
      for (const auto& report : reports.All) EXPECT_EQ(report.find(secret), std::string::npos) << report;
    }
    // The bridge was given a pointer to reports, a member of this test, so it is cleared before
    // the test object goes.
    client::AnalyticsBridge::Install(nullptr);
    AccountsTest::TearDown();
  }
  backend::SignInAnonymouslyResult SignIn() {
    const auto result = Await(auth->SignInAnonymously());
    Remember();
    return result;
  }
  // Runs after each SignIn, since a new session can bring another token. The credential is read
  // through a second store on the same file, so the value searched for is the one on disk; a
  // missing one is noted as empty.
  void Remember() {
    secrets.push_back(auth->AccessToken());
    if (auth->IdentityClient() != nullptr) {
      engine::CredentialStore stored(folder / Authentication::CredentialsFileName);
      secrets.push_back(stored.Get("credential").value_or(""));
    }
  }

  NoServices services;
  Reports reports;
  // Belongs to a scene object in world, so it dangles once that world ends, until a new component
  // is assigned.
  Authentication* auth = nullptr;
  std::vector<std::string> secrets;
};

TEST_F(AuthenticationTest, ASignedInSessionIsKeptAndItsTokenSignsUpOnTheBackend) {
  const auto first = SignIn();
  ASSERT_EQ(first.status, ResultType::Success);
  ASSERT_TRUE(first.playerId && first.accessToken);
  EXPECT_EQ(*first.accessToken, auth->AccessToken());
  EXPECT_TRUE(auth->IsUserSignedIn());
  EXPECT_TRUE(auth->HasAccessToken());
  EXPECT_EQ(auth->Provider(), Authentication::IdentityProvider::Guest);
  EXPECT_FALSE(auth->IsUserSignedInAnyPlatform());

  const std::size_t requests = IdentityRequests();
  const auto again = SignIn();
  EXPECT_EQ(again.status, ResultType::Success);
  EXPECT_EQ(again.playerId, first.playerId);
  EXPECT_EQ(IdentityRequests(), requests) << "no new sign-in for a live session";

  backend::AuthData data = Await(auth->GetAuthData());
  EXPECT_EQ(data.playerId, "") << "the auth data never carries a player id";
  EXPECT_EQ(data.accessToken, *first.accessToken);
  EXPECT_EQ(data.provider, Authentication::IdentityProvider::Guest);
  data.playerId = *first.playerId;
  const auto signedUp = Await(provider.SignUpByPlayerId(backend::RoutesUrl::USERS_POST_NEW_GUEST, data));
  EXPECT_EQ(signedUp.status, ResultType::Success) << signedUp.error.response;
}

TEST_F(AuthenticationTest, AnExpiredOrUnauthorizedSessionSignsInAgainAsTheSameAccount) {
  const auto first = SignIn();
  ASSERT_EQ(first.status, ResultType::Success);
  struct Case {
    const char* why;
    std::function<void()> spoil;
  };
  // Both rows end the session but leave the credential, so the next sign-in costs one request and
  // returns the same player.
  const Case cases[] = {
      {"expired on the engine clock", [&] { clock.Advance(3600); }},
      {"its token cleared", [&] { auth->IdentityClient()->ClearSessionToken(); }},
  };
  for (const auto& c : cases) {
    c.spoil();
    const std::size_t requests = IdentityRequests();
    const auto again = SignIn();
    EXPECT_EQ(again.status, ResultType::Success) << c.why;
    EXPECT_EQ(again.playerId, first.playerId) << c.why << ": the credentials were kept";
    EXPECT_EQ(IdentityRequests(), requests + 1) << c.why;
    EXPECT_FALSE(auth->IdentityClient()->IsExpired()) << c.why;
  }
  // GetAuthData signs in itself when the session has expired.
  clock.Advance(3600);
  const std::size_t requests = IdentityRequests();
  EXPECT_FALSE(Await(auth->GetAuthData()).accessToken.empty());
  EXPECT_EQ(IdentityRequests(), requests + 1);
}

TEST_F(AuthenticationTest, AFailedSignInIsAnErrorResultReportedToAnalyticsNeverAnException) {
  // With the server stopped, the sign-in request has nothing to answer it. TearDown stops the
  // server again, so Stop has to bear a second call.
  identity->Stop();
  const auto failed = SignIn();
  EXPECT_EQ(failed.status, ResultType::Error);
  EXPECT_FALSE(failed.playerId.has_value());
  EXPECT_FALSE(failed.accessToken.has_value());
  EXPECT_EQ(reports.Exceptions, 1);

  // GetAuthData tries a sign-in of its own, which fails too and raises the count to 2. Its failure
  // shows as a Guest with empty texts.
  const auto data = Await(auth->GetAuthData());
  EXPECT_EQ(data.provider, Authentication::IdentityProvider::Guest);
  EXPECT_EQ(data.accessToken, "");
  EXPECT_EQ(data.playerId, "");
  EXPECT_EQ(reports.Exceptions, 2);
}

TEST_F(AuthenticationTest, TheFlagsAndProviderFollowTheLinkedIds) {
  ASSERT_EQ(SignIn().status, ResultType::Success);
  const std::string playerId = auth->IdentityClient()->PlayerId();
  struct Case {
    const char* google;
    const char* apple;
    bool withGoogle, withApple;
    Authentication::IdentityProvider provider;
  };
  // Each row sets both ids, so none inherits from the row before. With both linked, both flags are
  // true but Provider gives Google.
  const Case cases[] = {
      {"", "", false, false, Authentication::IdentityProvider::Guest},
      {"g-1", "", true, false, Authentication::IdentityProvider::Google},
      {"", "a-1", false, true, Authentication::IdentityProvider::Apple},
      {"g-1", "a-1", true, true, Authentication::IdentityProvider::Google},
  };
  for (const auto& c : cases) {
    identity->SetLinkedIds(playerId, c.google, c.apple);
    // A live session would be reused with the ids it already has, so the token is cleared to make
    // the sign-in ask the server again.
    auth->IdentityClient()->ClearSessionToken();
    ASSERT_EQ(SignIn().status, ResultType::Success);
    const std::string why = std::string("google '") + c.google + "', apple '" + c.apple + "'";
    EXPECT_EQ(auth->IsUserSignedUpWithGoogle(), c.withGoogle) << why;
    EXPECT_EQ(auth->IsUserSignedUpWithApple(), c.withApple) << why;
    EXPECT_EQ(auth->IsUserSignedInAnyPlatform(), c.withGoogle || c.withApple) << why;
    EXPECT_EQ(auth->Provider(), c.provider) << why;
    EXPECT_EQ(Await(auth->GetAuthData()).provider, c.provider) << why;
  }
  // Signed out, nothing is linked.
  auth->IdentityClient()->SignOut(false);
  // The last row left both ids linked, so the false and Guest here come from the sign-out.
  EXPECT_FALSE(auth->IsUserSignedUpWithGoogle());
  EXPECT_EQ(auth->Provider(), Authentication::IdentityProvider::Guest);
}

TEST_F(AuthenticationTest, LogOutRaisesTheSignOutClearingLocalDataAndTheNextSignInIsANewAccount) {
  const auto first = SignIn();
  ASSERT_EQ(first.status, ResultType::Success);
  std::vector<bool> raised;
  int completions = 0;
  auth->EventSignOut.Connect({nullptr, {}, [&](const Authentication::Completion& done, bool clearLocalData) {
                                raised.push_back(clearLocalData);
                                // The second LogOut passes null, so the handler tests the callback
                                // it receives before calling it.
                                if (done) done();
                              }});
  Await(auth->LogOut([&] { ++completions; }));
  EXPECT_EQ(raised, std::vector<bool>{true});
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(auth->IsUserSignedIn());
  EXPECT_FALSE(auth->HasAccessToken());
  EXPECT_FALSE(auth->IdentityClient()->HasCredential());
  Await(auth->LogOut(nullptr));
  EXPECT_EQ(raised.size(), 2u) << "an absent callback is no error";

  const auto next = SignIn();
  ASSERT_EQ(next.status, ResultType::Success);
  EXPECT_NE(next.playerId, first.playerId);
}

TEST_F(AuthenticationTest, TheDiagnosticsNameTheIdsButNoToken) {
  ASSERT_EQ(SignIn().status, ResultType::Success);
  // Drops the lines written so far, so the count of 10 covers LogInfo alone. Captured leaves the
  // new capture running, and TearDown searches that one.
  engine::Logger::EndCapture();
  engine::Logger::BeginCapture();
  auth->LogInfo();
  std::vector<std::string> lines;
  for (const auto& entry : engine::Logger::Captured()) lines.push_back(entry.message);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "User.appleId: ") << "no user record installed";
  EXPECT_EQ(lines[6], "IsUserSignedIn: True");
  EXPECT_EQ(lines[7], "PlayerId: " + auth->IdentityClient()->PlayerId());
  EXPECT_EQ(lines[8], "Bundle version: 28");
}

TEST_F(AuthenticationTest, ANewRunResumesTheAccountAndTickRenewsTheToken) {
  const auto first = SignIn();
  ASSERT_EQ(first.status, ResultType::Success);
  RestartWorld();
  // RestartWorld destroyed the old component with its engine but kept the folder, so the
  // credentials file is still there for the new one to resume from.
  auth = world->CreateObject("Services")->AddComponent<Authentication>();
  auth->Initialize(services);
  EXPECT_FALSE(auth->IsUserSignedIn()) << "Initialize does not sign in";
  EXPECT_EQ(SignIn().playerId, first.playerId) << "resumed from the credentials file";

  const double renewAt = auth->IdentityClient()->RenewsAt();
  clock.Advance(renewAt - clock.Now());
  identity->SetClock(testidentity::UnixNow() + 120);  // a later token
  const std::string before = auth->AccessToken();
  const std::size_t requests = IdentityRequests();
  auth->Tick();
  // Tick does not wait for the answer, so the test polls until no request is in flight. The limit
  // of 500 rounds makes a stalled request end in a failed check and not a hang.
  for (int i = 0; i < 500 && backend::WebRequests::Client().InFlight() > 0; ++i) backend::WebRequests::Poll(10);
  EXPECT_EQ(IdentityRequests(), requests + 1);
  EXPECT_NE(auth->AccessToken(), before);
  // This token came from Tick and not through SignIn, so it is noted here for the search in
  // TearDown.
  Remember();
}

}  // namespace
}  // namespace backend_tests
