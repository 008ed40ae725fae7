/*
 * Turns the results of a match run into plain text and hands it back as strings; nothing here
 * prints or changes the run. VerifyReport starts from PlayReport's text and appends the comparison
 * of the other runs, with DesyncLines for the details of a difference. The two reports share a
 * layout of a short label padded to ten columns and then the value. Helpers with nothing to say
 * return an empty string, so their result can be appended untested. MatchLog is the one that joins
 * two sources, merging refused commands into the log lines by tick.
 */
#include "tools/battle/Report.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace battle {
namespace {

// Sixteen digits with leading zeros keep checksums the same width, so they line up and compare as
// text: 255 becomes 00000000000000ff.
std::string Hex(std::uint64_t value) { return fmt::format("{:016x}", value); }

// Ended() is asked first, so Winner is read only for a match that is over. There -1 means a draw
// and other values are printed as the player's index.
std::string Winner(const LocalRun& run) {
  if (!run.Outcome.Ended()) return "none, the match did not end";
  if (run.Outcome.Winner == -1) return "draw";
  return fmt::format("player {}", run.Outcome.Winner);
}

// The index goes unchecked into the outcome's per-player arrays; PlayReport passes 0 and 1. A
// player that was not set up gets a line without lives or gold, and a name is printed only for a
// bot.
std::string PlayerLine(const MatchOutcome& outcome, std::size_t player) {
  if (!outcome.HasPlayer[player]) return fmt::format("player {}  not set up\n", player);
  const std::string bot = outcome.IsBot[player] ? fmt::format(", bot \"{}\"", outcome.Names[player]) : std::string();
  return fmt::format("player {}  {} lives, {} gold{}\n", player, outcome.Lives[player], outcome.Gold[player], bot);
}

// The first difference of a desync report and the files of both frames' texts.
std::string DesyncLines(const char* label, const std::optional<DesyncReport>& desync) {
  // Description, files and error are tested separately, so a report can yield up to three lines,
  // or none when its texts are empty.
  if (!desync) return {};
  std::string lines;
  // Nine padded columns and the space make ten, the width of the labels spelled out in the
  // reports: "desync" gets three blanks of padding and the space.
  if (!desync->Description.empty()) lines += fmt::format("{:<9} tick {}: {}\n", label, desync->Tick, desync->Description);
  if (!desync->Files[0].empty()) {
    lines += fmt::format("{:<9} frames written to {} and {}\n", label, desync->Files[0], desync->Files[1]);
  }
  if (!desync->Error.empty()) lines += fmt::format("{:<9} {}\n", label, desync->Error);
  return lines;
}

// Severities other than Error and Warning read as "info".
const char* SeverityName(lockstep::LogSeverity severity) {
  return severity == lockstep::LogSeverity::Error     ? "error"
         : severity == lockstep::LogSeverity::Warning ? "warning"
                                                      : "info";
}

}  // namespace

std::string PlayReport(const StageSetup& setup, const LocalRun& run) {
  std::string report;
  report += fmt::format("stage     {}, seed {}{}\n", setup.Stage, setup.Config.Seed, EventSuffix(setup));
  report += fmt::format("winner    {}\n", Winner(run));
  report += PlayerLine(run.Outcome, 0);
  report += PlayerLine(run.Outcome, 1);
  report += fmt::format("kills     player 0: {} killed, {} escaped; player 1: {} killed, {} escaped\n", run.Kills[0],
                        run.Escaped[0], run.Kills[1], run.Escaped[1]);
  report += fmt::format("waves     {} of {}\n", run.Outcome.WavesPlayed, run.Outcome.TotalWaves);
  // An EndTick of zero means there is no end tick to show, so the line gives the tick count alone.
  if (run.EndTick != 0) {
    report += fmt::format("ticks     {} (ended on tick {})\n", run.Ticks, run.EndTick);
  } else {
    report += fmt::format("ticks     {}\n", run.Ticks);
  }
  // back() needs a non-empty list, so a run without checksums prints "none".
  report += fmt::format("checksum  {}\n", run.Checksums.empty() ? std::string("none") : Hex(run.Checksums.back()));
  return report;
}

