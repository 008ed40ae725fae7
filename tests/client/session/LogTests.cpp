/*
 * Checks which lines the log lets through, how it formats them and where they end up. Lines go in
 * through the four severity calls and come out either in the log's own message list or in the
 * engine logger, which the tests capture between a begin and an end call. A line must pass the
 * threshold of its group and have a destination before its arguments are turned into text. The
 * prefix tests also need a frame number, which comes from a running engine.
 */
#include "client/session/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Time.h"

namespace {

using Services::ELogGroup;
using Services::ELogSeverity;
using Services::Log;

// A log that keeps its lines and writes neither prefix, so lines compare as plain texts.
Log PlainLog() {
  // The thresholds stay at their defaults, which let Info through: several tests below expect Info
  // lines without setting a severity first.
  Log log;
  log.EnableTimeStamp = false;
  log.OutputToEngineLog = false;
  log.SaveMessages = true;
  return log;
}

// A value whose text form counts how often it was made.
struct Counted {
  // A pointer, so temporaries and copies of the value add to the same counter in the test.
  int* made;
};
std::ostream& operator<<(std::ostream& out, const Counted& value) {
  ++*value.made;
  return out << "counted";
}

TEST(ServicesLogTest, ThresholdPassesItsLevelAndTheMoreSevereOnes) {
  struct Case {
    ELogSeverity threshold;
    std::vector<std::string> written;
  };
  // The expected lists follow the order of the calls below, from Info to Exception. With the
  // Warning threshold, for example, the first call is dropped and the other three remain in that
  // order.
  const std::vector<Case> cases = {
      {ELogSeverity::None, {}},
      {ELogSeverity::Exception, {"exception"}},
      {ELogSeverity::Error, {"error", "exception"}},
      {ELogSeverity::Warning, {"warning", "error", "exception"}},
      {ELogSeverity::Info, {"info", "warning", "error", "exception"}},
  };
  for (const auto& c : cases) {
    Log log = PlainLog();
    log.SetSeverity(c.threshold);
    log.Info(ELogGroup::Network, "info");
    log.Warning(ELogGroup::Network, "warning");
    log.Error(ELogGroup::Network, "error");
    log.Exception(ELogGroup::Network, "exception");
    EXPECT_EQ(log.Messages, c.written) << "threshold " << static_cast<int>(c.threshold);
  }
}

TEST(ServicesLogTest, GroupThresholdsAreIndependentAndTheEngineLogGetsTheRightKinds) {
  Log log;
  log.EnableTimeStamp = false;
  log.SetSeverity(ELogSeverity::Warning);
  // The call without a group comes first and covers Network, Matchmaking and Realtime; this one
  // then lowers the bar for Matchmaking alone.
  log.SetSeverity(ELogGroup::Matchmaking, ELogSeverity::Info);
  engine::Logger::BeginCapture();
  log.Info(ELogGroup::Network, "Joined room");          // suppressed: Network is at Warning
  log.Warning(ELogGroup::Network, "Disconnecting from Realtime");
  log.Info(ELogGroup::Matchmaking, "Processing new Match");
  log.Error(ELogGroup::Realtime, "refused");
  log.Exception(ELogGroup::Matchmaking, std::runtime_error("bad key"));
  const auto entries = engine::Logger::EndCapture();
  // Five calls less the suppressed one. The assertion stops the test here, so the indexing below
  // can't run past the end.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, engine::LogType::Warning);
  EXPECT_EQ(entries[0].message, "Disconnecting from Realtime");
  EXPECT_EQ(entries[1].type, engine::LogType::Log);
  EXPECT_EQ(entries[1].message, "Processing new Match");
  EXPECT_EQ(entries[2].type, engine::LogType::Error);
  // The engine log receives an exception as an Error entry; its text is the type name, a colon and
  // the exception's message.
  EXPECT_EQ(entries[3].type, engine::LogType::Error);
  EXPECT_EQ(entries[3].message, "std::runtime_error: bad key");
  EXPECT_TRUE(log.Messages.empty()) << "lines are kept only with SaveMessages";
}

TEST(ServicesLogTest, SuppressedOrUnsentLinesAreNeitherFormattedNorKept) {
  int made = 0;
  Log off = PlainLog();
  // With both destinations off, an Error passes its threshold but has nowhere to go, so the
  // counter must stay at 0.
  off.SaveMessages = false;
  engine::Logger::BeginCapture();
  off.Error(ELogGroup::Network, Counted{&made});
  off.Error(ELogGroup::Network, "value {0}", Counted{&made});
  Log quiet = PlainLog();
  quiet.SetSeverity(ELogGroup::Network, ELogSeverity::Warning);
  quiet.Info(ELogGroup::Network, "value {0}", Counted{&made});
  EXPECT_TRUE(engine::Logger::EndCapture().empty());
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(off.Messages.empty());
  EXPECT_TRUE(quiet.Messages.empty());
  // The counterpart: a line that passes and is kept formats its argument exactly once, which also
  // shows that the counter works.
  quiet.Warning(ELogGroup::Network, "value {0}", Counted{&made});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(quiet.Messages, std::vector<std::string>{"value counted"});
}

TEST(ServicesLogTest, FormatFillsNumberedPlaceholdersAndATextIsNeverAFormat) {
  Log log = PlainLog();
  log.Warning(ELogGroup::Network, "Connecting. AppID: {0}, Version: {1}, Again: {0}, Port: {2}", "app", std::string("1.2"), 7777);
  // With one argument, {0} becomes 1, {5} has no argument and stays, {x} is no number and stays,
  // {{0}} loses one pair of braces, and the lone brace at the end is kept.
  log.Info(ELogGroup::Network, "kept {0} {5} {x} {{0}} {", 1);
  log.Info(ELogGroup::Network, "from outside: {0} {{");  // the text form: written as it stands
  // Inserted text isn't scanned again, so a placeholder inside an argument survives.
  log.Info(ELogGroup::Network, "{0}", std::string("{1} stays"));
  log.Info(ELogGroup::Network, "Match.SetOpen({0})", false);
  log.Info(ELogGroup::Network, 2.5);
  EXPECT_EQ(log.Messages, (std::vector<std::string>{
                              "Connecting. AppID: app, Version: 1.2, Again: app, Port: 7777",
                              "kept 1 {5} {x} {0} {",
                              "from outside: {0} {{",
                              "{1} stays",
                              "Match.SetOpen(false)",
                              "2.5",
                          }));
}

TEST(ServicesLogTest, PrefixesAreTheFrameNumberAndTheTimeOfDayThenOneSpace) {
  engine::ManualClock clock;
  engine::Engine world(clock);
  // Two frames are run so that the expected number is 2, which neither a fresh engine nor a single
  // frame would give.
  world.RunFrame();
  world.RunFrame();
  Log log;
  log.OutputToEngineLog = false;
  log.SaveMessages = true;
  log.Info(ELogGroup::Network, "default");
  // The switches are read when a line is written, so one log can produce all four prefix
  // combinations. With both on, the frame number precedes the time, as in "[2][hh:mm:ss.mmm]
  // both".
  log.EnableFrameCount = true;
  log.Info(ELogGroup::Network, "both");
  log.EnableTimeStamp = false;
  log.Info(ELogGroup::Network, "frame");
  log.EnableFrameCount = false;
  log.Info(ELogGroup::Network, "none");
  ASSERT_EQ(log.Messages.size(), 4u);
  // This pattern also checks the ranges, hours 00 to 23 and minutes and seconds 00 to 59, while
  // the ones used on whole lines check just the shape.
  const std::regex time(R"(\[([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3}\])");
  EXPECT_TRUE(std::regex_match(log.Messages[0], std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] default)"))) << log.Messages[0];
  std::smatch stamp;
  ASSERT_TRUE(std::regex_search(log.Messages[0], stamp, time));
  EXPECT_TRUE(std::regex_match(log.Messages[1], std::regex(R"(\[2\]\[\d\d:\d\d:\d\d\.\d{3}\] both)"))) << log.Messages[1];
  EXPECT_EQ(log.Messages[2], "[2] frame");
  EXPECT_EQ(log.Messages[3], "none");
}

TEST(ServicesLogTest, FrameNumberIsLeftOutWithoutAnEngine) {
  Log log = PlainLog();
  // No engine is created in this test, so the switch is on but there is no frame to number; the
  // line is still written, without empty brackets.
  log.EnableFrameCount = true;
  log.Info(ELogGroup::Network, "no engine");
  EXPECT_EQ(log.Messages, std::vector<std::string>{"no engine"});
}

TEST(ServicesLogTest, GroupOutsideTheTableIsRefusedAndDeinitializeEmptiesTheMessages) {
  Log log = PlainLog();
  // 127 is the last group accepted and 128 the first refused. Negative values are refused too,
  // both when setting a threshold and when writing.
  const auto outside = static_cast<ELogGroup>(128);
  EXPECT_THROW(log.SetSeverity(outside, ELogSeverity::Info), std::out_of_range);
  EXPECT_THROW(log.Info(outside, "line"), std::out_of_range);
  EXPECT_THROW(log.Warning(static_cast<ELogGroup>(-1), "line {0}", 1), std::out_of_range);
  log.SetSeverity(static_cast<ELogGroup>(127), ELogSeverity::None);
  log.Info(static_cast<ELogGroup>(127), "silent");
  log.Info(ELogGroup::Party, "kept");
  EXPECT_EQ(log.Messages, std::vector<std::string>{"kept"});
  log.Deinitialize();
  EXPECT_TRUE(log.Messages.empty());
}

}  // namespace
