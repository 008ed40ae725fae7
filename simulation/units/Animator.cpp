/*
 * Plays one animation per entity from a settings asset, keeping only an animation id, a clock and
 * a duration on the component and looking the record up again when it is needed. PlayAnimation
 * picks the record and restarts the clock. Update then advances the clock, lets SetDirection swap
 * in the variant for the current facing, and calls OnAnimationCompleted once the duration is
 * reached. PrevDirection links these steps: setting it to zero makes the next non-zero facing
 * count as a change. Completion can run signal handlers or destroy the entity, so component
 * references taken before it must not be used afterwards. Shader effects are a separate part that
 * spreads from an entity to its children.
 */
#include <cstdint>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/AnimationSettingsExtensions.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using N = ANIMATION_NAME_ENUM;

// Stands in for the duration when a requested animation is not found, so that completion and its
// follow-up flags still come due.
constexpr FixedPoint MissingAnimationDuration = FixedPoint::FromInt(10);
constexpr FixedPoint StartCompletedMargin = FixedPoint::FromRaw(983);  // 0.015 s
constexpr FixedPoint FirstFrameLength = FixedPoint::FromRaw(2184);     // 0.0333 s

// The family's 1st to 4th name for index 1 to 4; the 1st for any other index.
N FamilyMember(N first, std::uint8_t index) {
  // Relies on the four names of a family having consecutive enumerator values. Index 3 gives
  // offset 2, the third name; 0 and 7 both give offset 0.
  const std::uint8_t offset = index >= 1 && index <= 4 ? static_cast<std::uint8_t>(index - 1) : 0;
  return static_cast<N>(static_cast<std::uint8_t>(first) + offset);
}

bool InRange(N name, N first, N last) {
  return static_cast<std::uint8_t>(name) >= static_cast<std::uint8_t>(first) &&
         static_cast<std::uint8_t>(name) <= static_cast<std::uint8_t>(last);
}

// The raw remainder of the clock by the duration; the clock itself for a zero duration.
FixedPoint CycleTime(FixedPoint time, FixedPoint duration) { return duration.Raw == 0 ? time : time % duration; }

// Both fixed facings are non-zero, so neither can equal a PrevDirection that was reset to zero.
constexpr FixedVector3 Right{FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()};
constexpr FixedVector3 Left{-FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()};

}  // namespace

// The stored reference is the id of settings that are already resolved, which GetSettings can
// fetch directly. The shader step logs an error and leaves the shader fields alone when the entity
// does not exist; everything else is reset regardless.
void RecordMethods<Animator>::Initialize(Frame& frame, EntityHandle entity, const AnimationSettings& settings) {
  Animator& self = Self();
  self.Variation = 0;
  self.deathIndex = 1;
  self.defaultWalkIndex = 1;
  self.idleIndex = 1;
  self.walkIndex = 1;
  self.FlipToDirection = HasFlag(settings.Flags, AnimationFlags::FlipToDirection);
  self.RotateToDirection = HasFlag(settings.Flags, AnimationFlags::RotateToDirection);
  self.IsDisabled = false;
  self.IsPaused = false;
  self.AnimationSettings = AssetRefBaseAnimationSettings{settings.Id};
  self.Alpha = FixedPoint::OneValue();
  self.CurrentTime = FixedPoint::Zero();
  self.Scale = {FixedPoint::OneValue(), FixedPoint::OneValue()};
  self.PrevDirection = FixedVector3::Zero();
  RemoveAllShaderEffect(frame, entity);
}

// Unlike the overload with settings, this leaves Variation, deathIndex, the settings reference,
// the two facing flags and PrevDirection untouched.
void RecordMethods<Animator>::Initialize(Frame& frame, EntityHandle entity) {
  Animator& self = Self();
  self.IsDisabled = false;
  self.Alpha = FixedPoint::OneValue();
  self.Scale = {FixedPoint::OneValue(), FixedPoint::OneValue()};
  self.CurrentTime = FixedPoint::Zero();
  self.defaultWalkIndex = 1;
  self.idleIndex = 1;
  self.walkIndex = 1;
  RemoveAllShaderEffect(frame, entity);
}

