// The stage scene's entity view updater with 300 live views of creeps and projectiles: one engine
// frame with the views synchronised with the frame and updated by the scene framework, while
// creeps and projectiles die and are replaced every frame (a creep's view lingers half a second);
// beside the same world's frame without churn, measured in the same run. Allocations and scene
// objects made are counted once the pools are warm. The animated world's views carry the
// transform and animator bindings with a clip animator (projectiles also their flight binding on
// a parabola scaled by height), its creeps walking and running a shader effect, as player 1 sees
// them; its baseline is the plain world's churning frame of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/AllocationCounter.h"
#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/ViewLooks.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"
#include "tests/support/FrameSession.h"
#include "tests/support/ViewDocuments.h"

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

constexpr AssetId WalkAnimations{9001};
const AssetId StunEffect = sim::authoring::AssetIdOfName("bench/stun");

// Four facings of a walk, each its own clip sequence.
std::unique_ptr<sim::AnimationSettings> WalkAnimationsAsset() {
  auto settings = std::make_unique<sim::AnimationSettings>();
  settings->Id = WalkAnimations;
  settings->Path = "bench/walk";
  settings->Flags = sim::AnimationFlags::FlipToDirection;
  settings->groups.push_back({"Walk", sim::ANIMATION_NAME_ENUM::WALK1, 4, 1});
  for (std::uint8_t i = 0; i < 4; ++i) {
    sim::Animation walk;
    walk.Id = i;
    walk.Name = "Walk" + std::to_string(i);
    walk.animationName = sim::ANIMATION_NAME_ENUM::WALK1;
    walk.Direction = i;
    walk.Duration = lockstep::FixedPoint::FromInt(1);
    settings->animations.push_back(walk);
  }
  return settings;
}

struct ViewWorld {
  bool animated = false;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::PrefabLibrary prefabs;
  lockstep::AssetDatabase assets;
  sim::SimulationContext match{sim::RuntimeConfig{}, std::vector<sim::SystemPtr>{}, 60, &assets};
  sim::Frame frame{match};
  std::unique_ptr<battle::testing::FrameSession> session;
  client::ShaderEffectTemplates effects;
  client::Entities* entities = nullptr;
  client::SceneContext context;
  std::vector<EntityHandle> creeps;
  std::vector<EntityHandle> projectiles;
  std::size_t nextCreep = 0;
  std::size_t nextProjectile = 0;

