/*
 * Runs modifiers, which are entities of their own that carry a Buff and are listed on the unit
 * they affect. AddModifier creates the entity, lets BuffUtils::Initialize copy the lists and start
 * the behaviours, and then lists it; UpdateHeld ticks the behaviours and ends what has finished.
 * An ordinary end runs through EndModifier: BuffUtils::Deinitialize first, then the event, the
 * list and the entity. Behaviours and view calls can change the store and the heap, so pointers
 * and lists are mostly looked up again after such a call. The target effect functions at the end
 * choose the units and hand them to AddModifier.
 */
#include "simulation/combat/Modifiers.h"

#include <algorithm>

#include "simulation/combat/BuffKinds.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/units/UnitFactories.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameList;
using lockstep::ListPtr;
using lockstep::PlayerIndex;

namespace {

bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// Stricter than Exists: an entity waiting for its destruction still exists but takes no new
// effect.
bool IsLive(Frame& frame, EntityHandle entity) { return Exists(frame, entity) && !frame.Entities().IsDestroyPending(entity); }

// Needs every one of the asked bits, not just one: a set of 5 has 4, but a set of 1 does not have
// 3. Asking for no bits gives true for any set.
bool HasFlags(ModifierFlags set, ModifierFlags bits) {
  return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(bits)) == static_cast<std::int32_t>(bits);
}

// The handle goes to 0 in the caller's own field, so a second call on the same field frees
// nothing.
template <typename T>
void FreeList(Frame& frame, ListPtr<T>& list) {
  if (!list.IsNone()) frame.Heap().Free(list);
  list.Handle = 0;
}

void RaiseBuffEvent(Frame& frame, EntityHandle target) {
  events::OnBuffAddedOrRemoved(frame.Events(), frame.IsVerified(), frame.Number(), target);
}

// Runs op on a copy of each behaviour of the modifier's Buff, first to last, writing each back. The
// Buff and its list are looked up again per step: a behaviour may end the modifier itself.
template <typename Op>
void ForEachBehaviour(Frame& frame, EntityHandle modifier, Op&& op) {
  // The loop has no end test of its own, because a behaviour may change the list or end the
  // modifier; the check on the fresh lookup stops it.
  for (std::int32_t i = 0;; ++i) {
    Buff* buff = Exists(frame, modifier) ? frame.Entities().TryGet<Buff>(modifier) : nullptr;
    FrameList<BuffBehavior> list;
    if (buff == nullptr || buff->Behaviors.IsNone() || !frame.Heap().TryResolve(buff->Behaviors, list) || i >= list.Count()) return;
    const ListPtr<BuffBehavior> handle = buff->Behaviors;
    BuffBehavior behaviour = list.Get(i);
    op(behaviour, *buff);
    // The copy goes back only if the Buff still holds the same list and the slot is still there;
    // if op ended the modifier or swapped the list, the copy is dropped. Anything op wrote to the
    // stored entry directly is overwritten by the copy.
    if (Buff* again = Exists(frame, modifier) ? frame.Entities().TryGet<Buff>(modifier) : nullptr;
        again != nullptr && again->Behaviors.Handle == handle.Handle && frame.Heap().TryResolve(handle, list) && i < list.Count()) {
      list.Set(i, behaviour);
    }
  }
}

// Ends the views of a Buff from the last to the first and frees their list.
void EndViews(Frame& frame, Buff& buff, bool stopSounds) {
  FrameList<EntityHandle> views;
  if (buff.VisualEffects.IsNone() || !frame.Heap().TryResolve(buff.VisualEffects, views)) {
    buff.VisualEffects.Handle = 0;
    return;
  }
  // The Buff lets go of the list before the first view ends. A nested call for the same Buff then
  // finds handle 0 and cannot free the list a second time.
  const ListPtr<EntityHandle> handle = buff.VisualEffects;
  buff.VisualEffects.Handle = 0;
  auto& store = frame.Entities();
  for (std::int32_t i = views.Count() - 1; i >= 0; --i) {
    if (!frame.Heap().TryResolve(handle, views) || i >= views.Count()) continue;
    const EntityHandle entity = views.Get(i);
    if (!Exists(frame, entity)) continue;
    if (stopSounds) {
      if (SfxInfo* sound = store.TryGet<SfxInfo>(entity)) sound->Deinitialize();
    }
    // Entities with a VisualEffect get their exit played; any other view entity goes at once.
    if (store.Has<VisualEffect>(entity)) {
      VisualEffectUtils::PlayExit(frame, entity);
    } else {
      store.DestroyInstantly(entity);
    }
  }
  // Freed after the loop, because the loop resolves this handle for each view.
  frame.Heap().Free(handle);
}

