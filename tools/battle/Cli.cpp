#include "tools/battle/Cli.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "simulation/definitions/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"
#include "tools/battle/Script.h"

namespace battle {
namespace {

constexpr const char* Usage =
    "usage: battle play   [--content DIR] [--stage ID] [--seed N] [--script FILE] [--max-ticks N]\n"
    "       battle verify [--content DIR] [--stage ID] [--seed N] [--script FILE] [--max-ticks N]\n"
    "\n"
    "play    plays stage ID (default sample) between two scripted players and prints a report\n"
    "verify  plays it locally, as two peers with late inputs, and from a mid-match snapshot,\n"
    "        and compares the verified checksum of every tick\n"
    "\n"
    "--script FILE  a JSON list of timed commands, [{\"tick\": 1, \"player\": 0, \"command\": \"PlayerReady\"}];\n"
    "               without it both players get ready on tick 1\n"
    "--max-ticks N  stop a match that has not ended after N ticks (default 20000)\n"
    "\n"
    "exit status: 0 done, 1 verify found a difference, 2 bad input, 3 the match did not end\n";

constexpr std::size_t LogLinesShown = 8;
constexpr std::size_t ContentErrorsShown = 10;

struct Options {
  std::string Mode;
  std::string Content;
  std::string Stage = "sample";
  std::int32_t Seed = 1;
  std::optional<std::string> ScriptPath;
  std::int32_t MaxTicks = 20000;
};

bool ParseInteger(const std::string& text, std::int64_t min, std::int64_t max, std::int32_t& out) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// Empty on success, else the problem.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  options.Mode = args[0];
  if (options.Mode != "play" && options.Mode != "verify") return "unknown command '" + options.Mode + "'";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name != "--content" && name != "--stage" && name != "--seed" && name != "--script" && name != "--max-ticks") {
      return "unknown option '" + name + "'";
    }
    if (i + 1 >= args.size()) return name + " needs a value";
    const std::string& value = args[++i];
    if (name == "--content") {
      options.Content = value;
    } else if (name == "--stage") {
      options.Stage = value;
    } else if (name == "--script") {
      options.ScriptPath = value;
    } else if (name == "--seed") {
      if (!ParseInteger(value, INT32_MIN, INT32_MAX, options.Seed)) return "--seed takes a 32-bit integer, not '" + value + "'";
    } else if (!ParseInteger(value, 1, 10'000'000, options.MaxTicks)) {
      return "--max-ticks takes a number of ticks from 1 to 10000000, not '" + value + "'";
    }
  }
  return {};
}

// The file's text, or nullopt with the reason in `error`.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "it is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return text.str();
}

// A progress line on the terminal, redrawn at most twice a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(const std::string& text, bool force = false) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    err_ << '\r' << text << "\033[K" << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }
  [[nodiscard]] TickObserver Observer() {
    if (!enabled_) return {};
    return [this](std::int32_t tick, const MatchOutcome& outcome) {
      Show(fmt::format("tick {}  {}  wave {} of {}", tick, outcome.HasGameplay ? StateName(outcome.State) : "no rules",
                       outcome.WavesPlayed, outcome.TotalWaves));
    };
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

int Run(const Options& options, const CommandLineEnvironment& environment, std::ostream& out, std::ostream& err) {
  const std::string contentDir = options.Content.empty() ? environment.DefaultContentDir : options.Content;
  if (!std::filesystem::is_directory(contentDir)) {
    err << "battle: no content folder " << contentDir << "\n";
    return ExitBadInput;
  }
  const auto content = sim::authoring::LoadContent(contentDir);
  if (!content.Ok()) {
    err << "battle: the content in " << contentDir << " was refused:\n";
    for (std::size_t i = 0; i < content.Errors.size() && i < ContentErrorsShown; ++i) err << "  " << content.Errors[i] << "\n";
    if (content.Errors.size() > ContentErrorsShown) err << "  ... and " << content.Errors.size() - ContentErrorsShown << " more\n";
    return ExitBadInput;
  }
  StageSetup setup;
  if (const auto problem = ResolveStage(content.Assets, options.Stage, options.Seed, setup); !problem.empty()) {
    err << "battle: " << problem << "\n";
    return ExitBadInput;
  }
  Script script = DefaultScript();
  if (options.ScriptPath) {
    std::string error;
    const auto text = ReadFile(*options.ScriptPath, error);
    if (!text) {
      err << "battle: cannot read the script " << *options.ScriptPath << ": " << error << "\n";
      return ExitBadInput;
    }
    auto parsed = ParseScript(*text, *options.ScriptPath, content.Assets);
    if (!parsed.Ok()) {
      err << "battle: the script " << *options.ScriptPath << " was refused:\n";
      for (const auto& problem : parsed.Errors) err << "  " << problem << "\n";
      return ExitBadInput;
    }
    script = std::move(parsed.Parsed);
  }
  const MatchInputs inputs(script);
  Progress progress(err, environment.Progress);

  if (options.Mode == "play") {
    const LocalRun run = PlayLocal(setup, content.Assets, inputs, options.MaxTicks, progress.Observer());
    progress.Clear();
    out << PlayReport(setup, run);
    err << LogSummary(run, LogLinesShown);
    if (run.ReachedLimit) {
      err << "battle: " << UnfinishedMessage(run) << "\n";
      return ExitUnfinished;
    }
    return ExitOk;
  }

  const VerifyRun run = Verify(setup, content.Assets, inputs, options.MaxTicks, progress.Observer(),
                               [&progress](const std::string& phase) { progress.Show(phase, true); });
  progress.Clear();
  out << VerifyReport(setup, run);
  err << LogSummary(run.Local, LogLinesShown);
  if (run.FirstDifference) return ExitDiffers;
  if (run.Peers.Rollbacks[0] + run.Peers.Rollbacks[1] == 0) {
    err << "battle: the two peers never rolled back, so the rollback path went unchecked\n";
    return ExitDiffers;
  }
  if (run.Local.ReachedLimit) {
    err << "battle: " << UnfinishedMessage(run.Local) << "\n";
    return ExitUnfinished;
  }
  return ExitOk;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& environment, std::ostream& out,
                   std::ostream& err) {
  if (args.empty()) {
    err << Usage;
    return ExitBadInput;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << Usage;
    return ExitOk;
  }
  Options options;
  if (const auto problem = ParseOptions(args, options); !problem.empty()) {
    err << "battle: " << problem << "\n" << Usage;
    return ExitBadInput;
  }
  try {
    return Run(options, environment, out, err);
  } catch (const std::exception& error) {
    err << "battle: the match stopped at an error: " << error.what() << "\n";
    return ExitDiffers;
  }
}

}  // namespace battle
