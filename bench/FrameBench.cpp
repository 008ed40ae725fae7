#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/FrameMeasures.h"
#include "platform/lockstep/Checksum.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/match/GeneratedRecords.h"
#include "tools/battle/MatchRunner.h"

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// The sample stage as `battle` plays it, loaded once.
struct SampleStage {
  sim::authoring::ContentLoadResult Content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  battle::StageSetup Setup;
  SampleStage() { (void)battle::ResolveStage(Content.Assets, "sample", 1, Setup); }
  [[nodiscard]] bool Ok() const { return Content.Ok() && Setup.Map != nullptr; }
};

const SampleStage& TheSampleStage() {
  static const SampleStage stage;
  return stage;
}

// A match context with the real system list and a frame holding `entities` units of a few kinds;
// with a stage, the stage's configuration and content and its map loaded, as a match frame has.
struct Fixture {
  explicit Fixture(int entities, const SampleStage* stage = nullptr)
      : context(stage != nullptr ? stage->Setup.Config : sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60,
                stage != nullptr ? &stage->Content.Assets : nullptr),
        game(context),
        frame(game.CreateFrame()) {
    if (stage != nullptr) sim::LoadMap(*frame, *stage->Setup.Map);
    for (int i = 0; i < entities; ++i) {
      const EntityHandle e = frame->Entities().Create();
      frame->Entities().AddOrGet<sim::VeyTransform>(e).Position.X = FixedPoint::FromInt(i);
      frame->Entities().AddOrGet<sim::Owner>(e).Player = lockstep::PlayerIndex::FromIndex(i % 2);
      auto& health = frame->Entities().AddOrGet<sim::Health>(e);
      health.CurrentHealth = FixedPoint::FromInt(100);
      health.PendingDamages = frame->Heap().AllocateList<sim::HealthData>(8);
    }
  }
  sim::SimulationContext context;
  sim::MatchSimulation game;
  std::unique_ptr<sim::Frame> frame;
};

using bench::FrameBytes;
using bench::MemcpyNanoseconds;

// Time per iteration over the memcpy of the frame's bytes, as counters.
void ReportBesideMemcpy(benchmark::State& state, std::size_t bytes, double nanosecondsPerIteration) {
  const double memcpy = MemcpyNanoseconds(bytes);
  state.counters["frame_bytes"] = static_cast<double>(bytes);
  state.counters["memcpy_ns"] = memcpy;
  state.counters["ns"] = nanosecondsPerIteration;
  state.counters["over_memcpy"] = nanosecondsPerIteration / memcpy;
}

