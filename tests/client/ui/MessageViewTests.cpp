/*
 * Drives the message boxes in a running scene: a test shows a box, steps the engine, taps controls
 * by scene path or screen position, and reads back texts, sprites, visibility and callbacks. The
 * handlers that ShowFull passes append words to one shared log string, so a single comparison
 * checks both the order and the number of calls. Step moves the scene on after a showing, while
 * Settle runs a hide animation to its end, which a box needs before it counts as not visible. The
 * download tests pack a prefab into a catalogue of their own and follow a scheduler routine over
 * simulated time.
 */
#include <gtest/gtest.h>

#include "client/ui/MessageViewVariants.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::GenericMessageView;
using Color = client::GenericMessageView::GenericButtonColor;
using uitest::UiFixture;
namespace fs = std::filesystem;

constexpr const char* Ok = "Game/GenericMessageView/Content/OkButton";
constexpr const char* Cancel = "Game/GenericMessageView/Content/CancelButton";
constexpr const char* OkLabel = "Game/GenericMessageView/Content/OkButton/Label";
constexpr const char* CancelLabel = "Game/GenericMessageView/Content/CancelButton/Label";

class MessageViewTests : public UiFixture {
 protected:
  void SetUp() override {
    UseLanguage("en_US");
    box = Make<GenericMessageView>("GenericMessageView");
    Step();
  }
  // Shows the two-button form with handlers that write "ok;", "cancel;" and "close;" to the log.
  // The log is not cleared here, so a test that shows the box again must clear it or expect the
  // words to add up.
  void ShowFull(bool confirm, Color okColor = Color::Green, Color cancelColor = Color::Red, bool tapOutside = false) {
    box->Show("QUIT_MATCH_TITLE", "QUIT_MATCH_DESCRIPTION", "BUTTON_YES", "BUTTON_NO", [this](GenericMessageView&) { log += "ok;"; },
              [this](GenericMessageView&) { log += "cancel;"; }, confirm, okColor, cancelColor, Color::Blue, tapOutside,
              [this](GenericMessageView&) { log += "close;"; }, false, "", 0);
    Step();
  }
  // The path must name an object that carries an Image itself, since the component is dereferenced
  // unchecked.
  std::string Sprite(const char* path) { return driver.Require(path).GetComponent<engine::Image>()->sprite; }
  GenericMessageView* box = nullptr;
  std::string log;
};

TEST_F(MessageViewTests, TheBoxStartsHiddenAndShowsItsLocalisedTexts) {
  EXPECT_FALSE(box->IsVisible());
  ShowFull(false);
  EXPECT_TRUE(driver.IsVisible("Game/GenericMessageView/Content"));
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/Title"), "Leave the match?");
  EXPECT_EQ(driver.TextOf(OkLabel), "Yes");
  EXPECT_EQ(driver.TextOf(CancelLabel), "No");
  // ShowFull leaves tapOutside at false, and that keeps the Close area switched off.
  EXPECT_FALSE(driver.IsActive("Game/GenericMessageView/Content/Close"));
}

// One row of the confirm table: the taps are replayed in order on a newly shown box, and the
// remaining fields describe the log, labels and sprites after the last tap.
struct ConfirmCase {
  const char* why;
  std::vector<const char*> taps;
  const char* log;
  const char* okText;
  const char* cancelText;
  const char* okSprite;
  const char* cancelSprite;
};

// The rows share one box and show it again without hiding it, so each Show must also drop the step
// left by the row before. Row one ends with OK waiting for its second press; if that survived, row
// two would commit one tap too early.
TEST_F(MessageViewTests, TheConfirmStepRunsTheCallbackOnlyOnTheSecondPress) {
  // In the last row the first tap turns OK to Confirm and blue, the second does the same to
  // Cancel, and the third runs the cancel callback and puts OK back to "Yes" and green. The
  // committed button itself keeps its Confirm look.
  const ConfirmCase cases[] = {
      {"the first press asks", {Ok}, "", "Confirm", "No", "ButtonBlue", "ButtonRed"},
      {"the second press commits", {Ok, Ok}, "ok;", "Confirm", "No", "ButtonBlue", "ButtonRed"},
      {"the other button starts its own step", {Ok, Cancel}, "", "Confirm", "Confirm", "ButtonBlue", "ButtonBlue"},
      {"committing the other restores the first", {Ok, Cancel, Cancel}, "cancel;", "Yes", "Confirm", "ButtonGreen", "ButtonBlue"},
  };
  for (const auto& c : cases) {
    log.clear();
    ShowFull(true);
    for (const char* tap : c.taps) driver.Tap(tap);
    EXPECT_EQ(log, c.log) << c.why;
    EXPECT_EQ(driver.TextOf(OkLabel), c.okText) << c.why;
    EXPECT_EQ(driver.TextOf(CancelLabel), c.cancelText) << c.why;
    EXPECT_EQ(Sprite(Ok), c.okSprite) << c.why;
    EXPECT_EQ(Sprite(Cancel), c.cancelSprite) << c.why;
    EXPECT_TRUE(box->IsVisible()) << c.why << ": a press does not hide the box";
  }
}

