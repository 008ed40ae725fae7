/*
 * Drives Google and Apple access, linking, switching and logging out through the authentication
 * service, with the providers' outcomes scripted and the identity service running in process.
 * Results arrive while frames run, so a test starts a call, runs frames until something has come
 * and then reads two records: the outcome, with the callbacks in order, and `events`, with what
 * the service raised. Player ids are compared with the accounts on the identity service to see who
 * really owns a link. At teardown the captured log is searched for the access tokens collected on
 * the way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/Authentication.h"
#include "client/backend/WebRequests.h"
#include "platform/engine/Logger.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/ProviderSignIn.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::Authentication;
using backend::ErrorCode;
using backend::ErrorData;
using backend::ResultType;
using Provider = Authentication::IdentityProvider;

// A provider with nothing in it: the service can be initialized with a real object, and a lookup
// by index gives null.
class NoLinkServices final : public client::IServiceProvider {
 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return nullptr; }
};

// Keeps the exception messages, which the failed switch is checked against, and drops the other
// kinds of report.
class LinkReports final : public backend::RecordingBase {
 public:
  void Log(const std::string&) override {}
  void LogError(const std::string&) override {}
  void LogExceptionMessage(const std::string& message) override { Exceptions.push_back(message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  std::vector<std::string> Exceptions;
};

// What one access or switch handed to its callbacks and raised, in order.
struct Outcome {
  std::vector<std::string> Steps;
  std::vector<ErrorData> Errors;
  // Filled only by the already-linked callback; both stay empty after a success or an error.
  std::string Local, Remote;
  // One step of any kind is enough, so a test that expects two callbacks has to count the steps
  // itself.
  [[nodiscard]] bool Ended() const { return !Steps.empty(); }
};

// The identity service of the application with its Google and Apple components scripted, on
// the identity service in process.
class ProviderLinkTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // The bridge and the log capture are in place before the service is created, so what it
    // reports or logs while starting is recorded too.
    client::AnalyticsBridge::Install(&reports);
    engine::Logger::BeginCapture();
    Start();
  }
  void TearDown() override {
    const auto lines = engine::Logger::EndCapture();
    // Each token that SignInGuest collected is looked for in each captured line; one hit fails the
    // test.
    for (const auto& secret : secrets) {
      for (const auto& line : lines) EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
    }
    // `reports` is a member of this fixture, so the bridge has to let go of its pointer before the
    // fixture is destroyed.
    client::AnalyticsBridge::Install(nullptr);
    AccountsTest::TearDown();
  }
  // May run more than once in a test: each call makes a new object with a new service, connects
  // the recorders to it and lets `auth` point there. `events` is not cleared, so it goes on
  // collecting across services.
  void Start() {
    auth = world->CreateObject("Services")->AddComponent<Authentication>();
    auth->Initialize(services);
    // One text carries both arguments: "sign-out keep" means that the local data stays and that no
    // completion was passed.
    auth->EventSignOut.Connect({nullptr, {}, [this](const Authentication::Completion& done, bool clearLocalData) {
                                  events.push_back(std::string("sign-out ") + (clearLocalData ? "clear" : "keep") + (done ? " +callback" : ""));
                                }});
    // The sign-in and switch handlers run their completion at once, like a listener that has
    // finished its work. The sign-out handler only notes whether it was given one.
    auth->EventSignIn.Connect({nullptr, {}, [this](const Authentication::Completion& done) {
                                 events.push_back("sign-in");
                                 if (done) done();
                               }});
    auth->EventSwitchPlayerId.Connect(
        {nullptr, {}, [this](const backend::AuthData& data, const std::string& previous, bool keep, const Authentication::Completion& done,
                             const Authentication::ErrorCallback&) {
           // Copied into the fixture, since the reference is just the argument of this handler and
           // the test looks at the data later.
           switched = data;
           events.push_back("switch from " + previous + (keep ? " keeping linked" : " keeping local"));
           if (done) done();
         }});
  }
  std::string SignInGuest() {
    EXPECT_EQ(Await(auth->SignInAnonymously()).status, ResultType::Success);
    // Remembered for the log search in TearDown.
    secrets.push_back(auth->AccessToken());
    // While credentials are stored this is the player they belong to; after NewGuest has dropped
    // them it is a new one.
    return auth->IdentityClient()->PlayerId();
  }
  // Runs frames (the web client polled, the service ticked) until `done` holds.
  bool Until(const std::function<bool()>& done) {
    // A steady clock is not moved by a change of the system time. After ten seconds the loop gives
    // up, and the final call of `done` tells whether the condition held, so callers have to check
    // the result.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      backend::WebRequests::Client().Poll(5);
      auth->Tick();
    }
    return done();
  }
  Outcome Google(const std::string& script) {
    // The script must be one that Parse accepts, since its result is dereferenced at once.
    auth->GoogleSignInComponent()->SetScript(*identity::ScriptedOutcome::Parse(script));
    Outcome outcome;
    auth->GoogleAccess(Recorder(outcome, "success"), AlreadyLinked(outcome), Failure(outcome));
    // The callbacks write into the local `outcome`, so frames run here until the first of them has
    // come.
    EXPECT_TRUE(Until([&] { return outcome.Ended(); })) << script;
    return outcome;
  }
  Outcome Apple(const std::string& script) {
    // The setting for the component's creation, the component's own script after it.
    backend::Authentication::AppleScript() = script;
    // Before the component exists there is nothing to script, and the setting above supplies the
    // outcome; an existing component is given the new script directly.
    if (auto* apple = auth->AppleSignInComponent()) apple->SetScript(*identity::ScriptedOutcome::Parse(script));
    Outcome outcome;
    auth->AppleAccess(Recorder(outcome, "success"), AlreadyLinked(outcome), Failure(outcome));
    EXPECT_TRUE(Until([&] { return outcome.Ended(); })) << script;
    return outcome;
  }
  static Authentication::Completion Recorder(Outcome& outcome, const char* step) {
    // Holds a reference, so the outcome has to live until the callback has run. The same goes for
    // the two recorders below.
    return [&outcome, step] { outcome.Steps.emplace_back(step); };
  }
  static Authentication::AlreadyLinkedCallback AlreadyLinked(Outcome& outcome) {
    return [&outcome](const std::string& local, const std::string& remote) {
      outcome.Local = local;
      outcome.Remote = remote;
      outcome.Steps.emplace_back("already linked");
    };
  }
  static Authentication::ErrorCallback Failure(Outcome& outcome) {
    return [&outcome](const ErrorData& error) {
      outcome.Errors.push_back(error);
      outcome.Steps.emplace_back("error");
    };
  }
  // The service afresh (as the next run creates it) with other Google settings; the same guest.
  void ReplaceCheckKey(const std::string& hex) {
    // With the key already in use, the service and its session are left alone, so restoring the
    // key after each case costs nothing where it was not changed.
    if (Authentication::IdTokenPublicKey() == hex) return;
    Authentication::IdTokenPublicKey() = hex;
    Start();
    // The new service has to sign in before it can link; the stored credentials bring back the
    // same guest.
    SignInGuest();
  }
  void ReplaceClientId(const std::string& clientId) {
    if (Authentication::GoogleClientId() == clientId) return;
    Authentication::GoogleClientId() = clientId;
    Start();
    SignInGuest();
  }
  // A second device: the credentials go, so the next sign-in is a new guest.
  std::string NewGuest() {
    // True drops the stored credentials; with false the next sign-in would resume the same player.
    auth->IdentityClient()->SignOut(true);
    return SignInGuest();
  }

  NoLinkServices services;
  LinkReports reports;
  Authentication* auth = nullptr;
  std::vector<std::string> events;
  backend::AuthData switched;
  std::vector<std::string> secrets;
};

TEST_F(ProviderLinkTest, GoogleAccessOutcomes) {
  const std::string guest = SignInGuest();
  struct Case {
    const char* why;
    std::function<void()> arrange;
    const char* script;
    ErrorData expected;  // code Unknown with a response, or Canceled; empty response: linked
  };
  // The expiry case sets the identity service's clock 3600 seconds before this moment, and the
  // token is then refused as expired.
  const std::int64_t now = testidentity::UnixNow();
  const Case cases[] = {
      {"cancelled", {}, "cancel", ErrorData(ErrorCode::Canceled)},
      {"an error text", {}, "error:offline",
       ErrorData("ERROR_GOOGLE_ACCESS_TOKEN_DESCRIPTION (Message: offline)", "GoogleAccessCallback")},
      {"an empty error text", {}, "error:", ErrorData("ERROR_GOOGLE_ACCESS_TOKEN_DESCRIPTION (Message: )", "GoogleAccessCallback")},
      {"a token its check's key did not sign",
       [this] { ReplaceCheckKey(services::Hex(services::SigningKey(std::string(32, '\x11')).PublicKey())); }, "account:g-ann",
       ErrorData("ERROR_GOOGLE_VALIDATE_TOKEN_DESCRIPTION (Message: the ID token's signature is not valid)", "GoogleValidateSignatureCallback")},
      {"a token for another client", [this] { ReplaceClientId("another-client"); }, "account:g-ann",
       ErrorData("ERROR_GOOGLE_VALIDATE_TOKEN_DESCRIPTION (Message: the ID token was issued for another client)", "GoogleValidateSignatureCallback")},
      {"an expired token", [this, now] { identity->SetClock(now - 3600); }, "account:g-ann",
       ErrorData("ERROR_GOOGLE_VALIDATE_TOKEN_DESCRIPTION (Message: the ID token has expired)", "GoogleValidateSignatureCallback")},
  };
  for (const auto& c : cases) {
    // Three cases need no preparation, and calling an empty std::function would throw.
    if (c.arrange) c.arrange();
    const Outcome outcome = Google(c.script);
    // The clock, the key and the client id are put back before the checks, because a failing
    // ASSERT leaves the test at once and the key and client id are settings outside the fixture.
    identity->SetClock(0);
    ReplaceCheckKey(services::Hex(testidentity::PublicKey()));
    ReplaceClientId("battle-client.google");
    // An ASSERT, because the next line reads the first error.
    ASSERT_EQ(outcome.Steps, std::vector<std::string>{"error"}) << c.why;
    EXPECT_EQ(outcome.Errors[0], c.expected) << c.why;
    EXPECT_EQ(identity->Player(guest)->GoogleId, "") << c.why << ": never linked";
    EXPECT_TRUE(auth->IsUserSignedIn()) << c.why;
  }
  // Neither the failed accesses nor the guest sign-ins between them raise a sign-out, sign-in or
  // switch event.
  EXPECT_TRUE(events.empty());

  // The account that was refused above links once the settings are right again.
  const Outcome linked = Google("account:g-ann");
  EXPECT_EQ(linked.Steps, std::vector<std::string>{"success"});
  EXPECT_EQ(identity->Player(guest)->GoogleId, "g-ann");
  EXPECT_TRUE(auth->IsUserSignedUpWithGoogle());
  EXPECT_EQ(auth->Provider(), Provider::Google);
  EXPECT_EQ(Await(auth->GetAuthData()).provider, Provider::Google);
  EXPECT_TRUE(events.empty()) << "a plain link raises nothing";
}

TEST_F(ProviderLinkTest, AConflictSignsOutOnceAndNamesTheLocalThenTheRemotePlayer) {
  const std::string owner = SignInGuest();
  // Gives the account an owner, so the same script on the second guest ends in a conflict.
  ASSERT_EQ(Google("account:g-ann").Steps, std::vector<std::string>{"success"});
  const std::string device = NewGuest();

  const Outcome conflict = Google("account:g-ann");
  ASSERT_EQ(conflict.Steps, std::vector<std::string>{"already linked"});
  EXPECT_EQ(conflict.Local, device);
  EXPECT_EQ(conflict.Remote, owner);
  // The id stays available after the sign-out, when the service no longer has a signed-in player.
  EXPECT_EQ(auth->StoredPlayerIdBeforeSwitch(), device);
  EXPECT_FALSE(auth->IsUserSignedIn());
  EXPECT_EQ(events, std::vector<std::string>{"sign-out keep"}) << "once, clearLocalData false, no callback";
  EXPECT_EQ(identity->Player(device)->GoogleId, "");
  EXPECT_EQ(identity->Player(owner)->GoogleId, "g-ann");
  // The device's own account is still the one its credentials resume.
  EXPECT_EQ(SignInGuest(), device);
}

// `keepDataFromLinked` decides whether the sign-out clears the local data, and `doSwitchInBackEnd`
// whether a switch or a plain sign-in follows. In all three cases the account's owner is the
// signed-in player at the end.
TEST_F(ProviderLinkTest, TheSwitchRaisesTheSignOutFirstThenTheSwitchOrTheSignIn) {
  const std::string owner = SignInGuest();
  ASSERT_EQ(Google("account:g-ann").Steps, std::vector<std::string>{"success"});
  struct Case {
    bool keepDataFromLinked, doSwitchInBackEnd;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {true, true, {"sign-out clear", "", "switch keeping linked"}},
      {false, true, {"sign-out keep", "", "switch keeping local"}},
      {true, false, {"sign-out clear", "", "sign-in"}},
  };
  for (const auto& c : cases) {
    const std::string device = NewGuest();
    ASSERT_EQ(Google("account:g-ann").Steps, std::vector<std::string>{"already linked"});
    // The conflict raised a sign-out of its own; only the events of the switch are to be compared.
    events.clear();
    Outcome outcome;
    const auto done = auth->SwitchLocalRemoteUser(Provider::Google, c.keepDataFromLinked, Recorder(outcome, "success"), Failure(outcome),
                                                  c.doSwitchInBackEnd);
    ASSERT_TRUE(Until([&] { return done.IsDone(); }));
    auto expected = c.events;
    // The switch text names the device's player, known only at run time, so the last entry is
    // built here and the empty middle one is then removed. The first case ends as "sign-out clear"
    // followed by "switch from", the device's id and "keeping linked".
    expected[2] = c.doSwitchInBackEnd ? "switch from " + device + (c.keepDataFromLinked ? " keeping linked" : " keeping local") : "sign-in";
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(outcome.Steps, std::vector<std::string>{"success"});
    EXPECT_EQ(auth->IdentityClient()->PlayerId(), owner);
    // Without a back-end switch no switch event comes, and `switched` would still hold the data of
    // an earlier case.
    if (c.doSwitchInBackEnd) {
      EXPECT_EQ(switched.playerId, owner);
      EXPECT_EQ(switched.provider, Provider::Google);
      EXPECT_EQ(switched.accessToken, auth->AccessToken());
    }
    // The next run resumes the provider's account.
    auth->IdentityClient()->SignOut(false);
    // Signing out with false kept the credentials, which now belong to the owner and no longer to
    // the device's player.
    EXPECT_EQ(SignInGuest(), owner);
  }

  // A failed provider sign-in comes after the sign-out event that cleared the local data.
  events.clear();
  Outcome failed;
  const auto done = auth->SwitchLocalRemoteUser(Provider::Apple, true, Recorder(failed, "success"), Failure(failed), true);
  ASSERT_TRUE(Until([&] { return done.IsDone(); }));
  // Neither a switch nor a sign-in event follows the failure.
  EXPECT_EQ(events, std::vector<std::string>{"sign-out clear"});
  ASSERT_EQ(failed.Steps, std::vector<std::string>{"error"});
  EXPECT_EQ(failed.Errors[0], ErrorData("ERROR_SWITCHING_USERS_ON_SIGN_IN", "SwitchLocalRemoteUser"));
  EXPECT_FALSE(reports.Exceptions.empty()) << "the identity service's failure is reported";
}

TEST_F(ProviderLinkTest, AppleOutcomesArriveFromTheTickAndEveryOtherLinkErrorSaysApple) {
  const std::string guest = SignInGuest();
  const Outcome cancelled = Apple("cancel");
  ASSERT_EQ(cancelled.Steps, std::vector<std::string>{"error"});
  EXPECT_EQ(cancelled.Errors[0], ErrorData(ErrorCode::Canceled));
  const Outcome failed = Apple("error:no network");
  ASSERT_EQ(failed.Steps, std::vector<std::string>{"error"});
  EXPECT_EQ(failed.Errors[0], ErrorData("ERROR_APPLE_ACCESS_TOKEN_DESCRIPTION (Message: no network)", "AppleAccess"));

  const Outcome linked = Apple("account:a-ann");
  EXPECT_EQ(linked.Steps, std::vector<std::string>{"success"});
  EXPECT_EQ(identity->Player(guest)->AppleId, "a-ann");
  EXPECT_EQ(auth->Provider(), Provider::Apple);

  // Guest links nothing; a refused link's key is Google's for Google and Apple's for the rest.
  struct Case {
    Provider provider;
    std::vector<std::string> steps;
    // The text the error must begin with; null where no error is expected.
    const char* key;
  };
  const Case cases[] = {
      {Provider::Guest, {"success"}, nullptr},
      {Provider::Google, {"error"}, "ERROR_GOOGLE_LINK_DESCRIPTION (Message: "},
      {Provider::Apple, {"error"}, "ERROR_APPLE_LINK_DESCRIPTION (Message: "},
  };
  for (const auto& c : cases) {
    Outcome outcome;
    // The text is not a valid token, so Google and Apple refuse it, while Guest succeeds with the
    // very same text.
    const auto done = auth->LinkAsync(c.provider, std::string("not-a-token"), Recorder(outcome, "success"), AlreadyLinked(outcome),
                                      Failure(outcome), false);
    ASSERT_TRUE(Until([&] { return done.IsDone(); }));
    EXPECT_EQ(outcome.Steps, c.steps);
    if (c.key != nullptr) {
      // Searching backwards from position 0 can only match at the start, so this tests a prefix
      // and leaves the message after it open.
      EXPECT_EQ(outcome.Errors[0].response.rfind(c.key, 0), 0u) << outcome.Errors[0].response;
      EXPECT_EQ(outcome.Errors[0].context, "LinkAsync");
    }
  }
  EXPECT_EQ(identity->Player(guest)->AppleId, "a-ann") << "a refused link leaves the account as it was";
  EXPECT_TRUE(auth->IsUserSignedIn());
}

// The second call replaces the callbacks of the first, yet both sign-ins run to their end. The
// second caller therefore gets two successes and the first caller nothing; linking the same
// account to the same player again counts as a success.
TEST_F(ProviderLinkTest, ASecondGoogleAccessTakesOverTheCallbacksAndLogOutSignsGoogleOut) {
  SignInGuest();
  auth->GoogleSignInComponent()->SetScript(*identity::ScriptedOutcome::Parse("account:g-ann"));
  Outcome first, second;
  auth->GoogleAccess(Recorder(first, "success"), AlreadyLinked(first), Failure(first));
  auth->GoogleAccess(Recorder(second, "success"), AlreadyLinked(second), Failure(second));
  // Waits for two steps, since stopping at the first would miss the outcome of the other access.
  ASSERT_TRUE(Until([&] { return second.Steps.size() >= 2; }));
  EXPECT_TRUE(first.Steps.empty());
  EXPECT_EQ(second.Steps, (std::vector<std::string>{"success", "success"})) << "both outcomes go to the second caller";

  Await(auth->LogOut(nullptr));
  // A single sign-out reaches the Google component, although two accesses had run.
  EXPECT_EQ(auth->GoogleSignInComponent()->SignOutCount(), 1);
  EXPECT_FALSE(auth->GoogleSignInComponent()->IsSignedIn());
}

}  // namespace
}  // namespace backend_tests
