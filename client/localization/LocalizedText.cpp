/*
 * Keeps a text element, and a shadowed copy if one is set, showing the text and font that the
 * current language gives for a key. Awake finds the element, Start registers with the monitor and
 * refreshes, and later key or language changes go through RefreshText again. That method writes
 * the text first, then applies the language's font or puts the default back.
 */
#include "client/localization/LocalizedText.h"

#include "client/localization/Localization.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"

namespace client {

void LocalizedText::Awake() {
  if (!initialized_) Initialize();
}

void LocalizedText::Initialize() {
  engine::Text* element = GetComponent<engine::Text>();
  // At most one of the two references is set. A missing element takes the else branch and leaves
  // both null, so a refresh then needs a shadowed copy to have any effect.
  if (element != nullptr && !element->richText) {
    text_ = element;
  } else {
    textPro_ = element;
  }
  initialized_ = true;
}

void LocalizedText::Start() {
  LocalizationMonitor* monitor = LocalizationMonitor::Instance();
  // Kept so that OnDestroy can unregister without calling Instance(), which could create a new
  // monitor during teardown.
  monitor_ = monitor;
  monitor->Register(this);
  RefreshText();
}

void LocalizedText::OnDestroy() {
  if (LocalizationMonitor* monitor = monitor_.Get()) monitor->Unregister(this);
}

void LocalizedText::SetKey(const std::string& newKey) {
  key = newKey;
  RefreshText();
}

void LocalizedText::SetText(const std::string& literal) {
  key.clear();
  if (engine::Text* plain = text_.Get()) {
    plain->SetText(literal);
  } else if (engine::Text* rich = textPro_.Get()) {
    rich->SetText(literal);
  }
}

void LocalizedText::SaveDefaultFont() {
  engine::Text* rich = textPro_.Get();
  // Only the first call records. Later the element may already carry a language font, which would
  // then be mistaken for the default.
  if (hasDefaultFont_ || rich == nullptr) return;
  defaultFont_ = rich->font;
  defaultMaterial_ = rich->sharedMaterial;
  hasDefaultFont_ = true;
}

void LocalizedText::RefreshText() {
  // Not initialised yet, or no element on the object: nothing to show on.
  if (!initialized_) return;
  engine::Text* plain = text_.Get();
  engine::Text* rich = textPro_.Get();
  ShadowedTextElement* shadow = dropShadowText.Get();
  if (plain == nullptr && rich == nullptr && shadow == nullptr) return;
  if (!key.empty()) {
    const std::string shown = Localization::GetLocalizedString(key);
    if (plain != nullptr) {
      plain->SetText(shown);
    } else if (rich != nullptr) {
      rich->SetText(shown);
    }
    if (shadow != nullptr) shadow->SetText(shown);
  }
  const LanguageSettings* settings = Localization::GetSettings();
  if (settings != nullptr && settings->fontSettings) {
    if (shadow != nullptr) {
      // With a shadowed copy set, the element's own font is left alone here; a false result falls
      // through to the revert below.
      if (shadow->UpdateFont(*settings->fontSettings, variant)) return;
    } else if (rich != nullptr) {
      SaveDefaultFont();
      if (LanguageFontSettings::UpdateFont(*rich, *settings->fontSettings, variant, fontSizeMultiplier_)) {
        // Stored only after a successful update, so the next update or revert is given the
        // multiplier that belongs to the font in place.
        fontSizeMultiplier_ = settings->fontSettings->fontSizeMultiplier;
        return;
      }
    }
  }
  if (shadow != nullptr) {
    shadow->RevertFont();
    return;
  }
  // Without a saved default no language font was tried on this element, so there is nothing to
  // undo.
  if (rich != nullptr && hasDefaultFont_) {
    LanguageFontSettings::RevertFont(*rich, defaultFont_, defaultMaterial_, fontSizeMultiplier_);
    fontSizeMultiplier_ = 0;
  }
}

void TextExtensionMethods::SetLocalizedText(engine::Text& element, const std::string& text) {
  if (auto* localized = element.GetComponent<LocalizedText>()) {
    localized->SetText(text);
  } else {
    element.SetText(text);
  }
}

void TextExtensionMethods::SetLocalizedKey(engine::Text& element, const std::string& key) {
  auto* localized = element.GetComponent<LocalizedText>();
  if (localized == nullptr) {
    engine::Logger::LogError("SetLocalizedKey: '" + element.Name() + "' has no LocalizedText");
    return;
  }
  localized->SetKey(key);
}

void RegisterLocalizationComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // This one name stands for both types: once it is found, the monitor is taken as registered too.
  if (r.Find("LocalizedText") != nullptr) return;
  r.Register<LocalizedText>("LocalizedText")
      .Field("key", &LocalizedText::key)
      .Field("variant", &LocalizedText::variant)
      .Field("dropShadowText", &LocalizedText::dropShadowText);
  r.Register<LocalizationMonitor>("LocalizationMonitor");
}

}  // namespace client
