/*
 * Sets up the single CreepShinyManager at the start, empties it on removal and carries the shiny
 * mark over a polymorph.
 */
#include "simulation/rules/CreepShinyManagerSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void CreepShinyManagerSystem::OnInit(Frame& frame) {
  // An existing singleton is reused and only initialised again.
  if (CreepShinyManager::Instance(frame) == nullptr) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().Add<CreepShinyManager>(entity);
  }
  if (CreepShinyManager* manager = CreepShinyManager::Instance(frame)) manager->Init(frame);
}

void CreepShinyManagerSystem::OnRemoved(Frame& frame, EntityHandle, CreepShinyManager* component) {
  component->Deinitialize(frame);
}

void CreepShinyManagerSystem::OnUnitPolymorphed(Frame& frame, EntityHandle unit, EntityHandle replacement) {
  if (!frame.Entities().Has<CreepShiny>(unit)) return;
  frame.Entities().AddOrGet<CreepShiny>(replacement);
  // The replacement is another entity, so reward and effect are applied anew from its own
  // configuration and level.
  CreepShiny::Initialize(frame, replacement);
}

}  // namespace sim
