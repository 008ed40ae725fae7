#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ScriptedMatch.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchGame.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Commands.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/PlayerData.h"

namespace {

using lockstep::SessionRunnerBase;

// A local session of the sample stage on the client's runner, whose start plays the stage scene's
// part: both players' data and ready commands with the first input.
class ScriptedMatchTest : public ::testing::Test {
 protected:
  ScriptedMatchTest() {
    client::SimulationAssets::Set(&battle::testing::Content());
    client::GameplayInfo::Current() = std::make_shared<client::GameplayInfo>();
    client::GameplayInfo::Current()->MatchId = "match-7";
    SessionRunnerBase::OnGameStarted(this, [](SessionRunnerBase& runner) {
      for (std::int32_t player = 0; player < 2; ++player) {
        runner.SendPlayerData(player, battle::PlayerDataBytes(battle::DefaultPlayerData(player)));
        runner.SendCommand(player, client::CommandBytes(sim::PlayerReadyCommand{}));
      }
    });
  }
  ~ScriptedMatchTest() override {
    SessionRunnerBase::Unsubscribe(this);
    SessionRunnerBase::ShutdownAll();
    SessionRunnerBase::DestroyShutDown();
    client::GameplayInfo::Current().reset();
    client::SimulationAssets::Set(nullptr);
  }

  static client::MatchRunner& Start(const battle::StageSetup& setup, std::int32_t inputDelay) {
    client::MatchRunner::StartParameters parameters;
    parameters.Mode = lockstep::GameMode::Local;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(setup.Config);
    parameters.SessionConfig.InputDelay = inputDelay;
    parameters.PlayerCount = parameters.LocalPlayerCount = 2;
    return client::MatchRunner::Start(parameters, "local", client::MatchGame::Factory(60));
  }

  static battle::Script Parse(const std::string& text) {
    auto parsed = battle::ParseScript(text, "script", battle::testing::Content());
    EXPECT_TRUE(parsed.Ok()) << (parsed.Errors.empty() ? "" : parsed.Errors.front());
    return std::move(parsed.Parsed);
  }
};

// The client plays slot 0 of sample-towers.json: its barrack goes out on tick 674 and player 1's
// does not. The battle runner playing the same inputs (both ready on tick 1, player 0's barrack
// alone) must verify the same checksum on every tick, end on the same tick with the same winner and
// lives.
TEST_F(ScriptedMatchTest, TheSlotsEntriesGoOutOnTheirTicksAsTheBattleRunnerFeedsThemAndTheEndIsReadVerified) {
  const battle::StageSetup setup = battle::testing::Sample();
  client::ScriptedMatch scripted(Parse(battle::testing::ScriptText("sample-towers.json")));
  client::MatchRunner& runner = Start(setup, 0);
  for (int second = 0; second < 400 && scripted.EndTick() == 0; ++second) runner.StepSeconds(1.0);
  ASSERT_NE(scripted.EndTick(), 0) << "the match ended";

  battle::Script alone = Parse(battle::testing::ScriptText("sample-towers.json"));
  std::erase_if(alone.Entries, [](const battle::ScriptEntry& e) { return e.Player == 1 && e.CommandName != "PlayerReady"; });
  const battle::LocalRun expected = battle::PlayLocal(setup, battle::testing::Content(), battle::MatchInputs(alone), 20000);
  ASSERT_GT(expected.EndTick, 674);

  EXPECT_EQ(scripted.EndTick(), expected.EndTick);
  const auto& checksums = scripted.Checksums();
  ASSERT_GE(checksums.size(), static_cast<std::size_t>(expected.EndTick));
  for (std::size_t i = 0; i < static_cast<std::size_t>(expected.EndTick); ++i) {
    ASSERT_EQ(checksums[i].first, static_cast<std::int32_t>(i + 1));
    ASSERT_EQ(checksums[i].second, expected.Checksums[i]) << "tick " << i + 1;
  }
  const nlohmann::json report = scripted.Report();
  EXPECT_EQ(report["matchId"], "match-7");
  EXPECT_EQ(report["slot"], 0);
  EXPECT_EQ(report["endTick"], expected.EndTick);
  EXPECT_EQ(report["winner"], expected.Outcome.Winner);
  EXPECT_EQ(report["lives"], (nlohmann::json{expected.Outcome.Lives[0], expected.Outcome.Lives[1]}));
  EXPECT_EQ(report["checksums"].size(), checksums.size());
  const auto bytes = sim::RuntimeConfig::ToByteArray(setup.Config);
  EXPECT_EQ(report["config"].get<std::string>().size(), bytes.size() * 2);
  EXPECT_TRUE(scripted.Late().empty());
}

// With an input delay the first step closes tick 1 + delay: an entry of an earlier tick is not
// sent (it would land on another tick than written), and no report exists before a match.
TEST_F(ScriptedMatchTest, AnEntryWhoseTickClosedBeforeTheStartIsLeftOutAndNamed) {
  client::ScriptedMatch scripted(Parse(R"([
    {"tick": 2, "player": 0, "command": "UseEmote", "EmoteIndex": 1},
    {"tick": 4, "player": 0, "command": "UseEmote", "EmoteIndex": 2}
  ])"));
  EXPECT_TRUE(scripted.Report().is_null());
  client::MatchRunner& runner = Start(battle::testing::Sample(), 3);
  runner.StepSeconds(0.5);
  ASSERT_EQ(scripted.Late().size(), 1u);
  EXPECT_NE(scripted.Late().front().find("\"tick\":2"), std::string::npos);
  EXPECT_EQ(scripted.Report()["checksums"].size(), 30u) << "every verified tick's";
}

}  // namespace