TEST_F(MessageViewTests, AConfirmLeftPendingOverHideDoesNotCommitTheNextShowing) {
  ShowFull(true);
  driver.Tap(Ok);
  box->Hide();
  // Lets the hide finish, so the second showing starts from a box that was really closed with OK
  // still waiting.
  Settle();
  ShowFull(true);
  driver.Tap(Ok);
  // A step carried over from the first showing would make this single tap commit, and the log
  // would read "ok;".
  EXPECT_EQ(log, "") << "the first press on a newly shown box asks again";
  EXPECT_EQ(driver.TextOf(OkLabel), "Confirm");
  driver.Tap(Ok);
  EXPECT_EQ(log, "ok;");
}

TEST_F(MessageViewTests, ATapOutsideClosesPerForm) {
  // Full form: the close callback, then the hide.
  ShowFull(false, Color::Green, Color::Red, true);
  EXPECT_TRUE(driver.IsActive("Game/GenericMessageView/Content/Close"));
  // Tapping a position instead of a path lets whatever lies on top at that point take the tap, as
  // a player's touch would.
  driver.TapAt({20, 20});
  // The callback has run by the time the tap returns. The box itself needs the Settle below before
  // it is gone.
  EXPECT_EQ(log, "close;");
  Settle();
  EXPECT_FALSE(box->IsVisible());
  // Simple form: hides without a callback.
  log.clear();
  // The only flag set is the last one, and it is what lets the tap on Close hide the box. The
  // button callback is null.
  box->Show("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_OK", nullptr, false, true);
  Step();
  driver.Tap("Game/GenericMessageView/Content/Close");
  Settle();
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(log, "");
  // Configuration form without tap-outside close: the background takes the tap and nothing happens.
  GenericMessageView::GenericMessageViewConfig config;
  // Only the title and one button are filled in; the rest of the configuration keeps its defaults,
  // which leave closing by a tap outside off.
  config.titleKey = "QUIT_MATCH_TITLE";
  config.firstButton = GenericMessageView::GenericMessageButtonConfig{"BUTTON_OK", nullptr, Color::Green, false};
  box->Show(config);
  Step();
  driver.TapAt({20, 20});
  Settle();
  EXPECT_TRUE(box->IsVisible());
  // Earlier handlers went with the earlier Hide: one showing's tap closes only once.
  ShowFull(false, Color::Green, Color::Red, true);
  log.clear();
  driver.TapAt({20, 20});
  // The close handler was passed in two showings of this box. If the first were still attached,
  // one tap would log "close;close;".
  EXPECT_EQ(log, "close;");
}

// Shows three forms on the same box with no hide between them, so whatever a form does not set is
// still there from the form before.
TEST_F(MessageViewTests, ColoursCarryAcrossFormsAsEachFormSetsThem) {
  ShowFull(false, Color::Red, Color::Yellow);
  EXPECT_EQ(Sprite(Ok), "ButtonRed");
  EXPECT_EQ(Sprite(Cancel), "ButtonYellow");
  box->Show("QUIT_MATCH_TITLE", "QUIT_MATCH_DESCRIPTION", "BUTTON_OK", nullptr, false, false);
  Step();
  EXPECT_EQ(Sprite(Ok), "ButtonRed") << "the one-button form keeps the earlier colour";
  EXPECT_FALSE(driver.IsActive(Cancel));
  GenericMessageView::GenericMessageViewConfig config;
  config.titleKey = "";
  config.descriptionKey = "QUIT_MATCH_DESCRIPTION";
  // The label key is nullopt rather than an empty string, and the label ends up empty as well.
  config.firstButton = GenericMessageView::GenericMessageButtonConfig{std::nullopt, nullptr, Color::Blue, false};
  box->Show(config);
  Step();
  EXPECT_EQ(Sprite(Ok), "ButtonBlue");
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/Title"), "") << "an empty key shows an empty text";
  EXPECT_EQ(driver.TextOf(OkLabel), "");
  EXPECT_FALSE(driver.IsActive(Cancel)) << "no second button";
  EXPECT_EQ(driver.Require("Game/GenericMessageView/Content/Description").GetComponent<engine::Text>()->alignment,
            engine::TextAlignment::Center);
  // Pins green to 0, so a colour that is merely zero-initialised means green.
  EXPECT_EQ(static_cast<int>(Color::Green), 0);
  // The number 7 comes back with the same sprite name as green, not with an empty one.
  EXPECT_EQ(box->GetButtonImageByColor(static_cast<Color>(7)), "ButtonGreen");
}

