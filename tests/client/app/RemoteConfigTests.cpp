/*
 * Feeds RemoteConfig with JSON documents from a test server and checks what arrives in the places
 * that use them: the shared MatchmakingSettings, the notification times and the maintenance and
 * version gates. A test publishes a document, runs frames until the fetch or the next poll has
 * been handled, then reads the values and the count of ready events. Failed requests must leave
 * earlier values in place, while unusable single values fall back to a default or to zero
 * depending on their kind.
 */
#include "client/app/RemoteConfig.h"

#include <gtest/gtest.h>

#include <chrono>

#include "client/session/MatchmakingSettings.h"
#include "client/app/VersionUtils.h"
#include "client/ui/GenericMessageView.h"
#include "tests/client/app/AppFixture.h"

namespace {

using client::MatchmakingSettings;
using client::NotificationType;
using client::RemoteConfig;
using std::chrono::hours;
using std::chrono::seconds;

// Adds nothing to the shared fixture, which brings config, provider, server and the readyEvents
// counter; it gives these tests their own suite name.
class RemoteConfigTests : public apptest::RemoteConfigFixture {};
using Signal = client::Signal<>;

TEST_F(RemoteConfigTests, WithNoFetchEverSucceedingTheDefaultsStayAndNoEventIsRaised) {
  enginetest::LogCapture log;
  // Points at a loopback port where no server is expected, so the fetch fails. It has to be set
  // before Initialize, which sets the fetch going.
  RemoteConfig::URL_BASE() = "http://127.0.0.1:1";
  config.Initialize(provider);
  ASSERT_TRUE(FramesUntil([&] { return config.Platform()->LastFetchStatus() == remoteconfig::FetchStatus::Failure; }));
  // The status can turn to Failure before the result has been handled, so two more frames are run
  // before the log and the values are checked.
  Steps(2);
  EXPECT_EQ(config.GetString(RemoteConfig::GAME_LATEST_VERSION), client::VersionSettings::ApplicationVersion());
  EXPECT_EQ(config.GetString(RemoteConfig::MAINTENANCE_MODE), "");
  EXPECT_EQ(readyEvents, 0);
  // Comparing with a freshly built object shows that the failed fetch wrote nothing into the
  // shared settings.
  EXPECT_EQ(MatchmakingSettings::Instance().filterTrophiesDistance1, MatchmakingSettings{}.filterTrophiesDistance1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "FetchComplete was unsuccessful\nLastFetchStatus: Failure"), 1);
  // The gates pass on the defaults.
  client::VersionUtils::GetHooks().remoteConfig = [this] { return &config; };
  // Both gates pass because the maintenance text defaults to empty and the latest version defaults
  // to the version of the application itself.
  EXPECT_TRUE(client::VersionUtils::CheckMaintenanceMode());
  EXPECT_TRUE(client::VersionUtils::CheckGameVersion());
}

TEST_F(RemoteConfigTests, AFetchWritesEachKeyIntoItsOwnFieldOnly) {
  struct Case {
    const char* key;
    const char* value;
    std::function<bool(const MatchmakingSettings&)> changed;  // the one field the key writes
  };
  const Case cases[] = {
      {"matchmaking_trophies_distance_1", "901", [](auto& m) { return m.filterTrophiesDistance1 == 901; }},
      {"matchmaking_trophies_distance_2", "902", [](auto& m) { return m.filterTrophiesDistance2 == 902; }},
      {"matchmaking_trophies_distance_3", "903", [](auto& m) { return m.filterTrophiesDistance3 == 903; }},
      {"matchmaking_card_level_distance_1", "2.5", [](auto& m) { return m.filterCardLevelDistance1 == 2.5f; }},
      {"matchmaking_coliseum_medals_distance_1", "904", [](auto& m) { return m.filterColiseumMedalsDistance1 == 904; }},
      {"matchmaking_coliseum_medals_distance_2", "905", [](auto& m) { return m.filterColiseumMedalsDistance2 == 905; }},
      {"matchmaking_coliseum_medals_distance_3", "906", [](auto& m) { return m.filterColiseumMedalsDistance3 == 906; }},
      {"matchmaking_coliseum_card_level_distance_1", "3.5",
       [](auto& m) { return m.filterColiseumCardLevelDistance1 == 3.5f; }},
      {"matchmaking_bot_timeout", "907", [](auto& m) { return m.botTimeout == 907; }},
  };
  MatchmakingSettings authored;
  // Given a group up front so that the check further down can see it being emptied.
  authored.regionGroups = {{"eu", "uk"}};
  // True when exactly one of the nine fields differs from the authored values and it is the one
  // the key should write. Each comparison adds 0 or 1, so a key that also wrote a second field
  // would give 2 and fail.
  const auto sameAsAuthored = [&](const MatchmakingSettings& m, const Case& except) {
    int differing = 0;
    differing += m.filterTrophiesDistance1 != authored.filterTrophiesDistance1;
    differing += m.filterTrophiesDistance2 != authored.filterTrophiesDistance2;
    differing += m.filterTrophiesDistance3 != authored.filterTrophiesDistance3;
    differing += m.filterCardLevelDistance1 != authored.filterCardLevelDistance1;
    differing += m.filterColiseumMedalsDistance1 != authored.filterColiseumMedalsDistance1;
    differing += m.filterColiseumMedalsDistance2 != authored.filterColiseumMedalsDistance2;
    differing += m.filterColiseumMedalsDistance3 != authored.filterColiseumMedalsDistance3;
    differing += m.filterColiseumCardLevelDistance1 != authored.filterColiseumCardLevelDistance1;
    differing += m.botTimeout != authored.botTimeout;
    return differing == 1 && except.changed(m);
  };
  for (const Case& c : cases) {
    // The settings are shared by the whole process, so what the previous key wrote is undone
    // before the next one is tried.
    MatchmakingSettings::Instance() = authored;
    RemoteConfig fresh;
    // Builds a document with a single key; for the last case it reads {"version": 1, "values":
    // {"matchmaking_bot_timeout": 907}}.
    server.Publish(std::string(R"({"version": 1, "values": {")") + c.key + "\": " + c.value + "}}");
    // Remembered because having nothing in flight is also true before the request goes out; the
    // wait below needs a new request and an idle client.
    const int before = server.Requests();
    fresh.Initialize(provider);
    ASSERT_TRUE(FramesUntil([&] { return static_cast<int>(server.Requests()) > before && backend::WebRequests::Client().InFlight() == 0; }));
    Steps(2);
    EXPECT_TRUE(sameAsAuthored(MatchmakingSettings::Instance(), c)) << c.key;
    EXPECT_TRUE(MatchmakingSettings::Instance().regionGroups.empty()) << "the region key has no default: absent empties the groups";
    fresh.Deinitialize();
  }
}

