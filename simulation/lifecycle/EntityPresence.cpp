// A unit out of play and back: its behaviours, stun, movement, target, views and what it carries.

#include "simulation/lifecycle/EntityPresence.h"

#include "simulation/core/GatheredEntities.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/lifecycle/BehaviourDispatch.h"
#include "simulation/lifecycle/UnitLife.h"

namespace sim::lifecycle {

using EntityExtensions::IsAlive;
using EntityExtensions::Owner;

namespace {

// The entities of a list handle, copied first: the calls below may change the heap.
GatheredEntities EntitiesOf(Frame& frame, lockstep::ListPtr<lockstep::EntityHandle> list) {
  // A zero handle, or one whose list the heap no longer resolves, gives an empty result, so
  // callers loop over it without checks of their own.
  GatheredEntities entities;
  lockstep::FrameList<lockstep::EntityHandle> resolved;
  if (list.Handle == 0 || !frame.Heap().TryResolve(list, resolved)) return entities;
  for (std::int32_t i = 0; i < resolved.Count(); ++i) entities.push_back(resolved[i]);
  return entities;
}

// A soldier without a Unit, not alive or still respawning is left out by both the vanish and the
// return below, so a respawning soldier keeps its own state and is not switched on or off with its
// barrack.
bool IsSoldierInPlay(Frame& frame, lockstep::EntityHandle soldier) {
  const auto* unit = frame.Entities().TryGet<Unit>(soldier);
  return IsAlive(soldier, frame) && unit != nullptr && unit->State != UnitState::Respawning;
}

// The soldiers of a barrack (the rules') and the projectiles a unit stores (combat's); none for an
// entity without the component.
GatheredEntities BarrackSoldiers(Frame& frame, lockstep::EntityHandle entity) {
  return EntitiesOf(frame, EntityExtensions::BarrackSoldiers(entity, frame));
}

GatheredEntities StoredProjectiles(Frame& frame, lockstep::EntityHandle entity) {
  const StoreProjectiles* stored = frame.Entities().TryGet<StoreProjectiles>(entity);
  return stored != nullptr ? EntitiesOf(frame, stored->Projectiles) : GatheredEntities{};
}

// The Movement's Enabled flag and the Target's IsDisabled flag, written as they stand (none of
// their own enabling runs).
void WriteMovementEnabled(Frame& frame, lockstep::EntityHandle entity, bool enabled) {
  if (Movement* movement = frame.Entities().TryGet<Movement>(entity)) movement->Enabled = enabled;
}

void WriteTargetDisabled(Frame& frame, lockstep::EntityHandle entity, bool disabled) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->IsDisabled = disabled;
}

}  // namespace