template <typename F>
double NanosecondsPerIteration(benchmark::State& state, F&& body) {
  const auto start = std::chrono::steady_clock::now();
  std::int64_t iterations = 0;
  for (auto _ : state) {
    body();
    ++iterations;
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(std::max<std::int64_t>(iterations, 1));
}

void FrameCopy(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  sim::Frame copy(*fixture.frame);
  copy = *fixture.frame;  // warm-up: the copy's lists reach the frame's sizes
  const auto before = bench::AllocationCount();
  const double ns = NanosecondsPerIteration(state, [&] {
    copy = *fixture.frame;
    benchmark::DoNotOptimize(copy.Number());
  });
  // Counted before the memcpy baseline, whose buffers and counters allocate.
  const auto allocations = bench::AllocationCount() - before;
  ReportBesideMemcpy(state, FrameBytes(*fixture.frame), ns);
  state.counters["allocations_per_copy"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["snapshot_bytes"] = static_cast<double>(fixture.game.Snapshot(*fixture.frame).size());
  if (state.range(0) > 0) {
    const Fixture empty(0);
    state.counters["bytes_per_entity"] =
        static_cast<double>(FrameBytes(*fixture.frame) - FrameBytes(*empty.frame)) / static_cast<double>(state.range(0));
  }
}
BENCHMARK(FrameCopy)->Arg(0)->Arg(300)->Arg(1000);

// The sample match's frame in mid-match (tick 2500), stepped as `battle` plays it.
struct SampleMidMatch {
  static constexpr std::int32_t Tick = 2500;
  sim::authoring::ContentLoadResult content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  battle::StageSetup setup;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<battle::RunnerGame> game;
  std::unique_ptr<sim::Frame> frame;

  // False, the state skipped with an error, when the sample content does not load.
  bool Load(benchmark::State& state) {
    if (!content.Ok() || !battle::ResolveStage(content.Assets, "sample", 1, setup).empty() || setup.Map == nullptr) {
      state.SkipWithError("the sample content does not load");
      return false;
    }
    const battle::MatchInputs inputs(battle::DefaultScript());
    context = std::make_unique<sim::SimulationContext>(setup.Config, sim::SystemSetup::CreateSystems(), 60, &content.Assets);
    game = std::make_unique<battle::RunnerGame>(*context, *setup.Map);
    const lockstep::LogCapture quiet;
    frame = game->CreateFrame();
    for (std::int32_t tick = 1; tick <= Tick; ++tick) {
      game->Step(*frame, inputs.TickInputs(tick), true);
      context->Events().Dispatch(tick, [](std::int32_t, const lockstep::SimulationEvent&) {});
    }
    return true;
  }
};

// The mid-match frame's copy beside a memcpy of its bytes, and where those bytes go: the entity
// store (entity table, component lists and blocks), the heap's live blocks, what their containers
// hold (headers and counted entries, not capacity) and its free blocks.
void FrameCopyOfSampleMidMatch(benchmark::State& state) {
  SampleMidMatch match;
  if (!match.Load(state)) return;
  const sim::Frame& frame = *match.frame;
  sim::Frame copy(frame);
  copy = frame;
  const double ns = NanosecondsPerIteration(state, [&] {
    copy = frame;
    benchmark::DoNotOptimize(copy.Number());
  });
  ReportBesideMemcpy(state, FrameBytes(frame), ns);
  const lockstep::FrameHeap::Usage heap = frame.Heap().Measure();
  state.counters["entities"] = frame.Entities().EntityCount();
  state.counters["frame_bytes_per_entity"] =
      static_cast<double>(FrameBytes(frame)) / static_cast<double>(std::max(frame.Entities().EntityCount(), 1));
  state.counters["entity_store_bytes"] = static_cast<double>(frame.Entities().BytesInUse());
  state.counters["heap_bytes"] = static_cast<double>(frame.Heap().BytesInUse());
  state.counters["heap_live_block_bytes"] = static_cast<double>(heap.LiveBlockBytes);
  state.counters["heap_used_bytes"] = static_cast<double>(heap.UsedBytes);
  state.counters["heap_free_block_bytes"] = static_cast<double>(heap.FreeBlockBytes);
}
BENCHMARK(FrameCopyOfSampleMidMatch);

// The entity store's part of the checksum: its whole form streamed into the hash (what the
// portable form costs) and the kept structure and kinds' hashes (a checksum with nothing reached
// since the last), beside one hash of the same bytes lying in one buffer.
void EntityStoreChecksumOfSampleMidMatch(benchmark::State& state) {
  SampleMidMatch match;
  if (!match.Load(state)) return;
  lockstep::EntityStore& store = match.frame->Entities();
  lockstep::StreamChecksum hash;
  lockstep::BitStream writer = lockstep::BitStream::Writer(hash);
  const double ns = NanosecondsPerIteration(state, [&] {
    hash.Reset();
    writer.Restart();
    store.Serialize(writer);
    writer.Finish();
    benchmark::DoNotOptimize(hash.Digest());
  });
  const auto kept = [&] {
    hash.Reset();
    writer.Restart();
    store.HashStructure(writer, hash);
    store.HashData(writer);
    writer.Finish();
    return hash.Digest();
  };
  (void)kept();  // keeps the structure's hash and every kind's
  double keptNs = 1e300;
  for (int round = 0; round < 5; ++round) {
    constexpr int checksums = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < checksums; ++i) benchmark::DoNotOptimize(kept());
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    keptNs = std::min(keptNs, spent.count() / checksums);
  }
  lockstep::BitStream bytes = lockstep::BitStream::Writer();
  store.Serialize(bytes);
  const std::vector<std::uint8_t> form = bytes.TakeBytes();
  double hashOnce = 1e300;
  for (int round = 0; round < 5; ++round) {
    constexpr int hashes = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < hashes; ++i) benchmark::DoNotOptimize(lockstep::Checksum64(std::span(form)));
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    hashOnce = std::min(hashOnce, spent.count() / hashes);
  }
  state.counters["store_bytes"] = static_cast<double>(form.size());
  state.counters["ns"] = ns;
  state.counters["hash_of_store_bytes_ns"] = hashOnce;
  state.counters["over_hash"] = ns / hashOnce;
  state.counters["kept_structure_ns"] = keptNs;
  state.counters["kept_structure_over_hash"] = keptNs / hashOnce;
}
BENCHMARK(EntityStoreChecksumOfSampleMidMatch);

