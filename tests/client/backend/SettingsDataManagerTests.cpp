/*
 * Drives the settings manager against the test backend and checks what its fetches and edits leave
 * in the process-wide data cache. A test installs a player with SignIn, calls one operation, waits
 * for its future, then compares cached records, event counts, debug lines and reported exceptions.
 * Records are held through shared pointers, so equal pointers mean the record was kept and unequal
 * ones mean an answer replaced it. Failures are provoked by replacing the session token after
 * sign-in, by removing a cached record, or by pointing the base URL at a scripted server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/shell/MetagameEvents.h"
#include "tests/client/backend/AccountsFixture.h"
#include "tests/platform/web/TestServer.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;
using backend::ErrorCode;
using backend::ResultType;
using backend::SettingsDataManager;

// Keeps exception messages and drops the other reports, so the size of All is the number of
// failures an operation reported.
class Exceptions final : public backend::RecordingBase {
 public:
  void Log(const std::string&) override {}
  void LogError(const std::string&) override {}
  void LogExceptionMessage(const std::string& message) override { All.push_back(message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  std::vector<std::string> All;
};

// A signed-in player: the sign-up's user and settings installed as the log-in installs them,
// the debug lines and analytics exceptions recorded, the hub's two account events counted.
class SettingsTest : public AccountsTest {
 protected:
  // The base world is set up first. Both the analytics bridge and the debug sink then hold a
  // pointer to this fixture, which is why TearDown has to detach them.
  void SetUp() override {
    AccountsTest::SetUp();
    client::AnalyticsBridge::Install(&analytics);
    backend::DebugLog::SetSink([this](backend::DebugLog::Level, const std::string& line) { lines.push_back(line); }, true);
    auto* events = client::MetagameEvents::Instance();
    events->UserDataUpdated.Connect(client::Signal<>::Bind(this, &SettingsTest::OnUserDataUpdated));
    events->UserActionsUpdated.Connect(client::Signal<>::Bind(this, &SettingsTest::OnUserActionsUpdated));
  }
  // Detaches the sink and the bridge before the base tears its world down, so nothing logged from
  // then on reaches members of a fixture about to be destroyed.
  void TearDown() override {
    backend::DebugLog::SetSink({}, false);
    client::AnalyticsBridge::Install(nullptr);
    AccountsTest::TearDown();
  }
  // Installing the settings raises UserDataUpdated, so the counter is zeroed last and a test
  // counts from its own first action. The actions counter and the recorded lines are left as they
  // are.
  Player SignIn(const std::string& playerId) {
    Player player = SignUp(playerId);
    DataManagerBase::SetUserData(*player.Login.user, std::nullopt);
    Settings().SetUserSettings(player.Login.userSettings);
    userDataUpdated = 0;
    return player;
  }
  void OnUserDataUpdated() { ++userDataUpdated; }
  void OnUserActionsUpdated() { ++userActionsUpdated; }
  static SettingsDataManager& Settings() { return *SettingsDataManager::Instance(); }
  // Matches a whole line, not a part of one, among the lines recorded since SetUp.
  bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  Exceptions analytics;
  std::vector<std::string> lines;
  int userDataUpdated = 0, userActionsUpdated = 0;
};

TEST_F(SettingsTest, BeforeTheFetchesTheDefaultsHoldAndTheFetchesInstallTheRecords) {
  // With no admin record cached the cap falls back to 8. The seeded record says 9, so the later
  // check can tell a fetched value from the default.
  EXPECT_EQ(Settings().MaxCardLevel(), 8);
  EXPECT_EQ(Settings().GetAdminSettings(), nullptr);
  EXPECT_EQ(Settings().GetUserName(), "Player");
  EXPECT_TRUE(Logged("User settings Should never be null"));
  EXPECT_FALSE(Settings().GetTutorialDeckCompleted());

  SignIn("fetches");
  const auto admin = Await(Settings().GetAdminSettingsAsync());
  ASSERT_EQ(admin->GetStatus(), ResultType::Success);
  // The fetch hands its result on through a base pointer; the cast proves the concrete type
  // survives for callers that need the data.
  ASSERT_NE(dynamic_cast<const backend::AdminSettingsResult*>(admin.get()), nullptr);
  EXPECT_EQ(Settings().MaxCardLevel(), 9) << "the seeded cap";
  EXPECT_EQ(Settings().GetAdminSettings()->version, "1");

  const auto actions = Await(Settings().GetUserActionsAsync());
  ASSERT_EQ(actions->GetStatus(), ResultType::Success);
  ASSERT_NE(Settings().GetUserActions(), nullptr);
  EXPECT_FALSE(Settings().GetUserActions()->currentMissions->empty());
  // Exactly one event, from the fetch itself: signing in raised none for the actions.
  EXPECT_EQ(userActionsUpdated, 1);

  // A failed fetch leaves every record in place.
  DataManagerBase::SetToken("Bearer forged");
  // Taken before the refused fetch, so the later comparison proves that the very same record is
  // still cached, not an equal one.
  const auto cached = Settings().GetAdminSettings();
  EXPECT_EQ(Await(Settings().GetAdminSettingsAsync())->GetError().code, ErrorCode::InvalidSession);
  EXPECT_EQ(Await(Settings().GetUserActionsAsync())->GetStatus(), ResultType::Error);
  EXPECT_EQ(Settings().GetAdminSettings(), cached);
  EXPECT_NE(Settings().GetUserActions(), nullptr);
  EXPECT_EQ(userActionsUpdated, 1) << "a failed fetch raises nothing";
}

TEST_F(SettingsTest, CachedRecordsAndTheirEvents) {
  // Settings: changeName is always cleared in the record cached; an absent one changes nothing.
  auto settings = std::make_shared<backend::UserSettingsData>();
  settings->userName = "Ada";
  settings->changeName = true;
  Settings().SetUserSettings(settings);
  EXPECT_EQ(Settings().GetUserSettingsData(), settings) << "shared, not copied";
  // The caller's own object is cached, so the cleared flag shows through the test's pointer as
  // well.
  EXPECT_FALSE(settings->changeName);
  EXPECT_EQ(userDataUpdated, 1);
  // Both ways to pass no settings, a null pointer and an empty optional, must leave the record and
  // the event count alone.
  Settings().SetUserSettings(nullptr);
  Settings().SetUserSettings(std::optional<backend::UserSettingsData>{});
  EXPECT_EQ(Settings().GetUserSettingsData(), settings);
  EXPECT_EQ(userDataUpdated, 1);
  EXPECT_EQ(Settings().GetUserName(), "Ada");

  // Actions: an absent record keeps the earlier one, and the event is raised either way.
  auto actions = std::make_shared<backend::UserActionsData>();
  Settings().SetUserActions(actions);
  Settings().SetUserActions(nullptr);
  EXPECT_EQ(Settings().GetUserActions(), actions);
  EXPECT_EQ(userActionsUpdated, 2);

  // Admin settings: the cap follows the cached record.
  backend::AdminSettingsData admin;
  admin.maxLevelOfCards = 13;
  Settings().SetAdminSettings(admin);
  EXPECT_EQ(Settings().MaxCardLevel(), 13);
}

TEST_F(SettingsTest, TheNameChangeTable) {
  // cachedName is the name read after the call, and reported is the number of exceptions sent to
  // analytics. A refused name counts 0, an invalid session 1.
  struct Case {
    const char* why;
    std::string name;
    bool forgedSession;
    ResultType status;
    std::string cachedName;
    std::size_t reported;
  };
  const std::vector<Case> cases = {
      {"too short: refused (422), not reported", "Al", false, ResultType::Error, "Player", 0},
      {"a refused word: refused (422), not reported", "TheAdmin", false, ResultType::Error, "Player", 0},
      {"an invalid session: restored, reported", "Grace", true, ResultType::Error, "Player", 1},
      {"accepted", "Grace", false, ResultType::Success, "Grace", 0},
  };
  for (const auto& c : cases) {
    analytics.All.clear();
    // The index comes from pointer subtraction, so c has to stay a reference into cases; a copy
    // would not lie in the array. The ids run from name-0 to name-3, giving each case a fresh
    // player.
    const Player player = SignIn(std::string("name-") + std::to_string(&c - cases.data()));
    const auto before = Settings().GetUserSettingsData();
    // With the action lists removed, finding them after the call can be due to nothing but the
    // edit's answer.
    DataManagerBase::Cache().RemoveData<backend::UserActionsData>();
    if (c.forgedSession) DataManagerBase::SetToken("Bearer forged");

    const auto result = Await(Settings().SetUserName(c.name));
    EXPECT_EQ(result.status, c.status) << c.why << ": " << result.error.response;
    EXPECT_EQ(Settings().GetUserName(), c.cachedName) << c.why;
    EXPECT_EQ(analytics.All.size(), c.reported) << c.why;
    if (c.status == ResultType::Success) {
      EXPECT_NE(Settings().GetUserSettingsData(), before) << c.why << ": the returned settings are installed";
      EXPECT_FALSE(Settings().GetUserSettingsData()->changeName) << c.why;
      EXPECT_EQ(Settings().GetUserSettingsData()->changeNameCount, 1) << c.why;
      EXPECT_NE(DataManagerBase::GetUserData(), nullptr) << c.why;
      EXPECT_NE(Settings().GetUserActions(), nullptr) << c.why << ": the returned action lists are installed";
      EXPECT_TRUE(Logged("<color=green>Edit player settings success</color>")) << c.why;
      // The backend holds the name: a fresh fetch reads it back.
      EXPECT_EQ(Await(Settings().RefreshUserSettingsData()).status, ResultType::Success);
      EXPECT_EQ(Settings().GetUserName(), c.name) << c.why;
    } else {
      EXPECT_EQ(Settings().GetUserSettingsData(), before) << c.why << ": the same record, its name put back";
      EXPECT_EQ(Settings().GetUserActions(), nullptr) << c.why;
      // A prefix test: rfind from position 0 can match just at the start. It also needs the error
      // to be the last line logged, so the getters called above must not log.
      EXPECT_EQ(lines.back().rfind("<color=red>Edit player settings error:</color> ", 0), 0u) << c.why;
    }
  }
}

TEST_F(SettingsTest, TutorialStepsAreSentAndAFailedEditKeepsTheLocalChange) {
  SignIn("tutorial");
  // Pairs of deck completed and equip-spells completed after each edit. The calls advance one
  // counter: at 1 and 2 the deck flag alone is set, at 3 both are.
  const std::vector<std::pair<bool, bool>> afterStep = {{true, false}, {true, false}, {true, true}};
  for (std::size_t step = 0; step < afterStep.size(); ++step) {
    EXPECT_EQ(Await(Settings().SetTutorialDeckCompleted()).status, ResultType::Success) << "step " << step + 1;
    EXPECT_EQ(Settings().GetTutorialDeckCompleted(), afterStep[step].first) << "step " << step + 1;
    EXPECT_EQ(Settings().GetTutorialEquipSpellsCompleted(), afterStep[step].second) << "step " << step + 1;
  }
  EXPECT_EQ(Await(Settings().SetTutorialOpenChestCompleted(true)).status, ResultType::Success);
  ASSERT_EQ(Await(Settings().RefreshUserSettingsData()).status, ResultType::Success);
  EXPECT_EQ(Settings().GetUserSettingsData()->tutorialDeckCompleted, 3) << "the backend holds the steps";
  EXPECT_TRUE(Settings().GetTutorialOpenChestCompleted());

  // From here the edits are refused. Unlike a refused name, the local change is not rolled back:
  // the counter goes from 3 to 4 and stays there.
  DataManagerBase::SetToken("Bearer forged");
  EXPECT_EQ(Await(Settings().SetTutorialDeckCompleted()).status, ResultType::Error);
  EXPECT_EQ(Await(Settings().SetTutorialOpenChestCompleted(false)).status, ResultType::Error);
  EXPECT_EQ(Settings().GetUserSettingsData()->tutorialDeckCompleted, 4) << "kept after the failed edit";
  EXPECT_FALSE(Settings().GetTutorialOpenChestCompleted()) << "kept after the failed edit";
  // One report for each of the two failed edits above; the successful ones added none.
  EXPECT_EQ(analytics.All.size(), 2u) << "failures other than a refused name are reported";
}

TEST_F(SettingsTest, WithoutSettingsAnEditSendsNothing) {
  SignIn("no-settings");
  DataManagerBase::Cache().RemoveData<backend::UserSettingsData>();
  // Counted after sign-in, whose own requests would otherwise be included.
  const std::size_t before = log.size();
  // The edits are stored as functions so that each one starts inside the loop, after the record is
  // gone, and is awaited before the next begins.
  for (const auto& edit : std::vector<std::function<backend::Async<backend::UserSettingsResult>()>>{
           [] { return Settings().SetUserName("Grace"); }, [] { return Settings().SetTutorialDeckCompleted(); },
           [] { return Settings().SetTutorialOpenChestCompleted(true); },
           [] { return Settings().EditUserSettingsAsync(nullptr, false); }}) {
    const auto result = Await(edit());
    EXPECT_EQ(result.status, ResultType::Error);
    // The error names the edit route although no request was made, so callers see the same context
    // as for a refused edit.
    EXPECT_EQ(result.error.context, backend::RoutesUrl::SETTINGS_PUT_EDIT);
  }
  EXPECT_EQ(log.size(), before) << "no request reached the backend";
}

// Answers the backend would not give, from a stand-in server.
TEST_F(SettingsTest, AnEditAnswerWithoutTheUserInstallsNothingAndAnUnreadableOneEndsTheEdit) {
  SignIn("answers");
  testing_web::TestServer other;
  // Redirected after SignIn, which needs the real backend to create the player.
  backend::WebRequestsDataProvider::URL_BASE() = other.Base();
  const auto user = DataManagerBase::GetUserData();
  const auto settings = Settings().GetUserSettingsData();

  // The answer carries a name and a counter of 0 but no user. The edit still succeeds, yet neither
  // value is taken over: the counter stays at the local 1.
  other.Answer(200, R"({"settings": {"userName": "FromServer", "tutorialDeckCompleted": 0}})");
  EXPECT_EQ(Await(Settings().SetTutorialDeckCompleted()).status, ResultType::Success);
  EXPECT_EQ(Settings().GetUserSettingsData(), settings) << "the locally changed settings stay";
  EXPECT_EQ(settings->tutorialDeckCompleted, 1);
  EXPECT_EQ(DataManagerBase::GetUserData(), user);
  EXPECT_EQ(userDataUpdated, 0);

  other.Answer(200, R"({"settings": [)");
  const auto edit = Settings().SetTutorialOpenChestCompleted(true);
  // Polled to its end rather than awaited for a result, because the check is on the exception held
  // in the future.
  ASSERT_TRUE(backend::WebRequests::PollUntilDone(edit, std::chrono::seconds(10)));
  EXPECT_TRUE(edit.HasError()) << "an unreadable answer ends the edit with its exception";
  const auto rename = Settings().SetUserName("Grace");
  ASSERT_TRUE(backend::WebRequests::PollUntilDone(rename, std::chrono::seconds(10)));
  EXPECT_TRUE(rename.HasError()) << "and the operations built on it";
  EXPECT_EQ(Settings().GetUserSettingsData(), settings);
}

}  // namespace
}  // namespace backend_tests
