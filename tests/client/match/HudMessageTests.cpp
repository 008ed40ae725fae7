/*
 * Drives the message view of the real HUD prefab and checks what is on screen frame by frame. A
 * show call switches the background's animator on at once, while a message's text and the
 * countdown bar wait until the background reports its start, one step later in these tests. At the
 * end of a message or countdown the view runs the caller's completion, or clears the message text
 * itself if there is none. Timings are counted in frames, 60 to the second.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/match/GameMessageView.h"
#include "client/match/InMatchComponents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using client::GameMessageView;
using client::MessageSize;

// The HUD document's centred message view, with its authored clips and event relays, on an
// engine stepped at 60 frames a second.
class HudMessageTest : public enginetest::EngineFixture {
 protected:
  HudMessageTest() {
    // Component types are registered and both prefabs added before the HUD is instantiated, so
    // that the document can be built with its components.
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    prefabs_.AddFile("MessageToast", fs::path(BATTLE_CONTENT_DIR) / "prefabs/MessageToast.prefab");
    prefabs_.AddFile("Hud", fs::path(BATTLE_CONTENT_DIR) / "prefabs/Hud.prefab");
    hud_ = engine.Instantiate(*prefabs_.Find("Hud"));
    Step();
    view_ = hud_->Find("Message")->GetComponent<GameMessageView>();
  }
  // The text on screen now; empty while it is hidden.
  [[nodiscard]] std::string Shown() const {
    const engine::Text* text = view_->messageText.Get();
    // A text object keeps its last string while hidden, so visibility, including that of its
    // parents, decides and not the string.
    return text->Owner()->ActiveInHierarchy() ? text->GetText() : std::string{};
  }
  // Reads the animator's switch, not the clip's progress, so it changes within the show or hide
  // call, before a step.
  [[nodiscard]] bool BackgroundShown() const { return view_->messageAnimator->GetBool(GameMessageView::ShowKey); }
  // Steps until `done` or the frame limit; every change of the shown text is recorded.
  void StepRecording(int frames, std::vector<std::string>& shown) {
    for (int i = 0; i < frames; ++i) {
      Step();
      const std::string now = Shown();
      // Hidden frames are skipped, so a text that vanishes and returns unchanged is recorded once.
      if (!now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
    }
  }

  engine::PrefabLibrary prefabs_;
  engine::SceneObject* hud_ = nullptr;
  GameMessageView* view_ = nullptr;
};

TEST_F(HudMessageTest, AThreeSecondCountdownShowsTwoOneAndZeroAndCompletesOnce) {
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(Shown(), "") << "hidden when loaded";
  int completed = 0;
  view_->ShowCountdown(3, 1, [&](GameMessageView&) { ++completed; });
  EXPECT_TRUE(BackgroundShown());
  std::vector<std::string> shown;
  // Four seconds for a countdown of three leave time in which a second completion would be
  // counted.
  StepRecording(4 * 60, shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(view_->CountdownEnabled());
  EXPECT_FALSE(BackgroundShown()) << "the countdown's end hides the background";
}

TEST_F(HudMessageTest, TheCountdownRunsAtItsSpeed) {
  int completed = 0;
  view_->ShowCountdown(4, 2, [&](GameMessageView&) { ++completed; });
  // 4 s / 2 = 2 s, or 120 frames: the checks stand at 115 and 125, just before and after the end.
  Steps(115);
  EXPECT_EQ(completed, 0);
  Steps(10);
  EXPECT_EQ(completed, 1) << "4 s at speed 2 end after 2 s";
}

TEST_F(HudMessageTest, AMessageWaitsForTheBackgroundThenCompletesOnceWithTheBackgroundGone) {
  int completed = 0;
  // The completion hides the view from inside its own callback, so the view must bear being hidden
  // while it is completing.
  view_->ShowMessage("WAVE 1", MessageSize::Medium, [&](GameMessageView& v) {
    ++completed;
    GameMessageView::Hide(v);
  }, false);
  EXPECT_TRUE(BackgroundShown());
  EXPECT_EQ(Shown(), "") << "nothing before the background reports its start";
  Step();
  EXPECT_EQ(Shown(), "WAVE 1");
  EXPECT_TRUE(view_->MessageStarted());
  Steps(3 * 60);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(BackgroundShown());
  EXPECT_FALSE(view_->MessageStarted());
}

TEST_F(HudMessageTest, AMessageWhileOneShowsReplacesItAtOnceAndDropsItsCompletion) {
  std::vector<std::string> completions;
  view_->ShowMessage("FIRST", MessageSize::Default, [&](GameMessageView&) { completions.push_back("FIRST"); }, true);
  Steps(2);
  ASSERT_EQ(Shown(), "FIRST");
  // The background has already started, so the second message has nothing to wait for and no step
  // is needed before its text shows.
  view_->ShowMessage("SECOND", MessageSize::Default, [&](GameMessageView&) { completions.push_back("SECOND"); }, false);
  EXPECT_EQ(Shown(), "SECOND") << "replaced in the same frame";
  Steps(4 * 60);
  EXPECT_EQ(completions, std::vector<std::string>{"SECOND"});
}

TEST_F(HudMessageTest, AMessageWithoutCompletionHidesItsTextWhenItEnds) {
  view_->ShowMessage("ROUND OVER", MessageSize::Small, nullptr, false);
  Steps(2);
  ASSERT_EQ(Shown(), "ROUND OVER");
  Steps(3 * 60);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(view_->HasPendingCompletion());
}

TEST_F(HudMessageTest, SizesScaleTheDefaultFontSize) {
  struct Case {
    MessageSize size;
    float expected;
  };
  // The factors are 1, 0.75 and 0.5 of 70. The same view is used throughout, so 35 after 52.5
  // shows that each size starts from the default and not from the last one set.
  for (const Case c : {Case{MessageSize::Default, 70}, Case{MessageSize::Medium, 52.5f}, Case{MessageSize::Small, 35}}) {
    view_->Show("x", c.size, false, nullptr, false);
    EXPECT_FLOAT_EQ(view_->messageText->fontSize, c.expected) << static_cast<int>(c.size);
  }
}

TEST_F(HudMessageTest, ACountdownBarEmptiesInItsTimeLessTheAnimationOffset) {
  client::BasicFillbar* bar = view_->fillbar.Get();
  ASSERT_NE(bar, nullptr);
  const engine::SceneObject* fill = bar->fillImage->Owner();
  // The bar's time is the given time less an offset of 0.4 s: 3.4 - 0.4 = 3.0 s, or 180 frames.
  view_->ShowCountdownBar("HURRY UP", 1, 3.4f, MessageSize::Medium);
  EXPECT_FALSE(bar->isFilling) << "the bar waits for the background like the text";
  Step();
  EXPECT_EQ(Shown(), "HURRY UP");
  ASSERT_TRUE(bar->isFilling);
  EXPECT_FLOAT_EQ(bar->_fillDuration, 3.0f);
  // 90 frames are 1.5 of 3 s, so half is left. The next 88 reach frame 178, just short of empty,
  // and 4 more pass 180.
  Steps(90);
  EXPECT_NEAR(fill->localScale.x, 0.5f, 0.02f);
  Steps(88);
  EXPECT_GT(fill->localScale.x, 0);
  Steps(4);
  EXPECT_EQ(fill->localScale.x, 0);
  EXPECT_FALSE(bar->isFilling);
  EXPECT_FALSE(bar->_animator->GetBool("show"));
  EXPECT_EQ(Shown(), "HURRY UP") << "the start text stays";
}

TEST_F(HudMessageTest, ACountdownBarTooShortForTheOffsetKeepsTheLastDurationWithAWarning) {
  enginetest::LogCapture log;
  // 0.4 - 0.4 leaves 0 s, which is refused with the warning, and the duration of 5 set before
  // stays.
  view_->ShowCountdownBar("HURRY UP", 1, 0.4f, MessageSize::Medium);
  Step();
  EXPECT_FLOAT_EQ(view_->fillbar->_fillDuration, 5);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Duration must be greater than 0 seconds"), 1);
}

TEST_F(HudMessageTest, HideWithTheBackgroundClearsTextWaitingAndBar) {
  view_->ShowWaiting();
  view_->ShowCountdownBar("HURRY UP", 1, 3, MessageSize::Medium);
  // Lets the background start, so that the text and bar are really running when Hide is called;
  // otherwise the checks on them would hold without it.
  Step();
  view_->Hide(true);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(BackgroundShown());
  EXPECT_FALSE(view_->waitingAnimator->GetBool(GameMessageView::ShowKey));
  EXPECT_FALSE(view_->fillbar->isFilling);
}

}  // namespace
