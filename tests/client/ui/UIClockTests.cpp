/*
 * Checks the countdown clock in two parts: the formatting of a tick count as text, and the running
 * component on a "now" that the test controls. Frames shorten the remaining time by their own
 * length, while Configure and a regained focus compare the target date with UIClock::Now. Most
 * component tests step one frame before Configure, because the component's start resets the
 * remaining time.
 */
#include <gtest/gtest.h>

#include "client/ui/UIClock.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::UIClock;

// Times are counted in ticks, as in DateTime::Ticks, so these can be added to a date directly.
constexpr std::int64_t Second = UIClock::TicksPerSecond;
constexpr std::int64_t Minute = 60 * Second;
constexpr std::int64_t Hour = 60 * Minute;
constexpr std::int64_t Day = 24 * Hour;

// Units that are zero are skipped and the two largest others are kept. Each is followed by the
// separator, and then one character is cut from the end: "1d, 5h, " becomes "1d, 5h,".
TEST(UIClockTextTests, AtMostTwoUnitsWithTheTrailingSeparatorCharacterRemoved) {
  const UIClock::Units units{"d", "h", "m", "s", ", "};
  struct Case { const char* why; std::int64_t ticks; const char* text; };
  const Case cases[] = {
      {"days and hours; minutes dropped", 1 * Day + 5 * Hour + 3 * Minute, "1d, 5h,"},
      {"hours and seconds when minutes are 0", 2 * Hour + 7 * Second, "2h, 7s,"},
      {"days and minutes when hours are 0", 3 * Day + 4 * Minute, "3d, 4m,"},
      {"days and seconds alone past zero hours and minutes", 1 * Day + 9 * Second, "1d, 9s,"},
      {"minutes and seconds", 12 * Minute + 30 * Second, "12m, 30s,"},
      {"seconds alone", 45 * Second, "45s,"},
      {"nothing left is 0 seconds", 0, "0s,"},
      {"a part of a second is 0 seconds", 400 * UIClock::TicksPerMillisecond, "0s,"},
  };
  // The separator's last character (a space) goes: the comma stays.
  for (const Case& c : cases) EXPECT_EQ(UIClock::TimeSpanToString(c.ticks, units), c.text) << c.why;
  EXPECT_EQ(UIClock::TimeSpanToString(45 * Second, {"d", "h", "m", "s", ""}), "45s") << "no separator, nothing removed";
  // "45sec" plus the separator "c" is "45secc", and cutting one character leaves the unit's own
  // "c" in place.
  EXPECT_EQ(UIClock::TimeSpanToString(45 * Second, {"d", "h", "m", "sec", "c"}), "45sec") << "only the one separator character goes";
}

// A clock on the test's own "now", its texts from the English tables.
class UIClockTests : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UseLanguage("en_US");
    UIClock::Now = [this] { return now; };
    now = backend::DateTime::Parse("2026-03-01T12:00:00Z");
    engine::SceneObject* o = engine.CreateObject("Clock", game);
    // Inactive while it is put together, so the clock first becomes active with its text and intro
    // key already set.
    o->SetActive(false);
    clock = o->AddComponent<UIClock>();
    clock->timerText = o->AddComponent<engine::Text>();
    clock->introTextKey = "ENDS_IN";
    o->SetActive(true);
  }
  // The replaced function captured the fixture, which is about to be destroyed.
  void TearDown() override { UIClock::Now = [] { return backend::DateTime::UtcNow(); }; }
  std::string Text() const { return clock->timerText->GetText(); }

  backend::DateTime now;
  UIClock* clock = nullptr;
};

TEST_F(UIClockTests, CountingDownWritesTheTextAndCallsBackOnceAtZero) {
  // Lets the component start first; otherwise its start would overwrite the time configured below.
  Step();
  int calls = 0;
  backend::DateTime target = now;
  target.Ticks += 2 * Second;
  EXPECT_EQ(clock->Configure(target, [&] { ++calls; }), 2 * Second);
  EXPECT_TRUE(Text().empty()) << "written at the next frame";
  // 2 s less 0.25 s leaves 1.75 s, shown as 1s because parts of a second are cut off. Seven more
  // such frames reach exactly zero, although "now" has not moved.
  Step(0.25);
  EXPECT_EQ(Text(), "ENDS_IN 1s") << "a missing intro key shows itself";
  Steps(7, 0.25);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(clock->IsExpired());
  EXPECT_EQ(Text(), "ENDS_IN 0s");
  Steps(5, 0.25);
  EXPECT_EQ(calls, 1) << "expired: no more frame updates";
  // Regaining focus past the date calls again, unless only once is asked for.
  now.Ticks += 3 * Second;
  engine.SetFocus(false);
  engine.SetFocus(true);
  EXPECT_EQ(calls, 2);
  clock->focusCallbackOnlyOnce = true;
  engine.SetFocus(false);
  engine.SetFocus(true);
  EXPECT_EQ(calls, 2);
}

TEST_F(UIClockTests, APastDateFiresOnlyOnFocusAndLeavesTheText) {
  Step();
  // With the remaining time given as the third argument, the text is written at once, without
  // waiting for a frame.
  clock->Configure(now, nullptr, 90 * Second);
  EXPECT_EQ(Text(), "ENDS_IN 1m 30s");
  int calls = 0;
  backend::DateTime past = now;
  past.Ticks -= 10 * Second;
  clock->Configure(past, [&] { ++calls; });
  Steps(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Text(), "ENDS_IN 1m 30s");
  engine.SetFocus(false);
  engine.SetFocus(true);
  EXPECT_EQ(calls, 1);
}

// Configures before the first frame on purpose, so the start runs afterwards. It leaves either the
// start value of 5 s or nearly the full hour, and 30 minutes tells the two apart.
TEST_F(UIClockTests, TheStartResetsAnEarlierRemainingTimeUnlessToldToSkipIt) {
  for (const bool skip : {false, true}) {
    engine::SceneObject* o = engine.CreateObject("Late", game);
    auto* late = o->AddComponent<UIClock>();
    late->timerText = o->AddComponent<engine::Text>();
    late->skipStartReset = skip;
    late->startValue = 5 * Second;
    backend::DateTime target = now;
    target.Ticks += Hour;
    late->Configure(target, nullptr);
    Step();
    EXPECT_EQ(late->GetTime() > 30 * Minute, skip) << (skip ? "kept" : "reset to the start value");
  }
}

TEST_F(UIClockTests, ADisabledClockIsHiddenAndFrozenAndResumesWhereItWas) {
  Step();
  engine::SceneObject* swf = engine.CreateObject("Swf", clock->Owner());
  clock->clockSWF = swf;
  clock->Configure(now, nullptr, 10 * Second);
  clock->EnableClock(false);
  // These 2.5 s must not count: the clock still has 10 s when enabled again, and one frame of 0.25
  // s then leaves 9.75 s.
  Steps(10, 0.25);
  EXPECT_EQ(clock->GetTime(), 10 * Second);
  EXPECT_FALSE(swf->ActiveSelf());
  EXPECT_FLOAT_EQ(clock->GetComponent<engine::CanvasGroup>()->alpha, 0);
  EXPECT_FALSE(clock->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
  clock->EnableClock(true);
  Step(0.25);
  EXPECT_EQ(clock->GetTime(), 9750 * UIClock::TicksPerMillisecond);
}

}  // namespace
