/*
 * Runs the client's sign-in, data and shared-view code against real identity and backend servers
 * started in the same process, reached over HTTP on the loopback address. The fixture starts the
 * servers, points the client's base URLs and keys at them, and installs hooks that lead from the
 * backend layer to the views. The tests start a call, step engine frames until its future is done,
 * and tap buttons through the driver where a view waits for the player. The first test drives one
 * session through delay, lost connection, expiry, server error and log-out. The second links an
 * account, resolves a conflict and then compares the cached user with the backend after each
 * purchase, match or reward.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/app/AppComponents.h"
#include "client/app/BackendHooks.h"
#include "client/app/StartSceneViews.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/Authentication.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DailyMissionsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/PurchasesDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "client/ui/GenericMessageView.h"
#include "client/ui/Overlays.h"
#include "platform/engine/Preferences.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/ProviderSignIn.h"
#include "services/backend/BackendServer.h"
#include "services/common/Crypto.h"
#include "services/identity/IdentityServer.h"
#include "tests/client/app/AppFixture.h"
#include "tests/support/TestIdentity.h"

namespace {

namespace fs = std::filesystem;
using backend::DataManagerBase;
using backend::ResultType;

// Object paths for the driver, spelled from the root of the UI tree; a renamed or moved object
// breaks the taps and text reads that use them.
constexpr const char* MessageOk = "Game/GenericMessageView/Content/OkButton";
constexpr const char* MessageTitle = "Game/GenericMessageView/Content/Title";

// The smallest provider the authentication component can be initialized with. It reports no
// services until identity is set, and since the count never exceeds 1, ServiceAt can ignore its
// index.
class Registry final : public client::IServiceProvider {
 public:
  backend::Authentication* identity = nullptr;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return identity != nullptr ? 1 : 0; }
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return identity; }
};

// A device on the identity service and the backend in process (port 0), with the application's
// shared views drawn offscreen and reached by the backend layer as the application object wires
// them. The engine clock is manual; the services answer in real time.
class SessionEndToEndTests : public apptest::AppFixture {
 protected:
  void SetUp() override {
    // Each test has its own folder, named after it and wiped first, so no database, preference or
    // save file of an earlier run turns a fresh device into a known one.
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "session-e2e" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder / "device");
    UsePresenter();
    UseLanguage("en_US");
    // In the order of the application object: the message box above the loading blocker.
    loadingView = Make<client::GenericLoadingView>("GenericLoadingView");
    slowView = Make<client::GenericSlowConnectionView>("GenericSlowConnectionView");
    switchView = Make<client::PlayerSwitchAccountView>("PlayerSwitchAccountView");
    messageView = Make<client::GenericMessageView>("GenericMessageView");

    services::IdentityOptions identityOptions;
    identityOptions.DbPath = (folder / "identity.sqlite").string();
    identityOptions.Log = [](const std::string&) {};
    // The scripted Google and Apple sign-ins take their ID tokens from it.
    identityOptions.StandInProviders = true;
    // One test key pair serves the three sides: the identity server gets the key, while the client
    // gets the public half as hex and the backend gets it as it is.
    identity = std::make_unique<services::IdentityServer>(identityOptions, testidentity::Key());
    // Start(0) lets the system choose a free port and returns it, so the URL can be built only
    // after the server runs.
    backend::Authentication::IdentityUrl() = "http://127.0.0.1:" + std::to_string(identity->Start(0));
    backend::Authentication::IdTokenPublicKey() = services::Hex(testidentity::PublicKey());
    StartBackend(0);

    // Set before anything signs in, so that the save files land in the folder where the log-out
    // test later looks for them.
    engine.GetDevice().persistentDataPath = (folder / "device").string();
    preferences = std::make_unique<engine::Preferences>(folder / "device" / "preferences.json");
    backend::AppPreferences::Use(preferences.get());
    registry.identity = engine.CreateObject("Services")->AddComponent<backend::Authentication>();
    registry.identity->Initialize(registry);
    // The lambdas read the fixture's fields at the time of the call and capture this, so the hooks
    // must be removed before the fixture goes; TearDown does that. The quit hook only counts,
    // which keeps the test process running.
    client::InstallBackendHooks({[this] { return messageView; }, [this] { return loadingView; }, [this] { return slowView; },
                                 [this]() -> client::IServiceProvider* { return &registry; }, {}, {}, {}, {},
                                 [this] { ++quits; }, [this] { return switchView; }});
    Step();
  }
  void TearDown() override {
    // The backend's log is printed only for a failed test. The lock is needed because the servers
    // are still running at this point and the log callback may add lines.
    if (HasFailure()) {
      std::lock_guard lock(mutex);
      for (const auto& line : lines) std::cerr << "backend: " << line << '\n';
    }
    client::RemoveBackendHooks();
    backend::AppPreferences::Use(nullptr);
    backend::SaveGameManager::Reset();
    // The timeout is a process-wide setting, so it is put back here for the tests that follow.
    backend::WebRequestsDataProvider::TIMEOUT() = 20;
    if (server) server->Stop();
    identity->Stop();
  }
  // The backend on `port` (0: a free one) over the test's database, as a restarted process.
  void StartBackend(int port) {
    // The same database file is opened on each start, so users made before a restart are still
    // known after it. ASSERT_GT below leaves only this function; a caller goes on unless it checks
    // for the failure itself.
    services::BackendOptions options;
    options.DbPath = (folder / "backend.sqlite").string();
    options.ContentFolder = BATTLE_CONTENT_DIR;
    options.IdentityPublicKey = testidentity::PublicKey();
    // Runs wherever the server logs from, so the list is written under the same mutex that Answers
    // and TearDown take.
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
    server = std::make_unique<services::BackendServer>(options);
    backendPort = server->Start(port);
    ASSERT_GT(backendPort, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(backendPort) + "/";
    // Written again after each start because the port may differ. The base ends in a slash, so
    // route names are appended without one, as with "ip" in the next line.
    backend::WebRequestsDataProvider::URL_BASE() = base;
    backend::TaskUtils::PublicIpUrl() = base + "ip";
  }
  // Counts log lines equal to the whole text, such as "POST /users/new-user-guest 200". The list
  // is never cleared, so the count covers the test from its start, restarts of the backend
  // included.
  int Answers(const std::string& line) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Steps frames until the future is done or the frames run out. The default of 3000 frames at
  // 1/60 s is 50 seconds of engine time, and the result should be asserted before Get() is used.
  template <class T>
  bool Done(const web::Future<T>& future, int frames = 3000) {
    return FramesUntil([&] { return future.IsDone(); }, 1.0 / 60.0, frames);
  }
  bool Until(const std::function<bool()>& condition, int frames = 3000) {
    return FramesUntil(condition, 1.0 / 60.0, frames);
  }
  // The settings reload of a special offer, through the retried call; each answer noted.
  web::Future<backend::UserSettingsResult> ReloadSettings(std::int32_t slowMs) {
    // The callbacks append to outcomes, so a test can check both the result and that it was
    // reported once. An attempt that is retried must leave no entry, which is what the single
    // "success" after the dropped connection shows.
    return backend::DataManagerUtils::InvokeWithRetry(
        [] { return backend::SettingsDataManager::Instance()->RefreshUserSettingsData(); },
        [this](const backend::UserSettingsResult&) { outcomes.push_back("success"); },
        [this](const backend::ErrorData& error) { outcomes.push_back("error " + error.response); }, slowMs, true, true);
  }

  fs::path folder;
  std::unique_ptr<services::IdentityServer> identity;
  std::unique_ptr<services::BackendServer> server;
  // Kept so that a restarted backend can take the port the client already uses.
  int backendPort = 0;
  // Guards lines, and nothing else in the fixture.
  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<engine::Preferences> preferences;
  Registry registry;
  client::GenericMessageView* messageView = nullptr;
  client::GenericLoadingView* loadingView = nullptr;
  client::GenericSlowConnectionView* slowView = nullptr;
  client::PlayerSwitchAccountView* switchView = nullptr;
  std::vector<std::string> outcomes;
  int quits = 0;
};

TEST_F(SessionEndToEndTests, ASessionSurvivesWhatTheNetworkAndTheBackendDoAndLogOutLeavesNothing) {
  auto& login = *backend::LoginDataManager::Instance();

  // A fresh device signs in and has its data before any menu.
  auto signIn = login.TrySignIn();
  ASSERT_TRUE(Done(signIn));
  ASSERT_TRUE(login.IsSignedIn());
  EXPECT_TRUE(login.HaveLoginData());
  EXPECT_TRUE(login.HaveLocalData());
  EXPECT_EQ(Answers("POST /users/new-user-guest 200"), 1);
  EXPECT_FALSE(messageView->IsVisible());
  // Kept for later, when the backend is told to expire this user's sessions.
  const std::string userId = DataManagerBase::GetUserId();

  // A slow answer: the slow-connection view is forced on after 500 ms and released with the answer.
  server->DelayRoute(backend::RoutesUrl::USER_SETTINGS_GET, std::chrono::milliseconds(1500));
  auto slow = ReloadSettings(500);
  // Also ends when the call is done, so a view that never appears fails at the next check and does
  // not use up the frames.
  ASSERT_TRUE(Until([&] { return slowView->IsVisible() || slow.IsDone(); }));
  EXPECT_TRUE(slowView->IsVisible()) << "forced while the answer is out";
  Shot("session-slow-connection");
  ASSERT_TRUE(Done(slow));
  // The delay stays on the route until it is reset, and the later reloads use the same route.
  server->DelayRoute(backend::RoutesUrl::USER_SETTINGS_GET, std::chrono::milliseconds(0));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});

  // A dropped connection: the loading view and a silent re-sign-in, then the retry message; the
  // backend is back by the time the player taps Retry.
  outcomes.clear();
  // Stopped before the call starts, so its first attempt already finds nobody on the port.
  server->Stop();
  auto dropped = ReloadSettings(-1);
  ASSERT_TRUE(Until([&] { return messageView->IsVisible(); }));
  Steps(30);
  EXPECT_TRUE(loadingView->IsVisible());
  EXPECT_EQ(driver.TextOf(MessageTitle), "Connection error") << "the retry message";
  Shot("session-retry-message");
  // Must come before the tap, as the retry goes out at once. The same port and database let the
  // new process stand for the old one.
  StartBackend(backendPort);
  driver.Tap(MessageOk);
  ASSERT_TRUE(Done(dropped)) << "box " << messageView->IsVisible() << " in flight " << backend::WebRequests::Client().InFlight()
                             << " signed in " << login.IsSignedIn();
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  Steps(30);
  EXPECT_FALSE(loadingView->IsVisible()) << "hidden when the call ends";
  Shot("session-after-retry");

  // An expired session: one token refresh and the call goes through, nothing shown.
  outcomes.clear();
  server->ExpireSessions(userId);
  // Expiry happens on the server, so the client still holds the old token here. It is read before
  // the reload, which is expected to replace it.
  const std::string expired = DataManagerBase::GetToken();
  auto refreshed = ReloadSettings(-1);
  ASSERT_TRUE(Done(refreshed));
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  // As the count runs from the start of the test, 1 also means that no earlier step got a token
  // from this route.
  EXPECT_EQ(Answers("POST /users/user-token 200"), 1);
  EXPECT_NE(DataManagerBase::GetToken(), expired);
  EXPECT_FALSE(messageView->IsVisible());

  // A server error on every attempt: the final failure reaches the error callback.
  outcomes.clear();
  // The route fails until it is set back to 0 below, so the retry after the tap fails as well and
  // the call ends with an error.
  server->FailRoute(backend::RoutesUrl::USER_SETTINGS_GET, 500);
  auto failing = ReloadSettings(-1);
  ASSERT_TRUE(Until([&] { return messageView->IsVisible() || failing.IsDone(); }));
  Steps(30);
  Shot("session-server-error");
  driver.Tap(MessageOk);
  ASSERT_TRUE(Done(failing));
  ASSERT_EQ(outcomes.size(), 1u);
  // rfind with position 0 is a prefix test: the "error " comes from the callback in ReloadSettings
  // and the rest from the response, whose ending may vary.
  EXPECT_EQ(outcomes[0].rfind("error HTTP/1.1 500", 0), 0u) << outcomes[0];
  server->FailRoute(backend::RoutesUrl::USER_SETTINGS_GET, 0);

  // Log-out leaves nothing of the player on the device.
  bool called = false;
  // The future and the callback are awaited separately, because the one being done does not show
  // that the other has run.
  auto out = login.LogOut([&] { called = true; });
  ASSERT_TRUE(Done(out));
  ASSERT_TRUE(Until([&] { return called; }));
  EXPECT_FALSE(login.IsSignedIn());
  // From here the checks go from data in memory through stored preferences to the two files on
  // disk, since a leftover in one place would not show in the others.
  EXPECT_EQ(DataManagerBase::GetUserData(), nullptr);
  EXPECT_EQ(backend::SettingsDataManager::Instance()->GetAdminSettings(), nullptr);
  EXPECT_FALSE(DataManagerBase::HasToken());
  EXPECT_FALSE(backend::AppPreferences::HasKey(backend::LoginDataManager::PlayerIdKey));
  EXPECT_EQ(DataManagerBase::GetCachedUserId(), "");
  EXPECT_FALSE(fs::exists(folder / "device" / backend::SaveGameManager::SaveGameFileName));
  EXPECT_FALSE(fs::exists(folder / "device" / backend::SaveGameManager::LocalDataFileName));
  EXPECT_EQ(quits, 0);
}

// A guest links a scripted Google account from the sign-in chooser; after a log-out (the device
// as a new one) another guest meets that account in the conflict chooser and keeps the cloud
// save, then plays on: a bot match started and ended, a mission road claimed, an offer bought
// with gems and a summon drawn, the cached user matching the backend after each step.
// With the start scene's sign-in chooser under the application's shared views, as the scene's
// content lies under the overlays.
class AccountLinkingEndToEndTests : public SessionEndToEndTests {
 protected:
  void SetUp() override {
    // These lines come before the base SetUp, which makes the shared views, so that the chooser is
    // created first and lies beneath them.
    client::RegisterAppComponents();
    chooser = Make<client::UserAccessView>("UserAccessView");
    chooser->Init(nullptr);
    SessionEndToEndTests::SetUp();
  }
  client::UserAccessView* chooser = nullptr;
};

TEST_F(AccountLinkingEndToEndTests, AGoogleSaveKeptFromTheCloudThroughTheChoosersPlaysOnWithTheCacheMatchingTheBackend) {
  int restarts = 0;
  // Only counts the request to restart. No scene is reloaded, so the test itself plays the restart
  // with ClearLogin and a new sign-in.
  backend::ShellHooks::Get().quitToStartScene = [&] { ++restarts; };
  auto& login = *backend::LoginDataManager::Instance();
  // The identity service's player id, which is separate from the backend's user id. The test
  // follows both, as owner and ownerUser, because a switch has to bring back the two together.
  const auto player = [&] { return registry.identity->IdentityClient()->PlayerId(); };
  // Sets what the Google sign-in will answer, so it must run before the button is tapped.
  // "account:g-ann" makes it answer as the account whose id is then found on the player as g-ann.
  const auto google = [&](const char* script) {
    registry.identity->GoogleSignInComponent()->SetScript(*identity::ScriptedOutcome::Parse(script));
  };
  // Gives false both when the frames run out and when the status is not Success; the && keeps
  // Get() from being called on an unfinished future.
  const auto signIn = [&] {
    auto done = login.SignIn(true);
    return Done(done) && done.Get() == ResultType::Success;
  };
  // A view can change state while its requests are still out, so the waits below also ask for this
  // before they look at results.
  const auto idle = [&] { return !loadingView->IsVisible() && backend::WebRequests::Client().InFlight() == 0; };

  // The start scene's chooser, shown to a guest.
  ASSERT_TRUE(signIn());
  const std::string owner = player();
  const std::string ownerUser = DataManagerBase::GetUserId();
  // The owner gets 40 trophies and the second guest gets 7, so the two columns of the conflict
  // chooser cannot be mistaken for each other.
  ASSERT_TRUE(server->SetUserMember(ownerUser, "trophies", 40));
  ASSERT_TRUE(chooser->ShouldBeShown());
  chooser->Show();
  Steps(30);
  EXPECT_TRUE(driver.IsVisible("Game/UserAccessView/Google"));
  EXPECT_FALSE(driver.IsActive("Game/UserAccessView/Apple"));
  Shot("link-e2e-chooser");
  google("account:g-ann");
  driver.Tap("Game/UserAccessView/Google");
  ASSERT_TRUE(Until([&] { return chooser->IsCompleted() && idle(); }));
  EXPECT_TRUE(chooser->IsReloading());
  EXPECT_EQ(restarts, 1) << "the start scene restarts with the linked identity";
  EXPECT_EQ(identity->Player(owner)->GoogleId, "g-ann");
  EXPECT_FALSE(chooser->ShouldBeShown()) << "a linked player sees no chooser";

  // The restarted start signs in with the linked identity; the log-out leaves the device as new
  // and a new guest signs in on it.
  login.ClearLogin();
  ASSERT_TRUE(signIn());
  bool loggedOut = false;
  auto out = login.LogOut([&] { loggedOut = true; });
  ASSERT_TRUE(Done(out));
  ASSERT_TRUE(Until([&] { return loggedOut; }));
  ASSERT_TRUE(signIn());
  const std::string deviceUser = DataManagerBase::GetUserId();
  // Both ids must have changed; if the log-out had kept the identity, the next Google sign-in
  // would meet no conflict.
  ASSERT_NE(player(), owner);
  ASSERT_NE(deviceUser, ownerUser);
  ASSERT_TRUE(server->SetUserMember(deviceUser, "trophies", 7));
  ASSERT_TRUE(client::UserAccessView::ShouldShow());

  // The same Google account from the chooser: the conflict chooser with the owner's save as the cloud column.
  chooser->Show();
  Steps(30);
  google("account:g-ann");
  driver.Tap("Game/UserAccessView/Google");
  ASSERT_TRUE(Until([&] { return switchView->IsVisible() && idle(); }));
  Steps(30);
  EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Cloud/Trophies"), "40");
  EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Local/Trophies"), "7");
  Shot("link-e2e-conflict-chooser");
  // Set to zero so that the wait for exactly 1 below counts only the restart caused by keeping the
  // cloud save.
  restarts = 0;
  driver.Tap("Game/PlayerSwitchAccountView/Content/OkButton");
  Steps(5);
  // The first tap may open a confirm step in place of finishing, and the same button then confirms
  // it. With no such step there is no second tap.
  if (switchView->ConfirmShown()[0]) {
    Shot("link-e2e-conflict-confirm");
    driver.Tap("Game/PlayerSwitchAccountView/Content/OkButton");
  }
  // The result is stored and not asserted at once, so the screenshot is taken even when the
  // restart never comes.
  const bool restarted = Until([&] { return restarts == 1 && idle(); });
  Shot("link-e2e-after-keep");
  ASSERT_TRUE(restarted) << "confirm " << switchView->ConfirmShown()[0] << " switch " << switchView->IsVisible() << " box "
                         << messageView->IsVisible() << " title " << driver.TextOf(MessageTitle) << " player " << (player() == owner);
  Steps(30);
  EXPECT_FALSE(switchView->IsVisible());
  EXPECT_FALSE(messageView->IsVisible());
  ASSERT_EQ(player(), owner);
  ASSERT_NE(DataManagerBase::GetUserData(), nullptr);
  ASSERT_EQ(DataManagerBase::GetUserId(), ownerUser) << "the backend keeps the linked account's save";

  // Asks the backend for the user through a provider of its own, not through the data managers,
  // and compares the answer with the cached user. An ASSERT in here leaves only the lambda, so the
  // test goes on to its next step with the failure recorded under the step's name.
  const auto matches = [&](const char* step) {
    std::string token = DataManagerBase::GetToken();
    // The prefix is added only if the cached token lacks it, so it is not doubled.
    if (token.rfind("Bearer ", 0) != 0) token = "Bearer " + token;
    backend::WebRequestsDataProvider provider;
    auto held = provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, token, ownerUser);
    ASSERT_TRUE(Done(held)) << step;
    ASSERT_EQ(held.Get().status, ResultType::Success) << step;
    const auto cached = DataManagerBase::GetUserData();
    ASSERT_NE(cached, nullptr) << step;
    const backend::UserData& backendUser = *held.Get().userSettings->userData;
    EXPECT_EQ(*cached->_id, ownerUser) << step;
    EXPECT_EQ(cached->gold, backendUser.gold) << step;
    EXPECT_EQ(cached->gems, backendUser.gems) << step;
    EXPECT_EQ(cached->trophies, backendUser.trophies) << step;
    EXPECT_EQ(cached->summonScrolls, backendUser.summonScrolls) << step;
  };
  matches("switched");
  // Checked before the match, which may change the trophies.
  EXPECT_EQ(DataManagerBase::GetUserData()->trophies, 40);

  std::vector<std::string> deck;
  for (const auto& card : *backend::CardsDataManager::Instance()->GetCardsData()->cards) deck.push_back(*card._id);
  auto& match = *backend::MatchDataManager::Instance();
  // The match is started and ended under the same id, "e2e-bot-1", and the end data also carries
  // the user whose save was kept.
  auto started = match.StartNewMatch("e2e-bot-1", deck, "arena-1", true, 100, 0, "TROPHYROAD", std::nullopt, std::nullopt);
  ASSERT_TRUE(Done(started));
  ASSERT_EQ(started.Get().status, ResultType::Success) << started.Get().error.response;
  backend::EndMatchData end;
  end.userId = ownerUser;
  end.idPhoton = "e2e-bot-1";
  end.win = "true";
  end.survivor = end.unbreakable = end.conqueror = true;
  auto ended = match.EndMatch(end);
  ASSERT_TRUE(Done(ended));
  ASSERT_EQ(ended.Get().status, ResultType::Success) << ended.Get().error.response;
  matches("match");

  auto& missions = *backend::DailyMissionsDataManager::Instance();
  auto tokens = missions.ClaimManyMissionTokens({"mission-login", "mission-win"});
  ASSERT_TRUE(Done(tokens));
  ASSERT_EQ(tokens.Get().status, ResultType::Success);
  auto claimed = missions.PostClaimAllMissionRoadAsync({"mission-reward-daily-1", "mission-reward-daily-2"}, "Daily");
  ASSERT_TRUE(Done(claimed));
  ASSERT_EQ(claimed.Get().status, ResultType::Success) << claimed.Get().error.response;
  matches("mission road");

  auto& shop = *backend::PurchasesDataManager::Instance();
  // The list is fetched before the lookup by id that follows; a null result there would mean that
  // the backend's content has no "offer-gold".
  auto offers = shop.GetInAppPurchasesDataAsync();
  ASSERT_TRUE(Done(offers));
  ASSERT_EQ(offers.Get()->GetStatus(), ResultType::Success);
  const auto offer = shop.GetInAppPurchaseData("offer-gold");
  ASSERT_NE(offer, nullptr);
  // Copied as a number, because the purchase changes the cached user.
  const std::int32_t gemsBefore = DataManagerBase::GetUserData()->gems;
  auto bought = shop.PostPurchaseConfirmation(*offer, "", std::nullopt, "");
  ASSERT_TRUE(Done(bought));
  ASSERT_EQ(bought.Get().status, ResultType::Success) << bought.Get().error.response;
  // Shows that the cached gems went down; the comparison after it shows that the backend took the
  // same amount.
  EXPECT_LT(DataManagerBase::GetUserData()->gems, gemsBefore) << "paid with gems";
  matches("offer");

  auto& events = *backend::SpecialEventsDataManager::Instance();
  auto listed = events.GetEventsAsync();
  ASSERT_TRUE(Done(listed));
  ASSERT_EQ(listed.Get()->GetStatus(), ResultType::Success);
  // front() needs at least one event, so the backend's content must list one.
  const auto event = events.GetEventsUiData()->events->front();
  auto drawn = events.PostPlaySummonAsync(*event._id, 2);
  ASSERT_TRUE(Done(drawn));
  ASSERT_EQ(drawn.Get().status, ResultType::Success) << drawn.Get().error.response;
  matches("summon");
  EXPECT_FALSE(messageView->IsVisible()) << "no error box on the way";
}

}  // namespace
