/*
 * Prepares the data for picking units by touch: areas, offset and priority in Selectable, action
 * flags and tap count in SelectableTappable. Each record has an Initialize that derives its values
 * from the arguments, and setters that change single values later. The two records share no state.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

namespace {

using lockstep::FixedVector2;

// Tags are tested from top to bottom and the first match wins, so a unit tagged both Hero and Boss
// gets 9, not 4. Reordering the tests would change the priority of units with several tags.
std::uint8_t PriorityOf(const Unit& unit) {
  switch (unit.UnitType) {
    case EUnitType::Tower: return 8;
    case EUnitType::Holder:
    case EUnitType::UnlockableHolder: return 5;
    case EUnitType::Unit:
      if (HasFlag(unit.Tags, EUnitTags::Hero)) return 9;
      if (HasFlag(unit.Tags, EUnitTags::TowerUnit)) return 7;
      if (HasFlag(unit.Tags, EUnitTags::Boss)) return 4;
      if (HasFlag(unit.Tags, EUnitTags::Creep)) return 3;
      return 2;
    default: return 0;
  }
}

// Or-ing the mask in sets the flag, and and-ing with its complement clears it; the other bits
// stay. With bits 5 and mask 4, true keeps 5 and false leaves 1.
void SetBit(EActionsOnTap& actions, EActionsOnTap bit, bool value) {
  const auto bits = static_cast<std::int32_t>(actions);
  const auto mask = static_cast<std::int32_t>(bit);
  actions = static_cast<EActionsOnTap>(value ? (bits | mask) : (bits & ~mask));
}

}  // namespace

void RecordMethods<Selectable>::Initialize(Frame& frame, FixedVector2 bounds, FixedVector2 offset, bool hasSpawn,
                                           lockstep::EntityHandle entity) {
  Selectable& self = Self();
  self.Bounds = bounds;
  self.Offset = offset;
  self.IsDisabled = hasSpawn;
  // Set before the early return below, so an entity without a Unit still gets a secondary area,
  // equal to the main one. Its Priority is left as it was.
  self.SecondaryBounds = bounds;
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  self.Priority = PriorityOf(*unit);
  if (unit->UnitType == EUnitType::Unit) {
    self.SecondaryBounds = {bounds.X * Constants::SecondaryBoundsPercentage, bounds.Y * Constants::SecondaryBoundsPercentage};
  }
}

void RecordMethods<Selectable>::Enable() { Self().IsDisabled = false; }
void RecordMethods<Selectable>::Disable() { Self().IsDisabled = true; }

void RecordMethods<Selectable>::FollowFacing(bool facesLeft) {
  Selectable& self = Self();
  // Without this check a second call with the same facing would mirror the offset back. Starting
  // unflipped with x = 3, true gives -3, another true keeps -3, and false restores 3.
  if (self.Flipped == facesLeft) return;
  self.Offset.X = -self.Offset.X;
  self.Flipped = facesLeft;
}

void RecordMethods<SelectableTappable>::Initialize(EActionsOnTap actions, std::uint8_t tapsToAction) {
  SelectableTappable& self = Self();
  self.TapsToAction = tapsToAction;
  self.TapsCount = 0;
  // Cleared and then rebuilt from the two flags below, so other bits in actions are dropped.
  self.ActionsOnTap = EActionsOnTap{};
  SetActionKillUnit(HasFlag(actions, EActionsOnTap::KillUnit));
  SetActionRemoveModifier(HasFlag(actions, EActionsOnTap::RemoveModifier));
}

bool RecordMethods<SelectableTappable>::ActionKillUnit() const { return HasFlag(Self().ActionsOnTap, EActionsOnTap::KillUnit); }
void RecordMethods<SelectableTappable>::SetActionKillUnit(bool value) {
  SetBit(Self().ActionsOnTap, EActionsOnTap::KillUnit, value);
}
bool RecordMethods<SelectableTappable>::ActionRemoveModifier() const {
  return HasFlag(Self().ActionsOnTap, EActionsOnTap::RemoveModifier);
}
void RecordMethods<SelectableTappable>::SetActionRemoveModifier(bool value) {
  SetBit(Self().ActionsOnTap, EActionsOnTap::RemoveModifier, value);
}

}  // namespace sim