// Only the handle's validity is tested here. A valid handle whose entity no longer exists is
// reported by RemoveAllShaderEffect instead.
void RecordMethods<Animator>::Deinitialize(Frame& frame, EntityHandle entity) {
  if (!entity.IsValid()) {
    lockstep::Log::Error("Animator Deinitialize: Entity is not valid");
    return;
  }
  RemoveAllShaderEffect(frame, entity);
}

void RecordMethods<Animator>::UpdateSettings(Frame& frame, EntityHandle entity,
                                             AssetRefBaseAnimationSettings settings) {
  // Completion has to come before the switch because the current id is looked up in the old
  // settings. It runs whatever the clock says: a STARTABILITY2 in progress moves on to ABILITY2
  // here, and that id is then kept for the new settings.
  if (!frame.Entities().HasComponent(ComponentIds::Tower, entity)) OnAnimationCompleted(frame, entity);
  // The completion may have run other systems' code: look the component up again.
  Animator* self = frame.Entities().TryGet<Animator>(entity);
  if (self == nullptr) return;
  const AnimationSettings* resolved = AnimationSettingsExtensions::GetAnimation(frame, settings, entity);
  // The resolved id is stored, not the one passed in, because a list must first be reduced to
  // concrete settings. If nothing resolves, the empty id is stored and both facing flags are
  // derived from an empty flag set.
  self->AnimationSettings = AssetRefBaseAnimationSettings{resolved != nullptr ? resolved->Id : lockstep::AssetId{}};
  const AnimationFlags flags = resolved != nullptr ? resolved->Flags : AnimationFlags{};
  self->RotateToDirection = HasFlag(flags, AnimationFlags::RotateToDirection);
  self->FlipToDirection = HasFlag(flags, AnimationFlags::FlipToDirection);
  // Makes the next SetDirection with a non-zero facing choose again, which brings in the id and
  // duration from the new settings. Until then the old duration applies.
  self->PrevDirection = FixedVector3::Zero();
}

// The order matters: SetDirection may replace CurrentDuration, so it runs before the completion
// test. Nothing may touch `self` after OnAnimationCompleted.
void RecordMethods<Animator>::Update(Frame& frame, EntityHandle entity) {
  Animator& self = Self();
  if (self.IsDisabled || self.IsPaused) return;
  self.CurrentTime += frame.DeltaTime();
  if (const auto* transform = frame.Entities().TryGet<VeyTransform>(entity)) {
    if (!frame.Entities().Exists(entity)) {
      lockstep::Log::Error("Animator Update, Entity is not valid or non existant");
      return;
    }
    SetDirection(frame, entity, transform->Direction);
  }
  // The clock is not wrapped for loops. With a duration of 1 s this test holds on every tick from
  // 1 s on, and the completion call then has no effect for a plain loop without
  // DestroyOnCompleted. Code that needs the position inside the cycle uses CycleTime.
  if (self.CurrentTime >= self.CurrentDuration) {
    // Idle starts before the completion call, so when an idle record is found, completion sees the
    // idle name. The call also replaces the play flags, which clears DestroyOnCompleted: with both
    // flags set, the entity goes to idle and is not destroyed.
    if (self.PlayIdleOnCompleted) PlayIdleLooped(frame, 0);
    OnAnimationCompleted(frame, entity);
  }
}

