/*
 * Turns command line arguments into a played or verified match, a report and an exit status.
 * RunCommandLine answers requests for help, lets ParseOptions fill an Options and passes it to
 * Run. Run loads the content, resolves the stage, reads player data and script, and opens the
 * output files before it starts the match, so a refused input costs no playing time. Reports go to
 * `out`, while problems, the progress line and the log summary go to `err`. Helpers report failure
 * as false or as a problem text that is empty on success.
 */
#include "tools/battle/Cli.h"

#include <algorithm>
#include <array>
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

#include "simulation/authoring/ContentLoader.h"
#include "simulation/script/Script.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/PlayerData.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

// The defaults named in this text are repeated from the code, such as the stage and tick limit in
// Options, so a change there has to be made here too.
constexpr const char* Usage =
    "usage: battle play   [--content DIR] [--stage ID] [--seed N] [--script FILE] [--max-ticks N]\n"
    "                     [--event NAME] [--player-data FILE] [--checksums FILE] [--log FILE] [--counts]\n"
    "                     [--bot 0|1|both] [--difficulty NAME]\n"
    "       battle verify [the options of play] [--delay A,B] [--jitter A,B] [--restore-at T1,T2,...]\n"
    "\n"
    "play    plays stage ID (default sample) between two scripted players and prints a report\n"
    "verify  plays it locally, as two peers with late inputs, and from a mid-match snapshot,\n"
    "        and compares the verified checksum of every tick; on a difference both frames of\n"
    "        its tick are compared field by field and written to files. verify is slow on\n"
    "        purpose: the restored run writes its frame as a snapshot on every tick and\n"
    "        checksums that, so that every tick's save is checked too (most of its time)\n"
    "\n"
    "--script FILE       a JSON list of timed commands, [{\"tick\": 1, \"player\": 0, \"command\": \"PlayerReady\"}];\n"
    "                    without it every player the bot does not play gets ready on tick 1\n"
    "--max-ticks N       stop a match that has not ended after N ticks (default 20000)\n"
    "--event NAME        play the stage as an in-game event: none, onslaught or coin-farm\n"
    "                    (default: the event the stage's terrain is listed for)\n"
    "--player-data FILE  each player's data as JSON, [{\"PlayerName\": \"Ann\", \"Towers\": [...]}, null]\n"
    "--checksums FILE    write every verified tick's checksum, \"tick checksum\" a line\n"
    "--log FILE          write every log line of the match with its tick, and each refused command\n"
    "--counts            add the events raised by kind and each player's accepted and refused\n"
    "                    commands to the report\n"
    "--delay A,B         verify: ticks by which player 0's inputs reach peer 1 (A) and player 1's\n"
    "                    reach peer 0 (B) (default 0,3)\n"
    "--jitter A,B        verify: up to that many ticks more, drawn from the seed (default 0,5)\n"
    "--restore-at T,...  verify: restore snapshots of these ticks (default the middle tick)\n"
    "\n"
    "--bot 0|1|both      no bot (default), player 1 is the bot, or both players are bots; a bot\n"
    "                    gets no script commands, draws its name and deck and plays by itself\n"
    "--difficulty NAME   the bot's difficulty: Normal (default), Easy, PT, VeryPT, Hard, KPO, VeryKPO\n"
    "                    or FirstMatches\n"
    "\n"
    "exit status: 0 done, 1 verify found a difference, 2 bad input, 3 the match did not end\n";

constexpr std::size_t LogLinesShown = 8;
// With 12 errors the first 10 are printed, followed by a line saying 2 more.
constexpr std::size_t ContentErrorsShown = 10;

// Most ticks a link may hold inputs back: ten seconds of play.
constexpr std::int32_t MaxLinkTicks = 600;

