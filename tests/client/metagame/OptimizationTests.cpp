#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/OptimizedScrollContent.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::CheckPositionOptimizationObject;
using State = CheckPositionOptimizationObject::State;

// A column of four 100-high items under a vertical layout, each with top and bottom markers,
// switched by their visibility in a band of world y.
class OptimizationTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    engine::SceneObject* content = engine.CreateObject("Content");
    content->rect.sizeDelta = {200, 400};
    layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->SetEnabled(false);
    scroll.layouts.push_back(layout);
    for (int i = 0; i < 4; ++i) {
      engine::SceneObject* o = content->CreateChild("Item" + std::to_string(i));
      o->rect.sizeDelta = {100, 100};
      auto* item = o->AddComponent<CheckPositionOptimizationObject>();
      item->topPosition = o->CreateChild("Top");
      item->topPosition->localPosition.y = 50;
      item->bottomPosition = o->CreateChild("Bottom");
      item->bottomPosition->localPosition.y = -50;
      items.push_back(item);
      scroll.items.push_back(item);
    }
    host = engine.CreateObject("Owner")->AddComponent<enginetest::Recorder>();
  }
  void LayOut() {
    auto handle = engine.Routines().Start(host, scroll.LayOut());
    EXPECT_TRUE(layout->Enabled()) << "on while laying out";
    for (auto* item : items) EXPECT_TRUE(item->Owner()->ActiveSelf()) << "every item is on for the layout";
    Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(layout->Enabled()) << "off again once laid out";
  }
  float Top(int i) const { return items[i]->topPosition->Position().y; }
  float Bottom(int i) const { return items[i]->bottomPosition->Position().y; }
  std::string Shown() const {
    std::string s;
    for (auto* item : items) {
      EXPECT_EQ(item->Owner()->ActiveSelf(), item->state == State::On);
      s += item->Owner()->ActiveSelf() ? '1' : '0';
    }
    return s;
  }

  engine::VerticalLayoutGroup* layout = nullptr;
  client::metagame::OptimizedScrollContent scroll;
  std::vector<CheckPositionOptimizationObject*> items;
  enginetest::Recorder* host = nullptr;
};

TEST_F(OptimizationTests, ItemsOutsideTheBandGoOffAndComeBackOnOnlyTheComingBackRunsTheCallback) {
  items[3]->OnOptimizationReached(false);
  LayOut();
  EXPECT_FLOAT_EQ(items[3]->Owner()->localPosition.y, -300) << "an item that was off is laid out too";
  ASSERT_GT(Bottom(3), 0) << "the band below is in positive world y";

  struct Band {
    const char* why;
    float top;
    float bottom;
    const char* shown;
    int callbacks;
  };
  // Outside: the bottom marker nearer to 0 than the top limit, or the top marker farther than
  // the bottom limit.
  const std::vector<Band> bands{
      {"the two lower items lie below the band", Bottom(1) - 1, Top(0) + 1, "1100", 0},
      {"the same band again touches nothing and calls nothing", Bottom(1) - 1, Top(0) + 1, "1100", 0},
      {"scrolled down: the upper items lie above, the lower come back", Bottom(3) - 1, Top(2) + 1, "0011", 2},
      {"a band across the middle", Bottom(2) - 1, Top(1) + 1, "0110", 1},
      {"negative limits compare by their absolute values", -(Bottom(3) - 1), -(Top(0) + 1), "1111", 2},
  };
  for (std::size_t i = 0; i < bands.size(); ++i) {
    int callbacks = 0;
    scroll.Check(bands[i].top, bands[i].bottom, [&] { ++callbacks; });
    EXPECT_EQ(Shown(), bands[i].shown) << bands[i].why;
    EXPECT_EQ(callbacks, bands[i].callbacks) << bands[i].why;
  }
}

TEST_F(OptimizationTests, APausedItemStaysOnWhereverItIsAndTheCheckAfterResumingSwitchesItOff) {
  LayOut();
  const float top = Bottom(0) + 1000;
  scroll.Check(top, top + 1);
  EXPECT_EQ(Shown(), "0000");
  scroll.BeginLayout();
  EXPECT_EQ(Shown(), "1111");
  scroll.Check(top, top + 1);
  EXPECT_EQ(Shown(), "1111") << "paused: no check";
  scroll.EndLayout();
  EXPECT_EQ(Shown(), "1111") << "resuming switches nothing";
  scroll.Check(top, top + 1);
  EXPECT_EQ(Shown(), "0000");
}

TEST_F(OptimizationTests, TheCanvasGroupFormKeepsTheItemActiveAndAFailingCallbackIsLogged) {
  engine::SceneObject* o = engine.CreateObject("Shop item");
  o->SetActive(false);
  auto* item = o->AddComponent<CheckPositionOptimizationObject>();
  item->type = CheckPositionOptimizationObject::OptimizationType::CanvasGroupAlpha;
  o->SetActive(true);
  auto* group = o->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr) << "a group is added when the item has none";
  const float y = o->Position().y;
  item->CheckPositionOutOfBounds(y + 10, y + 20);
  EXPECT_TRUE(o->ActiveSelf());
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  enginetest::LogCapture capture;
  item->CheckPositionOutOfBounds(y - 10, y + 10, [] { throw std::runtime_error("slot refresh failed"); });
  EXPECT_EQ(item->state, State::On);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->interactable);
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 1);
}

}  // namespace
