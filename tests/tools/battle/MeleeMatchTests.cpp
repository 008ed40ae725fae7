// The sample stage with both players' barracks built by the sample-towers script: the soldiers walk
// to the rally point beside the path, hold the creeps that come by in melee and kill them, and the
// match verifies on every tick (two peers, restored).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/lockstep/FixedVector.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"
#include "tests/tools/battle/SampleMatch.h"

namespace battle {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

constexpr std::int32_t MaxTicks = 20'000;
// Ticks a creep must stay held near the rally point to count as stopped there.
constexpr std::int32_t HeldTicks = 60;

using testing::Content;
using testing::Sample;
using testing::SampleTowersScript;

MatchInputs Inputs() {
  auto script = ParseScript(R"([{"tick": 1, "player": 0, "command": "PlayerReady"},
                                {"tick": 1, "player": 1, "command": "PlayerReady"}])",
                            "ready.json", Content());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// Per player: the longest run of ticks one creep spent held (Blocked) within reach of a soldier's
// post, and how far the held creeps strayed from where they were first held.
struct Holding {
  std::array<std::int32_t, 2> LongestHeld{};
  std::array<FixedPoint, 2> FarthestDrift{};
  std::array<bool, 2> HasBarrack{};
};

Holding WatchHolding(const StageSetup& setup, const MatchInputs& inputs) {
  sim::SimulationContext context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &Content());
  RunnerGame game(context, *setup.Map);
  auto frame = game.CreateFrame();
  struct Held {
    std::int32_t Ticks = 0;
    FixedVector2 First;
  };
  std::map<std::uint64_t, Held> held;
  Holding result;
  for (std::int32_t tick = 1; tick <= MaxTicks; ++tick) {
    game.Step(*frame, inputs.TickInputs(tick), true);
    context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
    auto& store = frame->Entities();
    store.ForEach<sim::TowerBarrack>([&](EntityHandle tower, sim::TowerBarrack&) {
      const int player = store.Get<sim::Owner>(tower).Player.Index();
      if (player == 0 || player == 1) result.HasBarrack[static_cast<std::size_t>(player)] = true;
    });
    store.ForEach<sim::Block, sim::FollowPath>([&](EntityHandle creep, sim::Block& block, sim::FollowPath&) {
      const std::uint64_t key = (static_cast<std::uint64_t>(creep.Index) << 32) | creep.Version;
      const auto& p = store.Get<sim::VeyTransform>(creep).Position;
      const FixedVector2 at{p.X, p.Y};
      if (block.State != sim::BlockState::Blocked) {
        held.erase(key);
        return;
      }
      Held& h = held[key];
      if (h.Ticks++ == 0) h.First = at;
      const EntityHandle blocker = block.Target;
      const sim::Owner* owner = store.TryGet<sim::Owner>(blocker);
      if (owner == nullptr) return;
      const auto player = static_cast<std::size_t>(owner->Player.Index());
      if (player > 1) return;
      result.LongestHeld[player] = std::max(result.LongestHeld[player], h.Ticks);
      result.FarthestDrift[player] = std::max(result.FarthestDrift[player], lockstep::Distance(h.First, at));
    });
    const auto* gameplay = sim::rules::GameplayOf(*frame);
    if (gameplay != nullptr && (gameplay->State == sim::EGameplayState::MatchEnd || gameplay->State == sim::EGameplayState::Deactivate)) break;
  }
  return result;
}

TEST(MeleeMatch, BarrackSoldiersHoldCreepsAtTheRallyPointAndTheMatchVerifies) {
  const StageSetup setup = Sample();
  const MatchInputs inputs = SampleTowersScript();
  const Holding holding = WatchHolding(setup, inputs);
  for (std::size_t player = 0; player < 2; ++player) {
    ASSERT_TRUE(holding.HasBarrack[player]) << "the script built no barrack for player " << player;
    EXPECT_GE(holding.LongestHeld[player], HeldTicks) << "player " << player << "'s soldiers held no creep";
    // A held creep does not walk on: it stays where its blocker stopped it.
    EXPECT_LT(holding.FarthestDrift[player], FixedPoint::FromRatio(1, 100)) << "player " << player;
  }

  const LocalRun without = PlayLocal(setup, Content(), Inputs(), MaxTicks);
  const VerifyRun with = Verify(setup, Content(), inputs, MaxTicks);
  ASSERT_TRUE(with.Local.Outcome.Ended());
  EXPECT_FALSE(with.FirstDifference.has_value()) << VerifyReport(setup, with);
  for (std::size_t player = 0; player < 2; ++player) {
    EXPECT_GT(with.Local.Kills[player], 0) << "player " << player << "'s soldiers killed nothing";
    EXPECT_LT(with.Local.Escaped[player], without.Escaped[player]) << "player " << player;
  }
}

}  // namespace
}  // namespace battle
