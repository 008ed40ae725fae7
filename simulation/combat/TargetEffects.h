#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The one way a list of target effects is applied, and the list-element operations of the
// TargetEffect union. They are free functions rather than record methods so that the records
// declared in the core need not see combat.
namespace TargetEffectUtils {

// Applies the effects in list order, each on a copy of itself, reading the count again before
// every step; nothing once the match has ended (MatchEnd, Deactivate) or for a null list. Each
// effect is guarded on its own (TickErrors.h): one that fails is logged and the next applies.
void ApplyEffects(Frame& frame, lockstep::ListPtr<TargetEffect> effects, lockstep::PlayerIndex sourcePlayer,
                  lockstep::EntityHandle source, const TargetPosition& target, EDamageRangeType damageRangeType,
                  lockstep::FixedPoint sourceRange, ERangeType rangeType);

// range² >= dx² + dy² in fixed point: a point on the circle is in range.
[[nodiscard]] bool IsInRange(lockstep::FixedVector2 center, lockstep::FixedVector2 position, lockstep::FixedPoint range);

// The member's Id, or the kind's default key ("damage", "modifier", ...); empty outside 1..7.
[[nodiscard]] Utf8String24 GetConfigurationKey(const TargetEffect& effect);

// Per-level values of the member from the node (Damage, Modifier, Unit, Instakill, Heal; the others
// read nothing here); only the Unit kind takes the upgrade level. A tag outside 1..7 logs "Method
// not implemented".
void Configure(Frame& frame, TargetEffect& effect, const IConfiguration& configuration, std::int32_t level,
               std::int32_t upgradeLevel = 1);

// The defaults of a Unit-kind effect; the other kinds have none. The list form writes each back.
void Initialize(Frame& frame, TargetEffect& effect);
void InitializeList(Frame& frame, lockstep::ListPtr<TargetEffect> effects);

// Configures every effect of the list with the owner's node: an effect with an empty key reads the
// node itself, one with a key the child node of that name, and one whose child is missing keeps
// its values (a Unit kind still takes the levels). Each configured effect is written back.
void ConfigureList(Frame& frame, lockstep::ListPtr<TargetEffect> effects, const IConfiguration& configuration,
                   std::int32_t level, std::int32_t upgradeLevel = 1);

// A copy that owns lists of its own (what a projectile carries).
[[nodiscard]] TargetEffect Duplicate(Frame& frame, const TargetEffect& effect);
[[nodiscard]] lockstep::ListPtr<TargetEffect> DuplicateList(Frame& frame, lockstep::ListPtr<TargetEffect> effects);
// Frees the lists the effect owns; the list form frees the list too.
void Deinitialize(Frame& frame, TargetEffect& effect);
void DeinitializeList(Frame& frame, lockstep::ListPtr<TargetEffect> effects);

}  // namespace TargetEffectUtils

// The damage, heal, instant-kill and tag-change kinds.
namespace TargetEffects {

// Single or area damage; the area form widens the working copy's range by the source's Range stat.
void ApplyDamage(Frame& frame, TargetEffect_Damage effect, lockstep::PlayerIndex sourcePlayer,
                 lockstep::EntityHandle source, lockstep::EntityHandle target, EDamageRangeType rangeType);
// The damage formula on one entity: a draw in [MinDamage, MaxDamage], the source's damage
// multiplier and extra damage, the target's resistances and DamageReceived stat, one queued
// record and, on a critical hit, a second one.
void DamageEntity(Frame& frame, const TargetEffect_Damage& effect, lockstep::EntityHandle source,
                  lockstep::EntityHandle target, EDamageRangeType rangeType, EAbilityType abilityType);
// A given amount, times the source's Damage stat, reduced by resistances only.
void DamageEntity(Frame& frame, const TargetEffect_Damage& effect, lockstep::EntityHandle source,
                  lockstep::EntityHandle target, EDamageRangeType rangeType, lockstep::FixedPoint damageToApply);
// The bonuses of the entries for the target unit's movement space: pct (a fraction) and flat.
void CalculateExtraDamage(Frame& frame, const TargetEffect_Damage& effect, lockstep::EntityHandle target,
                          lockstep::FixedPoint& damageMultiplier, lockstep::FixedPoint& extraDamageValue);

void ApplyInstakill(Frame& frame, const TargetEffect_Instakill& effect, lockstep::PlayerIndex sourcePlayer,
                    lockstep::EntityHandle source, lockstep::EntityHandle target);
// Kills a living non-boss target (with HasChance only when a 0..1 draw is below Chance).
void KillEntity(Frame& frame, const TargetEffect_Instakill& effect, lockstep::EntityHandle target);

void ApplyHeal(Frame& frame, const TargetEffect_Heal& effect, lockstep::EntityHandle source,
               lockstep::EntityHandle target, EDamageRangeType rangeType);

// Runs the behaviours of that name of the source unit, or of the unit that fired the source
// projectile, each asked to cast (abilities) and then run at once.
void ApplyRunBehavior(Frame& frame, const TargetEffect_RunBehavior& effect, lockstep::PlayerIndex sourcePlayer,
                      lockstep::EntityHandle source);

// The target unit's tags become DesiredTag.
void ApplyChangeUnitTag(Frame& frame, const TargetEffect_ChangeUnitTag& effect, lockstep::EntityHandle target);

void ConfigureDamage(TargetEffect_Damage& effect, const IConfiguration& configuration, std::int32_t level);
void ConfigureInstakill(TargetEffect_Instakill& effect, const IConfiguration& configuration, std::int32_t level);
void ConfigureHeal(TargetEffect_Heal& effect, const IConfiguration& configuration, std::int32_t level);

}  // namespace TargetEffects

}  // namespace sim
