/*
 * Tests the sliding of footer tabs: which side a tab enters or leaves by, what its end state is,
 * and how covering views hide it. Tabs are opened and closed through the view manager or directly,
 * with the index of the other tab deciding the direction. Frames are then stepped and position,
 * alpha, particles and the shared swipe flag are read. The open and close events go into one log,
 * so their order can be checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TabUIView.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/Swipe.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::MetagameEvents;
using client::metagame::TabUIView;

// Stands in for the main-menu singleton: hands out the footer's swipe.
class Menu : public client::metagame::MainMenuHost {
 public:
  client::Swipe* swipe = nullptr;
  client::Swipe* GetSwipe() override { return swipe; }
};

// Three footer tabs, 400 wide, under one view manager; 0.3 s slides in 0.05 s frames.
class TabTests : public enginetest::EngineFixture {
 protected:
  // Ten frames make 0.5 s, comfortably past a 0.3 s slide; a single frame leaves the tab part of
  // the way.
  static constexpr double Frame = 0.05;

  void SetUp() override {
    Step(Frame);
    engine::SceneObject* root = engine.CreateObject("Menu");
    frontend = root->AddComponent<client::UIFrontend>();
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* o = root->CreateChild("Tab" + std::to_string(i));
      // The width sets how far a tab travels: 400 gives a right position of x = 400 and a left
      // position of x = -400.
      o->rect.sizeDelta = {400, 800};
      auto* tab = o->AddComponent<TabUIView>();
      tab->buttonIndex = i;
      tab->canvasGroup = o->AddComponent<engine::CanvasGroup>();
      tab->_particles.push_back(o->CreateChild("Sparks")->AddComponent<engine::ParticleSystem>());
      tab->EventOnOpen.Connect({nullptr, {}, [this, i] { log.push_back("open " + std::to_string(i)); }});
      tab->EventOnClosed.Connect({nullptr, {}, [this, i] { log.push_back("close " + std::to_string(i)); }});
      frontend->RegisterView(*tab, true);
      tabs.push_back(tab);
    }
    menu.swipe = engine.CreateObject("Swipe")->AddComponent<client::Swipe>();
    client::metagame::MainMenuHost::Set(&menu);
  }
  // The host pointer is global while menu is a member of the fixture, so it must be cleared before
  // the fixture is destroyed.
  void TearDown() override { client::metagame::MainMenuHost::Set(nullptr); }
  float X(int tab) const { return tabs[tab]->Owner()->localPosition.x; }
  float Alpha(int tab) const { return tabs[tab]->canvasGroup->alpha; }
  bool Playing(int tab) const { return tabs[tab]->_particles[0]->IsPlaying(); }

  client::UIFrontend* frontend = nullptr;
  std::vector<TabUIView*> tabs;
  std::vector<std::string> log;
  Menu menu;
};

TEST_F(TabTests, FromTab0ToTab2TheNewTabComesInFromTheRightAndTheOldGoesOutToTheLeft) {
  EXPECT_EQ(tabs[2]->rightPosition, (engine::Vector3{400, 0, 0}));
  EXPECT_EQ(tabs[2]->leftPosition, (engine::Vector3{-400, 0, 0}));
  frontend->OpenView(*tabs[0]);
  EXPECT_TRUE(Playing(0));
  // No finger is moving here, so the flag is raised by hand; the test then watches for the
  // slide-in to lower it.
  menu.swipe->SetIsSwiping(true);

  frontend->OpenView(*tabs[2]);
  // The 2 is the index of the tab taking over. It is higher than tab 0's own index, so tab 0
  // leaves to the left.
  frontend->CloseView(*tabs[0], 2);
  EXPECT_GT(X(2), 0) << "starts on the right";
  EXPECT_FLOAT_EQ(Alpha(2), 1);
  Step(Frame);
  EXPECT_LT(X(0), 0) << "leaves to the left";
  EXPECT_TRUE(menu.swipe->GetIsSwiping()) << "still sliding";
  Steps(10, Frame);
  EXPECT_EQ(X(2), 0);
  EXPECT_EQ(X(0), -400);
  EXPECT_FLOAT_EQ(Alpha(0), 0);
  EXPECT_FALSE(tabs[0]->canvasGroup->interactable);
  EXPECT_FLOAT_EQ(Alpha(2), 1);
  EXPECT_FALSE(menu.swipe->GetIsSwiping()) << "cleared when the new tab reached its place";
  EXPECT_TRUE(Playing(2));
  EXPECT_FALSE(Playing(0));
  // There is no "open 0": tab 0 was closed before a single frame ran, so its own opening never
  // completed.
  EXPECT_EQ(log, (std::vector<std::string>{"open 2", "close 0"}));
}

TEST_F(TabTests, ATabOpenedFromItsOwnIndexDoesNotMoveButStillEndsItsSlide) {
  menu.swipe->SetIsSwiping(true);
  // OpenTab_Internal is called without the view manager here, so the test activates the object
  // itself.
  tabs[1]->Owner()->SetActive(true);
  tabs[1]->OpenTab_Internal(1);
  std::vector<float> xs;
  // Eight frames are 0.4 s, so the samples cover the slide from its first position until after its
  // end.
  for (int i = 0; i < 8; ++i) {
    xs.push_back(X(1));
    Step(Frame);
  }
  EXPECT_EQ(xs, std::vector<float>(8, 0.0f));
  EXPECT_FALSE(menu.swipe->GetIsSwiping());
  tabs[1]->TabClose_Internal(1);
  Steps(10, Frame);
  EXPECT_EQ(X(1), 0);
  EXPECT_FLOAT_EQ(Alpha(1), 0) << "the slide-out ends hidden";
}

TEST_F(TabTests, ANewSlideStopsTheRunningOneAndStartsFromItsOwnStartPosition) {
  frontend->OpenView(*tabs[0]);
  menu.swipe->SetIsSwiping(true);
  frontend->OpenView(*tabs[2]);
  Step(Frame);
  // Makes sure the slide-in is still under way; had it finished, closing the tab would interrupt
  // nothing.
  ASSERT_GT(X(2), 0) << "still coming in from the right";
  // No tab has index 3. Only the comparison counts: 3 is above this tab's index 2, so it leaves to
  // the left.
  tabs[2]->TabClose_Internal(3);
  EXPECT_LT(X(2), 0) << "the slide-out starts from the centre, not from where the tab stood";
  Steps(10, Frame);
  EXPECT_EQ(X(2), -400);
  EXPECT_FLOAT_EQ(Alpha(2), 0);
  EXPECT_TRUE(menu.swipe->GetIsSwiping()) << "the stopped slide-in never reached its place";
}

struct CoverCase {
  // Becomes the suffix of the test name, so it has to be unique and made of letters, digits or
  // underscores only.
  const char* name;
  // Pointers to members, so one test body can run against any pair of signals in the hub.
  client::Signal<> MetagameEvents::*covers;
  client::Signal<> MetagameEvents::*uncovers;
};

class TabCoverTests : public TabTests, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(TabCoverTests, ACoveringViewHidesEveryTabAndOnlyTheOpenOneComesBack) {
  const CoverCase c = GetParam();
  frontend->OpenView(*tabs[0]);
  // Lets tab 0 finish opening first, so the alpha of 0 seen after the emit comes from the cover
  // and not from an unfinished slide.
  Steps(10, Frame);
  auto* hub = MetagameEvents::Instance();
  (hub->*c.covers).Emit();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Alpha(i), 0) << i;
    EXPECT_FALSE(tabs[i]->canvasGroup->blocksRaycasts) << i;
  }
  (hub->*c.uncovers).Emit();
  EXPECT_FLOAT_EQ(Alpha(0), 1);
  EXPECT_TRUE(tabs[0]->canvasGroup->interactable);
  EXPECT_FLOAT_EQ(Alpha(1), 0) << "a closed tab stays hidden";

  engine.Destroy(tabs[2]->Owner());
  Step(Frame);
  // Each of the three tabs holds one handler on this signal, so two remain after tab 2 is gone.
  // The emit that follows must reach only those two.
  EXPECT_EQ((hub->*c.uncovers).HandlerCount(), 2u) << "a destroyed tab removed its subscriptions";
  (hub->*c.uncovers).Emit();
}

INSTANTIATE_TEST_SUITE_P(Covers, TabCoverTests,
                         ::testing::Values(CoverCase{"XpRoad", &MetagameEvents::EventXPRoadFinishedOpening, &MetagameEvents::EventXPRoadViewClosed},
                                           CoverCase{"ChestOpening", &MetagameEvents::EventOpenChestViewFinishedOpening,
                                                     &MetagameEvents::EventOpenChestViewClosed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
