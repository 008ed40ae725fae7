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

}  // namespace battle
