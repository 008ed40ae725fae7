#include "simulation/units/SortingOrderSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void SortingOrderSystem::Update(Frame& frame) {
  ForEachHeld<Animator, AttachPoints>(frame.Entities(), [](EntityHandle, Animator& animator, AttachPoints& points) {
    animator.SortingOrder = points.GetSortingOrder(EAttachPoint::Floor);
  });
}

}  // namespace sim
