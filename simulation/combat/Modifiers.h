#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The Buff of a modifier entity: its copies of the effect's lists and the life of its behaviours.
namespace BuffUtils {

[[nodiscard]] bool IsFinished(const Buff& buff);
void SetFinished(Buff& buff, bool finished);

// Copies the lists, starts the behaviours (before the modifier is listed on its target) and spawns
// the views for the longest behaviour's duration.
void Initialize(Frame& frame, lockstep::EntityHandle modifier, lockstep::EntityHandle source, lockstep::EntityHandle target,
                lockstep::ListPtr<BuffBehavior> behaviours, lockstep::ListPtr<VisualEffectSettings> views,
                lockstep::ListPtr<VisualEffectSettings> viewsOnRemove,
                lockstep::ListPtr<AssetRefShaderEffectsSettings> shaders, lockstep::PlayerIndex sourcePlayer,
                ModifierFlags flags);
void Update(Frame& frame, lockstep::EntityHandle modifier);
// Nothing for a Buff without behaviours.
void Refresh(Frame& frame, lockstep::EntityHandle modifier);
// Undoes the behaviours and ends the views now; the modifier stays listed until its own end.
void Remove(Frame& frame, lockstep::EntityHandle modifier);
// The one orderly end: on-remove views, end actions, views and shader off, lists freed. A second
// call finds every handle 0 and does nothing.
void Deinitialize(Frame& frame, lockstep::EntityHandle modifier, bool isDying);
void OnPendingDamageAdded(Frame& frame, lockstep::EntityHandle modifier, const HealthData& healthData);

}  // namespace BuffUtils

// A unit's Modifiers list and the modifier target effect. The read-only questions (HasModifier,
// HasBuffImmunitiesType) are ModifierQueries' in the targeting layer.
namespace ModifierUtils {

void Initialize(Frame& frame, Modifiers& modifiers);
void Deinitialize(Frame& frame, Modifiers& modifiers);
// Updates every modifier from the last to the first, then ends the finished ones.
void Update(Frame& frame, lockstep::EntityHandle entity);
// True when the list holds a modifier; most entities carry none, so Update has nothing to do.
[[nodiscard]] inline bool HoldsModifier(const lockstep::FrameHeap& heap, const Modifiers& modifiers) {
  lockstep::FrameListView<lockstep::EntityHandle> list;
  return heap.TryView(modifiers.ModifierList, list) && !list.Empty();
}
// Update for an entity whose Modifiers component HoldsModifier (a walk over them has it at hand).
void UpdateHeld(Frame& frame, lockstep::EntityHandle entity);

// False (nothing changes) without a list, for a target immune to modifiers or locked against the
// player. A non-empty id already present renews that modifier instead of adding one.
bool AddModifier(Frame& frame, lockstep::EntityHandle source, lockstep::EntityHandle target, const Utf8String24& id,
                 lockstep::ListPtr<BuffBehavior> behaviours, lockstep::ListPtr<VisualEffectSettings> views,
                 lockstep::ListPtr<VisualEffectSettings> viewsOnRemove,
                 lockstep::ListPtr<AssetRefShaderEffectsSettings> shaders, const ModifierTappableSettings& tappable,
                 lockstep::PlayerIndex sourcePlayer, ModifierFlags flags);
bool TryRefresh(Frame& frame, lockstep::EntityHandle target, const Utf8String24& id);
[[nodiscard]] bool IsModifierLocked(Frame& frame, lockstep::EntityHandle target, lockstep::PlayerIndex sourcePlayer);

struct RemoveAllOptions {
  // Modifiers flagged NotRemovable go too.
  bool includeNotRemovable = false;
  // Passed on to each buff's Deinitialize.
  bool isDying = false;
};
void RemoveAll(Frame& frame, lockstep::EntityHandle entity, RemoveAllOptions options = {});
void RemoveModifierByID(Frame& frame, lockstep::EntityHandle entity, const Utf8String24& id);
void RemoveModifierByOwner(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle owner);
void RemoveModifiersWithFlag(Frame& frame, lockstep::EntityHandle entity, ModifierFlags flags);
// Undoes every removable modifier the player applied, except the one with the exception id (when
// given); they stay listed until they end.
void RemoveModifierByPlayer(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player,
                            const Utf8String24* exceptionId);
void OnPendingDamageAdded(Frame& frame, lockstep::EntityHandle entity, const HealthData& healthData);
// Disables the list and ends every modifier as dying (death and path completion).
void OnDeath(Frame& frame, lockstep::EntityHandle entity);

// One tick of a lock; it removes itself when its count goes from 1 to 0 (a lock of 0 lasts 256).
void UpdateLock(Frame& frame, lockstep::EntityHandle entity, ModifierLock& lock);

// The modifier target effect: on the hit entity, or on every unit found around the hit when an
// area effect; then its hit views.
void ApplyEffect(Frame& frame, TargetEffect_Modifier effect, lockstep::EntityHandle source, const TargetPosition& target,
                 lockstep::PlayerIndex sourcePlayer, lockstep::FixedPoint sourceRange, ERangeType rangeType);
void ApplyEffectToEntity(Frame& frame, const TargetEffect_Modifier& effect, lockstep::EntityHandle source,
                         lockstep::EntityHandle target, lockstep::FixedPoint range, lockstep::PlayerIndex sourcePlayer);
void ConfigureEffect(Frame& frame, TargetEffect_Modifier& effect, const IConfiguration& configuration, std::int32_t level);
// The effect owns its five lists and its targeting: freed and deep-copied whole.
void DeinitializeEffect(Frame& frame, TargetEffect_Modifier& effect);
[[nodiscard]] TargetEffect_Modifier DuplicateEffect(Frame& frame, const TargetEffect_Modifier& effect);

}  // namespace ModifierUtils

}  // namespace sim
