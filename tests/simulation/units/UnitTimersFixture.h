#pragma once

// The unit timers' systems on a frame of their own, with a recorder of their signals.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/Signals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/DespawnSystem.h"
#include "simulation/units/FadeInSceneSystem.h"
#include "simulation/units/HealthSystem.h"
#include "simulation/units/RegenerationSystem.h"
#include "simulation/units/RespawnSystem.h"
#include "simulation/units/TimeToLiveSystem.h"
#include "simulation/units/UnitStatsSystem.h"

namespace sim::testing::unit_timers {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

constexpr std::int64_t One = FixedPoint::One;

inline FixedPoint Seconds(std::int64_t numerator, std::int64_t denominator = 1) {
  return FixedPoint::FromRatio(numerator, denominator);
}

// Ticks at which the signals arrived.
class TimerSignalRecorder : public ListedSystem,
                            public ISignalOnRespawnTimeCompleted,
                            public ISignalOnDeath,
                            public ISignalOnBeforeEntityDestroyed {
 public:
  TimerSignalRecorder() : ListedSystem("TimerSignalRecorder", lockstep::SystemKind::SignalOnly) {}
  void OnRespawnTimeCompleted(Frame& f, EntityHandle) override { Respawned.push_back(f.Number()); }
  void OnDeath(Frame& f, EntityHandle, EntityHandle killer) override {
    Died.push_back(f.Number());
    EXPECT_EQ(killer, EntityHandle::None);
  }
  void OnBeforeEntityDestroyed(Frame& f, EntityHandle) override { Destroyed.push_back(f.Number()); }

  std::vector<std::int32_t> Respawned;
  std::vector<std::int32_t> Died;
  std::vector<std::int32_t> Destroyed;
};

// The timer systems in their list order; 30 ticks per second unless a test asks otherwise.
class UnitTimersTest : public ::testing::Test {
 protected:
  explicit UnitTimersTest(std::int32_t updateRate = 30) : context_(RuntimeConfig{}, Systems(), updateRate), frame_(context_) {}

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<TimeToLiveSystem>());
    roots.push_back(std::make_unique<DespawnSystem>());
    roots.push_back(std::make_unique<FadeInSceneSystem>());
    roots.push_back(std::make_unique<RespawnSystem>());
    roots.push_back(std::make_unique<HealthSystem>());
    roots.push_back(std::make_unique<RegenerationSystem>());
    roots.push_back(std::make_unique<UnitStatsSystem>());
    auto recorder = std::make_unique<TimerSignalRecorder>();
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  void Tick() { frame_.Step({}, true); }
  template <typename T>
  T& Get(EntityHandle entity) {
    return frame_.Entities().Get<T>(entity);
  }
  EntityHandle WithHealth(std::int64_t max, std::int64_t current) {
    const EntityHandle entity = frame_.Entities().Create();
    UnitSettings settings;
    settings.Health.BaseHealth = FixedPoint::FromInt(max);
    auto& health = frame_.Entities().AddOrGet<Health>(entity);
    health.Initialize(frame_, settings, 1);
    health.ForceCurrent(FixedPoint::FromInt(current));
    return entity;
  }
  Animator& AddAnimator(EntityHandle entity) {
    auto& animator = frame_.Entities().AddOrGet<Animator>(entity);
    animator.Alpha = FixedPoint::OneValue();
    return animator;
  }

  // Before the context: Systems() sets it while the context is built.
  TimerSignalRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
};

// 32 ticks per second: dt is exactly raw 2048, so whole seconds are whole ticks.
class RespawnTest : public UnitTimersTest {
 protected:
  RespawnTest() : UnitTimersTest(32) {}

  // Ticks until the countdown reports completion; 0 when it has not after `limit` ticks.
  std::int32_t TicksToRespawn(EntityHandle unit, std::int32_t limit = 1000) {
    const std::size_t before = recorder_->Respawned.size();
    for (std::int32_t tick = 1; tick <= limit; ++tick) {
      Tick();
      if (recorder_->Respawned.size() != before) return Get<Respawn>(unit).IsRunning ? -1 : tick;
    }
    return 0;
  }
};

}  // namespace sim::testing::unit_timers