// The checksum of a verified frame, read from the stored state, beside a memcpy of the frame's
// bytes, a memcpy of the snapshot's body and one hash of the body's contiguous bytes: what a
// checksum hashing the whole portable form would cost without any walk.
template <typename Game>
void ReportChecksum(benchmark::State& state, Game& game, sim::Frame& frame) {
  (void)frame.Checksum();
  const auto before = bench::AllocationCount();
  const double ns = NanosecondsPerIteration(state, [&] { benchmark::DoNotOptimize(game.FrameChecksum(frame)); });
  // Counted before the memcpy baseline, whose buffers and counters allocate.
  const auto allocations = bench::AllocationCount() - before;
  ReportBesideMemcpy(state, FrameBytes(frame), ns);
  state.counters["allocations_per_checksum"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  const auto body = game.Snapshot(frame);
  const std::size_t bodyBytes = body.size() - sim::SnapshotHeader::Bytes;
  const double memcpyBody = MemcpyNanoseconds(bodyBytes);
  double hashOnce = 1e300;
  for (int round = 0; round < 5; ++round) {
    constexpr int hashes = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < hashes; ++i) {
      benchmark::DoNotOptimize(lockstep::Checksum64(std::span(body).subspan(sim::SnapshotHeader::Bytes)));
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    hashOnce = std::min(hashOnce, spent.count() / hashes);
  }
  state.counters["body_bytes"] = static_cast<double>(bodyBytes);
  state.counters["hash_of_body_ns"] = hashOnce;
  state.counters["over_memcpy_of_body"] = ns / memcpyBody;
  state.counters["over_hash_of_body"] = ns / hashOnce;
}

void FrameChecksum(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  ReportChecksum(state, fixture.game, *fixture.frame);
}
BENCHMARK(FrameChecksum)->Arg(0)->Arg(300)->Arg(1000);

void FrameChecksumOfSampleMidMatch(benchmark::State& state) {
  SampleMidMatch match;
  if (match.Load(state)) ReportChecksum(state, *match.game, *match.frame);
}
BENCHMARK(FrameChecksumOfSampleMidMatch);

// Counts the bytes handed to it.
struct ByteCounter final : lockstep::ByteSink {
  std::size_t Bytes = 0;
  void Consume(const std::uint8_t*, std::size_t count) override { Bytes += count; }
};

// The checksum of the tick after a checksummed one, as a session takes it: the component kinds
// the tick reached mutably (count x size each, hashed again) beside the snapshot's body, which
// the checksum hashed whole before, and its time beside the copy of the frame that each round
// needs.
void FrameChecksumAfterATickOfSampleMidMatch(benchmark::State& state) {
  SampleMidMatch match;
  if (!match.Load(state)) return;
  const battle::MatchInputs inputs(battle::DefaultScript());
  sim::Frame stepped(*match.frame);
  (void)stepped.Checksum();
  {
    const lockstep::LogCapture quiet;
    match.game->Step(stepped, inputs.TickInputs(SampleMidMatch::Tick + 1), true);
  }
  const lockstep::EntityStore& store = stepped.Entities();
  const auto counted = [](auto write) {
    ByteCounter counter;
    auto stream = lockstep::BitStream::Writer(counter);
    write(stream);
    stream.Finish();
    return counter.Bytes;
  };
  const std::size_t body = counted([&](lockstep::BitStream& s) { sim::Frame(stepped).Serialize(s); });
  std::size_t kindBytes = 0;
  int kinds = 0;
  for (std::int32_t id = 0; id < store.Registry().Count(); ++id) {
    if (store.DataHashKept(id) || store.ComponentCount(id) == 0) continue;
    ++kinds;
    kindBytes += static_cast<std::size_t>(store.ComponentCount(id)) * static_cast<std::size_t>(store.Registry().Kind(id).Size);
  }
  sim::Frame copy(stepped);
  const double copyNs = NanosecondsPerIteration(state, [&] {
    copy = stepped;
    benchmark::DoNotOptimize(copy.Number());
  });
  double bothNs = 1e300;
  for (int round = 0; round < 5; ++round) {
    constexpr int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      copy = stepped;
      benchmark::DoNotOptimize(copy.Checksum());
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    bothNs = std::min(bothNs, spent.count() / rounds);
  }
  state.counters["body_bytes"] = static_cast<double>(body);
  state.counters["tick_kinds_hashed"] = kinds;
  state.counters["tick_kind_bytes"] = static_cast<double>(kindBytes);
  state.counters["structure_kept"] = store.StructureHashKept() ? 1 : 0;
  state.counters["copy_ns"] = copyNs;
  state.counters["copy_and_checksum_ns"] = bothNs;
}
BENCHMARK(FrameChecksumAfterATickOfSampleMidMatch);

// What the checksum cost before: the snapshot's bytes built, then hashed.
void SerializeAndChecksum(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto snapshot = fixture.game.Snapshot(*fixture.frame);
    benchmark::DoNotOptimize(fixture.game.Checksum(snapshot));
  }
}
BENCHMARK(SerializeAndChecksum)->Arg(0)->Arg(300)->Arg(1000);

