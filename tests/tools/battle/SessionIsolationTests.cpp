// Sessions in one process share nothing a step writes: two matches stepped tick by tick in turn,
// or at once on two threads, give each the checksums it gives alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/match/SystemSetup.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/PlayerData.h"

namespace battle {
namespace {

// Every run takes this many steps, so the checksum lists compared below have equal length.
constexpr std::int32_t Ticks = 3000;

// A bot against a bot, and the special attacks with their player data: between them every kind
// of search (towers, soldiers, abilities, area effects, buffs, bot planning).
struct MatchPlan {
  // A match started from a plan keeps a reference to its inputs, so the plan has to outlive that
  // match.
  StageSetup Setup;
  std::unique_ptr<MatchInputs> Inputs;
};

// The set-up and the script are both told that the two players are bots.
MatchPlan BotMatch() {
  MatchPlan plan{testing::Sample(), nullptr};
  SetBots(plan.Setup, {true, true}, sim::EBotDifficulty::Normal);
  plan.Inputs = std::make_unique<MatchInputs>(DefaultScript({true, true}));
  return plan;
}

MatchPlan AttacksMatch() {
  auto players = ParsePlayerData(testing::ScriptText("sample-attack-players.json"), "sample-attack-players.json", testing::Content());
  EXPECT_TRUE(players.Ok());
  auto script = ParseScript(testing::ScriptText("sample-attacks.json"), "sample-attacks.json", testing::Content());
  EXPECT_TRUE(script.Ok());
  return {testing::Sample(), std::make_unique<MatchInputs>(script.Parsed, players.Players)};
}

// A match that advances one tick per call, which lets the caller choose how the steps of several
// matches are mixed. It records the frame's checksum after each step.
class SteppedMatch {
 public:
  explicit SteppedMatch(const MatchPlan& plan)
      : inputs_(*plan.Inputs),
        context_(plan.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &testing::Content()),
        game_(context_, *plan.Setup.Map),
        frame_(game_.CreateFrame()) {}

  void Step() {
    // Counts up before stepping: the first call plays tick 1, and its checksum lands at index 0.
    ++tick_;
    game_.Step(*frame_, inputs_.TickInputs(tick_), true);
    context_.Events().Dispatch(tick_, [](std::int32_t, const lockstep::SimulationEvent&) {});
    Checksums.push_back(frame_->Checksum());
  }

  std::vector<std::uint64_t> Checksums;

 private:
  // Members are built in the order declared here: the game takes the context and the frame comes
  // from the game, so reordering these lines would use a member before it exists.
  const MatchInputs& inputs_;
  sim::SimulationContext context_;
  RunnerGame game_;
  std::unique_ptr<sim::Frame> frame_;
  std::int32_t tick_ = 0;
};

// Builds its own context, game and frame on each call, so it serves both as the baseline and as
// the body of each concurrent run.
std::vector<std::uint64_t> Alone(const MatchPlan& plan) {
  lockstep::LogCapture quiet;
  SteppedMatch match(plan);
  for (std::int32_t tick = 0; tick < Ticks; ++tick) match.Step();
  return match.Checksums;
}

TEST(SessionIsolation, InterleavedAndConcurrentMatchesEachGiveTheirOwnChecksums) {
  const MatchPlan plans[] = {BotMatch(), AttacksMatch()};
  const std::vector<std::uint64_t> alone[] = {Alone(plans[0]), Alone(plans[1])};
  // If the two baselines were equal, a match that took on the other's state could still pass the
  // comparisons below.
  ASSERT_NE(alone[0], alone[1]);

  {
    lockstep::LogCapture quiet;
    SteppedMatch first(plans[0]);
    SteppedMatch second(plans[1]);
    // Switching after every single tick means that anything one step left behind in shared storage
    // would meet the other match's very next step.
    for (std::int32_t tick = 0; tick < Ticks; ++tick) {
      first.Step();
      second.Step();
    }
    EXPECT_EQ(first.Checksums, alone[0]) << "stepped in turn with another match";
    EXPECT_EQ(second.Checksums, alone[1]) << "stepped in turn with another match";
  }

  // Each thread writes only its own element, and both are read after the join, so the array needs
  // no lock.
  std::vector<std::uint64_t> concurrent[2];
  {
    std::thread other([&] { concurrent[1] = Alone(plans[1]); });
    concurrent[0] = Alone(plans[0]);
    other.join();
  }
  EXPECT_EQ(concurrent[0], alone[0]) << "stepped beside another match on another thread";
  EXPECT_EQ(concurrent[1], alone[1]) << "stepped beside another match on another thread";
}

}  // namespace
}  // namespace battle
