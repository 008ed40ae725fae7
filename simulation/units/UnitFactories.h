#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

class Frame;

// The factories of views and the parent links of units; the units themselves are made by the
// life cycle (simulation/lifecycle/UnitFactories.h).

// Adds (or reuses) the child's Parent and links it, which lists the child in the parent's Children.
void AddChild(Frame& frame, lockstep::EntityHandle parentEntity, lockstep::EntityHandle childEntity, EAttachPoint attachPoint,
              ChildLinkOptions options = {});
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
