/*
 * Builds a bar of three linked tabs under a swipe area and checks the ways to change tab: by tap,
 * by index, by tab object and by swipe. Selecting a tab shows its content and hides the others,
 * changes the background sprites and raises the click event, which the fixture records as indexes.
 * Only selection by index updates currentTabIndex, so the tests read the selected tab separately
 * from it. The last two tests cover a toggle button with a moving label, and tabs whose content is
 * a view that a frontend opens and closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/UIFrontend.h"
#include "client/ui/Tabs.h"
#include "client/ui/TestUIScene.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::TabsView;
using client::TabView;

// Three tabs in a row along the bottom, each with a content panel and a background, neighbours
// left and right; a swipe area over the content.
class TabsTests : public uitest::WidgetFixture {
 protected:
  // The bar is inactive until tabs, neighbours, swipe and callbacks are all in place. Activation
  // and one Step then select the default tab, and the record is cleared so that each test starts
  // with an empty list.
  void SetUp() override {
    engine::SceneObject* barObject = Box("Bar", {270, 480}, {540, 960});
    barObject->SetActive(false);
    engine::SceneObject* swipeArea = Box("SwipeArea", {0, 60}, {540, 700}, barObject);
    auto* swipe = swipeArea->AddComponent<client::Swipe>();
    swipe->_swipeContainer = swipeArea;
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Tab" + std::to_string(i);
      engine::Button* button = ButtonBox(name, {-180.0f + 180 * i, -420}, {170, 100}, barObject);
      auto* tab = button->Owner()->AddComponent<TabView>();
      tab->button = button;
      tab->background = button->Owner()->GetComponent<engine::Image>();
      tab->background->sprite = "tab_off";
      tab->selectedImage = "tab_on";
      tab->unselectedImage = "tab_off";
      tab->content = Box("Content" + std::to_string(i), {0, 60}, {500, 600}, barObject);
      tabs.push_back(tab);
    }
    // Neighbours are linked in a second loop because a tab's right neighbour does not exist yet
    // while the first loop runs.
    for (int i = 0; i < 3; ++i) {
      if (i > 0) tabs[i]->_leftTab = tabs[i - 1];
      if (i < 2) tabs[i]->_rightTab = tabs[i + 1];
    }
    bar = barObject->AddComponent<TabsView>();
    for (TabView* t : tabs) bar->tabs.emplace_back(t);
    bar->setDefaultTab = true;
    bar->swipe = swipe;
    // The flag is read at each call, so a test can switch the tutorial on after the bar has been
    // set up.
    bar->tutorialActive = [this] { return tutorial; };
    bar->EventOnTabClick.Connect({nullptr, {}, [this](TabView* t) { clicked.push_back(bar->IndexOf(t)); }});
    barObject->SetActive(true);
    Step();
    clicked.clear();
  }
  // Gives the active flag of each tab's content in bar order; exactly one true means that a single
  // panel is on show.
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (const TabView* t : tabs) out.push_back(t->content->ActiveSelf());
    return out;
  }
  int Selected() const { return bar->IndexOf(bar->SelectedTab()); }

  TabsView* bar = nullptr;
  std::vector<TabView*> tabs;
  std::vector<int> clicked;
  bool tutorial = false;
};

TEST_F(TabsTests, TheDefaultTabIsSelectedAndAClickShowsItsTabWithoutRecordingAnIndex) {
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  driver.Tap("Canvas/Bar/Tab2");
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(tabs[2]->background->sprite, "tab_on");
  EXPECT_EQ(tabs[0]->background->sprite, "tab_off");
  // The tap selected tab 2, yet the index still holds the default tab's 0; the SelectTab(1)
  // further down does record its index.
  EXPECT_EQ(bar->currentTabIndex, 0) << "a click leaves the index";
  driver.Tap("Canvas/Bar/Tab2");
  EXPECT_EQ(clicked, (std::vector<int>{2, 2})) << "reselecting shows the tab again and raises the event again";
  EXPECT_TRUE(tabs[2]->IsSelected());
  bar->SelectTab(1);
  EXPECT_EQ(bar->currentTabIndex, 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(TabsTests, IndexesOutsideTheBarAndTabsNotInItChangeNothing) {
  // Starting from 2 and not from the default 0 makes a fallback to the first tab visible.
  bar->SelectTab(2);
  clicked.clear();
  // These are the nearest values on either side of the valid range 0 to 2.
  for (int index : {-1, 3}) {
    bar->SelectTab(index);
    EXPECT_EQ(bar->currentTabIndex, 2) << index;
    EXPECT_EQ(Selected(), 2) << index;
  }
  TabView* stranger = Box("Stranger", {}, {10, 10})->AddComponent<TabView>();
  bar->SelectTab(*stranger);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(TabsTests, ATabWithoutABackgroundSpriteKeepsItsLookButItsContentStillFollows) {
  tabs[1]->background->sprite.clear();
  driver.Tap("Canvas/Bar/Tab1");
  EXPECT_TRUE(tabs[1]->background->sprite.empty());
  // IsSelected goes by the background sprite, so without one it answers false even while the tab's
  // content is on show.
  EXPECT_FALSE(tabs[1]->IsSelected());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

// from and to are tab positions. The finger and the bar go opposite ways: a negative dx leads to a
// higher position.
struct SwipeCase {
  const char* why;
  int from;
  float dx;  // finger movement: right is positive
  int to;
};

TEST_F(TabsTests, SwipesMoveToANeighbourUnlessForbiddenOrThereIsNone) {
  // The flag concerns leaving the middle tab for its left neighbour. It does not stop the tab from
  // being entered, as the row from 2 to 1 shows.
  tabs[1]->_preventLeftSwipe = true;
  const SwipeCase cases[] = {
      {"a stroke to the left opens the tab on the right", 0, -120, 1},
      {"a stroke to the right opens the tab on the left", 2, 120, 1},
      {"leaving to the left is forbidden on the middle tab", 1, 120, 1},
      {"leaving to the right is allowed there", 1, -120, 2},
      {"the last tab has no right neighbour", 2, -120, 2},
      {"the first tab has no left neighbour", 0, 120, 0},
  };
  for (const SwipeCase& c : cases) {
    bar->SelectTab(c.from);
    // 120 px in 4 frames is 30 a frame, so the swipe fires at 60 in the second frame, past the 50
    // px threshold.
    driver.Stroke(0, {{270, 500}, {270 + c.dx, 500}}, 4);
    EXPECT_EQ(Selected(), c.to) << c.why;
  }
  tutorial = true;
  // Selecting by index still works during the tutorial; the stroke after it would otherwise open
  // tab 1.
  bar->SelectTab(0);
  driver.Stroke(0, {{270, 500}, {150, 500}}, 4);
  EXPECT_EQ(Selected(), 0) << "swipes do nothing while the tutorial runs";
}

TEST_F(TabsTests, AToggleButtonMovesItsTextWhilePressedAndRaisesItsClick) {
  engine::Button* button = ButtonBox("Toggle", {270, 800}, {200, 80});
  auto* toggle = button->Owner()->AddComponent<client::TabToggleButton>();
  toggle->buttonImage = button->Owner()->GetComponent<engine::Image>();
  toggle->pressedImage = "toggle_on";
  toggle->defaultImage = "toggle_off";
  toggle->buttonText = Label("Label", button->Owner());
  toggle->startPosition = {0, 0, 0};
  toggle->moveTextOffsetOnPressed = {0, -6, 0};
  int clicks = 0;
  toggle->EventOnClick.Connect({nullptr, {}, [&](client::TabToggleButton*) { ++clicks; }});
  Step();
  driver.Tap("Canvas/Toggle");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(toggle->buttonImage->sprite, "toggle_on");
  // The label's place is the start position plus the offset, (0, 0, 0) + (0, -6, 0). A full tap
  // leaves the button looking pressed, and only OnRelease puts sprite and label back.
  EXPECT_EQ(toggle->buttonText->Owner()->localPosition, (engine::Vector3{0, -6, 0}));
  toggle->OnRelease();
  EXPECT_EQ(toggle->buttonImage->sprite, "toggle_off");
  EXPECT_EQ(toggle->buttonText->Owner()->localPosition, (engine::Vector3{0, 0, 0}));
}

// A main-menu tab view that records how it opens and closes.
class RecordingTab : public client::TabUIView {
 public:
  // Must be set before the view opens or closes, since the overrides write to it without a check.
  std::vector<std::string>* log = nullptr;

 protected:
  void OnOpen() override { log->push_back(Name() + " open"); }
  // The overload with an index runs when another tab's view was open before; the one without runs
  // when there was none.
  void OnOpen(int previousTabIndex) override { log->push_back(Name() + " open from " + std::to_string(previousTabIndex)); }
  void OnClosed(int nextTabIndex) override { log->push_back(Name() + " slides towards " + std::to_string(nextTabIndex)); }
};

TEST_F(TabsTests, TabViewsOpenAndCloseThroughTheirFrontendTowardsTheNextTabsIndex) {
  engine::SceneObject* menu = engine.CreateObject("Menu");
  menu->SetActive(false);
  auto* scene = menu->AddComponent<client::TestUIScene>();
  engine::SceneObject* frontendObject = engine.CreateObject("Frontend", menu);
  auto* frontend = frontendObject->AddComponent<client::UIFrontend>();
  std::vector<std::string> log;
  std::vector<RecordingTab*> views;
  for (int i = 0; i < 2; ++i) {
    auto* view = engine.CreateObject(i == 0 ? "Shop" : "Deck", frontendObject)->AddComponent<RecordingTab>();
    // The indexes 3 and 4 differ from the bar positions 0 and 1, so the log shows that views are
    // told the buttonIndex and not the position.
    view->buttonIndex = i + 3;
    view->log = &log;
    views.push_back(view);
  }
  menu->SetActive(true);
  auto handle = engine.Routines().Start(scene, scene->Initialize());
  // Initialize runs as a routine over several frames; the limit of 10 keeps a routine that never
  // ends from hanging the test.
  for (int i = 0; i < 10 && handle.IsRunning(); ++i) Step();
  // Both views must be registered with the frontend before the tabs can open them, so the test
  // stops here if they are not.
  ASSERT_EQ(frontend->RegisteredViews().size(), 2u);
  tabs[0]->contentView = views[0];
  tabs[1]->contentView = views[1];
  bar->SelectTab(0);
  bar->SelectTab(1);
  // The repeated selection adds no line to the log but still raises the click event, hence the
  // second 1 in the clicked list.
  bar->SelectTab(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Shop open", "Shop slides towards 4", "Deck open from 3"}))
      << "a tab with a view opens and closes it through the frontend; the open view is not opened twice";
  EXPECT_EQ(clicked, (std::vector<int>{0, 1, 1}));
  EXPECT_TRUE(tabs[0]->content->ActiveSelf()) << "with a view, the content object is left as it was (shown by the default tab)";
}

}  // namespace