// The initial values are what a run uses when an option is left out. An optional member without a
// value means the option was not given, and an empty Content falls back to the environment's
// default folder. When an option is repeated, the last one counts.
struct Options {
  std::string Mode;
  std::string Content;
  std::string Stage = "sample";
  std::int32_t Seed = 1;
  std::optional<std::string> ScriptPath;
  std::int32_t MaxTicks = 20000;
  std::optional<std::string> Event;
  std::optional<std::string> PlayerDataPath;
  std::optional<std::string> ChecksumsPath;
  std::optional<std::string> LogPath;
  bool Counts = false;
  LinkSettings Link;
  std::vector<std::int32_t> RestoreAt;
  // Which players the bot plays: none, player 1, or both.
  std::array<bool, 2> Bots{};
  // Left unset here; Run fills in Normal.
  std::optional<sim::EBotDifficulty> Difficulty;
};

struct DifficultyName {
  const char* Name;
  sim::EBotDifficulty Value;
};
// Names are matched exactly, case included, and the error for an unknown one lists them in this
// order.
constexpr DifficultyName Difficulties[] = {
    {"Normal", sim::EBotDifficulty::Normal}, {"Easy", sim::EBotDifficulty::Easy},
    {"PT", sim::EBotDifficulty::PT},         {"VeryPT", sim::EBotDifficulty::VeryPT},
    {"Hard", sim::EBotDifficulty::Hard},     {"KPO", sim::EBotDifficulty::KPO},
    {"VeryKPO", sim::EBotDifficulty::VeryKPO}, {"FirstMatches", sim::EBotDifficulty::FirstMatches}};

// The whole text has to be one number: the end check refuses "12x", and from_chars itself refuses
// an empty text, a leading space or a plus sign. The limits must fit in 32 bits because the
// accepted value is narrowed to that. `out` is changed only on success.
bool ParseInteger(const std::string& text, std::int64_t min, std::int64_t max, std::int32_t& out) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// Comma-separated integers in [min, max]; false for anything else, an empty item included.
bool ParseIntegerList(const std::string& text, std::int64_t min, std::int64_t max, std::vector<std::int32_t>& out) {
  // Clearing first makes a repeated option replace the earlier list instead of adding to it. After
  // a failure the list may still hold the items read before the bad one.
  out.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::int32_t value = 0;
    // After a trailing comma `start` equals the text's length, for which substr gives an empty
    // string. So "5," is refused as having an empty second item, just as "5,,6" is.
    if (!ParseInteger(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), min, max, value)) {
      return false;
    }
    out.push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Parses into a local list so that `out` keeps its old pair when the text is bad or has a count
// other than two.
bool ParsePair(const std::string& text, std::array<std::int32_t, 2>& out) {
  std::vector<std::int32_t> values;
  if (!ParseIntegerList(text, 0, MaxLinkTicks, values) || values.size() != 2) return false;
  out = {values[0], values[1]};
  return true;
}

std::string EventList() {
  std::string list;
  const auto names = EventNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names come out as "a, b or c". The first position is tested before the last, so a
    // single name gets no separator.
    list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    list += names[i].Name;
  }
  return list;
}

// Each name listed here needs its own branch in ParseOptions, because the last branch there takes
// whatever is left to be --restore-at. A name added only here would have its value read as a list
// of ticks.
const std::vector<std::string>& ValueOptions() {
  static const std::vector<std::string> names = {"--content", "--stage",       "--seed",      "--script",
                                                 "--max-ticks", "--event",     "--player-data", "--checksums",
                                                 "--log",       "--delay",     "--jitter",      "--restore-at",
                                                 "--bot",       "--difficulty"};
  return names;
}

