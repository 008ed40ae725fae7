/*
 * Keeps a main text and the helper texts that form its shadow looking alike. The main text is the
 * source: SyncHelper copies its content and layout to a helper, at Start, on SetText, and in
 * LateUpdate when the main text reports a change. Some setters write to the helpers directly,
 * while others touch the main text alone. Font changes for a language remember the original fonts
 * first, so that RevertFont can restore them. The text references may be unset, and the methods
 * then skip that part or return an empty default.
 */
#include "client/ui/DropShadowText.h"

#include "platform/engine/Material.h"

namespace client {
namespace {
// The material colours SetHelperColors carries over from the main text's material; other
// properties of a helper's material stay as they are.
constexpr const char* HelperColorProperties[] = {"_GlowColor", "_OutlineColor", "_UnderlayColor", "_FaceColor"};
}

void DropShadowText::Awake() {
  engine::Text* main = _text.Get();
  if (main == nullptr) return;
  if (auto* companion = main->GetComponent<LocalizedText>()) {
    localizedText = companion;
    // The link is made in both directions, so the localized text can reach this component and its
    // helpers too.
    companion->SetDropShadowText(this);
  }
}

void DropShadowText::Start() { ConfigureHelperTexts(); }

void DropShadowText::LateUpdate() {
  if (_helperText.empty() || updateAlways) return;
  const engine::Text* main = _text.Get();
  // Copying is limited to frames in which the main text has changed, since a sync writes many
  // properties to every helper.
  if (main != nullptr && main->havePropertiesChanged) ConfigureHelperTexts();
}

// Needs a main text, which it dereferences unchecked; ConfigureHelperTexts makes that check before
// calling.
void DropShadowText::SyncHelper(engine::Text& helper) {
  const engine::Text& main = *_text.Get();
  helper.SetText(main.GetText());
  helper.fontSize = main.fontSize;
  // Skipped while the helpers are turned off, as the main colour would bring its alpha along and
  // make them visible again.
  if (!preventColorPick) helper.color = main.color;
  helper.alignment = main.alignment;
  helper.characterSpacing = main.characterSpacing;
  helper.lineSpacing = main.lineSpacing;
  helper.wordSpacing = main.wordSpacing;
  helper.paragraphSpacing = main.paragraphSpacing;
  helper.wordWrapping = main.wordWrapping;
  helper.overflowMode = main.overflowMode;
  helper.enableAutoSizing = main.enableAutoSizing;
  helper.fontSizeMin = main.fontSizeMin;
  helper.fontSizeMax = main.fontSizeMax;
  helper.margin = main.margin;
  helper.maxVisibleCharacters = main.maxVisibleCharacters;
  engine::SceneObject* h = helper.Owner();
  // An outside helper takes the main text's world position. Otherwise the helper is placed at its
  // parent's origin, and the pivots must match for the two texts to line up.
  if (helperOutsideText) {
    h->SetPosition(main.Owner()->Position());
  } else {
    h->localPosition = {0, 0, 0};
    h->rect.pivot = main.Owner()->rect.pivot;
  }
}

void DropShadowText::ConfigureHelperTexts() {
  if (!_text) return;
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) SyncHelper(*helper);
  }
}

void DropShadowText::SetText(const std::string& text) {
  if (engine::Text* main = _text.Get()) main->SetText(text);
  // Synced at once, so the shadow does not show the old text until the next LateUpdate.
  ConfigureHelperTexts();
}

std::string DropShadowText::GetText() const {
  const engine::Text* main = _text.Get();
  return main != nullptr ? main->GetText() : std::string();
}

// Changes the main text alone; helpers take the alignment over at their next sync.
void DropShadowText::SetAlignment(engine::TextAlignment alignment) {
  if (engine::Text* main = _text.Get()) main->alignment = alignment;
}

void DropShadowText::SetColor(engine::Color color) {
  if (engine::Text* main = _text.Get()) main->color = color;
  // Helpers are written here directly, without waiting for a sync to copy the colour.
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) helper->color = color;
  }
}

void DropShadowText::SetAlpha(float alpha) {
  if (engine::Text* main = _text.Get()) main->color.a = alpha;
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) helper->color.a = alpha;
  }
}

engine::Color DropShadowText::GetColor() const {
  const engine::Text* main = _text.Get();
  return main != nullptr ? main->color : engine::Color{};
}

void DropShadowText::SetUnselectedColor() {
  // The main text's present alpha is kept, so recolouring does not undo a fade. With an alpha of
  // 0.4, the new colour is shown at 0.4 whatever alpha _unselectedColor has.
  if (engine::Text* main = _text.Get()) main->color = {_unselectedColor.r, _unselectedColor.g, _unselectedColor.b, main->color.a};
}

void DropShadowText::SetWhiteColor() {
  if (engine::Text* main = _text.Get()) main->color = {1, 1, 1, main->color.a};
}

