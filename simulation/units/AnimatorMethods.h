#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class AnimationSettings;
struct Animation;
struct AttachPoint;
struct Animator;
struct AssetRefBaseAnimationSettings;
struct AssetRefShaderEffectsSettings;
enum class ANIMATION_NAME_ENUM : std::uint8_t;

// The bits of the flags passed to Animator::PlayAnimation.
struct AnimatorPlayFlags {
  static constexpr std::int32_t Looped = 1;
  static constexpr std::int32_t Restart = 2;
  static constexpr std::int32_t DestroyOnCompleted = 4;
  static constexpr std::int32_t PlayIdleOnCompleted = 8;
};

// The simulation's animation player: which animation of the settings asset plays, in which facing
// variant, for how long, and what follows when it completes. Times are seconds.
//
// Operations that may run other systems' code (Update, OnAnimationCompleted, UpdateSettings) can
// destroy the entity or move the component storage: the caller must not use this component after
// them, and look it up again instead.
template <>
struct RecordMethods<Animator> : RecordSelf<Animator> {
  using ANIMATION_NAME_ENUM = ::sim::ANIMATION_NAME_ENUM;

  // Full set-up from resolved settings: indexes 1, variation 0, facing flags from the settings,
  // clock at 0, opacity and scale 1, shader effects removed. The current animation, its duration
  // and the authored play flags are kept.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, const AnimationSettings& settings);
  // Reset when the component is added; authored fields are kept.
  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  // Removes the shader effects from the entity and its qualifying children.
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
  // Switches to another settings asset, keeping the animation id, clock and duration. Anything but
  // a tower completes its current animation first (which may destroy it).
  void UpdateSettings(Frame& frame, lockstep::EntityHandle entity, AssetRefBaseAnimationSettings settings);
  // One tick: advances the clock, applies the transform's facing, completes when the time is up.
  void Update(Frame& frame, lockstep::EntityHandle entity);

  // Starts `name` in the stored facing; see AnimatorPlayFlags. Playing the current name again
  // without Restart only updates the flags and the variation.
  void PlayAnimation(Frame& frame, ANIMATION_NAME_ENUM name, std::int32_t flags, std::uint8_t variation = 0);
  void PlayIdle(Frame& frame, std::int32_t flags, std::uint8_t variation);
  void PlayIdleLooped(Frame& frame, std::uint8_t variation);
  void PlayIdleOnce(Frame& frame);
  void PlayWalk(Frame& frame);
  void PlayStartWalk(Frame& frame);
  void PlayWalkEnd(Frame& frame);

  // Completion: a death disables the animator and hands over to the unit's death completion; a
  // start-ability 1 to 3 chains to its ability loop; else DestroyOnCompleted destroys the entity.
  void OnAnimationCompleted(Frame& frame, lockstep::EntityHandle entity);
  // Stores the facing (the direction itself, or only left/right) and re-chooses the facing
  // variant of the current animation when the stored facing changed. The clock keeps running.
  void SetDirection(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector3 direction);

  void Enable();
  void Disable();
  void SetAlpha(lockstep::FixedPoint alpha);
  bool SetPlayAnimationOnCompleted(bool value);

  [[nodiscard]] bool IsPlaying(const Frame& frame, ANIMATION_NAME_ENUM name) const;
  // Settings set and the current id found.
  [[nodiscard]] bool IsPlaying(const Frame& frame) const;
  // In the stored facing, variation 0.
  [[nodiscard]] bool HasAnimation(const Frame& frame, ANIMATION_NAME_ENUM name) const;
  [[nodiscard]] bool IsPlayingWalk(const Frame& frame) const;
  [[nodiscard]] bool IsPlayingIdle(const Frame& frame) const;
  [[nodiscard]] static bool IsStartWalkAnimation(ANIMATION_NAME_ENUM name);
  [[nodiscard]] bool IsAnimationCompleted() const;
  // Within 0.015 s of the end.
  [[nodiscard]] bool IsAnimationStartCompleted() const;
  // The clock, taken modulo the duration, is within 0.0333 s of a cycle's start.
  [[nodiscard]] bool IsOnFirstAnimationFrame(const Frame& frame) const;

