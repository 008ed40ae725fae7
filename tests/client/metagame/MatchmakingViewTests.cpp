#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "client/metagame/MatchmakingView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::MainMenuPopUp;
using client::metagame::MatchmakingView;
using client::metagame::MetagameEvents;

// The searching pop-up as the home view authors it: created inactive with its group, content,
// tip text and arrows, three tips a search and a two-second switch. Draws come from `picks`
// (the index into what is left), 0 when it runs out: without picks a search takes the first
// tips in order.
class MatchmakingViewTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    Step(0.1);
    root = engine.CreateObject("MatchmakingView");
    root->SetActive(false);
    group = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* content = root->CreateChild("Content");
    engine::SceneObject* tipObject = content->CreateChild("Tip");
    tip = tipObject->AddComponent<client::DropShadowText>();
    tip->_text = tipObject->AddComponent<engine::Text>();
    left = content->CreateChild("Left")->AddComponent<engine::Button>();
    right = content->CreateChild("Right")->AddComponent<engine::Button>();
    view = root->AddComponent<MatchmakingView>();
    view->canvasGroup = group;
    view->contentRect = content;
    view->_tipDescription1 = tip;
    view->_leftArrow = left;
    view->_rightArrow = right;
    view->_tipsPerRun = 3;
    view->_timeBetweenTips = 2;
    view->tipPicker = [this](std::size_t) {
      if (picks.empty()) return std::size_t{0};
      const std::size_t at = picks.front();
      picks.pop_front();
      return at;
    };
    MetagameEvents::Instance()->EventMainMenuPopupClose.Connect({nullptr, {}, [this](MainMenuPopUp*) { ++closes; }});
  }
  std::string Shown() const { return tip->GetText(); }
  const std::string& Tip(int i) const { return view->GetLocalizedTips().at(static_cast<std::size_t>(i)); }
  void Settle() { Steps(10, 0.1); }

  engine::SceneObject* root = nullptr;
  engine::CanvasGroup* group = nullptr;
  client::DropShadowText* tip = nullptr;
  engine::Button* left = nullptr;
  engine::Button* right = nullptr;
  MatchmakingView* view = nullptr;
  std::deque<std::size_t> picks;
  int closes = 0;
};

TEST_F(MatchmakingViewTests, TheTenTipsAreLocalisedAndDistinct) {
  view->Show();
  ASSERT_EQ(view->GetLocalizedTips().size(), 10u);
  const std::set<std::string> distinct(view->GetLocalizedTips().begin(), view->GetLocalizedTips().end());
  EXPECT_EQ(distinct.size(), 10u);
}

TEST_F(MatchmakingViewTests, EachSearchDrawsFreshTipsAndKeepsTheShownIndex) {
  picks = {0, 0, 0};
  view->Show();
  EXPECT_TRUE(root->ActiveInHierarchy()) << "showing activates the view";
  EXPECT_EQ(view->GetCurrentRunTips(), (std::vector<std::string>{Tip(0), Tip(1), Tip(2)}));
  EXPECT_EQ(Shown(), Tip(0));
  right->onClick.Invoke();
  EXPECT_EQ(Shown(), Tip(1));
  view->Hide(true);

  picks = {5, 5, 5};  // out of the ten, then the nine and the eight left
  view->Show();
  EXPECT_EQ(view->GetCurrentRunTips(), (std::vector<std::string>{Tip(5), Tip(6), Tip(7)}));
  EXPECT_EQ(view->GetCurrentTipIndex(), 1);
  EXPECT_EQ(Shown(), Tip(6)) << "the first tip shown is at the index the last search left";
}

TEST_F(MatchmakingViewTests, ArrowsAndIndicesWrapAtBothEnds) {
  struct Case {
    const char* why;
    int from;
    int step;  // -1 left arrow, +1 right arrow
    int to;
  };
  const Case cases[] = {
      {"left of the first is the last", 0, -1, 2},
      {"right of the last is the first", 2, +1, 0},
      {"left in the middle", 1, -1, 0},
      {"right in the middle", 1, +1, 2},
  };
  view->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    view->SetTipIndex(c.from);
    (c.step < 0 ? left : right)->onClick.Invoke();
    EXPECT_EQ(view->GetCurrentTipIndex(), c.to);
    EXPECT_EQ(Shown(), Tip(c.to));
  }
  view->SetTipIndex(-1);
  EXPECT_EQ(view->GetCurrentTipIndex(), 2);
  view->SetTipIndex(3);
  EXPECT_EQ(view->GetCurrentTipIndex(), 0);
}

