/*
 * Runs the Children update once per tick for the entities that hold the component, and tears the
 * component down when it is removed. It keeps no state of its own.
 */
#include "simulation/units/ChildrenSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void ChildrenSystem::Update(Frame& frame) {
  frame.Entities().ForEach<sim::Children>([&](EntityHandle entity, sim::Children& children) { children.Update(frame, entity); });
}

// Children are destroyed before their list is freed, since the list is what names them.
void ChildrenSystem::OnRemoved(Frame& frame, EntityHandle, sim::Children* component) { component->Deinitalize(frame); }

void ChildrenSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  sim::Children::OnUnitUpgrade(frame, entity, upgradeSettings);
}

void ChildrenSystem::OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) {
  sim::Children::OnTowerSkillPurchased(frame, tower, isFirstSkill ? 0 : 1);
}

}  // namespace sim
