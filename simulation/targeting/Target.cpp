/*
 * Implements the small state changes of search candidates and locks, and the aim points that
 * follow an entity or stay at a position. The entity form of CreateTargetPosition builds on the
 * fixed form and then calls Update, which refreshes the last known values while the entity exists.
 * Once it is gone, IsValid turns false but the last known position remains readable.
 */
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/targeting/GeneratedAssets.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedVector3;

void RecordMethods<Target>::Initialize(const UnitSettings& settings, lockstep::PlayerIndex owner) {
  Target& self = Self();
  self.OwnerPlayerRef = owner;
  self.IsDisabled = true;
  self.MovementSpace = settings.Movement.MovementSpace;
}

void RecordMethods<Target>::Enable() { Self().IsDisabled = false; }
void RecordMethods<Target>::Disable() { Self().IsDisabled = true; }

void RecordMethods<TargetLock>::Initialize(std::uint8_t remainingTicks) { Self().RemainingTicks = remainingTicks; }

// A count of 3 goes to 2, then 1, and the third call removes the component. The test uses the
// value before the decrement. Removal comes last because self refers to the removed component.
void RecordMethods<TargetLock>::Update(Frame& frame, lockstep::EntityHandle entity) {
  TargetLock& self = Self();
  const std::uint8_t remaining = self.RemainingTicks;
  self.RemainingTicks = static_cast<std::uint8_t>(remaining - 1);
  if (remaining == 1) frame.Entities().Remove<TargetLock>(entity);
}

TargetPosition CreateTargetPosition(FixedVector3 position) {
  TargetPosition target{};
  target.Type = TargetPositionType::Position;
  target.Target = EntityHandle::None;
  target.AttachPoint = EAttachPoint::Floor;
  target.LastKnownNodeSource = 0;
  target.LastKnownNodeTarget = 1;
  target.PathNum = 1;
  target.SubPath = -1;
  target.LastKnownPosition = position;
  target.Offset = FixedVector3::Zero();
  return target;
}

// The position starts at zero and stays there if the target does not exist or has no VeyTransform,
// since Update then returns early.
TargetPosition CreateTargetPosition(Frame& frame, EntityHandle target, EAttachPoint attachPoint,
                                    FixedVector3 offset) {
  TargetPosition result = CreateTargetPosition(FixedVector3::Zero());
  result.Type = TargetPositionType::Entity;
  result.Target = target;
  result.AttachPoint = attachPoint;
  result.Offset = offset;
  Update(result, frame);
  return result;
}

TargetPosition CreateTargetPosition(FixedVector3 position, std::uint8_t lastKnownNodeSource,
                                    std::uint8_t lastKnownNodeTarget, std::uint8_t pathNum, std::int8_t subPath) {
  TargetPosition result = CreateTargetPosition(position);
  result.LastKnownNodeSource = lastKnownNodeSource;
  result.LastKnownNodeTarget = lastKnownNodeTarget;
  result.PathNum = pathNum;
  result.SubPath = subPath;
  return result;
}

void Update(TargetPosition& self, Frame& frame) {
  if (self.Type != TargetPositionType::Entity || !frame.Entities().Exists(self.Target)) return;
  auto& entities = frame.Entities();
  const VeyTransform* transform = entities.TryGet<VeyTransform>(self.Target);
  if (transform == nullptr) return;
  self.LastKnownPosition = transform->Position + self.Offset;
  // The attach point's offset adds to Offset: a transform at (1, 2, 0), Offset (0, 0, 1) and a
  // point at (0, 0, 2) give (1, 2, 3).
  if (self.AttachPoint != EAttachPoint::Floor) {
    if (const AttachPoints* points = entities.TryGet<AttachPoints>(self.Target)) {
      self.LastKnownPosition += points->GetOffset(self.AttachPoint);
    }
  }
  // Only the two nodes follow the entity; PathNum and SubPath keep the values set at creation.
  if (const FollowPath* followPath = entities.TryGet<FollowPath>(self.Target)) {
    self.LastKnownNodeSource = followPath->SourceNode;
    self.LastKnownNodeTarget = followPath->TargetNode;
  }
}

bool IsValid(const TargetPosition& self, Frame& frame) {
  if (self.Type == TargetPositionType::Position) return true;
  return self.Target.IsValid() && frame.Entities().Exists(self.Target);
}

TargetPosition Duplicate(const TargetPosition& position, Frame&) { return position; }

void Deinitialize(TargetPositionSettings& self, Frame& frame) {
  // The reference is cleared before the list is released through the local copy, so the settings
  // do not point at a freed list.
  const lockstep::ListPtr<TargetCondition> conditions = self.ExtraConditions;
  self.ExtraConditions = {};
  FrameListExtensions::Deinitialize(conditions, frame);
}

}  // namespace sim
