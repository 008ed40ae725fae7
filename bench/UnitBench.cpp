/*
 * Times two workloads on a small world built in memory: spawning and destroying a thousand units
 * with their children, and stepping a match that holds three hundred units. UnitWorld supplies the
 * assets, context and frame, and its Spawn creates units from the settings kept there. Each
 * benchmark builds its own world before the timed loop, so the setup stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/units/UnitFactories.h"

namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Unit settings with health and a child, on a prefab with a transform, a unit and health.
struct UnitWorld {
  UnitWorld() {
    auto prefab = std::make_unique<sim::EntityPrototypeAsset>();
    prefab->Id = AssetId{1};
    prefab->Components.push_back(std::make_unique<sim::VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::Unit_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::Health_Prototype>());
    // The prototypes are pushed in reading order, so they are sorted by component type id before
    // the asset is handed over.
    sim::SortByComponentTypeId(prefab->Components);
    assets.Add(std::move(prefab));
    auto child = std::make_unique<sim::UnitSettings>();
    child->Id = AssetId{3};
    child->Prefab.Value = 1;
    child->HasHealth = true;
    child->Health.BaseHealth = FixedPoint::FromInt(10);
    assets.Add(std::move(child));
    auto unit = std::make_unique<sim::UnitSettings>();
    unit->Id = AssetId{2};
    unit->Prefab.Value = 1;
    unit->HasHealth = true;
    unit->Health.BaseHealth = FixedPoint::FromInt(100);
    unit->Children = {sim::ChildrenSettings{sim::AssetRefUnitSettings{AssetId{3}}, sim::EAttachPoint::Head, false}};
    // Taken before the move below, which leaves unit empty; the pointer is valid while assets
    // keeps the object.
    settings = unit.get();
    assets.Add(std::move(unit));
    context = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60, &assets);
    frame = std::make_unique<sim::Frame>(*context);
  }
  // Alternates the two players and fills rows of twenty: i = 45 gives player index 1 at (5, 2).
  EntityHandle Spawn(int i) {
    return sim::CreateUnit(*frame, lockstep::PlayerIndex::FromIndex(i % 2), {FixedPoint::FromInt(i % 20), FixedPoint::FromInt(i / 20), {}},
                             *settings, 1, EntityHandle::None, 1, sim::ESpawnerType::None);
  }
  // Declared first and so destroyed last, since the context holds its address and the frame is
  // built on the context.
  lockstep::AssetDatabase assets;
  const sim::UnitSettings* settings = nullptr;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<sim::Frame> frame;
};

void CreateAndDestroy1000UnitsWithChildren(benchmark::State& state) {
  UnitWorld world;
  std::vector<EntityHandle> units(1000);
  std::vector<lockstep::PlayerTickInput> none(2);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) units[static_cast<std::size_t>(i)] = world.Spawn(i);
    for (const EntityHandle unit : units) {
      sim::DestroyChildrenNonDynamic(*world.frame, unit);
      world.frame->Entities().Destroy(unit);
    }
    // Runs once per iteration, after all thousand Destroy calls, so its cost is part of the
    // measured time.
    world.frame->Entities().DestroyPending();
  }
  state.counters["entities_left"] = world.frame->Entities().EntityCount();
}
BENCHMARK(CreateAndDestroy1000UnitsWithChildren)->Unit(benchmark::kMillisecond);

void OneTickOf300Units(benchmark::State& state) {
  UnitWorld world;
  for (int i = 0; i < 300; ++i) (void)world.Spawn(i);
  sim::MatchSimulation game(*world.context);
  std::vector<lockstep::PlayerTickInput> none(2);
  for (int i = 0; i < 10; ++i) game.Step(*world.frame, none, true);  // warm-up
  // Read after spawning and the ten warm-up ticks, which keeps their allocations out of the
  // difference.
  const auto before = bench::AllocationCount();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    game.Step(*world.frame, none, true);
    ++ticks;
  }
  // Dividing as doubles keeps fractions: 1 allocation in 4 ticks reports 0.25.
  state.counters["allocations_per_tick"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(ticks);
}
BENCHMARK(OneTickOf300Units)->Unit(benchmark::kMicrosecond);

}  // namespace