TEST_F(RemoteConfigTests, ARemoteIntegerBeyond32BitsKeepsItsDefaultAndTextThatIsNoNumberGivesZero) {
  // 5000000000 and -3000000000 do not fit 32 bits and leave their defaults, while 2147483647 is
  // the largest value that does. The text abc arrives as 0 and is written as such. 1e300 fits a
  // double but not a float, whose limit is about 3.4e38.
  server.Publish(R"({"version": 1, "values": {
      "matchmaking_trophies_distance_1": 5000000000,
      "matchmaking_bot_timeout": -3000000000,
      "matchmaking_trophies_distance_2": 2147483647,
      "matchmaking_coliseum_medals_distance_1": "abc",
      "matchmaking_card_level_distance_1": 1e300,
      "matchmaking_region_groups": "eu,us;;asia,,jp;",
      "game_latest_version": "9.9.9"}})");
  Start();
  const MatchmakingSettings authored;
  const MatchmakingSettings& now = MatchmakingSettings::Instance();
  EXPECT_EQ(now.filterTrophiesDistance1, authored.filterTrophiesDistance1);
  EXPECT_EQ(now.botTimeout, authored.botTimeout);
  EXPECT_EQ(now.filterTrophiesDistance2, 2147483647);
  EXPECT_EQ(now.filterColiseumMedalsDistance1, 0) << "the service's zero value is written as it comes";
  EXPECT_EQ(now.filterCardLevelDistance1, authored.filterCardLevelDistance1) << "beyond a float's range";
  // Semicolons separate groups and commas separate names; empty groups and empty names are
  // dropped, so the stray separators in "eu,us;;asia,,jp;" leave two groups of two.
  EXPECT_EQ(now.regionGroups, (std::vector<std::vector<std::string>>{{"eu", "us"}, {"asia", "jp"}}));
  EXPECT_EQ(config.GetString(RemoteConfig::GAME_LATEST_VERSION), "9.9.9");
  // Values that cannot be used do not hold back the ready event.
  EXPECT_EQ(readyEvents, 1);
}

TEST_F(RemoteConfigTests, ALiveUpdateReappliesEverythingAndMaintenanceTextBlocksTheNextCheck) {
  auto* box = Make<client::GenericMessageView>("GenericMessageView");
  client::VersionUtils::GetHooks().messageView = [box] { return box; };
  client::VersionUtils::GetHooks().remoteConfig = [this] { return &config; };
  Start();
  ASSERT_EQ(readyEvents, 1);
  EXPECT_TRUE(client::VersionUtils::CheckMaintenanceMode());

  // The maintenance text is a single space on purpose: the gate reacts to any text that is not
  // empty and does not trim it.
  server.Publish(R"({"version": 2, "values": {"maintenance_mode": " ", "matchmaking_trophies_distance_3": 12}})");
  NextPoll();
  EXPECT_EQ(readyEvents, 2);
  EXPECT_EQ(config.GetString(RemoteConfig::MAINTENANCE_MODE), " ");
  EXPECT_EQ(MatchmakingSettings::Instance().filterTrophiesDistance3, 12);
  EXPECT_FALSE(client::VersionUtils::CheckMaintenanceMode());
  // The message box becomes visible with a frame, not within the check itself.
  Step();
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/Title"), "MAINTENANCE_MODE_TITLE");
}

