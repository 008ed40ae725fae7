/*
 * Checks the overlays that cover the game: loading, slow connection, disconnection and the choice
 * between two saves. Each test makes its view from the fixture, calls its show and hide methods
 * directly and compares the view's own state with what the scene has active. The animation tests
 * read the animator's time to tell a repeated Show from a restart. The chooser tests run tables of
 * trophies and XP through one view, so later rows also show that nothing is left over from earlier
 * ones.
 */
#include <gtest/gtest.h>

#include "client/ui/Overlays.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::PlayerSwitchAccountView;
using Color = client::GenericMessageView::GenericButtonColor;
using uitest::UiFixture;

class OverlayTests : public UiFixture {
 protected:
  void SetUp() override { UseLanguage("en_US"); }
};

TEST_F(OverlayTests, TheLoadingOverlayShowsAndHidesOnce) {
  auto* view = Make<client::GenericLoadingView>("GenericLoadingView");
  Step();
  EXPECT_FALSE(view->IsVisible());
  view->Hide();
  EXPECT_FALSE(view->IsVisible()) << "hiding a hidden overlay changes nothing";
  view->Show();
  Step();
  auto* animator = view->GetComponent<engine::Animator>();
  // Taken after a Step, so the animation has already moved; a restart would set the time back and
  // fail the comparison.
  const float shownFor = animator->NormalizedTime();
  view->Show();
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), shownFor) << "a second Show does not restart the animation";
  EXPECT_TRUE(driver.IsActive("Game/GenericLoadingView/Box/Text"));
  view->Hide();
  // This overlay counts as visible throughout its hide animation, unlike the slow connection hint,
  // whose flag drops when Hide is called.
  EXPECT_TRUE(view->IsVisible()) << "visible until the hide animation ends";
  Settle();
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(driver.IsActive("Game/GenericLoadingView/Box/Text"));
}

// The first half covers a plain show and hide. The second sets the force flag, which shows the
// hint without a call to Show and makes Hide have no effect until the flag is cleared.
TEST_F(OverlayTests, TheSlowConnectionHintShowsOnceAndAForcedShowSurvivesHide) {
  auto* view = Make<client::GenericSlowConnectionView>("GenericSlowConnectionView");
  Step();
  auto* animator = view->GetComponent<engine::Animator>();
  view->Show();
  Step();
  const float shownFor = animator->NormalizedTime();
  view->Show();
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), shownFor);
  view->Hide();
  EXPECT_FALSE(view->IsVisible()) << "the flag drops as soon as hiding starts";
  Settle();

  view->SetForceShow(true);
  EXPECT_TRUE(view->IsVisible());
  view->Hide();
  Settle();
  EXPECT_TRUE(view->IsVisible());
  EXPECT_TRUE(driver.IsActive("Game/GenericSlowConnectionView"));
  view->SetForceShow(false);
  Settle();
  EXPECT_TRUE(view->IsVisible()) << "clearing the flag alone does not hide";
  // With the flag cleared, the hint needs a fresh Hide; the one refused earlier is not made up
  // for.
  view->Hide();
  Settle();
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(driver.IsActive("Game/GenericSlowConnectionView"));
}

// Follows the overlay from Initialize, which leaves it hidden and inactive, through both signs to
// a press on Reconnect. The signs exclude each other, and the canvas group decides whether touches
// reach the game below.
TEST_F(OverlayTests, TheDisconnectOverlaySwitchesSignsAndBlocksTouchesWhileShown) {
  auto* view = Make<client::PlayerDisconnectedView>("PlayerDisconnectedView");
  view->Initialize();
  Step();
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(driver.IsActive("Game/PlayerDisconnectedView"));
  view->ShowDisconnectionSign();
  Step();
  EXPECT_TRUE(driver.IsActive("Game/PlayerDisconnectedView/ConnectionLost"));
  EXPECT_FALSE(driver.IsActive("Game/PlayerDisconnectedView/Reconnecting"));
  view->ShowReconnecting();
  Step();
  EXPECT_FALSE(driver.IsActive("Game/PlayerDisconnectedView/ConnectionLost"));
  EXPECT_TRUE(driver.IsActive("Game/PlayerDisconnectedView/Reconnecting"));
  auto* group = view->GetComponent<engine::CanvasGroup>();
  EXPECT_TRUE(group->blocksRaycasts && group->interactable);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  // Goes back to the first sign because the Reconnect button belongs to it and is inactive while
  // the other sign shows.
  view->ShowDisconnectionSign();
  Step();
  driver.Tap("Game/PlayerDisconnectedView/ConnectionLost/Reconnect");
  // Checked without a Step: the press hides the overlay and lets touches through again at once.
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(group->blocksRaycasts);
}

// The colours are those of the first button, which keeps the cloud save, and the second, which
// keeps the local one.
struct ChooserCase {
  const char* why;
  int trophiesRemote, xpRemote, trophiesLocal, xpLocal;
  Color first, second;
};

