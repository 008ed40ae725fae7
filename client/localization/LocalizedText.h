#pragma once

#include <string>

#include "client/localization/LanguageSettings.h"
#include "client/localization/LocalizationMonitor.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// A text element made of copies that must show the same text and font (a shadowed text).
// The localised-text companion writes through it when one is set.
class ShadowedTextElement : public engine::Component {
 public:
  virtual void SetText(const std::string& text) = 0;
  // False when the settings lack the variant; the companion then reverts.
  virtual bool UpdateFont(const LanguageFontSettings& fontSettings, LanguageFontVariantType variant) = 0;
  virtual void RevertFont() = 0;
};

// Shows its key's text in the current language on the text element of its object and applies
// the language's font; follows every language change.
class LocalizedText : public engine::Component, public LocalizationObserver {
 public:
  // Empty leaves the element's text alone (the font still applies).
  std::string key;
  LanguageFontVariantType variant = LanguageFontVariantType::Default;
  engine::Ref<ShadowedTextElement> dropShadowText;

  [[nodiscard]] float FontSizeMultiplier() const { return fontSizeMultiplier_; }
  // Finds the element: a plain text (no rich text), else a rich text.
  void Initialize();
  void SetKey(const std::string& newKey);
  // Shows a literal text and drops the key, so language changes leave it. The shadowed copy is
  // not written.
  void SetText(const std::string& text);
  void SetDropShadowText(ShadowedTextElement* view) { dropShadowText = view; }
  void OnLocalizationChanged() override { RefreshText(); }
  void RefreshText();

  [[nodiscard]] engine::Text* PlainText() const { return text_.Get(); }
  [[nodiscard]] engine::Text* RichText() const { return textPro_.Get(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SaveDefaultFont();
  engine::Ref<engine::Text> text_;
  engine::Ref<engine::Text> textPro_;
  engine::Ref<LocalizationMonitor> monitor_;
  bool initialized_ = false;
  bool hasDefaultFont_ = false;
  std::string defaultFont_;
  std::string defaultMaterial_;
  float fontSizeMultiplier_ = 0;
};

namespace TextExtensionMethods {
// Through the element's localised text when it has one (which then drops its key).
void SetLocalizedText(engine::Text& element, const std::string& text);
// Sets the key of the element's localised text and refreshes it; an element without one is
// left alone with an error logged.
void SetLocalizedKey(engine::Text& element, const std::string& key);
}  // namespace TextExtensionMethods

// Adds the localisation components to the engine's component registry; safe to call again.
void RegisterLocalizationComponents();

}  // namespace client
