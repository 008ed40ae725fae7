#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/ui/Swipe.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::FooterMenu;
using client::metagame::MainMenuHost;
using client::metagame::MainMenuPopUp;
using client::metagame::MetagameEvents;
using client::metagame::MetagameUI;

// A menu as the main scene authors it: the content group, a footer with its content and tab
// strip (carrying the swipe), and the player-name block. Frames are 0.1 s and the
// rearrangement takes 0.3 s.
class MainMenuTests : public enginetest::EngineFixture {
 protected:
  static constexpr double Frame = 0.1;

  void SetUp() override {
    Step(Frame);
    root = engine.CreateObject("Menu");
    root->SetActive(false);
    blocker = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* footerObject = root->CreateChild("Footer");
    footer = footerObject->AddComponent<FooterMenu>();
    footer->canvasGroup = footerObject->AddComponent<engine::CanvasGroup>();
    footer->content = footerObject->CreateChild("Content");
    tabs = footerObject->AddComponent<client::TabsView>();
    swipe = footerObject->AddComponent<client::Swipe>();
    tabs->swipe = swipe;
    footer->_tabsView = tabs;
    name = root->CreateChild("PlayerName");
    menu = root->AddComponent<MetagameUI>();
    menu->blockerGroup = blocker;
    menu->footer = footer;
    menu->playerName = name;
    menu->footerVisiblePosition = {0, 0, 0};
    menu->footerHiddenPosition = {0, -300, 0};
    menu->playerNameVisiblePos = {0, 500, 0};
    menu->playerNameHiddenPos = {0, 800, 0};
    menu->timeToShow = 0.3f;
    root->SetActive(true);
    menu->Initialize();
    MetagameEvents::Instance()->EventMainMenuShow.Connect({nullptr, {}, [this] { shows.push_back(menu->GetIsMainMenuReady()); }});
    Step(Frame);
    swipe->swipeActive = true;
  }
  void Finish() { Steps(6, Frame); }
  MainMenuPopUp* PopUp(bool modifiesSwipe, bool hideFooter) {
    auto* popUp = engine.CreateObject("PopUp")->AddComponent<MainMenuPopUp>();
    popUp->modifiesSwipe = modifiesSwipe;
    popUp->hideFooter = hideFooter;
    return popUp;
  }

  engine::SceneObject* root = nullptr;
  engine::CanvasGroup* blocker = nullptr;
  FooterMenu* footer = nullptr;
  client::TabsView* tabs = nullptr;
  client::Swipe* swipe = nullptr;
  engine::SceneObject* name = nullptr;
  MetagameUI* menu = nullptr;
  // The ready flag at each EventMainMenuShow.
  std::vector<bool> shows;
};

TEST_F(MainMenuTests, InputIsBlockedFromCreationUntilActivation) {
  EXPECT_EQ(&MainMenuHost::Current(), static_cast<MainMenuHost*>(menu));
  EXPECT_EQ(MetagameUI::Instance(), menu);
  EXPECT_FALSE(blocker->interactable);
  EXPECT_FALSE(blocker->blocksRaycasts);
  MetagameEvents::Instance()->EventMainMenuActivated.Emit();
  EXPECT_TRUE(blocker->interactable);
  EXPECT_TRUE(blocker->blocksRaycasts);
  menu->BlockInteractions();
  EXPECT_FALSE(blocker->interactable);
  menu->EnableInteractions();
  EXPECT_TRUE(blocker->interactable);
}

TEST_F(MainMenuTests, HideThenShowAnimatesToEachEndAndRaisesShowOnce) {
  EXPECT_TRUE(footer->IsVisible);
  EXPECT_TRUE(menu->GetIsMainMenuReady());
  menu->HideHudMenues();
  EXPECT_FALSE(menu->GetIsMainMenuReady());
  Step(Frame);
  EXPECT_LT(footer->content->localPosition.y, 0);
  EXPECT_GT(footer->content->localPosition.y, -300);
  Finish();
  EXPECT_FALSE(menu->IsRearranging());
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, -300);
  EXPECT_FLOAT_EQ(name->localPosition.y, 800);
  EXPECT_FLOAT_EQ(footer->canvasGroup->alpha, 0);
  EXPECT_FALSE(swipe->swipeActive);
  EXPECT_TRUE(shows.empty());

  menu->ShowFooterMenu();
  EXPECT_FLOAT_EQ(footer->canvasGroup->alpha, 1);
  Finish();
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, 0);
  EXPECT_FLOAT_EQ(name->localPosition.y, 500);
  EXPECT_TRUE(swipe->swipeActive);
  EXPECT_EQ(shows, std::vector<bool>{true});
}

