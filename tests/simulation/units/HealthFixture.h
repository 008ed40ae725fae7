/*
 * Sets up a frame with one unit of 100 health and an attacker, and gives tests short calls to
 * damage, heal and tick it. Results can be seen in three places: the Health component, the signal
 * lines kept by the recorder, and the events drained from the frame. Damage is only queued by its
 * call and lands in a later Tick, while a heal lands at once, so a test has to tick between
 * dealing damage and checking health. TakeLines and Events hand over what has gathered since their
 * last call.
 */
#pragma once

// A unit's health on a frame of the health, regeneration and stats systems, with a recorder of the health signals.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Signals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/HealthSystem.h"
#include "simulation/units/RegenerationSystem.h"
#include "simulation/units/UnitStatsSystem.h"

namespace sim::testing::health {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// The raw number that stands for 1.0, for expectations on fractions: One / 2 is 0.5.
constexpr std::int64_t One = FixedPoint::One;

inline FixedPoint Hp(std::int64_t value) { return FixedPoint::FromInt(value); }

// A fixed-point configuration node.
inline ConfigurationValue Node(std::string key, std::vector<FixedPoint> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::FP;
  node.FP.Values = std::move(values);
  return node;
}

// Writes each health signal as a line: "pending 40", "changed -40", "death <target> by <source>".
class HealthSignalRecorder : public ListedSystem,
                             public ISignalOnPendingDamageAdded,
                             public ISignalOnHealthChanged,
                             public ISignalOnDeath {
 public:
  // Registered as a system so that the frame's signals reach it; being SignalOnly, it acts only
  // through the handlers below.
  HealthSignalRecorder() : ListedSystem("HealthSignalRecorder", lockstep::SystemKind::SignalOnly) {}
  void OnPendingDamageAdded(Frame&, HealthData data) override { Lines.push_back("pending " + Text(data.Value)); }
  void OnHealthChanged(Frame&, HealthData, FixedPoint applied) override { Lines.push_back("changed " + Text(applied)); }
  // The line is written before the optional destruction, so the death is recorded even when the
  // handler removes the unit whose damage is being applied.
  void OnDeath(Frame& f, EntityHandle entity, EntityHandle killer) override {
    Lines.push_back("death " + std::to_string(entity.Index) + " by " + std::to_string(killer.Index));
    if (DestroyOnDeath) f.Entities().DestroyInstantly(entity);
  }

  // A fraction is printed as its raw number instead of being cut to a whole one, so 0.5 reads
  // "32768 raw" and cannot pass for 0.
  static std::string Text(FixedPoint value) {
    return value.Raw % One == 0 ? std::to_string(value.AsLong()) : std::to_string(value.Raw) + " raw";
  }

  std::vector<std::string> Lines;
  bool DestroyOnDeath = false;
};

// Holds the world of one test: the settings have armour 30 and magic resistance 90 beside the 100
// health, and the handles name the unit under test and the source of its damage.
class HealthTest : public ::testing::Test {
 protected:
  HealthTest() : context_(RuntimeConfig{}, Systems(), 60), frame_(context_) {
    settings_.Health.BaseHealth = Hp(100);
    settings_.Health.PhysicalArmor = Hp(30);
    settings_.Health.MagicResistance = Hp(90);
    settings_.Health.HealthBarSize = EHealthBarSize::Big;
    unit_ = NewUnit();
    attacker_ = frame_.Entities().Create();
  }

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<HealthSystem>());
    roots.push_back(std::make_unique<RegenerationSystem>());
    roots.push_back(std::make_unique<UnitStatsSystem>());
    auto recorder = std::make_unique<HealthSignalRecorder>();
    // The plain pointer is taken before the move, after which the local unique_ptr is empty; the
    // recorder then belongs to the list of systems handed to the context.
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  EntityHandle NewUnit() {
    const EntityHandle entity = frame_.Entities().Create();
    frame_.Entities().AddOrGet<Health>(entity).Initialize(frame_, settings_, 1);
    return entity;
  }

  // Fetches the component on every call, so no reference is kept across ticks or across the unit's
  // removal.
  Health& HealthOf(EntityHandle entity) { return frame_.Entities().Get<Health>(entity); }
  Health& HealthOf() { return HealthOf(unit_); }

  // Always aims at unit_ and names attacker_ as the source; a test that hits another entity has to
  // change Target itself.
  HealthData Record(EHealthAction action, std::int64_t value) {
    HealthData data{};
    data.Action = action;
    data.Source = attacker_;
    data.Target = unit_;
    data.Value = Hp(value);
    return data;
  }
  void Damage(std::int64_t value) { HealthOf().ApplyHealthData(frame_, Record(EHealthAction::Remove, value)); }
  void Heal(std::int64_t value) { HealthOf().ApplyHealthData(frame_, Record(EHealthAction::Add, value)); }
  void Tick() { frame_.Step({}, true); }

  // 0 without a queue: a unit has none before its first damage.
  std::int32_t QueuedDamages() {
    lockstep::FrameListView<HealthData> queue;
    return frame_.Heap().TryView(HealthOf().PendingDamages, queue) ? queue.Count() : 0;
  }
  // The event kinds raised since the last call: 'h' for OnHealthChanged, 'd' for Death.
  std::string Events() {
    std::string kinds;
    // Other event kinds are passed over, so a test's string holds only health changes and deaths,
    // in the order they are dispatched.
    frame_.Events().Dispatch(frame_.Number(), [&](std::int32_t kind, const lockstep::SimulationEvent&) {
      if (kind == EventOnHealthChanged::Id) kinds += 'h';
      if (kind == EventDeath::Id) kinds += 'd';
    });
    return kinds;
  }
  // Leaves the recorder empty, so the next comparison sees only new lines.
  std::vector<std::string> TakeLines() { return std::exchange(recorder_->Lines, {}); }

  // Before the context: Systems() sets it while the context is built.
  HealthSignalRecorder* recorder_ = nullptr;
  // The frame is built on the context and so must be declared after it.
  SimulationContext context_;
  Frame frame_;
  UnitSettings settings_;
  EntityHandle unit_;
  EntityHandle attacker_;
};

}  // namespace sim::testing::health