// Takes off the first shader of the list, the same one BuffUtils::Initialize puts on. It reads the
// Buff's own list, so it has to run before that list is freed.
void RemoveShader(Frame& frame, const Buff& buff) {
  FrameList<AssetRefShaderEffectsSettings> shaders;
  if (buff.ShaderEffects.IsNone() || !frame.Heap().TryResolve(buff.ShaderEffects, shaders) || shaders.Count() == 0) return;
  if (Animator* animator = Exists(frame, buff.Target) ? frame.Entities().TryGet<Animator>(buff.Target) : nullptr) {
    animator->RemoveShaderEffect(frame, buff.Target, shaders.Get(0));
  }
}

// found tells a missing list from an empty one: it is true for a list with no entries, and false
// without the component or when the handle does not resolve.
FrameList<EntityHandle> ListOf(Frame& frame, EntityHandle entity, bool& found) {
  FrameList<EntityHandle> list;
  const Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity);
  found = modifiers != nullptr && frame.Heap().TryResolve(modifiers->ModifierList, list);
  return list;
}

// Visits the entity's listed modifiers from the last to the first that exist (and, with
// skipPending, are not pending destruction). The list is resolved again per step: a visit may
// change it.
template <typename Visit>
void ForEachListed(Frame& frame, EntityHandle entity, bool skipPending, Visit&& visit) {
  bool found = false;
  FrameList<EntityHandle> list = ListOf(frame, entity, found);
  if (!found) return;
  // Going down keeps the walk right when a visit ends its own modifier. With A B C D and i = 1,
  // ending B by swap leaves A D C; D was visited before, and A at 0 is still to come.
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    list = ListOf(frame, entity, found);
    if (!found || i >= list.Count()) continue;
    const EntityHandle modifier = list.Get(i);
    if (!Exists(frame, modifier) || (skipPending && frame.Entities().IsDestroyPending(modifier))) continue;
    if (const Buff* buff = frame.Entities().TryGet<Buff>(modifier)) visit(modifier, *buff);
  }
}

// How EndModifier ends one modifier. The defaults serve RemoveMatching; RemoveAll sets both
// fields.
struct EndOptions {
  bool isDying = false;
  // The list keeps its order; else the last entry takes the ended one's slot.
  bool keepOrder = false;
};

// Ends the modifier, tells the view, takes it off the list and destroys it.
void EndModifier(Frame& frame, EntityHandle entity, EntityHandle modifier, EndOptions options = {}) {
  const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
  // Read before Deinitialize, whose behaviours may take the Buff away; the event still needs the
  // target afterwards.
  const EntityHandle target = buff != nullptr ? buff->Target : EntityHandle::None;
  BuffUtils::Deinitialize(frame, modifier, options.isDying);
  RaiseBuffEvent(frame, target);
  bool found = false;
  // Looked up after the end actions, since these may have changed the list. If the modifier is no
  // longer in it, the list stays as it is.
  FrameList<EntityHandle> list = ListOf(frame, entity, found);
  if (const std::int32_t at = found ? list.IndexOf(modifier) : -1; at >= 0) {
    // Ending B in A B C D gives A D C by swap, or A C D with keepOrder. For the last entry both
    // ways come to the same.
    const std::int32_t last = list.Count() - 1;
    if (!options.keepOrder && at != last) list.Set(at, list.Get(last));
    list.RemoveAt(options.keepOrder ? at : last);
  }
  frame.Entities().DestroyInstantly(modifier);
}

// match is asked when a modifier's turn comes, so it sees the Buff as left by the ends of those
// listed after it.
template <typename Match>
void RemoveMatching(Frame& frame, EntityHandle entity, bool skipPending, Match&& match) {
  ForEachListed(frame, entity, skipPending, [&](EntityHandle modifier, const Buff& buff) {
    if (match(buff)) EndModifier(frame, entity, modifier);
  });
}

}  // namespace

