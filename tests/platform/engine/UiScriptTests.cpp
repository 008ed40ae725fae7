/*
 * Checks UI scripts: JSON lists of steps that are parsed first, then run through the driver
 * against the shared scene. Parsing refuses a malformed list with a UiScriptError before any frame
 * runs, while a step that cannot be done fails during the run and is told in the report. The tests
 * count engine frames and read the scene's recorders to see what a step did. They also cover
 * loading from a file, pause notifications and the report's JSON form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/UiScript.h"
#include "tests/platform/engine/UiSceneFixture.h"

namespace {

using engine::UiScript;
using engine::UiScriptError;
using nlohmann::json;

// Adds to the shared scene a way to run a script given as text, and a screenshots folder that
// belongs to the running test.
class UiScriptTests : public enginetest::UiSceneFixture {
 protected:
  // One folder per test: CTest runs the tests of this fixture side by side.
  UiScriptTests()
      : shots(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "ui-script" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    // Pictures from an earlier run would make the checks for existence pass without a new
    // screenshot.
    std::filesystem::remove_all(shots);
  }
  // Parses and runs in one call. A refused script leaves as a UiScriptError, so a report comes
  // back only for a list that was well formed.
  engine::UiScriptReport Run(const std::string& steps) { return UiScript::Parse(std::string_view(steps)).Run(driver, shots); }
  [[nodiscard]] std::uint64_t Frames() { return engine.GetTime().FrameCount(); }
  std::filesystem::path shots;
};

// Parses without running and gives the refusal's text, or "accepted" if there was none, which
// matches none of the expected messages.
std::string RefusalOf(const std::string& steps) {
  try {
    (void)UiScript::Parse(std::string_view(steps));
  } catch (const UiScriptError& e) {
    return e.what();
  }
  return "accepted";
}

// The cases run in order on one scene and build on each other: clicks, drag totals and the held
// finger carry over. Moving or removing a case changes the numbers that later ones expect.
TEST_F(UiScriptTests, EachStepKindDoesWhatAPersonWould) {
  struct Case {
    std::string step;
    std::uint64_t frames;  // engine frames the step runs
    std::function<void()> check;
  };
  const Case cases[] = {
      {R"({"step": "tap", "path": "Canvas/Play"})", 2, [&] { EXPECT_EQ(clicks, 1); }},
      {R"({"step": "wait", "path": "Canvas/Panel", "frames": 30})", 2, [&] { EXPECT_TRUE(driver.IsVisible("Canvas/Panel")); }},
      {R"({"step": "expectText", "path": "Canvas/Title", "text": "PLAYED"})", 0, [] {}},
      {R"({"step": "tapAt", "x": 270, "y": 480})", 2, [&] { EXPECT_EQ(clicks, 2); }},
      {R"({"step": "tapAt", "x": 10, "y": 10})", 2, [&] { EXPECT_EQ(clicks, 2); }},
      {R"({"step": "drag", "path": "Canvas/Pad", "dx": 90, "dy": -30, "frames": 3})", 5, [&] {
         // Three moves plus a press and a release make the five frames. A drag that gives no frame
         // count, as in the next case, takes seven, so five moves are its default. That case adds
         // 50 to the -30 here, which leaves 20.
         EXPECT_NEAR(drag->total.x, 90, 0.01);
         EXPECT_NEAR(drag->total.y, -30, 0.01);
       }},
      {R"({"step": "drag", "path": "Canvas/Pad", "dx": 0, "dy": 50})", 7, [&] { EXPECT_NEAR(drag->total.y, 20, 0.01); }},
      // A held drag from a point stops where it got to; the release lifts the finger there.
      {R"({"step": "dragAt", "x": 270, "y": 700, "dx": 40, "dy": 40, "frames": 2, "hold": true})", 4, [&] {
         // The totals go from 90 to 130 and from 20 to 60. The held drag takes as many frames as
         // one that lets go, but its last frame keeps the finger down.
         EXPECT_NEAR(drag->total.x, 130, 0.01);
         EXPECT_NEAR(drag->total.y, 60, 0.01);
         ASSERT_EQ(engine.GetInput().TouchCount(), 1);
         EXPECT_NE(engine.GetInput().GetTouch(0).phase, engine::TouchPhase::Ended);
       }},
      {R"({"step": "release"})", 1, [&] {
         ASSERT_EQ(engine.GetInput().TouchCount(), 1);
         EXPECT_EQ(engine.GetInput().GetTouch(0).phase, engine::TouchPhase::Ended);
         // The drag began at 270, 700 and moved by 40, 40, so the finger lifts at 310, 740 and the
         // release adds nothing to the total.
         EXPECT_EQ(engine.GetInput().GetTouch(0).position, (engine::Vector2{310, 740}));
         EXPECT_NEAR(drag->total.x, 130, 0.01);
       }},
      {R"({"step": "dragAt", "x": 270, "y": 700, "dx": -60, "dy": 0, "frames": 2})", 4, [&] {
         // 130 less 60 is 70. Without "hold" the same kind of step ends with the finger lifted.
         EXPECT_NEAR(drag->total.x, 70, 0.01);
         ASSERT_EQ(engine.GetInput().TouchCount(), 1);
         EXPECT_EQ(engine.GetInput().GetTouch(0).phase, engine::TouchPhase::Ended);
       }},
      {R"({"step": "back"})", 2, [&] { EXPECT_EQ(back->presses, 1); }},
      {R"({"step": "frames", "frames": 12})", 12, [] {}},
      {R"({"step": "frames", "frames": 0})", 0, [] {}},
      {R"({"step": "screenshot", "file": "after-play"})", 0, [&] { EXPECT_TRUE(std::filesystem::exists(shots / "after-play.png")); }},
      {R"({"step": "screenshot", "file": "panel.png"})", 0, [&] { EXPECT_TRUE(std::filesystem::exists(shots / "panel.png")); }},
  };
  for (const Case& c : cases) {
    const auto before = Frames();
    const auto report = Run("[" + c.step + "]");
    // The step's own message is shown when it fails, and the assertion ends the test there, since
    // later cases rely on this one.
    ASSERT_EQ(report.exitStatus, 0) << c.step << ": " << report.steps.at(0).message;
    EXPECT_EQ(Frames() - before, c.frames) << c.step;
    c.check();
  }
}

// Messages count steps from 0 and add the step's kind in brackets once it is known; a missing or
// unknown kind leaves the index alone. Fields that a step does not use are refused too, so a
// misspelt name such as "pth" is reported and not ignored.
TEST_F(UiScriptTests, AMalformedListIsRefusedNamingTheStepAndField) {
  const std::string kinds = "wait, tap, tapAt, drag, dragAt, release, expectText, back, screenshot, frames, pause";
  // Shared by the kinds that need at least one frame. The "frames" step allows 0 and so spells out
  // its own range below. Fractions and numbers written as strings are refused, not converted.
  const std::string frames = "must be a whole number from 1 to 216000";
  const std::pair<std::string, std::string> cases[] = {
      {R"([{"step": "tap")", "UiScript: the steps are not JSON"},
      {R"({"step": "tap", "path": "A"})", "UiScript: the steps must be a JSON list"},
      {R"([{"step": "back"}, 5])", "UiScript: step 1 must be an object"},
      {R"([{"path": "A"}])", "UiScript: step 0: field 'step' is missing"},
      {R"([{"step": "jump"}])", "UiScript: step 0: field 'step' must be one of " + kinds},
      {R"([{"step": 3}])", "UiScript: step 0: field 'step' must be one of " + kinds},
      {R"([{"step": "back"}, {"step": "back"}, {"step": "wait", "path": "A"}])", "UiScript: step 2 (wait): field 'frames' is missing"},
      {R"([{"step": "wait", "path": "A", "frames": 0}])", "UiScript: step 0 (wait): field 'frames' " + frames},
      {R"([{"step": "wait", "path": "A", "frames": 1.5}])", "UiScript: step 0 (wait): field 'frames' " + frames},
      {R"([{"step": "wait", "path": "A", "frames": "60"}])", "UiScript: step 0 (wait): field 'frames' " + frames},
      {R"([{"step": "wait", "path": "A", "frames": 216001}])", "UiScript: step 0 (wait): field 'frames' " + frames},
      {R"([{"step": "frames", "frames": -1}])", "UiScript: step 0 (frames): field 'frames' must be a whole number from 0 to 216000"},
      {R"([{"step": "drag", "path": "A", "dx": 1, "dy": 1, "frames": 0}])", "UiScript: step 0 (drag): field 'frames' " + frames},
      {R"([{"step": "tap"}])", "UiScript: step 0 (tap): field 'path' is missing"},
      {R"([{"step": "tap", "path": ""}])", "UiScript: step 0 (tap): field 'path' must not be empty"},
      {R"([{"step": "tap", "path": ["A"]}])", "UiScript: step 0 (tap): field 'path' must be a string"},
      {R"([{"step": "tap", "path": "A", "pth": "B"}])", "UiScript: step 0 (tap): field 'pth' is not a field of this step"},
      {R"([{"step": "back", "path": "A"}])", "UiScript: step 0 (back): field 'path' is not a field of this step"},
      {R"([{"step": "tapAt", "x": 1}])", "UiScript: step 0 (tapAt): field 'y' is missing"},
      {R"([{"step": "drag", "path": "A", "dx": "1", "dy": 0}])", "UiScript: step 0 (drag): field 'dx' must be a number"},
      {R"([{"step": "dragAt", "x": 1, "y": 1, "dx": 1}])", "UiScript: step 0 (dragAt): field 'dy' is missing"},
      {R"([{"step": "dragAt", "x": 1, "y": 1, "dx": 1, "dy": 1, "hold": 1}])", "UiScript: step 0 (dragAt): field 'hold' must be true or false"},
      {R"([{"step": "dragAt", "path": "A", "x": 1, "y": 1, "dx": 1, "dy": 1}])", "UiScript: step 0 (dragAt): field 'path' is not a field of this step"},
      {R"([{"step": "release", "x": 1}])", "UiScript: step 0 (release): field 'x' is not a field of this step"},
      {R"([{"step": "expectText", "path": "A"}])", "UiScript: step 0 (expectText): field 'text' is missing"},
      {R"([{"step": "expectText", "path": "A", "text": null}])", "UiScript: step 0 (expectText): field 'text' must be a string"},
      {R"([{"step": "pause"}])", "UiScript: step 0 (pause): field 'frames' is missing"},
      {R"([{"step": "pause", "frames": 0}])", "UiScript: step 0 (pause): field 'frames' " + frames},
      {R"([{"step": "pause", "frames": -3}])", "UiScript: step 0 (pause): field 'frames' " + frames},
      {R"([{"step": "pause", "frames": 2.5}])", "UiScript: step 0 (pause): field 'frames' " + frames},
      {R"([{"step": "pause", "frames": "10"}])", "UiScript: step 0 (pause): field 'frames' " + frames},
      {R"([{"step": "pause", "frames": 216001}])", "UiScript: step 0 (pause): field 'frames' " + frames},
      {R"([{"step": "pause", "frames": 5, "hold": true}])", "UiScript: step 0 (pause): field 'hold' is not a field of this step"},
  };
  for (const auto& [steps, message] : cases) EXPECT_EQ(RefusalOf(steps), message) << steps;
  // A screenshot name cannot leave the screenshots folder.
  for (const char* file : {"../up.png", "sub/shot.png", "/tmp/shot.png", ".hidden", "", "shot name.png"}) {
    // Built as JSON and dumped, so that the names are quoted and escaped properly. An empty name
    // gets this same message, unlike an empty path, which has one of its own.
    EXPECT_EQ(RefusalOf(json::array({{{"step", "screenshot"}, {"file", file}}}).dump()),
              "UiScript: step 0 (screenshot): field 'file' must be a plain file name (letters, digits, '-', '_', '.')")
        << file;
  }
  // Parsing alone never runs the engine, whether or not the list is accepted.
  EXPECT_EQ(Frames(), 0u);
}

// Records each pause notification with the frame count it came at.
class PauseRecorder : public engine::Component {
 public:
  // True marks the app going away, false its return.
  std::vector<std::pair<bool, std::uint64_t>> seen;

 protected:
  void OnApplicationPause(bool paused) override { seen.emplace_back(paused, engine::Engine::Get().GetTime().FrameCount()); }
};

// The app goes to the background before the frames and comes back after them; the other steps
// send no pause notification.
TEST_F(UiScriptTests, APauseSendsTheAppAwayForItsFramesAndBack) {
  // The recorder has to exist before the run, as the first notification comes at frame 2.
  auto* recorder = engine.CreateObject("Listener")->AddComponent<PauseRecorder>();
  const auto report = Run(R"([
    {"step": "frames", "frames": 2},
    {"step": "pause", "frames": 7},
    {"step": "tap", "path": "Canvas/Play"},
    {"step": "pause", "frames": 1}
  ])");
  EXPECT_EQ(report.exitStatus, 0);
  // Two frames run first, so the pause starts at 2 and ends at 2 + 7 = 9. The tap takes two
  // frames, so the second pause starts at 11 and ends one frame later at 12.
  const std::vector<std::pair<bool, std::uint64_t>> expected{{true, 2}, {false, 9}, {true, 11}, {false, 12}};
  EXPECT_EQ(recorder->seen, expected);
  EXPECT_EQ(clicks, 1) << "the screens work again after the return";
}

// The tap retitles the screen to PLAYED, so expecting READY fails. The steps after a failure are
// neither run nor listed.
TEST_F(UiScriptTests, AFailingStepEndsTheRunAndTheReportNamesIt) {
  const auto report = Run(R"([
    {"step": "tap", "path": "Canvas/Play"},
    {"step": "expectText", "path": "Canvas/Title", "text": "READY"},
    {"step": "frames", "frames": 100}
  ])");
  EXPECT_EQ(report.exitStatus, 1);
  // Only the tap's two frames were run: reading a text takes none, and the step of 100 frames was
  // not reached.
  EXPECT_EQ(Frames(), 2u);
  const std::string scene = engine.Scenes().ActiveScene()->Name();
  // Compared as parsed JSON, so spacing and the order of keys do not matter. The text that was
  // read is listed under "texts" even though its step failed.
  EXPECT_EQ(report.ToJson(), json::parse(R"({
    "steps": [
      {"index": 0, "kind": "tap", "result": "ok"},
      {"index": 1, "kind": "expectText", "result": "failed",
       "message": "step 1 (expectText): expected 'READY' at 'Canvas/Title', read 'PLAYED'"}
    ],
    "texts": [{"index": 1, "path": "Canvas/Title", "text": "PLAYED"}],
    "lastScene": ")" + scene + R"(",
    "exitStatus": 1
  })"));
}

// The report puts the step's index and kind before the driver's own message. All cases share one
// scene, which stays as built because none of these steps gets as far as a click.
TEST_F(UiScriptTests, AStepThatCannotBeDoneFailsWithTheDriversReason) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"step": "wait", "path": "Canvas/Panel", "frames": 5})", "step 0 (wait): UiDriver: waited 5 frames for 'Canvas/Panel' to be visible"},
      {R"({"step": "tap", "path": "Canvas/Panel"})", "step 0 (tap): UiDriver: 'Canvas/Panel' is not visible"},
      {R"({"step": "tap", "path": "Canvas/Nothing"})", "step 0 (tap): UiDriver: no object at 'Canvas/Nothing'"},
      {R"({"step": "drag", "path": "Canvas/Nothing", "dx": 1, "dy": 1})", "step 0 (drag): UiDriver: no object at 'Canvas/Nothing'"},
      {R"({"step": "expectText", "path": "Canvas/Nothing", "text": ""})", "step 0 (expectText): UiDriver: no object at 'Canvas/Nothing'"},
  };
  for (const auto& [step, message] : cases) {
    // The back step that follows is there to show that a failure stops the run: the report keeps
    // one entry and the back counter stays at 0.
    const auto report = Run("[" + step + R"(, {"step": "back"}])");
    ASSERT_EQ(report.steps.size(), 1u) << step;
    EXPECT_FALSE(report.steps[0].ok);
    EXPECT_EQ(report.steps[0].message, message);
    EXPECT_EQ(report.exitStatus, 1);
  }
  EXPECT_EQ(back->presses, 0);
  EXPECT_EQ(clicks, 0);

  // A script with a screenshot step parses without a folder; the lack of one shows only when the
  // step runs, as a failed step and not as an exception.
  const auto noFolder = UiScript::Parse(std::string_view(R"([{"step": "screenshot", "file": "a"}])")).Run(driver, {});
  EXPECT_EQ(noFolder.steps.at(0).message, "step 0 (screenshot): no screenshots folder given");
}

TEST_F(UiScriptTests, AScriptIsLoadedFromItsFileAndAMissingFileIsRefused) {
  const auto file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "ui-script.json";
  // The stream is a temporary, so it is closed and its text written out at the end of this
  // statement, before the file is loaded.
  std::ofstream(file) << R"([{"step": "tap", "path": "Canvas/Play"}, {"step": "wait", "path": "Canvas/Panel", "frames": 10},
                            {"step": "screenshot", "file": "panel-shown"}])";
  const auto report = UiScript::Load(file).Run(driver, shots);
  EXPECT_EQ(report.exitStatus, 0);
  EXPECT_EQ(report.steps.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(shots / "panel-shown.png"));
  // A file that cannot be read raises the same error type as a malformed list, so callers can
  // handle both in one place.
  EXPECT_THROW((void)UiScript::Load(file.string() + ".missing"), UiScriptError);
}

}  // namespace
