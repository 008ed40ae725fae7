#include "simulation/units/UnitSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void UnitSystem::Update(Frame& frame) {
  auto& store = frame.Entities();
  // Signals raised by a unit may add or remove components, so each unit is looked up afresh.
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit&) {
    if (Unit* unit = store.TryGet<Unit>(entity)) unit->Update(frame, entity);
  });
  store.ForEach<Unit>([&](lockstep::EntityHandle entity, Unit&) {
    if (Unit* unit = store.TryGet<Unit>(entity)) unit->LateUpdate(frame, entity);
  });
}

}  // namespace sim