// Shows all three forms in a row on one box and then compares the whole list of logged titles, so
// an extra entry from the full or the configuration form would fail as surely as a missing one.
TEST_F(MessageViewTests, OnlyTheOneButtonFormLogsItsTitleKey) {
  ShowFull(false);
  GenericMessageView::GenericMessageViewConfig config;
  config.titleKey = "CONFIG_TITLE";
  box->Show(config);
  box->Show("SIMPLE_TITLE", "", "BUTTON_OK", nullptr, false, false);
  EXPECT_EQ(analytics->logged, std::vector<std::string>{"SIMPLE_TITLE"});
  // Read without a Step, so Show has to write the text itself before it returns.
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/Title"), "SIMPLE_TITLE") << "a missing key shows itself";
}

// The result tells the two ways out apart: true for the button, false for a tap outside. The first
// box is settled before the second ShowTask, so the two tasks do not overlap on one box.
TEST_F(MessageViewTests, ShowTaskCompletesByTheButtonAndByATapOutside) {
  auto pressed = box->ShowTask("QUIT_MATCH_TITLE", "QUIT_MATCH_DESCRIPTION", "BUTTON_OK", true, true);
  Step();
  EXPECT_FALSE(pressed.IsCompleted());
  driver.Tap(Ok);
  Step();
  // Stops the test here if the task is unfinished, before its result is read.
  ASSERT_TRUE(pressed.IsCompleted());
  EXPECT_TRUE(pressed.Result());
  EXPECT_TRUE(box->IsVisible()) << "the box is still hiding when the caller resumes";
  Settle();
  EXPECT_FALSE(box->IsVisible());

  auto closed = box->ShowTask("QUIT_MATCH_TITLE", "QUIT_MATCH_DESCRIPTION", "BUTTON_OK", true, false);
  Step();
  // The last argument was false this time, and it turns off the background image. The Close area
  // still takes taps.
  EXPECT_FALSE(driver.Require("Game/GenericMessageView/Background").GetComponent<engine::Image>()->Enabled());
  driver.Tap("Game/GenericMessageView/Content/Close");
  Step();
  ASSERT_TRUE(closed.IsCompleted()) << "a tap outside releases the caller";
  EXPECT_FALSE(closed.Result());
}

// The task is complete as soon as HideTask returns, while the box stays visible until its
// animation ends. Code that waits on this task must not take it to mean that the box is gone.
TEST_F(MessageViewTests, HideTaskCompletesBeforeTheAnimation) {
  ShowFull(false);
  auto hidden = box->HideTask();
  EXPECT_TRUE(hidden.IsCompleted());
  EXPECT_TRUE(box->IsVisible());
  Settle();
  EXPECT_FALSE(box->IsVisible());
}

class MessageVariantTests : public UiFixture {
 protected:
  void SetUp() override { UseLanguage("en_US"); }
};

// Covers both forms of the box with the extra button: the short one takes its texts as given, and
// the full one also has the confirm step.
TEST_F(MessageVariantTests, TheExtraButtonBoxShowsTextsVerbatimAndItsButtonKeepsItOpen) {
  auto* box = Make<client::GenericMessageViewWithButton>("GenericMessageViewWithButton");
  Step();
  int aux = 0;
  box->Show("BUTTON_OK", "Delete 3 items?", "BUTTON_YES", "Keep", [](GenericMessageView&) {}, [&](GenericMessageView&) { ++aux; }, false, false);
  Step();
  const std::string root = "Game/GenericMessageViewWithButton/Content/";
  EXPECT_EQ(driver.TextOf(root + "Title"), "BUTTON_OK") << "a key is shown as given";
  EXPECT_EQ(driver.TextOf(root + "AuxButton/Label"), "Keep");
  EXPECT_FALSE(driver.IsActive(root + "CancelButton"));
  driver.Tap(root + "AuxButton");
  driver.Tap(root + "AuxButton");
  // Two taps give two calls, so the extra button has no confirm step and stays usable after a
  // press.
  EXPECT_EQ(aux, 2);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(analytics->logged.empty());
  // The full form restores a confirmed-away text through the look-up, which shows a non-key unchanged.
  box->Show("Title", "Text", "Delete", "Cancel now", "Aux", nullptr, nullptr, nullptr, true, Color::Red, Color::Green, Color::Yellow,
            false, nullptr, false, "", 0);
  Step();
  // The first tap makes Cancel ask for confirmation, the second moves the question to OK, and the
  // third commits OK, which gives Cancel its own text back. The callbacks are null, so the label
  // is the evidence.
  driver.Tap(root + "CancelButton");
  driver.Tap(root + "OkButton");
  driver.Tap(root + "OkButton");
  EXPECT_EQ(driver.TextOf(root + "CancelButton/Label"), "Cancel now");
}

