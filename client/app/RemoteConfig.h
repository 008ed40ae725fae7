#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "client/shell/IService.h"
#include "client/app/NotificationType.h"
#include "client/shell/Signal.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

namespace client {

// The remote configuration service: registers the in-app defaults, fetches once at start-up,
// listens for live updates and applies the active values to the matchmaking settings and to
// the version and maintenance texts. EventConfigReady tells the scenes that fresh values are
// active.
class RemoteConfig : public IService {
 public:
  using ConfigValue = std::variant<std::int32_t, float, std::string>;

  static inline const std::string GAME_LATEST_VERSION = "game_latest_version";
  static inline const std::string MAINTENANCE_MODE = "maintenance_mode";
  static inline const std::string DAILY_REMINDER_NOTIFICATION_DELAY = "daily_reminder_notification_delay_interval";
  static inline const std::string DAILY_REMINDER_NOTIFICATION_REPEAT = "daily_reminder_notification_repeat_interval";
  static inline const std::string TWO_DAYS_NOTIFICATION_DELAY = "two_days_notification_delay_interval";
  static inline const std::string TWO_DAYS_NOTIFICATION_REPEAT = "two_days_notification_repeat_interval";
  static inline const std::string SIX_HOURS_AFTER_LAST_WON_NOTIFICATION_DELAY = "six_hours_after_last_won_notification_delay_interval";
  static inline const std::string SIX_HOURS_AFTER_LAST_WON_NOTIFICATION_REPEAT =
      "six_hours_after_last_won_notification_repeat_interval";
  static inline const std::string ROOKIE_NOTIFICATION_DELAY = "rookie_notification_delay_interval";
  static inline const std::string ROOKIE_NOTIFICATION_REPEAT = "rookie_notification_repeat_interval";
  static inline const std::string TROPHY_ROAD_REWARDS_NOTIFICATION_DELAY = "trophy_road_rewards_notification_delay_interval";
  static inline const std::string TROPHY_ROAD_REWARDS_NOTIFICATION_REPEAT = "trophy_road_rewards_notification_repeat_interval";
  static inline const std::string DAILY_CHEST_TIME_REACHED_NOTIFICATION_REPEAT = "daily_chest_time_reached_notification_repeat_interval";
  static inline const std::string STAR_SYSTEM_TIME_REACHED_NOTIFICATION_REPEAT = "star_system_time_reached_notification_repeat_interval";

  // Settings, set by main.cpp: the service's base address and the live-update poll interval.
  static std::string& URL_BASE();
  static double& PollIntervalSeconds();

  RemoteConfig();
  ~RemoteConfig() override;

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override;
  void Tick() override {}

  // The entry for the key as text; none when absent or not text.
  [[nodiscard]] std::optional<std::string> GetString(const std::string& key) const;

  Signal<> EventConfigReady;

  // The delay before a notification's first delivery and its repeat interval (0: none), read
  // from the values active at the call.
  [[nodiscard]] static std::chrono::seconds GetNotificationsDelayTime(NotificationType type);
  [[nodiscard]] static std::chrono::seconds GetNotificationsRepeatTime(NotificationType type);

  // The platform client while a RemoteConfig is initialized, else null.
  [[nodiscard]] static remoteconfig::RemoteConfigClient* Platform();

 private:
  void FetchComplete();
  void OnRemoteConfigReady();
  void ConfigUpdateListenerHandler(const remoteconfig::ConfigUpdate& update);

  std::map<std::string, ConfigValue> _values;
  std::unique_ptr<remoteconfig::RemoteConfigClient> platform_;
  int listener_ = 0;
  // Continuations check it, so none reaches a destroyed service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