// ---------------------------------------------------------------- Buff

namespace BuffUtils {

// Bit 0 of Flags marks a finished Buff. It is a request: the modifier lives on until UpdateHeld
// finds the bit.
bool IsFinished(const Buff& buff) { return (buff.Flags & 1U) != 0; }

// Leaves the other bits alone: 6 becomes 7 when set and 6 again when cleared.
void SetFinished(Buff& buff, bool finished) {
  buff.Flags = static_cast<std::uint8_t>(finished ? (buff.Flags | 1U) : (buff.Flags & ~1U));
}

void Initialize(Frame& frame, EntityHandle modifier, EntityHandle source, EntityHandle target,
                ListPtr<BuffBehavior> behaviours, ListPtr<VisualEffectSettings> views, ListPtr<VisualEffectSettings> viewsOnRemove,
                ListPtr<AssetRefShaderEffectsSettings> shaders, PlayerIndex sourcePlayer, ModifierFlags flags) {
  auto& store = frame.Entities();
  {
    // AddModifier has already added the Buff to store its Id, so this normally finds that one. The
    // block ends the reference's life before the behaviours start.
    Buff& buff = store.AddOrGet<Buff>(modifier);
    buff.Owner = source;
    buff.Target = target;
    // The Buff takes duplicates because Deinitialize frees its lists, while the effect keeps and
    // later frees its own.
    buff.ShaderEffects = FrameListExtensions::DuplicateList(shaders, frame);
    // Without a valid player the modifier counts for the player of its source;
    // RemoveModifierByPlayer compares against this field.
    buff.SourcePlayer = sourcePlayer.IsValid() ? sourcePlayer : EntityExtensions::Player(source, frame);
    buff.VisualEffectsOnRemove = FrameListExtensions::DuplicateList(viewsOnRemove, frame);
    FrameList<AssetRefShaderEffectsSettings> shaderList;
    if (!shaders.IsNone() && frame.Heap().TryResolve(shaders, shaderList) && shaderList.Count() > 0) {
      if (Animator* animator = store.TryGet<Animator>(target)) animator->SetShaderEffect(frame, target, shaderList.Get(0));
    }
  }
  FixedPoint longest{};
  FrameList<BuffBehavior> given;
  if (!behaviours.IsNone() && frame.Heap().TryResolve(behaviours, given)) {
    const ListPtr<BuffBehavior> own = frame.Heap().AllocateList<BuffBehavior>(given.Count());
    for (std::int32_t i = 0; i < given.Count(); ++i) {
      const BuffBehavior copy = BuffKinds::Duplicate(frame, given.Get(i));
      // The new list is resolved for each Add, after Duplicate has had its chance to use the heap.
      frame.Heap().ResolveList(own).Add(copy);
    }
    // Stored before the start, because ForEachBehaviour finds the list through the Buff.
    store.Get<Buff>(modifier).Behaviors = own;
    ForEachBehaviour(frame, modifier, [&](BuffBehavior& behaviour, Buff& buff) {
      BuffKinds::Initialize(frame, behaviour, modifier, buff);
      // Read after the behaviour has started, so a duration set at the start counts. Durations of
      // 3, 5 and 2 give the views 5; without behaviours it stays zero.
      longest = std::max(longest, BuffKinds::GetDuration(behaviour).second);
    });
  }
  // A behaviour may have ended the modifier while starting; then no views are spawned for it.
  if (!views.IsNone() && Exists(frame, modifier)) {
    Buff& buff = store.Get<Buff>(modifier);
    ListPtr<EntityHandle> spawned = VisualEffectUtils::SpawnVisualEffects(
        frame, views, {.source = buff.Owner, .target = buff.Target, .keepList = true, .duration = longest});
    // The spawn may have changed the store; the Buff is looked up again.
    if (Buff* again = store.TryGet<Buff>(modifier)) {
      // keepList hands the list of spawned views to the Buff, and EndViews frees it later. Without
      // a Buff to hold it, the list is freed here.
      again->VisualEffects = spawned;
    } else {
      FreeList(frame, spawned);
    }
  }
  // Set last, so the behaviours start and the views spawn before the Buff carries these flags.
  if (Buff* buff = store.TryGet<Buff>(modifier)) buff->SettingsFlags = flags;
}

void Update(Frame& frame, EntityHandle modifier) {
  ForEachBehaviour(frame, modifier, [&](BuffBehavior& behaviour, Buff& buff) { BuffKinds::Update(frame, behaviour, modifier, buff); });
}

void Refresh(Frame& frame, EntityHandle modifier) {
  const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
  FrameList<BuffBehavior> behaviours;
  if (buff == nullptr || buff->Behaviors.IsNone() || !frame.Heap().TryResolve(buff->Behaviors, behaviours) ||
      behaviours.Count() == 0) {
    return;
  }
  ForEachBehaviour(frame, modifier, [&](BuffBehavior& behaviour, Buff& own) { BuffKinds::Refresh(frame, behaviour, modifier, own); });
  // The behaviours have run since the first lookup, so the old pointer may no longer hold.
  buff = frame.Entities().TryGet<Buff>(modifier);
  FrameList<EntityHandle> views;
  if (buff == nullptr || buff->VisualEffects.IsNone() || !frame.Heap().TryResolve(buff->VisualEffects, views)) return;
  for (std::int32_t i = 0; i < views.Count(); ++i) {
    const EntityHandle view = views.Get(i);
    if (Exists(frame, view) && frame.Entities().Has<VisualEffect>(view)) VisualEffectUtils::RefreshVisualEffect(frame, view);
  }
}

// Frees the view list but keeps the behaviours, the shader list and the on-remove views. A later
// Deinitialize therefore still runs its end actions and spawns those views.
void Remove(Frame& frame, EntityHandle modifier) {
  ForEachBehaviour(frame, modifier, [&](BuffBehavior& behaviour, Buff& buff) { BuffKinds::Remove(frame, behaviour, modifier, buff); });
  Buff* buff = Exists(frame, modifier) ? frame.Entities().TryGet<Buff>(modifier) : nullptr;
  if (buff == nullptr) return;
  EndViews(frame, *buff, false);
  if (Buff* again = frame.Entities().TryGet<Buff>(modifier)) RemoveShader(frame, *again);
}

// The order matters: the on-remove views need the modifier and its target, the behaviours need
// their list, and the shader is found through the shader list. Each list is freed after its last
// use.
void Deinitialize(Frame& frame, EntityHandle modifier, bool isDying) {
  auto& store = frame.Entities();
  Buff* buff = store.TryGet<Buff>(modifier);
  if (buff == nullptr) return;
  FrameList<VisualEffectSettings> onRemove;
  if (!buff->VisualEffectsOnRemove.IsNone() && frame.Heap().TryResolve(buff->VisualEffectsOnRemove, onRemove) &&
      onRemove.Count() > 0 && Exists(frame, modifier) && Exists(frame, buff->Target)) {
    VisualEffectUtils::SpawnVisualEffects(frame, buff->VisualEffectsOnRemove, {.source = modifier, .target = buff->Target});
  }
  ForEachBehaviour(frame, modifier, [&](BuffBehavior& behaviour, Buff& own) {
    BuffKinds::Deinitialize(frame, behaviour, modifier, own, isDying);
  });
  // Looked up again because an end action may have removed the Buff; the same holds after EndViews
  // below.
  buff = store.TryGet<Buff>(modifier);
  if (buff == nullptr) return;
  FreeList(frame, buff->Behaviors);
  EndViews(frame, *buff, true);
  buff = store.TryGet<Buff>(modifier);
  if (buff == nullptr) return;
  RemoveShader(frame, *buff);
  FreeList(frame, buff->ShaderEffects);
  FreeList(frame, buff->VisualEffectsOnRemove);
}

void OnPendingDamageAdded(Frame& frame, EntityHandle modifier, const HealthData& healthData) {
  const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
  FrameList<BuffBehavior> behaviours;
  if (buff == nullptr || buff->Behaviors.IsNone() || !frame.Heap().TryResolve(buff->Behaviors, behaviours)) return;
  for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
    // The behaviour gets a constant copy and nothing is written back, unlike in ForEachBehaviour,
    // so a reaction to damage cannot store state in its entry this way.
    const BuffBehavior copy = behaviours.Get(i);
    BuffKinds::OnPendingDamageAdded(frame, copy, healthData);
    buff = frame.Entities().TryGet<Buff>(modifier);
    if (buff == nullptr || !frame.Heap().TryResolve(buff->Behaviors, behaviours)) return;
  }
}

}  // namespace BuffUtils