// Gives each test a catalogue packed from one prefab, separate from the fixture's own. The order
// matters: the template is copied, the folder is packed, and then the catalogue is opened on the
// bundles and initialised over a few steps.
class DownloadErrorTests : public UiFixture {
 protected:
  void SetUp() override {
    UseLanguage("en_US");
    // The template is made through the catalogue, as the start scene does.
    fs::create_directories(folder / "extra/ui");
    // The copy gets a .json name; the tests ask for it by its path below extra, without the
    // extension.
    fs::copy(fs::path(BATTLE_CONTENT_DIR) / "prefabs/BasicMessageView.prefab", folder / "extra/ui/BasicMessageView.json");
    engine::PackBundles(folder / "extra", folder / "extra-bundles");
    extra = std::make_unique<engine::ContentCatalog>(folder / "extra-bundles", folder / "extra-cache");
    auto init = extra->Initialize();
    Steps(2);
    // A fatal failure in SetUp makes the test framework skip the test body, so no routine starts
    // on a catalogue that is not ready.
    ASSERT_TRUE(init->IsDone());
  }
  // The routine gets this as a raw pointer, so it has to outlive a running routine.
  std::unique_ptr<engine::ContentCatalog> extra;
};

TEST_F(DownloadErrorTests, TheRoutineEndsAFifthOfASecondAfterRetryAndReusesItsView) {
  auto first = engine.Routines().Start(host, client::BasicMessageViewUtils::ShowDownloadError(extra.get(), "ui/BasicMessageView"));
  // Several steps, because the template has to be loaded and made before the box can appear.
  Steps(5);
  ASSERT_TRUE(driver.IsVisible("BasicMessageView/Content"));
  EXPECT_EQ(driver.TextOf("BasicMessageView/Content/Title"), "Download failed");
  EXPECT_EQ(analytics->logged.back(), "ERROR_DOWNLOADING_CONTENT_TITLE");
  driver.Tap("BasicMessageView/Content/OkButton");
  EXPECT_EQ(driver.Require("BasicMessageView").GetComponent<engine::Animator>()->CurrentState(), "Hide");
  // Ten steps of 0.01 s make 0.1 s, short of the 0.2 s wait. The next fifteen bring the total to
  // 0.25 s, just past it.
  Steps(10, 0.01);
  EXPECT_TRUE(first.IsRunning()) << "0.1 s after the press";
  Steps(15, 0.01);
  EXPECT_FALSE(first.IsRunning());
  Settle();
  // The view is switched off but kept in the scene, which is what lets the second run find it.
  EXPECT_FALSE(driver.IsActive("BasicMessageView"));

  auto second = engine.Routines().Start(host, client::BasicMessageViewUtils::ShowDownloadError(extra.get(), "ui/BasicMessageView"));
  Step();
  EXPECT_TRUE(driver.IsVisible("BasicMessageView/Content")) << "the inactive view is found and shown at once";
  std::vector<client::BasicMessageView*> views;
  engine.FindObjectsOfType(views, true);
  EXPECT_EQ(views.size(), 1u);
  // Nobody presses Retry on this second showing, so the routine is still waiting and is stopped by
  // hand.
  engine::RoutineScheduler::Stop(second);
}

TEST_F(DownloadErrorTests, ATemplateThatCannotBeMadeIsLoggedAndTheRoutineEndsAfterTwoSeconds) {
  // Created before the routine starts, so the error is logged while the capture is in place.
  enginetest::LogCapture logs;
  auto handle = engine.Routines().Start(host, client::BasicMessageViewUtils::ShowDownloadError(extra.get(), "ui/NoSuchView"));
  Steps(5);
  EXPECT_EQ(logs.Count(engine::LogType::Error, "ShowDownloadError"), 1);
  // Adds 1.0 s, still inside the two seconds; the later 1.5 s takes the total beyond them.
  Steps(10, 0.1);
  EXPECT_TRUE(handle.IsRunning());
  Steps(15, 0.1);
  EXPECT_FALSE(handle.IsRunning());
}

}  // namespace
