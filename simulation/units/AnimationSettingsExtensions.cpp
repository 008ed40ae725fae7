/*
 * Picks animations out of settings assets. A direction becomes a sector number through
 * GetDirectionValue and GetIndexForAngle, and the lookup then needs an exact match of name, sector
 * and variation. Directions to the left are folded onto the right, so the sectors cover one half
 * circle. A separate path leads from a base settings asset to a concrete one and may draw from the
 * session generator. Lookups that find no animation or asset return null, while a missing group
 * counts as one direction and one variation.
 */
#include "simulation/units/AnimationSettingsExtensions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/lockstep/FixedMath.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim::AnimationSettingsExtensions {

namespace {

using lockstep::FixedPoint;

const AnimationGroup* FindGroup(const AnimationSettings& settings, ANIMATION_NAME_ENUM name) {
  for (const auto& group : settings.groups) {
    if (group.AnimationNameEnum == name) return &group;
  }
  return nullptr;
}

// NameOf indexes this table by the enum's numeric value, so the order has to follow the enum. A
// new value needs its name at the same position and a larger size; with too few names the tail
// would be null pointers.
constexpr std::array<const char*, 65> Names = {
    "NONE",          "IDLE1",          "IDLE2",          "IDLE3",          "IDLE4",         "IDLE5",
    "IDLE6",         "DEATH",          "DEATH2",         "STARTWALK1",     "STARTWALK2",    "STARTWALK3",
    "STARTWALK4",    "WALK1",          "WALK2",          "WALK3",          "WALK4",         "ENDWALK1",
    "ENDWALK2",      "ENDWALK3",       "ENDWALK4",       "START1",         "END1",          "TransitionStart1",
    "TransitionEnd1", "STARTABILITY1", "STARTABILITY2",  "STARTABILITY3",  "STARTABILITY4", "STARTABILITY5",
    "STARTABILITY6", "STARTABILITY7",  "STARTABILITY8",  "STARTIDLE1",     "STARTSPAWNING1", "ABILITY1",
    "ABILITY2",      "ABILITY3",       "ABILITY4",       "ABILITY5",       "ABILITY6",      "ABILITY7",
    "ABILITY8",      "SPAWNING",       "ENDABILITY1",    "ENDABILITY2",    "ENDABILITY3",   "ENDABILITY4",
    "ENDABILITY5",   "ENDABILITY6",    "ENDABILITY7",    "ENDABILITY8",    "ENDIDLE1",      "ENDSPAWNING1",
    "RUN1",          "RUN2",           "RUN3",           "RUN4",           "START2",        "START3",
    "START4",        "END2",           "END3",           "END4",           "INFO"};

}  // namespace

std::int32_t GetDirectionCount(const AnimationSettings& settings, ANIMATION_NAME_ENUM name) {
  const AnimationGroup* group = FindGroup(settings, name);
  // One direction is the fallback for a missing group, which makes GetIndexForAngle return 0
  // whatever the angle.
  return group != nullptr ? group->Directions : 1;
}

std::int32_t GetVariationCount(const AnimationSettings& settings, ANIMATION_NAME_ENUM name) {
  const AnimationGroup* group = FindGroup(settings, name);
  return group != nullptr ? group->Variations : 1;
}

const Animation* GetAnimation(const AnimationSettings& settings, std::uint8_t id) {
  for (const auto& animation : settings.animations) {
    if (animation.Id == id) return &animation;
  }
  return nullptr;
}

const Animation* GetAnimation(const AnimationSettings& settings, ANIMATION_NAME_ENUM name,
                              lockstep::FixedVector3 direction, std::uint8_t variation) {
  const std::int32_t directionValue = GetDirectionValue(settings, name, direction);
  for (const auto& animation : settings.animations) {
    if (animation.Direction == directionValue && animation.Variation == variation && animation.animationName == name) {
      return &animation;
    }
  }
  return nullptr;
}

std::int32_t GetDirectionValue(const AnimationSettings& settings, ANIMATION_NAME_ENUM name,
                               lockstep::FixedVector3 direction) {
  const std::int32_t count = GetDirectionCount(settings, name);
  // Picture plane: the height z draws upwards like y.
  const FixedPoint pictureY = direction.Y + direction.Z;
  FixedPoint radians = lockstep::Atan2(pictureY, direction.X);
  // On the vertical axis take the quarter turn of the constants (raw 102943): Atan2 rounds it up to
  // raw 102944, which is past -90 degrees and would turn straight down into the last variant.
  if (direction.X.Raw == 0 && pictureY.Raw != 0) {
    radians = pictureY.Raw < 0 ? -FixedPoint::PiOver2() : FixedPoint::PiOver2();
  }
  const FixedPoint angle = radians * FixedPoint::Rad2Deg();
  return GetIndexForAngle(angle, direction.X.Raw < 0, count);
}

