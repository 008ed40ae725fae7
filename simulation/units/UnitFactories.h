#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

class Frame;
class UnitSettings;
struct ChildrenSettings;

// The factories of units and views: they need the units' own operations, so they live with them.
// A unit from its settings' prefab at the position, initialised, with its children created
// (and signalled) before its own OnUnitCreated; then OnUnitUpgrade above upgrade level 1 and
// OnHeroSpawned for a hero. A level or upgrade level of 0 counts as 1.
lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType);
// The child units of a unit, at the parent's position, each attached with its entry's point.
void CreateChildren(Frame& frame, lockstep::EntityHandle entity, const std::vector<ChildrenSettings>& childrenSettings,
                    lockstep::PlayerIndex playerRef, std::uint8_t level, std::uint8_t upgradeLevel);
// Adds (or reuses) the child's Parent and links it, which lists the child in the parent's Children.
void AddChild(Frame& frame, lockstep::EntityHandle parentEntity, lockstep::EntityHandle childEntity, EAttachPoint attachPoint,
              bool isDynamic, bool preventMovement, bool ignoreParentAbilities);
void DestroyChildrenNonDynamic(Frame& frame, lockstep::EntityHandle entity);
// The entity chosen by the view's animation: its own prototype when the animation names one,
// else the default; an animated view gets its Animator. May draw from the frame's generator.
lockstep::EntityHandle CreateView(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                  lockstep::EntityPrototypeRef defaultPrototype);
lockstep::EntityHandle CreateEntity(Frame& frame, const ViewSettings& view, lockstep::FixedVector3 position, lockstep::EntityHandle target,
                                    lockstep::EntityPrototypeRef defaultPrototype);
lockstep::EntityHandle CreateProjectile(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                        lockstep::FixedVector3 position, std::uint8_t variation);

}  // namespace sim
