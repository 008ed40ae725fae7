#pragma once

#include <cstdint>
#include <optional>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// Visual-effect entities: short-lived views the simulation places so that both peers show the same
// effects on the same ticks. The client only draws them.
namespace VisualEffectUtils {

// How SpawnVisualEffects places its effects; a field left out takes the value shown.
struct VisualEffectSpawn {
  // The effects' owner, and without `at` their spawn point.
  lockstep::EntityHandle source = lockstep::EntityHandle::None;
  // The spawn point. Without it, the source's position (zero without a transform), raised to
  // `attachPoint` when that is not Floor and the source has AttachPoints.
  std::optional<lockstep::FixedVector3> at{};
  EAttachPoint attachPoint = EAttachPoint::Floor;
  lockstep::EntityHandle target = lockstep::EntityHandle::None;
  // Return the created entities in a list (the caller frees it).
  bool keepList = false;
  lockstep::FixedVector3 direction{};
  TargetPosition targetPosition{};
  bool excludeTargetUnits = false;
  bool excludeNonTargetUnits = false;
  lockstep::FixedPoint delay{};
  std::uint8_t variant = 0;
  lockstep::FixedPoint duration{};
};

// Creates one entity per description that passes its conditions, in list order. The returned list
// (only with keepList) holds the created entities. A description without animations logs
// "Animations not found check this" and ends the spawn with what was created.
lockstep::ListPtr<lockstep::EntityHandle> SpawnVisualEffects(Frame& frame,
                                                             lockstep::ListPtr<VisualEffectSettings> descriptions,
                                                             const VisualEffectSpawn& spawn);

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
