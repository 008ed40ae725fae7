/*
 * Feeds scripted frames of one finger into the input state and checks the touches it reports:
 * phase, time since the last change, and tap count. Time comes from the number passed to
 * BeginFrame, so the tests need neither an engine nor real waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Input.h"

namespace {

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

// One scripted frame of finger 0: down or up at a point, at a time.
struct FingerStep {
  double at;
  bool down;
  engine::Vector2 position;
};

// The finger state is set before BeginFrame, which turns it into that frame's touch. Frames
// without a touch add nothing to the result; a release still reports one, as Ended, so indices
// match the steps in these scripts.
std::vector<Touch> Frames(Input& input, const std::vector<FingerStep>& steps) {
  std::vector<Touch> seen;
  for (const FingerStep& s : steps) {
    input.SetFinger(0, s.down, s.position);
    input.BeginFrame(s.at);
    if (input.TouchCount() > 0) seen.push_back(input.GetTouch(0));
  }
  return seen;
}

TEST(InputTests, ATouchReportsTheSecondsSinceItLastChanged) {
  Input input;
  // Press, hold still twice, move, release.
  const auto t = Frames(input, {{1.0, true, {10, 10}}, {1.1, true, {10, 10}}, {1.25, true, {10, 10}}, {1.3, true, {12, 10}}, {1.5, false, {}}});
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(t[0].deltaTime, 0);
  EXPECT_EQ(t[1].phase, TouchPhase::Stationary);
  EXPECT_NEAR(t[1].deltaTime, 0.1f, 1e-5);
  // Holding still is no change: the time keeps counting from the press.
  EXPECT_NEAR(t[2].deltaTime, 0.25f, 1e-5);
  EXPECT_EQ(t[3].phase, TouchPhase::Moved);
  EXPECT_NEAR(t[3].deltaTime, 0.3f, 1e-5);
  EXPECT_EQ(t[4].phase, TouchPhase::Ended);
  // The move at 1.3 restarted the count, so the release at 1.5 reports 0.2 and not the 0.5 since
  // the press.
  EXPECT_NEAR(t[4].deltaTime, 0.2f, 1e-5);
}

struct TapCase {
  const char* why;
  // Counted from the first press at 0; the first tap is released at 0.2, so a start of 0.3 leaves
  // a gap of 0.1.
  double secondStart;
  engine::Vector2 secondAt;
  int expected;
};
constexpr TapCase TapCases[] = {
    {"a quick second tap on the same place counts on", 0.3, {105, 100}, 2},
    {"a tap after the multi-tap time starts again", 0.2 + Input::MultiTapSeconds + 0.05, {100, 100}, 1},
    {"a tap far from the first starts again", 0.3, {100 + Input::MultiTapDistance + 1, 100}, 1},
};

TEST(InputTests, TapCountCountsQuickTapsOnOnePlace) {
  for (const TapCase& c : TapCases) {
    Input input;
    // Index 0 is the first press, 1 its release, 2 the second press and 3 the same finger held 0.1
    // s longer.
    const auto t = Frames(input, {{0.0, true, {100, 100}}, {0.2, false, {}}, {c.secondStart, true, c.secondAt}, {c.secondStart + 0.1, true, c.secondAt}});
    ASSERT_EQ(t.size(), 4u) << c.why;
    EXPECT_EQ(t[0].tapCount, 1) << c.why;
    EXPECT_EQ(t[2].tapCount, c.expected) << c.why;
    EXPECT_EQ(t[3].tapCount, c.expected) << c.why << " (kept while held)";
  }
}

TEST(InputTests, ThreeQuickTapsCountThree) {
  Input input;
  // Each new press comes 0.1 s after the previous release, and the script ends on the third press,
  // so the last touch carries the full count.
  const auto t = Frames(input, {{0.0, true, {50, 50}}, {0.1, false, {}}, {0.2, true, {50, 50}}, {0.3, false, {}}, {0.4, true, {50, 50}}});
  EXPECT_EQ(t.back().tapCount, 3);
}

}  // namespace
