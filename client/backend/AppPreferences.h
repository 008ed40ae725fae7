#pragma once

#include <string>

namespace engine {
class Preferences;
}

namespace backend {

// The application's preferences store, which the application object installs; the backend and
// accounts layer keeps its few plain values there ("CachedUserId", "playerId", ...). Without one
// reads give their defaults and writes are dropped. Every write saves the store at once.
struct AppPreferences {
  // Not owned; null removes it.
  static void Use(engine::Preferences* preferences);
  [[nodiscard]] static engine::Preferences* Get();

  [[nodiscard]] static bool HasKey(const std::string& key);
  [[nodiscard]] static std::string GetString(const std::string& key, const std::string& fallback = "");
  [[nodiscard]] static int GetInt(const std::string& key, int fallback = 0);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int value);
  static void DeleteKey(const std::string& key);
};

}  // namespace backend
