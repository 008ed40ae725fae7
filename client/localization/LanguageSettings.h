#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Text;
}

namespace client {

enum class LanguageFontVariantType : std::int32_t { Default = 0, Flat = 1, Number = 2, Username = 3 };

struct LanguageFontVariantSettings {
  LanguageFontVariantType type = LanguageFontVariantType::Default;
  std::string material;
};

// A language's font: a DejaVu face, a size multiplier (0 or less: sizes unchanged) and a
// material per variant.
struct LanguageFontSettings {
  std::string font;
  float fontSizeMultiplier = 0;
  std::vector<LanguageFontVariantSettings> variants;

  // Throws std::runtime_error naming the field for a document that does not fit.
  static LanguageFontSettings FromJson(const nlohmann::json& document);

  // Applies the variant's face and material and rescales the three sizes (font size, minimum
  // and maximum auto-size) from the applied multiplier to this one. False, and nothing changed,
  // when the settings have no variant of that type.
  static bool UpdateFont(engine::Text& text, const LanguageFontSettings& settings, LanguageFontVariantType variant,
                         float currentSizeMultiplier);
  // Restores face and material and divides the sizes by the applied multiplier (when above 0).
  static void RevertFont(engine::Text& text, const std::string& font, const std::string& material, float currentSizeMultiplier);
};

struct LanguageSettings {
  std::string code;
  // Content address of the language's font settings; empty names none.
  std::string fontSettingsRef;
  // Loaded by the localisation facade; absent until then, or when the load failed.
  std::shared_ptr<LanguageFontSettings> fontSettings;
};

// The languages the client offers, from the built-in resource "LanguagesSettings".
class LanguagesSettings {
 public:
  // Loaded on first use and kept; an unreadable resource logs an error and gives no languages.
  static LanguagesSettings& Instance();
  static LanguagesSettings FromJson(const nlohmann::json& document);
  // The entry with that code; the first entry when the code is empty or matches none; none
  // when there are no entries.
  [[nodiscard]] LanguageSettings* GetLanguageSettings(const std::string& code);

  std::vector<LanguageSettings> languages;
};

}  // namespace client
