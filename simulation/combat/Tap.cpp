#include "simulation/combat/Tap.h"

#include <limits>

#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/core/Frame.h"
#include "simulation/units/EntityExtensions.h"

namespace sim::combat {

void Tap(Frame& frame, SelectableTappable& tappable, lockstep::EntityHandle entity) {
  SelectableTappable& self = tappable;
  if (self.TapsCount < std::numeric_limits<std::uint8_t>::max()) ++self.TapsCount;
  if (self.TapsCount < self.TapsToAction) return;
  // Copied first: the actions below may destroy the entity and with it this component.
  const bool removeModifier = self.ActionRemoveModifier();
  const bool killUnit = self.ActionKillUnit();
  const Utf8String24 modifier = self.ModifierID;
  if (removeModifier) {
    // A tapped buff entity: the modifier leaves the unit the buff is applied to.
    const Buff* buff = frame.Entities().TryGet<Buff>(entity);
    if (buff != nullptr && frame.Entities().Has<Modifiers>(buff->Target)) {
      ModifierUtils::RemoveModifierByID(frame, buff->Target, modifier);
    }
  }
  // A unit already dead (playing its death, or waiting to respawn) is not killed again: a second
  // death would run the death sequence, and pay its reward, twice.
  auto& store = frame.Entities();
  const bool dead = store.Has<Health>(entity) && !EntityExtensions::IsAlive(entity, frame);
  if (killUnit && store.Exists(entity) && !dead) EntityExtensions::KillOrDestroy(entity, frame);
}

}  // namespace sim::combat
