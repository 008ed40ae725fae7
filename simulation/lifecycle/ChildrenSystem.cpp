/*
 * Connects the children rules to the simulation: the tick and the upgrade and purchase signals are
 * passed on to the lifecycle functions, while a removed component cleans up through its own
 * method.
 */
#include "simulation/lifecycle/ChildrenSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/lifecycle/Children.h"

namespace sim {

void ChildrenSystem::Update(Frame& frame) {
  frame.Entities().ForEach<sim::Children>([&](EntityHandle entity, sim::Children& children) { lifecycle::Update(frame, children, entity); });
}

void ChildrenSystem::OnRemoved(Frame& frame, EntityHandle, sim::Children* component) { component->Deinitalize(frame); }

void ChildrenSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  lifecycle::OnUnitUpgrade(frame, entity, upgradeSettings);
}

// The flag becomes the skill's index: true gives 0, false gives 1.
void ChildrenSystem::OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) {
  lifecycle::OnTowerSkillPurchased(frame, tower, isFirstSkill ? 0 : 1);
}

}  // namespace sim
