#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MetagameEvents.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::MainMenuPopUp;
using client::metagame::MetagameEvents;

// Notes its hooks.
class RecordingPopUp : public MainMenuPopUp {
 public:
  std::vector<std::string> hooks;

 protected:
  void BeforeShow() override { hooks.push_back("BeforeShow"); }
  void BeforeHide() override { hooks.push_back("BeforeHide"); }
  void OnOpened() override { hooks.push_back("OnOpened"); }
  void OnClosedPopUp() override { hooks.push_back("OnClosedPopUp"); }
};

// A pop-up as the menu authors one: created inactive with its group, content, dimming
// background and close button, shown later. Frames are 0.05 s: with the default 0.3 s open
// time each frame adds 1/6 to the open animation's time.
class PopUpTests : public enginetest::EngineFixture {
 protected:
  static constexpr double Frame = 0.05;

  void SetUp() override {
    Step(Frame);
    root = engine.CreateObject("PopUp");
    root->SetActive(false);
    group = root->AddComponent<engine::CanvasGroup>();
    content = root->CreateChild("Content");
    dim = root->CreateChild("Background")->AddComponent<engine::Image>();
    close = content->CreateChild("Close")->AddComponent<engine::Button>();
    popUp = root->AddComponent<RecordingPopUp>();
    popUp->canvasGroup = group;
    popUp->contentRect = content;
    popUp->background = dim;
    popUp->closeButton = close;
    auto* hub = MetagameEvents::Instance();
    hub->EventMainMenuPopupOpen.Connect({nullptr, {}, [this](MainMenuPopUp* p) { events.push_back(p == popUp ? "open" : "open other"); }});
    hub->EventMainMenuPopupClose.Connect({nullptr, {}, [this](MainMenuPopUp* p) { events.push_back(p == popUp ? "close" : "close other"); }});
    hub->EventMainMenuShow.Connect({nullptr, {}, [this] { events.push_back("menu shown"); }});
  }
  float CloseScale() const { return close->Owner()->localScale.x; }

  engine::SceneObject* root = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::SceneObject* content = nullptr;
  engine::Image* dim = nullptr;
  engine::Button* close = nullptr;
  RecordingPopUp* popUp = nullptr;
  std::vector<std::string> events;
};

TEST_F(PopUpTests, CreationLeavesItHiddenAndInertUntilShown) {
  root->SetActive(true);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_FALSE(popUp->IsVisible());
  EXPECT_TRUE(events.empty());
}

struct OpenCase {
  const char* why;
  bool fade;
  int frames;  // after Show; the animation's time is (frames + 1) / 6
  float rootAlpha;
  float backgroundAlpha;
};