// ---------------------------------------------------------------- Modifiers

namespace ModifierUtils {

// Also works for a component already in use: an existing list is kept with its modifiers, and just
// IsDisabled is cleared.
void Initialize(Frame& frame, Modifiers& modifiers) {
  modifiers.IsDisabled = false;
  if (modifiers.ModifierList.IsNone()) modifiers.ModifierList = frame.Heap().AllocateList<EntityHandle>(0);
}

// Ends the modifiers without taking them off one by one, since the whole list goes afterwards. The
// local handle keeps the walk going even if the component's field changes.
void Deinitialize(Frame& frame, Modifiers& modifiers) {
  const ListPtr<EntityHandle> handle = modifiers.ModifierList;
  FrameList<EntityHandle> list;
  if (handle.IsNone() || !frame.Heap().TryResolve(handle, list)) {
    modifiers.ModifierList.Handle = 0;
    return;
  }
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    if (!frame.Heap().TryResolve(handle, list) || i >= list.Count()) continue;
    const EntityHandle modifier = list.Get(i);
    if (!Exists(frame, modifier)) continue;
    const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
    // Kept for the event, which is raised here after the modifier and its Buff are destroyed.
    const EntityHandle target = buff != nullptr ? buff->Target : EntityHandle::None;
    BuffUtils::Deinitialize(frame, modifier, false);
    frame.Entities().DestroyInstantly(modifier);
    RaiseBuffEvent(frame, target);
  }
  // Checked once more, because an end action may already have freed the list.
  if (frame.Heap().TryResolve(handle, list)) frame.Heap().Free(handle);
  modifiers.ModifierList.Handle = 0;
}

