#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Selectable;
struct SelectableTappable;
enum class EActionsOnTap : std::int32_t;

// The touch area and picking priority of a unit the player can select. The simulation keeps them
// for the view and reads none of them itself.
template <>
struct RecordMethods<Selectable> : RecordSelf<Selectable> {
  // Bounds and offset as given, disabled while the unit still has its spawn phase ahead. With a
  // `Unit`: the picking priority by unit kind, and for kind Unit the wider secondary area.
  void Initialize(Frame& frame, lockstep::FixedVector2 bounds, lockstep::FixedVector2 offset, bool hasSpawn,
                  lockstep::EntityHandle entity);
  void Enable();
  void Disable();
  // Keeps Flipped equal to "faces left", mirroring the offset's x on every change.
  void FollowFacing(bool facesLeft);
};

// Taps a unit receives and what the tap that reaches TapsToAction (and every one after) does (the
// tap itself: simulation/combat/Tap.h).
template <>
struct RecordMethods<SelectableTappable> : RecordSelf<SelectableTappable> {
  void Initialize(EActionsOnTap actions, std::uint8_t tapsToAction);

  [[nodiscard]] bool ActionKillUnit() const;
  void SetActionKillUnit(bool value);
  [[nodiscard]] bool ActionRemoveModifier() const;
  void SetActionRemoveModifier(bool value);
};

}  // namespace sim
