/*
 * Tests a progress bar made of two scaled images, a main one and a ghost that runs ahead of it
 * while several additions are pending. The fixture wires the bar by hand, and the tests read each
 * fill from the horizontal scale of its image. Configure sets the value and maximum at once,
 * AddValue animates towards a new fill, and SetBarFill changes what is shown. Because animations
 * take steps, results are read after Settle, except where a test shows that a change is immediate.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/ui/UIProgressBar.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::UIProgressBar;

// A bar with a main and a ghost image (scaled), a value text and a max text.
class ProgressBarTests : public uitest::WidgetFixture {
 protected:
  void SetUp() override {
    root = Box("Bar", {270, 480}, {400, 40});
    // The bar is switched off while it is wired, so it first becomes active with its images,
    // texts, sound and fill time in place.
    root->SetActive(false);
    fill = ImageBox("Fill", {0, 0}, {400, 40}, root);
    ghost = ImageBox("Ghost", {0, 0}, {400, 40}, root);
    bar = root->AddComponent<UIProgressBar>();
    bar->fillBar = fill;
    bar->fillGhostBar = ghost;
    bar->valueText = Label("Value", root);
    bar->maxText = Label("Max", root);
    bar->sfx.addValue = "UI_Bar_Fill";
    bar->fillTime = 0.25f;
    root->SetActive(true);
  }
  // A scale of 1 is a full bar, so this number is the fill fraction itself.
  float Main() const { return fill->Owner()->localScale.x; }
  float Ghost() const { return ghost->Owner()->localScale.x; }
  std::string Text() const { return driver.TextOf("Canvas/Bar/Value"); }
  // Runs until the bar's running animation has ended (generously).
  void Settle() { Steps(40); }

  engine::SceneObject* root = nullptr;
  engine::Image* fill = nullptr;
  engine::Image* ghost = nullptr;
  UIProgressBar* bar = nullptr;
};

// The act brings the bar into the state to check. The value is listed apart from the text because
// the range form changes the text and leaves the value alone.
struct FillCase {
  const char* why;
  std::function<void(UIProgressBar&)> act;
  float fill;
  const char* text;
  int value;
};

// No row needs a Settle, as these forms apply both images at once.
TEST_F(ProgressBarTests, TheFillAndTextOfEachSetForm) {
  // 1 of 100 would be 0.01 and is raised to the minimum of 0.05, while 0 stays at 0. For the range
  // form, 150 between 100 and 200 gives (150 - 100) / (200 - 100) = 0.5. When both ends are equal
  // there is no span to divide by, and the bar is either empty or full.
  const FillCase cases[] = {
      {"3 of 10 over the minimum", [](UIProgressBar& b) { b.Configure(3, 10); }, 0.3f, "3/10", 3},
      {"0 is empty: the minimum applies only above 0", [](UIProgressBar& b) { b.Configure(0, 10); }, 0, "0/10", 0},
      {"1 of 100 shows the minimum", [](UIProgressBar& b) { b.Configure(1, 100); }, 0.05f, "1/100", 1},
      {"12 of 10 is full and says 12", [](UIProgressBar& b) { b.Configure(12, 10); }, 1, "12/10", 12},
      {"12 of 10 capped says 10", [](UIProgressBar& b) { b.cappedValue = true; b.Configure(12, 10); }, 1, "10/10", 10},
      {"0 of 0 shows full", [](UIProgressBar& b) { b.Configure(0, 0); }, 1, "0/0", 0},
      {"the range form leaves the value", [](UIProgressBar& b) { b.Configure(4, 10); b.SetBarFill(150.0f, 100.0f, 200.0f); }, 0.5f, "150/200", 4},
      {"a range with max = min below it is empty", [](UIProgressBar& b) { b.Configure(4, 10); b.SetBarFill(50.0f, 100.0f, 100.0f); }, 0, "50/100", 4},
      {"a range with max = min reached is full", [](UIProgressBar& b) { b.Configure(4, 10); b.SetBarFill(100.0f, 100.0f, 100.0f); }, 1, "100/100", 4},
      {"show max reads 1/1", [](UIProgressBar& b) { b.ShowMax(); }, 1, "1/1", 1},
  };
  for (const FillCase& c : cases) {
    // One bar serves all rows and one row turns the cap on, so it is reset before each.
    bar->cappedValue = false;
    bar->minValue = 0.05f;
    c.act(*bar);
    EXPECT_NEAR(bar->GetFillValue(), c.fill, 1e-6) << c.why;
    EXPECT_NEAR(Main(), c.fill, 1e-6) << c.why;
    EXPECT_NEAR(Ghost(), c.fill, 1e-6) << c.why;
    EXPECT_EQ(Text(), c.text) << c.why;
    EXPECT_EQ(bar->GetCurrentValue(), c.value) << c.why;
  }
  // These two checks rely on the ShowMax row being the last in the table.
  EXPECT_FALSE(driver.IsActive("Canvas/Bar/Value")) << "ShowMax hides the value text";
  EXPECT_TRUE(driver.IsActive("Canvas/Bar/Max"));
}

TEST_F(ProgressBarTests, AdditionsMoveTheGhostEachStepAndTheMainBarOnTheLast) {
  bar->Configure(2, 10);
  // Drops whatever was recorded up to here, so the count of four below belongs to the additions
  // alone.
  Sounds().clear();
  const float fills[] = {0.3f, 0.4f, 0.5f, 0.6f};
  for (int i = 0; i < 4; ++i) {
    bar->AddValue(i == 3);
    Settle();
    EXPECT_NEAR(Ghost(), fills[i], 1e-6) << "addition " << i;
    EXPECT_NEAR(Main(), i == 3 ? 0.6f : 0.2f, 1e-6) << "addition " << i;
  }
  EXPECT_EQ(Sounds().size(), 4u);
  EXPECT_EQ(Text(), "6/10");
}

TEST_F(ProgressBarTests, AnAdditionAnimatesOverTheFillTimeInRealTime) {
  bar->Configure(0, 4);
  // With game time stopped, the ghost can move only if the animation runs on unscaled time.
  engine.GetTime().SetTimeScale(0);
  bar->AddValue(1, true);
  Steps(6, 0.02);  // 0.12 s of 0.25 s: the ghost is about half-way to 0.25
  EXPECT_GT(Ghost(), 0.05f);
  EXPECT_LT(Ghost(), 0.2f);
  Settle();
  EXPECT_FLOAT_EQ(Ghost(), 0.25f);
  EXPECT_FLOAT_EQ(Main(), 0.25f);
  bar->fillTime = 0;
  bar->AddValue(1, true);
  // Read without a step: from 1 of 4 the bar is at 2 of 4 as soon as AddValue returns.
  EXPECT_FLOAT_EQ(Ghost(), 0.5f) << "no fill time applies the target at once";
  engine.GetTime().SetTimeScale(1);
}

// The bar is already full, so an addition has no way to go: the count rises to 13 without a sound.
TEST_F(ProgressBarTests, AnAdditionPastTheMaximumWritesTheTextAndDoesNotAnimate) {
  bar->Configure(10, 10);
  Sounds().clear();
  bar->AddValue(3, true);
  Settle();
  EXPECT_EQ(Text(), "13/10");
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(ProgressBarTests, AHiddenBarCountsAtOnceWithoutAnimationOrSound) {
  bar->Configure(1, 3);
  Sounds().clear();
  root->SetActive(false);
  bar->AddValue(false);
  EXPECT_EQ(bar->GetCurrentValue(), 2);
  EXPECT_EQ(Text(), "2/3");
  // The count and the text are at 2 while the ghost still stands at 1 of 3. The float divisor
  // keeps the expected value from becoming an integer 0.
  EXPECT_NEAR(Ghost(), 1 / 3.0f, 1e-6);
  EXPECT_TRUE(Sounds().empty());
}

// The act gets the callback as an argument, so each row decides which call hands it to the bar.
struct ReachCase {
  const char* why;
  std::function<void(UIProgressBar&, const std::function<void()>&)> act;
  int calls;
};

// The callback belongs to the change from not full to full. Showing 10 and then 12 on a full bar
// adds no call, whereas dropping to 5 arms it again, and the next 10 makes the second call.
TEST_F(ProgressBarTests, TheMaxReachedCallbackRunsOncePerReach) {
  const ReachCase cases[] = {
      {"configured full", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(10, 10, cb); }, 1},
      {"configured full, then shown full again", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(10, 10, cb); b.SetBarFill(10); b.SetBarFill(12); }, 1},
      {"filled by an addition", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(9, 10, cb); b.AddValue(true); }, 1},
      {"filled, dropped below and filled again", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(10, 10, cb); b.SetBarFill(5); b.SetBarFill(10); }, 2},
      {"configured below, no addition", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(3, 10, cb); }, 0},
      {"filled while hidden", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(9, 10, cb); b.Owner()->SetActive(false); b.AddValue(true); b.Owner()->SetActive(true); }, 1},
      {"a fraction to full", [](UIProgressBar& b, const std::function<void()>& cb) { b.Configure(0, 10, cb); b.AddValue(1.0f, nullptr); }, 1},
  };
  for (const ReachCase& c : cases) {
    int calls = 0;
    c.act(*bar, [&calls] { ++calls; });
    // An addition reaches the maximum through its animation, so the calls are counted after that
    // has ended.
    Settle();
    EXPECT_EQ(calls, c.calls) << c.why;
    // Replaces the row's callback, which refers to the local counter that goes away with this
    // iteration, and empties the bar for the next row.
    bar->Configure(0, 10, [] {});
  }
}

TEST_F(ProgressBarTests, TheFractionFormCallsBackAfterTheMainBarAndCanSkipTheGhost) {
  bar->Configure(0, 10);
  bar->ignoreGhostBar = true;
  bool called = false;
  bar->AddValue(0.02f, [&] { called = true; });
  // Raised after the animation has started: a bar that looked the minimum up again on each step
  // would end at 0.05 instead of 0.02.
  bar->minValue = 0.05f;
  Settle();
  EXPECT_TRUE(called);
  EXPECT_FLOAT_EQ(Main(), 0.02f) << "the minimum read when the animation started";
  EXPECT_FLOAT_EQ(Ghost(), 0) << "the ghost is skipped";
}

}  // namespace
