/*
 * Checks the UI driver's waits, gestures, clock handling and screenshots, mostly by counting
 * engine frames exactly. The tests act through the driver on the shared scene, where a click on
 * Play shows the panel three updates later, then compare frame counts, clock time or recorded
 * touches. Errors come in two kinds: a runtime_error when something goes wrong in the run, read as
 * text through FailureOf, and an invalid_argument for a bad call, checked by type. TouchLog shows
 * what strokes and held fingers feed to the input, frame by frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "tests/platform/engine/UiSceneFixture.h"

namespace {

using engine::UiDriver;

class UiDriverTests : public enginetest::UiSceneFixture {};

// Gives the message of a runtime_error, or "no error" when the call returns. An invalid_argument
// is a logic_error and passes through the catch, so those cases use EXPECT_THROW instead.
std::string FailureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(UiDriverTests, RunUntilCountsTheFramesToAPathAndTheConditionAlreadyMetRunsNone) {
  driver.Tap("Canvas/Play");
  EXPECT_FALSE(driver.IsVisible("Canvas/Panel"));
  // The click lands in the tap's second frame, whose update counts the first of three frames.
  EXPECT_EQ(driver.RunUntil("Canvas/Panel", 10), 2);
  EXPECT_EQ(driver.RunUntil("Canvas/Panel", 10), 0);
  const auto before = engine.GetTime().FrameCount();
  int polls = 0;
  // The condition is polled before the first frame and again after each one, so success at the
  // fourth poll means three frames were run.
  EXPECT_EQ(driver.RunUntil([&] { return ++polls == 4; }, 10, "the fourth poll"), 3);
  EXPECT_EQ(engine.GetTime().FrameCount(), before + 3);
}

TEST_F(UiDriverTests, RunUntilVisibleWaitsPastAnActiveButFadedObjectWhileActiveDoesNot) {
  panel->SetActive(true);
  panel->AddComponent<engine::CanvasGroup>()->alpha = 0;
  // The panel is active already, so this wait returns 0. With alpha 0 it is not visible, so the
  // default wait below uses up its whole limit.
  EXPECT_EQ(driver.RunUntil("Canvas/Panel", 3, UiDriver::Await::Active), 0);
  EXPECT_EQ(FailureOf([&] { driver.RunUntil("Canvas/Panel", 3); }),
            "UiDriver: waited 3 frames for 'Canvas/Panel' to be visible");
}

TEST_F(UiDriverTests, AFailedWaitNamesWhatItAwaitedAndRunsExactlyTheLimit) {
  struct Case {
    std::function<void()> run;
    std::string message;
  };
  const Case cases[] = {
      {[&] { driver.RunUntil("Canvas/Missing", 5); }, "UiDriver: waited 5 frames for 'Canvas/Missing' to be visible"},
      {[&] { driver.RunUntil("Canvas/Panel", 7, UiDriver::Await::Active); }, "UiDriver: waited 7 frames for 'Canvas/Panel' to be active"},
      {[&] { driver.RunUntil([] { return false; }, 4, "the score to reach 10"); }, "UiDriver: waited 4 frames for the score to reach 10"},
      {[&] { driver.RunUntil([] { return false; }, 0, "nothing"); }, "UiDriver: waited 0 frames for nothing"},
  };
  for (const Case& c : cases) {
    const auto before = engine.GetTime().FrameCount();
    EXPECT_EQ(FailureOf(c.run), c.message);
    // stoi stops at the space after the number: "waited 5 frames" gives 5, so the expected text
    // supplies the expected frame count too.
    const auto limit = std::stoi(c.message.substr(std::string("UiDriver: waited ").size()));
    EXPECT_EQ(engine.GetTime().FrameCount() - before, static_cast<std::uint64_t>(limit)) << c.message;
  }
}

TEST_F(UiDriverTests, DriverFramesAdvanceTheStandingClockASixtiethEachAndAFrameStepReplacesThem) {
  driver.RunFrames(30);
  EXPECT_NEAR(clock.Now(), 0.5, 1e-9);
  EXPECT_NEAR(engine.GetTime().TimeSinceStart(), 0.5, 1e-6);
  EXPECT_NEAR(engine.GetTime().DeltaTime(), 1.0f / 60.0f, 1e-6);
  // Taps and drags run their frames through the same step.
  driver.Tap("Canvas/Play");
  EXPECT_NEAR(clock.Now(), 32.0 / 60.0, 1e-9);

  int stepped = 0;
  // A replacement step has to advance the clock and run the frame itself; the driver adds no time
  // of its own.
  driver.SetFrameStep([&] {
    ++stepped;
    clock.Advance(0.1);
    engine.RunFrame();
  });
  driver.Drag("Canvas/Pad", {60, 0}, 4);
  // One press, four moves and one release make six steps, or 0.6 s at 0.1 s each.
  EXPECT_EQ(stepped, 6);
  EXPECT_NEAR(clock.Now(), 32.0 / 60.0 + 0.6, 1e-9);
  EXPECT_THROW(driver.SetFrameStep(nullptr), std::invalid_argument);
}

TEST_F(UiDriverTests, ADriverWithoutAClockRunsFramesWithoutMovingTime) {
  UiDriver still(engine);
  still.RunFrames(5);
  EXPECT_EQ(clock.Now(), 0);
  EXPECT_EQ(engine.GetTime().FrameCount(), 5u);
}

TEST_F(UiDriverTests, AScreenshotIsTheHeadlessPresentersLastFrameAsPng) {
  driver.RunFrames(1);
  const std::filesystem::path file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "driver" / "screen.png";
  // A picture left by an earlier run would satisfy the check for existence.
  std::filesystem::remove(file);
  driver.Screenshot(file);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG starts with one byte outside ASCII, then these three letters.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  engine.SetPresenter(nullptr);
  EXPECT_EQ(FailureOf([&] { driver.Screenshot(file); }), "UiDriver: no presenter to take '" + file.string() + "' from");
  // Put back so that the next failure comes from the path, not from the lack of a presenter.
  engine.SetPresenter(&presenter);
  EXPECT_THROW(driver.Screenshot("/proc/no-such-folder/screen.png"), std::runtime_error);
}

// Records the touches of every frame.
class TouchLog : public engine::Component {
 public:
  // One entry per Update, empty when there are no touches.
  std::vector<std::vector<engine::Touch>> frames;
  void Update() override {
    const engine::Input& input = engine::Engine::Get().GetInput();
    std::vector<engine::Touch> touches;
    for (int i = 0; i < input.TouchCount(); ++i) touches.push_back(input.GetTouch(i));
    frames.push_back(touches);
  }
};

TEST_F(UiDriverTests, AStrokeRunsAlongItsLineEvenlyByLengthBetweenAPressAndARelease) {
  auto* log = engine.CreateObject("Log")->AddComponent<TouchLog>();
  Step();
  // Drops the frame before the stroke, so that index 0 is the stroke's press.
  log->frames.clear();
  // 30 px right, then 10 px up: four frames cover 10 px each.
  driver.Stroke(2, {{100, 100}, {130, 100}, {130, 110}}, 4);
  ASSERT_EQ(log->frames.size(), 6u);
  // The press sits at the first point, the third move ends on the corner, the fourth on the last
  // point, and the release repeats that point.
  const std::vector<engine::Vector2> expected{{100, 100}, {110, 100}, {120, 100}, {130, 100}, {130, 110}, {130, 110}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(log->frames[i].size(), 1u) << i;
    EXPECT_EQ(log->frames[i][0].fingerId, 2);
    EXPECT_NEAR(log->frames[i][0].position.x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(log->frames[i][0].position.y, expected[i].y, 1e-3) << i;
  }
  EXPECT_EQ(log->frames.front()[0].phase, engine::TouchPhase::Began);
  EXPECT_EQ(log->frames[1][0].phase, engine::TouchPhase::Moved);
  EXPECT_EQ(log->frames.back()[0].phase, engine::TouchPhase::Ended);
}

TEST_F(UiDriverTests, AFingerHeldByPressStaysThroughAStrokeOfAnother) {
  auto* log = engine.CreateObject("Log")->AddComponent<TouchLog>();
  driver.Press(0, {50, 50});
  Step();
  // The frame just run took the press's first phase, so finger 0 has to read Stationary in every
  // frame logged from here.
  log->frames.clear();
  driver.Stroke(1, {{200, 200}, {260, 200}}, 3);
  for (const auto& touches : log->frames) {
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, engine::TouchPhase::Stationary);
  }
  driver.Release(0);
  // The release reaches the log only with the next frame.
  Step();
  EXPECT_EQ(log->frames.back()[0].phase, engine::TouchPhase::Ended);
  // A stroke needs at least one point and a finger id within the driver's range; 20 is outside it.
  EXPECT_THROW(driver.Stroke(0, {}, 3), std::invalid_argument);
  EXPECT_THROW(driver.Stroke(20, {{1, 1}}, 3), std::invalid_argument);
}

}  // namespace
