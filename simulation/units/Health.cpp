/*
 * Keeps a unit's health and reports its changes as signals and events. A heal takes effect inside
 * ApplyHealthData, while damage is appended to a list on the frame heap and settled in order by
 * Update. Initialize turns queuing on, and Deinitialize frees the list and turns it off. Handlers
 * may move or destroy the component, so the drain works from the entity and the list handle, not
 * from a held reference.
 */
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/UnitStatValues.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Takes one queued record off the unit; true when the unit is still alive afterwards.
bool RemoveHealth(Frame& frame, EntityHandle entity, const HealthData& data) {
  // Looked up for each record, since handlers of the previous one may have removed the component;
  // false then stops the drain.
  Health* health = frame.Entities().TryGet<Health>(entity);
  if (health == nullptr) return false;
  // The record is used up without event or signal, and the drain goes on to the next one.
  if (health->IsInvulnerable()) return true;
  const FixedPoint before = health->CurrentHealth;
  // A hit of 50 on 30 health leaves 0, and the signal reports -30, the health really lost; the
  // event carries the record itself.
  health->CurrentHealth = lockstep::Max(before - data.Value, FixedPoint::Zero());
  // Read before the event and the signal, because the health pointer may no longer be valid after
  // them.
  const FixedPoint after = health->CurrentHealth;
  events::OnHealthChanged(frame.Events(), frame.IsVerified(), frame.Number(), data);
  frame.Signals().OnHealthChanged(data, after - before);
  if (auto* regeneration = frame.Entities().TryGet<Regeneration>(data.Target)) {
    regeneration->TimeForRegeneration = FixedPoint::Zero();
  }
  if (after.Raw > 0) return true;
  // The false returned below ends the drain, so records behind the fatal one cannot raise a second
  // death.
  frame.Signals().OnDeath(data.Target, data.Source);
  events::Death(frame.Events(), frame.IsVerified(), frame.Number(), data.Target);
  return false;
}

// Applies the queued records, those queued by the handlers while draining included, then empties
// the queue. Kept out of line: most units have nothing queued on most ticks.
[[gnu::noinline]] void DrainPendingDamages(Frame& frame, EntityHandle entity, lockstep::ListPtr<HealthData> handle) {
  // Raised once per drain, not once per hit, and before any health is taken.
  if (frame.Entities().Has<Unit>(entity)) frame.Signals().OnUnitDamageReceived(entity);
  // A handler that destroys the unit frees the queue, hence the look-up on each step.
  lockstep::FrameList<HealthData> queue;
  for (std::int32_t i = 0; frame.Heap().TryResolve(handle, queue) && i < queue.Count(); ++i) {
    if (!RemoveHealth(frame, entity, queue.Get(i))) break;
  }
  // Also discards the records skipped by the break. Resolved once more because the last handler
  // may have freed the queue.
  if (frame.Heap().TryResolve(handle, queue)) queue.Clear();
}

}  // namespace

void RecordMethods<Health>::Initialize(Frame& frame, const UnitSettings& settings, std::int32_t) {
  Health& self = Self();
  self.MaxHealth = settings.Health.BaseHealth;
  self.CurrentHealth = settings.Health.BaseHealth;
  self.HealthBarSize = settings.Health.HealthBarSize;
  self.UsePlayerLivesAsLevel = settings.Health.UsePlayerLivesAsLevel;
  // The queue comes with the first damage: many units never take any.
  self.Flags = static_cast<std::uint8_t>(self.Flags | QueuesDamageBit);
  lockstep::FrameList<HealthData> queue;
  // A component initialised again keeps its list but drops the hits left in it.
  if (frame.Heap().TryResolve(self.PendingDamages, queue)) queue.Clear();
  self.CurrentMultiplier = FixedPoint::OneValue();
}

void RecordMethods<Health>::Deinitialize(Frame& frame) {
  Health& self = Self();
  frame.Heap().Free(self.PendingDamages);
  // With the handle empty and the bit cleared, later damage neither finds a queue nor makes a new
  // one.
  self.PendingDamages = {};
  self.Flags = static_cast<std::uint8_t>(self.Flags & ~QueuesDamageBit);
}

void RecordMethods<Health>::Configure(Frame& frame, EntityHandle entity, const IConfiguration& configuration,
                                      std::int32_t level) {
  Health& self = Self();
  if (self.UsePlayerLivesAsLevel) {
    // Replaces the passed level for both look-ups below.
    level = PlayerRefExtensions::Fields(EntityExtensions::Owner(entity, frame), frame).Lives;
  }
  FixedPoint health;
  // MaxHealth already carries the multiplier, so only a configured base is scaled.
  if (configuration.TryGetValue("health", level, health)) self.MaxHealth = self.CurrentMultiplier * health;
  bool invulnerable = false;
  // Without the key the flag stays as it was.
  if (configuration.TryGetValue("spawnInvulnerable", level, invulnerable)) self.IsInvulnerable(invulnerable);
  // Comes after the maximum is settled: with a multiplier of 1.5 and a configured health of 200,
  // both values end at 300.
  self.CurrentHealth = self.MaxHealth;
}

