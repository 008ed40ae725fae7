// The sample stage with an archer tower built early by each player: the towers shoot the creeps on
// their board, the match verifies on every tick (two peers, restored), and each player loses fewer
// lives than in the same match without towers.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"
#include "tests/tools/battle/SampleMatch.h"

namespace battle {
namespace {

using lockstep::EntityHandle;

constexpr std::int32_t MaxTicks = 20'000;

using testing::Content;
using testing::Sample;

std::string ReadyText() {
  return R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 1, "player": 1, "command": "PlayerReady"})";
}

MatchInputs Inputs(const std::string& extra) {
  auto script = ParseScript(ReadyText() + extra + "]", "defence.json", Content());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// Each player's holder 0 as the frame has it on `tick`.
std::array<EntityHandle, 2> Holders(const StageSetup& setup, std::int32_t tick) {
  sim::SimulationContext context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &Content());
  RunnerGame game(context, *setup.Map);
  auto frame = game.CreateFrame();
  const MatchInputs inputs = Inputs("");
  while (frame->Number() < tick) {
    const std::int32_t next = frame->Number() + 1;
    const auto tickInputs = inputs.TickInputs(next);
    game.Step(*frame, tickInputs, true);
    context.Events().Dispatch(next, [](std::int32_t, const lockstep::SimulationEvent&) {});
  }
  std::array<EntityHandle, 2> holders{};
  frame->Entities().ForEach<sim::TowerHolder>([&](EntityHandle entity, sim::TowerHolder& holder) {
    const auto* owner = frame->Entities().TryGet<sim::Owner>(entity);
    if (owner == nullptr || holder.HolderIndex != 0) return;
    const int player = owner->Player.Index();
    if (player == 0 || player == 1) holders[static_cast<std::size_t>(player)] = entity;
  });
  return holders;
}

// The first tick of the Match state.
std::int32_t MatchStart(const StageSetup& setup) {
  std::int32_t start = 0;
  (void)PlayLocal(setup, Content(), Inputs(""), MaxTicks, [&](std::int32_t tick, const MatchOutcome& outcome) {
    if (start == 0 && outcome.State == sim::EGameplayState::Match) start = tick;
  });
  return start;
}

std::string BuyArchers(std::int32_t tick, const std::array<EntityHandle, 2>& holders) {
  std::string orders;
  for (std::int32_t player = 0; player < 2; ++player) {
    const EntityHandle holder = holders[static_cast<std::size_t>(player)];
    orders += R"(, {"tick": )" + std::to_string(tick) + R"(, "player": )" + std::to_string(player) +
              R"(, "command": "BuyTower", "Holder": {"index": )" + std::to_string(holder.Index) + R"(, "version": )" +
              std::to_string(holder.Version) + R"(}, "Tower": "towers/archer"})";
  }
  return orders;
}

TEST(DefenceMatch, TowersBuiltEarlyKillCreepsVerifyAndSaveLives) {
  const StageSetup setup = Sample();
  const std::int32_t start = MatchStart(setup);
  ASSERT_GT(start, 0) << "the match never began";
  const std::int32_t buy = start + 10;
  const std::array<EntityHandle, 2> holders = Holders(setup, buy - 1);
  ASSERT_TRUE(holders[0].IsValid() && holders[1].IsValid());

  const LocalRun without = PlayLocal(setup, Content(), Inputs(""), MaxTicks);
  const VerifyRun with = Verify(setup, Content(), Inputs(BuyArchers(buy, holders)), MaxTicks);
  ASSERT_TRUE(with.Local.Outcome.Ended());
  ASSERT_TRUE(without.Outcome.Ended());
  EXPECT_FALSE(with.FirstDifference.has_value()) << VerifyReport(setup, with);

  for (std::size_t player = 0; player < 2; ++player) {
    EXPECT_EQ(without.Kills[player], 0) << "nothing kills creeps without towers";
    EXPECT_GT(with.Local.Kills[player], 0) << "player " << player << "'s tower killed nothing";
    EXPECT_LT(with.Local.Escaped[player], without.Escaped[player]) << "player " << player;
    EXPECT_GT(with.Local.Outcome.Lives[player], without.Outcome.Lives[player]) << "player " << player;
  }
  const std::string report = PlayReport(setup, with.Local);
  EXPECT_NE(report.find("kills     player 0: " + std::to_string(with.Local.Kills[0]) + " killed"), std::string::npos)
      << report;
}

// The script `battle play --script` and scripts/test use names the holders by handle: it must still
// name each player's holder 1 of the sample map, where it builds a barrack.
TEST(DefenceMatch, TheSampleTowersScriptBuildsBothPlayersTowers) {
  const LocalRun run = PlayLocal(Sample(), Content(), testing::SampleTowersScript(), MaxTicks);
  EXPECT_GT(run.Kills[0], 0);
  EXPECT_GT(run.Kills[1], 0) << "a holder handle of the script no longer names player 1's holder 1";
}

}  // namespace
}  // namespace battle
