#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/localization/LanguageSettings.h"
#include "client/localization/Locale.h"
#include "client/localization/LocalizationProvider.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Routine.h"

namespace client {

// Look-up of every shown text by key in the current language. Process-wide state, main thread
// only. The loading steps are routines the caller runs to their end.
class Localization {
 public:
  static constexpr const char* ContentLabel = "Localization";
  static constexpr const char* FallbackLocale = "en_US";

  // Where tables and font settings are downloaded from; without one the built-in tables serve
  // and font settings stay unloaded.
  static void UseContent(engine::ContentCatalog* catalog);

  // Loads every table under the label "Localization" (the built-in ones when it brings none),
  // configures the start-up locale, loads its font settings and notifies the observers. A second
  // run without forceReload does nothing.
  static engine::Routine Init(bool forceReload);
  // The saved language, else the system's, else "en_US": computed on first use and kept for
  // the life of the process, also across language switches.
  static const Locale& DefaultLocale();
  static void ConfigureLocale(const Locale& locale);
  static const Locale& GetCurrentLocale();
  // The text; the key itself when the table lacks it.
  static std::string GetLocalizedString(const std::string& key);
  static std::optional<std::string> GetLocalizedString(const std::string& key, const std::optional<std::string>& defaultValue);
  // Configures the code (not checked against the known locales: a code without a table shows
  // every key as itself), saves it as the chosen language, loads its font settings, notifies.
  static engine::Routine SwitchLanguage(std::string code);
  // The current language's settings, loading its font settings when they are not yet.
  static engine::Routine LoadSettings();
  // None before the first LoadSettings, or when no language is configured.
  static LanguageSettings* GetSettings();

  [[nodiscard]] static const std::vector<engine::TextAsset>& LoadedAssets();
  // Forgets every table, locale and setting, as at process start. For tests.
  static void Reset();

 private:
  static void InternalInit();
};

}  // namespace client
