// The stage scene's entity view updater with 300 live views of creeps and projectiles: one engine
// frame with the views synchronised with the frame and updated by the scene framework, while
// creeps and projectiles die and are replaced every frame (a creep's view lingers half a second);
// beside the same world's frame without churn, measured in the same run. Allocations and scene
// objects made are counted once the pools are warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/AllocationCounter.h"
#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;

constexpr AssetId CreepView{1};
constexpr AssetId ProjectileView{2};
constexpr int Creeps = 200;
constexpr int Projectiles = 100;
// Replaced every frame: a projectile lives about a second, a creep a few.
constexpr int CreepsPerFrame = 1;
constexpr int ProjectilesPerFrame = 2;

class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

nlohmann::json ViewDocument(const char* name, float delay) {
  return {{"root",
           {{"name", name},
            {"components", {{{"type", "Entity"}, {"DestroyDelay", delay}, {"DestroyMoveDelay", delay / 2}, {"DestroyMoveOffset", {0, -0.5, 0}}}}}}}};
}

struct ViewWorld {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::PrefabLibrary prefabs;
  sim::SimulationContext match{sim::RuntimeConfig{}, {}, 60};
  sim::Frame frame{match};
  client::Entities* entities = nullptr;
  client::SceneContext context;
  std::vector<EntityHandle> creeps;
  std::vector<EntityHandle> projectiles;
  std::size_t nextCreep = 0;
  std::size_t nextProjectile = 0;

  ViewWorld() {
    client::RegisterInMatchComponents();
    prefabs.Add("Creep", ViewDocument("Creep", 0.5f));
    prefabs.Add("Projectile", ViewDocument("Projectile", 0));
    client::Entities::Templates() = [this](AssetId asset) -> const engine::SceneObject* {
      return prefabs.Find(asset == CreepView ? "Creep" : asset == ProjectileView ? "Projectile" : "");
    };
    engine::SceneObject* stage = engine.CreateObject("Stage");
    auto* scene = stage->AddComponent<StageScene>();
    entities = engine.CreateObject("Entities", stage)->AddComponent<client::Entities>();
    entities->Initialize(*scene);
    for (int i = 0; i < Creeps; ++i) creeps.push_back(Spawn(CreepView));
    for (int i = 0; i < Projectiles; ++i) projectiles.push_back(Spawn(ProjectileView));
  }
  ~ViewWorld() { client::Entities::Templates() = nullptr; }

  EntityHandle Spawn(AssetId view) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().AddOrGet<sim::View>(entity).ViewAsset = view;
    return entity;
  }
  static void Replace(sim::Frame& frame, std::vector<EntityHandle>& ring, std::size_t& next, int count, AssetId view, ViewWorld& world) {
    for (int i = 0; i < count; ++i) {
      frame.Entities().DestroyInstantly(ring[next]);
      ring[next] = world.Spawn(view);
      next = (next + 1) % ring.size();
    }
  }
  // One engine frame: the frame changes (or not), then the views follow and are updated.
  void Frame(bool churn) {
    if (churn) {
      Replace(frame, creeps, nextCreep, CreepsPerFrame, CreepView, *this);
      Replace(frame, projectiles, nextProjectile, ProjectilesPerFrame, ProjectileView, *this);
    }
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
    entities->Synchronize(frame);
    entities->OnUpdate(context);
    entities->OnLateUpdate(context);
  }
};

struct Measured {
  double microseconds = 0;
  double allocations = 0;
};

template <typename Body>
Measured PerFrame(std::int64_t frames, Body&& body) {
  const auto allocations = bench::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < frames; ++i) body();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  return {spent.count() / n, static_cast<double>(bench::AllocationCount() - allocations) / n};
}

void EntityViews300Churning(benchmark::State& state) {
  ViewWorld world;
  // Warm-up: every pool and list reaches its size (a creep's view lingers 30 frames).
  for (int i = 0; i < 240; ++i) world.Frame(true);
  if (world.entities->LiveViews().size() != Creeps + Projectiles) throw std::logic_error("300 live views expected");
  std::int64_t frames = 0;
  const auto made = world.entities->InstantiatedCount();
  const auto allocations = bench::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    world.Frame(true);
    ++frames;
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["allocations_per_frame"] = static_cast<double>(bench::AllocationCount() - allocations) / n;
  state.counters["new_scene_objects"] = static_cast<double>(world.entities->InstantiatedCount() - made);
  state.counters["live_views"] = static_cast<double>(world.entities->LiveViews().size());
  state.counters["lingering_views"] = static_cast<double>(world.entities->LingeringCount());
  state.counters["views_replaced_per_frame"] = CreepsPerFrame + ProjectilesPerFrame;
  state.counters["frame_us"] = spent.count() / n;
  // The baseline: the same world's frames with nothing replaced, once the lingering views are back.
  for (int i = 0; i < 60; ++i) world.Frame(false);
  const Measured steady = PerFrame(600, [&] { world.Frame(false); });
  state.counters["baseline_frame_us"] = steady.microseconds;
  state.counters["baseline_allocations_per_frame"] = steady.allocations;
  state.counters["over_baseline"] = spent.count() / n / steady.microseconds;
}
BENCHMARK(EntityViews300Churning)->Unit(benchmark::kMicrosecond);

}  // namespace
