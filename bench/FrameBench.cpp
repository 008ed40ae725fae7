#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/core/SystemSetup.h"

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// A match context with the real system list and a frame holding `entities` units of a few kinds.
struct Fixture {
  explicit Fixture(int entities)
      : context(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems()), game(context), frame(game.CreateFrame()) {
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

void FrameCopy(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  sim::Frame copy(*fixture.frame);
  const auto bytes = fixture.game.Snapshot(*fixture.frame).size();
  for (auto _ : state) {
    copy = *fixture.frame;
    benchmark::DoNotOptimize(copy.Number());
  }
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FrameCopy)->Arg(0)->Arg(300);

void SerializeAndChecksum(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto snapshot = fixture.game.Snapshot(*fixture.frame);
    benchmark::DoNotOptimize(fixture.game.Checksum(snapshot));
  }
}
BENCHMARK(SerializeAndChecksum)->Arg(0)->Arg(300);

// Copy the verified frame back and re-simulate 8 ticks, as a rollback does.
void RollbackOf8Ticks(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  sim::Frame predicted(*fixture.frame);
  std::vector<lockstep::PlayerTickInput> none(2);
  for (auto _ : state) {
    predicted = *fixture.frame;
    for (int i = 0; i < 8; ++i) fixture.game.Step(predicted, none, false);
    benchmark::DoNotOptimize(predicted.Number());
  }
}
BENCHMARK(RollbackOf8Ticks)->Arg(0)->Arg(300);

// Same-sized plain copy, for the ratio to the machine's limit.
void MemcpyOfSnapshotSize(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> from(fixture.game.Snapshot(*fixture.frame).size());
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(MemcpyOfSnapshotSize)->Arg(0)->Arg(300);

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
