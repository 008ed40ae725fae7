#include "simulation/units/UnitSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void UnitSystem::Update(Frame& frame) {
  auto& store = frame.Entities();
  // The walk hands each unit over before anything of its step has run, so the component it passes
  // is the entity's Unit as a look-up would find it; the signals it raises may add or remove
  // components, which the walk steps over.
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit& unit) { unit.Update(frame, entity); });
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit& unit) { unit.LateUpdate(frame, entity); });
}

}  // namespace sim