TEST_F(MatchmakingViewTests, TipsSwitchByThemselvesAfterTheInterval) {
  view->Show();
  Step(1);
  EXPECT_EQ(Shown(), Tip(0));
  Step(1);
  EXPECT_EQ(Shown(), Tip(1));
  Step(1.5);
  right->onClick.Invoke();  // a manual change starts the interval again
  EXPECT_EQ(Shown(), Tip(2));
  Step(1);
  EXPECT_EQ(Shown(), Tip(2));
  Step(1);
  EXPECT_EQ(Shown(), Tip(0)) << "the switch wraps too";

  view->Hide(true);
  EXPECT_FALSE(view->IsSwitchingTips());
  Steps(3, 1);
  EXPECT_EQ(Shown(), Tip(0)) << "no switching while hidden";
}

TEST_F(MatchmakingViewTests, TipsPerRunIsCappedByTheTips) {
  struct Case {
    int tipsPerRun;
    std::size_t drawn;
  };
  for (const Case c : {Case{25, 10}, Case{10, 10}, Case{0, 0}}) {
    SCOPED_TRACE(c.tipsPerRun);
    TearDown();
    SetUp();
    view->tipPicker = nullptr;  // the uniform draw
    view->_tipsPerRun = c.tipsPerRun;
    view->Show();
    const auto& run = view->GetCurrentRunTips();
    ASSERT_EQ(run.size(), c.drawn);
    const std::set<std::string> distinct(run.begin(), run.end());
    EXPECT_EQ(distinct.size(), c.drawn) << "no tip twice in one search";
    right->onClick.Invoke();
    left->onClick.Invoke();
    EXPECT_EQ(Shown(), c.drawn == 0 ? std::string() : run.front());
  }
}

TEST_F(MatchmakingViewTests, AnAuthoredTipAnimationSwapsTheTextOnItsEvent) {
  auto* animator = root->AddComponent<engine::Animator>();
  animator->states.push_back({{"name", "SetTip"},
                              {"length", 0.4},
                              {"events", {{{"time", 0.2}, {"function", MatchmakingView::SetTipEvent}}}}});
  view->_animator = animator;
  view->Show();
  EXPECT_FALSE(animator->GetBool("SetTip"));
  right->onClick.Invoke();
  EXPECT_TRUE(animator->GetBool("SetTip"));
  EXPECT_EQ(Shown(), Tip(0)) << "the text changes when the animation says so";
  Steps(3, 0.1);
  EXPECT_EQ(Shown(), Tip(1));
  EXPECT_FALSE(animator->GetBool("SetTip"));
}

TEST_F(MatchmakingViewTests, AFoundMatchHidesAShownSearchOnly) {
  root->SetActive(true);  // awake and listening, not shown
  MetagameEvents::Instance()->MatchFound.Emit();
  EXPECT_EQ(closes, 0) << "nothing to hide before a search";
  view->Show();
  Settle();
  MetagameEvents::Instance()->MatchFound.Emit();
  EXPECT_FALSE(view->IsVisible());
  EXPECT_EQ(closes, 1);
  Settle();
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
}

class MatchmakingPrefabTests : public enginetest::EngineFixture {
 protected:
  MatchmakingPrefabTests() {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
  }
};

TEST_F(MatchmakingPrefabTests, ThePrefabStartsHiddenWithItsTipsAndArrows) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/MatchmakingView.prefab");
  ASSERT_TRUE(file.good());
  const engine::Json prefab = engine::Json::parse(file);
  engine::ComponentRegistry::Global().BuildScene({{"roots", engine::Json::array({prefab["root"]})}}, *engine.Scenes().ActiveScene());
  auto* view = engine.FindObjectOfType<MatchmakingView>(true);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->canvasGroup.Get(), nullptr);
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  EXPECT_FALSE(view->IsVisible());
  ASSERT_NE(view->_tipDescription1.Get(), nullptr);
  ASSERT_NE(view->_leftArrow.Get(), nullptr);
  ASSERT_NE(view->_rightArrow.Get(), nullptr);
  EXPECT_EQ(view->_leftArrow->Owner()->Name(), "Left");
  EXPECT_EQ(view->_rightArrow->Owner()->Name(), "Right");
  EXPECT_LE(view->_tipsPerRun, 10);
  EXPECT_GT(view->_timeBetweenTips, 0);
  view->Show();
  ASSERT_FALSE(view->GetCurrentRunTips().empty());
  EXPECT_EQ(view->_tipDescription1->GetText(), view->GetCurrentRunTips().front());
  view->_rightArrow->onClick.Invoke();
  EXPECT_EQ(view->_tipDescription1->GetText(), view->GetCurrentRunTips().at(1));

  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    for (int i = 1; i <= 10; ++i) {
      const std::string key = "\"MATCH_MAKING_TIP_" + std::to_string(i) + "\" = \"";
      EXPECT_NE(text.find(key), std::string::npos) << table << " " << key;
    }
    EXPECT_NE(text.find("\"MATCH_MAKING_TITLE\""), std::string::npos) << table;
  }
}

}  // namespace
