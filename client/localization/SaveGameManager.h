#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Preferences;
}

namespace client {

// The part of the local save game that the client shell needs: the chosen language under the
// save key "Language" and the notification and session counters. The accounts layer owns the save game; until it is installed here the
// application's preferences store stands behind it.
class SaveGameManager {
 public:
  // The store the language is kept in; none forgets it (reads give none, writes are dropped).
  static void Use(engine::Preferences* preferences);
  // None when never stored (or stored empty).
  [[nodiscard]] static std::optional<std::string> GetLanguage();
  // Stores the code and writes the store at once.
  static void SetLanguage(const std::string& code);

  // Delivered local notifications, 0 when absent; the setter logs the value and writes at once.
  [[nodiscard]] static std::int32_t GetNotificationCount();
  static void SetNotificationCount(std::int32_t count);
  // All sessions and today's sessions, 0 when absent; the setters write at once.
  [[nodiscard]] static std::int32_t GetSessionsCount();
  static void SetSessionsCount(std::int32_t count);
  [[nodiscard]] static std::int32_t GetSessionsInDay();
  static void SetSessionsInDay(std::int32_t count);

  // The store itself, for the other stand-ins on it; none when not installed.
  [[nodiscard]] static engine::Preferences* Store();

  static constexpr const char* LanguageKey = "Language";
  static constexpr const char* NotificationCountKey = "NotificationCount";
  static constexpr const char* SessionsCountKey = "SessionsCount";
  static constexpr const char* SessionsInDayKey = "SessionsInDay";
};

}  // namespace client