std::string VerifyReport(const StageSetup& setup, const VerifyRun& run) {
  std::string report = PlayReport(setup, run.Local);
  report += fmt::format("peers     peer 0: {} rollbacks, {} ticks re-simulated; peer 1: {} rollbacks, {} ticks re-simulated\n",
                        run.Peers.Rollbacks[0], run.Peers.ResimulatedTicks[0], run.Peers.Rollbacks[1],
                        run.Peers.ResimulatedTicks[1]);
  // A single restored run fits on one line, which gives either its tick or its error. Several
  // share one line listing their ticks, followed by a line for each that failed. With no restored
  // run the section is left out.
  if (run.Restored.size() == 1) {
    const RestoredRun& restored = run.Restored.front();
    if (restored.Error.empty()) {
      report += fmt::format("restored  from the snapshot of tick {}\n", restored.SnapshotTick);
    } else {
      report += fmt::format("restored  {}\n", restored.Error);
    }
  } else if (!run.Restored.empty()) {
    std::string ticks;
    // The list is empty only before its first tick, so the comma goes between entries: 100, 200
    // and 300 give "100, 200, 300".
    for (const RestoredRun& restored : run.Restored) ticks += (ticks.empty() ? "" : ", ") + std::to_string(restored.SnapshotTick);
    report += fmt::format("restored  from the snapshots of ticks {}\n", ticks);
    for (const RestoredRun& restored : run.Restored) {
      if (!restored.Error.empty()) report += fmt::format("restored  tick {}: {}\n", restored.SnapshotTick, restored.Error);
    }
  }
  if (const auto& difference = run.FirstDifference) {
    // A missing checksum leaves no actual value to set against the local one, so the line names
    // just the tick and the run that lacks it.
    if (difference->Missing) {
      report += fmt::format("verify    tick {} differs: {} has no checksum for it\n", difference->Tick, difference->Way);
    } else {
      report += fmt::format("verify    tick {} differs: local {}, {} {}\n", difference->Tick, Hex(difference->Expected),
                            difference->Way, Hex(difference->Actual));
    }
  } else {
    report += fmt::format("verify    all {} ticks agree: local, two peers, restored\n", run.Local.Ticks);
  }
  report += DesyncLines("desync", run.Desync);
  report += DesyncLines("peers", run.PeerDesync);
  return report;
}

// The text is empty unless the run hit its tick limit. The cases go from the most telling to the
// general: without gameplay the state says nothing, and a waiting tutorial explains more than the
// state alone.
std::string UnfinishedMessage(const LocalRun& run) {
  if (!run.ReachedLimit) return {};
  if (!run.Outcome.HasGameplay) {
    return fmt::format("the match did not end within {} ticks: no match rules ran (the frame has no Gameplay)", run.Ticks);
  }
  if (!run.TutorialWait.empty()) {
    return fmt::format("the match did not end within {} ticks (state {}; the tutorial waits for {})", run.Ticks,
                       StateName(run.Outcome.State), run.TutorialWait);
  }
  return fmt::format("the match did not end within {} ticks (state {})", run.Ticks, StateName(run.Outcome.State));
}

std::string LogSummary(const LocalRun& run, std::size_t limit) {
  if (run.Log.empty()) return {};
  // Entries are distinct lines with a repeat count, so the total adds the counts: two entries seen
  // 5 times and once give "6 lines, 2 distinct".
  std::int64_t total = 0;
  for (const auto& line : run.Log) total += line.Count;
  std::string summary = fmt::format("simulation log: {} lines, {} distinct\n", total, run.Log.size());
  for (std::size_t i = 0; i < run.Log.size() && i < limit; ++i) {
    const auto& line = run.Log[i];
    summary += fmt::format("  {:>6}x {}: {}\n", line.Count, SeverityName(line.Severity), line.Text);
  }
  // The comparison also guards the unsigned subtraction, which would wrap if the limit were above
  // the size.
  if (run.Log.size() > limit) summary += fmt::format("  ... and {} more\n", run.Log.size() - limit);
  return summary;
}

