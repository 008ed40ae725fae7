/*
 * Checks the component that keeps a text element in step with the current language: its string,
 * font, material and sizes. Each test builds a label, lets a frame pass so that the component
 * becomes active, and then switches languages; the switch reaches the component through a monitor
 * that holds the observers. The authored look has to come back exactly whenever a language has no
 * usable font settings. The languages are a small made-up list that replaces the shared one, which
 * the base fixture restores at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "client/localization/LocalizedText.h"
#include "tests/client/localization/LocalizationFixture.h"

namespace {

using client::LanguageFontSettings;
using client::LanguageFontVariantType;
using client::LanguageSettings;
using client::Localization;
using client::LocalizedText;
using localizationtest::LocalizationFixture;

// Three languages: "big" with a 1.2 multiplier, "plain" without font settings, and "flatonly"
// whose font settings lack the Default variant.
class LocalizedTextTests : public LocalizationFixture {
 protected:
  void SetUp() override {
    auto big = std::make_shared<LanguageFontSettings>();
    big->font = "DejaVuSerif";
    big->fontSizeMultiplier = 1.2f;
    big->variants = {{LanguageFontVariantType::Default, "Serif Shadow"}, {LanguageFontVariantType::Flat, "Serif Flat"}};
    // A copy of "big", so it has the same font and the same 1.2 multiplier. The missing Default
    // variant is the one difference, and thus the sole reason for the fallback.
    auto flatOnly = std::make_shared<LanguageFontSettings>(*big);
    flatOnly->variants = {{LanguageFontVariantType::Flat, "Serif Flat"}};
    client::LanguagesSettings::Instance().languages = {
        LanguageSettings{"big", "", big}, LanguageSettings{"plain", "", nullptr}, LanguageSettings{"flatonly", "", flatOnly}};
    // Makes Init start in the language without font settings, so that the first size check sees
    // the authored values.
    backend::SaveGameManager::SetLanguage(std::string("plain"));
  }
  // A rich text with authored sizes 20 / 10 / 40, face DejaVuSans and material "Authored".
  LocalizedText* MakeText(const std::string& key) {
    // The text element is added before the localised component, and the key is set before a frame
    // runs. The caller has to Step before the component acts on either.
    auto* o = engine.CreateObject("Label");
    text = o->AddComponent<engine::Text>();
    text->SetText("authored");
    text->fontSize = 20;
    text->fontSizeMin = 10;
    text->fontSizeMax = 40;
    text->sharedMaterial = "Authored";
    auto* localized = o->AddComponent<LocalizedText>();
    localized->key = key;
    return localized;
  }
  // Looks at the text made last by MakeText. The comparison allows for float rounding, as 1.2 has
  // no exact float form.
  void ExpectSizes(float size, float min, float max, const char* why) {
    EXPECT_FLOAT_EQ(text->fontSize, size) << why;
    EXPECT_FLOAT_EQ(text->fontSizeMin, min) << why;
    EXPECT_FLOAT_EQ(text->fontSizeMax, max) << why;
  }
  // Owned by its engine object; null until MakeText is called and no longer usable once that
  // object is destroyed.
  engine::Text* text = nullptr;
};

TEST_F(LocalizedTextTests, AMultiplierAppliesOnceAndRevertsOnceToTheAuthoredSizes) {
  Run(Localization::Init(false));
  auto* localized = MakeText("");
  Step();
  ExpectSizes(20, 10, 40, "a language without font settings leaves the sizes");
  EXPECT_EQ(text->GetText(), "authored") << "an empty key keeps the authored text";

  Run(Localization::SwitchLanguage("big"));
  ExpectSizes(24, 12, 48, "the multiplier of 1.2 applies");
  EXPECT_EQ(text->font, "DejaVuSerif");
  EXPECT_EQ(text->sharedMaterial, "Serif Shadow");
  EXPECT_FLOAT_EQ(localized->FontSizeMultiplier(), 1.2f);
  // Applying the factor a second time would give 24 * 1.2 = 28.8.
  Run(Localization::SwitchLanguage("big"));
  ExpectSizes(24, 12, 48, "switching to the same language does not compound");

  // One division brings 24 / 1.2 back to 20; another would give about 16.7. The two refreshes
  // further down check that this does not happen.
  Run(Localization::SwitchLanguage("plain"));
  ExpectSizes(20, 10, 40, "the revert divides once");
  EXPECT_EQ(text->font, "DejaVuSans");
  EXPECT_EQ(text->sharedMaterial, "Authored");
  localized->RefreshText();
  localized->RefreshText();
  ExpectSizes(20, 10, 40, "later reverts leave the sizes");
}

TEST_F(LocalizedTextTests, AMissingVariantFallsBackToTheDefaultFont) {
  Run(Localization::Init(false));
  MakeText("");
  Step();
  // Goes through "big" first, so that there is a changed font, material and size to revert.
  Run(Localization::SwitchLanguage("big"));
  Run(Localization::SwitchLanguage("flatonly"));
  ExpectSizes(20, 10, 40, "the sizes return to their authored values");
  EXPECT_EQ(text->font, "DejaVuSans");
  EXPECT_EQ(text->sharedMaterial, "Authored");
}

TEST_F(LocalizedTextTests, TheKeyFollowsASwitchUntilSetTextDropsIt) {
  UseProjectContent();
  // The "plain" saved in SetUp would win over the system language, so it is removed to let English
  // lead to en_US.
  backend::SaveGameManager::ClearSaveGame();
  engine.GetDevice().language = "English";
  client::LanguagesSettings::Instance().languages = {LanguageSettings{"en_US", "", nullptr}, LanguageSettings{"es", "", nullptr}};
  Run(Localization::Init(false));
  auto* localized = MakeText("BUTTON_RETRY");
  EXPECT_EQ(text->GetText(), "authored") << "nothing shows before the first active frame";
  Step();
  EXPECT_EQ(text->GetText(), "Retry");
  Run(Localization::SwitchLanguage("es"));
  EXPECT_EQ(text->GetText(), "Reintentar");

  // Setting a literal text clears the key, which is why the next switch leaves it alone.
  client::TextExtensionMethods::SetLocalizedText(*text, "literal");
  EXPECT_TRUE(localized->key.empty());
  Run(Localization::SwitchLanguage("en_US"));
  EXPECT_EQ(text->GetText(), "literal");
  // The new key is shown at once, without waiting for a frame or a switch.
  client::TextExtensionMethods::SetLocalizedKey(*text, "BUTTON_OK");
  EXPECT_EQ(text->GetText(), "OK");

  // A destroyed text leaves the monitor: the next switch does not reach it.
  engine.Destroy(text->Owner());
  Step();
  EXPECT_TRUE(client::LocalizationMonitor::Instance()->localizationObservers.empty());
  // The component is gone by now, so an observer still listed would be called through a dangling
  // pointer.
  Run(Localization::SwitchLanguage("es"));
}

TEST_F(LocalizedTextTests, WithoutATextElementRefreshAndSetTextDoNothing) {
  Run(Localization::Init(false));
  auto* o = engine.CreateObject("Bare");
  auto* localized = o->AddComponent<LocalizedText>();
  localized->key = "BUTTON_OK";
  Step();
  localized->SetText("x");
  localized->SetKey("BUTTON_RETRY");
  Run(Localization::SwitchLanguage("big"));
  // "big" would set 1.2 if there were a text element to apply it to, so the 0 shows that nothing
  // was applied.
  EXPECT_EQ(localized->FontSizeMultiplier(), 0);
  // A plain text (no rich text) never changes font.
  auto* plain = engine.CreateObject("Plain");
  auto* t = plain->AddComponent<engine::Text>();
  t->richText = false;
  plain->AddComponent<LocalizedText>();
  Step();
  EXPECT_EQ(t->font, "DejaVuSans");
  // No size was set here, so 24 is the element's own starting size and not 20 * 1.2; with the
  // multiplier of "big" it would be 28.8.
  EXPECT_FLOAT_EQ(t->fontSize, 24);
}

}  // namespace
