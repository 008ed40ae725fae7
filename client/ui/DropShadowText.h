#pragma once

#include <string>
#include <vector>

#include "client/localization/LocalizedText.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// The standard text element: a main text and helper copies drawn behind it (shadows,
// outlines). Code writes only here; the helpers follow the main text's content and layout.
class DropShadowText : public ShadowedTextElement {
 public:
  engine::Ref<engine::Text> _text;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Color _unselectedColor{1, 1, 1, 1};
  std::vector<engine::Ref<engine::Text>> _helperText;
  // The helpers are not children of the main text: they take its world position.
  bool helperOutsideText = false;
  // Helpers follow only through SetText, ConfigureHelperTexts, ForceUpdate and the start step.
  bool updateAlways = false;
  engine::Ref<LocalizedText> localizedText;
  float originalAlpha = 1;
  bool preventColorPick = false;

  void SetText(const std::string& text) override;
  [[nodiscard]] std::string GetText() const;
  void ConfigureHelperTexts();
  void ForceUpdate() { ConfigureHelperTexts(); }
  void SetAlignment(engine::TextAlignment alignment);
  void SetColor(engine::Color color);
  void SetAlpha(float alpha);
  [[nodiscard]] engine::Color GetColor() const;
  void SetUnselectedColor();
  void SetWhiteColor();
  void ShowText() { SetMainAlpha(1); }
  void HideText() { SetMainAlpha(0); }
  void SetMaterial(const std::string& material);
  [[nodiscard]] std::string GetMaterial() const;
  // Writes into the main text's shared material: every text sharing it changes.
  void ChangeUnderlayColor(engine::Color color);
  void SetGradient(const std::string& preset);
  // Copies the glow, outline, underlay and face colours of the main material into each helper's.
  void SetHelperColors();
  // Hides the helpers by alpha; one alpha is kept for all of them (the last helper's).
  void TurnOffHelpers();
  void TurnOnHelpers();
  void EnableCanvasGroup(bool on);
  bool UpdateFont(const LanguageFontSettings& fontSettings, LanguageFontVariantType variant) override;
  void RevertFont() override;

  [[nodiscard]] float FontSizeMultiplier() const { return fontSizeMultiplier_; }
  [[nodiscard]] engine::Text* MainText() const { return _text.Get(); }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void SyncHelper(engine::Text& helper);
  void SetMainAlpha(float alpha);
  bool hasDefaultFont_ = false;
  std::string defaultFont_, defaultMaterial_;
  bool hasDefaultHelperFont_ = false;
  std::string defaultHelperFont_, defaultHelperMaterial_;
  float fontSizeMultiplier_ = 0;
};

}  // namespace client