std::string CountsReport(const LocalRun& run) {
  std::string events;
  std::int64_t total = 0;
  for (std::size_t kind = 0; kind < run.Events.size(); ++kind) {
    if (run.Events[kind] == 0) continue;
    total += run.Events[kind];
    // The position in Events is the event kind. Kinds past the end of the name table are still
    // counted and appear as "unknown".
    const char* name = kind < sim::EventKindCount ? sim::EventKinds[kind].Name : "unknown";
    events += fmt::format("{}{} {}", events.empty() ? "" : ", ", name, run.Events[kind]);
  }
  std::string report = fmt::format("events    {} raised{}{}\n", total, events.empty() ? "" : ": ", events);
  std::array<std::int32_t, 2> accepted{};
  std::array<std::int32_t, 2> refused{};
  for (const CommandOutcome& command : run.Commands) {
    // The condition picks the array and the player picks the slot, so Player must be 0 or 1 here.
    ++(command.Accepted ? accepted : refused)[static_cast<std::size_t>(command.Player)];
  }
  report += fmt::format("commands  player 0: {} accepted, {} refused; player 1: {} accepted, {} refused\n", accepted[0],
                        refused[0], accepted[1], refused[1]);
  return report;
}

std::string PlayerDataNotes(const LocalRun& run) {
  std::string notes;
  for (std::int32_t player = 0; player < 2; ++player) {
    const std::string refusal = fmt::format("RuntimePlayer of player {} refused", player);
    for (const TickLogLine& line : run.Lines) {
      // rfind with position 0 can match only at the start of the text, which makes it a prefix
      // test that does not scan the whole line.
      if (line.Text.rfind(refusal, 0) != 0) continue;
      notes += fmt::format("note      the simulation refused player {}'s data on tick {}: {}\n", player, line.Tick, line.Text);
      // One note per player: the first matching line wins.
      break;
    }
  }
  return notes;
}

std::string MatchLog(const LocalRun& run, const MatchInputs& inputs) {
  // The map is ordered, so begin() is the earliest tick whose refusals are still unwritten. It
  // holds pointers into run.Commands, which stays unchanged for the whole call.
  std::map<std::int32_t, std::vector<const CommandOutcome*>> refusals;
  for (const CommandOutcome& command : run.Commands) {
    if (!command.Accepted) refusals[command.Tick].push_back(&command);
  }
  auto describe = [&inputs](const CommandOutcome& command) {
    return fmt::format("player {} {}", command.Player, inputs.CommandTextAt(command.Tick, command.Player));
  };
  std::string log;
  auto refusedLines = [&](std::int32_t tick) {
    auto it = refusals.find(tick);
    if (it == refusals.end()) return;
    for (const CommandOutcome* command : it->second) {
      log += fmt::format("tick {} refused: {}: the match is the same without it\n", tick, describe(*command));
    }
    // Erasing the tick lets the loops over begin() finish and keeps a refusal from being written
    // twice.
    refusals.erase(it);
  };
  for (const TickLogLine& line : run.Lines) {
    // The refusals of earlier ticks that logged nothing come first.
    while (!refusals.empty() && refusals.begin()->first < line.Tick) refusedLines(refusals.begin()->first);
    log += fmt::format("tick {} {}: {}", line.Tick, SeverityName(line.Severity), line.Text);
    if (line.Severity != lockstep::LogSeverity::Info) {
      // The refusals are only looked up here, not erased, so they still get their own lines after
      // the last log line of this tick.
      if (auto it = refusals.find(line.Tick); it != refusals.end()) {
        for (const CommandOutcome* command : it->second) log += fmt::format(" [refused command: {}]", describe(*command));
      }
    }
    log += '\n';
  }
  while (!refusals.empty()) refusedLines(refusals.begin()->first);
  return log;
}

std::string ChecksumLines(const LocalRun& run) {
  std::string lines;
  // Ticks count from 1, so the checksum at index 0 belongs to tick 1.
  for (std::size_t i = 0; i < run.Checksums.size(); ++i) lines += fmt::format("{} {}\n", i + 1, Hex(run.Checksums[i]));
  return lines;
}

}  // namespace battle
