#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

class Frame;

// What the target conditions and sorters ask of a unit's modifiers, which combat maintains: false
// without Modifiers.
namespace ModifierQueries {

// Whether any modifier of the entity's Modifiers list carries that id (ordinal text comparison),
// whoever applied it. False without Modifiers; entries that are no live modifiers are skipped.
[[nodiscard]] bool HasModifier(Frame& frame, lockstep::EntityHandle entity, const Utf8String24& id);
[[nodiscard]] bool HasModifier(Frame& frame, lockstep::EntityHandle entity, const Utf8String16& id);

// Whether a BuffImmunity behaviour of one of the entity's modifiers covers the kind; for
// HEALTHOVERTIME its health action must match as well. False without Modifiers.
[[nodiscard]] bool HasBuffImmunitiesType(Frame& frame, lockstep::EntityHandle entity, EBuff kind, EHealthAction action);

}  // namespace ModifierQueries

}  // namespace sim
