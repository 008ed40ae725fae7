/*
 * Copies the sorting order that AttachPoints gives for its Floor point into Animator, for entities
 * that hold both components.
 */
#include "simulation/units/SortingOrderSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void SortingOrderSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Animator, AttachPoints>([](EntityHandle, Animator& animator, AttachPoints& points) {
    animator.SortingOrder = points.GetSortingOrder(EAttachPoint::Floor);
  });
}

}  // namespace sim
