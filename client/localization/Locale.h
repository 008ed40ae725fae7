#pragma once

#include <optional>
#include <string>

namespace client {

// A locale by its code, such as "en_US" or "ko".
class Locale {
 public:
  Locale() = default;
  explicit Locale(std::string language) : language(std::move(language)) {}
  [[nodiscard]] const std::string& GetLanguageCode() const { return language; }
  // Compares the codes as texts; an absent other compares against no text.
  [[nodiscard]] bool Equals(const Locale* other) const { return language == (other != nullptr ? other->language : std::string()); }

  std::string language;
};

// The locale code of an operating-system language, through the fixed mapping of the languages
// the client is translated to; none for every other language.
namespace SystemLocale {
[[nodiscard]] std::optional<std::string> LocaleNameOf(const std::string& systemLanguage);
// The code of the device's current system language, or none.
[[nodiscard]] std::optional<std::string> GetSystemLocaleName();
}  // namespace SystemLocale

}  // namespace client