TEST_F(RemoteConfigTests, ALiveUpdateWithAnErrorLeavesAllValuesAsTheyWere) {
  enginetest::LogCapture log;
  server.Publish(R"({"version": 1, "values": {"maintenance_mode": "", "matchmaking_trophies_distance_1": 7}})");
  Start();
  ASSERT_EQ(readyEvents, 1);
  // The body is well formed and would change both values, so finding them unchanged shows that the
  // 500 status alone is enough to discard it.
  server.Publish(R"({"version": 2, "values": {"maintenance_mode": "down", "matchmaking_trophies_distance_1": 8}})", 500);
  NextPoll();
  EXPECT_EQ(readyEvents, 1);
  EXPECT_EQ(config.GetString(RemoteConfig::MAINTENANCE_MODE), "");
  EXPECT_EQ(MatchmakingSettings::Instance().filterTrophiesDistance1, 7);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Error occurred while listening: ServerError"), 1);
}

TEST_F(RemoteConfigTests, AThrowingReadyHandlerIsLoggedAndSkipsTheLaterOnes) {
  enginetest::LogCapture log;
  struct Thrower {
    void Throw() { throw std::runtime_error("handler failed"); }
  } thrower;
  // A separate instance lets the throwing handler be connected ahead of the counting one. Handlers
  // run in the order they were connected and the exception ends the round, so OnReady is not
  // reached.
  RemoteConfig first;
  first.EventConfigReady.Connect(Signal::Bind(&thrower, &Thrower::Throw));
  // A pointer to an inherited member has the type of the base class that declares it, so the class
  // is named here and not left to be deduced from this.
  first.EventConfigReady.Connect(Signal::Bind<apptest::RemoteConfigFixture>(this, &RemoteConfigTests::OnReady));
  first.Initialize(provider);
  ASSERT_TRUE(FramesUntil([&] { return log.Count(engine::LogType::Exception) > 0; }));
  EXPECT_EQ(readyEvents, 0);
  // Shut down while the objects its handlers are bound to still exist.
  first.Deinitialize();
}

TEST_F(RemoteConfigTests, NotificationDelaysAndRepeatsComeFromTheActiveTextsInHours) {
  server.Publish(R"({"version": 1, "values": {
      "daily_reminder_notification_delay_interval": "24",
      "two_days_notification_delay_interval": "1.5",
      "rookie_notification_delay_interval": "abc",
      "trophy_road_rewards_notification_delay_interval": "-5",
      "six_hours_after_last_won_notification_delay_interval": 6,
      "daily_reminder_notification_repeat_interval": "48",
      "two_days_notification_repeat_interval": "0",
      "rookie_notification_repeat_interval": "x",
      "daily_chest_time_reached_notification_repeat_interval": "3"}})");
  Start();
  struct Case {
    NotificationType type;
    seconds delay;
    seconds repeat;
  };
  // Delays have to be whole, non-negative hours; "1.5", "abc", "-5" and an absent key all give 12
  // hours. Repeats that cannot be used give 0, which means no repeat. The unquoted 6 works like
  // the text "6", and Debug has a fixed delay of 20 seconds.
  const Case cases[] = {
      {NotificationType::DailyReminder, hours(24), hours(48)},
      {NotificationType::TwoDaysReminder, hours(12), seconds(0)},    // a fraction; a repeat of 0
      {NotificationType::RookieReminder, hours(12), seconds(0)},     // letters
      {NotificationType::TrophyRoadRewards, hours(12), seconds(0)},  // negative; the repeat key absent
      {NotificationType::SixHoursAfterLastWon, hours(6), seconds(0)},
      {NotificationType::DailyChestTimeReached, hours(12), hours(3)},  // no delay key
      {NotificationType::StarSystemTimeReached, hours(12), seconds(0)},
      {NotificationType::Debug, seconds(20), seconds(0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoteConfig::GetNotificationsDelayTime(c.type), c.delay) << static_cast<int>(c.type);
    EXPECT_EQ(RemoteConfig::GetNotificationsRepeatTime(c.type), c.repeat) << static_cast<int>(c.type);
  }
}

// Uses no fixture, so no service is created and the static getters have to cope with a null
// Platform(). The first check would fail if an earlier test in the same process had left a service
// up.
TEST(RemoteConfigWithoutService, NotificationTimesFallBackWhenNoServiceIsUp) {
  EXPECT_EQ(RemoteConfig::Platform(), nullptr);
  EXPECT_EQ(RemoteConfig::GetNotificationsDelayTime(NotificationType::DailyReminder), hours(12));
  EXPECT_EQ(RemoteConfig::GetNotificationsRepeatTime(NotificationType::DailyReminder), seconds(0));
}

}  // namespace