// Works through the entity's components one by one, skipping those it lacks, then calls itself
// with the same destroyWithDelay for children, soldiers in play and stored projectiles. Stopping
// the behaviour comes first, while the unit is not yet stunned or disabled by this call.
void DisappearEntity(Frame& frame, lockstep::EntityHandle entity, bool destroyWithDelay) {
  auto& store = frame.Entities();
  if (auto* unit = store.TryGet<Unit>(entity)) {
    // A negative index means that nothing is running. The index is also checked against the list's
    // length before it is used.
    const std::int32_t running = unit->GetRunningBehavior(frame);
    lockstep::FrameList<UnitBehavior> behaviours;
    if (running >= 0 && frame.Heap().TryResolve(unit->Behaviors, behaviours) && running < behaviours.Count()) {
      // StopRunning works on a copy, because it may change the heap and leave the resolved list
      // stale.
      UnitBehavior behaviour = behaviours[running];
      StopRunning(frame, behaviour, Owner(entity, frame), entity);
      // Both the unit and its list are looked up afresh before the copy goes back. The same index
      // is used, so it is checked against the length again; if the list is gone or shorter, the
      // copy is dropped.
      if (frame.Heap().TryResolve(store.Get<Unit>(entity).Behaviors, behaviours) && running < behaviours.Count()) {
        behaviours.Set(running, behaviour);
      }
    }
    // Fetched from the store again, since the pointer taken before StopRunning may no longer hold.
    SetStunned(frame, store.Get<Unit>(entity), entity, true);
  }
  WriteMovementEnabled(frame, entity, false);
  if (auto* animator = store.TryGet<Animator>(entity)) animator->Disable();
  if (auto* particle = store.TryGet<Particle>(entity)) particle->IsDisabled = true;
  WriteTargetDisabled(frame, entity, true);
  // The State is set back to its zero value as well. ReappearEntity only clears IsDisabled, so a
  // blocker starts from that zero state on its return and not from the one it vanished in.
  if (auto* block = store.TryGet<Block>(entity)) {
    block->IsDisabled = true;
    block->State = static_cast<BlockState>(0);
  }
  if (auto* health = store.TryGet<Health>(entity)) health->SetInvulnerable();
  if (destroyWithDelay) {
    // Reuses a TimeToLive that is already there and starts it again at half a second. Adding a
    // component may move others, so the children are looked up after this step.
    store.AddOrGet<TimeToLive>(entity).Initialize(lockstep::FixedPoint::Half(), lockstep::FixedPoint::Zero(), true);
  }
  // The component pointer is read just once, to copy the list. The calls inside the loop may add
  // components and change the heap, which would spoil a walk over the live list.
  if (const auto* children = store.TryGet<Children>(entity)) {
    for (const auto child : EntitiesOf(frame, children->List)) DisappearEntity(frame, child, destroyWithDelay);
  }
  for (const auto soldier : BarrackSoldiers(frame, entity)) {
    if (IsSoldierInPlay(frame, soldier)) DisappearEntity(frame, soldier, destroyWithDelay);
  }
  for (const auto projectile : StoredProjectiles(frame, entity)) DisappearEntity(frame, projectile, destroyWithDelay);
  UnitCombat::SetModifierEffectsEnabled(frame, entity, false);
  if (auto* selectable = store.TryGet<Selectable>(entity)) selectable->IsDisabled = true;
}

// Undoes the switches of DisappearEntity and walks the same children, soldiers and projectiles.
// The stopped behaviour is not started again.
void ReappearEntity(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  if (auto* unit = store.TryGet<Unit>(entity)) {
    SetStunned(frame, *unit, entity, false);
    // The call above takes back one stun only. A unit that was also stunned by something else is
    // still stunned here, so its movement has to stay off.
    if (!Unit::IsStunned(frame, entity)) WriteMovementEnabled(frame, entity, true);
  }
  if (auto* animator = store.TryGet<Animator>(entity)) {
    animator->Enable();
    animator->PlayIdleOnCompleted = false;
  }
  if (auto* particle = store.TryGet<Particle>(entity)) particle->IsDisabled = false;
  if (auto* block = store.TryGet<Block>(entity)) block->IsDisabled = false;
  WriteTargetDisabled(frame, entity, false);
  if (auto* health = store.TryGet<Health>(entity)) health->SetVulnerable();
  if (const auto* children = store.TryGet<Children>(entity)) {
    for (const auto child : EntitiesOf(frame, children->List)) ReappearEntity(frame, child);
  }
  for (const auto soldier : BarrackSoldiers(frame, entity)) {
    // Judged by the soldier's state now, not by a record of who vanished: a soldier that began to
    // respawn in the meantime is skipped.
    if (IsSoldierInPlay(frame, soldier)) ReappearEntity(frame, soldier);
  }
  for (const auto projectile : StoredProjectiles(frame, entity)) ReappearEntity(frame, projectile);
  UnitCombat::SetModifierEffectsEnabled(frame, entity, true);
  if (auto* selectable = store.TryGet<Selectable>(entity)) selectable->IsDisabled = false;
}

}  // namespace sim::lifecycle