void RecordMethods<Animator>::PlayAnimation(Frame& frame, ANIMATION_NAME_ENUM name, std::int32_t flags,
                                            std::uint8_t variation) {
  // NONE leaves everything as it was, including the flags of the running animation.
  if (name == N::NONE) return;
  Animator& self = Self();
  // The flags are replaced as a set, not added to. A value of 9 sets Looped (1) and
  // PlayIdleOnCompleted (8) and clears DestroyOnCompleted (4).
  self.Looped = (flags & AnimatorPlayFlags::Looped) != 0;
  self.DestroyOnCompleted = (flags & AnimatorPlayFlags::DestroyOnCompleted) != 0;
  self.PlayIdleOnCompleted = (flags & AnimatorPlayFlags::PlayIdleOnCompleted) != 0;
  const Animation* current = GetCurrentAnimation(frame);
  self.Variation = variation;
  // This lets callers request the same animation on every tick without resetting its clock. The
  // new variation is already stored but shows only when a variant is next chosen.
  if (current != nullptr && (flags & AnimatorPlayFlags::Restart) == 0 && current->animationName == name) return;

  const Animation* next = GetAnimation(frame, name, self.Direction, variation);
  // If no record is found, the previous id and clock stay in place. The old animation therefore
  // remains current under the new flags, and completes when the clock reaches 10 s.
  self.CurrentDuration = MissingAnimationDuration;
  if (next != nullptr) {
    self.CurrentTime = FixedPoint::Zero();
    self.CurrentAnimationId = next->Id;
    self.CurrentDuration = next->Duration;
    // The next SetDirection chooses the facing variant.
    self.PrevDirection = FixedVector3::Zero();
    return;
  }
  const AnimationSettings* settings = GetSettings(frame);
  // Settings marked as Prototype may lack animations without an error being logged.
  if (settings != nullptr && !HasFlag(settings->Type, AnimationSettingsType::Prototype)) {
    lockstep::Log::Error("$Animator with setting path {0} is trying to play animation it doesn't own {1}, variation {2}",
                         settings->Path, AnimationSettingsExtensions::NameOf(name), static_cast<int>(variation));
  }
}

void RecordMethods<Animator>::PlayIdle(Frame& frame, std::int32_t flags, std::uint8_t variation) {
  PlayAnimation(frame, GetCurrentIdleAnimation(), flags, variation);
}

void RecordMethods<Animator>::PlayIdleLooped(Frame& frame, std::uint8_t variation) {
  PlayAnimation(frame, GetCurrentIdleAnimation(), AnimatorPlayFlags::Looped, variation);
}

// Restart as the only flag starts the clock again even if idle is already current, and clears
// looping and both follow-up flags.
void RecordMethods<Animator>::PlayIdleOnce(Frame& frame) {
  PlayAnimation(frame, GetCurrentIdleAnimation(), AnimatorPlayFlags::Restart, 0);
}

// Without Restart, repeated calls during a walk leave its clock running.
void RecordMethods<Animator>::PlayWalk(Frame& frame) {
  PlayAnimation(frame, GetCurrentWalkAnimation(), AnimatorPlayFlags::Looped, 0);
}

void RecordMethods<Animator>::PlayStartWalk(Frame& frame) {
  PlayAnimation(frame, GetCurrentStartWalkAnimation(), AnimatorPlayFlags::Restart, 0);
}

// The return to idle is made by Update when the clock reaches the duration. Repeated calls do not
// start the end animation over, as Restart is not set.
void RecordMethods<Animator>::PlayWalkEnd(Frame& frame) {
  PlayAnimation(frame, GetCurrentEndWalkAnimation(), AnimatorPlayFlags::PlayIdleOnCompleted, 0);
}

