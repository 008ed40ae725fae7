/*
 * Drives a NotificationManager against a LocalNotifications device whose clock is moved by hand,
 * so fire times can be compared exactly and no test has to wait. The fixture hooks that device and
 * a preferences file into static accessors and unhooks them afterwards, because statics outlive a
 * test. Notifications reach the device through the manager or are put there directly. The tests
 * then compare three records that must agree: what the device holds, the semicolon-separated id
 * list in the preferences, and the save game's count of delivered notifications.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "client/app/NotificationManager.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/Preferences.h"
#include "platform/notifications/LocalNotifications.h"
#include "tests/platform/engine/EngineFixture.h"

namespace client {
namespace {

using notifications::NotificationStatus;

class NoServices : public IServiceProvider {
 protected:
  std::size_t ServiceCount() const override { return 0; }
  IService* ServiceAt(std::size_t) const override { return nullptr; }
};

class NotificationManagerTest : public enginetest::EngineFixture {
 protected:
  NotificationManagerTest()
      : folder(Fresh()), preferences(folder / "prefs.json"), device(folder, wall) {
    wall.Advance(1'000'000);
    engine.GetDevice().persistentDataPath = folder.string();
    backend::SaveGameManager::Reset();
    backend::AppPreferences::Use(&preferences);
    NotificationManager::Platform() = &device;
    // With no store set here, the manager works on the preferences handed to AppPreferences above,
    // the same object the tests write to and read back.
    NotificationManager::PreferencesStore() = nullptr;
    NotificationManager::DelayTime() = {};
    NotificationManager::RepeatTime() = {};
  }
  // The device and the preferences are members and die right after this body, so the statics
  // pointing at them have to be cleared here.
  ~NotificationManagerTest() override {
    NotificationManager::Platform() = nullptr;
    NotificationManager::DelayTime() = {};
    NotificationManager::RepeatTime() = {};
    backend::AppPreferences::Use(nullptr);
    backend::SaveGameManager::Reset();
  }
  static std::filesystem::path Fresh() {
    // One folder per test: CTest runs them side by side.
    auto path = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "notification-manager" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Wiped first so that ids stored by an earlier run cannot show up in this one.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }
  // Puts a notification on the device that fires `in` seconds from now.
  void OnDevice(std::int32_t id, double in) {
    notifications::Notification n;
    n.id = id;
    // A negative `in` puts the fire time in the past: -60 means it was due a minute ago, which
    // reconciling counts as delivered.
    n.fireTime = wall.Now() + in;
    device.Schedule(n);
  }
  // Opens a second Preferences on the same file, so it sees what has reached the disk and not what
  // the fixture's own object holds in memory.
  std::string StoredPending() { return engine::Preferences(folder / "prefs.json").GetString(NotificationManager::PendingIdsKey); }
  // Hands back the component uninitialised, so a test can first fill the device and the id list
  // that Initialize works on.
  NotificationManager* Manager() {
    return engine.CreateObject("Notifications")->AddComponent<NotificationManager>();
  }

  // The order of these members matters: preferences and device are built from folder, and device
  // also takes wall.
  std::filesystem::path folder;
  engine::Preferences preferences;
  engine::ManualClock wall;
  notifications::LocalNotifications device;
  NoServices services;
};

TEST_F(NotificationManagerTest, ReconcileCountsDeliveredIdsKeepsScheduledOnesAndDropsTheRest) {
  struct Case {
    const char* pending;
    std::vector<std::pair<std::int32_t, double>> onDevice;  // id, seconds until it fires
    int counted;
    std::string kept;
  };
  // In the first row id 2 was due a minute ago, so it is counted and dropped; 3 is an hour ahead
  // and stays; abc is no number and goes. The fourth row sits at the 32-bit limit: 2147483647 is
  // kept, 2147483648 does not fit, and nothing on the device has the id -1.
  const std::vector<Case> cases = {
      {"2;3;abc", {{2, -60}, {3, 3600}}, 1, "3"},
      {" 4 ; ;5;", {{5, 10}}, 0, "5"},                      // 4 unknown; blanks and empty parts skipped
      {"1;6;7", {{1, -1}, {6, -1}, {7, 0}}, 3, ""},         // fire time reached exactly counts
      {"2147483647;2147483648;-1", {{2147483647, 5}}, 0, "2147483647"},
      {"+3;0x10;3.0;1e3;3a", {{3, 5}, {16, 5}}, 0, ""},  // decimal only
      {"2;2", {{2, -5}}, 1, ""},                          // one notification, counted once
      {"", {}, 0, ""},
  };
  for (const auto& c : cases) {
    device.CancelAll();
    for (const auto& [id, in] : c.onDevice) OnDevice(id, in);
    preferences.SetString(NotificationManager::PendingIdsKey, c.pending);
    // Starting from 10 shows that delivered ids are added to the count and do not overwrite it:
    // the third row must end at 13.
    backend::SaveGameManager::SetNotificationCount(10);
    NotificationManager::ReconcileDeliveredNotifications();
    EXPECT_EQ(backend::SaveGameManager::GetNotificationCount(), 10 + c.counted) << c.pending;
    EXPECT_EQ(preferences.GetString(NotificationManager::PendingIdsKey), c.kept) << c.pending;
  }
}

// With no device to ask, delivered and scheduled cannot be told apart. Whatever parses as a number
// therefore stays in the list, x is dropped, and nothing is counted.
TEST_F(NotificationManagerTest, WithoutADeviceStatusEveryNumberIsKept) {
  NotificationManager::Platform() = nullptr;
  preferences.SetString(NotificationManager::PendingIdsKey, "2;x;3");
  NotificationManager::ReconcileDeliveredNotifications();
  EXPECT_EQ(preferences.GetString(NotificationManager::PendingIdsKey), "2;3");
  EXPECT_EQ(backend::SaveGameManager::GetNotificationCount(), 0);
}

// Counting has to come before cancelling, since the device's status for id 2 is what marks it as
// delivered. Id 3 was still scheduled, but it is cancelled and leaves the list as well.
TEST_F(NotificationManagerTest, FirstInitializeCountsThenCancelsEverythingAndEmptiesTheList) {
  OnDevice(2, -60);
  OnDevice(3, 3600);
  preferences.SetString(NotificationManager::PendingIdsKey, "2;3;abc");
  enginetest::LogCapture log;
  auto* manager = Manager();
  manager->Initialize(services);
  EXPECT_EQ(backend::SaveGameManager::GetNotificationCount(), 1);
  EXPECT_TRUE(device.All().empty());
  EXPECT_EQ(StoredPending(), "") << "written to the file at once";
  ASSERT_EQ(device.Channels().size(), 1u);
  EXPECT_EQ(device.Channels()[0].id, "default");
  EXPECT_EQ(device.Channels()[0].description, "Push notifications");
  // The list is logged as it was stored, before parsing, so abc still appears.
  EXPECT_EQ(log.Count(engine::LogType::Log, "Notifications: pending: 2;3;abc"), 1);

  // A second initialisation in the same run changes nothing.
  manager->SendNotification(std::chrono::hours(1), NotificationType::DailyReminder);
  manager->Initialize(services);
  // A repeated cancel would have removed the reminder just scheduled, whose kind uses id 2.
  EXPECT_EQ(device.GetStatus(2), NotificationStatus::Scheduled);
  EXPECT_EQ(StoredPending(), "2");
}

TEST_F(NotificationManagerTest, SchedulingAKindTwiceKeepsOneSlotWithTheRemoteRepeat) {
  NotificationManager::DelayTime() = [](NotificationType) { return std::chrono::hours(24); };
  NotificationManager::RepeatTime() = [](NotificationType type) {
    return std::chrono::seconds(type == NotificationType::DailyReminder ? std::chrono::hours(24) : std::chrono::hours(0));
  };
  auto* manager = Manager();
  manager->Initialize(services);
  manager->SendNotification(NotificationType::TwoDaysReminder);
  manager->SendNotification(NotificationType::DailyReminder);
  // Moves the clock between the two schedules so their fire times differ by 100 seconds; otherwise
  // a replaced notification would look the same as a kept one.
  wall.Advance(100);
  manager->SendNotification(NotificationType::DailyReminder);

  ASSERT_EQ(device.All().size(), 2u);
  const auto daily = device.Find(2);
  ASSERT_TRUE(daily.has_value());
  EXPECT_EQ(daily->fireTime, wall.Now() + 24 * 3600.0) << "the second schedule replaced the first";
  EXPECT_EQ(daily->repeatSeconds, 24 * 3600.0);
  EXPECT_EQ(daily->channel, "default");
  EXPECT_EQ(daily->title, "24_HR_NOTIFICATION_TITLE");
  EXPECT_EQ(daily->smallIcon, "notification_small_icon");
  EXPECT_EQ(daily->color.b, 1);
  // A repeat time of zero becomes no repeat at all, not an interval of 0 seconds.
  EXPECT_EQ(device.Find(1)->repeatSeconds, std::nullopt);
  EXPECT_EQ(StoredPending(), "1;2");
}

TEST_F(NotificationManagerTest, ADelayOfZeroOnlyCancelsTheKind) {
  auto* manager = Manager();
  manager->Initialize(services);
  enginetest::LogCapture log;
  // 90 minutes is 5400 seconds, logged as 01:30:00 and scheduled under id 4.
  manager->SendDailyChestTimeReachedNotification(std::chrono::minutes(90));
  EXPECT_EQ(log.Count(engine::LogType::Log, "Push notification: 01:30:00 time remaining daily chest"), 1);
  manager->SendNotification(NotificationType::Debug);
  EXPECT_EQ(device.Find(4)->fireTime, wall.Now() + 5400);
  EXPECT_EQ(device.Find(8)->fireTime, wall.Now() + 20) << "Debug: 20 seconds";
  EXPECT_EQ(device.Find(8)->title, "Debug notification");
  EXPECT_EQ(StoredPending(), "4;8");

  // Every pass schedules id 4 again first, so there is something to cancel. Id 8 staying in the
  // list shows that other kinds are left alone, and -5 behaves like 0.
  for (std::chrono::seconds delay : {std::chrono::seconds(0), std::chrono::seconds(-5)}) {
    manager->SendNotification(std::chrono::hours(1), NotificationType::DailyChestTimeReached);
    manager->SendNotification(delay, NotificationType::DailyChestTimeReached);
    EXPECT_EQ(device.GetStatus(4), NotificationStatus::Unknown);
    EXPECT_EQ(StoredPending(), "8");
  }
}

TEST_F(NotificationManagerTest, PermissionIsAskedOncePerRunOnTheManagersRoutine) {
  auto* manager = Manager();
  manager->Initialize(services);
  manager->RequestAuthorization();
  // The second call comes while the first is still waiting, and must not start another routine.
  manager->RequestAuthorization();
  EXPECT_EQ(engine.Routines().RunningCount(), 1u) << "one request, waiting for the answer";
  Step();
  Step();
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
  EXPECT_TRUE(manager->AuthorizationRequested());
}

}  // namespace
}  // namespace client