void Update(Frame& frame, EntityHandle entity) {
  const Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity);
  if (modifiers != nullptr && HoldsModifier(frame.Heap(), *modifiers)) UpdateHeld(frame, entity);
}

void UpdateHeld(Frame& frame, EntityHandle entity) {
  // Updates and ends are two walks, so a finished modifier's end actions do not run between the
  // updates of the others. Modifiers pending destruction are still updated here, but the second
  // walk skips them.
  ForEachListed(frame, entity, false, [&](EntityHandle modifier, const Buff&) { BuffUtils::Update(frame, modifier); });
  // A modifier that finished during the updates ends in the same tick.
  RemoveMatching(frame, entity, true, [](const Buff& buff) { return BuffUtils::IsFinished(buff); });
}

// The lock holds against one player; modifiers from another player still get through.
bool IsModifierLocked(Frame& frame, EntityHandle target, PlayerIndex sourcePlayer) {
  const ModifierLock* lock = frame.Entities().TryGet<ModifierLock>(target);
  return lock != nullptr && lock->PlayerModifierLocked == sourcePlayer;
}

bool TryRefresh(Frame& frame, EntityHandle target, const Utf8String24& id) {
  // Modifiers with an empty id are not matched, so adding one again gives a second modifier beside
  // the first.
  if (id.ByteCount == 0) return false;
  bool found = false;
  const FrameList<EntityHandle> list = ListOf(frame, target, found);
  if (!found) return false;
  // Searches from the last entry and renews the first match alone. The list need not be resolved
  // again, as the function returns right after the refresh.
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    const EntityHandle modifier = list.Get(i);
    if (!Exists(frame, modifier)) continue;
    const Buff* buff = frame.Entities().TryGet<Buff>(modifier);
    if (buff == nullptr || !buff->Id.Equals(id)) continue;
    BuffUtils::Refresh(frame, modifier);
    return true;
  }
  return false;
}