void RecordMethods<Animator>::OnAnimationCompleted(Frame& frame, EntityHandle entity) {
  if (!frame.Entities().Exists(entity)) {
    lockstep::Log::Error("Animation completed, Entity is not valid or non existant");
    return;
  }
  Animator& self = Self();
  const Animation* current = GetCurrentAnimation(frame);
  // A current id that is not found counts as NONE, which skips the death and ability cases but
  // still honours DestroyOnCompleted.
  const N name = current != nullptr ? current->animationName : N::NONE;
  if (name == N::DEATH || name == N::DEATH2) {
    // Disabled before the signal, so that its handlers already see a stopped animator.
    self.IsDisabled = true;
    // The unit's end (its destruction or respawn) is its life's.
    frame.Signals().OnDeathAnimationCompleted(entity);
    // The death completion may have destroyed the entity, or moved the animators.
    if (!frame.Entities().Exists(entity)) return;
    Animator* after = frame.Entities().TryGet<Animator>(entity);
    // This selects the idle animation but does not clear IsDisabled. Unless a signal handler
    // enabled the animator again, Update leaves the clock still until Enable or an Initialize.
    if (after != nullptr) after->PlayIdleLooped(frame, 0);
    return;
  }
  if (name == N::STARTABILITY1 || name == N::STARTABILITY2 || name == N::STARTABILITY3) {
    const auto offset = static_cast<std::uint8_t>(static_cast<std::uint8_t>(name) -
                                                  static_cast<std::uint8_t>(N::STARTABILITY1));
    // Relies on the start names and the ability names running in the same consecutive order:
    // STARTABILITY3 gives offset 2 and so ABILITY3. Passing only Looped also clears
    // DestroyOnCompleted, so the entity outlives its start animation.
    PlayAnimation(frame, static_cast<N>(static_cast<std::uint8_t>(N::ABILITY1) + offset), AnimatorPlayFlags::Looped);
    return;
  }
  if (self.DestroyOnCompleted) {
    // The signal comes first, while the entity and its components can still be read.
    frame.Signals().OnBeforeEntityDestroyed(entity);
    frame.Entities().Destroy(entity);
  }
}

void RecordMethods<Animator>::SetDirection(Frame& frame, EntityHandle, FixedVector3 direction) {
  Animator& self = Self();
  // With neither facing flag the facing is constantly Right, so a variant is chosen only after
  // PrevDirection was reset. RotateToDirection takes precedence over FlipToDirection, and with
  // flipping an X of exactly 0 counts as right.
  FixedVector3 facing = Right;
  if (self.RotateToDirection) {
    facing = direction;
  } else if (self.FlipToDirection && direction.X.Raw < 0) {
    facing = Left;
  }
  self.Direction = facing;
  // With FlipToDirection, going from X = -0.3 to X = -0.8 stays Left and ends here, so the variant
  // is not chosen again even though the direction itself changed.
  if (facing == self.PrevDirection) return;
  self.PrevDirection = facing;
  const Animation* current = GetCurrentAnimation(frame);
  if (current == nullptr) return;
  // The variant follows the direction itself, not the stored facing.
  const Animation* variant = GetAnimation(frame, current->animationName, direction, self.Variation);
  if (variant != nullptr) {
    // The clock is kept, so the new variant continues at the same moment instead of starting over.
    // The duration must change with the id because variants may differ in length.
    self.CurrentAnimationId = variant->Id;
    self.CurrentDuration = variant->Duration;
  }
}

void RecordMethods<Animator>::Enable() { Self().IsDisabled = false; }
void RecordMethods<Animator>::Disable() { Self().IsDisabled = true; }
void RecordMethods<Animator>::SetAlpha(FixedPoint alpha) { Self().Alpha = alpha; }

// Returns the value just set, not the previous one.
bool RecordMethods<Animator>::SetPlayAnimationOnCompleted(bool value) {
  Self().PlayIdleOnCompleted = value;
  return value;
}

// Compares names, not ids, so every facing variant and variation of the name matches.
bool RecordMethods<Animator>::IsPlaying(const Frame& frame, ANIMATION_NAME_ENUM name) const {
  const Animation* current = GetCurrentAnimation(frame);
  return current != nullptr && current->animationName == name;
}

bool RecordMethods<Animator>::IsPlaying(const Frame& frame) const { return GetCurrentAnimation(frame) != nullptr; }

bool RecordMethods<Animator>::HasAnimation(const Frame& frame, ANIMATION_NAME_ENUM name) const {
  return GetAnimation(frame, name, Self().Direction, 0) != nullptr;
}

