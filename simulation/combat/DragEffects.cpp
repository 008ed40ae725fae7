// Combat's part of the drag reactions and of taps: the unit rules reach these through UnitHooks.

#include "simulation/combat/CombatUnitHooks.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::ListPtr;
using lockstep::PlayerIndex;

// A tapped buff entity: the modifier leaves the unit the buff is applied to.
void RemoveModifierOfBuff(Frame& frame, EntityHandle buffEntity, const Utf8String24& id) {
  const Buff* buff = frame.Entities().TryGet<Buff>(buffEntity);
  if (buff == nullptr || !frame.Entities().Has<Modifiers>(buff->Target)) return;
  ModifierUtils::RemoveModifierByID(frame, buff->Target, id);
}

// Aimed at the unit itself (Floor, no offset), with no damage range kind and no source range.
void ApplyToSelf(Frame& frame, ListPtr<TargetEffect> effects, PlayerIndex owner, EntityHandle unit) {
  const TargetPosition self = CreateTargetPosition(frame, unit, EAttachPoint::Floor, FixedVector3{});
  TargetEffectUtils::ApplyEffects(frame, effects, owner, unit, self, EDamageRangeType::None, FixedPoint::Zero(),
                                  ERangeType::FiniteRange);
}

void SpawnOnSelf(Frame& frame, ListPtr<VisualEffectSettings> effects, EntityHandle unit) {
  VisualEffectUtils::SpawnVisualEffects(frame, effects, unit, unit, false, FixedVector3{}, TargetPosition{}, false, false,
                                        FixedPoint::Zero(), FixedPoint::Zero(), EAttachPoint::Floor);
}

}  // namespace

void InstallDragUnitHooks() {
  UnitHooks& hooks = InstalledUnitHooks();
  hooks.RemoveModifierByID = &RemoveModifierOfBuff;
  hooks.ConfigureTargetEffects = [](Frame& frame, ListPtr<TargetEffect> effects, const IConfiguration& configuration,
                                    std::int32_t level) { TargetEffectUtils::ConfigureList(frame, effects, configuration, level); };
  hooks.ApplyTargetEffectsToSelf = &ApplyToSelf;
  hooks.SpawnVisualEffectsOnSelf = &SpawnOnSelf;
}

}  // namespace sim
