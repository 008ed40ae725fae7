/*
 * Advances the fades by one tick per call; a finished one removes its own component during the
 * walk.
 */
#include "simulation/units/FadeInSceneSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void FadeInSceneSystem::Update(Frame& frame) {
  frame.Entities().ForEach<FadeIn>([&](lockstep::EntityHandle entity, FadeIn& component) { component.Update(frame, entity); });
}

}  // namespace sim
