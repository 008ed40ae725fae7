/*
 * Tests the loading screen from its pure choices up to the running view. Static functions decide
 * which background fits, how far it is scaled and what the version text says, and are checked with
 * plain numbers. The fixture then shows and hides a real view, stepping until its fade is
 * complete, and looks at the scene, the catalog's hold count and the clipboard. Showing loads a
 * picture through the content catalog; hiding clears it and, depending on the scene, gives the
 * hold back.
 */
#include <gtest/gtest.h>

#include "client/ui/LoadingView.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::LoadingView;
using uitest::UiFixture;

// The chosen value is an index into aspects, or -1 when there is nothing to choose from.
struct AspectCase {
  const char* why;
  std::vector<float> aspects;
  float screen;
  int chosen;
};

TEST(LoadingViewChoiceTests, TheLastCandidateAtLeastAsTallAsTheScreenWins) {
  // Order matters because the last match wins, not the closest. For a 1.8 screen, 2.5, 2.0, 1.5
  // gives index 1, while 1.5, 2.0, 2.5 gives index 2 although 2.0 is nearer.
  const AspectCase cases[] = {
      {"descending order", {2.5f, 2.0f, 1.5f}, 1.8f, 1},
      {"ascending order", {1.5f, 2.0f, 2.5f}, 1.8f, 2},
      {"a screen taller than every candidate keeps the first", {2.5f, 2.0f, 1.5f}, 3.0f, 0},
      {"an equal aspect counts", {1.5f, 1.8f}, 1.8f, 1},
      {"no candidates", {}, 1.8f, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadingView::ChooseByAspect(c.aspects, c.screen), c.chosen) << c.why;
  // The scale is the larger aspect over the smaller: (2400 / 1080) / (1920 / 1080) = 1.25, and
  // swapping the two sizes gives the same. A zero size falls back to 1 instead of dividing by
  // zero.
  EXPECT_FLOAT_EQ(LoadingView::CoverScale(1080, 1920, 1080, 2400), 1.25f);
  EXPECT_FLOAT_EQ(LoadingView::CoverScale(1080, 2400, 1080, 1920), 1.25f);
  EXPECT_FLOAT_EQ(LoadingView::CoverScale(0, 1920, 1080, 2400), 1.0f);
  EXPECT_FLOAT_EQ(LoadingView::CoverScale(1080, 1920, 0, 0), 1.0f);
}

TEST(LoadingViewChoiceTests, TheVersionTextFromTheSettings) {
  client::VersionSettings settings;
  EXPECT_EQ(client::GameVersionView::VersionText(settings, "1.4.0"), "v1.4.0");
  settings.BuildNumber = "812";
  EXPECT_EQ(client::GameVersionView::VersionText(settings, "1.4.0"), "v1.4.0.812");
  settings.Environment = "-dev";
  EXPECT_EQ(client::GameVersionView::VersionText(settings, "1.4.0"), "v1.4.0.812-dev");
  settings.SpecialVersionName = "Beta";
  // A special name replaces the whole text, even though build number and environment are still
  // set.
  EXPECT_EQ(client::GameVersionView::VersionText(settings, "1.4.0"), "Beta");
  EXPECT_EQ(client::VersionSettings::ApplicationVersion(), "0.1.0");
}

class LoadingViewTests : public UiFixture {
 protected:
  // The catalog is assigned before the first Step and before any Show, which needs it to load the
  // background.
  void SetUp() override {
    UseLanguage("en_US");
    view = Make<LoadingView>("LoadingView");
    view->contentCatalog = catalog.get();
    Step();
  }
  void ShowFully() {
    view->Show();
    // The cap of 60 steps turns a fade that never completes into a failure instead of an endless
    // loop. The assertion leaves only this helper, so the calling test carries on after it fails.
    for (int i = 0; i < 60 && !view->FullyVisible(); ++i) Step();
    ASSERT_TRUE(view->FullyVisible());
  }
  LoadingView* view = nullptr;
};

TEST_F(LoadingViewTests, ShowingPicksTheBackgroundForTheScreenAndScalesItToCover) {
  EXPECT_EQ(view->state, LoadingView::EState::None);
  ShowFully();
  // 960 / 540 = 1.78: the candidates 2.2, 1.8 and 1.3 give the 1.8 picture, 1080 x 1920.
  auto& background = driver.Require("Game/LoadingView/Background");
  EXPECT_EQ(background.GetComponent<engine::Image>()->sprite, "LoadingPortrait");
  // Both aspects are 16:9, so the expected scale is 1 although the picture has twice the screen's
  // width and height; only the ratio of aspects counts.
  EXPECT_NEAR(background.localScale.x, (960.0f / 540.0f) / (1920.0f / 1080.0f), 1e-4);
  EXPECT_FLOAT_EQ(view->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_FALSE(driver.IsActive("Game/LoadingView/Version"));
  view->Hide();
  for (int i = 0; i < 60 && !view->FullyHidden(); ++i) Step();
  EXPECT_TRUE(view->FullyHidden());
  EXPECT_TRUE(background.GetComponent<engine::Image>()->sprite.empty());
  EXPECT_EQ(catalog->HoldCount("loading/portrait"), 0) << "outside the start scene the picture is released";
}

TEST_F(LoadingViewTests, AFailedBackgroundLoadLeavesTheImageEmptyAndTheViewShown) {
  // The single candidate, 2.0, is taller than the 1.78 screen and is therefore chosen, so the test
  // reaches the load and its failure.
  view->spritesByAspect = nlohmann::json::array({{{"aspect", 2.0}, {"spriteRef", "loading/missing"}}});
  ShowFully();
  EXPECT_TRUE(driver.Require("Game/LoadingView/Background").GetComponent<engine::Image>()->sprite.empty());
  EXPECT_FLOAT_EQ(driver.Require("Game/LoadingView/Background").localScale.x, 1);
  EXPECT_FLOAT_EQ(view->GetComponent<engine::CanvasGroup>()->alpha, 1);
  view->Hide();
  Settle();
  view->spritesByAspect = nlohmann::json::array();
  ShowFully();
  EXPECT_FLOAT_EQ(view->GetComponent<engine::CanvasGroup>()->alpha, 1) << "no candidates: the view still shows";
}

TEST_F(LoadingViewTests, TheProgressBarShowsForPartialPercentagesAndRoundsTiesToEven) {
  ShowFully();
  // This has to come first, while the bar is still hidden; after the 50 below it would already be
  // visible.
  view->SetProgressPercentage(100);
  EXPECT_FALSE(driver.IsActive("Game/LoadingView/Progress")) << "100 does not show a hidden bar";
  EXPECT_FLOAT_EQ(driver.Require("Game/LoadingView/Progress/Bar/Fill").localScale.x, 1) << "but sets the fill";
  view->SetProgressPercentage(0);
  EXPECT_FALSE(driver.IsActive("Game/LoadingView/Progress"));
  view->SetProgressPercentage(50);
  EXPECT_TRUE(driver.IsActive("Game/LoadingView/Progress"));
  struct {
    float value;
    // 12.5 and 0.5 go down to the even 12 and 0, 13.5 goes up to 14; 49.4 is no tie and rounds
    // normally.
    const char* shown;
  } rounding[] = {{12.5f, "12 %"}, {13.5f, "14 %"}, {49.4f, "49 %"}, {0.5f, "0 %"}};
  for (const auto& r : rounding) {
    view->SetProgressPercentage(r.value);
    EXPECT_EQ(driver.TextOf("Game/LoadingView/Progress/Percentage"), r.shown) << r.value;
  }
  view->ShowText("CONNECTING");
  Settle();
  EXPECT_FALSE(driver.IsActive("Game/LoadingView/Progress")) << "the status line replaces the bar";
  EXPECT_TRUE(driver.IsActive("Game/LoadingView/Status"));
}

TEST_F(LoadingViewTests, TheUserIdShowsOnlyWhenKnownAndCopiesWhatIsShown) {
  ShowFully();
  view->ShowUserId();
  EXPECT_FALSE(driver.IsActive("Game/LoadingView/UserId")) << "an unknown id leaves the view as it was";
  preferences->SetString("CachedUserId", "u-1234");
  view->ShowUserId();
  Step();
  EXPECT_EQ(driver.TextOf("Game/LoadingView/UserId"), "u-1234");
  // A different clipboard content beforehand proves that the tap did the copying.
  engine.GetDevice().clipboard = "something else";
  driver.Tap("Game/LoadingView/UserId/Copy");
  EXPECT_EQ(engine.GetDevice().clipboard, "u-1234");
  view->ShowVersion();
  EXPECT_EQ(driver.TextOf("Game/LoadingView/Version"), "v0.1.0");
}

}  // namespace

namespace {

TEST_F(LoadingViewTests, TheStartSceneKeepsItsBackgroundLoadedBetweenHideAndShow) {
  // An empty scene document is enough, since only the scene's name and its being loaded matter to
  // the view.
  engine::RegisterSceneDocument(engine.Scenes(), "StartScene", nlohmann::json{{"roots", nlohmann::json::array()}});
  auto load = engine.Scenes().LoadSceneAsync("StartScene", engine::LoadSceneMode::Single);
  Steps(3);
  ASSERT_TRUE(load->IsDone());
  ShowFully();
  view->Hide();
  for (int i = 0; i < 60 && !view->FullyHidden(); ++i) Step();
  ASSERT_TRUE(view->FullyHidden());
  // Hide still clears the sprite, but the catalog hold remains, so the count is 1 here where the
  // other scene gives 0.
  EXPECT_EQ(catalog->HoldCount("loading/portrait"), 1) << "not released in the start scene";
  EXPECT_TRUE(driver.Require("Game/LoadingView/Background").GetComponent<engine::Image>()->sprite.empty());
}

}  // namespace