TEST_F(MainMenuTests, RepeatedCallsAndInterruptedShows) {
  // Showing a visible footer does nothing.
  menu->ShowFooterMenu();
  EXPECT_FALSE(menu->IsRearranging());
  Finish();
  EXPECT_TRUE(shows.empty());
  // Hiding while a show runs stops it: no show event, not ready.
  menu->HideHudMenues();
  Finish();
  menu->HideHudMenues();
  EXPECT_FALSE(menu->IsRearranging());
  menu->ShowFooterMenu();
  Step(Frame);
  menu->HideHudMenues();
  Finish();
  EXPECT_TRUE(shows.empty());
  EXPECT_FALSE(menu->GetIsMainMenuReady());
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, -300);
}

TEST_F(MainMenuTests, ZeroDurationSnapsToTheEnd) {
  menu->timeToShow = 0;
  menu->HideHudMenues();
  Step(Frame);
  EXPECT_FALSE(menu->IsRearranging());
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, -300);
}

TEST_F(MainMenuTests, PopUpFlagsDecideSwipeAndFooter) {
  struct Case {
    bool modifiesSwipe;
    bool hideFooter;
    bool swipeWhileOpen;
    bool footerWhileOpen;
  };
  auto* hub = MetagameEvents::Instance();
  for (const Case& c : {Case{false, false, true, true}, Case{true, false, false, true}, Case{false, true, false, false}, Case{true, true, false, false}}) {
    MainMenuPopUp* popUp = PopUp(c.modifiesSwipe, c.hideFooter);
    hub->EventMainMenuPopupOpen.Emit(popUp);
    Finish();
    EXPECT_EQ(swipe->swipeActive, c.swipeWhileOpen) << c.modifiesSwipe << c.hideFooter;
    EXPECT_EQ(footer->IsVisible, c.footerWhileOpen);
    hub->EventMainMenuPopupClose.Emit(popUp);
    Finish();
    EXPECT_TRUE(swipe->swipeActive);
    EXPECT_TRUE(footer->IsVisible);
    EXPECT_FLOAT_EQ(footer->content->localPosition.y, 0);
  }
}

TEST_F(MainMenuTests, NestedPopUpsShowTheFooterOnTheFirstClose) {
  auto* hub = MetagameEvents::Instance();
  MainMenuPopUp* outer = PopUp(false, true);
  MainMenuPopUp* inner = PopUp(false, true);
  hub->EventMainMenuPopupOpen.Emit(outer);
  hub->EventMainMenuPopupOpen.Emit(inner);
  Finish();
  hub->EventMainMenuPopupClose.Emit(inner);
  Finish();
  EXPECT_TRUE(footer->IsVisible);
  EXPECT_EQ(shows.size(), 1u);
  hub->EventMainMenuPopupClose.Emit(outer);
  Finish();
  EXPECT_EQ(shows.size(), 1u);
}

TEST_F(MainMenuTests, DeinitializeStopsListeningAndDestructionReleasesTheHost) {
  menu->Deinitialize();
  MetagameEvents::Instance()->EventSummonRiftPopUpOpening.Emit();
  EXPECT_TRUE(footer->IsVisible);
  engine.Destroy(root);
  Step(Frame);
  EXPECT_NE(&MainMenuHost::Current(), static_cast<MainMenuHost*>(menu));
  EXPECT_EQ(MetagameUI::Instance(), nullptr);
}

TEST_F(MainMenuTests, InstantFooterSetsEverythingAtOnce) {
  menu->ShowFooterInstantly(false);
  EXPECT_FALSE(footer->IsVisible);
  EXPECT_FALSE(footer->canvasGroup->blocksRaycasts);
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, -300);
  EXPECT_FALSE(menu->GetIsMainMenuReady());
  menu->ShowFooterInstantly(true);
  EXPECT_TRUE(footer->canvasGroup->interactable);
  EXPECT_FLOAT_EQ(footer->content->localPosition.y, 0);
  EXPECT_TRUE(menu->GetIsMainMenuReady());
  EXPECT_EQ(MetagameUI::MaxLevelCard(), 8);
}

}  // namespace
