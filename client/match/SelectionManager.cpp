/*
 * Keeps the selected entities in the order they were selected and announces changes through
 * ClientEvents. The list is changed before the matching event goes out, so a listener reading
 * CurrentSelection sees the new state. While enabled, a death event or the hide-HUD event leads
 * into the same removal methods that callers use.
 */
#include "client/match/SelectionManager.h"

#include <algorithm>

#include "client/match/ClientEvents.h"
#include "client/match/VeyBehaviour.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/core/GeneratedRecords.h"

namespace client {

namespace {

// Without a frame no entity counts as existing, so Select then only clears and SelectOnEnd adds
// nothing.
bool ExistsInPredictedFrame(lockstep::EntityHandle entity) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  return frame != nullptr && frame->Entities().Exists(entity);
}

}  // namespace

void SelectionManager::Select(std::span<const lockstep::EntityHandle> entities) {
  // Listeners drop the old selection before they hear of the new one. The span must not view
  // currentSelection_, which is emptied here before the span is read.
  UnselectAll();
  for (const lockstep::EntityHandle entity : entities) {
    if (!ExistsInPredictedFrame(entity)) continue;
    currentSelection_.push_back(entity);
    ClientEvents::Instance()->EventSelect.Emit(entity);
  }
}

void SelectionManager::SelectOnEnd(std::span<const lockstep::EntityHandle> entities) {
  for (const lockstep::EntityHandle entity : entities) {
    if (!ExistsInPredictedFrame(entity)) continue;
    currentSelection_.push_back(entity);
    ClientEvents::Instance()->EventSelectOnEnd.Emit(entity);
  }
}

void SelectionManager::Unselect(std::span<const lockstep::EntityHandle> entities) {
  for (const lockstep::EntityHandle entity : entities) {
    // One entry goes per listed handle: from A, B, A, unselecting A leaves B, A, and listing A
    // twice removes both.
    const auto it = std::ranges::find(currentSelection_, entity);
    if (it == currentSelection_.end()) continue;
    currentSelection_.erase(it);
    ClientEvents::Instance()->EventUnselect.Emit(entity);
  }
}

void SelectionManager::UnselectAll() {
  currentSelection_.clear();
  ClientEvents::Instance()->EventUnselectAll.Emit();
}

void SelectionManager::OnEnable() {
  lockstep::EventDispatcher::Default().Subscribe<sim::EventDeath>(this, [this](const sim::EventDeath& event) { OnDeath(event.Entity); });
  ClientEvents* events = ClientEvents::Instance();
  events->EventHideHud.Connect(Signal<>::Bind(this, &SelectionManager::OnHideHud));
  // Remembered so that OnDisable can disconnect from this same hub.
  events_ = events;
}

void SelectionManager::OnDisable() {
  lockstep::EventDispatcher::Default().Unsubscribe(this, sim::EventDeath::Id);
  if (ClientEvents* events = events_.Get()) events->EventHideHud.Disconnect(Signal<>::Bind(this, &SelectionManager::OnHideHud));
  events_ = nullptr;
}

void SelectionManager::OnDeath(lockstep::EntityHandle entity) {
  if (std::ranges::find(currentSelection_, entity) == currentSelection_.end()) return;
  // Unselect takes a span, so the single handle is wrapped in an array.
  const lockstep::EntityHandle dead[] = {entity};
  Unselect(dead);
}

void SelectionManager::OnHideHud() { UnselectAll(); }

}  // namespace client