bool RecordMethods<Animator>::IsPlayingWalk(const Frame& frame) const {
  const Animation* current = GetCurrentAnimation(frame);
  return current != nullptr && InRange(current->animationName, N::WALK1, N::WALK4);
}

// Covers IDLE5 and IDLE6 too, although idleIndex can select only the first four through
// FamilyMember.
bool RecordMethods<Animator>::IsPlayingIdle(const Frame& frame) const {
  const Animation* current = GetCurrentAnimation(frame);
  return current != nullptr && InRange(current->animationName, N::IDLE1, N::IDLE6);
}

bool RecordMethods<Animator>::IsStartWalkAnimation(ANIMATION_NAME_ENUM name) {
  return InRange(name, N::STARTWALK1, N::STARTWALK4);
}

// Stays true for a loop after its first cycle, because the clock runs on past the duration.
bool RecordMethods<Animator>::IsAnimationCompleted() const { return Self().CurrentTime >= Self().CurrentDuration; }

// With a duration of 1 s this turns true at about 0.985 s, slightly ahead of IsAnimationCompleted.
bool RecordMethods<Animator>::IsAnimationStartCompleted() const {
  return Self().CurrentTime + StartCompletedMargin >= Self().CurrentDuration;
}

// With a duration of 1 s and the clock at 2.02 s the remainder is 0.02 s, so the result is true
// near the start of each loop cycle, not just the first.
bool RecordMethods<Animator>::IsOnFirstAnimationFrame(const Frame&) const {
  return CycleTime(Self().CurrentTime, Self().CurrentDuration) < FirstFrameLength;
}

// The field is a reference to the base type, but it is fetched as concrete AnimationSettings.
// Storing the id of a list here would make the animation look-ups return null, hence the resolving
// in UpdateSettings.
const AnimationSettings* RecordMethods<Animator>::GetSettings(const Frame& frame) const {
  return frame.Assets().Get<AnimationSettings>(Self().AnimationSettings.Id);
}

const Animation* RecordMethods<Animator>::GetAnimation(const Frame& frame, std::uint8_t id) const {
  const AnimationSettings* settings = GetSettings(frame);
  return settings != nullptr ? AnimationSettingsExtensions::GetAnimation(*settings, id) : nullptr;
}

// The id has meaning only within the settings in use. After a switch of settings the same id may
// name a different animation or none.
const Animation* RecordMethods<Animator>::GetCurrentAnimation(const Frame& frame) const {
  return GetAnimation(frame, Self().CurrentAnimationId);
}

const Animation* RecordMethods<Animator>::GetAnimation(const Frame& frame, ANIMATION_NAME_ENUM name,
                                                       FixedVector3 direction, std::uint8_t variation) const {
  const AnimationSettings* settings = GetSettings(frame);
  return settings != nullptr ? AnimationSettingsExtensions::GetAnimation(*settings, name, direction, variation)
                             : nullptr;
}

