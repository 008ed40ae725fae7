/*
 * Runs the battle command inside the test process and checks what a caller at a shell would see:
 * the exit status, the report and the error text. The arguments go through RunBattle to
 * RunCommandLine, which writes to string streams in place of the console. Scripts the command
 * reads are first written with WriteFile, and logs and checksum files it leaves are read with
 * ReadBack. The tests share nothing but the temporary folder, where nothing is removed here, so a
 * new test needs file names of its own. Many expectations quote the report's exact wording and
 * column spacing, so a change of the report's text shows up here.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/script/Script.h"
#include "tools/battle/Cli.h"

namespace battle {
namespace {

// The two streams are kept apart so that a test can require one to stay empty while the other is
// checked.
struct Result {
  int Status;
  std::string Out;
  std::string Err;
};

// The arguments leave out the program's name: the first one is the command, as in {"play",
// "--seed", "9"}. The streams and the environment are made anew for each call, so no text or
// setting is carried from one run to the next. BATTLE_CONTENT_DIR has to be defined by the build.
Result RunBattle(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  CommandLineEnvironment environment;
  environment.DefaultContentDir = BATTLE_CONTENT_DIR;
  const int status = RunCommandLine(args, environment, out, err);
  return {status, out.str(), err.str()};
}

// A path of this process's own in the temporary folder, which other test runs share.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "battle-" + std::to_string(getpid()) + "-" + name; }

// Returns the path so that it can go straight into a command line. The unnamed stream is destroyed
// at the end of its statement, which flushes and closes the file before the command opens it. An
// older file of that name is overwritten.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::ofstream(path) << text;
  return path;
}

// A command line and the start of the error text it must give. What follows that start is left
// open, so a message may end just before a reason worded by the system.
struct RefusedCase {
  std::vector<std::string> args;
  std::string message;
};

TEST(BattleCommand, InputItCannotPlayIsRefusedWithAMessageAndStatus2) {
  // The first entry is good and the second names a player that does not exist. The expected
  // message says "entry 1", which pins that entries are counted from 0.
  const std::string badScript =
      WriteFile("bad-script.json", R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 2, "player": 5, "command": "PlayerReady"}])");
  // The messages ending in ": " stop where the reason for the failure begins, while the last one
  // is given with its line breaks and closing newline. The tick limit of 0 lies just under the
  // lowest value allowed, 1.
  const RefusedCase cases[] = {
      {{}, "usage: battle play"},
      {{"fly"}, "battle: unknown command 'fly'"},
      {{"play", "--stage"}, "battle: --stage needs a value"},
      {{"play", "--speed", "2"}, "battle: unknown option '--speed'"},
      {{"play", "--seed", "1x"}, "battle: --seed takes a 32-bit integer, not '1x'"},
      {{"verify", "--max-ticks", "0"}, "battle: --max-ticks takes a number of ticks from 1 to 10000000, not '0'"},
      {{"play", "--content", "/nonexistent/content"}, "battle: no content folder /nonexistent/content"},
      {{"play", "--stage", "moon"}, "battle: no stage 'moon': the content has no map \"stages/moon/map\""},
      {{"play", "--script", "/nonexistent/script.json"}, "battle: cannot read the script /nonexistent/script.json: "},
      {{"verify", "--script", ::testing::TempDir()}, "battle: cannot read the script " + ::testing::TempDir() + ": it is a directory"},
      {{"play", "--script", badScript},
       "battle: the script " + badScript + " was refused:\n  " + badScript + ": entry 1: $.player: player 5 is not 0 or 1\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunBattle(c.args);
    // A short label for failures: {"play", "--stage", "moon"} becomes "play --stage". The size
    // checks keep the empty command line and the single word "fly" from reading past the end.
    const std::string invocation = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(result.Status, ExitBadInput) << invocation;
    // Searching backwards from position 0 can match nowhere but at the start, so the result is 0
    // when the error text begins with the message and npos otherwise.
    EXPECT_EQ(result.Err.rfind(c.message, 0), 0u) << invocation << ": got " << result.Err;
    // Bad input must be refused before any part of a report is printed.
    EXPECT_EQ(result.Out, "") << invocation;
  }
}

TEST(BattleCommand, HelpBeforeOrAfterTheCommandPrintsTheUsageWhichSaysVerifyIsSlowOnPurpose) {
  const Result plain = RunBattle({"--help"});
  EXPECT_EQ(plain.Status, ExitOk);
  EXPECT_EQ(plain.Out.rfind("usage: battle play", 0), 0u) << plain.Out;
  // The phrase spans a line break and the eight spaces of indent after it, so wrapping the usage
  // text differently fails here even with the same words.
  EXPECT_NE(plain.Out.find("verify is slow on\n        purpose"), std::string::npos) << plain.Out;
  // The first element spells out its type because the compiler cannot deduce one from nested
  // braces alone; the second pair of braces then converts to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"verify", "--help"}, {"play", "-h"}}) {
    const Result result = RunBattle(args);
    EXPECT_EQ(result.Status, ExitOk) << args[0];
    // Help asked after a command gives the whole usage text, the same for both commands, and not a
    // page of its own.
    EXPECT_EQ(result.Out, plain.Out) << args[0];
    EXPECT_EQ(result.Err, "") << args[0];
  }
}

TEST(BattleCommand, AMatchCutShortByTheTickLimitReportsAndExitsWithStatus3) {
  const Result result = RunBattle({"play", "--stage", "onslaught", "--seed", "9", "--max-ticks", "50"});
  EXPECT_EQ(result.Status, ExitUnfinished);
  // The last "onslaught" on the stage line is the event, which this stage brings without an
  // --event option. The match start is compared as one piece, so the winner line must follow
  // directly.
  EXPECT_EQ(result.Out.rfind("stage     onslaught, seed 9, onslaught\nwinner    none, the match did not end\n", 0), 0u)
      << result.Out;
  EXPECT_NE(result.Out.find("ticks     50\n"), std::string::npos) << result.Out;
  // The notice goes to the error stream while the report is still printed in full to the output,
  // so a script reading the report is not disturbed by it.
  EXPECT_NE(result.Err.find("battle: the match did not end within 50 ticks"), std::string::npos) << result.Err;
}

TEST(BattleCommand, VerifyComparesEveryTickPlayedEvenWhenTheMatchIsCutShort) {
  const Result result = RunBattle({"verify", "--max-ticks", "50"});
  EXPECT_EQ(result.Status, ExitUnfinished) << result.Err;
  EXPECT_NE(result.Out.find("peers     peer 0: 1 rollbacks, "), std::string::npos) << result.Out;
  // No --restore-at is given, so this pins the default: tick 25 is half of the 50 ticks played.
  EXPECT_NE(result.Out.find("restored  from the snapshot of tick 25\n"), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("verify    all 50 ticks agree: local, two peers, restored\n"), std::string::npos) << result.Out;
}

// Reads in binary so the bytes are compared as written. A file that cannot be opened gives an
// empty string, which makes a later search for text fail and not the read itself.
std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BattleCommand, BadValuesOfTheTestBenchOptionsNameTheOptionAndItsForm) {
  // The shared middle of the messages, ending in an open quote: each case adds the rejected value
  // and the closing quote.
  const std::string delayForm =
      "takes two numbers of ticks from 0 to 600, A,B (player 0's inputs to peer 1, player 1's to peer 0), not '";
  // The values sit at the edges of each form: 601 is one above the limit of 600, "1," and "5,,6"
  // have an empty item, and "-1,2" must be taken as the option's value and not as another option.
  // The message quotes the whole value, not the item that failed. The last case is well formed in
  // both options and is refused because tick 60 lies beyond the limit of 50.
  const RefusedCase cases[] = {
      {{"verify", "--delay", "1"}, "battle: --delay " + delayForm + "1'"},
      {{"verify", "--delay", "1,2,3"}, "battle: --delay " + delayForm + "1,2,3'"},
      {{"verify", "--delay", "-1,2"}, "battle: --delay " + delayForm + "-1,2'"},
      {{"verify", "--delay", "601,0"}, "battle: --delay " + delayForm + "601,0'"},
      {{"verify", "--jitter", "1,"}, "battle: --jitter " + delayForm + "1,'"},
      {{"verify", "--jitter", "a,b"}, "battle: --jitter " + delayForm + "a,b'"},
      {{"verify", "--restore-at", "0"}, "battle: --restore-at takes ticks from 1 to 10000000, T1,T2,..., not '0'"},
      {{"verify", "--restore-at", "5,,6"}, "battle: --restore-at takes ticks from 1 to 10000000, T1,T2,..., not '5,,6'"},
      {{"verify", "--restore-at"}, "battle: --restore-at needs a value"},
      {{"play", "--delay", "1,1"}, "battle: --delay applies to verify only"},
      {{"play", "--restore-at", "10"}, "battle: --restore-at applies to verify only"},
      {{"play", "--event", "moon"}, "battle: --event takes none, onslaught or coin-farm, not 'moon'"},
      {{"play", "--player-data", "/nonexistent/players.json"}, "battle: cannot read the player data /nonexistent/players.json: "},
      {{"play", "--checksums", "/nonexistent/folder/checksums.txt"},
       "battle: cannot write the checksums to /nonexistent/folder/checksums.txt: "},
      {{"play", "--log", ::testing::TempDir()}, "battle: cannot write the log to " + ::testing::TempDir() + ": it is a directory"},
      {{"verify", "--restore-at", "60", "--max-ticks", "50"}, "battle: --restore-at: tick 60 is past the last tick played, 50\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunBattle(c.args);
    std::string invocation;
    // The whole command line is the label here, since many cases share their first two words and
    // differ in the value alone.
    for (const auto& arg : c.args) invocation += arg + " ";
    EXPECT_EQ(result.Status, ExitBadInput) << invocation;
    EXPECT_EQ(result.Err.rfind(c.message, 0), 0u) << invocation << ": got " << result.Err;
    EXPECT_EQ(result.Out, "") << invocation;
  }
}

TEST(BattleCommand, GoodValuesOfTheTestBenchOptionsShowInTheReport) {
  struct GoodCase {
    std::vector<std::string> args;
    int status;
    // Pieces that must each occur somewhere in the report. A piece that starts with a newline also
    // requires its text to begin a line.
    std::vector<std::string> shown;
  };
  // The ticks given as 30,10,20 are reported in rising order, and a single tick changes the
  // wording to "snapshot". The onslaught stage with the event "none" loses the event it has by
  // default, while the sample stage gains one by option. The one accepted command per player in
  // the last case comes from the default script, as none is given.
  const GoodCase cases[] = {
      {{"verify", "--delay", "2,4", "--jitter", "1,1", "--restore-at", "30,10,20", "--max-ticks", "50"},
       ExitUnfinished,
       {"restored  from the snapshots of ticks 10, 20, 30\n", "verify    all 50 ticks agree: local, two peers, restored\n"}},
      {{"verify", "--restore-at", "30", "--max-ticks", "50"}, ExitUnfinished, {"restored  from the snapshot of tick 30\n"}},
      {{"play", "--stage", "onslaught", "--event", "none", "--max-ticks", "20"}, ExitUnfinished, {"stage     onslaught, seed 1\n"}},
      {{"play", "--event", "onslaught", "--max-ticks", "20"}, ExitUnfinished, {"stage     sample, seed 1, onslaught\n"}},
      {{"play", "--event", "coin-farm", "--max-ticks", "20"}, ExitUnfinished, {"stage     sample, seed 1, coin farm\n"}},
      {{"play", "--counts", "--max-ticks", "20"},
       ExitUnfinished,
       {"\nevents    ", "\ncommands  player 0: 1 accepted, 0 refused; player 1: 1 accepted, 0 refused\n"}},
  };
  for (const auto& c : cases) {
    std::string invocation;
    for (const auto& arg : c.args) invocation += arg + " ";
    const Result result = RunBattle(c.args);
    // Each case is cut short by its tick limit, so the status expected of a good command line here
    // is ExitUnfinished and not ExitOk.
    EXPECT_EQ(result.Status, c.status) << invocation << result.Err;
    for (const auto& text : c.shown) EXPECT_NE(result.Out.find(text), std::string::npos) << invocation << ": " << result.Out;
  }
}

TEST(BattleCommand, DefaultOptionsKeepTheReportAndAskedForCountsOnlyAddLines) {
  const Result plain = RunBattle({"play", "--max-ticks", "30"});
  const Result counted = RunBattle({"play", "--max-ticks", "30", "--counts"});
  EXPECT_EQ(plain.Out.find("events"), std::string::npos) << plain.Out;
  // This has to stop the test on failure: the next line cuts the counted report at the plain one's
  // length, and substr throws when that lies past the end.
  ASSERT_EQ(counted.Out.rfind(plain.Out, 0), 0u) << counted.Out;
  EXPECT_EQ(counted.Out.substr(plain.Out.size()).rfind("events    ", 0), 0u) << counted.Out;
}

// Player 1 casts a mercenary card in the match's first wave; only a coin-farm match accepts it.
TEST(BattleCommand, AMercenaryCardIsAcceptedInACoinFarmMatchOnly) {
  // A script given by file stands in for the default one, so it must ready both players itself
  // before the card at tick 1400.
  const std::string script = WriteFile("mercenary.json", R"([{"tick": 1, "player": 0, "command": "PlayerReady"},
      {"tick": 1, "player": 1, "command": "PlayerReady"},
      {"tick": 1400, "player": 1, "command": "UseMercenaryCard", "CardIndex": 0, "Position": [-0.5, 2]}])");
  const std::string log = TempPath("mercenary-log.txt");
  const Result farm = RunBattle({"play", "--event", "coin-farm", "--script", script, "--counts", "--log", log});
  EXPECT_EQ(farm.Status, ExitOk) << farm.Err;
  // Player 1's two accepted commands are the PlayerReady and the card.
  EXPECT_NE(farm.Out.find("commands  player 0: 1 accepted, 0 refused; player 1: 2 accepted, 0 refused\n"), std::string::npos)
      << farm.Out;
  EXPECT_NE(farm.Out.find("EventEventMercenaryPowerUsed 1"), std::string::npos) << farm.Out;
  EXPECT_NE(ReadBack(log).find("tick 1400 info: Use Mercenary power index: 0\n"), std::string::npos) << ReadBack(log);

  // The same script and log path without the event, so the first log has to be read before this
  // run. The card is now counted as refused, yet the status stays ExitOk: a refused command does
  // not fail a match that plays to its end.
  const Result plain = RunBattle({"play", "--script", script, "--counts", "--log", log});
  EXPECT_EQ(plain.Status, ExitOk) << plain.Err;
  EXPECT_NE(plain.Out.find("commands  player 0: 1 accepted, 0 refused; player 1: 1 accepted, 1 refused\n"), std::string::npos)
      << plain.Out;
  // The log writes the command as JSON with its keys sorted, capitals first, and not in the order
  // of the script file.
  EXPECT_NE(ReadBack(log).find("tick 1400 refused: player 1 "
                               R"({"CardIndex":0,"Position":[-0.5,2],"command":"UseMercenaryCard","player":1,"tick":1400})"
                               ": the match is the same without it\n"),
            std::string::npos)
      << ReadBack(log);
}

TEST(BattleCommand, TheLogNamesTheCommandBehindARefusalLine) {
  const std::string script = WriteFile("refused-card.json", R"([{"tick": 1, "player": 0, "command": "PlayerReady"},
      {"tick": 1, "player": 1, "command": "PlayerReady"},
      {"tick": 1400, "player": 0, "command": "UseCard", "CardIndex": 9, "Position": [0, -2]}])");
  const std::string log = TempPath("refused-log.txt");
  // The limit leaves room for tick 1400 to be played but ends the match early, hence
  // ExitUnfinished below.
  const Result result = RunBattle({"play", "--script", script, "--log", log, "--max-ticks", "1500"});
  EXPECT_EQ(result.Status, ExitUnfinished) << result.Err;
  const std::string text = ReadBack(log);
  // Written once because both log lines must carry the same text: the error line as a tag at its
  // end, and the refusal line right after its "refused: ". That lets a reader match the two.
  const std::string command = R"(player 0 {"CardIndex":9,"Position":[0,-2],"command":"UseCard","player":0,"tick":1400})";
  // The cause that follows "error: " is left open, so its wording may change without failing this
  // test.
  EXPECT_NE(text.find("tick 1400 error: "), std::string::npos) << text;
  EXPECT_NE(text.find(" [refused command: " + command + "]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("tick 1400 refused: " + command + ": the match is the same without it\n"), std::string::npos) << text;
}

TEST(BattleCommand, TheChecksumFileHoldsEveryVerifiedTickAlikeInPlayAndVerify) {
  const std::string played = TempPath("played-checksums.txt");
  const std::string verified = TempPath("verified-checksums.txt");
  // Both runs need the same stage, seed and tick limit, or their checksum files could not be
  // equal.
  const Result play = RunBattle({"play", "--stage", "onslaught", "--max-ticks", "120", "--checksums", played});
  const Result verify = RunBattle({"verify", "--stage", "onslaught", "--max-ticks", "120", "--checksums", verified});
  EXPECT_EQ(play.Status, ExitUnfinished) << play.Err;
  EXPECT_EQ(verify.Status, ExitUnfinished) << verify.Err;
  const std::string text = ReadBack(played);
  EXPECT_EQ(text, ReadBack(verified));
  // One line per tick, each closed by a newline. The count also rules out two unreadable files,
  // which would compare equal as empty strings.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 120);
  // A space follows just the tick number on a line, so "120 " marks the last line. Its 4
  // characters are skipped and the next 16 are the checksum, which must be the one the report
  // prints.
  const auto last = text.rfind("120 ");
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_NE(play.Out.find("checksum  " + text.substr(last + 4, 16) + "\n"), std::string::npos) << play.Out;
  // The first newline stands at 2 + 16 = 18, so the first line is tick 1 with a checksum of 16
  // characters and nothing more.
  EXPECT_EQ(text.find('\n'), std::string("1 ").size() + 16);
}

// ------------------------------------------------------------------ the bot playing one or both players

std::string Line(const std::string& report, const std::string& start) {
  // Finds a line by how it begins; the leading newline keeps a match from starting inside a line,
  // and also means the report's first line is not found. In "a\nplayer 1 x\n" the newline is at 1
  // and the next at 12, so 12 - 1 - 1 = 10 characters are taken from position 2. A last line
  // without a newline is returned up to the end of the text, as substr shortens a length that is
  // too large.
  const auto at = report.find("\n" + start);
  if (at == std::string::npos) return {};
  return report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

TEST(BattleCommandWithBots, VerifyAgreesOnEveryTickWithOneBotAndWithTwo) {
  for (const std::vector<std::string>& bot : {std::vector<std::string>{"--bot", "1"},
                                              std::vector<std::string>{"--bot", "both", "--difficulty", "Hard"}}) {
    // Through the set-up, the first wave's start and a few hundred rebuilds of the bot's map.
    std::vector<std::string> args = {"verify", "--seed", "4", "--max-ticks", "1500"};
    // The bot options go at the end, after the options both runs share.
    args.insert(args.end(), bot.begin(), bot.end());
    const Result result = RunBattle(args);
    // The value of --bot, "1" or "both", which names the run in failures and decides below whether
    // player 0 must be a bot.
    const std::string what = bot[1];
    EXPECT_EQ(result.Status, ExitUnfinished) << what << ": " << result.Err;
    EXPECT_NE(result.Out.find("verify    all 1500 ticks agree: local, two peers, restored\n"), std::string::npos)
        << what << ": " << result.Out;
    EXPECT_NE(result.Out.find("waves     1 of 3\n"), std::string::npos) << what << ": " << result.Out;
    EXPECT_NE(Line(result.Out, "player 1").find(", bot \""), std::string::npos) << what << ": " << result.Out;
    const bool both = what == "both";
    // Comparing with `both` checks two ways: player 0's line must name a bot when both are played
    // by bots, and must not when player 1 alone is.
    EXPECT_EQ(Line(result.Out, "player 0").find(", bot \"") != std::string::npos, both) << what << ": " << result.Out;
  }
}

TEST(BattleCommandWithBots, TheSampleBotPlaysAWholeMatchThatVerifiesOnEveryTick) {
  // Against a scripted player, and against itself: from the second selection on, each bot reads
  // the towers its opponent built.
  for (const char* bots : {"1", "both"}) {
    // No tick limit is given, so the match must reach its own end for the ExitOk below.
    const Result result = RunBattle({"verify", "--bot", bots, "--counts"});
    EXPECT_EQ(result.Status, ExitOk) << bots << ": " << result.Err;
    // The text starts after the number of ticks, so the length of the match is not pinned.
    EXPECT_NE(result.Out.find(" ticks agree: local, two peers, restored\n"), std::string::npos) << bots << ": " << result.Out;
    // The bot built, and picked a modifier at each selection, without a command of its own.
    EXPECT_NE(result.Out.find("EventTowerBuilt "), std::string::npos) << bots << ": " << result.Out;
    EXPECT_NE(result.Out.find("EventOnWaveModifierSelected "), std::string::npos) << bots << ": " << result.Out;
    EXPECT_NE(result.Out.find("player 1: 0 accepted, 0 refused"), std::string::npos) << bots << ": " << result.Out;
  }
}

TEST(BattleCommandWithBots, ThePlayersReportOnlyNamesABotWhenOneIsAsked) {
  const Result plain = RunBattle({"play"});
  const Result bot = RunBattle({"play", "--bot", "0"});
  EXPECT_EQ(plain.Status, ExitOk);
  // The value 0 means no bot, so asking for it must leave the report the same to the last byte.
  EXPECT_EQ(bot.Out, plain.Out);
  EXPECT_EQ(plain.Out.find("bot"), std::string::npos) << plain.Out;
}

TEST(BattleCommandWithBots, AScriptCommandForABotIsRefused) {
  const std::string path = WriteFile(
      "bot-script.json",
      R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 3, "player": 1, "command": "UseEmote", "EmoteIndex": 1}])");
  // With player 1 as the bot, player 0's PlayerReady is still allowed, so the message must not
  // mention player 0.
  const Result one = RunBattle({"play", "--bot", "1", "--script", path});
  EXPECT_EQ(one.Status, ExitBadInput);
  EXPECT_EQ(one.Out, "");
  EXPECT_NE(one.Err.find("player 1 is a bot and takes no commands"), std::string::npos) << one.Err;
  EXPECT_EQ(one.Err.find("player 0 is a bot"), std::string::npos) << one.Err;
  // Now the script's first entry, for player 0, falls to a bot as well.
  const Result both = RunBattle({"play", "--bot", "both", "--script", path});
  EXPECT_EQ(both.Status, ExitBadInput);
  EXPECT_NE(both.Err.find("player 0 is a bot and takes no commands"), std::string::npos) << both.Err;
}

TEST(BattleCommandWithBots, BadBotOptionsNameTheirForms) {
  const Result bot = RunBattle({"play", "--bot", "2"});
  EXPECT_EQ(bot.Status, ExitBadInput);
  EXPECT_EQ(bot.Err.rfind("battle: --bot takes 0 (no bot), 1 (player 1) or both, not '2'\n", 0), 0u) << bot.Err;
  // Difficulty names are matched by case: "Hard" is accepted in a test above, "hard" is not.
  const Result difficulty = RunBattle({"play", "--difficulty", "hard"});
  EXPECT_EQ(difficulty.Status, ExitBadInput);
  EXPECT_EQ(difficulty.Err.rfind("battle: --difficulty takes one of Normal, Easy, PT, VeryPT, Hard, KPO, VeryKPO, "
                                 "FirstMatches, not 'hard'\n",
                                 0),
            0u)
      << difficulty.Err;
}

TEST(BattleCommandWithBots, TheDefaultScriptReadiesOnlyThePlayersTheBotDoesNotPlay) {
  // Each pair gives which players are bots and which players the script must ready. The three
  // pairs match what --bot can ask for: none, player 1, or both.
  const std::vector<std::pair<std::array<bool, 2>, std::vector<std::int32_t>>> cases = {
      {{false, false}, {0, 1}}, {{false, true}, {0}}, {{true, true}, {}}};
  for (const auto& [bots, ready] : cases) {
    std::vector<std::int32_t> players;
    for (const auto& entry : DefaultScript(bots).Entries) players.push_back(entry.Player);
    // The vectors are compared in order and length, so a second entry for the same player would
    // fail too. With two bots the script has no entries.
    EXPECT_EQ(players, ready);
  }
}

}  // namespace
}  // namespace battle
