/*
 * Makes independent copies of target effects and releases what they own. An effect's plain fields
 * copy by assignment, but its lists live on the frame heap, so Duplicate gives the copy lists of
 * its own and Deinitialize lets them go again. DuplicateList and DeinitializeList do the same for
 * whole lists. A copy made here needs its own Deinitialize, or its heap data stays allocated.
 */
#include "simulation/combat/TargetEffects.h"

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/UnitEffect.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/targeting/TargetConditionMethods.h"

namespace sim {

namespace {

template <typename T>
lockstep::ListPtr<T> Copy(Frame& frame, lockstep::ListPtr<T> list) {
  // A none pointer stays none, so an effect without such a list does not gain an empty one.
  return list.IsNone() ? list : FrameListExtensions::DuplicateList(list, frame);
}

}  // namespace

TargetEffect TargetEffectUtils::Duplicate(Frame& frame, const TargetEffect& effect) {
  // At this point the copy still shares its lists with the original, and the cases below replace
  // them. A kind that gains a heap list needs its line here, or releasing one effect would pull
  // the list from under the other.
  TargetEffect copy = effect;
  switch (copy.Field()) {
    case TargetEffect::DAMAGE: {
      auto& m = *copy.Damage();
      m.ExtraDamages = Copy(frame, m.ExtraDamages);
      m.VisualEffects = Copy(frame, m.VisualEffects);
      m.TargetingParams = Duplicate(m.TargetingParams, frame);
      break;
    }
    case TargetEffect::INSTAKILL: {
      auto& m = *copy.Instakill();
      m.VisualEffects = Copy(frame, m.VisualEffects);
      m.TargetingParams = Duplicate(m.TargetingParams, frame);
      break;
    }
    case TargetEffect::HEAL: copy.Heal()->VisualEffects = Copy(frame, copy.Heal()->VisualEffects); break;
    case TargetEffect::MODIFIER: *copy.Modifier() = ModifierUtils::DuplicateEffect(frame, *effect.TryModifier()); break;
    case TargetEffect::UNIT: *copy.Unit() = UnitEffects::Duplicate(frame, *effect.TryUnit()); break;
    default: break;
  }
  return copy;
}

lockstep::ListPtr<TargetEffect> TargetEffectUtils::DuplicateList(Frame& frame, lockstep::ListPtr<TargetEffect> effects) {
  lockstep::FrameList<TargetEffect> source;
  if (effects.IsNone() || !frame.Heap().TryResolve(effects, source)) return {};
  const std::int32_t count = source.Count();
  // An empty source gives an allocated list without entries, not a none pointer.
  const lockstep::ListPtr<TargetEffect> result = frame.Heap().AllocateList<TargetEffect>(count);
  for (std::int32_t i = 0; i < count; ++i) {
    // Each copy may grow the heap: both lists are looked up again.
    const TargetEffect copy = Duplicate(frame, frame.Heap().ResolveList(effects)[i]);
    frame.Heap().ResolveList(result).Add(copy);
  }
  return result;
}

void TargetEffectUtils::Deinitialize(Frame& frame, TargetEffect& effect) {
  switch (effect.Field()) {
    case TargetEffect::DAMAGE:
      Deinitialize(effect.Damage()->TargetingParams, frame);
      effect.Damage()->ClearPointers(frame.Heap());
      return;
    case TargetEffect::INSTAKILL:
      Deinitialize(effect.Instakill()->TargetingParams, frame);
      effect.Instakill()->ClearPointers(frame.Heap());
      return;
    case TargetEffect::HEAL: effect.Heal()->ClearPointers(frame.Heap()); return;
    case TargetEffect::MODIFIER: ModifierUtils::DeinitializeEffect(frame, *effect.Modifier()); return;
    case TargetEffect::UNIT: UnitEffects::Deinitialize(frame, *effect.Unit()); return;
    default: return;
  }
}

void TargetEffectUtils::DeinitializeList(Frame& frame, lockstep::ListPtr<TargetEffect> effects) {
  lockstep::FrameList<TargetEffect> list;
  for (std::int32_t i = 0; frame.Heap().TryResolve(effects, list) && i < list.Count(); ++i) {
    TargetEffect effect = list[i];
    Deinitialize(frame, effect);
    // The cleared copy is written back so that the stored entry does not keep pointers to freed
    // data. The list is resolved again first, since the release changes the heap.
    if (frame.Heap().TryResolve(effects, list)) list.Set(i, effect);
  }
  frame.Heap().Free(effects);
}

}  // namespace sim
