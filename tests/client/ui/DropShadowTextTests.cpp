/*
 * Checks that a main text and its helper copies stay in step when text, colour, size, material or
 * language font changes. Calls on the DropShadowText element write to the main text and on to the
 * helpers, while direct edits of the main text reach them only through a later sync. The language
 * tests go through Localization, which reaches the element by way of its LocalizedText companion.
 * Material colours live in a global library keyed by name, so they are checked there and not on
 * the texts.
 */
#include <gtest/gtest.h>

#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/Material.h"
#include "tests/client/localization/LocalizationFixture.h"

namespace {

using client::DropShadowText;
using client::LanguageFontSettings;
using client::LanguageFontVariantType;
using client::LanguageSettings;
using client::Localization;

// A main text with two helper children, built as a document would: sizes 20 / 10 / 40.
class DropShadowTextTests : public localizationtest::LocalizationFixture {
 protected:
  // The object stays inactive until the main text and both helpers are wired, so activation finds
  // the element complete. Component types are registered before anything is created.
  void SetUp() override {
    client::RegisterUiComponents();
    auto* o = engine.CreateObject("Label");
    o->SetActive(false);
    main = o->AddComponent<engine::Text>();
    main->fontSize = 20;
    main->fontSizeMin = 10;
    main->fontSizeMax = 40;
    main->sharedMaterial = "Main";
    localized = o->AddComponent<client::LocalizedText>();
    shadow = o->AddComponent<DropShadowText>();
    shadow->_text = main;
    for (const char* name : {"Outline", "Shadow"}) {
      auto* h = o->CreateChild(name);
      // A non-zero offset makes it visible that the element moves its helpers back to the origin.
      h->localPosition = {3, -3, 0};
      auto* t = h->AddComponent<engine::Text>();
      t->sharedMaterial = std::string("Helper") + name;
      t->color = {0, 0, 0, 0.5f};
      helpers.push_back(t);
      shadow->_helperText.push_back(t);
    }
    o->SetActive(true);
  }
  // The material library is global and outlives the fixture, so colours set by one test would
  // otherwise leak into the next.
  void TearDown() override { engine::MaterialLibrary::Global().Clear(); }
  engine::Text* main = nullptr;
  client::LocalizedText* localized = nullptr;
  DropShadowText* shadow = nullptr;
  std::vector<engine::Text*> helpers;
};

TEST_F(DropShadowTextTests, TheCompanionWritesThroughTheElementAndHelpersFollow) {
  EXPECT_EQ(localized->dropShadowText.Get(), shadow) << "registered with its companion when created";
  Step();
  EXPECT_EQ(helpers[0]->Owner()->localPosition, (engine::Vector3{0, 0, 0})) << "helpers sit on the main text";
  shadow->SetText("Hello");
  for (auto* h : helpers) EXPECT_EQ(h->GetText(), "Hello");
  shadow->SetColor({1, 0, 0, 1});
  for (auto* h : helpers) EXPECT_EQ(h->color, (engine::Color{1, 0, 0, 1}));
  shadow->SetAlpha(0.25f);
  EXPECT_FLOAT_EQ(main->color.a, 0.25f);
  EXPECT_FLOAT_EQ(helpers[1]->color.a, 0.25f);
  shadow->SetWhiteColor();
  // White replaces red, green and blue only; the 0.25 set by SetAlpha survives.
  EXPECT_EQ(main->color, (engine::Color{1, 1, 1, 0.25f}));
}

TEST_F(DropShadowTextTests, HelpersTakeAChangedSizeInLateUpdateUnlessUpdateAlwaysIsSet) {
  Step();
  shadow->SetText("One");
  // The size changes after SetText, so whatever SetText copied by itself was still 20. The helpers
  // can get 30 only from the sync during Step.
  main->fontSize = 30;
  Step();
  EXPECT_FLOAT_EQ(helpers[0]->fontSize, 30) << "the change flag syncs them in the same frame";

  shadow->updateAlways = true;
  shadow->SetText("Two");
  // SetText has already synced at size 30 when the main text grows to 36, so the helpers stay at
  // 30 through the Step until ForceUpdate copies 36.
  main->fontSize = 36;
  Step();
  EXPECT_FLOAT_EQ(helpers[0]->fontSize, 30) << "with updateAlways only SetText and ForceUpdate sync";
  shadow->ForceUpdate();
  EXPECT_FLOAT_EQ(helpers[0]->fontSize, 36);
}

TEST_F(DropShadowTextTests, HelpersTurnedOffTwiceStayInvisibleAndKeepTheirOwnColour) {
  Step();
  shadow->TurnOffHelpers();
  shadow->TurnOffHelpers();
  shadow->TurnOnHelpers();
  EXPECT_FLOAT_EQ(helpers[0]->color.a, 0) << "the second TurnOffHelpers saved alpha 0";
  shadow->SetColor({0, 1, 0, 1});
  EXPECT_EQ(helpers[0]->color, (engine::Color{0, 1, 0, 1})) << "SetColor reaches the helpers, alpha included";
  shadow->TurnOffHelpers();
  // The helpers are green with alpha 0 at this point. A sync that still picked colours would turn
  // them blue and visible again.
  main->color = {0, 0, 1, 1};
  shadow->ForceUpdate();
  EXPECT_EQ(helpers[1]->color, (engine::Color{0, 1, 0, 0})) << "no colour pick while turned off";
}

TEST_F(DropShadowTextTests, MaterialColoursAreSharedAndCopiedToTheHelpers) {
  auto& library = engine::MaterialLibrary::Global();
  library.GetOrCreate("Main").SetColor("_OutlineColor", {1, 1, 0, 1});
  // Only the material named Main is changed here; the helper materials get the underlay and the
  // outline colour later, from SetHelperColors.
  shadow->ChangeUnderlayColor({0.5f, 0, 0, 1});
  EXPECT_EQ(library.Find("Main")->GetColor("_UnderlayColor"), (engine::Color{0.5f, 0, 0, 1}));
  shadow->SetHelperColors();
  for (const char* helper : {"HelperOutline", "HelperShadow"}) {
    EXPECT_EQ(library.Find(helper)->GetColor("_OutlineColor"), (engine::Color{1, 1, 0, 1}));
    EXPECT_EQ(library.Find(helper)->GetColor("_UnderlayColor"), (engine::Color{0.5f, 0, 0, 1}));
  }
}

TEST_F(DropShadowTextTests, ALanguageFontAppliesToAllCopiesAndRevertsOnce) {
  auto big = std::make_shared<LanguageFontSettings>();
  big->font = "DejaVuSerif";
  big->fontSizeMultiplier = 1.2f;
  big->variants = {{LanguageFontVariantType::Default, "Serif"}};
  // The plain language has no font settings, so switching to it takes the revert path instead of
  // applying another font.
  client::LanguagesSettings::Instance().languages = {LanguageSettings{"big", "", big}, LanguageSettings{"plain", "", nullptr}};
  // The preference has to be stored before Init, which takes the starting language from it.
  preferences->SetString("Language", "big");
  Run(Localization::Init(false));
  Step();
  // 20 times the multiplier 1.2 gives 24.
  EXPECT_FLOAT_EQ(main->fontSize, 24);
  EXPECT_EQ(main->font, "DejaVuSerif");
  EXPECT_EQ(helpers[1]->sharedMaterial, "Serif");
  EXPECT_FLOAT_EQ(shadow->FontSizeMultiplier(), 1.2f);

  Run(Localization::SwitchLanguage("plain"));
  EXPECT_FLOAT_EQ(main->fontSize, 20);
  EXPECT_FLOAT_EQ(main->fontSizeMax, 40);
  EXPECT_EQ(main->sharedMaterial, "Main");
  EXPECT_EQ(helpers[0]->sharedMaterial, "HelperOutline") << "helpers revert to the first helper's defaults";
  shadow->RevertFont();
  // Undoing the multiplier again would shrink the size to 20 / 1.2, about 16.7.
  EXPECT_FLOAT_EQ(main->fontSize, 20) << "a second revert changes no size";

  // A variant the settings lack changes nothing and the companion reverts.
  localized->variant = LanguageFontVariantType::Username;
  Run(Localization::SwitchLanguage("big"));
  // The settings list only a Default variant, so a Username lookup returns false and leaves both
  // font and size alone.
  EXPECT_FALSE(shadow->UpdateFont(*big, LanguageFontVariantType::Username));
  EXPECT_EQ(main->font, "DejaVuSans");
  EXPECT_FLOAT_EQ(main->fontSize, 20);
}

TEST_F(DropShadowTextTests, AnElementWithoutHelpersActsOnTheMainTextAlone) {
  auto* o = engine.CreateObject("Lone");
  auto* t = o->AddComponent<engine::Text>();
  auto* lone = o->AddComponent<DropShadowText>();
  lone->_text = t;
  Step();
  lone->SetText("alone");
  lone->SetColor({0, 0, 1, 1});
  lone->SetAlpha(0.5f);
  Step();
  EXPECT_EQ(t->GetText(), "alone");
  // SetColor wrote alpha 1 and SetAlpha then lowered it to 0.5 without touching the blue.
  EXPECT_EQ(t->color, (engine::Color{0, 0, 1, 0.5f}));
}

}  // namespace
