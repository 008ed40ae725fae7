/*
 * Checks the tasks that move a value from start to end over time by calling a setter. A task
 * delivers the start and a first eased value at once, then waits for a delay taken from the frame
 * time before each further pass, and delivers the exact end value last. The frame stepped before a
 * task is created sets that first delta, so most tests call Step first. Values are compared with
 * Mathfx at the same point in time.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "client/shell/Mathfx.h"
#include "client/shell/TaskUtils.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Mathfx;
using client::TaskUtils;
using engine::Vector3;

class TaskUtilsTest : public enginetest::EngineFixture {
 protected:
  std::vector<float> values;
  std::function<void(float)> Record() {
    return [this](float v) { values.push_back(v); };
  }
};

TEST_F(TaskUtilsTest, ZeroDurationDeliversStartAndEndAndCompletesWithoutWaiting) {
  Step();
  auto task = TaskUtils::Lerp(3.0f, 5.0f, 0.0f, Record());
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.IsFaulted());
  EXPECT_EQ(values, (std::vector<float>{3, 5}));
  // Nothing may be left waiting in the scheduler, since the task finished inside the call itself.
  EXPECT_EQ(engine.Tasks().PendingCount(), 0U);
}

TEST_F(TaskUtilsTest, AtSixtyFramesASecondEachPassWaitsSixteenWholeMilliseconds) {
  Step(1.0 / 60.0);
  auto task = TaskUtils::Lerp(0.0f, 1.0f, 0.05f, Record());
  ASSERT_EQ(values.size(), 2U);  // start, then the first eased value
  // One frame of 16.67 ms out of 50 ms puts the first eased value at t = 1/3.
  EXPECT_FLOAT_EQ(values[1], Mathfx::Coserp(0, 1, (1.0f / 60.0f) / 0.05f));
  Step(0.0159);  // 15.9 ms later: the 16 ms delay has not run out
  EXPECT_EQ(values.size(), 2U);
  Step(0.0006);  // 16.5 ms: it has (a delay rounded to 17 ms would still wait)
  EXPECT_GT(values.size(), 2U);
  // This frame took 0.6 ms: its delay is 0 and every remaining pass follows at once.
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_EQ(values.back(), 1.0f);
}

TEST_F(TaskUtilsTest, AFrameTimeBelowOneMillisecondRunsEveryPassAtOnce) {
  Step(0.0005);
  // Half a millisecond cut to whole milliseconds is a delay of 0, so the passes follow each other
  // within this call. Each one moves t by 0.5 / 5 = 0.1.
  auto task = TaskUtils::Lerp(0.0f, 1.0f, 0.005f, Record());
  EXPECT_TRUE(task.IsCompleted());
  // start, t = 0.1 .. 1.1 (the pass at t a hair past 1 may fall either side in floats), end
  EXPECT_GE(values.size(), 12U);
  EXPECT_LE(values.size(), 13U);
  EXPECT_EQ(values.front(), 0.0f);
  EXPECT_EQ(values.back(), 1.0f);
}

TEST_F(TaskUtilsTest, APausedGameWaitsForTheNextFrameInsteadOfLoopingForever) {
  engine.GetTime().SetTimeScale(0);
  Step();
  auto task = TaskUtils::Lerp(0.0f, 1.0f, 0.1f, Record());
  // At time scale 0 the delta is 0, so t stays at 0: the start and the first pass both deliver 0.
  // Three more frames add one value each, which makes 5.
  EXPECT_EQ(values, (std::vector<float>{0, 0}));
  Steps(3);
  EXPECT_EQ(values.size(), 5U) << "one pass per frame while paused";
  EXPECT_FALSE(task.IsCompleted());
  engine.GetTime().SetTimeScale(1);
  Steps(12);
  EXPECT_TRUE(task.IsCompleted());
}

TEST_F(TaskUtilsTest, ASetterThatThrowsFaultsTheTaskAndAnAbsentOneIsSkipped) {
  Step(0.25);
  int calls = 0;
  auto faulted = TaskUtils::Lerp(0.0f, 1.0f, 1.0f, [&](float) {
    // Calls 1 and 2 come while the task is being created. The third comes in a stepped frame, so
    // the exception is kept in the task and surfaces again in Wait.
    if (++calls == 3) throw std::runtime_error("setter failed");
  });
  Steps(3, 0.25);
  ASSERT_TRUE(faulted.IsFaulted());
  EXPECT_THROW(faulted.Wait(), std::runtime_error);
  EXPECT_EQ(calls, 3) << "nothing is delivered after the failure";

  // Without a setter the task still runs for its full duration and completes.
  auto skipped = TaskUtils::Berp(0.0f, 1.0f, 0.5f, nullptr);
  Steps(4, 0.25);
  EXPECT_TRUE(skipped.IsCompleted());
  EXPECT_FALSE(skipped.IsFaulted());
}

TEST_F(TaskUtilsTest, EasedValuesOfEachForm) {
  Step(0.25);
  std::vector<Vector3> out;
  const auto record = [&](Vector3 v) { out.push_back(v); };
  const Vector3 s{0, 0, 0};
  const Vector3 e{4, 8, 12};
  const auto square = [](float t) { return t * t; };
  const auto curveX = [](float t) { return t * 10; };
  const auto curveY = [](float t) { return -t; };

  struct Case {
    const char* why;
    engine::Task<> task;
    Vector3 expected;  // the value at t = 0.25
  };
  std::vector<Case> cases;
  const auto add = [&](const char* why, auto makeTask, Vector3 expected) {
    // Emptied for each case because the cases share one recorder. No frame is stepped between
    // them, so out[1] is the new task's first eased value, at t = 0.25.
    out.clear();
    cases.push_back({why, makeTask(), expected});
    ASSERT_GE(out.size(), 2U) << why;
    EXPECT_NEAR(out[1].x, expected.x, 1e-5) << why;
    EXPECT_NEAR(out[1].y, expected.y, 1e-5) << why;
    EXPECT_NEAR(out[1].z, expected.z, 1e-5) << why;
  };
  // At t = 0.25, curveX adds 2.5 and curveY adds -0.25 on their axes. With square as time curve
  // the easing gets 0.0625, while the axis curves still get 0.25.
  add("coserp", [&] { return TaskUtils::Lerp(s, e, 1.0f, record); }, Mathfx::Coserp(s, e, 0.25f));
  add("per-axis curves at the raw t, an absent curve adds 0",
      [&] { return TaskUtils::Lerp(s, e, 1.0f, record, curveX, curveY, nullptr); }, Mathfx::Coserp(s, e, 0.25f) + Vector3{2.5f, -0.25f, 0});
  add("the time curve feeds coserp only",
      [&] { return TaskUtils::Lerp(s, e, 1.0f, record, curveX, curveY, nullptr, square); },
      Mathfx::Coserp(s, e, 0.0625f) + Vector3{2.5f, -0.25f, 0});
  add("berp", [&] { return TaskUtils::Berp(s, e, 1.0f, record); }, Mathfx::Berp(s, e, 0.25f));

  std::vector<float> floats;
  auto berp = TaskUtils::Berp(2.0f, 6.0f, 1.0f, [&](float v) { floats.push_back(v); });
  ASSERT_EQ(floats.size(), 2U);
  EXPECT_FLOAT_EQ(floats[1], Mathfx::Berp(2.0f, 6.0f, 0.25f));
  Steps(6, 0.25);
  EXPECT_TRUE(berp.IsCompleted());
  EXPECT_EQ(floats.back(), 6.0f);
}

}  // namespace
