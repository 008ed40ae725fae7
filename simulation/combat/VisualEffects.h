#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// Visual-effect entities: short-lived views the simulation places so that both peers show the same
// effects on the same ticks. The client only draws them.
namespace VisualEffectUtils {

// The spawn point is the source's position (zero without a transform), raised to its attach
// point when that is not Floor and the source has AttachPoints; then the full form, variant 0.
lockstep::ListPtr<lockstep::EntityHandle> SpawnVisualEffects(
    Frame& frame, lockstep::ListPtr<VisualEffectSettings> descriptions, lockstep::EntityHandle source,
    lockstep::EntityHandle target, bool keepList, lockstep::FixedVector3 direction, const TargetPosition& targetPosition,
    bool excludeTargetUnits, bool excludeNonTargetUnits, lockstep::FixedPoint delay, lockstep::FixedPoint duration,
    EAttachPoint attachPoint);

// Creates one entity per description that passes its conditions, in list order. The returned list
// (only when keepList; the caller frees it) holds the created entities. A description without
// animations logs "Animations not found check this" and ends the spawn with what was created.
lockstep::ListPtr<lockstep::EntityHandle> SpawnVisualEffects(
    Frame& frame, lockstep::ListPtr<VisualEffectSettings> descriptions, lockstep::FixedVector3 spawnPoint,
    lockstep::EntityHandle target, bool keepList, lockstep::EntityHandle source, lockstep::FixedVector3 direction,
    const TargetPosition& targetPosition, bool excludeTargetUnits, bool excludeNonTargetUnits,
    lockstep::FixedPoint delay, std::uint8_t variant, lockstep::FixedPoint duration);

// The description's level, movement, size, tower and armour conditions against the target unit.
[[nodiscard]] bool CheckIsValid(Frame& frame, const VisualEffectSettings& description, lockstep::EntityHandle target,
                                lockstep::EntityHandle source);

// Fades the entity out through its Despawn, or destroys it at once without one.
void DestroyVisualEffect(Frame& frame, lockstep::EntityHandle entity);

// Ends the effect: its lifetime runs out now (with its fade-out) unless RemoveInstantly; else its
// END1 animation plays and destroys it; else it is killed or destroyed.
void PlayExit(Frame& frame, lockstep::EntityHandle entity);

// A re-applied modifier's effect: its lifetime restarts and an exit already playing turns back.
void RefreshVisualEffect(Frame& frame, lockstep::EntityHandle entity);

}  // namespace VisualEffectUtils

}  // namespace sim
