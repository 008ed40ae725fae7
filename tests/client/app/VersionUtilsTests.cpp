/*
 * Covers version comparison and the two gates, update and maintenance, that can stop a player at
 * the start. The first test is a plain table for CompareVersions. The others publish remote config
 * values to a local server, let a RemoteConfig fetch them and then call the VersionUtils checks,
 * which reach the message box, the config and the quit action through hooks. Once a gate is shown
 * it stays for the run, so a test that needs a clean state calls ResetRun.
 */
#include "client/app/VersionUtils.h"

#include <gtest/gtest.h>

#include "client/app/Constants.h"
#include "client/ui/GenericMessageView.h"
#include "tests/client/app/AppFixture.h"

namespace {

using client::VersionUtils;

TEST(VersionCompare, PartsCompareAsNumbersAndMorePartsIsNewer) {
  struct Case {
    const char* first;
    const char* second;
    int result;
  };
  // Parts are compared from the left and the first difference decides. If the shared parts are
  // equal, the longer version is newer: 1.4 against 1.4.0 gives -1. A part that cannot be read as
  // a number gives 0 once it is reached, so 1.x equals 1.2, while 1.2.x against 1.3 is already
  // decided by 2 < 3.
  const Case cases[] = {
      {"1.4.2", "1.4.10", -1},  // 10 is a number, not text
      {"1.4.10", "1.4.2", 1},
      {"1.4", "1.4.0", -1},
      {"1.4.0", "1.4", 1},
      {"1.2", "1.2", 0},
      {"2", "10", -1},
      {"1.x", "1.2", 0},  // a part that is not a number
      {"1.2.x", "1.3", -1},  // decided before the part that is not a number
      {"1.99999999999", "1.2", 0},  // beyond 32 bits
      {"", "1.0", 0},
      {"1.0", "", 0},
      {"1..2", "1.2", 0},  // empty parts dropped
      {".1.2.", "1.2", 0},
      {"1.+2", "1.2", 0},
      {"1.-1", "1.0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionUtils::CompareVersions(c.first, c.second), c.result) << c.first << " vs " << c.second;
}

// Joins the remote config fixture to a real message box and a counted quit, with the app fixed at
// version 1.4.2.
class VersionGateTests : public apptest::RemoteConfigFixture {
 protected:
  VersionGateTests() {
    // The application version is static, so the destructor puts the old value back for the tests
    // that follow.
    savedVersion = client::VersionSettings::ApplicationVersion();
    client::VersionSettings::ApplicationVersion() = "1.4.2";
    box = Make<client::GenericMessageView>("GenericMessageView");
    VersionUtils::GetHooks().messageView = [this] { return box; };
    VersionUtils::GetHooks().remoteConfig = [this] { return &config; };
    VersionUtils::GetHooks().quit = [this] { ++quits; };
  }
  ~VersionGateTests() override { client::VersionSettings::ApplicationVersion() = savedVersion; }
  void Publish(const std::string& latest, const std::string& maintenance) {
    // Values go out before Start, so the first fetch already finds them; the ready event then
    // shows that the config has arrived. Both texts are pasted into the JSON unescaped and must
    // not contain quotes.
    server.Publish(R"({"version": 1, "values": {"game_latest_version": ")" + latest + R"(", "maintenance_mode": ")" +
                   maintenance + "\"}}");
    Start();
    ASSERT_EQ(readyEvents, 1);
  }
  std::string Title() { return driver.TextOf("Game/GenericMessageView/Content/Title"); }
  static constexpr const char* Ok = "Game/GenericMessageView/Content/OkButton";

  client::GenericMessageView* box = nullptr;
  int quits = 0;
  std::string savedVersion;
};

TEST_F(VersionGateTests, AnOlderAppShowsTheUpdateBoxWhoseButtonOpensTheStoreAndStays) {
  // 1.4.10 is newer than the app's 1.4.2 because 10 > 2 as numbers; compared as text it would be
  // older and no box would appear.
  Publish("1.4.10", "");
  EXPECT_FALSE(VersionUtils::CheckGameVersion());
  EXPECT_TRUE(VersionUtils::ShowingMaintenanceOrUpdate());
  Settle();
  ASSERT_TRUE(box->IsVisible());
  EXPECT_EQ(Title(), "GAME_UPDATE_TITLE");
  EXPECT_FALSE(driver.IsActive("Game/GenericMessageView/Content/Close")) << "no closing by a tap outside";
  driver.Tap(Ok);
  driver.Tap(Ok);
  Settle();
  EXPECT_EQ(engine.GetDevice().openedUrls, (std::vector<std::string>{client::Constants::URL_StorePage(), client::Constants::URL_StorePage()}))
      << "every press opens the store, without a confirming step";
  EXPECT_TRUE(box->IsVisible());

  // A shown gate stays: later checks fail and show nothing else.
  server.Publish(R"({"version": 2, "values": {"maintenance_mode": "down"}})");
  // The new maintenance text arrives with this poll, yet the title checked below is still the
  // update one.
  NextPoll();
  EXPECT_FALSE(VersionUtils::CheckMaintenanceMode());
  EXPECT_FALSE(VersionUtils::CheckGameVersion());
  Settle();
  EXPECT_EQ(Title(), "GAME_UPDATE_TITLE");
}

TEST_F(VersionGateTests, TheVersionCheckPassesForEqualNewerEmptyAndUnparsableLatestVersions) {
  for (const char* latest : {"1.4.2", "1.4", "1.3.99", "", "1.x", "banana"}) {
    // Clears any shown gate, so each version is judged by itself.
    VersionUtils::ResetRun();
    client::RemoteConfig fresh;
    VersionUtils::GetHooks().remoteConfig = [&fresh] { return &fresh; };
    server.Publish(std::string(R"({"version": 1, "values": {"game_latest_version": ")") + latest + "\"}}");
    // Counted before Initialize, so the wait below cannot end before this config has sent its own
    // request.
    const std::size_t before = server.Requests();
    fresh.Initialize(provider);
    ASSERT_TRUE(FramesUntil([&] { return server.Requests() > before && backend::WebRequests::Client().InFlight() == 0; }));
    Steps(2);
    // A config without the value would let the check pass too, so the test first makes sure that
    // the published text is the one being compared.
    ASSERT_EQ(fresh.GetString(client::RemoteConfig::GAME_LATEST_VERSION), latest);
    EXPECT_TRUE(VersionUtils::CheckGameVersion()) << latest;
    // The config is a local of the loop body and is shut down before it goes out of scope.
    fresh.Deinitialize();
  }
  EXPECT_FALSE(box->IsVisible());
}

TEST_F(VersionGateTests, ABlankMaintenanceTextBlocksAndItsButtonQuits) {
  // A single space counts as a maintenance text. The latest version, 1.0, is older than the app
  // and could not block by itself, so the later version check fails because of the gate already
  // shown.
  Publish("1.0", " ");
  EXPECT_FALSE(VersionUtils::CheckMaintenanceMode());
  Settle();
  ASSERT_TRUE(box->IsVisible());
  EXPECT_EQ(Title(), "MAINTENANCE_MODE_TITLE");
  driver.Tap(Ok);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(VersionUtils::CheckGameVersion()) << "the version check shows nothing more";
  EXPECT_EQ(Title(), "MAINTENANCE_MODE_TITLE");
}

TEST_F(VersionGateTests, WithoutAMessageViewAFailingGateStillBlocks) {
  // With no box to show, the check must still return false and mark the gate as shown; the gap is
  // reported as one error in the log.
  VersionUtils::GetHooks().messageView = nullptr;
  Publish("2.0", "");
  enginetest::LogCapture log;
  EXPECT_FALSE(VersionUtils::CheckGameVersion());
  EXPECT_TRUE(VersionUtils::ShowingMaintenanceOrUpdate());
  EXPECT_EQ(log.Count(engine::LogType::Error, "VersionUtils: no message view"), 1);
}

}  // namespace

namespace {

// Both gates as a player meets them, in English; the pictures go to
// tests/output/screens/gate-*.png.
TEST_F(VersionGateTests, BothGatesAsShown) {
  UsePresenter();
  UseLanguage("en_US");
  // Both gates apply at once: 9.0 is newer than 1.4.2 and a maintenance text is set. Each check is
  // then called on its own.
  Publish("9.0", "down");
  ASSERT_FALSE(VersionUtils::CheckMaintenanceMode());
  Settle();
  EXPECT_EQ(Title(), "Maintenance");
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/OkButton/Label"), "Quit");
  Shot("gate-maintenance");

  box->Hide();
  Settle();
  // Hiding the box does not end the gate. Without the reset the version check would fail without
  // showing its own box.
  VersionUtils::ResetRun();
  ASSERT_FALSE(VersionUtils::CheckGameVersion());
  Settle();
  EXPECT_EQ(Title(), "Update available");
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/OkButton/Label"), "Update");
  Shot("gate-update");
}

}  // namespace
