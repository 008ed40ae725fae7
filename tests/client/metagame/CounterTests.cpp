/*
 * Drives a currency counter with quarter-second frames and checks the compact text it shows, the
 * sound it asks for and the number it counts from. Setting a value starts a count whose first step
 * runs inside the call, and later frames carry it to the target. The fixture runs one frame before
 * creating the counter, so that this first step is worth 0.25 of the count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/metagame/CurrencyHeaderView.h"
#include "client/ui/UiSound.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::CurrencyHeaderView;

// A counter with a one-second count, stepped in quarter seconds.
class CounterTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    Step(0.25);
    engine::SceneObject* object = engine.CreateObject("Gold");
    text = MakeText(object, "Text");
    level = MakeText(object, "Level");
    counter = object->AddComponent<CurrencyHeaderView>();
    counter->text = text;
    counter->lvl = level;
    client::UiSound::PlayRequested().Connect({nullptr, {}, [this](const std::string& s) { sounds.push_back(s); }});
  }
  // The signal is static and its handler captures this fixture, so it is emptied before the
  // fixture goes away.
  void TearDown() override { client::UiSound::PlayRequested() = {}; }
  static client::DropShadowText* MakeText(engine::SceneObject* parent, const char* name) {
    engine::SceneObject* object = parent->CreateChild(name);
    auto* shadowed = object->AddComponent<client::DropShadowText>();
    shadowed->_text = object->AddComponent<engine::Text>();
    return shadowed;
  }
  std::string Shown() const { return text->GetText(); }

  client::DropShadowText* text = nullptr;
  client::DropShadowText* level = nullptr;
  CurrencyHeaderView* counter = nullptr;
  std::vector<std::string> sounds;
};

TEST_F(CounterTests, CountsToTheTargetInCompactForm) {
  counter->Initialize(999);
  EXPECT_EQ(Shown(), "999");
  // A quarter of the way from 999 to 4999 is 1999, shown as 1.99K: the compact form drops the
  // remaining digits and does not round up to 2K.
  counter->UpdateValue(4999, false);
  EXPECT_EQ(sounds, std::vector<std::string>{"UI_Currency_Added"});
  // The first step runs at once with the last frame's time.
  EXPECT_EQ(Shown(), "1.99K");
  Steps(5, 0.25);
  EXPECT_EQ(Shown(), "4.99K");
  EXPECT_FALSE(counter->IsCounting());
  counter->UpdateValue(100, false);
  EXPECT_EQ(sounds.size(), 1u);  // counting down is silent
  Steps(6, 0.25);
  EXPECT_EQ(Shown(), "100");
}

TEST_F(CounterTests, ASecondTargetCountsFromTheFirstTargetNotTheScreen) {
  counter->Initialize(0);
  counter->UpdateValue(1000, false);
  Step(0.25);
  // The screen stands at 500 here; counting on from it would show 875.
  counter->UpdateValue(2000, false);
  EXPECT_EQ(Shown(), "1.25K");  // a quarter of the way from 1,000
  Steps(5, 0.25);
  EXPECT_EQ(Shown(), "2K");
  EXPECT_EQ(counter->GetCurrentValue(), 2000);
}

TEST_F(CounterTests, AddValueRestartsFromThePreviousTarget) {
  counter->Initialize(0);
  counter->UpdateValue(400, false);
  Step(0.25);
  // The new target is 400 + 400 = 800 and the count starts at 400, so its first step gives 400 +
  // 0.25 * 400 = 500, although the screen stood at 200.
  counter->AddValue(400);
  EXPECT_EQ(counter->GetCurrentValue(), 800);
  EXPECT_EQ(Shown(), "500");
  Steps(5, 0.25);
  EXPECT_EQ(Shown(), "800");
}

TEST_F(CounterTests, InstantAndZeroDurationShowTheValueAtOnce) {
  counter->UpdateValue(1150, true);
  EXPECT_EQ(Shown(), "1.15K");
  counter->timeToShow = 0;
  counter->UpdateValue(4100, false);
  Step(0.25);
  EXPECT_EQ(Shown(), "4.1K");
  EXPECT_FALSE(counter->IsCounting());
}

TEST_F(CounterTests, LevelCountsFromItsShownNumber) {
  level->SetText("3");
  counter->UpdateLvl(7);
  // The start is read from the text: 3 + 0.25 * (7 - 3) = 4.
  EXPECT_EQ(level->GetText(), "4");
  Steps(5, 0.25);
  EXPECT_EQ(level->GetText(), "7");
  // Text that is not a number gives no start to count from, and the target is on screen by the
  // next frame.
  level->SetText("x");
  counter->UpdateLvl(9);
  Step(0.25);
  EXPECT_EQ(level->GetText(), "9");
}

}  // namespace
