/*
 * Sets the match state on the Gameplay singleton, creating its entity only when the frame has
 * none, so repeated calls return the same entity.
 */
#include "tests/support/MatchStateStandIn.h"

#include "simulation/rules/GeneratedRecords.h"

namespace sim::testing {

lockstep::EntityHandle SetGameplayState(Frame& frame, EGameplayState state) {
  lockstep::EntityHandle entity;
  if (auto* gameplay = frame.Entities().TryGetSingleton<Gameplay>(&entity)) {
    gameplay->State = state;
    return entity;
  }
  entity = frame.Entities().Create();
  frame.Entities().AddOrGet<Gameplay>(entity).State = state;
  return entity;
}

}  // namespace sim::testing
