/*
 * Checks a cast position against the simulation's current frame. The lookup goes from the path
 * manager to its first path and that path's first node, and a missing link refuses the position.
 * The grid test and the side test then both have to pass.
 */
#include "client/match/PathClientManager.h"

#include "client/match/VeyBehaviour.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/GridManagerMethods.h"

namespace client {

namespace {

// True when every bit of side is set in sides, so a mask holding both sides passes for either.
bool Has(sim::TargetPlayerSide sides, sim::TargetPlayerSide side) { return (sides & side) == side; }

}  // namespace

bool PathClientManager::IsValidPosition(sim::TargetPlayerSide sides, engine::Vector3 clientPosition) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return false;
  const sim::PathManager* paths = sim::targeting::PathManagerOf(*frame);
  lockstep::FrameListView<lockstep::EntityHandle> pathList;
  if (paths == nullptr || !frame->Heap().TryView(paths->Paths, pathList) || pathList.Empty()) return false;
  const auto* first = frame->Entities().TryGet<sim::PathInstance>(pathList[0]);
  lockstep::FrameListView<lockstep::EntityHandle> nodes;
  if (first == nullptr || !frame->Heap().TryView(first->PathNodes, nodes) || nodes.Empty()) return false;
  const auto* start = frame->Entities().TryGet<sim::VeyTransform>(nodes[0]);
  if (start == nullptr) return false;

  const lockstep::FixedVector2 c{lockstep::FixedPoint::FromFloat(clientPosition.x), lockstep::FixedPoint::FromFloat(clientPosition.y)};
  if (const sim::GridManager* grid = sim::GridManager::Instance(*frame); grid != nullptr && !grid->IsPositionInPath(*frame, c)) {
    return false;
  }
  // With the first node at y = 4, y = -5 passes for LocalPlayer alone, y = 5 for Enemy alone and y
  // = 0 for both. Both comparisons are strict.
  const lockstep::FixedPoint y0 = start->Position.Y;
  return (Has(sides, sim::TargetPlayerSide::LocalPlayer) && c.Y < y0) || (Has(sides, sim::TargetPlayerSide::Enemy) && c.Y > -y0);
}

}  // namespace client
