/*
 * Answers yes-or-no questions about an entity's modifiers by walking its Modifiers list and
 * testing the Buff of each entry. The public queries differ only in the test they hand to AnyBuff,
 * which does the look-ups, passes over unusable entries and stops at the first match.
 */
#include "simulation/targeting/ModifierQueries.h"

#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/Frame.h"

namespace sim::ModifierQueries {

using lockstep::EntityHandle;

namespace {

// Calls visit(buff) for the entity's modifiers from the last to the first until it returns true.
template <typename Visit>
bool AnyBuff(Frame& frame, EntityHandle entity, Visit&& visit) {
  const Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity);
  lockstep::FrameList<EntityHandle> list;
  // A list that does not resolve gives the same answer as a missing component: no match.
  if (modifiers == nullptr || !frame.Heap().TryResolve(modifiers->ModifierList, list)) return false;
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    const EntityHandle modifier = list.Get(i);
    // A handle in the list may name an entity that is gone, so it is checked before its Buff is
    // read.
    if (!modifier.IsValid() || !frame.Entities().Exists(modifier)) continue;
    const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
    if (buff != nullptr && visit(*buff)) return true;
  }
  return false;
}

template <typename Text>
bool HasModifierWithId(Frame& frame, EntityHandle entity, const Text& id) {
  return AnyBuff(frame, entity, [&](const Buff& buff) { return buff.Id.Equals(id); });
}

}  // namespace

bool HasModifier(Frame& frame, EntityHandle entity, const Utf8String24& id) { return HasModifierWithId(frame, entity, id); }

bool HasModifier(Frame& frame, EntityHandle entity, const Utf8String16& id) { return HasModifierWithId(frame, entity, id); }

bool HasBuffImmunitiesType(Frame& frame, EntityHandle entity, EBuff kind, EHealthAction action) {
  return AnyBuff(frame, entity, [&](const Buff& buff) {
    lockstep::FrameList<BuffBehavior> behaviours;
    // False here only sends AnyBuff on to the next modifier; it does not end the query.
    if (!frame.Heap().TryResolve(buff.Behaviors, behaviours)) return false;
    for (std::int32_t i = behaviours.Count() - 1; i >= 0; --i) {
      const BuffBehavior behaviour = behaviours.Get(i);
      const BuffBehavior_BuffImmunity* immunity = behaviour.TryBuffImmunity();
      if (immunity == nullptr || immunity->BuffType != kind) continue;
      // For HEALTHOVERTIME, an immunity with another HealthAction is passed over and the search
      // goes on; for other kinds action is ignored.
      if (kind != EBuff::HEALTHOVERTIME || immunity->HealthAction == action) return true;
    }
    return false;
  });
}

}  // namespace sim::ModifierQueries
