#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// The ability steps that show visual effects and add or take off modifiers.
namespace ModifierSteps {

// At each target, at the ability's animators (or the source), or at the animators alone, by the
// step's Position; with RotateToDirection the views face the target.
void SpawnVfx(Frame& frame, lockstep::EntityHandle source, const AbilityBehavior_SpawnVfx& step,
              const UnitBehavior_Ability& sourceAbility, lockstep::ListPtr<TargetPosition> targets);
// A modifier of the step's behaviours on every target entity whose modifiers are enabled.
void MarkWithModifier(Frame& frame, lockstep::EntityHandle source, const AbilityBehavior_MarkWithModifier& step,
                      lockstep::ListPtr<TargetPosition> targets);
// Takes the step's modifier off every unit of the match, of either player.
void RemoveModifier(Frame& frame, const AbilityBehavior_RemoveModifier& step);

// The aim markers of a running ability (its AimEffects) on its current targets: markers of targets
// that left the list go, targets from CurrentTargetIndex on without one get one.
void UpdateAimMarkers(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity);
// Ends every marker and empties both marker lists.
void DestroyAimMarkers(Frame& frame, UnitBehavior_Ability& ability);
// Ends the markers of one target (those whose Parent is it) and takes them off the marker list.
void DestroyAim(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle target);

}  // namespace ModifierSteps

}  // namespace sim
