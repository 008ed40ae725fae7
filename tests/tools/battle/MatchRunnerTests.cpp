#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/definitions/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

using sim::EGameplayState;
using sim::authoring::AssetIdOfName;

const lockstep::AssetDatabase& SampleContent() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(content.Ok()) << content.Errors.front();
  return content.Assets;
}

StageSetup Stage(const char* stage, std::int32_t seed = 1) {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(SampleContent(), stage, seed, setup), "") << stage;
  return setup;
}

TEST(MatchRunner, AStageIsPlayedOnItsMapWithTheEventItsTerrainIsListedFor) {
  const StageSetup sample = Stage("sample", 77);
  EXPECT_EQ(sample.Config.Map, AssetIdOfName("stages/sample/map"));
  EXPECT_EQ(sample.Config.GameplaySettings.Id, AssetIdOfName("settings/gameplay"));
  EXPECT_EQ(sample.Config.Seed, 77);
  EXPECT_EQ(sample.Config.InGameEventType, 0) << "the sample terrain is no event's";
  EXPECT_FALSE(sample.Settings->Waves.empty());

  const StageSetup onslaught = Stage("onslaught");
  EXPECT_EQ(onslaught.Config.Map, AssetIdOfName("stages/onslaught/map"));
  EXPECT_EQ(onslaught.Config.InGameEventType, static_cast<std::uint8_t>(sim::EInGameEvent::ONSLAUGHT));
}

TEST(MatchRunner, AStageTheContentCannotPlayIsRefusedWithTheReason) {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(SampleContent(), "moon", 1, setup), "no stage 'moon': the content has no map \"stages/moon/map\"");

  const auto bare = sim::authoring::LoadContentDocuments(
      {{"a.json", R"({"assets": [{"kind": "Map", "name": "stages/bare/map", "entities": []},
                                 {"kind": "StageSettings", "name": "stages/full/settings"},
                                 {"kind": "Map", "name": "stages/full/map", "UserAsset": "stages/full/settings",
                                  "entities": []}]})"}});
  ASSERT_TRUE(bare.Ok()) << bare.Errors.front();
  EXPECT_EQ(ResolveStage(bare.Assets, "bare", 1, setup), "stage 'bare': its map names no stage settings (UserAsset)");
  EXPECT_EQ(ResolveStage(bare.Assets, "full", 1, setup), "the content has no gameplay settings \"settings/gameplay\"");
}

struct DifferenceCase {
  const char* why;
  std::array<std::vector<std::uint64_t>, 2> peers;
  std::vector<std::uint64_t> restored;  // from the snapshot tick, 3
  std::int32_t tick;                    // 0: none
  std::string way;
  bool missing;
};

TEST(MatchRunner, TheComparisonNamesTheFirstTickAnyWayDisagreesOn) {
  LocalRun local;
  local.Checksums = {11, 12, 13, 14, 15, 16};
  local.Ticks = 6;
  const std::vector<std::uint64_t> same = local.Checksums;
  const DifferenceCase cases[] = {
      {"every way agrees", {{same, same}}, {13, 14, 15, 16}, 0, "", false},
      {"a peer from tick 4 on, the restored run later", {{same, {11, 12, 13, 99, 99, 99}}}, {13, 14, 98, 16}, 4,
       "two peers, peer 1", false},
      {"the restored run earlier than a peer", {{{11, 12, 13, 14, 15, 99}, same}}, {13, 97, 15, 16}, 4, "restored from tick 3", false},
      {"the restored frame itself", {{same, same}}, {96, 14, 15, 16}, 3, "restored from tick 3", false},
      {"a peer that stopped verifying", {{{11, 12, 13, 14}, same}}, {13, 14, 15, 16}, 5, "two peers, peer 0", true},
      {"a snapshot that did not restore", {{same, same}}, {}, 3, "restored from tick 3", true},
  };
  for (const auto& c : cases) {
    PeerRun peers;
    peers.Checksums = c.peers;
    RestoredRun restored;
    restored.SnapshotTick = 3;
    restored.Checksums = c.restored;
    const auto difference = FirstDifference(local, peers, restored);
    if (c.tick == 0) {
      EXPECT_FALSE(difference.has_value()) << c.why;
      continue;
    }
    ASSERT_TRUE(difference.has_value()) << c.why;
    EXPECT_EQ(difference->Tick, c.tick) << c.why;
    EXPECT_EQ(difference->Way, c.way) << c.why;
    EXPECT_EQ(difference->Missing, c.missing) << c.why;
    EXPECT_EQ(difference->Expected, local.Checksums[static_cast<std::size_t>(c.tick - 1)]) << c.why;
  }
}

