/*
 * Checks how a log call turns its format and arguments into one line, and where that line goes. A
 * line reaches the newest LogCapture living on the calling thread, or stderr, behind a severity
 * prefix, when that thread has none. Captures work by scope, so each test that reads lines back
 * declares its capture before it logs, and inner blocks end one capture before the next step.
 */
#include "platform/lockstep/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace lockstep {
namespace {

TEST(LogTests, NumberedPlaceholdersAndBadFormats) {
  struct Case {
    const char* why;
    const char* format;
    std::string expected;
  };
  const Case cases[] = {
      {"placeholders in order", "Not enough gold {0} < {1}", "Not enough gold 3 < price"},
      {"placeholders out of order", "{1} before {0}", "price before 3"},
      {"a placeholder used twice", "{0}{0}", "33"},
      {"a placeholder without its argument logs the raw text", "skill {2}", "skill {2}"},
      {"an unclosed brace logs the raw text", "skill {0", "skill {0"},
      {"a format option that does not fit the argument logs the raw text", "{1:d}", "{1:d}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LogCapture capture;
    // Every case gets the same two arguments, so {0} is 3, {1} is price, and {2} has nothing to
    // refer to.
    Log::Error(c.format, 3, std::string("price"));
    // Stops the test here when nothing was captured, since the next line indexes the first entry.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Text, c.expected);
  }
}

TEST(LogTests, LongLinesArriveWholeAndACaptureMayKeepLinesItsOwnWay) {
  const std::string longText(3000, 'x');
  {
    LogCapture capture;
    Log::Info("{0}|{1}", longText, 7);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Text, longText + "|7");
  }
  struct Joined final : LogCapture {
    std::string Text;
    // Replaces the base's storing of lines, which is why Lines() is still empty at the end though
    // two lines arrived.
    void Add(LogSeverity severity, std::string_view text) override {
      Text += severity == LogSeverity::Warning ? "W:" : "?:";
      Text += text;
      Text += ';';
    }
  };
  Joined joined;
  Log::Warning("a {0}", 1);
  Log::Warning("b");
  EXPECT_EQ(joined.Text, "W:a 1;W:b;");
  EXPECT_TRUE(joined.Lines().empty());
}

TEST(LogTests, TextWithoutArgumentsIsVerbatim) {
  LogCapture capture;
  Log::Warning("Out of range card use request Index: {0}");
  // Formatting would turn the doubled braces into single ones, so their survival shows that a call
  // without arguments skips it.
  Log::Info("{{braces}}");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].Text, "Out of range card use request Index: {0}");
  EXPECT_EQ(capture.Lines()[1].Text, "{{braces}}");
}

TEST(LogTests, CaptureKeepsSeverityAndOrder) {
  LogCapture capture;
  Log::Error("e");
  Log::Warning("w {0}", 1);
  Log::Info("i");
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
  EXPECT_EQ(capture.Lines()[1].Severity, LogSeverity::Warning);
  EXPECT_EQ(capture.Lines()[1].Text, "w 1");
  EXPECT_EQ(capture.Lines()[2].Severity, LogSeverity::Info);
}

TEST(LogTests, NestedCapturesRestoreTheOuterOne) {
  LogCapture outer;
  {
    // Ends with the block, so the line logged after it reaches the outer capture, whose count of
    // one also proves that the inner line was not passed on.
    LogCapture inner;
    Log::Error("inner");
    ASSERT_EQ(inner.Lines().size(), 1u);
  }
  Log::Error("outer");
  ASSERT_EQ(outer.Lines().size(), 1u);
  EXPECT_EQ(outer.Lines()[0].Text, "outer");
}

TEST(LogTests, WithoutCaptureLinesGoToStderrWithTheirSeverity) {
  testing::internal::CaptureStderr();
  Log::Error("bad {0}", 1);
  Log::Warning("odd");
  Log::Info("plain");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: bad 1\nwarning: odd\ninfo: plain\n");
}

// A capture belongs to its thread, so tests running sessions on other threads never see each
// other's lines.
TEST(LogTests, CaptureIgnoresOtherThreads) {
  LogCapture capture;
  testing::internal::CaptureStderr();
  std::thread other([] { Log::Error("from another thread"); });
  // Joined before stderr is read back, or the other thread's line might not be written yet.
  other.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: from another thread\n");
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace lockstep