  // The settings asset in use; null when it is not a loaded AnimationSettings.
  [[nodiscard]] const AnimationSettings* GetSettings(const Frame& frame) const;
  // Animation records of the settings in use; null when absent.
  [[nodiscard]] const Animation* GetAnimation(const Frame& frame, std::uint8_t id) const;
  [[nodiscard]] const Animation* GetCurrentAnimation(const Frame& frame) const;
  [[nodiscard]] const Animation* GetAnimation(const Frame& frame, ANIMATION_NAME_ENUM name,
                                              lockstep::FixedVector3 direction, std::uint8_t variation) const;

  [[nodiscard]] ANIMATION_NAME_ENUM GetCurrentIdleAnimation() const;
  [[nodiscard]] ANIMATION_NAME_ENUM GetCurrentWalkAnimation() const;
  [[nodiscard]] ANIMATION_NAME_ENUM GetCurrentStartWalkAnimation() const;
  [[nodiscard]] ANIMATION_NAME_ENUM GetCurrentEndWalkAnimation() const;
  [[nodiscard]] ANIMATION_NAME_ENUM GetCurrentDeathAnimation() const;
  // Index 1 to 4 gives the family's 1st to 4th name; any other index the 1st.
  [[nodiscard]] static ANIMATION_NAME_ENUM GetWalkAnimation(std::uint8_t index);
  [[nodiscard]] static ANIMATION_NAME_ENUM GetStartWalkAnimation(std::uint8_t index);
  [[nodiscard]] static ANIMATION_NAME_ENUM GetEndWalkAnimation(std::uint8_t index);
  // In the stored facing, variation 0.
  [[nodiscard]] bool GetHasWalkAnimation(const Frame& frame) const;
  [[nodiscard]] bool GetHasWalkAnticipation(const Frame& frame) const;
  [[nodiscard]] bool GetHasWalkAnticipation(const Frame& frame, std::uint8_t walkIndex) const;
  [[nodiscard]] bool HasWalkEnd(const Frame& frame) const;

  void ChangeWalkAnimation(std::uint8_t index);
  void ChangeDeathAnimation(std::uint8_t index);
  void ChangeIdleAnimation(std::uint8_t index);
  void ResetWalkAnimation();
  void ResetDeathAnimation();
  void ResetIdleAnimation();

  // The attach points of the animation at the current time (frames cycle with the clock); null
  // for no animation.
  [[nodiscard]] const std::vector<AttachPoint>* GetAttachPoints(const Frame& frame, const Animation* animation) const;
  // Of the current animation, or of the current idle when the current id is not found.
  [[nodiscard]] const std::vector<AttachPoint>* GetAttachPoints(const Frame& frame) const;
  // The touch area of the current points (picture x, y); true when either is non-zero.
  bool GetTouchBounds(const Frame& frame, lockstep::FixedVector2& dimensions, lockstep::FixedVector2& offset) const;

  // Event number eventIndex of the named animation (stored facing, variation 0); 0 when that
  // animation or event does not exist.
  [[nodiscard]] lockstep::FixedPoint GetAnimationEventTime(const Frame& frame, ANIMATION_NAME_ENUM name,
                                                           std::int32_t eventIndex) const;
  // The first event of the current animation not before the clock.
  bool TryGetNextEventTime(const Frame& frame, lockstep::FixedPoint& time) const;
  // Clears `list`, then appends the current animation's event times not before the clock.
  bool GetAllEventsTime(const Frame& frame, lockstep::FrameList<lockstep::FixedPoint>& list) const;

  // On this entity and, recursively, its non-dynamic animated children (the walk stops at the
  // first remaining child without an Animator).
  void SetShaderEffect(Frame& frame, lockstep::EntityHandle entity, AssetRefShaderEffectsSettings shader);
  void RemoveShaderEffect(Frame& frame, lockstep::EntityHandle entity, AssetRefShaderEffectsSettings shader);
  void RemoveAllShaderEffect(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