  explicit ViewWorld(bool animatedViews = false) : animated(animatedViews) {
    client::RegisterInMatchComponents();
    client::RegisterShaderComponents();
    if (animated) {
      assets.Add(WalkAnimationsAsset());
      auto stun = std::make_unique<sim::ShaderEffectsSettings>();
      stun->Id = StunEffect;
      stun->Path = "bench/stun";
      assets.Add(std::move(stun));
      client::ViewLooks::Global().Clear();
      client::ViewLooks::Global().Load(nlohmann::json::parse(R"({
        "clips": {"walker": {"frameRate": 24, "sequences": [["Walk0", 24], ["Walk1", 24], ["Walk2", 24], ["Walk3", 24]]}},
        "animations": {"bench/walk": {"clip": "walker", "sortingLayer": "Units"}}})"));
      client::ViewAssets::Reset();
      effects.Load(nlohmann::json::parse(R"({"effects": [{"asset": "bench/stun", "shaderLogic": {"name": "StunTint",
        "components": [{"type": "TintShaderLogic", "startTime": 0.1, "loopTime": 0.5, "endTime": 0.2, "loopMinValue": 0.3,
                        "tintColor": [0.5, 0.5, 1, 1]}]}}]})"));
      client::ShaderEffectTemplates::Current() = &effects;
      session = std::make_unique<battle::testing::FrameSession>(frame, 1);
      context.Session = session.get();
      client::Entities::LocalPlayer = 1;
      prefabs.Add("Creep", battle::testing::UnitViewDocument("Creep", false, 0.5f));
      prefabs.Add("Projectile", battle::testing::UnitViewDocument("Projectile", true));
    } else {
      prefabs.Add("Creep", ViewDocument("Creep", 0.5f));
      prefabs.Add("Projectile", ViewDocument("Projectile", 0));
    }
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
  ~ViewWorld() {
    client::Entities::Templates() = nullptr;
    if (!animated) return;
    client::Entities::LocalPlayer = -1;
    client::ShaderEffectTemplates::Current() = nullptr;
    client::ViewAssets::Reset();
    client::ViewLooks::Global().Clear();
  }

  EntityHandle Spawn(AssetId view) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().AddOrGet<sim::View>(entity).ViewAsset = view;
    if (!animated) return entity;
    const int n = static_cast<int>(entity.Index);
    auto& transform = frame.Entities().AddOrGet<sim::VeyTransform>(entity);
    transform.Position = {lockstep::FixedPoint::FromRatio(n % 17, 4), lockstep::FixedPoint::FromRatio(n % 23 - 11, 4), {}};
    transform.Direction = {lockstep::FixedPoint::FromInt(n % 3 - 1), lockstep::FixedPoint::FromInt(1), {}};
    auto& animator = frame.Entities().AddOrGet<sim::Animator>(entity);
    animator.AnimationSettings = sim::AssetRefBaseAnimationSettings{WalkAnimations};
    animator.CurrentAnimationId = static_cast<std::uint8_t>(n % 4);
    animator.Alpha = lockstep::FixedPoint::FromInt(1);
    animator.Looped = true;
    animator.Direction = transform.Direction;
    if (view == CreepView && n % 2 == 0) animator.ShaderLogic = sim::AssetRefShaderEffectsSettings{StunEffect};
    if (view == ProjectileView) {
      auto& flight = *frame.Entities().AddOrGet<sim::Projectile>(entity).Movement.Parabola();
      flight.FlightDuration = lockstep::FixedPoint::FromInt(1);
      flight.Timer = flight.FlightDuration;
      flight.MaxScale = lockstep::FixedPoint::FromRatio(1, 2);
      flight.ScaleByHeight = true;
      flight.Gravity = lockstep::FixedPoint::FromInt(10);
      flight.TargetPosition.LastKnownPosition = {lockstep::FixedPoint::FromInt(2), lockstep::FixedPoint::FromInt(3), {}};
    }
    return entity;
  }
  // The simulation's side of a tick for the animated views: clocks run, projectiles fly, creeps walk.
  void Advance() {
    const lockstep::FixedPoint dt = lockstep::FixedPoint::FromRatio(1, 60);
    frame.Entities().ForEach<sim::Animator>([dt](EntityHandle, sim::Animator& animator) { animator.CurrentTime = animator.CurrentTime + dt; });
    frame.Entities().ForEach<sim::Projectile>([dt](EntityHandle, sim::Projectile& projectile) {
      if (auto* flight = projectile.Movement.TryParabola(); flight != nullptr && flight->Timer > dt) projectile.Movement.Parabola()->Timer = flight->Timer - dt;
    });
    frame.Entities().ForEach<sim::VeyTransform>([dt](EntityHandle, sim::VeyTransform& transform) { transform.Position.Y = transform.Position.Y + dt; });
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
    if (animated) Advance();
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

// Warms the world up (every pool and list reaches its size; a creep's view lingers 30 frames),
// then times its churning frames for the benchmark and sets the common counters; microseconds
// per frame.
double TimeChurning(benchmark::State& state, ViewWorld& world, int warmUpFrames = 240) {
  for (int i = 0; i < warmUpFrames; ++i) world.Frame(true);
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
  return spent.count() / n;
}

void EntityViews300Churning(benchmark::State& state) {
  ViewWorld world;
  const double churning = TimeChurning(state, world);
  // The baseline: the same world's frames with nothing replaced, once the lingering views are back.
  for (int i = 0; i < 60; ++i) world.Frame(false);
  const Measured steady = PerFrame(600, [&] { world.Frame(false); });
  state.counters["baseline_frame_us"] = steady.microseconds;
  state.counters["baseline_allocations_per_frame"] = steady.allocations;
  state.counters["over_baseline"] = churning / steady.microseconds;
}
BENCHMARK(EntityViews300Churning)->Unit(benchmark::kMicrosecond);

void EntityViews300AnimatedChurning(benchmark::State& state) {
  // The baseline: plain views churning as above, in this run.
  Measured plain;
  {
    ViewWorld world;
    for (int i = 0; i < 240; ++i) world.Frame(true);
    plain = PerFrame(600, [&] { world.Frame(true); });
  }
  ViewWorld world(true);
  // Each view pools its own shader effects: long enough for every creep view to have run one.
  const double animated = TimeChurning(state, world, 3000);
  state.counters["baseline_frame_us"] = plain.microseconds;
  state.counters["baseline_allocations_per_frame"] = plain.allocations;
  state.counters["over_baseline"] = animated / plain.microseconds;
}
BENCHMARK(EntityViews300AnimatedChurning)->Unit(benchmark::kMicrosecond);

}  // namespace