// Copy the verified frame back and re-simulate 8 ticks, as a rollback does, on a frame of the
// sample stage (its settings and map, so that no system logs a missing setting).
void RollbackOf8Ticks(benchmark::State& state) {
  const SampleStage& stage = TheSampleStage();
  if (!stage.Ok()) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  Fixture fixture(static_cast<int>(state.range(0)), &stage);
  std::vector<lockstep::PlayerTickInput> none(2);
  // Lines the steps log, kept here instead of printed; a logged line allocates.
  const lockstep::LogCapture logged;
  // A verified frame past its first tick, whose step sets the systems up once.
  fixture.game.Step(*fixture.frame, none, true);
  fixture.context.Events().Dispatch(1, [](std::int32_t, const lockstep::SimulationEvent&) {});
  sim::Frame predicted(*fixture.frame);
  for (int i = 0; i < 8; ++i) fixture.game.Step(predicted, none, false);  // warm-up
  const std::size_t linesBefore = logged.Lines().size();
  const auto before = bench::AllocationCount();
  const double ns = NanosecondsPerIteration(state, [&] {
    predicted = *fixture.frame;
    for (int i = 0; i < 8; ++i) fixture.game.Step(predicted, none, false);
    benchmark::DoNotOptimize(predicted.Number());
  });
  // Counted before the memcpy baseline, whose buffers and counters allocate.
  const auto allocations = bench::AllocationCount() - before;
  ReportBesideMemcpy(state, FrameBytes(*fixture.frame), ns);
  state.counters["allocations_per_rollback"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["log_lines_per_rollback"] =
      static_cast<double>(logged.Lines().size() - linesBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(RollbackOf8Ticks)->Arg(0)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Answers two signals, one of them from inside the gameplay group.
class Listener : public sim::ListedSystem, public sim::ISignalOnDeath, public sim::ISignalOnHealthChanged {
 public:
  Listener() : sim::ListedSystem("Listener", lockstep::SystemKind::SignalOnly) {}
  void OnDeath(sim::Frame&, EntityHandle entity, EntityHandle) override { deaths += entity.Index; }
  void OnHealthChanged(sim::Frame&, sim::HealthData data, FixedPoint) override { deaths += data.Target.Index; }
  std::int64_t deaths = 0;
};

void SignalRaise(benchmark::State& state) {
  std::vector<sim::SystemPtr> children;
  children.push_back(std::make_unique<Listener>());
  std::vector<sim::SystemPtr> roots;
  roots.push_back(std::make_unique<Listener>());
  roots.push_back(std::make_unique<sim::VeyGameplaySystemGroup>(std::move(children)));
  roots.push_back(std::make_unique<Listener>());
  sim::SimulationContext context(sim::RuntimeConfig{}, std::move(roots));
  sim::Frame frame(context);
  auto signals = frame.Signals();
  signals.OnDeath({}, {});
  const auto before = bench::AllocationCount();
  std::int64_t raises = 0;
  for (auto _ : state) {
    signals.OnDeath(EntityHandle{1, 1}, EntityHandle{});
    signals.OnHealthChanged(sim::HealthData{}, FixedPoint::FromInt(1));
    raises += 2;
  }
  state.counters["allocations_per_raise"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(raises);
}
BENCHMARK(SignalRaise);

}  // namespace
