/*
 * Steps routines through the engine's scheduler frame by frame and checks what they deliver and
 * when: interpolation, chained and delayed routines, waits handed out from a cache or pool, and a
 * runner that stops tracked routines on a scene load. Start already runs a routine up to its first
 * wait, so some results are there before any Step. The wait pool and the registered runner are
 * shared through static calls, so tests clear or unregister them to stay independent of each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "client/shell/Mathfx.h"
#include "client/shell/RoutineRunner.h"
#include "client/shell/RoutineUtils.h"
#include "client/shell/WaitFor.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::RoutineUtils;
using client::WaitFor;
using enginetest::EngineFixture;

class RoutineUtilsTests : public EngineFixture {
 protected:
  // A name before :: is looked up only among namespaces and types, so engine:: means the namespace
  // although the fixture has a member called engine.
  engine::Component* host = engine.CreateObject("Host")->AddComponent<engine::Component>();
  std::vector<float> values;
  std::function<void(float)> record = [this](float v) { values.push_back(v); };
};

TEST_F(RoutineUtilsTests, LerpAtQuarterSecondFramesDeliversSevenValuesOverSixSteps) {
  // The first step inside Start already uses the current frame's length. This frame makes it a
  // quarter second, so both the start value and the value for 0.25 arrive before the loop.
  Step(0.25);
  engine.Routines().Start(host, RoutineUtils::Lerp(0.0f, 1.0f, 1.0f, record));
  // Counts from 1 because Start itself ran the first step.
  int steps = 1;
  while (engine.Routines().RunningCount() > 0) {
    Step(0.25);
    ++steps;
  }
  EXPECT_EQ(steps, 6);
  ASSERT_EQ(values.size(), 7u);
  // The curve is 1 - cos(t * 90 degrees), so a quarter of the time gives only about 0.076. The end
  // value is delivered three times, so a receiver must accept repeats.
  const float expected[] = {0, client::Mathfx::Coserp(0, 1, 0.25f), client::Mathfx::Coserp(0, 1, 0.5f), client::Mathfx::Coserp(0, 1, 0.75f), 1, 1, 1};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << "delivery " << i;
  // A cosine ease-in starts slowly.
  EXPECT_LT(values[1], 0.25f);
}

TEST_F(RoutineUtilsTests, AZeroDurationDeliversStartAndEndInTheFirstStep) {
  auto handle = engine.Routines().Start(host, RoutineUtils::Lerp(3.0f, 5.0f, 0.0f, record));
  // There has been no Step yet: with no duration the routine never waits, and it is over when
  // Start returns.
  EXPECT_EQ(values, (std::vector<float>{3, 5}));
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineUtilsTests, ColourIsLinearAndOnEndFollowsTheEndValue) {
  Step(0.25);
  std::vector<engine::Color> colours;
  engine.Routines().Start(host, RoutineUtils::Lerp(engine::Color{0, 0, 0, 0}, engine::Color{1, 1, 1, 1}, 1.0f,
                                                   [&](engine::Color c) { colours.push_back(c); }));
  // A colour follows time directly, 0.25 after a quarter second, where a float would follow the
  // cosine.
  EXPECT_FLOAT_EQ(colours[1].r, 0.25f);
  std::vector<std::string> order;
  engine.Routines().Start(host, RoutineUtils::Lerp(engine::Vector3{}, engine::Vector3{1, 1, 1}, 0.0f,
                                                   [&](engine::Vector3 v) { order.push_back(v.x == 1 ? "end" : "start"); }, nullptr,
                                                   [&] { order.push_back("onEnd"); }));
  EXPECT_EQ(order, (std::vector<std::string>{"start", "end", "onEnd"}));
  // A missing onEnd is skipped.
  engine.Routines().Start(host, RoutineUtils::Lerp(engine::Vector3{}, engine::Vector3{1, 1, 1}, 0.0f, nullptr, nullptr, nullptr));
}

TEST_F(RoutineUtilsTests, PerAxisCurvesReadTheRawTime) {
  Step(0.25);
  std::vector<engine::Vector3> out;
  engine.Routines().Start(host, RoutineUtils::Lerp(engine::Vector3{}, engine::Vector3{}, 1.0f, [&](engine::Vector3 v) { out.push_back(v); },
                                                   [](float t) { return t; }, nullptr, nullptr, [](float) { return 0.0f; }));
  ASSERT_EQ(out.size(), 2u);
  // Start and end are both zero, so interpolation alone would give 0. The 0.25 comes from the
  // first curve, which returns the time it is given.
  EXPECT_FLOAT_EQ(out[1].x, 0.25f);
}

TEST_F(RoutineUtilsTests, PerformAllStartsEachRoutineAfterThePreviousEnded) {
  std::vector<engine::Routine> routines;
  routines.push_back(RoutineUtils::Lerp(0.0f, 1.0f, 0.05f, [&](float v) { values.push_back(v); }));
  routines.push_back(RoutineUtils::Lerp(10.0f, 11.0f, 0.0f, [&](float v) { values.push_back(v); }));
  Step(0.02);
  // The routines are moved into PerformAll, which starts them one by one. If the second ran as
  // soon as it was built, its 10 would appear before the first had reached 1.
  engine.Routines().Start(host, RoutineUtils::PerformAll(host, std::move(routines)));
  Steps(10, 0.02);
  ASSERT_GE(values.size(), 4u);
  const auto firstTen = std::find(values.begin(), values.end(), 10.0f);
  ASSERT_NE(firstTen, values.end());
  // Everything before the second routine's start value belongs to the first, ending on its end.
  EXPECT_FLOAT_EQ(*(firstTen - 1), 1.0f);
  EXPECT_EQ(values.back(), 11.0f);
  // An empty list ends at once.
  auto empty = engine.Routines().Start(host, RoutineUtils::PerformAll(host, {}));
  EXPECT_FALSE(empty.IsRunning());
}

TEST_F(RoutineUtilsTests, RunWithDelayWaitsRealTimeWhateverTheTimeScale) {
  int runs = 0;
  // Scaled time stands still from here, so only real time can end the delay.
  engine.GetTime().SetTimeScale(0);
  engine.Routines().Start(host, RoutineUtils::RunWithDelay(nullptr, [&] { ++runs; }, 0.5f));
  // Four frames make 0.4 s, short of the 0.5 s delay. The two after them bring it to 0.6 s.
  Steps(4, 0.1);
  EXPECT_EQ(runs, 0);
  Steps(2, 0.1);
  EXPECT_EQ(runs, 1);
  engine.Routines().Start(host, RoutineUtils::RunWithDelay(nullptr, [&] { ++runs; }, 0.0f));
  // Even a delay of zero waits for one frame, so the action never runs inside the call that starts
  // it.
  EXPECT_EQ(runs, 1);
  Step();
  EXPECT_EQ(runs, 2);
}

struct KeyCase {
  float seconds;
  std::int32_t key;
};

TEST_F(RoutineUtilsTests, WaitKeysRaiseToTheNextHundredthInSinglePrecision) {
  // Keys count hundredths of a second, rounded up: 0.151 gives 16 and 0.101 gives 11. 0.1 stays at
  // 10, but rounding in single precision carries 2.0 on to 201.
  const KeyCase cases[] = {{0.1f, 10}, {0.151f, 16}, {0.005f, 1}, {2.0f, 201}, {0.101f, 11}, {0.11f, 11}};
  for (const auto& c : cases) EXPECT_EQ(WaitFor::Key(c.seconds), c.key) << c.seconds;
  // A length that is zero, negative or not a number yields no wait object, so callers must be
  // ready for nullptr.
  EXPECT_EQ(WaitFor::Seconds(0), nullptr);
  EXPECT_EQ(WaitFor::Seconds(std::nanf("")), nullptr);
  EXPECT_EQ(WaitFor::SecondsRealtime(-1), nullptr);
  EXPECT_EQ(WaitFor::SecondsRealtime(std::nanf("")), nullptr);
  EXPECT_EQ(WaitFor::Seconds(0.101f), WaitFor::Seconds(0.11f));
  // Requests with the same key share one object, and it lasts as long as the key says: asking for
  // 0.101 waits 0.11.
  EXPECT_FLOAT_EQ(static_cast<engine::WaitForSeconds*>(WaitFor::Seconds(0.101f))->Seconds(), 0.11f);
}

// The counter is held by reference and the wait by pointer, so both must outlive the routine.
engine::Routine WaitOn(engine::YieldInstruction* wait, int& done) {
  co_await wait;
  ++done;
}

TEST_F(RoutineUtilsTests, TwoTakenSecondsWaitFor2Point01Seconds) {
  int done = 0;
  engine.Routines().Start(host, WaitOn(WaitFor::Seconds(2.0f), done));
  // 200 frames make 2.00 s, still short of the 2.01 s that key 201 stands for. Three more frames
  // pass it.
  Steps(200, 0.01);
  EXPECT_EQ(done, 0);
  Steps(3, 0.01);
  EXPECT_EQ(done, 1);
}

TEST_F(RoutineUtilsTests, RealTimeWaitsArePooledAndReusedOnceFinished) {
  // The pool outlives a single test, so waits left by an earlier one would upset the identity and
  // size checks below.
  WaitFor::Clear();
  WaitFor::RealtimeWait* a = WaitFor::SecondsRealtime(0.5f);
  WaitFor::RealtimeWait* b = WaitFor::SecondsRealtime(0.5f);
  // A wait counts as taken from the moment it is handed out, before any routine awaits it, so the
  // second request needs a new one.
  EXPECT_NE(a, b);
  EXPECT_FLOAT_EQ(a->m_Duration, 0.5f);
  int done = 0;
  engine.Routines().Start(host, WaitOn(a, done));
  Steps(6, 0.1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(a->IsBusy);
  // Finishing freed a, while b was never awaited and is still taken, so a is the one given out
  // again.
  EXPECT_EQ(WaitFor::SecondsRealtime(0.5f), a);
  EXPECT_EQ(WaitFor::RealtimePoolSize(50), 2u);
}

TEST_F(RoutineUtilsTests, AStoppedRoutineFreesItsRealTimeWait) {
  WaitFor::Clear();
  int done = 0;
  WaitFor::RealtimeWait* wait = WaitFor::SecondsRealtime(1.0f);
  auto handle = engine.Routines().Start(host, WaitOn(wait, done));
  Step();
  engine::RoutineScheduler::Stop(handle);
  // The second has not passed, so stopping must free the wait by itself. Otherwise each stopped
  // routine would leave a pool entry taken for good.
  EXPECT_FALSE(wait->IsBusy);
  EXPECT_EQ(WaitFor::SecondsRealtime(1.0f), wait);
  EXPECT_EQ(WaitFor::RealtimePoolSize(100), 1u);  // 1.0 s still keys to 100
}

class RoutineRunnerTests : public EngineFixture {
 protected:
  void SetUp() override {
    engine.Scenes().Register("Next", [](engine::EngineScene& s) { s.CreateRoot("NextRoot"); });
    engine::SceneObject* game = engine.CreateObject("Game");
    // Without this a single load would destroy the runner together with the scene it was created
    // in.
    engine.DontDestroyOnLoad(game);
    runner = game->AddComponent<client::RoutineRunner>();
    runner->Initialize();
  }
  // Frees the registration, since a runner initialised while another is registered is ignored, and
  // the next test brings its own.
  void TearDown() override { runner->Deinitialize(); }
  client::RoutineRunner* runner = nullptr;
};

// Never ends by itself: it has to be stopped before the counter it refers to goes out of scope.
engine::Routine Forever(int& steps) {
  for (;;) {
    ++steps;
    co_await engine::NextFrame{};
  }
}

struct LoadCase {
  const char* why;
  engine::LoadSceneMode mode;
  bool trackedStillRuns;
};

TEST_F(RoutineRunnerTests, TrackedRoutinesStopOnASingleLoadOnly) {
  const LoadCase cases[] = {
      {"an additive load leaves tracked routines running", engine::LoadSceneMode::Additive, true},
      {"a single load stops them and empties the list", engine::LoadSceneMode::Single, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    int tracked = 0, free = 0;
    // The second argument asks for tracking. Both routines run on the same surviving runner, so
    // only tracking can explain a different outcome.
    auto a = client::RoutineRunner::StartRoutine(Forever(tracked), true);
    auto b = client::RoutineRunner::StartRoutine(Forever(free), false);
    EXPECT_EQ(runner->TrackedHandles().size(), 1u);
    engine.Scenes().LoadSceneAsync("Next", c.mode);
    Steps(2);
    EXPECT_EQ(a.IsRunning(), c.trackedStillRuns);
    EXPECT_TRUE(b.IsRunning());
    EXPECT_EQ(runner->TrackedHandles().empty(), !c.trackedStillRuns);
    client::RoutineRunner::StopRoutine(a);
    client::RoutineRunner::StopRoutine(b);
    // After the additive load a was still in the list, so StopRoutine must remove the handle as
    // well as stop the routine.
    EXPECT_TRUE(runner->TrackedHandles().empty());
  }
}

TEST_F(RoutineRunnerTests, WithoutARegisteredRunnerNothingStartsAndCleanUpRunsEveryTenSeconds) {
  int steps = 0;
  EXPECT_TRUE(client::RoutineRunner::IsInitialized());
  runner->Update_Internal();
  EXPECT_FLOAT_EQ(runner->CleanupCountdown(), 10);
  runner->Deinitialize();
  EXPECT_FALSE(client::RoutineRunner::IsInitialized());
  EXPECT_FALSE(client::RoutineRunner::StartRoutine(Forever(steps), true));
  // The routine was created but its body was never entered.
  EXPECT_EQ(steps, 0);
  // A second runner is ignored while one is registered.
  runner->Initialize();
  auto* second = engine.CreateObject("Second")->AddComponent<client::RoutineRunner>();
  second->Initialize();
  // The second runner stays active, so if its Initialize had replaced the first, the next start
  // would succeed.
  runner->Owner()->SetActive(false);
  // The registered runner is inactive: its routine cannot start, and an empty handle is tracked
  // until the next clean-up.
  EXPECT_FALSE(client::RoutineRunner::StartRoutine(Forever(steps), true));
  EXPECT_EQ(runner->TrackedHandles().size(), 1u);
  int frames = 0;
  // The limit of 100 frames keeps a clean-up that never happens from hanging the test.
  while (!runner->TrackedHandles().empty() && frames < 100) {
    Step(0.25);
    runner->Update_Internal();
    ++frames;
  }
  EXPECT_EQ(frames, 40);  // ten seconds of real time after the last clean-up
  runner->Owner()->SetActive(true);
}

}  // namespace
