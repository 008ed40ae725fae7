#pragma once

// The short text reports of `battle play` and `battle verify`.

#include <string>

#include "tools/battle/MatchRunner.h"

namespace battle {

// Stage, winner, both players' lives and gold, waves, ticks and the last verified checksum.
[[nodiscard]] std::string PlayReport(const StageSetup& setup, const LocalRun& run);

// The play report, then the rollbacks of the two peers, the snapshot tick and the comparison.
[[nodiscard]] std::string VerifyReport(const StageSetup& setup, const VerifyRun& run);

// Why a run stopped before its match ended; empty when it ended.
[[nodiscard]] std::string UnfinishedMessage(const LocalRun& run);

// The distinct lines of the run's simulation log with their counts, at most `limit` of them.
[[nodiscard]] std::string LogSummary(const LocalRun& run, std::size_t limit);

// The simulation events delivered by kind, and each player's accepted and refused commands (when
// the run judged them).
[[nodiscard]] std::string CountsReport(const LocalRun& run);

// A note per player whose data the simulation refused at the player set-up, with its reason.
[[nodiscard]] std::string PlayerDataNotes(const LocalRun& run);

// Every log line of the run with its tick; an error or warning on a tick with a refused command
// names that command, and each refused command gets a line of its own.
[[nodiscard]] std::string MatchLog(const LocalRun& run, const MatchInputs& inputs);

// Every verified tick's checksum, "tick checksum" a line, for comparing builds with cmp.
[[nodiscard]] std::string ChecksumLines(const LocalRun& run);

}  // namespace battle