// Trophies decide first, and XP counts only when they tie: 120 against 100 wins in spite of 10 XP
// against 500, while 100 against 100 goes to the side with 90 XP over 40.
TEST_F(OverlayTests, TheAccountChooserColoursTheSaveThatIsAhead) {
  auto* view = Make<PlayerSwitchAccountView>("PlayerSwitchAccountView");
  Step();
  const ChooserCase cases[] = {
      {"equal trophies and XP", 100, 50, 100, 50, Color::Yellow, Color::Yellow},
      {"more cloud trophies outweigh less cloud XP", 120, 10, 100, 500, Color::Green, Color::Red},
      {"a tie on trophies goes by XP", 100, 40, 100, 90, Color::Red, Color::Green},
      {"more local trophies", 90, 900, 100, 0, Color::Red, Color::Green},
  };
  for (const auto& c : cases) {
    // Blue is passed for every button, so the yellow, green and red expected below can come only
    // from the comparison. Mind the order of the numbers: XP, level and trophies here, but
    // trophies first in the table.
    view->ShowView("SWITCH_ACCOUNT_TITLE", "SWITCH_ACCOUNT_DESCRIPTION", "CLOUD_SAVE_TITLE", "LOCAL_SAVE_TITLE", c.xpRemote, 2,
                   c.trophiesRemote, c.xpLocal, 2, c.trophiesLocal, "BUTTON_KEEP_CLOUD", "BUTTON_KEEP_LOCAL", nullptr, nullptr, true,
                   Color::Blue, Color::Blue, Color::Blue, true, nullptr, false, "", 0);
    EXPECT_EQ(view->OkButtonColor(), c.first) << c.why;
    EXPECT_EQ(view->CancelButtonColor(), c.second) << c.why;
  }
  Step();
  EXPECT_FALSE(driver.IsActive("Game/PlayerSwitchAccountView/Content/Close")) << "closes only by its buttons";
  // The scene still shows the last row, whose cloud save has 90 trophies.
  EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Cloud/Trophies"), "90");
  // A confirm step on the first button and a commit on the second restore the recorded colour.
  driver.Tap("Game/PlayerSwitchAccountView/Content/OkButton");
  driver.Tap("Game/PlayerSwitchAccountView/Content/CancelButton");
  driver.Tap("Game/PlayerSwitchAccountView/Content/CancelButton");
  // In the last row the cloud save is behind, so its button was recorded as red. Restoring the
  // colour passed to ShowView would give blue.
  EXPECT_EQ(driver.Require("Game/PlayerSwitchAccountView/Content/OkButton").GetComponent<engine::Image>()->sprite, "ButtonRed");
}

// The road lists pairs of a level and the total XP at which it starts. The haveRoad flag keeps an
// empty road apart from one that is absent from the cache.
struct XpCase {
  const char* why;
  std::vector<std::pair<std::int32_t, std::int32_t>> road;
  bool haveRoad;
  int xp, level;
  const char* text;
  float bar;
};

// At level 2 with 130 XP the progress is 130 - 100 = 30 and the span 250 - 100 = 150, so the bar
// stands at 0.2. Level 3 has no successor and uses its own 250 as the span: 50/250. The bar stops
// at 1 while the text still says 300/150.
TEST_F(OverlayTests, XpProgressIsTheXpIntoTheLevelOverItsSpan) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> road = {{1, 0}, {2, 100}, {3, 250}};
  const XpCase cases[] = {
      {"inside a level", road, true, 130, 2, "30/150", 0.2f},
      {"the last level spans its own requirement", road, true, 300, 3, "50/250", 0.2f},
      {"below the first level", {{2, 100}, {3, 250}}, true, 40, 1, "40/100", 0.4f},
      {"a span of 0 divides nothing", {{1, 0}}, true, 20, 1, "20/0", 0.0f},
      {"an empty road", {}, true, 20, 1, "20/0", 0.0f},
      {"no road at all", {}, false, 20, 1, "20/0", 0.0f},
      {"beyond the span the bar is full", road, true, 400, 2, "300/150", 1.0f},
  };
  auto* view = Make<PlayerSwitchAccountView>("PlayerSwitchAccountView");
  Step();
  for (const auto& c : cases) {
    if (c.haveRoad) {
      InstallXpRoad(c.road);
    } else {
      // The cache is shared between rows, so the previous road has to be taken out or this row
      // would measure against it.
      backend::DataManagerBase::Cache().RemoveData<backend::RoadData>();
    }
    // The true selects the local save's panel, which is the one read below.
    view->UpdateXpProgress(c.xp, c.level, true);
    EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Local/Progress"), c.text) << c.why;
    EXPECT_FLOAT_EQ(driver.Require("Game/PlayerSwitchAccountView/Content/Local/BarBack/Fill").localScale.x, c.bar) << c.why;
  }
}

}  // namespace
