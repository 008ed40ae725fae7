/*
 * Compares the text of the play and verify reports with expected lines. The run results are filled
 * in by hand, so no match is played and no content is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/battle/Report.h"

namespace battle {
namespace {

// A finished run with the given winner, where -1 stands for a draw. The two players get different
// numbers throughout, so swapping them in the report would show. There is one checksum per tick,
// three in all, while the match ended on tick 2: the report has to keep both numbers apart.
LocalRun EndedRun(std::int32_t winner) {
  LocalRun run;
  run.Checksums = {1, 2, 0xabc};
  run.Ticks = 3;
  run.EndTick = 2;
  run.Outcome.HasGameplay = true;
  run.Outcome.State = sim::EGameplayState::MatchEnd;
  run.Outcome.Winner = winner;
  run.Outcome.HasPlayer = {true, true};
  run.Outcome.Lives = {4, 9};
  run.Outcome.Gold = {120, 75};
  run.Kills = {6, 2};
  run.Escaped = {1, 7};
  run.Outcome.WavesPlayed = 3;
  run.Outcome.TotalWaves = 3;
  return run;
}

TEST(Report, ThePlayReportGivesTheWinnerBothPlayersTheirKillsTheWavesTicksAndLastChecksum) {
  StageSetup setup;
  setup.Stage = "sample";
  setup.Config.Seed = 4;
  // The whole text is compared, so line order and spacing count too. The last checksum, 0xabc, is
  // padded to sixteen hex digits.
  EXPECT_EQ(PlayReport(setup, EndedRun(1)),
            "stage     sample, seed 4\n"
            "winner    player 1\n"
            "player 0  4 lives, 120 gold\n"
            "player 1  9 lives, 75 gold\n"
            "kills     player 0: 6 killed, 1 escaped; player 1: 2 killed, 7 escaped\n"
            "waves     3 of 3\n"
            "ticks     3 (ended on tick 2)\n"
            "checksum  0000000000000abc\n");
  EXPECT_NE(PlayReport(setup, EndedRun(-1)).find("winner    draw\n"), std::string::npos);
}

TEST(Report, TheVerifyReportNamesTheFirstTickThatDiffersAndTheWayOfPlayingIt) {
  StageSetup setup;
  setup.Stage = "sample";
  VerifyRun run;
  run.Local = EndedRun(0);
  run.Restored.resize(1);
  run.Restored[0].SnapshotTick = 1;
  // With false at the end both checksums are printed; with true, as further down, the other run
  // has none for that tick and the 0 given in its place must not appear.
  run.FirstDifference = Difference{2, "two peers, peer 1", 0x12, 0x34, false};
  EXPECT_NE(VerifyReport(setup, run).find("verify    tick 2 differs: local 0000000000000012, two peers, peer 1 0000000000000034\n"),
            std::string::npos);
  run.FirstDifference = Difference{3, "restored from tick 1", 0x12, 0, true};
  run.Restored[0].Error = "the snapshot does not restore: overrun";
  const std::string report = VerifyReport(setup, run);
  EXPECT_NE(report.find("restored  the snapshot does not restore: overrun\n"), std::string::npos) << report;
  EXPECT_NE(report.find("verify    tick 3 differs: restored from tick 1 has no checksum for it\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace battle
