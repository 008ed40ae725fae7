/*
 * Runs the notification schedule against a hand-moved clock and a folder on disk, so that firing,
 * restarting and damaged files can be checked without waiting. A schedule lives in its folder: a
 * second device built on the same folder continues from what the first one wrote. Status is worked
 * out by comparing the fire time with the clock. The permission test needs engine frames instead,
 * which its fixture supplies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/notifications/LocalNotifications.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using notifications::LocalNotifications;
using notifications::Notification;
using notifications::NotificationStatus;

// Removes whatever an earlier run left, then creates the folder again. Two tests must not share a
// name, or one would wipe the other's schedule.
std::filesystem::path FreshFolder(const std::string& name) {
  auto folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "notifications" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

Notification At(std::int32_t id, double fireTime, std::string title = "t") {
  Notification n;
  n.id = id;
  n.channel = "default";
  n.title = std::move(title);
  n.fireTime = fireTime;
  return n;
}

TEST(LocalNotifications, StatusFollowsFireTimeAndSurvivesTheNextRun) {
  const auto folder = FreshFolder("status");
  engine::ManualClock clock;
  clock.Advance(1000);
  {
    LocalNotifications device(folder, clock);
    device.Schedule(At(1, 1010));
    device.Schedule(At(2, 1100));
    // Its first firing at 1005 has passed when the clock stands at 1050, so it reads as delivered
    // although it repeats 86400 seconds later.
    auto repeating = At(3, 1005);
    repeating.repeatSeconds = 86400;
    device.Schedule(repeating);
  }
  // A later run, on the same folder: what fired meanwhile reads as delivered.
  clock.Advance(50);
  LocalNotifications device(folder, clock);
  EXPECT_EQ(device.GetStatus(1), NotificationStatus::Delivered);
  EXPECT_EQ(device.GetStatus(2), NotificationStatus::Scheduled);
  EXPECT_EQ(device.GetStatus(3), NotificationStatus::Delivered);
  EXPECT_EQ(device.GetStatus(9), NotificationStatus::Unknown);
  EXPECT_EQ(device.Find(3)->repeatSeconds, 86400);
  clock.Advance(50);
  EXPECT_EQ(device.GetStatus(2), NotificationStatus::Delivered) << "fire time reached exactly";
}

TEST(LocalNotifications, ScheduleReplacesTheSameIdAndCancelRemoves) {
  const auto folder = FreshFolder("replace");
  engine::ManualClock clock;
  LocalNotifications device(folder, clock);
  device.Schedule(At(2, 10, "first"));
  device.Schedule(At(2, 20, "second"));
  device.Schedule(At(4, 30));
  ASSERT_EQ(device.All().size(), 2u);
  EXPECT_EQ(device.Find(2)->title, "second");
  EXPECT_EQ(device.Find(2)->fireTime, 20);

  device.Cancel(2);
  EXPECT_EQ(device.GetStatus(2), NotificationStatus::Unknown);
  EXPECT_EQ(device.GetStatus(4), NotificationStatus::Scheduled);
  device.CancelAll();
  EXPECT_TRUE(device.All().empty());
  EXPECT_TRUE(LocalNotifications(folder, clock).All().empty()) << "the cancel reached the file";
}

TEST(LocalNotifications, AnUnreadableScheduleFileCountsAsEmptyAndIsReplacedOnTheNextWrite) {
  enginetest::LogCapture log;
  engine::ManualClock clock;
  // In turn: text that is no JSON, an id of the wrong type, a value that is no list, and an id too
  // large for 32 bits. The file must exist before the device is built.
  for (const char* text : {"not json", "{\"notifications\": [{\"id\": \"x\"}]}", "{\"notifications\": 3}",
                           "{\"notifications\": [{\"id\": 99999999999, \"fireTime\": 1}]}"}) {
    const auto folder = FreshFolder("corrupt");
    std::ofstream(folder / LocalNotifications::FileName) << text;
    LocalNotifications device(folder, clock);
    EXPECT_TRUE(device.All().empty()) << text;
    EXPECT_EQ(device.GetStatus(1), NotificationStatus::Unknown) << text;
    device.Schedule(At(1, 5));
    EXPECT_EQ(device.All().size(), 1u) << text;
  }
  EXPECT_GE(log.Count(engine::LogType::Error, "Local notifications: unreadable"), 4);
}

class PermissionTest : public enginetest::EngineFixture {};

TEST_F(PermissionTest, TheAnswerArrivesOnTheNextFrameAndIsTheSetting) {
  engine::ManualClock wall;
  LocalNotifications device(FreshFolder("permission"), wall);
  for (bool answer : {true, false}) {
    // The setting is shared by all devices through a static reference, so the test puts it back to
    // true at the end.
    LocalNotifications::PermissionAnswer() = answer;
    const auto request = device.RequestPermission();
    EXPECT_TRUE(request.IsPending());
    // The wall clock never moves here, so it is the frame step that brings the answer.
    Step();
    EXPECT_FALSE(request.IsPending());
    EXPECT_EQ(request.Granted(), answer);
  }
  LocalNotifications::PermissionAnswer() = true;
}

}  // namespace