std::int32_t GetIndexForAngle(FixedPoint angle, bool flipX, std::int32_t count) {
  // Angles past straight down wrap, so the left half runs on from 90 up to 270. Down-left at -135
  // becomes 225, then 315 after the shift, and the flip gives 45, the same as down-right at -45.
  if (angle < FixedPoint::FromInt(-90)) angle += FixedPoint::FromInt(360);
  angle += FixedPoint::FromInt(90);
  if (flipX) angle = FixedPoint::FromInt(360) - angle;
  constexpr FixedPoint BorderBias = FixedPoint::FromRaw(6553);  // 0.1: a border belongs to the lower sector
  // Half a circle is split into count sectors. With 4, straight right is 90 here, and 89.9 * 4 /
  // 180 is just under 2, so the index is 1; without the bias it would be 2.
  const FixedPoint scaled = (angle - BorderBias) * static_cast<std::int64_t>(count) / FixedPoint::FromInt(180);
  // Straight down is 0 before the bias and slightly negative after it, which the lower clamp turns
  // into 0. The upper clamp holds unflipped angles past straight up at the last sector. A count of
  // 0 also ends at 0.
  const std::int64_t index = std::min<std::int64_t>(scaled.FloorToInt(), count - 1);
  return static_cast<std::int32_t>(std::max<std::int64_t>(index, 0));
}

ANIMATION_NAME_ENUM GetAbilityEnum(AnimationType type) {
  using N = ANIMATION_NAME_ENUM;
  switch (type) {
    case AnimationType::Ability1: return N::ABILITY1;
    case AnimationType::Ability2: return N::ABILITY2;
    case AnimationType::Ability3: return N::ABILITY3;
    case AnimationType::Ability4: return N::ABILITY4;
    case AnimationType::Ability5: return N::ABILITY5;
    case AnimationType::Ability6: return N::ABILITY6;
    case AnimationType::Ability7: return N::ABILITY7;
    case AnimationType::Ability8: return N::ABILITY8;
    case AnimationType::Idle1: return N::IDLE1;
    case AnimationType::Spawning1: return N::SPAWNING;
    case AnimationType::None: return N::NONE;
    case AnimationType::TransitionStart1: return N::TransitionStart1;
    case AnimationType::TransitionEnd1: return N::TransitionEnd1;
    case AnimationType::StartAbility1: return N::STARTABILITY1;
    case AnimationType::StartAbility2: return N::STARTABILITY2;
    case AnimationType::StartAbility3: return N::STARTABILITY3;
    case AnimationType::EndAbility1: return N::ENDABILITY1;
    case AnimationType::EndAbility2: return N::ENDABILITY2;
  }
  return N::NONE;
}

ANIMATION_NAME_ENUM GetAbilityStart(std::int32_t index) {
  // Ten consecutive enum values start at STARTABILITY1. By the order of Names, 0 to 7 give the
  // abilities, 8 gives STARTIDLE1 and 9 gives STARTSPAWNING1, so a value inserted into that run
  // would shift the results.
  if (index < 0 || index > 9) return ANIMATION_NAME_ENUM::NONE;
  return static_cast<ANIMATION_NAME_ENUM>(static_cast<std::int32_t>(ANIMATION_NAME_ENUM::STARTABILITY1) + index);
}

ANIMATION_NAME_ENUM GetAbilityEnd(std::int32_t index) {
  // The same layout from ENDABILITY1: 8 gives ENDIDLE1 and 9 gives ENDSPAWNING1.
  if (index < 0 || index > 9) return ANIMATION_NAME_ENUM::NONE;
  return static_cast<ANIMATION_NAME_ENUM>(static_cast<std::int32_t>(ANIMATION_NAME_ENUM::ENDABILITY1) + index);
}

const AnimationSettings* GetAnimation(Frame& frame, const BaseAnimationSettings& settings, lockstep::EntityHandle) {
  // The kind is compared by its text, and the downcast relies on that match.
  if (std::string_view(settings.Kind()) == AnimationSettings::KindName) {
    return static_cast<const AnimationSettings*>(&settings);
  }
  if (std::string_view(settings.Kind()) != AnimationListSettings::KindName) return nullptr;
  const auto& list = static_cast<const AnimationListSettings&>(settings);
  if (list.animations.empty()) return nullptr;
  // The last item of the list is the one used; earlier items are not read.
  const AssetRefAnimationSettings chosen = GetRandom(frame, list.animations.back());
  return frame.Assets().Get<AnimationSettings>(chosen);
}

const AnimationSettings* GetAnimation(Frame& frame, AssetRefBaseAnimationSettings settings,
                                      lockstep::EntityHandle entity) {
  const auto* base = frame.Assets().Get<BaseAnimationSettings>(settings);
  return base != nullptr ? GetAnimation(frame, *base, entity) : nullptr;
}

AssetRefAnimationSettings GetRandom(Frame& frame, const AnimationItemSettings& item) {
  const auto count = static_cast<std::int32_t>(item.animation.size());
  if (count == 0) return {};
  // A single choice skips the generator, so the number of draws depends on the item count, which
  // has to be equal on each peer for their generators to stay in step.
  if (count == 1) return item.animation.front();
  // The upper bound is inclusive: three choices draw 0 to 2.
  const std::int32_t index = frame.Globals().RngSession.NextInclusive(0, count - 1);
  return item.animation[static_cast<std::size_t>(index)];
}

const char* NameOf(ANIMATION_NAME_ENUM name) {
  const auto index = static_cast<std::size_t>(name);
  // A negative value turns into a huge index and also yields the question mark.
  return index < Names.size() ? Names[index] : "?";
}

}  // namespace sim::AnimationSettingsExtensions
