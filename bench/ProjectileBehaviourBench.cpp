/*
 * Times one ProjectileSystem update over 300 projectiles in flight, for a plain, a cluster, a
 * ricochet and a seeking behaviour. Each benchmark function fills in a behaviour and passes it to
 * Run, which builds a Flight around it: a match with one shooter, one creep and the spawned
 * projectiles. Run then calls the system directly instead of stepping a whole match, so the other
 * systems of the context add nothing to the time. The plain behaviour is the baseline against
 * which the other three are read.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/AllocationCounter.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/UnitFactories.h"

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

constexpr int ProjectileCount = 300;

// Clears the whole object with memset, including bytes that a union or padding would leave unset.
// Use it only for types for which all-zero bytes are a valid value, since any member set by a
// constructor is overwritten.
template <typename T>
T Zeroed() {
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof value);
  return value;
}

// 300 projectiles of one behaviour kind, flying so slowly at a living creep that none arrives
// while the benchmark runs: the cost measured is the kind's per-tick update in flight.
struct Flight {
  // The order matters: the context needs the assets, the frame needs the context, and both target
  // positions are taken from entities that already have their transforms.
  explicit Flight(const sim::ProjectileBehaviour& behaviour) {
    context = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60, &assets);
    frame = std::make_unique<sim::Frame>(*context);
    auto& store = frame->Entities();
    store.AddOrGet<sim::Gameplay>(store.Create()).State = sim::EGameplayState::Match;
    const EntityHandle shooter = store.Create();
    store.AddOrGet<sim::Owner>(shooter).Player = PlayerIndex::FromIndex(0);
    store.AddOrGet<sim::VeyTransform>(shooter);
    const EntityHandle creep = store.Create();
    store.AddOrGet<sim::Owner>(creep).Player = PlayerIndex::FromIndex(1);
    // The creep stands 40 units along X from the shooter, whose transform keeps its default
    // position.
    store.AddOrGet<sim::VeyTransform>(creep).Position = FixedVector3{FixedPoint::FromInt(40), {}, {}};
    store.AddOrGet<sim::Target>(creep).OwnerPlayerRef = PlayerIndex::FromIndex(1);
    sim::UnitSettings health{};
    health.Health.BaseHealth = FixedPoint::FromInt(100);
    // Gives the creep health from a base of 100, so that it counts as living for behaviours that
    // check their target.
    store.AddOrGet<sim::Health>(creep).Initialize(*frame, health, 1);
    store.AddOrGet<sim::Unit>(creep);
    auto settings = Zeroed<sim::ProjectileSettings>();
    // One raw step is the smallest positive FixedPoint value, far below a speed of 1, so the 40
    // units are not covered during a run.
    settings.Movement.Default()->Speed = FixedPoint::FromRaw(1);
    settings.Behaviour = behaviour;
    auto targeting = Zeroed<sim::TargetingSettings>();
    const sim::TargetPosition from = sim::CreateTargetPosition(*frame, shooter, sim::EAttachPoint::Floor, FixedVector3{});
    const sim::TargetPosition to = sim::CreateTargetPosition(*frame, creep, sim::EAttachPoint::Floor, FixedVector3{});
    for (int i = 0; i < ProjectileCount; ++i) {
      benchmark::DoNotOptimize(sim::ProjectileUtils::SpawnProjectile(*frame, settings, PlayerIndex::FromIndex(0), from, to,
                                                                     shooter, 1, 1, {}, targeting, 0));
    }
  }

  // Members are destroyed in reverse order: the frame goes before the context it was built on, and
  // the context before the assets it points to.
  lockstep::AssetDatabase assets;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<sim::Frame> frame;
};

void Run(benchmark::State& state, const sim::ProjectileBehaviour& behaviour) {
  Flight flight(behaviour);
  sim::ProjectileSystem system;
  // One update outside the timing keeps the work of a first update out of both the time and the
  // allocation count.
  system.Update(*flight.frame);
  const auto allocations = bench::AllocationCount();
  // Ticks also feed the inverted rate below, which is elapsed time divided by the count: 1000
  // ticks make 300,000 updates, so 0.3 s would be shown as 1 microsecond.
  std::int64_t ticks = 0;
  for (auto _ : state) {
    system.Update(*flight.frame);
    ++ticks;
  }
  state.counters["allocations_per_tick"] =
      static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(ticks);
  // Seconds of update per projectile and tick.
  state.counters["per_projectile"] = benchmark::Counter(static_cast<double>(ticks * ProjectileCount),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The baseline: the same flight with the plain behaviour.
void Baseline_TickOf300PlainProjectiles(benchmark::State& state) {
  auto behaviour = Zeroed<sim::ProjectileBehaviour>();
  // The result is dropped because the call is made for its effect on the behaviour, which it sets
  // to the plain kind.
  behaviour.Default();
  Run(state, behaviour);
}
BENCHMARK(Baseline_TickOf300PlainProjectiles)->Unit(benchmark::kMicrosecond);

void TickOf300WaitingClusters(benchmark::State& state) {
  auto behaviour = Zeroed<sim::ProjectileBehaviour>();
  // With SpawnOnHit and no projectile arriving, the clusters stay waiting for the whole run.
  behaviour.Cluster()->ClusterSpawnType = sim::EClusterSpawnType::SpawnOnHit;
  Run(state, behaviour);
}
BENCHMARK(TickOf300WaitingClusters)->Unit(benchmark::kMicrosecond);

void TickOf300FlyingRicochets(benchmark::State& state) {
  auto behaviour = Zeroed<sim::ProjectileBehaviour>();
  // The bounces are not used up, as no projectile reaches the creep.
  behaviour.Ricochet()->Count = 3;
  Run(state, behaviour);
}
BENCHMARK(TickOf300FlyingRicochets)->Unit(benchmark::kMicrosecond);

// Seeking that keeps its living target: a validity check and a refresh of the aim point.
void TickOf300SeekingProjectilesKeepingTheirTarget(benchmark::State& state) {
  auto behaviour = Zeroed<sim::ProjectileBehaviour>();
  behaviour.SeekTarget()->KeepTargetOnTravel = true;
  Run(state, behaviour);
}
BENCHMARK(TickOf300SeekingProjectilesKeepingTheirTarget)->Unit(benchmark::kMicrosecond);

}  // namespace
