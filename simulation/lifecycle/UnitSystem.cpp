#include "simulation/lifecycle/UnitSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/lifecycle/UnitLife.h"

namespace sim {

void UnitSystem::Update(Frame& frame) {
  auto& store = frame.Entities();
  // The walk hands each unit over before anything of its step has run, so the component it passes
  // is the entity's Unit as a look-up would find it; the signals it raises may add or remove
  // components, which the walk steps over.
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit& unit) { lifecycle::Update(frame, unit, entity); });
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit& unit) { lifecycle::LateUpdate(frame, unit, entity); });
}

}  // namespace sim