// Empty on success, else the problem.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  // Reads the first argument unchecked, so the caller must pass at least one; RunCommandLine
  // returns earlier when there are none.
  options.Mode = args[0];
  if (options.Mode != "play" && options.Mode != "verify") return "unknown command '" + options.Mode + "'";
  const bool verify = options.Mode == "verify";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    // The one option without a value, so it is handled before the code that consumes the next
    // argument.
    if (name == "--counts") {
      options.Counts = true;
      continue;
    }
    // Checked before the value is looked for, so an unknown option at the end is reported as
    // unknown and not as lacking a value.
    if (std::find(ValueOptions().begin(), ValueOptions().end(), name) == ValueOptions().end()) {
      return "unknown option '" + name + "'";
    }
    if (i + 1 >= args.size()) return name + " needs a value";
    // The next argument is taken as the value whatever it looks like: "--stage --seed" asks for a
    // stage called "--seed". Advancing `i` keeps the loop from reading it as an option.
    const std::string& value = args[++i];
    if ((name == "--delay" || name == "--jitter" || name == "--restore-at") && !verify) {
      return name + " applies to verify only";
    }
    if (name == "--content") {
      options.Content = value;
    } else if (name == "--stage") {
      options.Stage = value;
    } else if (name == "--script") {
      options.ScriptPath = value;
    } else if (name == "--player-data") {
      options.PlayerDataPath = value;
    } else if (name == "--checksums") {
      options.ChecksumsPath = value;
    } else if (name == "--log") {
      options.LogPath = value;
    } else if (name == "--seed") {
      if (!ParseInteger(value, INT32_MIN, INT32_MAX, options.Seed)) return "--seed takes a 32-bit integer, not '" + value + "'";
    } else if (name == "--max-ticks") {
      if (!ParseInteger(value, 1, 10'000'000, options.MaxTicks)) {
        return "--max-ticks takes a number of ticks from 1 to 10000000, not '" + value + "'";
      }
    } else if (name == "--event") {
      // No stage is resolved yet, so the name is tried on a throwaway setup just to check it. Run
      // applies it to the real one.
      StageSetup probe;
      if (!SetEvent(probe, value)) return "--event takes " + EventList() + ", not '" + value + "'";
      options.Event = value;
    } else if (name == "--delay" || name == "--jitter") {
      if (!ParsePair(value, name == "--delay" ? options.Link.Delay : options.Link.Jitter)) {
        return name + " takes two numbers of ticks from 0 to " + std::to_string(MaxLinkTicks) +
               ", A,B (player 0's inputs to peer 1, player 1's to peer 0), not '" + value + "'";
      }
    } else if (name == "--bot") {
      if (value == "0") {
        options.Bots = {false, false};
      } else if (value == "1") {
        options.Bots = {false, true};
      } else if (value == "both") {
        options.Bots = {true, true};
      } else {
        return "--bot takes 0 (no bot), 1 (player 1) or both, not '" + value + "'";
      }
    } else if (name == "--difficulty") {
      const auto* found = std::find_if(std::begin(Difficulties), std::end(Difficulties),
                                       [&](const DifficultyName& d) { return value == d.Name; });
      if (found == std::end(Difficulties)) {
        std::string names;
        for (const auto& d : Difficulties) names += (names.empty() ? "" : ", ") + std::string(d.Name);
        return "--difficulty takes one of " + names + ", not '" + value + "'";
      }
      options.Difficulty = found->Value;
    } else if (!ParseIntegerList(value, 1, 10'000'000, options.RestoreAt)) {
      return "--restore-at takes ticks from 1 to 10000000, T1,T2,..., not '" + value + "'";
    }
  }
  return {};
}

// An output file of the run, opened before the match so that a path it cannot write costs no match.
class OutputFile {
 public:
  // Empty on success, else the reason.
  std::string Open(const std::optional<std::string>& path) {
    // Leaves the stream closed, which is how Write later knows that there is nothing to do.
    if (!path) return {};
    path_ = *path;
    std::error_code code;
    // The error code overload returns false for a path that does not exist yet instead of
    // throwing, so a new file goes on to be created.
    if (std::filesystem::is_directory(path_, code)) return "it is a directory";
    // Truncates at once: a file from an earlier run loses its text even if the match then stops at
    // an error.
    out_.open(path_, std::ios::binary | std::ios::trunc);
    return out_.is_open() ? std::string() : std::strerror(errno);
  }
  // Empty on success, else the reason; nothing to do for a file not asked for.
  std::string Write(const std::string& text) {
    if (!out_.is_open()) return {};
    out_ << text;
    // Text may still sit in the stream's buffer, so the file is closed before the state is tested.
    // A full disk may only show up in that last flush.
    out_.close();
    return out_ ? std::string() : std::string("write error");
  }

