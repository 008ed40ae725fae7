/*
 * Picks the entity under a point by walking the frame's entities and keeping the best candidate
 * whose box contains the point. The drag look-up runs the filtered search with the main boxes and,
 * on a miss, with the secondary ones; the info look-up is a single pass with fewer filters. Boxes
 * are tested in simulation space, while ties are broken by height on screen.
 */
#include "client/match/FindUnitsHelper.h"

#include <cmath>
#include <optional>

#include "client/match/Entities.h"
#include "client/match/EntityUtils.h"
#include "simulation/core/Extensions.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

namespace {

// The box's centre: the offset points the same way on screen for both players.
bool BoxContains(const sim::VeyTransform& transform, const sim::Selectable& selectable, lockstep::FixedVector2 halfExtents,
                 engine::Vector2 point) {
  // For local player 1 the offset's y is negated here and turned back when the board is mirrored.
  // A unit at y = 4 with an offset of +1 gets its centre at 3, drawn at -3, one above the unit's
  // -4.
  const engine::Vector3 offset = EntityUtils::ToClientPosition(EntityUtils::ToVector3(selectable.Offset));
  const float cx = transform.Position.X.ToFloat() + offset.x;
  const float cy = transform.Position.Y.ToFloat() + offset.y;
  return std::abs(point.x - cx) <= halfExtents.X.ToFloat() && std::abs(point.y - cy) <= halfExtents.Y.ToFloat();
}

float ScreenHeight(const sim::VeyTransform& transform) {
  return EntityUtils::ToClientPosition(EntityUtils::ToVector3(transform.Position)).y;
}

}  // namespace

bool FindUnitsHelper::TryGetSelectableToDrag(const sim::Frame& frame, bool isLocal, engine::Vector2 point,
                                             lockstep::EntityHandle& entity) {
  if (!TryGetUnitInsideBounds(frame, isLocal, point, true, entity)) {
    // The result can be dropped because a miss leaves the handle at None, which the validity test
    // below reports.
    static_cast<void>(TryGetUnitInsideBounds(frame, isLocal, point, false, entity));
  }
  return entity.IsValid();
}

bool FindUnitsHelper::TryGetUnitInsideBounds(const sim::Frame& frame, bool isLocal, engine::Vector2 point, bool useMainBound,
                                             lockstep::EntityHandle& entity) {
  entity = lockstep::EntityHandle::None;
  const bool ownOnly = !isLocal || frame.Config().PlayVersusBot;
  const auto& entities = frame.Entities();
  bool found = false;
  std::int32_t bestPriority = 0;
  float bestHeight = 0;
  entities.ForEach<sim::Selectable, sim::VeyTransform, sim::Unit>(
      [&](lockstep::EntityHandle candidate, const sim::Selectable& selectable, const sim::VeyTransform& transform, const sim::Unit& unit) {
        if (selectable.IsDisabled) return;
        if (!useMainBound && unit.UnitType != sim::EUnitType::Unit) return;
        const bool local = sim::EntityExtensions::Owner(candidate, frame).Index() == Entities::LocalPlayer;
        if (ownOnly && !local) return;
        if (local && !EntityUtils::IsOnLocalPlayerSide(EntityUtils::ToVector3(transform.Position))) return;
        if (entities.Has<sim::WaveCreep>(candidate)) return;
        if (!BoxContains(transform, selectable, useMainBound ? selectable.Bounds : selectable.SecondaryBounds, point)) return;
        const std::int32_t priority = selectable.Priority;
        const float height = ScreenHeight(transform);
        // With equal priorities, heights of -3 and -5 select the one at -5. Strict comparisons
        // keep the first visited of full equals.
        if (!found || priority > bestPriority || (priority == bestPriority && height < bestHeight)) {
          entity = candidate;
          bestPriority = priority;
          bestHeight = height;
        }
        found = true;
      });
  return found;
}

bool FindUnitsHelper::TryGetSelectableToShowInfo(const sim::Frame& frame, engine::Vector2 point, lockstep::EntityHandle& entity) {
  entity = lockstep::EntityHandle::None;
  bool found = false;
  float bestHeight = 0;
  frame.Entities().ForEach<sim::Selectable, sim::VeyTransform, sim::Unit>(
      [&](lockstep::EntityHandle candidate, const sim::Selectable& selectable, const sim::VeyTransform& transform, const sim::Unit&) {
        // Owner, side and wave creeps are not filtered here, so an opponent's unit can be
        // inspected although it may not be draggable.
        if (selectable.IsDisabled || !BoxContains(transform, selectable, selectable.Bounds, point)) return;
        const float height = ScreenHeight(transform);
        if (!found || height < bestHeight) {
          entity = candidate;
          bestHeight = height;
        }
        found = true;
      });
  return found;
}

}  // namespace client