bool AddModifier(Frame& frame, EntityHandle source, EntityHandle target, const Utf8String24& id,
                 ListPtr<BuffBehavior> behaviours, ListPtr<VisualEffectSettings> views,
                 ListPtr<VisualEffectSettings> viewsOnRemove, ListPtr<AssetRefShaderEffectsSettings> shaders,
                 const ModifierTappableSettings&, PlayerIndex sourcePlayer, ModifierFlags flags) {
  auto& store = frame.Entities();
  const Modifiers* modifiers = store.TryGet<Modifiers>(target);
  // These refusals come before TryRefresh, so an immune or locked target does not get a running
  // modifier renewed either.
  if (modifiers == nullptr || modifiers->ModifierList.IsNone()) return false;
  if (const Unit* unit = store.TryGet<Unit>(target); unit != nullptr && unit->ImmuneToModifiers) return false;
  if (IsModifierLocked(frame, target, sourcePlayer)) return false;
  // A renewal keeps the running modifier's source, behaviours, views and flags; the arguments of
  // this call are dropped, and the result is still true.
  if (TryRefresh(frame, target, id)) return true;
  const EntityHandle modifier = definitions::CreateModifier(frame);
  AddChild(frame, target, modifier, EAttachPoint::Floor, {.isDynamic = true});
  // The Id is in place before Initialize, so the behaviours start on a Buff that already has it.
  store.AddOrGet<Buff>(modifier).Id = id;
  BuffUtils::Initialize(frame, modifier, source, target, behaviours, views, viewsOnRemove, shaders, sourcePlayer, flags);
  bool found = false;
  FrameList<EntityHandle> list = ListOf(frame, target, found);
  if (!found) {
    // The target lost its list while the behaviours started: the modifier has nowhere to live.
    BuffUtils::Deinitialize(frame, modifier, false);
    store.DestroyInstantly(modifier);
    return false;
  }
  // Listed after its behaviours have started, so a search of the list during the start, such as
  // TryRefresh, does not find this modifier yet.
  list.Add(modifier);
  RaiseBuffEvent(frame, target);
  return true;
}

void RemoveAll(Frame& frame, EntityHandle entity, RemoveAllOptions options) {
  ForEachListed(frame, entity, false, [&](EntityHandle modifier, const Buff& buff) {
    if (options.includeNotRemovable || !HasFlags(buff.SettingsFlags, ModifierFlags::NotRemovable)) {
      // keepOrder leaves the modifiers that stay, those flagged NotRemovable, in their old order.
      EndModifier(frame, entity, modifier, {.isDying = options.isDying, .keepOrder = true});
    }
  });
}

// Ends by id regardless of NotRemovable, and includes modifiers that are pending destruction.
void RemoveModifierByID(Frame& frame, EntityHandle entity, const Utf8String24& id) {
  RemoveMatching(frame, entity, false, [&](const Buff& buff) { return buff.Id.Equals(id); });
}

void RemoveModifierByOwner(Frame& frame, EntityHandle entity, EntityHandle owner) {
  RemoveMatching(frame, entity, true, [&](const Buff& buff) { return buff.Owner == owner; });
}

// With several flags a modifier must carry all of them to be ended.
void RemoveModifiersWithFlag(Frame& frame, EntityHandle entity, ModifierFlags flags) {
  RemoveMatching(frame, entity, true, [&](const Buff& buff) { return HasFlags(buff.SettingsFlags, flags); });
}

void RemoveModifierByPlayer(Frame& frame, EntityHandle entity, PlayerIndex player, const Utf8String24* exceptionId) {
  ForEachListed(frame, entity, true, [&](EntityHandle modifier, const Buff& buff) {
    if (buff.SourcePlayer != player || HasFlags(buff.SettingsFlags, ModifierFlags::NotRemovable)) return;
    if (exceptionId != nullptr && buff.Id.Equals(*exceptionId)) return;
    // Copied first, because buff refers into the store and Remove runs behaviours that may change
    // it.
    const EntityHandle target = buff.Target;
    BuffUtils::Remove(frame, modifier);
    RaiseBuffEvent(frame, target);
  });
}

void OnPendingDamageAdded(Frame& frame, EntityHandle entity, const HealthData& healthData) {
  bool found = false;
  FrameList<EntityHandle> list = ListOf(frame, entity, found);
  if (!found) return;
  // Runs from first to last and reads the count anew each time, so a modifier appended by a
  // reaction can be reached in the same walk.
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const EntityHandle modifier = list.Get(i);
    if (Exists(frame, modifier)) BuffUtils::OnPendingDamageAdded(frame, modifier, healthData);
    list = ListOf(frame, entity, found);
    if (!found) return;
  }
}

