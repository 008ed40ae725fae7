#pragma once

#include <optional>
#include <string>

namespace engine {
class Preferences;
}

namespace client {

// The part of the local save game that localisation needs: the chosen language under the save
// key "Language". The accounts layer owns the save game; until it is installed here the
// application's preferences store stands behind it.
class SaveGameManager {
 public:
  // The store the language is kept in; none forgets it (reads give none, writes are dropped).
  static void Use(engine::Preferences* preferences);
  // None when never stored (or stored empty).
  [[nodiscard]] static std::optional<std::string> GetLanguage();
  // Stores the code and writes the store at once.
  static void SetLanguage(const std::string& code);

  // The store itself, for the other stand-ins on it; none when not installed.
  [[nodiscard]] static engine::Preferences* Store();

  static constexpr const char* LanguageKey = "Language";
};

}  // namespace client
