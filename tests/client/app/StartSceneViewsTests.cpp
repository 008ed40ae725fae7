/*
 * Covers the start scene's player naming and its two pop-ups. The naming tests draw from
 * PlayerNameList with seeded generators, then pass such lists through NameNewPlayer and look at
 * the settings it leaves. The pop-up tests build each view by hand on an inactive object, wire its
 * fields, activate it and then drive it through button clicks and engine steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/app/AppComponents.h"
#include "client/app/StartScene.h"
#include "client/app/StartSceneViews.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Random.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::PlayerNameList;

TEST(PlayerNameListTests, DrawsEveryEntryButTheLast) {
  struct Case {
    std::vector<std::string> names;
    std::set<std::string> drawn;  // what 200 draws may give; empty: none at all
  };
  // The last entry is left out when there is more than one. Two names therefore give the first
  // each time, four names give the first three, and a single name is still drawn.
  const Case cases[] = {
      {{}, {}},
      {{"Solo"}, {"Solo"}},
      {{"First", "Second"}, {"First"}},
      {{"A", "B", "C", "Last"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    PlayerNameList list{c.names};
    // A fixed seed makes the 200 draws repeatable, so a missing candidate is a change in the code
    // and not bad luck.
    engine::Random random(7);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
      const auto name = list.GetRandomName(random);
      if (c.drawn.empty()) {
        EXPECT_FALSE(name.has_value());
      } else if (name) {
        seen.insert(*name);
      }
    }
    // Comparing whole sets checks both directions: no listed candidate is missing and no other
    // name was drawn.
    EXPECT_EQ(seen, c.drawn) << "every candidate comes up, the last never";
  }
}

TEST(PlayerNameListTests, APlayerWithoutANameIsNamedFromTheListOrPlayer) {
  using Load = std::function<std::optional<PlayerNameList>()>;
  struct Case {
    const char* why;
    std::optional<std::string> name;
    // Three kinds of missing list are told apart: an empty function, a function that returns no
    // list, and one that returns a list without names.
    Load load;
    bool changed;
    std::string expected;
  };
  // The lists hold two names because the last is not drawn, which leaves Ironwarden as the one
  // possible result whatever the seed.
  const Case cases[] = {
      {"named from the list", std::nullopt, [] { return PlayerNameList{{"Ironwarden", "Nightglass"}}; }, true, "Ironwarden"},
      {"an empty name counts as none", "", [] { return PlayerNameList{{"Ironwarden", "Nightglass"}}; }, true, "Ironwarden"},
      {"the list failed to load", std::nullopt, [] { return std::optional<PlayerNameList>(); }, true, "Player"},
      {"the list gives none", std::nullopt, [] { return PlayerNameList{}; }, true, "Player"},
      {"no list at all", std::nullopt, Load(), true, "Player"},
      {"a named player keeps the name", "Skyforge", [] { return PlayerNameList{{"Ironwarden", "Nightglass"}}; }, false, "Skyforge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    backend::UserSettingsData settings;
    settings.userName = c.name;
    engine::Random random(3);
    EXPECT_EQ(client::StartScene::NameNewPlayer(settings, c.load, random), c.changed);
    EXPECT_EQ(settings.userName.value_or(""), c.expected);
    // changeName follows the return value: set when a name was given, left false when the player
    // already had one.
    EXPECT_EQ(settings.changeName, c.changed);
  }
}

// Gives the pop-up tests a type of their own, so they are grouped under this name while using the
// engine fixture as it is.
class PopUpTests : public enginetest::EngineFixture {};

TEST_F(PopUpTests, AcceptRunsTheLatestCallbackAndTheLinksOpenInTheBrowser) {
  client::RegisterAppComponents();
  auto* root = engine.CreateObject("Terms");
  // The object stays inactive while its children are added, because the view binds its buttons
  // when it is created and the fields must be set by then.
  root->SetActive(false);
  auto* view = root->AddComponent<client::TermsAndConditionsView>();
  view->acceptButton = root->CreateChild("Accept")->AddComponent<engine::Button>();
  view->termsButton = root->CreateChild("Terms")->AddComponent<engine::Button>();
  view->privacyButton = root->CreateChild("Privacy")->AddComponent<engine::Button>();
  root->SetActive(true);  // created: the buttons are bound

  view->acceptButton->onClick.Invoke();  // nothing stored yet: nothing happens
  std::vector<std::string> accepted;
  view->Show([&] { accepted.push_back("first"); });
  // A second Show replaces the stored callback instead of adding to it, so one press of accept
  // records just "second".
  view->Show([&] { accepted.push_back("second"); });
  EXPECT_TRUE(view->IsShown());
  view->acceptButton->onClick.Invoke();
  EXPECT_EQ(accepted, std::vector<std::string>{"second"});
  EXPECT_TRUE(view->IsShown()) << "the pop-up does not close itself";

  // Emptied first so that the count below covers these two presses alone.
  engine.GetDevice().openedUrls.clear();
  view->termsButton->onClick.Invoke();
  view->privacyButton->onClick.Invoke();
  EXPECT_EQ(engine.GetDevice().openedUrls.size(), 2u);
}

TEST_F(PopUpTests, TheWelcomePopUpWaitsItsDelayInRealTimeThenShowsItsTextsUntilContinue) {
  client::RegisterAppComponents();
  auto* root = engine.CreateObject("Welcome");
  root->SetActive(false);
  auto* view = root->AddComponent<client::WelcomeBetaView>();
  auto text = [&](const char* name) {
    auto* object = root->CreateChild(name);
    auto* shadowed = object->AddComponent<client::DropShadowText>();
    shadowed->_text = object->AddComponent<engine::Text>();
    return shadowed;
  };
  view->titleText = text("Title");
  view->changeLogText = text("Log");
  auto* button = root->CreateChild("Continue")->AddComponent<engine::Button>();
  view->continueButton = button;
  view->scrollBar = root->CreateChild("Scroll")->AddComponent<engine::Slider>();
  view->delaySeconds = 2;
  root->SetActive(true);  // created: continue is bound
  engine.GetTime().SetTimeScale(0);  // the delay counts real time, not game time

  const auto handle = view->EnableWelcomeWindow();
  // One second is short of the delay of 2; the next step brings the total to 2.5 and the window
  // opens.
  Step(1.0);
  EXPECT_FALSE(view->IsShown());
  Step(1.5);
  EXPECT_TRUE(view->IsShown());
  // No language is loaded here, so the texts come back as their keys.
  EXPECT_EQ(view->titleText->GetText(), "WELCOME_SCREEN_TITLE_TEXT");
  EXPECT_EQ(view->changeLogText->GetText(), "WELCOME_SCREEN_LOG_TEXT");
  EXPECT_TRUE(handle.IsRunning());
  // OnScale moves the scroll bar to 1.
  view->OnScale();
  EXPECT_EQ(view->scrollBar->Value(), 1.0f);
  Step();
  EXPECT_TRUE(handle.IsRunning()) << "only continue ends it";
  button->onClick.Invoke();
  EXPECT_TRUE(view->IsShown()) << "continue only sets the flag";
  // The routine sees the flag on its next step, which is why the window is still shown straight
  // after the click.
  Step();
  EXPECT_FALSE(handle.IsRunning());
}

}  // namespace