class PopUpOpenTests : public PopUpTests, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PopUpOpenTests, RootAndBackgroundAlphaFollowTheOpenTime) {
  const OpenCase c = GetParam();
  popUp->fadeCanvasGroup = c.fade;
  popUp->Show();
  Steps(c.frames, Frame);
  EXPECT_NEAR(group->alpha, c.rootAlpha, 1e-4f);
  EXPECT_NEAR(dim->color.a, c.backgroundAlpha, 1e-4f);
  EXPECT_TRUE(group->interactable) << "interactable from Show on";
  EXPECT_TRUE(popUp->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(FadeOrNot, PopUpOpenTests,
                         ::testing::Values(OpenCase{"WithoutFadeFullAlphaFromTheFirstFrame", false, 0, 1.0f, 0.85f / 3},
                                           OpenCase{"FadeAtASixth", true, 0, 1.0f / 3, 0.85f / 3},
                                           OpenCase{"FadeAtAThird", true, 1, 2.0f / 3, 0.85f * 2 / 3},
                                           OpenCase{"FadeAndBackgroundCompleteAtHalfTheOpenTime", true, 2, 1.0f, 0.85f},
                                           OpenCase{"AndStayThere", true, 4, 1.0f, 0.85f}),
                         [](const auto& info) { return std::string(info.param.why); });

TEST_F(PopUpTests, TheOpenEndsAtTheEndScaleAndTheCloseButtonWaitsHalfTheOpenTimeInScaledTime) {
  popUp->Show();
  EXPECT_FLOAT_EQ(CloseScale(), 0);
  Steps(2, Frame);
  EXPECT_FLOAT_EQ(CloseScale(), 0) << "0.1 s of the 0.15 s wait";
  Steps(12, Frame);
  EXPECT_EQ(content->localScale, (engine::Vector3{1, 1, 1}));
  EXPECT_FLOAT_EQ(CloseScale(), 1);
  EXPECT_EQ(popUp->hooks, (std::vector<std::string>{"BeforeShow", "OnOpened"}));
  EXPECT_FALSE(popUp->IsOpening());

  popUp->Hide(true);
  engine.GetTime().SetTimeScale(0);
  popUp->Show();
  Steps(10, Frame);
  EXPECT_EQ(content->localScale, (engine::Vector3{1, 1, 1})) << "the content opens on unscaled time";
  EXPECT_FLOAT_EQ(CloseScale(), 0) << "while game time stands, the close button's wait does not end";
}

TEST_F(PopUpTests, ShowRaisesOpenEvenWhenVisibleShowImmediateRaisesNothingAndEveryHideRaisesClose) {
  popUp->Show();
  popUp->Show();
  popUp->ShowImmediate();
  popUp->Hide(true);
  popUp->Hide(true);
  popUp->Hide(false);
  EXPECT_EQ(events, (std::vector<std::string>{"open", "open", "close", "close", "close"}))
      << "a second hide raises close again, so nested pop-ups' first close gives the footer back";
}

TEST_F(PopUpTests, HideDuringShowStopsTheOpenAndEndsClosed) {
  popUp->Show();
  Step(Frame);
  popUp->Hide(false);
  EXPECT_FALSE(group->interactable);
  const float dimmed = dim->color.a;
  Steps(10, Frame);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(content->localScale, (engine::Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(CloseScale(), 0) << "the close button's animation went with the open";
  EXPECT_FALSE(group->interactable) << "the stopped open does not make it interactable again";
  EXPECT_FLOAT_EQ(dim->color.a, dimmed) << "the background keeps its alpha while closing";
  EXPECT_EQ(popUp->hooks, (std::vector<std::string>{"BeforeShow", "BeforeHide", "OnClosedPopUp"}));
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close"})) << "no menu-shown event comes from a pop-up";
  EXPECT_TRUE(root->ActiveSelf()) << "the object stays active";
}

TEST_F(PopUpTests, ShowDuringCloseStopsTheCloseAndEndsOpenAndVisible) {
  popUp->fadeCanvasGroup = true;
  popUp->ShowImmediate();
  popUp->Hide(false);
  Step(Frame);
  popUp->Show();
  Steps(10, Frame);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_EQ(content->localScale, (engine::Vector3{1, 1, 1}));
  EXPECT_TRUE(group->interactable);
  EXPECT_TRUE(popUp->IsVisible());
  EXPECT_EQ(popUp->hooks, (std::vector<std::string>{"BeforeHide", "BeforeShow", "OnOpened"}));
}

TEST_F(PopUpTests, TheCloseFadesOnUnscaledTimeAndAnImmediateHideSkipsTheClosedHook) {
  popUp->fadeCanvasGroup = true;
  popUp->ShowImmediate();
  EXPECT_FLOAT_EQ(dim->color.a, 0.85f);
  engine.GetTime().SetTimeScale(0);
  popUp->Hide(false);
  Step(Frame);
  EXPECT_GT(group->alpha, 0);
  EXPECT_LT(group->alpha, 1);
  Steps(5, Frame);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(popUp->hooks, (std::vector<std::string>{"BeforeHide", "OnClosedPopUp"}));
  popUp->hooks.clear();
  popUp->ShowImmediate();
  popUp->Hide(true);
  Steps(4, Frame);
  EXPECT_EQ(popUp->hooks, (std::vector<std::string>{"BeforeHide"}));
}

TEST_F(PopUpTests, ADurationOfZeroOrLessEndsTheAnimationAtOnce) {
  popUp->timeToOpen = 0;
  popUp->timeToClose = -1;
  popUp->fadeCanvasGroup = true;
  popUp->Show();
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_EQ(content->localScale, (engine::Vector3{1, 1, 1}));
  EXPECT_FLOAT_EQ(dim->color.a, 0.85f);
  EXPECT_EQ(popUp->hooks.back(), "OnOpened");
  Step(Frame);
  EXPECT_FLOAT_EQ(CloseScale(), 1);
  popUp->Hide(false);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(content->localScale, (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(popUp->hooks.back(), "OnClosedPopUp");
}

TEST_F(PopUpTests, TheCloseButtonClosesThePopUp) {
  popUp->ShowImmediate();
  close->onClick.Invoke();
  EXPECT_FALSE(popUp->IsVisible());
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

}  // namespace
