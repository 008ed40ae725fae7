#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// The target types of abilities that aim at positions rather than units. Each appends to the
// ability's TempTargets; every draw comes from the frame's generator.
namespace AbilityTargets {

// Self on its own path: TargetsCount points on the unit's path ahead of or behind it, each on a
// lane (drawn when the sub-path is Random). Nothing without FollowPath or VeyTransform.
void FindPathTargetPositions(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                             lockstep::EntityHandle entity);
// Position: points drawn on an ellipse around the unit, moved onto a path lane when InPath, and
// kept when every extra condition holds.
void GetPositionsInRange(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                         lockstep::EntityHandle entity);
// Path: the chosen path position, kept until StopRunning unless SelectNewPosition; else points on
// the tiles of a random path (or its first node). A pick that finds no path adds nothing.
void FindPathPosition(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner);

}  // namespace AbilityTargets

}  // namespace sim
