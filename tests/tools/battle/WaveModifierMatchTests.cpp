// A scripted match on the sample stage whose players pick wave modifiers: every way of playing it
// agrees on every tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/Frame.h"
#include "tools/battle/MatchRunner.h"

namespace battle {
namespace {

using sim::EGameplayState;

const lockstep::AssetDatabase& SampleContent() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(content.Ok()) << content.Errors.front();
  return content.Assets;
}

struct Pick {
  std::int32_t Tick;
  std::int32_t Player;
  std::int32_t ModifierId;
};

std::string ScriptText(const std::vector<Pick>& picks) {
  std::string text = R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 1, "player": 1, "command": "PlayerReady"})";
  for (const Pick& pick : picks) {
    text += R"(, {"tick": )" + std::to_string(pick.Tick) + R"(, "player": )" + std::to_string(pick.Player) +
            R"(, "command": "SelectWaveModifier", "ModifierId": )" + std::to_string(pick.ModifierId) + "}";
  }
  return text + "]";
}

MatchInputs Inputs(const std::vector<Pick>& picks) {
  auto script = ParseScript(ScriptText(picks), "picks.json", SampleContent());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// The first tick of each wave-modifier selection of a local run.
std::vector<std::int32_t> SelectionStarts(const StageSetup& setup, const std::vector<Pick>& picks) {
  std::vector<std::int32_t> starts;
  EGameplayState previous = EGameplayState::WaitingForPlayers;
  (void)PlayLocal(setup, SampleContent(), Inputs(picks), 20'000, [&](std::int32_t tick, const MatchOutcome& outcome) {
    if (outcome.State == EGameplayState::WaveModifierSelection && previous != EGameplayState::WaveModifierSelection) {
      starts.push_back(tick);
    }
    previous = outcome.State;
  });
  return starts;
}

TEST(WaveModifierMatch, AMatchWithPicksVerifiesOnEveryTick) {
  StageSetup setup;
  ASSERT_EQ(ResolveStage(SampleContent(), "sample", 5, setup), "");

  // Each selection is found with the picks of the ones before it: player 0 picks an option
  // (another each time), player 1 sends an id past the offer in the first selection (which takes
  // the time-out option), names one in the second and lets the time run out in the third.
  std::vector<Pick> picks;
  for (std::size_t selection = 0; selection < 3; ++selection) {
    const std::vector<std::int32_t> starts = SelectionStarts(setup, picks);
    ASSERT_GT(starts.size(), selection) << "selection " << selection + 1 << " never began";
    const std::int32_t start = starts[selection];
    picks.push_back({start + 30, 0, static_cast<std::int32_t>(selection)});
    if (selection == 0) picks.push_back({start + 45, 1, 7});
    if (selection == 1) picks.push_back({start + 20, 1, 2});
  }

  const VerifyRun run = Verify(setup, SampleContent(), Inputs(picks), 20'000);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  EXPECT_TRUE(run.Restored.at(0).Error.empty()) << run.Restored.at(0).Error;
  EXPECT_TRUE(run.Local.Outcome.Ended()) << "the match did not end";
  // Every pick was taken; the id past the offer is not an error.
  std::vector<std::string> errors;
  for (const LoggedLine& line : run.Local.Log) {
    if (line.Severity == lockstep::LogSeverity::Error) errors.push_back(line.Text);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();

  // The picks change the match from the first one's tick on, and not before.
  const LocalRun unpicked = PlayLocal(setup, SampleContent(), Inputs({}), 20'000);
  const auto first = static_cast<std::size_t>(picks.front().Tick);
  ASSERT_GT(unpicked.Checksums.size(), first);
  ASSERT_GT(run.Local.Checksums.size(), first);
  EXPECT_EQ(unpicked.Checksums[first - 2], run.Local.Checksums[first - 2]);
  EXPECT_NE(unpicked.Checksums[first - 1], run.Local.Checksums[first - 1]) << "tick " << first;
}

}  // namespace
}  // namespace battle

namespace battle {
namespace {

// The first offer that holds the buff wave modifier, for either player: its tick, player and the
// option's id. The hook reads every verified frame of a local run.
struct Offer {
  std::int32_t Tick = -1;
  std::int32_t Player = -1;
  std::int32_t Id = -1;
};

Offer FirstBuffOffer(const StageSetup& setup) {
  const lockstep::AssetId buff = sim::authoring::AssetIdOfName("modifiers/buff");
  Offer offer;
  LocalOptions options;
  options.Hook = [&](const std::string&, sim::Frame& frame, bool verified) {
    if (!verified || offer.Tick >= 0) return;
    frame.Entities().ForEach<sim::WaveModifierManager>([&](lockstep::EntityHandle entity, sim::WaveModifierManager& manager) {
      lockstep::FrameList<sim::WaveModifierInfo> list;
      if (offer.Tick >= 0 || !manager.CurrentWaveModifierOptions.WaitingSelection ||
          !frame.Heap().TryResolve(manager.CurrentWaveModifierOptions.List, list)) {
        return;
      }
      for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (list[i].Settings.Id != buff) continue;
        const auto* player = frame.Entities().TryGet<sim::Player>(entity);
        offer = {frame.Number(), player != nullptr ? player->PlayerRef.Index() : -1, list[i].Id};
        return;
      }
    });
  };
  (void)PlayLocal(setup, SampleContent(), Inputs({}), 20'000, {}, options);
  return offer;
}

// The buff wave modifier carries a modifier effect: picked, it puts its modifier on the picking
// player's units, and the match still agrees three ways on every tick.
TEST(WaveModifierMatch, APickedBuffModifierPutsItsModifierOnUnitsAndVerifies) {
  std::int32_t seed = 1;
  StageSetup setup;
  Offer offer;
  for (; seed <= 20 && offer.Tick < 0; ++seed) {
    ASSERT_EQ(ResolveStage(SampleContent(), "sample", seed, setup), "");
    offer = FirstBuffOffer(setup);
  }
  ASSERT_GE(offer.Tick, 0) << "no seed up to 20 offers the buff modifier";
  ASSERT_GE(offer.Player, 0);

  const std::vector<Pick> picks{{offer.Tick + 10, offer.Player, offer.Id}};
  std::int32_t buffed = 0;
  LocalOptions options;
  options.Hook = [&](const std::string&, sim::Frame& frame, bool verified) {
    if (!verified) return;
    frame.Entities().ForEach<sim::Buff>([&](lockstep::EntityHandle, sim::Buff& buff) {
      if (buff.Id.Equals(sim::Utf8String24::FromString("buff-damage"))) ++buffed;
    });
  };
  const LocalRun local = PlayLocal(setup, SampleContent(), Inputs(picks), 20'000, {}, options);
  EXPECT_GT(buffed, 0) << "no unit carried the buff's modifier (seed " << seed - 1 << ")";

  const VerifyRun run = Verify(setup, SampleContent(), Inputs(picks), 20'000);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  EXPECT_EQ(run.Local.Checksums, local.Checksums);
}

}  // namespace
}  // namespace battle
