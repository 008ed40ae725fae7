/*
 * Reads the language list and the font settings from JSON and applies a font to text elements. The
 * list is parsed once from the built-in resource, while each language's font settings are a
 * separate document that its entry only refers to. UpdateFont and RevertFont work as a pair: the
 * text does not record its scaling, so the caller must remember the applied multiplier and hand it
 * back.
 */
#include "client/localization/LanguageSettings.h"

#include <stdexcept>

#include "client/localization/BuiltInResources.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"

namespace client {
namespace {

using Json = nlohmann::json;

// The contains test must come first, since operator[] on a const JSON object is undefined for a
// missing key. The result refers into `object`.
const Json& Member(const Json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) throw std::runtime_error(where + ": missing \"" + name + "\"");
  return object[name];
}

std::string Text(const Json& object, const char* name, const std::string& where, bool required = true) {
  // For an optional member, null counts as absent; another type that is not a string still throws
  // below.
  if (!required && (!object.is_object() || !object.contains(name) || object[name].is_null())) return {};
  const Json& value = Member(object, name, where);
  if (!value.is_string()) throw std::runtime_error(where + "." + name + ": expected a text");
  return value.get<std::string>();
}

}  // namespace

LanguageFontSettings LanguageFontSettings::FromJson(const Json& document) {
  LanguageFontSettings settings;
  // Being required, this also rejects a document that is not an object before the look-ups below
  // index it.
  settings.font = Text(document, "font", "LanguageFontSettings");
  if (document.contains("fontSizeMultiplier")) {
    if (!document["fontSizeMultiplier"].is_number()) throw std::runtime_error("LanguageFontSettings.fontSizeMultiplier: expected a number");
    settings.fontSizeMultiplier = document["fontSizeMultiplier"].get<float>();
  }
  if (document.contains("variants")) {
    const Json& variants = document["variants"];
    if (!variants.is_array()) throw std::runtime_error("LanguageFontSettings.variants: expected a list");
    for (std::size_t i = 0; i < variants.size(); ++i) {
      const std::string where = "LanguageFontSettings.variants[" + std::to_string(i) + "]";
      const Json& type = Member(variants[i], "type", where);
      // The range matches the enumerators' numbers, so the cast below gives a named variant.
      if (!type.is_number_integer() || type.get<int>() < 0 || type.get<int>() > 3) throw std::runtime_error(where + ".type: expected 0 to 3");
      settings.variants.push_back({static_cast<LanguageFontVariantType>(type.get<int>()), Text(variants[i], "material", where)});
    }
  }
  return settings;
}

bool LanguageFontSettings::UpdateFont(engine::Text& text, const LanguageFontSettings& settings, LanguageFontVariantType variant,
                                      float currentSizeMultiplier) {
  const LanguageFontVariantSettings* found = nullptr;
  for (const auto& v : settings.variants) {
    if (v.type == variant) {
      found = &v;
      break;
    }
  }
  // Leaves before the first write, which is what keeps the text unchanged when the variant is
  // missing.
  if (found == nullptr) return false;
  if (text.font != settings.font) text.font = settings.font;
  text.sharedMaterial = found->material;
  // The old scaling is taken out before the new one goes in, or repeated updates would compound. A
  // size of 36 applied at 1.2 goes back to 30, and a new multiplier of 1.5 makes it 45. The guards
  // skip a multiplier of 0, which stands for no scaling and could not be divided by.
  if (currentSizeMultiplier > 0) {
    text.fontSize /= currentSizeMultiplier;
    text.fontSizeMin /= currentSizeMultiplier;
    text.fontSizeMax /= currentSizeMultiplier;
  }
  if (settings.fontSizeMultiplier > 0) {
    text.fontSize *= settings.fontSizeMultiplier;
    text.fontSizeMin *= settings.fontSizeMultiplier;
    text.fontSizeMax *= settings.fontSizeMultiplier;
  }
  return true;
}

// The division happens on each call, even when face and material already match, so revert once per
// applied multiplier: at 1.5, a size of 45 returns to 30, but a second call would make it 20.
void LanguageFontSettings::RevertFont(engine::Text& text, const std::string& font, const std::string& material, float currentSizeMultiplier) {
  if (text.font != font) text.font = font;
  if (text.sharedMaterial != material) text.sharedMaterial = material;
  if (currentSizeMultiplier > 0) {
    text.fontSize /= currentSizeMultiplier;
    text.fontSizeMin /= currentSizeMultiplier;
    text.fontSizeMax /= currentSizeMultiplier;
  }
}

LanguagesSettings LanguagesSettings::FromJson(const Json& document) {
  LanguagesSettings settings;
  const Json& languages = Member(document, "languages", "LanguagesSettings");
  if (!languages.is_array()) throw std::runtime_error("LanguagesSettings.languages: expected a list");
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const std::string where = "LanguagesSettings.languages[" + std::to_string(i) + "]";
    LanguageSettings entry;
    entry.code = Text(languages[i], "code", where);
    entry.fontSettingsRef = Text(languages[i], "fontSettingsRef", where, false);
    settings.languages.push_back(std::move(entry));
  }
  return settings;
}

LanguagesSettings& LanguagesSettings::Instance() {
  static LanguagesSettings instance = [] {
    // Caught inside the initialiser so that a failure still completes it: the empty list is kept
    // and the load is not tried again. An exception leaving it would make the next call start
    // over.
    try {
      const auto resource = BuiltInResources::Find("LanguagesSettings");
      if (!resource) throw std::runtime_error("no built-in resource \"LanguagesSettings\"");
      return FromJson(Json::parse(*resource));
    } catch (const std::exception& e) {
      engine::Logger::LogError(std::string("LanguagesSettings: ") + e.what());
      return LanguagesSettings{};
    }
  }();
  return instance;
}

// The pointer aims into `languages`, so the list must not grow or shrink while a caller holds it.
LanguageSettings* LanguagesSettings::GetLanguageSettings(const std::string& code) {
  if (languages.empty()) return nullptr;
  if (!code.empty()) {
    for (auto& l : languages) {
      if (l.code == code) return &l;
    }
  }
  // The fallback makes the order of the list matter: its first entry serves unknown codes.
  return &languages.front();
}

}  // namespace client