ANIMATION_NAME_ENUM RecordMethods<Animator>::GetCurrentIdleAnimation() const {
  return FamilyMember(N::IDLE1, Self().idleIndex);
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetCurrentWalkAnimation() const {
  return GetWalkAnimation(Self().walkIndex);
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetCurrentStartWalkAnimation() const {
  return GetStartWalkAnimation(Self().walkIndex);
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetCurrentEndWalkAnimation() const {
  return GetEndWalkAnimation(Self().walkIndex);
}
// Only index 2 selects DEATH2; any other value, including 0, gives DEATH.
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetCurrentDeathAnimation() const {
  return Self().deathIndex == 2 ? N::DEATH2 : N::DEATH;
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetWalkAnimation(std::uint8_t index) {
  return FamilyMember(N::WALK1, index);
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetStartWalkAnimation(std::uint8_t index) {
  return FamilyMember(N::STARTWALK1, index);
}
ANIMATION_NAME_ENUM RecordMethods<Animator>::GetEndWalkAnimation(std::uint8_t index) {
  return FamilyMember(N::ENDWALK1, index);
}

bool RecordMethods<Animator>::GetHasWalkAnimation(const Frame& frame) const {
  return HasAnimation(frame, GetCurrentWalkAnimation());
}
bool RecordMethods<Animator>::GetHasWalkAnticipation(const Frame& frame) const {
  return HasAnimation(frame, GetCurrentStartWalkAnimation());
}
// Tests another walk index without changing the one in use.
bool RecordMethods<Animator>::GetHasWalkAnticipation(const Frame& frame, std::uint8_t walkIndex) const {
  return HasAnimation(frame, GetStartWalkAnimation(walkIndex));
}
bool RecordMethods<Animator>::HasWalkEnd(const Frame& frame) const {
  return HasAnimation(frame, GetCurrentEndWalkAnimation());
}

// The index is stored unchecked here and in the two setters below; values outside the range fall
// back to the family's first name when read.
void RecordMethods<Animator>::ChangeWalkAnimation(std::uint8_t index) { Self().walkIndex = index; }
void RecordMethods<Animator>::ChangeDeathAnimation(std::uint8_t index) { Self().deathIndex = index; }
void RecordMethods<Animator>::ChangeIdleAnimation(std::uint8_t index) { Self().idleIndex = index; }
void RecordMethods<Animator>::ResetWalkAnimation() { Self().walkIndex = Self().defaultWalkIndex; }
void RecordMethods<Animator>::ResetDeathAnimation() { Self().deathIndex = 1; }
void RecordMethods<Animator>::ResetIdleAnimation() { Self().idleIndex = 1; }

// Chooses the last frame whose time is not after the clock. With frames at 0, 0.1 and 0.2 s, a
// duration of 1 s and the clock at 1.15 s, the remainder 0.15 selects the frame at 0.1. The clock
// and duration are this component's, even when another animation is passed in. The result points
// into the animation record and is not a copy.
const std::vector<AttachPoint>* RecordMethods<Animator>::GetAttachPoints(const Frame&,
                                                                        const Animation* animation) const {
  if (animation == nullptr) return nullptr;
  if (animation->Frames.empty()) return &animation->AttachPoints;
  const FixedPoint time = CycleTime(Self().CurrentTime, Self().CurrentDuration);
  // The animation's own points apply while the time is still before the first frame.
  const std::vector<AttachPoint>* points = &animation->AttachPoints;
  for (const auto& frameRecord : animation->Frames) {
    // Stopping at the first later frame requires the frames to be in ascending time order.
    if (frameRecord.Time > time) break;
    points = &frameRecord.AttachPoints;
  }
  return points;
}

const std::vector<AttachPoint>* RecordMethods<Animator>::GetAttachPoints(const Frame& frame) const {
  const Animation* animation = GetCurrentAnimation(frame);
  if (animation == nullptr) animation = GetAnimation(frame, GetCurrentIdleAnimation(), Self().Direction, 0);
  return GetAttachPoints(frame, animation);
}

bool RecordMethods<Animator>::GetTouchBounds(const Frame& frame, lockstep::FixedVector2& dimensions,
                                             lockstep::FixedVector2& offset) const {
  // Both outputs are cleared first, so they hold zeros when the result is false. If several points
  // share a type, the last one wins.
  dimensions = {};
  offset = {};
  if (const auto* points = GetAttachPoints(frame)) {
    for (const auto& point : *points) {
      if (point.Type == EAttachPoint::TouchBounds) offset = {point.Position.X, point.Position.Y};
      if (point.Type == EAttachPoint::TouchBoundsDimensions) dimensions = {point.Position.X, point.Position.Y};
    }
  }
  const lockstep::FixedVector2 zero{};
  return !(dimensions == zero) || !(offset == zero);
}

FixedPoint RecordMethods<Animator>::GetAnimationEventTime(const Frame& frame, ANIMATION_NAME_ENUM name,
                                                          std::int32_t eventIndex) const {
  const Animation* animation = GetAnimation(frame, name, Self().Direction, 0);
  // A result of 0 can also be an event at the very start, so it does not prove that the event is
  // absent.
  if (animation == nullptr || eventIndex < 0 || eventIndex >= static_cast<std::int32_t>(animation->Events.size())) {
    return FixedPoint::Zero();
  }
  return animation->Events[static_cast<std::size_t>(eventIndex)].Time;
}

bool RecordMethods<Animator>::TryGetNextEventTime(const Frame& frame, FixedPoint& time) const {
  time = FixedPoint::Zero();
  const Animation* animation = GetCurrentAnimation(frame);
  if (animation == nullptr) return false;
  for (const auto& event : animation->Events) {
    // The comparison uses the unwrapped clock, so a loop finds no event once the clock has passed
    // the last one. Taking the first match gives the nearest event only if the events are in
    // ascending time order.
    if (event.Time >= Self().CurrentTime) {
      time = event.Time;
      return true;
    }
  }
  return false;
}

bool RecordMethods<Animator>::GetAllEventsTime(const Frame& frame, lockstep::FrameList<FixedPoint>& list) const {
  list.Clear();
  if (const Animation* animation = GetCurrentAnimation(frame)) {
    for (const auto& event : animation->Events) {
      if (event.Time >= Self().CurrentTime) list.Add(event.Time);
    }
  }
  return list.Count() > 0;
}

namespace {

// Calls f(child, animator) for the qualifying children of `entity`, in list order.
template <typename F>
void ForEachShaderChild(Frame& frame, EntityHandle entity, F&& f) {
  const Children* children = frame.Entities().TryGet<Children>(entity);
  if (children == nullptr) return;
  lockstep::FrameList<EntityHandle> list;
  if (!frame.Heap().TryResolve(children->List, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const EntityHandle child = list[i];
    // The list may still hold handles of destroyed children; those are skipped and the walk goes
    // on.
    if (!frame.Entities().Exists(child)) continue;
    const Parent* parent = frame.Entities().TryGet<Parent>(child);
    // Only a Parent marked dynamic excludes a child; a child without a Parent component still
    // qualifies.
    if (parent != nullptr && parent->IsDynamic) continue;
    Animator* animator = frame.Entities().TryGet<Animator>(child);
    if (animator == nullptr) return;
    f(child, *animator);
  }
}

}  // namespace

// Setting an effect clears the finished one, so the two fields are not both filled. Each child
// repeats the call for its own children, which requires a hierarchy without cycles.
void RecordMethods<Animator>::SetShaderEffect(Frame& frame, EntityHandle entity, AssetRefShaderEffectsSettings shader) {
  Self().FinishedShaderLogic = {};
  Self().ShaderLogic = shader;
  ForEachShaderChild(frame, entity, [&](EntityHandle child, Animator& animator) {
    animator.SetShaderEffect(frame, child, shader);
  });
}

void RecordMethods<Animator>::RemoveShaderEffect(Frame& frame, EntityHandle entity,
                                                 AssetRefShaderEffectsSettings shader) {
  // Records `shader` as finished without comparing it to the active effect, which is cleared in
  // any case.
  Self().FinishedShaderLogic = shader;
  Self().ShaderLogic = {};
  ForEachShaderChild(frame, entity, [&](EntityHandle child, Animator& animator) {
    animator.RemoveShaderEffect(frame, child, shader);
  });
}

void RecordMethods<Animator>::RemoveAllShaderEffect(Frame& frame, EntityHandle entity) {
  if (!frame.Entities().Exists(entity)) {
    lockstep::Log::Error("Animator Remove Shader: Entity is not valid");
    return;
  }
  // The empty reference clears both shader fields, here and on the qualifying children, so no
  // effect is left recorded as finished.
  RemoveShaderEffect(frame, entity, {});
}

}  // namespace sim
