// A unit's children as its life makes and moves them: created with it, replaced on an upgrade,
// added by a tower skill, turned with a walking parent.

#include "simulation/lifecycle/Children.h"

#include <utility>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/targeting/GeneratedAssets.h"
#include "simulation/targeting/TowerSkills.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/UnitFactories.h"

namespace sim::lifecycle {

void Update(Frame& frame, const Children& children, lockstep::EntityHandle parent) {
  if (children.List.IsNone()) return;
  auto& store = frame.Entities();
  // A parent without Movement counts as standing still, so its children keep their own facing
  // while the ranges are still passed up.
  const bool parentMoving = store.Has<Movement>(parent) && Movement::IsMoving(frame, parent);
  const lockstep::FixedVector3 facing = EntityExtensions::Direction(parent, frame);
  auto list = frame.Heap().ResolveList(children.List);
  // The backward walk decides whose range stays: with unit children A and B listed in that order,
  // B's range is written first and A's then replaces it. A forward walk would leave B's.
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    const lockstep::EntityHandle child = list[i];
    const Unit* childUnit = store.TryGet<Unit>(child);
    Unit* parentUnit = store.TryGet<Unit>(parent);
    // A parent with TowerBarrack keeps its own main range, though its children are still turned
    // below. A child without a Unit has no range to give, but is turned as well.
    if (childUnit != nullptr && parentUnit != nullptr && !store.HasComponent(ComponentIds::TowerBarrack, parent)) {
      parentUnit->MainRange = childUnit->MainRange;
    }
    // A walking parent turns its children with it, except a child unit busy with a behaviour.
    if (parentMoving && (childUnit == nullptr || !childUnit->IsRunningBehavior())) {
      EntityExtensions::SetDirection(child, frame, facing);
    }
  }
}

void OnUnitUpgrade(Frame& frame, lockstep::EntityHandle entity,
                                            const UpgradeUnitSettings& upgradeSettings) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  // An upgrade without children of its own leaves the present ones in place.
  if (upgradeSettings.Children.empty() || unit == nullptr) return;
  // Both levels are copied before any child is destroyed or created, so the new children get the
  // values the unit had on entry and the unit pointer is not read after the store changes.
  const std::uint8_t level = unit->Level;
  const std::uint8_t upgradeLevel = unit->UpgradeLevel;
  DestroyChildrenNonDynamic(frame, entity);
  CreateChildren(frame, entity, upgradeSettings.Children, EntityExtensions::Owner(entity, frame), level, upgradeLevel);
}

void OnTowerSkillPurchased(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(tower);
  const TowerFields* built = std::as_const(store).TryGet<TowerFields>(tower);
  if (built == nullptr || unit == nullptr) return;
  // A null skill, or one that lists no children, ends here with the tower unchanged.
  const UnlockableSkillSettings* skill = UnlockableSkillOf(frame, *built, skillIndex);
  if (skill == nullptr || skill->Children.empty()) return;
  CreateChildren(frame, tower, skill->Children, EntityExtensions::Owner(tower, frame), unit->Level, unit->UpgradeLevel);
}

}  // namespace sim::lifecycle
