// The sample stage with a barrack for each player whose soldiers the players drag, and taps: the
// script `battle play --script tools/battle/scripts/sample-barrack.json` and scripts/test play.
// Each drag and tap is accepted or refused as its checks say, and the match verifies on every tick.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/authoring/ContentLoader.h"
#include "simulation/match/GeneratedRecords.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"
#include "tests/tools/battle/SampleMatch.h"

namespace battle {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

constexpr std::int32_t Ticks = 1300;

using testing::Content;
using testing::Sample;

MatchInputs BarrackScript() { return testing::ScriptInputs("sample-barrack.json"); }

int Lines(const LocalRun& run, const std::string& text) {
  int count = 0;
  for (const TickLogLine& line : run.Lines) count += line.Text == text ? 1 : 0;
  return count;
}

TEST(SelectionMatch, TheBarrackScriptsDragsAndTapsAreJudgedByTheirChecks) {
  // The squad of each player's soldier, and its rally point, after the first drags.
  FixedVector2 rally0{};
  FixedVector2 rally1{};
  LocalOptions options;
  options.JudgeCommands = true;
  options.Hook = [&](const std::string&, sim::Frame& frame, bool) {
    if (frame.Number() != 901) return;
    auto& store = frame.Entities();
    for (const auto& [soldier, out] : {std::pair{EntityHandle{48, 1}, &rally0}, std::pair{EntityHandle{53, 1}, &rally1}}) {
      const auto* unit = store.TryGet<sim::Unit>(soldier);
      ASSERT_NE(unit, nullptr) << "the script's soldier handles no longer name the barracks' first soldiers";
      *out = store.Get<sim::Squad>(unit->Squad).IdlePosition;
    }
  };
  const LocalRun run = PlayLocal(Sample(), Content(), BarrackScript(), Ticks, {}, options);
  struct Expected {
    std::int32_t Tick;
    std::int32_t Player;
    bool Accepted;
  };
  const Expected expected[] = {
      {1, 0, true},      {1, 1, true},      {674, 0, true},    {674, 1, true},
      {900, 0, true},    {900, 1, true},    // each drags its own soldier's squad onto its path
      {960, 0, true},    // out of the leash: only the soldier's tile changes
      {1000, 0, false},  // the other player's soldier
      {1020, 1, false},  // a tile off the board
      {1100, 0, false},  // a tower cannot be tapped
      {1100, 1, false},  // nor the other player's soldier
      {1200, 0, false},  // a handle of no live entity
  };
  ASSERT_EQ(run.Commands.size(), std::size(expected));
  for (std::size_t i = 0; i < run.Commands.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(expected[i].Tick) + " player " + std::to_string(expected[i].Player));
    EXPECT_EQ(run.Commands[i].Tick, expected[i].Tick);
    EXPECT_EQ(run.Commands[i].Player, expected[i].Player);
    EXPECT_EQ(run.Commands[i].Accepted, expected[i].Accepted);
  }
  const FixedVector2 drop{FixedPoint::FromRatio(-3, 4), FixedPoint::FromRatio(-3, 2)};
  EXPECT_EQ(rally0, drop);
  EXPECT_EQ(rally1, (FixedVector2{drop.X, -drop.Y}));
  EXPECT_EQ(Lines(run, "Trying to move barrack soldier (or unit) outside its range"), 1);
  EXPECT_EQ(Lines(run, "INVALID COMMAND - Dragged entity that the player does not own."), 1);
  EXPECT_EQ(Lines(run, "INVALID COMMAND - Dragged to a tile outside the board. Tile: 70000"), 1);
  EXPECT_EQ(Lines(run, "INVALID COMMAND - Tapped entity that can't be tapped."), 2);
  EXPECT_EQ(Lines(run, "INVALID COMMAND - Tapped entity is invalid."), 1);
}

TEST(SelectionMatch, TheBarrackScriptVerifiesOnEveryTick) {
  const StageSetup setup = Sample();
  const VerifyRun run = Verify(setup, Content(), BarrackScript(), Ticks);
  EXPECT_EQ(run.Local.Ticks, Ticks);
  EXPECT_FALSE(run.FirstDifference.has_value()) << VerifyReport(setup, run);
}

}  // namespace
}  // namespace battle
