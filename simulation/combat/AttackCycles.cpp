/*
 * Non-template helpers that the attack-cycle templates and the special attacks build on: reading
 * counts, passing extra conditions through their setup, gating clocks and stuns, and raising
 * sounds, target locks and run events. They keep no state of their own; everything lives in the
 * frame's entity store and heap. Missing entities or components lead to an early return or a
 * default value.
 */
#include "simulation/combat/AttackCycles.h"

#include "simulation/core/FrameEvents.h"
#include "simulation/core/Extensions.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/BoardGeometry.h"

namespace sim::AttackCycles {

using lockstep::EntityHandle;

// A value above 255 wraps: 300 is stored as 44. A missing key leaves the field.
void ReadCount(const IConfiguration& configuration, std::string_view key, std::int32_t level, std::uint8_t& field) {
  std::uint16_t value = 0;
  if (configuration.TryGetValue(key, level, value)) field = static_cast<std::uint8_t>(value & 0xFF);
}

void InitializeConditions(Frame& frame, EntityHandle entity, lockstep::ListPtr<AbilityCondition> conditions) {
  for (std::int32_t i = 0; i < CountOf(frame, conditions); ++i) {
    // Works on a copy and resolves the list again to store it, because a view is valid only until
    // the heap next changes.
    AbilityCondition condition = ViewOf(frame, conditions)[i];
    AbilityConditions::Initialize(frame, entity, condition);
    Resolve(frame, conditions).Set(i, condition);
  }
}

void ConfigureConditions(Frame& frame, EntityHandle entity, lockstep::ListPtr<AbilityCondition> conditions,
                         const IConfiguration& configuration, std::int32_t level) {
  for (std::int32_t i = 0; i < CountOf(frame, conditions); ++i) {
    AbilityCondition condition = ViewOf(frame, conditions)[i];
    AbilityConditions::Configure(frame, entity, condition, configuration, level);
    Resolve(frame, conditions).Set(i, condition);
  }
}

std::int32_t LevelOf(Frame& frame, EntityHandle entity) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr ? unit->Level : 1;
}

bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// When no gameplay state can be read the clocks stand still too.
bool GameplayClockRuns(Frame& frame) {
  EGameplayState state{};
  return TryGetGameplayState(frame, state) && (state == EGameplayState::Match || state == EGameplayState::WaveCountdown);
}

bool IsStunned(Frame& frame, EntityHandle entity) {
  return frame.Entities().Has<Unit>(entity) && Unit::IsStunned(frame, entity);
}

Animator* AnimatorOf(Frame& frame, EntityHandle entity) {
  return Exists(frame, entity) ? frame.Entities().TryGet<Animator>(entity) : nullptr;
}

void PlaySfxAtUnit(Frame& frame, EntityHandle entity, const SfxInfo& sfx) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return;
  const lockstep::FixedVector3 p = transform->Position;
  // Copied before the sound entity is created, since the reference may point into the store that
  // is about to change.
  const SfxInfo copy = sfx;
  const EntityHandle sound = definitions::CreateGenericSound(frame, PathsUtils::GetPathPlayer(lockstep::FixedVector2{p.X, p.Y}), p);
  frame.Entities().AddOrGet<SfxInfo>(sound).Initialize(copy, entity, p.X, p.Y);
}

void LockOpponentSideTargets(Frame& frame, lockstep::ListPtr<TargetPosition> targets) {
  for (std::int32_t i = 0; i < CountOf(frame, targets); ++i) {
    const EntityHandle target = ViewOf(frame, targets)[i].Target;
    // A lock already held keeps its remaining ticks, so a target listed twice is locked once.
    if (!Exists(frame, target) || frame.Entities().Has<TargetLock>(target)) continue;
    frame.Entities().AddOrGet<TargetLock>(target).RemainingTicks = OpponentSideLockTicks;
  }
}

void RaiseAbilityRun(Frame& frame, EntityHandle entity, lockstep::FixedPoint range) {
  if (!frame.Entities().Has<Unit>(entity)) return;
  events::OnAbilityRun(frame.Events(), frame.IsVerified(), frame.Number(), RangeUtils::GetFinalRange(frame, entity, range),
                       entity);
}

}  // namespace sim::AttackCycles
