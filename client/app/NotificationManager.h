#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/IService.h"
#include "client/app/NotificationType.h"
#include "platform/engine/Object.h"

namespace engine {
class Preferences;
}
namespace notifications {
class LocalNotifications;
}

namespace client {

// Schedules the game's local notifications, one slot per kind. Remembers the scheduled ids in
// the preference "Notifications.PendingIds" and, at the first initialisation of a run, counts
// those that were delivered before it cancels everything.
class NotificationManager : public engine::Component, public IService {
 public:
  static constexpr const char* CHANNEL_ID = "default";
  static constexpr const char* PendingIdsKey = "Notifications.PendingIds";

  // The device's notifications; main.cpp installs them. None: scheduling and cancelling do
  // nothing and the reconciliation keeps every id (status unavailable).
  static notifications::LocalNotifications*& Platform();
  // The preferences store of the pending ids; none: the application preferences.
  static engine::Preferences*& PreferencesStore();
  // Delay and repeat of a kind, from remote configuration (RemoteConfig::GetNotificationsDelayTime
  // and GetNotificationsRepeatTime, which main.cpp wires). Unset: 20 seconds for Debug, else 12
  // hours; no repeat.
  static std::function<std::chrono::seconds(NotificationType)>& DelayTime();
  static std::function<std::chrono::seconds(NotificationType)>& RepeatTime();

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

  void SendNotification(NotificationType type);
  // A delay of 0 or less only cancels the kind.
  void SendNotification(std::chrono::seconds delay, NotificationType type);
  void SendDailyChestTimeReachedNotification(std::chrono::seconds timeLeft);
  void CancelNotification(NotificationType type);
  static void CancelNotificationByID(std::int32_t id);
  static void ClearNotifications();
  // Once per run: asks the device for permission on this object's routine; the answer is not kept.
  void RequestAuthorization();
  [[nodiscard]] bool AuthorizationRequested() const { return _authorizationRequest; }
  // Reads the notification that opened the app, if any, and discards it.
  static void CheckPushNotificationCallback();

  static std::vector<std::string> GetPendingIds();
  static void SavePendingIds(const std::vector<std::string>& ids);
  static void AddPendingId(const std::string& id);
  static void RemovePendingId(const std::string& id);

  // Counts the delivered pending notifications into the save game and drops every id that is
  // not a decimal 32-bit number, unknown or delivered; still scheduled ones stay.
  static void ReconcileDeliveredNotifications();

 private:
  bool _initialized = false;
  bool _authorizationRequest = false;
};

}  // namespace client
