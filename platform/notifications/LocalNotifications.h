#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Time.h"

namespace notifications {

// Seconds since the Unix epoch, the time base of fire times (a device's local notifications
// outlive the run that scheduled them).
class WallClock final : public engine::Clock {
 public:
  [[nodiscard]] double Now() const override;
};

struct Channel {
  std::string id;
  std::string name;
  std::int32_t importance = 3;  // the normal level
  std::string description;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

struct Notification {
  std::int32_t id = 0;
  std::string channel;
  std::string group;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  Color color;
  double fireTime = 0;                  // on the clock's time base
  std::optional<double> repeatSeconds;  // absent: fires once
};

enum class NotificationStatus : std::int32_t {
  Unavailable = 0,  // the device cannot tell
  Unknown = 1,      // no notification with that id
  Scheduled = 2,    // its fire time is still ahead
  Delivered = 3,    // its (first) fire time has passed
};

// The device's local notifications: every scheduled notification is kept in one JSON file in
// the persistent folder, so the next run sees what fired meanwhile. A file that cannot be read
// counts as empty (and is logged); writes go through a temporary file.
class LocalNotifications {
 public:
  static constexpr const char* FileName = "notifications.json";

  LocalNotifications(std::filesystem::path persistentFolder, const engine::Clock& clock);

  // The permission request's answer, a setting of the device (true: granted).
  static bool& PermissionAnswer();

  // The device's time now, the base of fire times.
  [[nodiscard]] double Now() const { return clock_->Now(); }

  void RegisterChannel(const Channel& channel);
  [[nodiscard]] const std::vector<Channel>& Channels() const { return channels_; }

  // Replaces a notification with the same id.
  void Schedule(const Notification& notification);
  [[nodiscard]] NotificationStatus GetStatus(std::int32_t id) const;
  // Scheduled or shown: either way it is gone after this.
  void Cancel(std::int32_t id);
  void CancelAll();
  [[nodiscard]] std::vector<Notification> All() const;
  [[nodiscard]] std::optional<Notification> Find(std::int32_t id) const;

  // The permission request: answered on the first engine frame after it was made (at once
  // without an engine).
  class PermissionRequest {
   public:
    [[nodiscard]] bool IsPending() const;
    // The answer once not pending.
    [[nodiscard]] bool Granted() const { return granted_; }

   private:
    friend class LocalNotifications;
    std::uint64_t askedAtFrame_ = 0;
    bool hasEngine_ = false;
    bool granted_ = false;
  };
  [[nodiscard]] PermissionRequest RequestPermission() const;

  // The notification that opened the app; this stand-in is never opened by one.
  [[nodiscard]] std::optional<Notification> LastOpenedNotification() const { return std::nullopt; }

 private:
  [[nodiscard]] std::vector<Notification> Read() const;
  void Write(const std::vector<Notification>& all) const;

  std::filesystem::path file_;
  const engine::Clock* clock_;
  std::vector<Channel> channels_;
};

}  // namespace notifications
