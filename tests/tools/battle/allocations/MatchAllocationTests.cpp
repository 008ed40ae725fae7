// Heap allocations of warm ticks of the matches that run the rest of the game: the bot playing one
// or both players, and the scripts of tools/battle/scripts/ (towers, barracks, special attacks with
// their player data). Each is played locally and as two peers whose links delay both players'
// commands, so that the peers roll back whenever a human player's command arrives. Nothing is played
// before: what a session needs it makes in its own first ticks, and nothing is kept process-wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "bench/AllocationCounter.h"
#include "platform/lockstep/Log.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/match/SystemSetup.h"
#include "tests/tools/battle/allocations/WarmTicks.h"
#include "simulation/core/Commands.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/PlayerData.h"

namespace battle {
namespace {

constexpr std::int32_t WarmTick = 900;
constexpr std::int32_t LastCountedTick = 4000;
constexpr std::int32_t EmoteEvery = 30;
constexpr std::int32_t MaxTicks = 20000;

struct MatchCase {
  const char* Name;
  std::array<bool, 2> Bots{};
  const char* Script = nullptr;      // in tools/battle/scripts/, else the default script
  const char* PlayerData = nullptr;  // in tools/battle/scripts/
  bool Emotes = true;                // human players emote every half second
};
void PrintTo(const MatchCase& match, std::ostream* out) { *out << match.Name; }

// The case's script, with an emote every half second by each human player on ticks the script
// leaves free: commands to decode and, for a late peer, to roll back for.
Script CaseScript(const MatchCase& match) {
  Script script = DefaultScript(match.Bots);
  if (match.Script != nullptr) {
    auto parsed = ParseScript(testing::ScriptText(match.Script), match.Script, testing::Content());
    EXPECT_TRUE(parsed.Ok()) << parsed.Errors.front();
    script = std::move(parsed.Parsed);
  }
  std::set<std::pair<std::int32_t, std::int32_t>> taken;
  for (const auto& entry : script.Entries) taken.insert({entry.Tick, entry.Player});
  for (std::int32_t tick = EmoteEvery; match.Emotes && tick <= LastCountedTick + 600; tick += EmoteEvery) {
    for (std::int32_t player = 0; player < 2; ++player) {
      if (match.Bots[static_cast<std::size_t>(player)] || taken.contains({tick, player})) continue;
      auto emote = std::make_unique<sim::UseEmoteCommand>();
      emote->EmoteIndex = static_cast<std::uint8_t>(tick / EmoteEvery % 8);
      script.Entries.push_back({tick, player, "UseEmote", std::move(emote), "{\"command\":\"UseEmote\"}"});
    }
  }
  std::stable_sort(script.Entries.begin(), script.Entries.end(),
                   [](const ScriptEntry& a, const ScriptEntry& b) { return a.Tick < b.Tick; });
  return script;
}

MatchInputs CaseInputs(const MatchCase& match) {
  PlayerDataParseResult players;
  if (match.PlayerData != nullptr) {
    players = ParsePlayerData(testing::ScriptText(match.PlayerData), match.PlayerData, testing::Content());
    EXPECT_TRUE(players.Ok()) << players.Errors.front();
  }
  return MatchInputs(CaseScript(match), players.Players);
}

StageSetup CaseSetup(const MatchCase& match) {
  StageSetup setup = testing::Sample();
  SetBots(setup, match.Bots, sim::EBotDifficulty::Normal);
  return setup;
}

void ExpectNoneCounted(const testing::WarmCount& count) {
  ASSERT_TRUE(count.Counted);
  EXPECT_EQ(*count.Counted, 0u) << "allocations over ticks " << WarmTick << " to " << count.Reached << " ("
                                << static_cast<double>(*count.Counted) / (count.Reached - WarmTick) << " per tick)";
}

class MatchAllocations : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchAllocations, WarmLocalTicksAllocateNothing) {
  const MatchCase& match = GetParam();
  const MatchInputs inputs = CaseInputs(match);
  testing::WarmCount count;
  LocalOptions options;
  options.Hook = testing::CountWarmTicks("local", count, WarmTick);
  const LocalRun run = PlayLocal(CaseSetup(match), testing::Content(), inputs, MaxTicks, {}, options);
  ASSERT_GT(run.Ticks, LastCountedTick);
  ASSERT_TRUE(run.Outcome.Ended());
  EXPECT_EQ(count.Reached, run.Ticks) << "counted to the run's last tick";
  ExpectNoneCounted(count);
}

TEST_P(MatchAllocations, WarmPeerTicksAllocateNothingWhileRollingBack) {
  const MatchCase& match = GetParam();
  const MatchInputs inputs = CaseInputs(match);
  testing::WarmCount count;
  PeerOptions options;
  options.Hook = testing::CountWarmTicks("peer 0", count, WarmTick, LastCountedTick);
  LinkSettings link;
  link.Delay = {3, 3};
  link.Jitter = {5, 5};
  const PeerRun run = PlayPeers(CaseSetup(match), testing::Content(), inputs, LastCountedTick + 10, link, false, options);
  // Without an emoting human player nothing arrives late; otherwise the peer of a late player rolls
  // back.
  if ((!match.Bots[0] || !match.Bots[1]) && match.Emotes) {
    EXPECT_GT(run.Rollbacks[0] + run.Rollbacks[1], 100);
  }
  ASSERT_TRUE(run.PeerMismatches.empty());
  ExpectNoneCounted(count);
}

const MatchCase Matches[] = {
    {"BotPlaysPlayer1", {false, true}},
    {"BotPlaysBoth", {true, true}},
    // The benchmarks' bot match: the human player only gets ready, and the bot's wave modifiers
    // buff its holders late in the match.
    {"BotPlaysPlayer1Quietly", {false, true}, nullptr, nullptr, false},
    {"Towers", {}, "sample-towers.json"},
    {"Barrack", {}, "sample-barrack.json"},
    {"SpecialAttacks", {}, "sample-attacks.json", "sample-attack-players.json"},
};
INSTANTIATE_TEST_SUITE_P(Matches, MatchAllocations, ::testing::ValuesIn(Matches),
                         [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.Name); });