void OnDeath(Frame& frame, EntityHandle entity) {
  Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity);
  if (modifiers == nullptr) return;
  // Set before the modifiers end, so an effect that their end actions try to apply to this entity
  // is turned away by ApplyEffectToEntity. Initialize clears it again.
  modifiers->IsDisabled = true;
  RemoveAll(frame, entity, {.includeNotRemovable = true, .isDying = true});
}

void UpdateLock(Frame& frame, EntityHandle entity, ModifierLock& lock) {
  const std::uint8_t before = lock.RemainingTicks;
  // The cast wraps 0 to 255, and the test uses the value before the step. A count of 3 goes to 2,
  // then 1, and the lock is removed on the third tick. The count is written first because the
  // removal may leave lock dangling.
  lock.RemainingTicks = static_cast<std::uint8_t>(before - 1);
  if (before == 1) frame.Entities().Remove<ModifierLock>(entity);
}

// effect is taken by value so the range can be changed for this hit alone. Its list handles are
// still the caller's, so nothing here may free them.
void ApplyEffect(Frame& frame, TargetEffect_Modifier effect, EntityHandle source, const TargetPosition& target,
                 PlayerIndex sourcePlayer, FixedPoint sourceRange, ERangeType rangeType) {
  auto& store = frame.Entities();
  // Looks at the hit entity alone and drops the whole effect, with its area search and hit views,
  // if that entity carries NonBleeder.
  if (effect.ModifierID == EModifierID::Bleed) {
    if (const Unit* unit = Exists(frame, target.Target) ? store.TryGet<Unit>(target.Target) : nullptr;
        unit != nullptr && (static_cast<std::int32_t>(unit->Tags) & static_cast<std::int32_t>(EUnitTags::NonBleeder)) != 0) {
      return;
    }
  }
  if (effect.IsAreaEffect) {
    effect.TargetingParams.Range = RangeUtils::GetFinalRange(frame, source, effect.TargetingParams.Range);
    FixedVector2 center{target.LastKnownPosition.X, target.LastKnownPosition.Y};
    // A hit position of exactly 0, 0 counts as not given; the centre is then the hit entity's
    // position, or the source's if that entity is gone. A position such as 0, 5 is used as it is.
    if (center.X == FixedPoint::Zero() && center.Y == FixedPoint::Zero()) {
      const EntityHandle chosen = Exists(frame, target.Target) ? target.Target : source;
      if (const VeyTransform* transform = Exists(frame, chosen) ? store.TryGet<VeyTransform>(chosen) : nullptr) {
        center = FixedVector2{transform->Position.X, transform->Position.Y};
      }
    }
    // Adding a modifier may search again, with lists of its own.
    const TargetSearcher::LentLists lists(frame);
    const TargetSearcher::TargetList& found = TargetSearcher::FindTargets(
        frame, center, sourcePlayer, effect.TargetingParams, EntityHandle::None, true, nullptr, EAbilityTargetType::Melee, *lists);
    for (const EntityHandle entity : found) {
      ApplyEffectToEntity(frame, effect, source, entity, effect.TargetingParams.Range, sourcePlayer);
      // The lock does not depend on whether the modifier was added. Existence is tested after the
      // effect, which may have destroyed the unit, and a lock already there keeps its remaining
      // ticks.
      if (rangeType == ERangeType::OpponentSide && entity.IsValid() && Exists(frame, entity) && !store.Has<TargetLock>(entity)) {
        if (store.Add<TargetLock>(entity)) store.Get<TargetLock>(entity).RemainingTicks = 60;
      }
    }
  } else {
    ApplyEffectToEntity(frame, effect, source, target.Target, sourceRange, sourcePlayer);
  }
  // Spawned once per hit, not per unit found, and also when the area search finds nobody.
  VisualEffectUtils::SpawnVisualEffects(frame, effect.VisualEffects,
                                        {.source = source, .target = target.Target, .targetPosition = target});
}

