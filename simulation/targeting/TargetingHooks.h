#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

class Frame;

// What the target search, conditions and sorters read of the components of the layers above:
// combat installs the modifier queries (InstallModifierTargetingHooks), the rules the tower type
// (InstallRulesUnitHooks). Each is asked only of an entity that has the component it reads
// (ComponentIds); unset, it throws (RequireHook).
struct TargetingHooks {
  // Whether a live modifier of the entity's Modifiers list carries that id (ordinal comparison).
  bool (*HasModifier24)(Frame& frame, lockstep::EntityHandle entity, const Utf8String24& id) = nullptr;
  bool (*HasModifier16)(Frame& frame, lockstep::EntityHandle entity, const Utf8String16& id) = nullptr;
  // Whether a BuffImmunity behaviour of one of its modifiers covers the kind (and for
  // HEALTHOVERTIME the health action).
  bool (*HasBuffImmunitiesType)(Frame& frame, lockstep::EntityHandle entity, EBuff kind, EHealthAction action) = nullptr;
  // The tower's type.
  TowerType (*TowerTypeOf)(Frame& frame, lockstep::EntityHandle tower) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match.
[[nodiscard]] TargetingHooks& InstalledTargetingHooks();

}  // namespace sim
