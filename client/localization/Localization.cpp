/*
 * Keeps the process-wide language state and runs the loading steps in order: tables, locale, font
 * settings, then the notification. Init does all of them, while SwitchLanguage reuses the loaded
 * tables and starts at the locale. Each configured locale gets a new provider over those tables,
 * and look-ups go through it. A look-up made before Init configures the default locale by itself.
 */
#include "client/backend/SaveGameManager.h"
#include "client/localization/Localization.h"

#include "client/localization/BuiltInResources.h"
#include "client/localization/LocalizationMonitor.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

// The provider is given a pointer to `assets` in this same object. `currentSettings` points into
// the list of LanguagesSettings::Instance and is not owned.
struct State {
  std::unique_ptr<LocalizationProvider> provider;
  std::optional<Locale> defaultLocale;
  std::vector<engine::TextAsset> assets;
  bool loaded = false;
  Locale currentLocale;
  LanguageSettings* currentSettings = nullptr;
  engine::ContentCatalog* content = nullptr;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Localization::UseContent(engine::ContentCatalog* catalog) { S().content = catalog; }

// The content catalogue is carried over, so UseContent need not be called again.
void Localization::Reset() {
  engine::ContentCatalog* content = S().content;
  S() = State{};
  S().content = content;
}

const std::vector<engine::TextAsset>& Localization::LoadedAssets() { return S().assets; }

engine::Routine Localization::Init(bool forceReload) {
  if (S().loaded && !forceReload) co_return;
  std::vector<engine::TextAsset> collected;
  if (S().content != nullptr) {
    auto load = S().content->LoadTextAssetsAsync(ContentLabel);
    while (!load->IsDone()) co_await engine::NextFrame{};
    if (load->status == engine::ContentOperation::Status::Succeeded) collected = load->texts;
    else engine::Logger::LogWarning("Localization: tables not loaded: " + load->error);
  }
  // Covers three cases alike: no catalogue, a failed download, and a download that brought no
  // tables.
  if (collected.empty()) {
    for (const auto& resource : BuiltInResources::InFolder("Localization")) collected.push_back({resource.name, std::string(resource.text)});
  }
  // The tables are in place before ConfigureLocale, so the new provider is made over the new ones.
  S().assets = std::move(collected);
  S().loaded = true;
  ConfigureLocale(DefaultLocale());
  co_await LoadSettings();
  // Comes last so that observers already find the new locale and its settings; a failed font load
  // only warns and does not prevent this.
  LocalizationMonitor::NotifyLocalizationChanged();
}

const Locale& Localization::DefaultLocale() {
  if (!S().defaultLocale) {
    // An empty saved language counts as none and falls through to the system's.
    if (auto saved = backend::SaveGameManager::GetLanguage(); saved && !saved->empty()) {
      S().defaultLocale = Locale(*saved);
    } else if (auto system = SystemLocale::GetSystemLocaleName()) {
      S().defaultLocale = Locale(*system);
    } else {
      S().defaultLocale = Locale(FallbackLocale);
    }
  }
  return *S().defaultLocale;
}

void Localization::ConfigureLocale(const Locale& locale) {
  S().currentLocale = locale;
  S().provider = std::make_unique<LocalizationProviderImpl>(locale, &S().assets);
}

void Localization::InternalInit() {
  // Tests the provider and not `loaded`, so a locale configured earlier is not overwritten by the
  // default.
  if (!S().provider) ConfigureLocale(DefaultLocale());
}

const Locale& Localization::GetCurrentLocale() {
  InternalInit();
  return S().currentLocale;
}

std::string Localization::GetLocalizedString(const std::string& key) {
  InternalInit();
  return S().provider->GetLocalizedString(key).value_or(key);
}

std::optional<std::string> Localization::GetLocalizedString(const std::string& key, const std::optional<std::string>& defaultValue) {
  InternalInit();
  return S().provider->GetLocalizedString(key, defaultValue);
}

// Takes the code by value because a routine can outlive the caller's argument while it is
// suspended.
engine::Routine Localization::SwitchLanguage(std::string code) {
  ConfigureLocale(Locale(code));
  backend::SaveGameManager::SetLanguage(code);
  co_await LoadSettings();
  LocalizationMonitor::NotifyLocalizationChanged();
}

engine::Routine Localization::LoadSettings() {
  LanguageSettings* settings = LanguagesSettings::Instance().GetLanguageSettings(S().currentLocale.GetLanguageCode());
  // Set before the early exits, so GetSettings gives the new language even while its font settings
  // are loading or after they failed.
  S().currentSettings = settings;
  // Settings loaded once stay on the language's entry and are reused when switching back; a failed
  // load leaves them absent, so the next call tries again.
  if (settings == nullptr || settings->fontSettingsRef.empty() || settings->fontSettings) co_return;
  if (S().content == nullptr) co_return;
  auto load = S().content->LoadAssetAsync(settings->fontSettingsRef);
  while (!load->IsDone()) co_await engine::NextFrame{};
  if (load->status != engine::ContentOperation::Status::Succeeded) {
    engine::Logger::LogWarning("Localization: font settings '" + settings->fontSettingsRef + "' not loaded: " + load->error);
    co_return;
  }
  try {
    settings->fontSettings = std::make_shared<LanguageFontSettings>(LanguageFontSettings::FromJson(load->asset));
  } catch (const std::exception& e) {
    engine::Logger::LogWarning("Localization: font settings '" + settings->fontSettingsRef + "' not read: " + e.what());
  }
}

LanguageSettings* Localization::GetSettings() { return S().currentSettings; }

}  // namespace client