void ApplyEffectToEntity(Frame& frame, const TargetEffect_Modifier& effect, EntityHandle source, EntityHandle target,
                         FixedPoint range, PlayerIndex sourcePlayer) {
  if (!IsLive(frame, target)) return;
  const Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(target);
  // IsDisabled is tested here and not in AddModifier, so a direct call of AddModifier is not held
  // back by it.
  if (modifiers == nullptr || modifiers->IsDisabled) return;
  // The result is not used: the event below goes out whether the modifier was added, renewed or
  // refused. It reports zero damage, and range serves the event alone.
  AddModifier(frame, source, target, effect.Id, effect.Behaviors, effect.ModifierViews, effect.VisualEffectsOnRemove,
              effect.shaderEffects, effect.ModifierTappableSettings, sourcePlayer, effect.Flags);
  events::OnEffectApplied(frame.Events(), frame.IsVerified(), frame.Number(), target, EDamageType::Magic, FixedPoint::Zero(),
                          range, source);
}

void ConfigureEffect(Frame& frame, TargetEffect_Modifier& effect, const IConfiguration& configuration, std::int32_t level) {
  FixedPoint area{};
  if (configuration.TryGetValue("areaRange", level, area)) effect.TargetingParams.Range = area;
  Configure(effect.TargetingParams, frame, configuration, level, EntityHandle::None);
  FrameList<BuffBehavior> behaviours;
  if (effect.Behaviors.IsNone() || !frame.Heap().TryResolve(effect.Behaviors, behaviours)) return;
  for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
    BuffBehavior behaviour = behaviours.Get(i);
    BuffKinds::Configure(frame, behaviour, configuration, level);
    // Changes the entries in place, so any copy of the effect with the same list handle sees the
    // new values. Running modifiers do not, as they hold their own behaviours.
    behaviours.Set(i, behaviour);
  }
}

void DeinitializeEffect(Frame& frame, TargetEffect_Modifier& effect) {
  FreeList(frame, effect.VisualEffects);
  FreeList(frame, effect.VisualEffectsOnRemove);
  FreeList(frame, effect.ModifierViews);
  Deinitialize(effect.TargetingParams, frame);
  FrameList<BuffBehavior> behaviours;
  if (!effect.Behaviors.IsNone() && frame.Heap().TryResolve(effect.Behaviors, behaviours)) {
    for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
      BuffBehavior behaviour = behaviours.Get(i);
      // A behaviour can own lists too. They are freed while the entries can still be read; freeing
      // the outer list first would lose their handles.
      BuffKinds::FreeLists(frame, behaviour);
    }
  }
  FreeList(frame, effect.Behaviors);
  FreeList(frame, effect.shaderEffects);
}

TargetEffect_Modifier DuplicateEffect(Frame& frame, const TargetEffect_Modifier& effect) {
  // This copies the list handles as well, so each one must be replaced below. A list field added
  // to the effect needs its line here and in DeinitializeEffect, or two effects would share one
  // list.
  TargetEffect_Modifier copy = effect;
  copy.VisualEffects = FrameListExtensions::DuplicateList(effect.VisualEffects, frame);
  copy.VisualEffectsOnRemove = FrameListExtensions::DuplicateList(effect.VisualEffectsOnRemove, frame);
  copy.ModifierViews = FrameListExtensions::DuplicateList(effect.ModifierViews, frame);
  copy.shaderEffects = FrameListExtensions::DuplicateList(effect.shaderEffects, frame);
  copy.TargetingParams = Duplicate(effect.TargetingParams, frame);
  // If the original has no list that resolves, the copy ends up with none instead of sharing a
  // handle that both would try to free.
  copy.Behaviors.Handle = 0;
  FrameList<BuffBehavior> behaviours;
  if (!effect.Behaviors.IsNone() && frame.Heap().TryResolve(effect.Behaviors, behaviours)) {
    copy.Behaviors = frame.Heap().AllocateList<BuffBehavior>(behaviours.Count());
    for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
      const BuffBehavior duplicate = BuffKinds::Duplicate(frame, behaviours.Get(i));
      frame.Heap().ResolveList(copy.Behaviors).Add(duplicate);
    }
  }
  return copy;
}

}  // namespace ModifierUtils

}  // namespace sim
