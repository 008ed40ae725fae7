#pragma once

// Entity factories on a frame, and what the gameplay settings give the layers below the rules.

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"

namespace sim {

class Frame;
class GameplayBaseSettings;

namespace definitions {

// The match's gameplay settings as the layers below the rules read them; null when the
// configuration names none that is loaded. Shares the frame's cache with rules::GameplaySettingsOf.
[[nodiscard]] const GameplayBaseSettings* GameplayBaseSettingsOf(Frame& frame);
// The same, found again on every call.
[[nodiscard]] const GameplayBaseSettings* GameplayBaseSettingsOf(const Frame& frame);

// The gameplay settings' generic entity prototypes; empty without gameplay settings.
[[nodiscard]] lockstep::EntityPrototypeRef GenericVisualEffect(Frame& frame);
[[nodiscard]] lockstep::EntityPrototypeRef GenericProjectile(Frame& frame);
[[nodiscard]] lockstep::EntityPrototypeRef SquadPrefab(Frame& frame);
[[nodiscard]] lockstep::EntityPrototypeRef GenericSpawnInScene(Frame& frame);

// An entity of the prototype at the position; a reference that names no prototype gives an empty
// entity (with its transform).
lockstep::EntityHandle CreateEntity(Frame& frame, lockstep::EntityPrototypeRef prototype, lockstep::FixedVector3 position);
// An entity of the generic modifier prototype; an empty one without it.
lockstep::EntityHandle CreateModifier(Frame& frame);
// An entity of the generic sound prototype at the position.
lockstep::EntityHandle CreateGenericSound(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position);

}  // namespace definitions

}  // namespace sim
