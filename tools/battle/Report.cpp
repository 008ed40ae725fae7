#include "tools/battle/Report.h"

#include <fmt/format.h>

namespace battle {
namespace {

std::string Hex(std::uint64_t value) { return fmt::format("{:016x}", value); }

std::string Winner(const LocalRun& run) {
  if (!run.Outcome.Ended()) return "none, the match did not end";
  if (run.Outcome.Winner == -1) return "draw";
  return fmt::format("player {}", run.Outcome.Winner);
}

std::string PlayerLine(const MatchOutcome& outcome, std::size_t player) {
  if (!outcome.HasPlayer[player]) return fmt::format("player {}  not set up\n", player);
  return fmt::format("player {}  {} lives, {} gold\n", player, outcome.Lives[player], outcome.Gold[player]);
}

}  // namespace

std::string PlayReport(const StageSetup& setup, const LocalRun& run) {
  std::string report;
  report += fmt::format("stage     {}, seed {}{}\n", setup.Stage, setup.Config.Seed,
                        setup.Config.InGameEventType == 1 ? ", onslaught" : "");
  report += fmt::format("winner    {}\n", Winner(run));
  report += PlayerLine(run.Outcome, 0);
  report += PlayerLine(run.Outcome, 1);
  report += fmt::format("waves     {} of {}\n", run.Outcome.WavesPlayed, run.Outcome.TotalWaves);
  if (run.EndTick != 0) {
    report += fmt::format("ticks     {} (ended on tick {})\n", run.Ticks, run.EndTick);
  } else {
    report += fmt::format("ticks     {}\n", run.Ticks);
  }
  report += fmt::format("checksum  {}\n", run.Checksums.empty() ? std::string("none") : Hex(run.Checksums.back()));
  return report;
}

std::string VerifyReport(const StageSetup& setup, const VerifyRun& run) {
  std::string report = PlayReport(setup, run.Local);
  report += fmt::format("peers     peer 0: {} rollbacks, {} ticks re-simulated; peer 1: {} rollbacks, {} ticks re-simulated\n",
                        run.Peers.Rollbacks[0], run.Peers.ResimulatedTicks[0], run.Peers.Rollbacks[1],
                        run.Peers.ResimulatedTicks[1]);
  if (run.Restored.Error.empty()) {
    report += fmt::format("restored  from the snapshot of tick {}\n", run.Restored.SnapshotTick);
  } else {
    report += fmt::format("restored  {}\n", run.Restored.Error);
  }
  if (const auto& difference = run.FirstDifference) {
    if (difference->Missing) {
      report += fmt::format("verify    tick {} differs: {} has no checksum for it\n", difference->Tick, difference->Way);
    } else {
      report += fmt::format("verify    tick {} differs: local {}, {} {}\n", difference->Tick, Hex(difference->Expected),
                            difference->Way, Hex(difference->Actual));
    }
  } else {
    report += fmt::format("verify    all {} ticks agree: local, two peers, restored\n", run.Local.Ticks);
  }
  return report;
}

std::string UnfinishedMessage(const LocalRun& run) {
  if (!run.ReachedLimit) return {};
  if (!run.Outcome.HasGameplay) {
    return fmt::format("the match did not end within {} ticks: no match rules ran (the frame has no Gameplay)", run.Ticks);
  }
  return fmt::format("the match did not end within {} ticks (state {})", run.Ticks, StateName(run.Outcome.State));
}

std::string LogSummary(const LocalRun& run, std::size_t limit) {
  if (run.Log.empty()) return {};
  std::int64_t total = 0;
  for (const auto& line : run.Log) total += line.Count;
  std::string summary = fmt::format("simulation log: {} lines, {} distinct\n", total, run.Log.size());
  for (std::size_t i = 0; i < run.Log.size() && i < limit; ++i) {
    const auto& line = run.Log[i];
    const char* severity = line.Severity == lockstep::LogSeverity::Error     ? "error"
                           : line.Severity == lockstep::LogSeverity::Warning ? "warning"
                                                                             : "info";
    summary += fmt::format("  {:>6}x {}: {}\n", line.Count, severity, line.Text);
  }
  if (run.Log.size() > limit) summary += fmt::format("  ... and {} more\n", run.Log.size() - limit);
  return summary;
}

}  // namespace battle
