/*
 * Keeps a holder's Tower handle and its Selectable in step: filling the holder disables its
 * selection, freeing it enables it again.
 */
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

bool RecordMethods<TowerHolder>::IsOccupied(const Frame& frame) const {
  const lockstep::EntityHandle tower = Self().Tower;
  // A handle whose tower has been destroyed counts as free, so occupancy follows the store and not
  // the field alone.
  return tower.IsValid() && frame.Entities().Exists(tower);
}

void RecordMethods<TowerHolder>::PutTower(Frame& frame, lockstep::EntityHandle holder, lockstep::EntityHandle tower) {
  auto& store = frame.Entities();
  if (TowerHolder* self = store.TryGet<TowerHolder>(holder)) self->Tower = tower;
  if (Selectable* selectable = store.TryGet<Selectable>(holder)) selectable->IsDisabled = true;
}

void RecordMethods<TowerHolder>::Free(Frame& frame, lockstep::EntityHandle holder) {
  auto& store = frame.Entities();
  if (TowerHolder* self = store.TryGet<TowerHolder>(holder)) self->Tower = lockstep::EntityHandle::None;
  if (Selectable* selectable = store.TryGet<Selectable>(holder)) selectable->IsDisabled = false;
}

}  // namespace sim
