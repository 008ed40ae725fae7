/*
 * Counts down the time until a dead unit returns. StartCountdown loads TimeTotal into TimeElapsed,
 * Update subtracts the scaled delta time and raises the signal when none is left, and Complete
 * cuts a running countdown short.
 */
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

void RecordMethods<Respawn>::Initialize(FixedPoint timeTotal) {
  Respawn& self = Self();
  self.IsRunning = false;
  self.TimeTotal = timeTotal;
  self.IsDisabled = false;
}

void RecordMethods<Respawn>::Configure(Frame&, EntityHandle, const IConfiguration& configuration, std::int32_t level) {
  FixedPoint value;
  if (!configuration.TryGetValue("respawn", level, value)) return;
  Self().TimeTotal = value;
  Complete();
}

void RecordMethods<Respawn>::StartCountdown() {
  Self().IsRunning = true;
  Self().TimeElapsed = Self().TimeTotal;
}

void RecordMethods<Respawn>::Complete() {
  // Complete has no frame to raise the signal with, so it just uses up the time and leaves the
  // rest to Update.
  if (Self().IsRunning) Self().TimeElapsed = FixedPoint::Zero();
}

void RecordMethods<Respawn>::Update(Frame& frame, EntityHandle entity) {
  Respawn& self = Self();
  if (!self.IsRunning) return;
  self.TimeElapsed -= ApplyRespawnMultiplier(frame, entity, frame.DeltaTime());
  if (self.TimeElapsed.Raw > 0) return;
  // Cleared before the signal, so that a countdown restarted by a handler is not switched off
  // again afterwards.
  self.IsRunning = false;
  frame.Signals().OnRespawnTimeCompleted(entity);
}

FixedPoint RecordMethods<Respawn>::ApplyRespawnMultiplier(Frame& frame, EntityHandle entity, FixedPoint dt) {
  const auto* stats = frame.Entities().TryGet<UnitStats>(entity);
  if (stats == nullptr) return dt;
  const FixedPoint speed = stats->GetFinalValue(frame, EStatType::RespawnTime);
  // The two formulas meet at speed 1. Speed 2 counts twice as fast, while 0.5 gives dt / 1.5 and 0
  // gives dt / 2; below 1 the divisor stays above 1, so it cannot reach zero.
  if (speed >= FixedPoint::OneValue()) return dt * speed;
  // Below 1 the distance to 1 is added to the divisor.
  return dt / (FixedPoint::FromInt(2) - speed);
}

}  // namespace sim
