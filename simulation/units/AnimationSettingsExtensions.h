#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {
class Frame;
}

// Look-ups in the animation data assets. Every look-up is a linear scan of the asset's arrays.
namespace sim::AnimationSettingsExtensions {

// Directions / Variations of the first group of that name; 1 without groups or without a match.
[[nodiscard]] std::int32_t GetDirectionCount(const AnimationSettings& settings, ANIMATION_NAME_ENUM name);
[[nodiscard]] std::int32_t GetVariationCount(const AnimationSettings& settings, ANIMATION_NAME_ENUM name);

// The first animation with that Id; null when there is none.
[[nodiscard]] const Animation* GetAnimation(const AnimationSettings& settings, std::uint8_t id);
// The first animation of that name and variation in the facing variant that `direction` selects;
// null when there is none.
[[nodiscard]] const Animation* GetAnimation(const AnimationSettings& settings, ANIMATION_NAME_ENUM name,
                                            lockstep::FixedVector3 direction, std::uint8_t variation);

// The facing variant of `direction` for that name: the name's count of variants split the half turn
// from facing down (0) to facing up (count - 1) in the picture; left-facing directions take the
// variant of their mirror on the right.
[[nodiscard]] std::int32_t GetDirectionValue(const AnimationSettings& settings, ANIMATION_NAME_ENUM name,
                                             lockstep::FixedVector3 direction);
// `angle`: degrees in (-180, 180] of the direction projected into the picture (0 is right, 90 up).
// A direction on a sector border belongs to the lower sector. The result lies in 0 .. count - 1
// (0 for a count below 1).
[[nodiscard]] std::int32_t GetIndexForAngle(lockstep::FixedPoint angle, bool flipX, std::int32_t count);

// Ability selector to animation name; NONE for values above EndAbility2.
[[nodiscard]] ANIMATION_NAME_ENUM GetAbilityEnum(AnimationType type);
// STARTABILITY1 + index / ENDABILITY1 + index for an index 0 to 9; NONE otherwise.
[[nodiscard]] ANIMATION_NAME_ENUM GetAbilityStart(std::int32_t index);
[[nodiscard]] ANIMATION_NAME_ENUM GetAbilityEnd(std::int32_t index);

// The AnimationSettings to use for an entity: AnimationSettings are themselves; a list uses its last
// item only (the entity is not read). Null when a list or its last item is empty or the chosen
// reference names no loaded AnimationSettings.
[[nodiscard]] const AnimationSettings* GetAnimation(Frame& frame, const BaseAnimationSettings& settings,
                                                    lockstep::EntityHandle entity);
// The same for a reference; null when it names no loaded BaseAnimationSettings.
[[nodiscard]] const AnimationSettings* GetAnimation(Frame& frame, AssetRefBaseAnimationSettings settings,
                                                    lockstep::EntityHandle entity);
// One reference of the item: the only one without a draw, else one draw of the frame's generator in
// 0 .. count - 1. The empty reference for an empty item, without a draw.
[[nodiscard]] AssetRefAnimationSettings GetRandom(Frame& frame, const AnimationItemSettings& item);

// The enumerator's name as authored ("IDLE1"); "?" outside the enumeration.
[[nodiscard]] const char* NameOf(ANIMATION_NAME_ENUM name);

}  // namespace sim::AnimationSettingsExtensions
