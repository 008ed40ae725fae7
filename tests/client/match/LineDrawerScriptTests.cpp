/*
 * Checks how a line between two points appears as a row of dots made in advance and switched on or
 * off. The fixture's Line helper builds a drawer together with the feedback that feeds it. Tests
 * move the ends through that feedback, run a frame so the drawer catches up, then read back which
 * dot indices are active. The last test sets the drawer directly instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/match/DragLineFeedback.h"
#include "client/match/InMatchComponents.h"
#include "client/match/LineDrawerScript.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DragLineFeedback;
using client::LineDrawerScript;

class LineDrawerTest : public enginetest::EngineFixture {
 protected:
  LineDrawerTest() {
    client::RegisterInMatchComponents();
    dot_ = engine.CreateObject("Dot");
    dot_->SetActive(false);
  }
  // A line of `count` dots, started by one frame.
  LineDrawerScript* Line(float segmentLength, float count) {
    engine::SceneObject* object = engine.CreateObject("Line");
    auto* line = object->AddComponent<LineDrawerScript>();
    // Set before the Step below, because that frame starts the drawer and makes its dots from
    // these values.
    line->dotTemplate = dot_;
    line->segmentLength = segmentLength;
    line->maxSegmentCount = count;
    feedback_ = object->AddComponent<DragLineFeedback>();
    feedback_->lineDrawer = line;
    Step();
    return line;
  }
  // Indices come out in ascending order, so a test can compare them with a plain list such as {1,
  // 2, 3}.
  static std::vector<int> Shown(const LineDrawerScript& line) {
    std::vector<int> shown;
    for (std::size_t i = 0; i < line.Segments().size(); ++i) {
      if (line.Segments()[i]->ActiveSelf()) shown.push_back(static_cast<int>(i));
    }
    return shown;
  }

  engine::SceneObject* dot_ = nullptr;
  // Belongs to the newest line: each call of Line replaces it, while earlier lines stay in the
  // scene.
  DragLineFeedback* feedback_ = nullptr;
};

TEST_F(LineDrawerTest, TheDotsBetweenTheEndsFollowTheLengthInSpacingsRoundedHalfToEven) {
  struct Case {
    const char* why;
    float segmentLength;
    float count;
    float length;
    std::vector<int> shown;
  } cases[] = {
      {"shorter than 1.5 spacings: no dot", 14, 160, 14 * 1.49f, {}},
      {"1.5 spacings round to 2: one dot", 14, 160, 14 * 1.5f, {1}},
      {"2.5 spacings round to 2, not 3", 14, 160, 14 * 2.5f, {1}},
      {"3.5 spacings round to 4", 14, 160, 14 * 3.5f, {1, 2, 3}},
      {"more dots needed than made: those that exist, never the first", 14, 5, 14 * 10, {1, 2, 3, 4}},
      {"a spacing of 0 draws nothing", 0, 160, 100, {}},
      {"a negative spacing draws nothing", -14, 160, 100, {}},
  };
  for (const Case& c : cases) {
    LineDrawerScript* line = Line(c.segmentLength, c.count);
    // The full set of dots is made even for a zero or negative spacing; only the drawing is held
    // back.
    ASSERT_EQ(line->Segments().size(), static_cast<std::size_t>(c.count)) << c.why;
    EXPECT_TRUE(Shown(*line).empty()) << c.why << ": made switched off";
    feedback_->DrawLine({0, 0}, {c.length, 0});
    Step();
    EXPECT_EQ(Shown(*line), c.shown) << c.why;
  }
}

TEST_F(LineDrawerTest, DotsSitWholeSpacingsFromTheStartTurnedAlongTheLineAndFollowAMovedStart) {
  LineDrawerScript* line = Line(2, 10);
  // 8 units at spacing 2 make 4 spacings, so the three dots stand at y = 3, 5 and 7.
  feedback_->DrawLine({1, 1}, {1, 9});
  Step();
  ASSERT_EQ(Shown(*line), (std::vector<int>{1, 2, 3}));
  for (int i = 1; i <= 3; ++i) {
    const engine::Vector3 at = line->Segments()[static_cast<std::size_t>(i)]->Position();
    EXPECT_FLOAT_EQ(at.x, 1) << i;
    EXPECT_FLOAT_EQ(at.y, 1 + 2.0f * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(at.z, 0) << i;
    EXPECT_NEAR(line->Segments()[static_cast<std::size_t>(i)]->localRotation.EulerZDegrees(), 90, 1e-3) << i;
  }

  // Only the start moves; the end stays at (1, 9), so the remaining dot sits at 5 + 2 = 7.
  feedback_->SetStartPosition({1, 5});
  Step();
  EXPECT_EQ(Shown(*line), (std::vector<int>{1})) << "4 units left: one dot";
  EXPECT_FLOAT_EQ(line->Segments()[1]->Position().y, 7);

  feedback_->DrawLine({3, 3}, {3, 3});
  Step();
  EXPECT_TRUE(Shown(*line).empty()) << "both ends on one point";

  feedback_->DrawLine({0, 0}, {10, 0});
  Step();
  // No frame runs before the next checks: hiding has to switch the dots off at once, not at the
  // next update.
  feedback_->HideLine();
  EXPECT_TRUE(line->IsTurnedOff());
  EXPECT_TRUE(Shown(*line).empty());
  Step();
  EXPECT_TRUE(Shown(*line).empty()) << "a line turned off is not drawn";
}

TEST_F(LineDrawerTest, ADisabledScriptTurnedOnShowsNothing) {
  LineDrawerScript* line = Line(2, 10);
  line->SetEnabled(false);
  line->endPoint = {10, 0};
  // Turning on changes the flag even while the script is disabled, but the frame that follows must
  // not draw.
  line->TurnOn();
  EXPECT_FALSE(line->IsTurnedOff());
  Step();
  EXPECT_TRUE(Shown(*line).empty());
}

}  // namespace
