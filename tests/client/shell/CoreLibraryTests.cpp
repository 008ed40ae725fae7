/*
 * Covers four independent helpers: compact JSON output, handing work to the main thread, null and
 * component look-up helpers, and a pausable time source. The dispatcher tests share one rule: work
 * queued from any thread runs when the main thread steps a frame. A test that blocks another
 * thread must therefore keep stepping until that thread is released. The installed dispatcher is
 * static state, so each test that installs one also has to see it destroyed before the next
 * begins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/CoreExtensions.h"
#include "client/shell/JsonWriter.h"
#include "client/shell/MainThreadDispatcher.h"
#include "client/shell/TimeSource.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Json::Character;
using client::Json::Dictionary;
using client::Json::List;
using client::Json::Serialize;
using client::Json::Value;

struct JsonCase {
  const char* why;
  Value value;
  std::string expected;
};

TEST(JsonWriter, WritesEachKindCompactly) {
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Some inputs need care when edited. The first invalid-byte literal is split in two because the
  // hex escape would otherwise swallow the following a. Each stray byte becomes its own
  // replacement character, so the cut-off pair gives two. The overlong pair would decode to a
  // slash if the writer accepted it. For U+1F600 the surrogates come from 0xF600: the upper ten
  // bits give d83d, the lower ten de00.
  const JsonCase cases[] = {
      {"dictionary of a list, no spaces anywhere", Dictionary{{"a", List{1, 2.5, true}}}, R"({"a":[1,2.5,true]})"},
      {"entries keep the dictionary's order", Dictionary{{"z", 1}, {"a", 2}}, R"({"z":1,"a":2})"},
      {"null and false", List{nullptr, false}, "[null,false]"},
      {"empty containers", List{List{}, Dictionary{}}, "[[],{}]"},
      {"a 32-bit float takes its own shortest form, not the widened double", 0.1f, "0.1"},
      {"a 64-bit float", 0.30000000000000004, "0.30000000000000004"},
      {"NaN writes null (a JSON reader would refuse the word)", nanF, "null"},
      {"infinities write null", List{inf, -inf}, "[null,null]"},
      {"integers of every width", List{std::int8_t{-8}, std::uint16_t{65535}, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::uint64_t>::max()},
       "[-8,65535,-9223372036854775808,18446744073709551615]"},
      {"a single character is a string", Character{U'x'}, R"("x")"},
      {"tab and e-acute", std::string("a\t\xC3\xA9"), R"("a\t\u00e9")"},
      {"quotation mark and backslash escaped, slash not", std::string("\"\\/"), R"("\"\\/")"},
      {"the five short escapes", std::string("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
      {"other control characters and DEL as \\u", std::string("\x01\x7f"), R"("\u0001\u007f")"},
      {"a character past U+FFFF as two escapes", std::string("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
      {"a character value past U+FFFF too", Character{U'\U0001F600'}, R"("\ud83d\ude00")"},
      {"an invalid byte and a cut-off sequence", std::string("\xFF" "a\xE2\x82"), R"("\ufffda\ufffd\ufffd")"},
      {"an overlong encoding is not read as its character", std::string("\xC0\xAF"), R"("\ufffd\ufffd")"},
      {"keys are escaped like values", Dictionary{{"k\"", "v"}}, R"({"k\"":"v"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Serialize(c.value), c.expected) << c.why;
}

class DispatcherTest : public enginetest::EngineFixture {
 protected:
  DispatcherTest() { dispatcher = client::MainThreadDispatcher::Install(engine); }
  // Destruction completes at the end of a frame, so one more frame runs here. Without it the
  // static dispatcher could still be installed when the next test starts.
  ~DispatcherTest() override { engine.Destroy(dispatcher->Owner()); engine.RunFrame(); }
  client::MainThreadDispatcher* dispatcher;
};

TEST_F(DispatcherTest, RunsNowOnlyWhenAskedOnTheMainThread) {
  std::vector<std::string> ran;
  // The second argument asks for immediate execution, which is honoured here because the test body
  // is the main thread.
  client::MainThreadDispatcher::Invoke([&] { ran.push_back("now"); }, true);
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  client::MainThreadDispatcher::Invoke([&] { ran.push_back("later"); }, false);
  EXPECT_EQ(ran.size(), 1U);
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
}

TEST_F(DispatcherTest, AnotherThreadsActionsRunOnTheMainThreadInOrder) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> ran;
  bool allOnMain = true;
  std::thread feeder([&] {
    for (int i = 0; i < 100; ++i) {
      // The flag means nothing off the main thread: each is queued.
      client::MainThreadDispatcher::Invoke([&, i] {
        // The vector and the flag need no lock: the actions that write them run during the main
        // thread's step, after the feeder has been joined. Comparing thread ids verifies that.
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        ran.push_back(i);
      }, true);
    }
  });
  feeder.join();
  // All hundred actions are queued by now, yet no frame has run, so none may have executed on the
  // feeder thread.
  EXPECT_TRUE(ran.empty());
  Step();
  ASSERT_EQ(ran.size(), 100U);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnMain);
}

TEST_F(DispatcherTest, ActionsQueuedDuringAPassRunInThatPass) {
  std::vector<std::string> ran;
  client::MainThreadDispatcher::Invoke([&] {
    ran.push_back("first");
    client::MainThreadDispatcher::Invoke([&] { ran.push_back("queued meanwhile"); });
  });
  // A single step must be enough for both, so the pass has to look at the queue again after each
  // action instead of working through a snapshot taken at its start.
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued meanwhile"}));
}

TEST_F(DispatcherTest, AThrowingActionEndsThePassAndTheRestRunNextFrame) {
  enginetest::LogCapture log;
  std::vector<std::string> ran;
  client::MainThreadDispatcher::Invoke([] { throw std::runtime_error("boom"); });
  client::MainThreadDispatcher::Invoke([&] { ran.push_back("after"); });
  Step();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  // The failed action has left the queue. If it were retried, it would throw again here and the
  // second action would still not run.
  Step();
  EXPECT_EQ(ran, std::vector<std::string>{"after"});
}

TEST_F(DispatcherTest, InvokeAndWaitRunsAtOnceOnTheMainThreadAndBlocksElsewhere) {
  int ran = 0;
  // Called on the main thread, this has to run the action in place. Queuing it and blocking would
  // wait for a pass that the blocked thread itself must run.
  client::MainThreadDispatcher::InvokeAndWait([&] { ++ran; });
  EXPECT_EQ(ran, 1);

  std::atomic<bool> returned{false};
  auto waiter = std::async(std::launch::async, [&] {
    client::MainThreadDispatcher::InvokeAndWait([&] { ++ran; });
    returned = true;
  });
  // The action is only queued until the main thread's pass; spin on the queue, not on time.
  while (ran == 1 && waiter.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    // Each turn polls without waiting and then runs a frame. Checking the waiter too lets the loop
    // end if it finishes early with an exception, when the counter would stay at 1 forever.
    Step();
  }
  // Joining through the future comes before the flag is read, since the action can have run while
  // the waiter has not yet returned.
  waiter.get();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ran, 2);
}

TEST_F(DispatcherTest, InvokeAndWaitHandsTheActionsExceptionToTheWaiter) {
  auto waiter = std::async(std::launch::async, [] {
    // The exception travels twice: from the action on the main thread to the blocked call, which
    // rethrows it, and from there into the future that the test reads.
    client::MainThreadDispatcher::InvokeAndWait([] { throw std::runtime_error("refused"); });
  });
  while (waiter.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) Step();
  EXPECT_THROW(waiter.get(), std::runtime_error);
}

TEST(MainThreadDispatcher, WithoutADispatcherInvokeThrowsAndTheActionDoesNotRun) {
  // Holds only if earlier tests have removed their dispatchers, because the installed one is
  // shared by the whole process.
  ASSERT_FALSE(client::MainThreadDispatcher::IsInstalled());
  bool ran = false;
  // Asking for immediate execution does not help: the missing dispatcher is reported before the
  // action gets a chance to run.
  EXPECT_THROW(client::MainThreadDispatcher::Invoke([&] { ran = true; }, true), std::logic_error);
  EXPECT_THROW(client::MainThreadDispatcher::InvokeAndWait([&] { ran = true; }), std::logic_error);
  EXPECT_FALSE(ran);
}

TEST(MainThreadDispatcher, ADestroyedDispatcherReleasesAWaitingCaller) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  auto* dispatcher = client::MainThreadDispatcher::Install(engine);
  // The main thread must see the action in the queue before it destroys the dispatcher. Otherwise
  // the waiter could arrive too late and get the logic_error of a missing dispatcher instead of
  // being released from its wait.
  auto waiter = std::async(std::launch::async, [] { client::MainThreadDispatcher::InvokeAndWait([] {}); });
  while (client::MainThreadDispatcher::PendingCount() == 0) std::this_thread::yield();
  engine.Destroy(dispatcher->Owner());
  engine.RunFrame();  // a destroyed dispatcher runs no pass; it goes at the frame's end
  EXPECT_FALSE(client::MainThreadDispatcher::IsInstalled());
  // This is the error a future gives when its promise is dropped unfulfilled, which is how the
  // waiter learns that its action will never run.
  EXPECT_THROW(waiter.get(), std::future_error);
  EXPECT_THROW(client::MainThreadDispatcher::Invoke([] {}), std::logic_error);
}

class ExtensionsTest : public enginetest::EngineFixture {};

TEST_F(ExtensionsTest, IsNullIsTrueOnlyForAMissingReference) {
  auto* object = engine.CreateObject("thing");
  engine::Ref<engine::SceneObject> ref(object);
  EXPECT_FALSE(client::ObjectExtensions::IsNull(ref));
  engine.Destroy(object);
  EXPECT_FALSE(ref);  // the engine's own test reads it as gone
  // The helper asks whether the reference was ever set, not whether its object is still alive, so
  // the two tests disagree on a destroyed object.
  EXPECT_FALSE(client::ObjectExtensions::IsNull(ref));
  EXPECT_TRUE(client::ObjectExtensions::IsNull(engine::Ref<engine::SceneObject>{}));
  EXPECT_TRUE(client::ObjectExtensions::IsNull(static_cast<engine::Object*>(nullptr)));
}

struct Marker : engine::Component {};

TEST_F(ExtensionsTest, GetOrAddComponentReusesALiveOneAndReplacesADestroyedOne) {
  auto* object = engine.CreateObject("holder");
  auto* added = client::CoreSceneObjectExtensions::GetOrAddComponent<Marker>(object);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(client::CoreSceneObjectExtensions::GetOrAddComponent<Marker>(object), added);
  engine.Destroy(added);
  // No frame runs between the destruction and this request, so the replacement cannot depend on
  // the end-of-frame clean-up.
  auto* replaced = client::CoreSceneObjectExtensions::GetOrAddComponent<Marker>(object);
  EXPECT_NE(replaced, added);
  EXPECT_FALSE(replaced->IsDestroyed());
  EXPECT_THROW(client::CoreSceneObjectExtensions::GetOrAddComponent<Marker>(nullptr), std::invalid_argument);
}

TEST(TimeSource, PausedReadsZeroAndSlowMotionWhileQueued) {
  client::TimeSource time;
  time.SetTimeMultiplier(2);
  time.Advance(0.5f);
  EXPECT_FLOAT_EQ(time.DeltaTime(), 1.0f);
  EXPECT_DOUBLE_EQ(time.TotalTime(), 1.0);
  // Slow motion replaces the multiplier of 2 and is not combined with it: the factor reads 0.25,
  // not 0.5. The 2 is kept and returns when slow motion ends.
  time.QueueSloMo(0.25f);
  EXPECT_TRUE(time.IsPlayingSloMo());
  EXPECT_FLOAT_EQ(time.TimeMultiplier(), 0.25f);
  time.Pause();
  // Pauses are counted, so two of them need two resumes. After the single resume below, time is
  // still stopped and the total stays at 1.
  time.Pause();
  time.Resume();
  time.Advance(1);
  EXPECT_FLOAT_EQ(time.DeltaTime(), 0);
  EXPECT_FLOAT_EQ(time.TimeMultiplier(), 0);
  EXPECT_DOUBLE_EQ(time.TotalTime(), 1.0);
  time.Resume();
  time.Resume();  // unmatched: the count stays at 0, not below
  time.Advance(1);
  EXPECT_FLOAT_EQ(time.DeltaTime(), 0.25f);
  time.EndSloMo();
  EXPECT_FALSE(time.IsPlayingSloMo());
  EXPECT_FLOAT_EQ(time.TimeMultiplier(), 2);
}

}  // namespace
