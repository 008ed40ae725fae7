// A unit held before it becomes active: it needs only the units' components and its path.

#include "simulation/targeting/SpawnDelay.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim::targeting {

using lockstep::EntityHandle;

void InitializeSpawnDelay(Frame& frame, SpawnDelay& delay, EntityHandle entity, std::uint16_t ticks) {
  delay.Delay = ticks;
  auto& store = frame.Entities();
  if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Respawning;
  if (Spawn* spawn = store.TryGet<Spawn>(entity)) spawn->Disable();
  if (Animator* animator = store.TryGet<Animator>(entity)) animator->Disable();
  if (TimeToLive* timeToLive = store.TryGet<TimeToLive>(entity)) timeToLive->Disable();
  if (FollowPath* followPath = store.TryGet<FollowPath>(entity)) followPath->Stop();
  if (Health* health = store.TryGet<Health>(entity)) health->SetInvulnerable();
  if (Particle* particle = store.TryGet<Particle>(entity)) particle->IsDisabled = true;
}

void UpdateSpawnDelay(Frame& frame, SpawnDelay& delay, EntityHandle entity) {
  SpawnDelay& self = delay;
  // A delay of 0 (never set by the callers) releases the unit at once rather than holding it forever.
  if (self.Delay > 0) --self.Delay;
  if (self.Delay != 0) return;
  auto& store = frame.Entities();
  if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Spawning;
  if (Spawn* spawn = store.TryGet<Spawn>(entity)) spawn->Enable();
  if (TimeToLive* timeToLive = store.TryGet<TimeToLive>(entity)) timeToLive->Enable();
  if (Animator* animator = store.TryGet<Animator>(entity)) animator->Enable();
  if (FollowPath* followPath = store.TryGet<FollowPath>(entity)) followPath->Resume();
  if (Health* health = store.TryGet<Health>(entity)) health->SetVulnerable();
  if (Particle* particle = store.TryGet<Particle>(entity)) particle->IsDisabled = false;
  store.Remove<SpawnDelay>(entity);
}

}  // namespace sim::targeting