 private:
  std::string path_;
  std::ofstream out_;
};

// The file's text, or nullopt with the reason in `error`.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::error_code code;
  // Some platforms let a directory be opened for reading, so it is ruled out by name before the
  // stream is tried.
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
  // An empty file is a success with an empty string; whether that is acceptable is left to the
  // parser of the text.
  return text.str();
}

// A progress line on the terminal, redrawn at most twice a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  // Wipes the line on the way out of Run too, whether by an early return or by an exception.
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(const std::string& text, bool force = false) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // `last_` starts at the time of construction, so an unforced line first appears after half a
    // second and a shorter run shows none.
    if (!force && now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    // The carriage return goes back to the start of the line and the escape sequence erases from
    // the cursor to its end, so a shorter text leaves no rest of a longer one.
    err_ << '\r' << text << "\033[K" << std::flush;
    shown_ = true;
  }
  void Clear() {
    // Without a line on show nothing is written, which keeps escape sequences out of `err` when
    // progress is off.
    if (!shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }
  [[nodiscard]] TickObserver Observer() {
    if (!enabled_) return {};
    // The observer holds a pointer to this object, so it must not be called after the Progress is
    // gone. Run keeps `progress` alive until the match has returned, and copying is deleted.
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

// Content comes first because the stage, the player data and the script are all checked against
// its assets. The match starts only after each input is accepted and the output files are open.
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
  // ResolveStage fills `setup` and returns the problem, if there is one, as text.
  if (const auto problem = ResolveStage(content.Assets, options.Stage, options.Seed, setup); !problem.empty()) {
    err << "battle: " << problem << "\n";
    return ExitBadInput;
  }
  // Has to follow ResolveStage so that the event asked for replaces the one the stage brings. The
  // result is dropped because ParseOptions has already accepted the name.
  if (options.Event) (void)SetEvent(setup, *options.Event);
  SetBots(setup, options.Bots, options.Difficulty.value_or(sim::EBotDifficulty::Normal));
  PlayerDataParseResult players;
  if (options.PlayerDataPath) {
    std::string error;
    const auto text = ReadFile(*options.PlayerDataPath, error);
    if (!text) {
      err << "battle: cannot read the player data " << *options.PlayerDataPath << ": " << error << "\n";
      return ExitBadInput;
    }
    players = ParsePlayerData(*text, *options.PlayerDataPath, content.Assets);
    if (!players.Ok()) {
      err << "battle: the player data " << *options.PlayerDataPath << " was refused:\n";
      for (const auto& problem : players.Errors) err << "  " << problem << "\n";
      return ExitBadInput;
    }
  }
  // Stands only when no script file is given; a parsed file replaces it entirely and is not merged
  // with it.
  Script script = DefaultScript(options.Bots);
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
    // A script can be well formed and still not fit the run, for example when it commands player 1
    // while --bot 1 is set, so this is a second check after parsing.
    if (const auto problems = BotCommandProblems(script, options.Bots, *options.ScriptPath); !problems.empty()) {
      err << "battle: the script " << *options.ScriptPath << " was refused:\n";
      for (const auto& problem : problems) err << "  " << problem << "\n";
      return ExitBadInput;
    }
  }
  const MatchInputs inputs(script, players.Players);
  Progress progress(err, environment.Progress);
  // The counts tell accepted commands from refused ones and the log lists the refused ones, so
  // commands are judged only when one of the two was asked for.
  const bool judge = options.Counts || options.LogPath.has_value();
  OutputFile checksumsFile;
  OutputFile logFile;
  if (const auto problem = checksumsFile.Open(options.ChecksumsPath); !problem.empty()) {
    err << "battle: cannot write the checksums to " << *options.ChecksumsPath << ": " << problem << "\n";
    return ExitBadInput;
  }
  if (const auto problem = logFile.Open(options.LogPath); !problem.empty()) {
    err << "battle: cannot write the log to " << *options.LogPath << ": " << problem << "\n";
    return ExitBadInput;
  }
  // False (reported) when a file cannot be written.
  auto writeFiles = [&](const LocalRun& run) {
    // The text is built only when its file was asked for; otherwise Write gets an empty string and
    // ignores it. A failure here returns before the log is written.
    if (const auto problem = checksumsFile.Write(options.ChecksumsPath ? ChecksumLines(run) : std::string()); !problem.empty()) {
      err << "battle: cannot write the checksums to " << *options.ChecksumsPath << ": " << problem << "\n";
      return false;
    }
    if (const auto problem = logFile.Write(options.LogPath ? MatchLog(run, inputs) : std::string()); !problem.empty()) {
      err << "battle: cannot write the log to " << *options.LogPath << ": " << problem << "\n";
      return false;
    }
    return true;
  };
  // What the default report leaves out, asked for by the options.
  auto extras = [&](const LocalRun& run) {
    std::string text;
    if (options.PlayerDataPath) text += PlayerDataNotes(run);
    if (options.Counts) text += CountsReport(run);
    return text;
  };

  if (options.Mode == "play") {
    LocalOptions local;
    local.JudgeCommands = judge;
    // Without a checksum file to fill, the run is not asked for every tick's checksum.
    local.EveryChecksum = options.ChecksumsPath.has_value();
    const LocalRun run = PlayLocal(setup, content.Assets, inputs, options.MaxTicks, progress.Observer(), local);
    // `out` and `err` may be the same terminal, so the progress line is wiped before the report is
    // printed.
    progress.Clear();
    out << PlayReport(setup, run) << extras(run);
    err << LogSummary(run, LogLinesShown);
    // The report is already out at this point, so a failed write costs only the file. Its status
    // takes precedence over that of an unfinished match.
    if (!writeFiles(run)) return ExitBadInput;
    if (run.ReachedLimit) {
      err << "battle: " << UnfinishedMessage(run) << "\n";
      return ExitUnfinished;
    }
    return ExitOk;
  }

  VerifyOptions verify;
  verify.Link = options.Link;
  verify.RestoreAt = options.RestoreAt;
  verify.JudgeCommands = judge;
  // Phase texts are forced past the half second limit, so the start of a phase shows even right
  // after a tick line.
  const VerifyRun run = Verify(setup, content.Assets, inputs, options.MaxTicks, progress.Observer(),
                               [&progress](const std::string& phase) { progress.Show(phase, true); }, verify);
  progress.Clear();
  // With an error set no report is printed and no file is written, and the output files stay empty
  // as Open left them.
  if (!run.Error.empty()) {
    err << "battle: " << run.Error << "\n";
    return ExitBadInput;
  }
  out << VerifyReport(setup, run) << extras(run.Local);
  err << LogSummary(run.Local, LogLinesShown);
  if (!writeFiles(run.Local)) return ExitBadInput;
  // From here the order ranks the results: a difference is reported ahead of missing rollbacks,
  // and both ahead of a match that hit its tick limit.
  if (run.FirstDifference) return ExitDiffers;
  // The sum is zero only if neither peer rolled back, so counts of 0 and 4 pass. A run without
  // rollbacks counts as a failure even though its checksums agreed.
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
  const auto isHelp = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
  // Help is looked for in the first two arguments only. "play --help" prints the usage, while
  // "play --seed 1 --help" goes on to ParseOptions and is refused as an unknown option. The size
  // test guards the read of the second argument.
  if (isHelp(args[0]) || args[0] == "help" || (args.size() > 1 && isHelp(args[1]))) {
    out << Usage;
    return ExitOk;
  }
  Options options;
  if (const auto problem = ParseOptions(args, options); !problem.empty()) {
    err << "battle: " << problem << "\n" << Usage;
    return ExitBadInput;
  }
  // By the time the handler writes its message, leaving Run has destroyed its Progress, so the
  // text starts on a cleared line. An exception shares its status with a difference found by
  // verify, and play can return it this way too.
  try {
    return Run(options, environment, out, err);
  } catch (const std::exception& error) {
    err << "battle: the match stopped at an error: " << error.what() << "\n";
    return ExitDiffers;
  }
}

}  // namespace battle