void RecordMethods<Health>::ApplyHealthData(Frame& frame, const HealthData& data) {
  Health& self = Self();
  // Heals cannot revive a unit; OnRespawn and ForceCurrent write the health directly.
  if (self.CurrentHealth.Raw <= 0) return;
  switch (data.Action) {
    case EHealthAction::Remove: {
      // The handle outlives any move of this component by the handlers; a handler that destroys
      // the unit frees the queue. The first damage makes it, before a handler can move the
      // component. Health never initialised has no queue and takes no damage.
      if (self.PendingDamages.IsNone() && (self.Flags & QueuesDamageBit) != 0) {
        self.PendingDamages = frame.Heap().AllocateList<HealthData>(PendingDamagesCapacity);
      }
      const lockstep::ListPtr<HealthData> queue = self.PendingDamages;
      // Raised before the record is in the list, so damage that a handler queues on this unit
      // lands ahead of it. The code after this line uses the copied handle, not self.
      frame.Signals().OnPendingDamageAdded(data);
      lockstep::FrameList<HealthData> list;
      if (frame.Heap().TryResolve(queue, list)) list.Add(data);
      return;
    }
    case EHealthAction::Add: {
      // Also true above the maximum, where the Min below would otherwise turn a heal into a loss.
      if (self.CurrentHealth >= self.MaxHealth) return;
      events::OnHealthChanged(frame.Events(), frame.IsVerified(), frame.Number(), data);
      const FixedPoint before = self.CurrentHealth;
      // A heal of 25 at 90 of 100 stops at 100, and the signal reports +10.
      self.CurrentHealth = lockstep::Min(before + data.Value, self.MaxHealth);
      frame.Signals().OnHealthChanged(data, self.CurrentHealth - before);
      return;
    }
    case EHealthAction::None:
      return;
  }
}

void RecordMethods<Health>::Update(Frame& frame, EntityHandle entity) {
  Health& self = Self();
  if (self.CurrentHealth.Raw <= 0) return;
  const auto& store = frame.Entities();
  if (const auto* stats = store.TryGet<UnitStats>(entity)) {
    const FixedPoint multiplier = FinalValueOf<EStatType::MaximumHealth>(*stats);
    // A multiplier of 0 or less is ignored. Skipping an unchanged one avoids repeated fixed-point
    // division, which could drift by rounding.
    if (multiplier.Raw > 0 && multiplier != self.CurrentMultiplier) {
      if (self.CurrentMultiplier.Raw > 0) {
        // Takes the old multiplier out before the new one goes in. Going from 1.5 to 2, 90 of 150
        // becomes 60 of 100 and then 120 of 200, so the fraction stays 0.6.
        self.CurrentHealth = self.CurrentHealth / self.CurrentMultiplier;
        self.MaxHealth = self.MaxHealth / self.CurrentMultiplier;
      }
      self.CurrentHealth = self.CurrentHealth * multiplier;
      self.MaxHealth = self.MaxHealth * multiplier;
      self.CurrentMultiplier = multiplier;
    }
  }
  const lockstep::ListPtr<HealthData> handle = self.PendingDamages;
  lockstep::FrameListView<HealthData> queue;
  // A unit that has never been hit has no list, so the view fails and the tick ends here.
  if (!frame.Heap().TryView(handle, queue) || queue.Empty()) return;
  DrainPendingDamages(frame, entity, handle);
}

bool RecordMethods<Health>::IsAlive() const { return Self().CurrentHealth.Raw > 0; }

// Uses >= because ForceCurrent and ForceMax can leave the current health above the maximum.
bool RecordMethods<Health>::IsFull() const { return Self().CurrentHealth >= Self().MaxHealth; }

bool RecordMethods<Health>::IsInvulnerable() const { return (Self().Flags & InvulnerableBit) != 0; }

void RecordMethods<Health>::IsInvulnerable(bool value) {
  Health& self = Self();
  // Changes its own bit only, so QueuesDamageBit survives.
  self.Flags = static_cast<std::uint8_t>(value ? (self.Flags | InvulnerableBit) : (self.Flags & ~InvulnerableBit));
}

void RecordMethods<Health>::SetInvulnerable() { IsInvulnerable(true); }

void RecordMethods<Health>::SetVulnerable() { IsInvulnerable(false); }

// Writes the fields directly and bypasses the damage queue.
void RecordMethods<Health>::ForceKill(Frame&, EntityHandle) {
  IsInvulnerable(false);
  Self().CurrentHealth = FixedPoint::Zero();
}

void RecordMethods<Health>::OnRespawn() { Self().CurrentHealth = Self().MaxHealth; }

FixedPoint RecordMethods<Health>::GetCurrentHealthPercentage() const {
  const Health& self = Self();
  // Guards the division below.
  if (self.MaxHealth.Raw <= 0) return FixedPoint::Zero();
  return self.CurrentHealth / self.MaxHealth;
}

FixedPoint RecordMethods<Health>::GetMaxHealth() const { return Self().MaxHealth; }

FixedPoint RecordMethods<Health>::GetCurrentHealth() const { return Self().CurrentHealth; }

// Stores the value as given: no clamp to the maximum, no signal and no event.
void RecordMethods<Health>::ForceCurrent(FixedPoint value) { Self().CurrentHealth = value; }

// Leaves the current health and CurrentMultiplier alone, so the next change of multiplier rescales
// this value as if it already carried the old one.
void RecordMethods<Health>::ForceMax(FixedPoint value) { Self().MaxHealth = value; }

}  // namespace sim
