/*
 * Compares the lines that VeyLog leaves in a LogCapture: InvalidCommand gives one error line with
 * its prefix, and AI gives none.
 */
#include "simulation/core/VeyLog.h"

#include <gtest/gtest.h>

#include "platform/lockstep/Log.h"

namespace sim {
namespace {

using lockstep::LogCapture;
using lockstep::LogSeverity;

TEST(VeyLogTests, InvalidCommandIsOneErrorLineWithThePrefix) {
  struct Case {
    const char* why;
    const char* message;
    const char* expected;
  };
  constexpr Case cases[] = {
      {"the tap refusal", "Tapped entity is invalid.", "INVALID COMMAND - Tapped entity is invalid."},
      {"braces in the message are not placeholders", "entity {0}", "INVALID COMMAND - entity {0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new capture for each case keeps the count at one; a shared one would hold two lines by the
    // second case.
    LogCapture capture;
    VeyLog::InvalidCommand(c.message);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
    EXPECT_EQ(capture.Lines()[0].Text, c.expected);
  }
}

TEST(VeyLogTests, AILogsNothing) {
  LogCapture capture;
  VeyLog::AI("Wave metadata is missing in wave settings 1 with path x, assuming empty wave.");
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace sim
