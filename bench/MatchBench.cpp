// A whole sample match as `battle` plays it: locally as a client plays it (no checksum per tick)
// and recording every tick's checksum (ticks per second on one core, the worst tick), and as two peers in lock-step (the share of their time spent checksumming verified
// frames and rolling back). Both report the match's speed as a multiple of real time (60 ticks a
// second) and the heap allocations per tick once the match is under way: those of the second
// half's steps, over its ticks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/FrameMeasures.h"
#include "simulation/FrameDebugText.h"
#include "simulation/core/Commands.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"

namespace {

using battle::MatchInputs;
using battle::StageSetup;

constexpr std::int32_t MaxTicks = 20000;

struct Sample {
  sim::authoring::ContentLoadResult Content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  StageSetup Setup;
  Sample() { (void)battle::ResolveStage(Content.Assets, "sample", 1, Setup); }
};

const Sample& TheSample() {
  static const Sample sample;
  return sample;
}

// The heap allocations per tick once the match is under way: those of the steps from the match's
// middle tick to its last, over their ticks. The run's set-up and closing summary (the texts of
// its log lines) are not a tick's, and are not counted.
double AllocationsPerTickOfSecondHalf(const StageSetup& setup, const lockstep::AssetDatabase& assets,
                                      const MatchInputs& inputs, std::int32_t ticks,
                                      const battle::LocalOptions& options = {}) {
  const std::int32_t half = ticks / 2;
  std::optional<std::uint64_t> start;
  std::uint64_t counted = 0;
  std::int32_t reached = half;
  battle::LocalOptions counting = options;
  counting.Hook = [&, inner = options.Hook](const std::string& run, sim::Frame& frame, bool verified) {
    if (inner) inner(run, frame, verified);
    if (run != "local") return;
    if (frame.Number() == half && !start) start = bench::AllocationCount();
    if (!start) return;
    counted = bench::AllocationCount() - *start;
    reached = std::max(reached, frame.Number());
  };
  (void)battle::PlayLocal(setup, assets, inputs, ticks, {}, counting);
  return reached > half ? static_cast<double>(counted) / static_cast<double>(reached - half) : 0.0;
}

// Plays the match once per iteration; sets ticks_per_second, worst_tick_us (the slowest tick of a
// match, averaged over the matches played) and allocations_per_tick. The last run.
battle::LocalRun PlayLocalMatches(benchmark::State& state, const StageSetup& setup, const lockstep::AssetDatabase& assets,
                                  const MatchInputs& inputs, const battle::LocalOptions& options = {}) {
  std::int64_t ticks = 0;
  double worstSum = 0;
  battle::LocalRun run;
  for (auto _ : state) {
    run = battle::PlayLocal(setup, assets, inputs, MaxTicks, {}, options);
    ticks += run.Ticks;
    worstSum += run.WorstStepSeconds;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["worst_tick_us"] = benchmark::Counter(worstSum * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["allocations_per_tick"] = AllocationsPerTickOfSecondHalf(setup, assets, inputs, run.Ticks, options);
  return run;
}

// The default script, or with player 1 also sending an emote every half second: commands peer 0
// learns of late all match long.
battle::Script MatchScript(bool busy, std::int32_t ticks) {
  battle::Script script = battle::DefaultScript();
  if (!busy) return script;
  for (std::int32_t tick = 30; tick <= ticks; tick += 30) {
    auto emote = std::make_unique<sim::UseEmoteCommand>();
    emote->EmoteIndex = static_cast<std::uint8_t>(tick / 30 % 8);
    script.Entries.push_back({tick, 1, "UseEmote", std::move(emote), "{\"command\":\"UseEmote\"}"});
  }
  return script;
}

void PlaySampleLocally(benchmark::State& state, bool everyChecksum) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const MatchInputs inputs(battle::DefaultScript());
  battle::LocalOptions options;
  options.EveryChecksum = everyChecksum;
  const battle::LocalRun run = PlayLocalMatches(state, sample.Setup, sample.Content.Assets, inputs, options);
  state.counters["times_real_time"] =
      benchmark::Counter(state.counters["ticks_per_second"].value / 60.0, benchmark::Counter::kIsRate);
  state.counters["match_ticks"] = run.Ticks;
  state.counters["match_ended"] = run.Outcome.Ended() ? 1 : 0;
}

// As a client plays: nobody reads a checksum before the last tick's.
void BM_SampleMatchLocal(benchmark::State& state) { PlaySampleLocally(state, false); }
BENCHMARK(BM_SampleMatchLocal)->Unit(benchmark::kMillisecond);

// As `battle play --checksums` and verify's local run: every tick's checksum recorded.
void BM_SampleMatchLocalEveryChecksum(benchmark::State& state) { PlaySampleLocally(state, true); }
BENCHMARK(BM_SampleMatchLocalEveryChecksum)->Unit(benchmark::kMillisecond);

// The sample match's simulation step alone, as many ticks as the local match lasts, on one frame
// with the events dropped each tick: no session, no checksum. Beside BM_SampleMatchLocal it shows
// the step's share of a local match.
void BM_SampleMatchStep(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const MatchInputs inputs(battle::DefaultScript());
  const std::int32_t ticks = battle::PlayLocal(sample.Setup, sample.Content.Assets, inputs, MaxTicks).Ticks;
  const sim::SimulationContext context(sample.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
  battle::RunnerGame game(context, *sample.Setup.Map);
  lockstep::LogCapture quiet;
  const auto playMatch = [&] {
    auto frame = game.CreateFrame();
    for (std::int32_t tick = 1; tick <= ticks; ++tick) {
      game.Step(*frame, inputs.TickInputs(tick), true);
      context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
    }
    return frame;
  };
  for (auto _ : state) benchmark::DoNotOptimize(playMatch()->Number());
  const double stepped = static_cast<double>(ticks) * static_cast<double>(state.iterations());
  state.counters["ticks_per_second"] = benchmark::Counter(stepped, benchmark::Counter::kIsRate);
  state.counters["times_real_time"] = benchmark::Counter(stepped / 60.0, benchmark::Counter::kIsRate);
  state.counters["match_ticks"] = ticks;
}
BENCHMARK(BM_SampleMatchStep)->Unit(benchmark::kMillisecond);

// A match's context built from a new system list (argument 1: its handlers of every signal and
// component hook collected), beside building the system list alone (argument 0, the baseline).
void BM_MatchContextBuild(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const bool context = state.range(0) != 0;
  for (auto _ : state) {
    if (context) {
      const sim::SimulationContext built(sample.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
      benchmark::DoNotOptimize(built.Systems().Count());
    } else {
      auto systems = sim::SystemSetup::CreateSystems();
      benchmark::DoNotOptimize(systems.size());
    }
  }
}
BENCHMARK(BM_MatchContextBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The sample match locally with the bot playing no player (argument 0, the baseline), player 1 (1)
// or both players (2): its world model and its decisions per tick, and the heap allocations per
// tick of the match's second half.
void BM_SampleMatchWithBots(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const std::array<bool, 2> bots = {state.range(0) == 2, state.range(0) >= 1};
  StageSetup setup = sample.Setup;
  battle::SetBots(setup, bots, sim::EBotDifficulty::Normal);
  const MatchInputs inputs(battle::DefaultScript(bots));
  std::int64_t ticks = 0;
  battle::LocalRun run;
  for (auto _ : state) {
    run = battle::PlayLocal(setup, sample.Content.Assets, inputs, MaxTicks);
    ticks += run.Ticks;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["allocations_per_tick"] = AllocationsPerTickOfSecondHalf(setup, sample.Content.Assets, inputs, run.Ticks);
  state.counters["match_ticks"] = run.Ticks;
}
BENCHMARK(BM_SampleMatchWithBots)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The busy match locally, with each command's tick stepped again without it to tell accepted from
// refused (argument 1, as --counts and --log do) or not (argument 0, the baseline).
void BM_SampleMatchJudgingCommands(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const MatchInputs inputs(MatchScript(true, MaxTicks));
  battle::LocalOptions options;
  options.JudgeCommands = state.range(0) != 0;
  std::int64_t ticks = 0;
  battle::LocalRun run;
  for (auto _ : state) {
    run = battle::PlayLocal(sample.Setup, sample.Content.Assets, inputs, MaxTicks, {}, options);
    ticks += run.Ticks;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["commands_judged"] = static_cast<double>(run.Commands.size());
}
BENCHMARK(BM_SampleMatchJudgingCommands)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Comparing two equal frames of the sample's middle tick field by field, as a desync report does
// (argument 1), beside serialising both and comparing their bytes, as a checksum check does
// (argument 0, the baseline).
void BM_MidMatchFrameComparison(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  battle::SnapshotCapture capture{2500, {}};
  battle::LocalOptions options;
  options.Capture = &capture;
  (void)battle::PlayLocal(sample.Setup, sample.Content.Assets, MatchInputs(battle::DefaultScript()), 2500, {}, options);
  const sim::SimulationContext context(sample.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
  battle::RunnerGame game(context, *sample.Setup.Map);
  auto first = game.CreateFrame();
  auto second = game.CreateFrame();
  game.Restore(*first, capture.Bytes);
  game.Restore(*second, capture.Bytes);
  const bool fields = state.range(0) != 0;
  for (auto _ : state) {
    if (fields) {
      benchmark::DoNotOptimize(sim::FirstFrameDifference(*first, *second));
    } else {
      const auto a = game.Snapshot(*first);
      const auto b = game.Snapshot(*second);
      benchmark::DoNotOptimize(a == b);
    }
  }
  state.counters["snapshot_bytes"] = static_cast<double>(capture.Bytes.size());
  state.counters["text_lines"] = static_cast<double>(sim::FrameTextLines(*first).size());
}
BENCHMARK(BM_MidMatchFrameComparison)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Argument 1: player 1 sends a command every half second. The shares split the sessions' time into
// stepping frames (of which rolling back is a part), checksumming frames (verified ones, and
// predicted ones noted for promotion) and snapshotting verified frames; what is left is the
// sessions' own (inputs, transport, copies kept for desync reports and for promotion), also given
// in microseconds per match tick.
void BM_SampleMatchTwoPeers(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const bool busy = state.range(0) != 0;
  // The peers play as many ticks as the local match lasts.
  const std::int32_t ticks =
      battle::PlayLocal(sample.Setup, sample.Content.Assets, MatchInputs(MatchScript(busy, MaxTicks)), MaxTicks).Ticks;
  const MatchInputs inputs(MatchScript(busy, ticks));
  std::int64_t rollbacks = 0;
  std::int64_t resimulated = 0;
  std::int64_t promotions = 0;
  std::int64_t catchUpSteps = 0;
  std::int64_t frameCopies = 0;
  // Timed without the profile, whose clock reads would be counted as the sessions' time.
  for (auto _ : state) {
    const battle::PeerRun run = battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks);
    rollbacks += run.Rollbacks[0] + run.Rollbacks[1];
    resimulated += run.ResimulatedTicks[0] + run.ResimulatedTicks[1];
    promotions += run.Promotions[0] + run.Promotions[1];
    catchUpSteps += run.CatchUpSteps[0] + run.CatchUpSteps[1];
    frameCopies += run.FrameCopies[0] + run.FrameCopies[1];
  }
  const double iterations = static_cast<double>(state.iterations());
  // The shares, from one profiled match.
  battle::SessionProfile total;
  const battle::PeerRun profiled = battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks, {}, true);
  for (const auto& profile : profiled.Profiles) {
    total.Total += profile.Total;
    total.Step += profile.Step;
    total.Snapshot += profile.Snapshot;
    total.Checksum += profile.Checksum;
    total.Rollback += profile.Rollback;
  }
  state.counters["match_ticks_per_second"] =
      benchmark::Counter(static_cast<double>(ticks) * iterations, benchmark::Counter::kIsRate);
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(ticks) * iterations / 60.0, benchmark::Counter::kIsRate);
  const std::int32_t half = ticks / 2;
  auto before = bench::AllocationCount();
  (void)battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, half);
  const auto firstHalf = bench::AllocationCount() - before;
  before = bench::AllocationCount();
  (void)battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks);
  const auto whole = bench::AllocationCount() - before;
  state.counters["allocations_per_tick"] =
      (static_cast<double>(whole) - static_cast<double>(firstHalf)) / static_cast<double>(ticks - half);
  state.counters["step_share"] = total.Step / total.Total;
  state.counters["snapshot_share"] = total.Snapshot / total.Total;
  state.counters["checksum_share"] = total.Checksum / total.Total;
  state.counters["rollback_share"] = total.Rollback / total.Total;
  // The sessions' own time (both peers) per match tick, in microseconds.
  state.counters["session_us_per_tick"] =
      (total.Total - total.Step - total.Checksum - total.Snapshot) * 1e6 / static_cast<double>(ticks);
  state.counters["rollbacks"] = static_cast<double>(rollbacks) / iterations;
  state.counters["resimulated_ticks"] = static_cast<double>(resimulated) / iterations;
  state.counters["promotions"] = static_cast<double>(promotions) / iterations;
  // The two sides of the copy interval's trade: copies against the steps a rollback catches up.
  state.counters["catch_up_steps"] = static_cast<double>(catchUpSteps) / iterations;
  state.counters["frame_copies"] = static_cast<double>(frameCopies) / iterations;
}
BENCHMARK(BM_SampleMatchTwoPeers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sample match with every holder of both players given a tower early (an archer on holder 0, a
// barrack on holder 1, with the start gold raised to pay for them; argument 1) beside the same
// match without towers (argument 0, the baseline): ticks per second, the worst tick and the
// allocations per tick once the match is under way.
// The content with one text inserted after another in one of its files (none when `after` is not
// in it), as the content loader reads it.
sim::authoring::ContentLoadResult LoadEditedContent(const std::string& fileName, const std::string& after,
                                                    const std::string& insert) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(BATTLE_CONTENT_DIR)) {
    // As the content loader: neither the backend's seed tables nor the engine's scene documents.
    const auto top = *std::filesystem::relative(entry.path(), BATTLE_CONTENT_DIR).begin();
    if (top == "backend" || top == "scenes") continue;
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (entry.path().filename() == fileName) {
      if (const auto at = text.find(after); at != std::string::npos) text.insert(at + after.size(), insert);
    }
    documents.emplace_back(entry.path().string(), std::move(text));
  }
  std::sort(documents.begin(), documents.end());
  return sim::authoring::LoadContentDocuments(documents);
}

struct RichSample {
  sim::authoring::ContentLoadResult Content =
      LoadEditedContent("sample.json", R"("name": "stages/sample/settings",)", R"( "OverrideGold": true, "StartGold": 1000,)");
  StageSetup Setup;
  RichSample() { (void)battle::ResolveStage(Content.Assets, "sample", 1, Setup); }
};

// Both players' towers, bought ten ticks into the match on both holders they have.
battle::Script TowersScript(const RichSample& sample) {
  battle::Script script = battle::DefaultScript();
  std::int32_t start = 0;
  (void)battle::PlayLocal(sample.Setup, sample.Content.Assets, MatchInputs(script), MaxTicks,
                          [&](std::int32_t tick, const battle::MatchOutcome& outcome) {
                            if (start == 0 && outcome.State == sim::EGameplayState::Match) start = tick;
                          });
  const sim::SimulationContext context(sample.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
  battle::RunnerGame game(context, *sample.Setup.Map);
  auto frame = game.CreateFrame();
  const MatchInputs inputs(script);
  while (frame->Number() < start + 9) {
    const std::int32_t next = frame->Number() + 1;
    game.Step(*frame, inputs.TickInputs(next), true);
    context.Events().Dispatch(next, [](std::int32_t, const lockstep::SimulationEvent&) {});
  }
  constexpr const char* Towers[] = {"towers/archer", "towers/barrack"};
  frame->Entities().ForEach<sim::TowerHolder>([&](lockstep::EntityHandle holder, sim::TowerHolder& component) {
    const auto* owner = frame->Entities().TryGet<sim::Owner>(holder);
    if (owner == nullptr || component.HolderIndex > 1) return;
    auto buy = std::make_unique<sim::BuyTowerCommand>();
    buy->Holder = holder;
    buy->Tower = sim::AssetRefTowerSettings{sim::authoring::AssetIdOfName(Towers[component.HolderIndex])};
    // One command a player a tick: the second holder's tower a tick later.
    script.Entries.push_back({start + 10 + component.HolderIndex, owner->Player.Index(), "BuyTower", std::move(buy),
                              "{\"command\":\"BuyTower\"}"});
  });
  return script;
}

void BM_SampleMatchWithTowers(benchmark::State& state) {
  static const RichSample sample;
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const bool towers = state.range(0) != 0;
  const MatchInputs inputs(towers ? TowersScript(sample) : battle::DefaultScript());
  const battle::LocalRun run = PlayLocalMatches(state, sample.Setup, sample.Content.Assets, inputs);
  state.counters["kills"] = run.Kills[0] + run.Kills[1];
  state.counters["escaped"] = run.Escaped[0] + run.Escaped[1];
}
BENCHMARK(BM_SampleMatchWithTowers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// One tick of the sample match in state Match with 300 creeps on the paths (150 spawns for both
// players), the bot playing player 1 (argument 1) or no bot (argument 0, the baseline): the tick's
// time and its heap allocations outside the frame heap once warm (stepped on one frame, after
// 120 warm-up ticks). Each iteration copy-assigns the same frame into one kept across iterations,
// as the session does, and times the tick alone.
void BM_TickWith300Creeps(benchmark::State& state) {
  const Sample& sample = TheSample();
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const bool withBot = state.range(0) == 1;
  const std::array<bool, 2> bots = {false, withBot};
  StageSetup setup = sample.Setup;
  battle::SetBots(setup, bots, sim::EBotDifficulty::Normal);
  const MatchInputs inputs(battle::DefaultScript(bots));
  sim::SimulationContext context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
  battle::RunnerGame game(context, *setup.Map);
  lockstep::LogCapture quiet;
  auto frame = game.CreateFrame();
  std::int32_t tick = 1;
  const auto step = [&](sim::Frame& f) {
    game.Step(f, inputs.TickInputs(tick), true);
    context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
  };
  for (; tick < 2000; ++tick) {
    step(*frame);
    const sim::Gameplay* gameplay = sim::Gameplay::Instance(*frame);
    if (gameplay != nullptr && gameplay->State == sim::EGameplayState::Match) break;
  }
  sim::WaveManager* waves = sim::WaveManager::Instance(*frame);
  if (waves == nullptr) {
    state.SkipWithError("the sample match has no wave manager");
    return;
  }
  const sim::AssetRefUnitSettings goblin{sim::authoring::AssetIdOfName("units/goblin")};
  for (int i = 0; i < 150; ++i) {
    (void)waves->SpawnUnit(*frame, sim::WavePathType::Path1, sim::WaveSubpathType::Random, goblin,
                           sim::EWaveFlags{}, false, 1, sim::WaveCreepType::Default);
  }
  for (int i = 0; i < 120; ++i, ++tick) step(*frame);
  sim::Frame warm(*frame);
  const auto afterCopy = bench::AllocationCount();
  for (int i = 0; i < 60; ++i) {
    game.Step(warm, inputs.TickInputs(tick + i), true);
    context.Events().Dispatch(tick + i, [](std::int32_t, const lockstep::SimulationEvent&) {});
  }
  const auto afterSteps = bench::AllocationCount();
  sim::Frame copy(*frame);
  for (auto _ : state) {
    copy = *frame;
    const auto start = std::chrono::steady_clock::now();
    game.Step(copy, inputs.TickInputs(tick), true);
    context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
    benchmark::DoNotOptimize(copy.Number());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["creeps"] = static_cast<double>(frame->Entities().Count<sim::FollowPath>());
  state.counters["allocations_per_tick"] = static_cast<double>(afterSteps - afterCopy) / 60.0;
}
BENCHMARK(BM_TickWith300Creeps)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

namespace {

// The sample stage with lives no escape can use up (so the match goes on while creeps keep
// escaping), for matches whose creeps are topped up.
struct CrowdedSample {
  sim::authoring::ContentLoadResult Content =
      LoadEditedContent("sample.json", R"("name": "stages/sample/settings",)", R"( "OverrideLives": true, "StartLives": 60000,)");
  StageSetup Setup;
  // The first tick in state Match, 0 when the match does not get there.
  std::int32_t MatchStart = 0;
  CrowdedSample() {
    (void)battle::ResolveStage(Content.Assets, "sample", 1, Setup);
    if (!Content.Ok() || Setup.Map == nullptr) return;
    (void)battle::PlayLocal(Setup, Content.Assets, MatchInputs(battle::DefaultScript()), MaxTicks,
                            [&](std::int32_t tick, const battle::MatchOutcome& outcome) {
                              if (MatchStart == 0 && outcome.State == sim::EGameplayState::Match) MatchStart = tick;
                            });
  }
  [[nodiscard]] bool Ok() const { return Content.Ok() && Setup.Map != nullptr && MatchStart > 0; }
};

const CrowdedSample& TheCrowdedSample() {
  static const CrowdedSample sample;
  return sample;
}

// Ticks the creeps walk once topped up before the timed ticks start, and the timed ticks.
constexpr std::int32_t CrowdWarmTicks = 120;
constexpr std::int32_t CrowdTimedTicks = 300;

// In state Match, spawns goblins (one for each player a spawn) until `creeps` walk the paths.
void TopUpCreeps(sim::Frame& frame, std::int32_t creeps) {
  const sim::Gameplay* gameplay = sim::Gameplay::Instance(frame);
  sim::WaveManager* waves = sim::WaveManager::Instance(frame);
  if (gameplay == nullptr || waves == nullptr || gameplay->State != sim::EGameplayState::Match) return;
  static const sim::AssetRefUnitSettings goblin{sim::authoring::AssetIdOfName("units/goblin")};
  for (std::int32_t walking = frame.Entities().Count<sim::FollowPath>(); walking < creeps; walking += 2) {
    (void)waves->SpawnUnit(frame, sim::WavePathType::Path1, sim::WaveSubpathType::Random, goblin, sim::EWaveFlags{},
                           false, 1, sim::WaveCreepType::Default);
  }
}

// A run's hook topping up the creeps after every step and noting when the first verified frame of
// the timed ticks is reached.
struct CrowdHook {
  std::int32_t Creeps = 0;
  std::int32_t TimedFrom = 0;
  std::chrono::steady_clock::time_point TimedStart{};
  bool Started = false;

  battle::RunHook Hook() {
    return [this](const std::string&, sim::Frame& frame, bool verified) {
      TopUpCreeps(frame, Creeps);
      if (!Started && verified && frame.Number() >= TimedFrom) {
        Started = true;
        TimedStart = std::chrono::steady_clock::now();
      }
    };
  }
};

// The timed ticks' speed over every iteration: a multiple of real time, and microseconds a tick.
void ReportCrowdSpeed(benchmark::State& state, double seconds) {
  const double ticks = static_cast<double>(CrowdTimedTicks) * static_cast<double>(state.iterations());
  state.counters["times_real_time"] = ticks / 60.0 / seconds;
  state.counters["us_per_tick"] = seconds * 1e6 / ticks;
}

}  // namespace

// The sample match with its creeps topped up to the argument's count (goblins on both players'
// paths, replaced as they escape; lives raised so the match goes on): one tick's step on one frame,
// and that frame's checksum, copy and size, beside a memcpy of its bytes in the same run. The
// frame's bytes per creep are those over the frame's at the start of the match, split into the
// entity store's and the heap's.
void BM_CrowdStep(benchmark::State& state) {
  const CrowdedSample& sample = TheCrowdedSample();
  if (!sample.Ok()) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const auto creeps = static_cast<std::int32_t>(state.range(0));
  const MatchInputs inputs(battle::DefaultScript());
  sim::SimulationContext context(sample.Setup.Config, sim::SystemSetup::CreateSystems(), 60, &sample.Content.Assets);
  battle::RunnerGame game(context, *sample.Setup.Map);
  lockstep::LogCapture quiet;
  auto frame = game.CreateFrame();
  std::int32_t tick = 1;
  const auto step = [&] {
    game.Step(*frame, inputs.TickInputs(tick), true);
    TopUpCreeps(*frame, creeps);
    context.Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
    ++tick;
  };
  while (tick < sample.MatchStart) step();
  const std::size_t storeBefore = frame->Entities().BytesInUse();
  const std::size_t heapBefore = frame->Heap().BytesInUse();
  for (std::int32_t i = 0; i <= CrowdWarmTicks; ++i) step();
  using Clock = std::chrono::steady_clock;
  double checksumSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    step();
    const auto stepped = Clock::now();
    benchmark::DoNotOptimize(game.FrameChecksum(*frame));
    checksumSeconds += std::chrono::duration<double>(Clock::now() - stepped).count();
    state.SetIterationTime(std::chrono::duration<double>(stepped - start).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  const double walking = frame->Entities().Count<sim::FollowPath>();
  // Measured as the memcpy beside it is: the best of a few rounds into a frame already written.
  sim::Frame copy(*frame);
  const double copyNs = bench::BestNanoseconds(5, 20, [&] {
    copy = *frame;
    benchmark::DoNotOptimize(copy.Number());
  });
  const std::size_t bytes = bench::FrameBytes(*frame);
  state.counters["creeps"] = walking;
  state.counters["checksum_us"] = checksumSeconds * 1e6 / iterations;
  state.counters["frame_bytes"] = static_cast<double>(bytes);
  state.counters["copy_us"] = copyNs * 1e-3;
  state.counters["memcpy_us"] = bench::MemcpyNanoseconds(bytes) * 1e-3;
  state.counters["store_bytes_per_creep"] =
      (static_cast<double>(frame->Entities().BytesInUse()) - static_cast<double>(storeBefore)) / walking;
  state.counters["heap_bytes_per_creep"] =
      (static_cast<double>(frame->Heap().BytesInUse()) - static_cast<double>(heapBefore)) / walking;
  state.counters["frame_bytes_per_creep"] =
      state.counters["store_bytes_per_creep"].value + state.counters["heap_bytes_per_creep"].value;
}
BENCHMARK(BM_CrowdStep)->Arg(50)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same crowded match as a local session plays it (no checksum per tick): the speed of the
// ticks after the creeps have walked a while, as a multiple of real time.
void BM_CrowdLocal(benchmark::State& state) {
  const CrowdedSample& sample = TheCrowdedSample();
  if (!sample.Ok()) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const MatchInputs inputs(battle::DefaultScript());
  const std::int32_t timedFrom = sample.MatchStart + CrowdWarmTicks;
  battle::LocalOptions options;
  options.EveryChecksum = false;
  double seconds = 0;
  for (auto _ : state) {
    CrowdHook hook{static_cast<std::int32_t>(state.range(0)), timedFrom};
    options.Hook = hook.Hook();
    const battle::LocalRun run = battle::PlayLocal(sample.Setup, sample.Content.Assets, inputs, timedFrom + CrowdTimedTicks, {}, options);
    benchmark::DoNotOptimize(run.Ticks);
    const double timed = std::chrono::duration<double>(std::chrono::steady_clock::now() - hook.TimedStart).count();
    state.SetIterationTime(timed);
    seconds += timed;
  }
  ReportCrowdSpeed(state, seconds);
}
BENCHMARK(BM_CrowdLocal)->Arg(50)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same crowded match as two peers play it, busy (player 1's commands reach peer 0 late all
// match long, as BM_SampleMatchTwoPeers/1): the speed of the timed ticks, as a multiple of real
// time.
void BM_CrowdTwoPeers(benchmark::State& state) {
  const CrowdedSample& sample = TheCrowdedSample();
  if (!sample.Ok()) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const std::int32_t timedFrom = sample.MatchStart + CrowdWarmTicks;
  const std::int32_t ticks = timedFrom + CrowdTimedTicks;
  const MatchInputs inputs(MatchScript(true, ticks));
  battle::PeerOptions options;
  double seconds = 0;
  // The peers' own checksum exchange: topping up on predicted frames as on verified ones keeps it 0.
  double mismatches = 0;
  // Both peers' session counters over the whole match (warm-up included), per match.
  double rollbacks = 0;
  double resimulated = 0;
  double promotions = 0;
  double catchUpSteps = 0;
  double frameCopies = 0;
  for (auto _ : state) {
    CrowdHook hook{static_cast<std::int32_t>(state.range(0)), timedFrom};
    options.Hook = hook.Hook();
    const battle::PeerRun run = battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks, {}, false, options);
    mismatches += static_cast<double>(run.PeerMismatches.size());
    for (std::size_t side = 0; side < 2; ++side) {
      rollbacks += run.Rollbacks[side];
      resimulated += run.ResimulatedTicks[side];
      promotions += run.Promotions[side];
      catchUpSteps += run.CatchUpSteps[side];
      frameCopies += run.FrameCopies[side];
    }
    const double timed = std::chrono::duration<double>(std::chrono::steady_clock::now() - hook.TimedStart).count();
    state.SetIterationTime(timed);
    seconds += timed;
  }
  ReportCrowdSpeed(state, seconds);
  state.counters["peer_mismatches"] = mismatches;
  // The shares of the sessions' time over one profiled match, as BM_SampleMatchTwoPeers gives them
  // (the hook's top-ups fall in what is left).
  CrowdHook profiledHook{static_cast<std::int32_t>(state.range(0)), timedFrom};
  options.Hook = profiledHook.Hook();
  const battle::PeerRun profiled = battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks, {}, true, options);
  battle::SessionProfile total;
  for (const auto& profile : profiled.Profiles) {
    total.Total += profile.Total;
    total.Step += profile.Step;
    total.Checksum += profile.Checksum;
    total.Rollback += profile.Rollback;
  }
  state.counters["step_share"] = total.Step / total.Total;
  state.counters["checksum_share"] = total.Checksum / total.Total;
  state.counters["rollback_share"] = total.Rollback / total.Total;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["match_ticks"] = ticks;
  state.counters["rollbacks"] = rollbacks / iterations;
  state.counters["resimulated_ticks"] = resimulated / iterations;
  state.counters["promotions"] = promotions / iterations;
  state.counters["catch_up_steps"] = catchUpSteps / iterations;
  state.counters["frame_copies"] = frameCopies / iterations;
}
BENCHMARK(BM_CrowdTwoPeers)->Arg(50)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
