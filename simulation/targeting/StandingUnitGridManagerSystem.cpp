/*
 * Creates the entity that carries the grid singleton, gives its four maps their heap storage when
 * the component is added, and triggers the periodic rebuild.
 */
#include "simulation/targeting/StandingUnitGridManagerSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

namespace {

constexpr std::int32_t MapCapacity = 0;

// A handle of 0 means no map yet; an existing map is kept, so its handle is not overwritten and
// lost.
void AllocateIfNone(Frame& frame, lockstep::DictPtr<std::uint16_t, EntityHandle>& map) {
  if (map.Handle == 0) map = frame.Heap().AllocateDictionary<std::uint16_t, EntityHandle>(MapCapacity);
}

}  // namespace

void StandingUnitGridManagerSystem::OnInit(Frame& frame) {
  const EntityHandle entity = frame.Entities().Create();
  frame.Entities().AddOrGet<StandingUnitGridManager>(entity).Init();
}

void StandingUnitGridManagerSystem::Update(Frame& frame) {
  // With an interval of 8, frames 8 and 16 rebuild while 9 to 15 keep the result of frame 8.
  if (frame.Number() % RebuildInterval != 0) return;
  if (StandingUnitGridManager* grid = StandingUnitGridManager::Instance(frame)) grid->Update(frame);
}

void StandingUnitGridManagerSystem::OnAdded(Frame& frame, EntityHandle, StandingUnitGridManager* component) {
  AllocateIfNone(frame, component->TempTilesPlayer0);
  AllocateIfNone(frame, component->TempTilesPlayer1);
  AllocateIfNone(frame, component->TilesPlayer0);
  AllocateIfNone(frame, component->TilesPlayer1);
}

void StandingUnitGridManagerSystem::OnRemoved(Frame& frame, EntityHandle, StandingUnitGridManager* component) {
  component->ClearPointers(frame.Heap());
}

}  // namespace sim
