#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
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
using lockstep::PlayerIndex;

// 300 units of a prefab with a transform, a unit, health, stats and modifiers, in a running match.
struct CombatWorld {
  CombatWorld() {
    auto prefab = std::make_unique<sim::EntityPrototypeAsset>();
    prefab->Id = AssetId{1};
    prefab->Components.push_back(std::make_unique<sim::VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::Unit_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::Health_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::UnitStats_Prototype>());
    prefab->Components.push_back(std::make_unique<sim::Modifiers_Prototype>());
    sim::SortByComponentTypeId(prefab->Components);
    assets.Add(std::move(prefab));
    auto unit = std::make_unique<sim::UnitSettings>();
    unit->Id = AssetId{2};
    unit->Prefab.Value = 1;
    unit->HasHealth = true;
    unit->Health.BaseHealth = FixedPoint::FromInt(1'000'000);
    settings = unit.get();
    assets.Add(std::move(unit));
    context = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60, &assets);
    frame = std::make_unique<sim::Frame>(*context);
    frame->Entities().AddOrGet<sim::Gameplay>(frame->Entities().Create()).State = sim::EGameplayState::Match;
    for (int i = 0; i < 300; ++i) {
      units.push_back(sim::CreateUnit(*frame, PlayerIndex::FromIndex(i % 2),
                                      {FixedPoint::FromInt(i % 20), FixedPoint::FromInt(i / 20), {}}, *settings, 1,
                                      EntityHandle::None, 1, sim::ESpawnerType::None));
    }
    game = std::make_unique<sim::MatchSimulation>(*context);
  }

  template <typename T>
  lockstep::ListPtr<T> List(const std::vector<T>& values) {
    auto list = frame->Heap().AllocateList<T>(static_cast<std::int32_t>(values.size()));
    for (const T& value : values) frame->Heap().ResolveList(list).Add(value);
    return list;
  }

  // A tick, and the view taking its events as the client does (else the queue only grows).
  void Step() {
    game->Step(*frame, none, true);
    context->Events().Dispatch(frame->Number(), [](std::int32_t, const lockstep::SimulationEvent&) {});
  }

  lockstep::AssetDatabase assets;
  const sim::UnitSettings* settings = nullptr;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<sim::Frame> frame;
  std::unique_ptr<sim::MatchSimulation> game;
  std::vector<EntityHandle> units;
  std::vector<lockstep::PlayerTickInput> none = std::vector<lockstep::PlayerTickInput>(2);
};

// Steps the world as the loop runs; `before` runs ahead of each tick. Allocations are those of the
// process's heap (operator new), not of the frame heap.
template <typename Before>
void RunTicks(benchmark::State& state, CombatWorld& world, Before&& before) {
  for (int i = 0; i < 10; ++i) {
    before();
    world.Step();
  }
  const auto allocations = bench::AllocationCount();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    before();
    world.Step();
    ++ticks;
  }
  state.counters["allocations_per_tick"] =
      static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(ticks);
}

// The baseline of both: one tick of the same 300 units with no effect and no modifier.
void Baseline_TickOf300UnitsWithoutEffects(benchmark::State& state) {
  CombatWorld world;
  RunTicks(state, world, [] {});
}
BENCHMARK(Baseline_TickOf300UnitsWithoutEffects)->Unit(benchmark::kMicrosecond);

// A one-effect damage list applied to each of the 300 units, then the tick that lands it.
void DamageListOn300UnitsThenTick(benchmark::State& state) {
  CombatWorld world;
  sim::TargetEffect damage{};
  damage.Damage()->MinDamage = FixedPoint::FromInt(1);
  damage.Damage()->MaxDamage = FixedPoint::FromInt(3);
  damage.Damage()->AbilityType = sim::EAbilityType::BasicAttack;
  const auto list = world.List<sim::TargetEffect>({damage});
  RunTicks(state, world, [&] {
    for (const EntityHandle unit : world.units) {
      sim::TargetPosition at{};
      at.Target = unit;
      sim::TargetEffectUtils::ApplyEffects(*world.frame, list, PlayerIndex::FromIndex(0), EntityHandle::None, at,
                                           sim::EDamageRangeType::None, FixedPoint::Zero(), sim::ERangeType::FiniteRange);
    }
  });
}
BENCHMARK(DamageListOn300UnitsThenTick)->Unit(benchmark::kMicrosecond);

// One tick of the 300 units, each carrying two modifiers that last the whole run: a stat change
// and a long timed one that counts down every tick.
void TickOf300UnitsWithTwoBuffsEach(benchmark::State& state) {
  CombatWorld world;
  sim::BuffBehavior stats{};
  stats.Stats()->StatType = sim::EStatType::Armor;
  stats.Stats()->PercentValue = FixedPoint::FromInt(10);
  sim::BuffBehavior timed{};
  timed.Duration()->MaxDuration = FixedPoint::FromInt(1'000'000);
  sim::TargetEffect_Modifier first{};
  first.Id = sim::Utf8String24::FromString("armour");
  first.Behaviors = world.List<sim::BuffBehavior>({stats});
  sim::TargetEffect_Modifier second{};
  second.Id = sim::Utf8String24::FromString("timed");
  second.Behaviors = world.List<sim::BuffBehavior>({timed});
  for (const EntityHandle unit : world.units) {
    for (const auto* effect : {&first, &second}) {
      sim::ModifierUtils::ApplyEffectToEntity(*world.frame, *effect, EntityHandle::None, unit, FixedPoint::Zero(),
                                              PlayerIndex::FromIndex(0));
    }
  }
  RunTicks(state, world, [] {});
  std::int64_t listed = 0;
  world.frame->Entities().ForEach<sim::Buff>([&](EntityHandle, sim::Buff&) { ++listed; });
  state.counters["modifiers"] = static_cast<double>(listed);
}
BENCHMARK(TickOf300UnitsWithTwoBuffsEach)->Unit(benchmark::kMicrosecond);

}  // namespace
