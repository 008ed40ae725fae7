// Matches that once stalled, played to their end: each case names the stage, seed, script and bots
// of a run that did not end within the tick limit (or, where the bot's deck changed what a seed
// draws, a seed that still draws the held guardian).

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "simulation/match/GeneratedRecords.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

constexpr std::int32_t MaxTicks = 20000;

struct StalledRun {
  const char* Stage;
  std::int32_t Seed;
  const char* Script;  // a script of tools/battle/scripts/, or null for the default one
  std::array<bool, 2> Bots;
  // The stage randomizer drew the guardian, a footman its randomizer entity holds in place.
  bool HeldBlocker;
};

std::string CaseName(const ::testing::TestParamInfo<StalledRun>& info) {
  const StalledRun& run = info.param;
  std::string name = std::string(run.Stage) + "Seed" + (run.Seed < 0 ? "Minus" : "") + std::to_string(run.Seed < 0 ? -run.Seed : run.Seed);
  if (run.Script != nullptr) {
    for (const char* c = run.Script; *c != '\0' && *c != '.'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  if (run.Bots[0]) return name + "BotBoth";
  if (run.Bots[1]) return name + "Bot1";
  return name;
}

class EveryMatchEnds : public ::testing::TestWithParam<StalledRun> {};

TEST_P(EveryMatchEnds, WithinTheTickLimit) {
  const StalledRun& run = GetParam();
  StageSetup setup;
  ASSERT_EQ(ResolveStage(testing::Content(), run.Stage, run.Seed, setup), "");
  SetBots(setup, run.Bots, sim::EBotDifficulty::Normal);
  const MatchInputs inputs = run.Script != nullptr ? testing::ScriptInputs(run.Script) : MatchInputs(DefaultScript(run.Bots));
  bool held = false;
  LocalOptions options;
  options.EveryChecksum = false;
  options.Hook = [&](const std::string&, sim::Frame& frame, bool verified) {
    if (!verified || held) return;
    frame.Entities().ForEach<sim::Block>([&](lockstep::EntityHandle entity, sim::Block&) {
      const sim::Parent* link = frame.Entities().TryGet<sim::Parent>(entity);
      held = held || (link != nullptr && link->HoldsChild(frame, entity));
    });
  };
  const LocalRun played = PlayLocal(setup, testing::Content(), inputs, MaxTicks, {}, options);
  EXPECT_TRUE(played.Outcome.Ended()) << UnfinishedMessage(played);
  EXPECT_FALSE(played.ReachedLimit);
  EXPECT_EQ(held, run.HeldBlocker) << "the case no longer plays what made it stall";
}

constexpr std::array<bool, 2> NoBot{};

INSTANTIATE_TEST_SUITE_P(
    StalledRuns, EveryMatchEnds,
    ::testing::Values(StalledRun{"sample", 10, nullptr, NoBot, true}, StalledRun{"sample", 0, nullptr, NoBot, true},
                      StalledRun{"sample", -1, nullptr, NoBot, true}, StalledRun{"sample", 23, nullptr, NoBot, true},
                      StalledRun{"sample", 30, nullptr, NoBot, true}, StalledRun{"sample", 47, nullptr, NoBot, true},
                      StalledRun{"sample", 59, nullptr, NoBot, true},
                      StalledRun{"sample", -2, "sample-attacks.json", NoBot, true},
                      StalledRun{"sample", 36, "sample-towers.json", NoBot, true},
                      StalledRun{"sample", 10, "sample-barrack.json", NoBot, true},
                      StalledRun{"sample", 15, nullptr, {false, true}, true},
                      StalledRun{"sample", 46, "sample-bot-emotes.json", {false, true}, true},
                      StalledRun{"sample", 154, nullptr, {true, true}, true}),
    CaseName);

}  // namespace
}  // namespace battle