TEST(MatchRunner, AMatchThatDoesNotEndStopsAtTheTickLimit) {
  const LocalRun run = PlayLocal(Stage("sample"), SampleContent(), MatchInputs(DefaultScript()), 50);
  EXPECT_TRUE(run.ReachedLimit);
  EXPECT_EQ(run.Ticks, 50);
  EXPECT_EQ(run.EndTick, 0);
  EXPECT_EQ(run.Checksums.size(), 50u);
  EXPECT_NE(UnfinishedMessage(run).find("did not end within 50 ticks"), std::string::npos);
}

// Player 1 gets ready on tick 300, after the snapshot of a 400-tick run: the peers must roll back a
// command that changes the state, and the restored frame must apply it on the same tick.
TEST(MatchRunner, ALateCommandTakesEffectOnItsTickInEveryWayOfPlaying) {
  const StageSetup setup = Stage("sample");
  auto script = ParseScript(R"([{"tick": 1, "player": 0, "command": "PlayerReady"},
                                {"tick": 300, "player": 1, "command": "PlayerReady"}])",
                            "late.json", SampleContent());
  ASSERT_TRUE(script.Ok()) << script.Errors.front();
  std::vector<MatchOutcome> outcomes;
  const VerifyRun run = Verify(setup, SampleContent(), MatchInputs(script.Parsed), 400,
                               [&](std::int32_t, const MatchOutcome& outcome) { outcomes.push_back(outcome); });
  ASSERT_EQ(run.Local.Ticks, 400);
  EXPECT_EQ(run.Restored.SnapshotTick, 200);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GT(run.Peers.Rollbacks[0], 0);
  EXPECT_GT(run.Peers.ResimulatedTicks[0], 0);
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  ASSERT_EQ(outcomes.size(), 400u);
  ASSERT_TRUE(outcomes.back().HasGameplay) << "no match rules ran";
  EXPECT_EQ(outcomes[298].State, EGameplayState::WaitingForPlayers) << "tick 299";
  EXPECT_EQ(outcomes[299].State, EGameplayState::Warmup) << "tick 300";
}

// Every tick of a whole match agrees in the three ways, and the match plays out: warm-up, three
// waves whose creeps cost lives, and a result.
void VerifyWholeMatch(const char* stage) {
  const StageSetup setup = Stage(stage);
  const VerifyRun run = Verify(setup, SampleContent(), MatchInputs(DefaultScript()), 10'000);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GT(run.Peers.Rollbacks[0], 0) << "peer 0 predicted player 1's late inputs";
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  EXPECT_TRUE(run.Restored.Error.empty()) << run.Restored.Error;
  const MatchOutcome& outcome = run.Local.Outcome;
  ASSERT_TRUE(outcome.Ended()) << UnfinishedMessage(run.Local);
  EXPECT_EQ(outcome.TotalWaves, 3);
  EXPECT_EQ(outcome.WavesPlayed, 3);
  for (std::size_t player = 0; player < 2; ++player) {
    ASSERT_TRUE(outcome.HasPlayer[player]);
    EXPECT_LT(outcome.Lives[player], 20) << "player " << player << ": creeps reached the exit";
  }
  const std::int32_t winner = outcome.Lives[0] > outcome.Lives[1] ? 0 : outcome.Lives[1] > outcome.Lives[0] ? 1 : -1;
  EXPECT_EQ(outcome.Winner, winner);
}

TEST(MatchRunner, TheSampleMatchVerifiesOnEveryTick) { VerifyWholeMatch("sample"); }

TEST(MatchRunner, TheOnslaughtMatchVerifiesOnEveryTick) { VerifyWholeMatch("onslaught"); }

}  // namespace
}  // namespace battle