// Unlike SetAlpha, leaves the helpers alone, so text and shadow can fade separately.
void DropShadowText::SetMainAlpha(float alpha) {
  if (engine::Text* main = _text.Get()) main->color.a = alpha;
}

void DropShadowText::SetMaterial(const std::string& material) {
  engine::Text* main = _text.Get();
  if (main != nullptr && main->sharedMaterial != material) main->sharedMaterial = material;
}

std::string DropShadowText::GetMaterial() const {
  const engine::Text* main = _text.Get();
  return main != nullptr ? main->sharedMaterial : std::string();
}

void DropShadowText::ChangeUnderlayColor(engine::Color color) {
  engine::Text* main = _text.Get();
  if (main == nullptr || main->sharedMaterial.empty()) return;
  // Edits the library's material of that name, not a copy for this text, so other texts that use
  // the same material change as well.
  engine::MaterialLibrary::Global().GetOrCreate(main->sharedMaterial).SetColor("_UnderlayColor", color);
}

void DropShadowText::SetGradient(const std::string& preset) {
  if (engine::Text* main = _text.Get()) main->colorGradientPreset = preset;
}

void DropShadowText::SetHelperColors() {
  engine::Text* main = _text.Get();
  if (main == nullptr) return;
  auto& library = engine::MaterialLibrary::Global();
  const engine::Material* source = library.Find(main->sharedMaterial);
  // Find may come back with nothing, and without a source there are no colours to copy, so the
  // helpers' materials stay untouched.
  if (source == nullptr) return;
  for (auto& ref : _helperText) {
    engine::Text* helper = ref.Get();
    // A helper without a material name is passed over, since GetOrCreate would otherwise be asked
    // for a material with an empty name.
    if (helper == nullptr || helper->sharedMaterial.empty()) continue;
    engine::Material& target = library.GetOrCreate(helper->sharedMaterial);
    for (const char* property : HelperColorProperties) target.SetColor(property, source->GetColor(property));
  }
}

void DropShadowText::TurnOffHelpers() {
  // Raised together with the alpha change, because the next SyncHelper would otherwise overwrite
  // the zero alpha set below.
  preventColorPick = true;
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) {
      originalAlpha = helper->color.a;
      helper->color.a = 0;
    }
  }
}

void DropShadowText::TurnOnHelpers() {
  preventColorPick = false;
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) helper->color.a = originalAlpha;
  }
}

void DropShadowText::EnableCanvasGroup(bool on) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = on ? 1.0f : 0.0f;
}

bool DropShadowText::UpdateFont(const LanguageFontSettings& fontSettings, LanguageFontVariantType variant) {
  engine::Text* main = _text.Get();
  if (main == nullptr) return false;
  // The original font is captured once, before the first change. Without the flag a second
  // language switch would store the previous language's font as the default. An empty font is not
  // captured, so a later call tries again.
  if (!hasDefaultFont_ && !main->font.empty()) {
    defaultFont_ = main->font;
    defaultMaterial_ = main->sharedMaterial;
    hasDefaultFont_ = true;
  }
  // The first helper stands for the whole list: its font and material are what RevertFont gives to
  // every helper.
  engine::Text* first = _helperText.empty() ? nullptr : _helperText.front().Get();
  if (!hasDefaultHelperFont_ && first != nullptr && !first->font.empty()) {
    defaultHelperFont_ = first->font;
    defaultHelperMaterial_ = first->sharedMaterial;
    hasDefaultHelperFont_ = true;
  }
  const bool updated = LanguageFontSettings::UpdateFont(*main, fontSettings, variant, fontSizeMultiplier_);
  for (auto& ref : _helperText) {
    if (engine::Text* helper = ref.Get()) LanguageFontSettings::UpdateFont(*helper, fontSettings, variant, fontSizeMultiplier_);
  }
  // Stored after the helpers are done, because they need the multiplier in force before this call,
  // just as the main text did. The result likewise reports on the main text alone.
  if (updated) fontSizeMultiplier_ = fontSettings.fontSizeMultiplier;
  return updated;
}

void DropShadowText::RevertFont() {
  engine::Text* main = _text.Get();
  if (main != nullptr && hasDefaultFont_) LanguageFontSettings::RevertFont(*main, defaultFont_, defaultMaterial_, fontSizeMultiplier_);
  if (hasDefaultHelperFont_) {
    for (auto& ref : _helperText) {
      if (engine::Text* helper = ref.Get()) LanguageFontSettings::RevertFont(*helper, defaultHelperFont_, defaultHelperMaterial_, fontSizeMultiplier_);
    }
  }
  // Cleared last, as the reverts above still read it. The captured defaults stay, so a later
  // UpdateFont does not capture them again.
  fontSizeMultiplier_ = 0;
}

}  // namespace client
