#include "simulation/targeting/ModifierQueries.h"

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Hooks.h"
#include "simulation/targeting/TargetingHooks.h"

namespace sim::ModifierQueries {

using lockstep::EntityHandle;

bool HasModifier(Frame& frame, EntityHandle entity, const Utf8String24& id) {
  if (!frame.Entities().HasComponent(ComponentIds::Modifiers, entity)) return false;
  return RequireHook(InstalledTargetingHooks().HasModifier24, "TargetingHooks::HasModifier24")(frame, entity, id);
}

bool HasModifier(Frame& frame, EntityHandle entity, const Utf8String16& id) {
  if (!frame.Entities().HasComponent(ComponentIds::Modifiers, entity)) return false;
  return RequireHook(InstalledTargetingHooks().HasModifier16, "TargetingHooks::HasModifier16")(frame, entity, id);
}

bool HasBuffImmunitiesType(Frame& frame, EntityHandle entity, EBuff kind, EHealthAction action) {
  if (!frame.Entities().HasComponent(ComponentIds::Modifiers, entity)) return false;
  return RequireHook(InstalledTargetingHooks().HasBuffImmunitiesType, "TargetingHooks::HasBuffImmunitiesType")(
      frame, entity, kind, action);
}

}  // namespace sim::ModifierQueries
