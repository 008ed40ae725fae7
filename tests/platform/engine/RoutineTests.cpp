/*
 * Drives coroutines by hand, one frame at a time, and reads their progress from a shared list of
 * steps or from the task itself. Routines are started on a host component and depend on that host
 * staying active, while tasks run without one and end with a result or an exception. Both run at
 * once up to their first real wait, so what happens before the first Step() is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include "platform/engine/Task.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::Routine;
using enginetest::EngineFixture;

class RoutineTests : public EngineFixture {
 protected:
  engine::Component* host = engine.CreateObject("Host")->AddComponent<engine::Component>();
  std::vector<std::string> steps;
};

// The list is taken by reference and used again after each wait, so it must outlive the routine;
// here it is a member of the fixture. With 2 frames, "step0" comes at the start, "step1" on the
// first frame and "end" on the second.
Routine Counter(std::vector<std::string>& steps, int frames) {
  for (int i = 0; i < frames; ++i) {
    steps.push_back("step" + std::to_string(i));
    co_await engine::NextFrame{};
  }
  steps.push_back("end");
}

TEST_F(RoutineTests, TheFirstStepRunsAtOnceAndEachLaterOneOnAFrame) {
  auto handle = engine.Routines().Start(host, Counter(steps, 2));
  EXPECT_EQ(steps, (std::vector<std::string>{"step0"}));
  Step();
  EXPECT_EQ(steps.back(), "step1");
  Step();
  EXPECT_EQ(steps.back(), "end");
  EXPECT_FALSE(handle.IsRunning());
}

Routine WaitScaled(std::vector<std::string>& steps, engine::WaitForSeconds& wait) {
  co_await &wait;
  steps.push_back("scaled");
}

TEST_F(RoutineTests, ScaledWaitsStopWhileTheTimeScaleIsZeroAndASharedWaitServesMany) {
  engine::WaitForSeconds wait(0.5f);
  engine.Routines().Start(host, WaitScaled(steps, wait));
  engine.Routines().Start(host, WaitScaled(steps, wait));
  engine.GetTime().SetTimeScale(0);
  // A full second passes on the clock, but at scale 0 none of it counts towards the wait.
  Steps(10, 0.1);
  EXPECT_TRUE(steps.empty());
  engine.GetTime().SetTimeScale(1);
  // Back at scale 1, four steps make 0.4 of the 0.5 seconds, and the next 0.15 brings it to 0.55.
  // Both routines await the same object, so progress kept for one waiter alone would release them
  // at different times.
  Steps(4, 0.1);
  EXPECT_TRUE(steps.empty());
  Step(0.15);
  EXPECT_EQ(steps, (std::vector<std::string>{"scaled", "scaled"}));
}

Routine Outer(std::vector<std::string>& steps) {
  steps.push_back("outer-start");
  co_await Counter(steps, 1);
  steps.push_back("outer-end");
}

TEST_F(RoutineTests, ANestedRoutineIsAwaitedToItsEnd) {
  engine.Routines().Start(host, Outer(steps));
  // The inner routine also runs its first step at once, inside the call to Start.
  EXPECT_EQ(steps, (std::vector<std::string>{"outer-start", "step0"}));
  Steps(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"outer-start", "step0", "end", "outer-end"}));
}

Routine Until(std::vector<std::string>& steps, bool& flag) {
  // The condition lives in the coroutine's own frame, so the pointer being awaited stays valid
  // while the routine is suspended.
  engine::WaitUntil wait([&] { return flag; });
  co_await &wait;
  steps.push_back("released");
}

TEST_F(RoutineTests, StoppingOrLosingTheHostEndsARoutineWhereItWaits) {
  bool flag = false;
  auto stopped = engine.Routines().Start(host, Until(steps, flag));
  engine::RoutineScheduler::Stop(stopped);
  engine::SceneObject* other = engine.CreateObject("Other");
  engine.Routines().Start(other->AddComponent<engine::Component>(), Until(steps, flag));
  other->SetActive(false);
  Step();
  // The flag turns true after both routines should have ended. One that had merely been paused or
  // was still waiting would now add "released".
  flag = true;
  Steps(2);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTests, AnInactiveHostStartsNothing) {
  host->Owner()->SetActive(false);
  enginetest::LogCapture capture;
  auto handle = engine.Routines().Start(host, Counter(steps, 1));
  // Not even the first step runs: the handle is empty and the refusal is logged as one error.
  EXPECT_FALSE(handle);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(capture.Count(engine::LogType::Error), 1);
}

Routine Throws() {
  // The wait moves the throw out of Start and into a later frame, where no caller of the test
  // could catch it.
  co_await engine::NextFrame{};
  throw std::runtime_error("inside");
}

TEST_F(RoutineTests, AnExceptionEndsTheRoutineAndIsLogged) {
  enginetest::LogCapture capture;
  auto handle = engine.Routines().Start(host, Throws());
  Step();
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 1);
}

Routine RealtimeWait(std::vector<std::string>& steps) {
  engine::WaitForSecondsRealtime wait(1.0f);
  co_await &wait;
  steps.push_back("real");
}

TEST_F(RoutineTests, RealTimeWaitsIgnoreTheTimeScale) {
  engine.GetTime().SetTimeScale(0);
  engine.Routines().Start(host, RealtimeWait(steps));
  // Nine steps make 0.9 of the 1 second, and two more make 1.1.
  Steps(9, 0.1);
  EXPECT_TRUE(steps.empty());
  Steps(2, 0.1);
  EXPECT_EQ(steps, (std::vector<std::string>{"real"}));
}

engine::Task<int> AddLater(int a, int b, engine::CancellationToken token) {
  co_await engine::Delay{100, token};
  co_return a + b;
}

// Awaits two delays of 100 ms one after the other, with 1 + 2 = 3 passed on to give 3 + 3 = 6. One
// token serves both.
engine::Task<int> Chain(engine::CancellationToken token) {
  const int first = co_await AddLater(1, 2, token);
  const int second = co_await AddLater(first, 3, token);
  co_return second;
}

TEST_F(RoutineTests, TasksResumeOnTheFrameLoopAfterTheirDelays) {
  engine::CancellationTokenSource source;
  auto task = Chain(source.Token());
  EXPECT_FALSE(task.IsCompleted());
  // The first 100 ms can finish the first delay at most. The six frames after it add 120 ms for
  // the second.
  Steps(5, 0.02);  // 100 ms
  EXPECT_FALSE(task.IsCompleted());
  Steps(6, 0.02);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result(), 6);
}

TEST_F(RoutineTests, ACancelledTokenFaultsTheTaskWithACancellation) {
  engine::CancellationTokenSource source;
  auto task = Chain(source.Token());
  // The chain is waiting in its first delay, so the cancellation passes through both tasks before
  // Result() throws it.
  source.Cancel();
  Step();
  ASSERT_TRUE(task.IsFaulted());
  EXPECT_THROW((void)task.Result(), engine::OperationCanceledException);
}

engine::Task<> ZeroDelay(bool& done) {
  co_await engine::Delay{0};
  done = true;
}

TEST_F(RoutineTests, AZeroDelayCompletesWithoutWaiting) {
  bool done = false;
  auto task = ZeroDelay(done);
  // No frame has run: a zero delay does not suspend, so the body finishes before the call returns.
  EXPECT_TRUE(done);
  EXPECT_TRUE(task.IsCompleted());
}

}  // namespace