// The benchmarks' crowded board: 150 creeps spawned on each player's path once the match is under
// way, the bot playing player 1 or nobody, stepped on a frame copied mid-match (as a session's kept
// frames are made) for a second of warm ticks. The bot builds and upgrades meanwhile, which makes
// behaviours' frame-heap lists on the copy.
TEST(CrowdedMatchAllocations, ACopiedFrameStepsWarmTicksWithoutAllocating) {
  for (const bool withBot : {false, true}) {
    SCOPED_TRACE(withBot ? "the bot playing player 1" : "no bot");
    const std::array<bool, 2> bots = {false, withBot};
    StageSetup setup = testing::Sample();
    SetBots(setup, bots, sim::EBotDifficulty::Normal);
    const MatchInputs inputs(DefaultScript(bots));
    const sim::SimulationContext context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &testing::Content());
    RunnerGame game(context, *setup.Map);
    lockstep::LogCapture quiet;
    auto frame = game.CreateFrame();
    std::int32_t tick = 1;
    const auto step = [&](sim::Frame& stepped) {
      game.Step(stepped, inputs.TickInputs(tick), true);
      context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
      ++tick;
    };
    const auto inMatch = [&] {
      const sim::Gameplay* gameplay = sim::Gameplay::Instance(*frame);
      return gameplay != nullptr && gameplay->State == sim::EGameplayState::Match;
    };
    while (tick < 2000 && !inMatch()) step(*frame);
    ASSERT_TRUE(inMatch());
    sim::WaveManager* waves = sim::WaveManager::Instance(*frame);
    ASSERT_NE(waves, nullptr);
    const sim::AssetRefUnitSettings goblin{sim::authoring::AssetIdOfName("units/goblin")};
    for (int i = 0; i < 150; ++i) {
      (void)waves->SpawnUnit(*frame, sim::WavePathType::Path1, sim::WaveSubpathType::Random, goblin, sim::EWaveFlags{},
                             false, 1, sim::WaveCreepType::Default);
    }
    for (int i = 0; i < 120; ++i) step(*frame);
    sim::Frame copy(*frame);
    const auto start = bench::AllocationCount();
    for (int i = 0; i < 240; ++i) step(copy);
    EXPECT_EQ(bench::AllocationCount() - start, 0u) << "over the ticks to " << tick - 1;
    EXPECT_GE(copy.Entities().Count<sim::FollowPath>(), 300);
  }
}

}  // namespace
}  // namespace battle
