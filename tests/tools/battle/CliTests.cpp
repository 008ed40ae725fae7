#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/battle/Cli.h"

namespace battle {
namespace {

struct Result {
  int Status;
  std::string Out;
  std::string Err;
};

Result RunBattle(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  CommandLineEnvironment environment;
  environment.DefaultContentDir = BATTLE_CONTENT_DIR;
  const int status = RunCommandLine(args, environment, out, err);
  return {status, out.str(), err.str()};
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

struct RefusedCase {
  std::vector<std::string> args;
  std::string message;
};

TEST(BattleCommand, InputItCannotPlayIsRefusedWithAMessageAndStatus2) {
  const std::string badScript =
      WriteFile("bad-script.json", R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 2, "player": 5, "command": "PlayerReady"}])");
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
    const std::string invocation = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(result.Status, ExitBadInput) << invocation;
    EXPECT_EQ(result.Err.rfind(c.message, 0), 0u) << invocation << ": got " << result.Err;
    EXPECT_EQ(result.Out, "") << invocation;
  }
}

TEST(BattleCommand, AMatchCutShortByTheTickLimitReportsAndExitsWithStatus3) {
  const Result result = RunBattle({"play", "--stage", "onslaught", "--seed", "9", "--max-ticks", "50"});
  EXPECT_EQ(result.Status, ExitUnfinished);
  EXPECT_EQ(result.Out.rfind("stage     onslaught, seed 9, onslaught\nwinner    none, the match did not end\n", 0), 0u)
      << result.Out;
  EXPECT_NE(result.Out.find("ticks     50\n"), std::string::npos) << result.Out;
  EXPECT_NE(result.Err.find("battle: the match did not end within 50 ticks"), std::string::npos) << result.Err;
}

TEST(BattleCommand, VerifyComparesEveryTickPlayedEvenWhenTheMatchIsCutShort) {
  const Result result = RunBattle({"verify", "--max-ticks", "50"});
  EXPECT_EQ(result.Status, ExitUnfinished) << result.Err;
  EXPECT_NE(result.Out.find("peers     peer 0: 1 rollbacks, "), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("restored  from the snapshot of tick 25\n"), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("verify    all 50 ticks agree: local, two peers, restored\n"), std::string::npos) << result.Out;
}

}  // namespace
}  // namespace battle
