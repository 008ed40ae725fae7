/*
 * Chooses the positions an ability aims at and appends them to its temporary target list. One
 * routine aims near a unit that follows a path, one samples points around an entity, and one picks
 * a random path and aims at its first node or at groups of its tiles. The list must be allocated
 * beforehand and is not cleared here, so repeated calls add up. The random-path routine also
 * stores its pick in the ability and can reuse it on later calls. Random draws come from the
 * frame, so their number and order are part of the simulation's result.
 */
#include "simulation/combat/AbilityTargets.h"

#include <algorithm>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/GridManagerMethods.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

constexpr std::int32_t ScratchCapacity = 8;

void AddTarget(Frame& frame, const UnitBehavior_Ability& a, const TargetPosition& target) {
  // The ability can be const because it holds just a pointer to the list; the entries live on the
  // frame heap.
  frame.Heap().ResolveList(a.TempTargets).Add(target);
}

// A point on a path, as the path target type aims at it: nodes 0 -> 1, path 1, no sub-path.
TargetPosition PathPoint(FixedVector3 p) { return CreateTargetPosition(p, 0, 1, 1, -1); }

FixedVector3 Centred(Frame& frame, const UnitBehavior_Ability& a, const PathInstance& path, FixedVector3 p,
                     PlayerIndex owner) {
  // Without the centring setting the point passes through unchanged. With it, X and Y move to the
  // centred position for this path and owner while Z is kept.
  if (!a.TargetPathSettings.TargetPathCenter) return p;
  const FixedVector2 centred = PathQueries::GetCenteredPostion(frame, path.PathNum, {p.X, p.Y}, owner.Index());
  return FixedVector3{centred.X, centred.Y, p.Z};
}

FixedVector3 Offset(const UnitBehavior_Ability& a, FixedVector3 p) {
  return FixedVector3{p.X + a.TargetPathSettings.PathPositionOffset.X, p.Y + a.TargetPathSettings.PathPositionOffset.Y, p.Z};
}

// Copies the entries into ordinary memory, so the heap list can be freed while the values are
// still in use.
std::vector<FixedVector3> Copy(Frame& frame, lockstep::ListPtr<FixedVector3> list) {
  std::vector<FixedVector3> values;
  const auto view = frame.Heap().ResolveList(list);
  for (std::int32_t i = 0; i < view.Count(); ++i) values.push_back(view.Get(i));
  return values;
}

// Groups of consecutive tiles of the path, each tile one target.
void TargetRandomTiles(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, const PathInstance& path,
                       const std::vector<FixedVector3>& tiles) {
  const TargetPathSettings& settings = a.TargetPathSettings;
  // Both settings count extras, so 0 still means one. ExtraNodes 1 with ExtraConsecutiveNodes 2
  // asks for 2 groups of 3 tiles.
  std::int32_t groups = settings.ExtraNodes + 1;
  const auto valuesPtr = frame.Heap().AllocateList<std::int32_t>(ScratchCapacity);
  const auto offsetsPtr = frame.Heap().AllocateList<std::int32_t>(ScratchCapacity);
  {
    lockstep::FrameList<std::int32_t> values = frame.Heap().ResolveList(valuesPtr);
    lockstep::FrameList<std::int32_t> offsets = frame.Heap().ResolveList(offsetsPtr);
    // The range leaves out both ends of the path: with 20 tiles, a start distance of 2 and an end
    // distance of 3, the bounds passed are 2 and 17.
    MathUtils::GetNGroupsOfRandomConsecutiveNumbers(frame, settings.PathStartDistance,
                                                    static_cast<std::int32_t>(tiles.size()) - settings.PathEndDistance,
                                                    groups, settings.ExtraConsecutiveNodes + 1, values, offsets);
  }
  std::vector<std::int32_t> values;
  std::vector<std::int32_t> offsets;
  {
    // The lists are resolved again after being filled and copied out, so both can be freed before
    // any target is added.
    const auto v = frame.Heap().ResolveList(valuesPtr);
    for (std::int32_t i = 0; i < v.Count(); ++i) values.push_back(v.Get(i));
    const auto o = frame.Heap().ResolveList(offsetsPtr);
    for (std::int32_t i = 0; i < o.Count(); ++i) offsets.push_back(o.Get(i));
  }
  frame.Heap().Free(valuesPtr);
  frame.Heap().Free(offsetsPtr);
  const auto tileCount = static_cast<std::int32_t>(tiles.size());
  for (std::int32_t g = 0; g < groups && g < static_cast<std::int32_t>(offsets.size()); ++g) {
    for (std::int32_t j = 0; j <= settings.ExtraConsecutiveNodes; ++j) {
      // An offset is the place in values where a group starts. With offsets 0 and 3 and groups of
      // 3, the second group reads values 3, 4 and 5, and each value is an index into tiles.
      const std::int32_t at = offsets[static_cast<std::size_t>(g)] + j;
      if (at < 0 || at >= static_cast<std::int32_t>(values.size())) continue;
      // The range ends at the tile count itself: an index past the last tile aims at nothing.
      const std::int32_t tile = values[static_cast<std::size_t>(at)];
      if (tile < 0 || tile >= tileCount) continue;
      // Centring comes first and the configured offset second; the other way round, centring could
      // cancel the offset.
      const FixedVector3 p = Offset(a, Centred(frame, a, path, tiles[static_cast<std::size_t>(tile)], owner));
      // Each tile overwrites the stored position, so after the loops it holds the last tile that
      // was added.
      a.CurrentTargetedPosition = PathPoint(p);
      AddTarget(frame, a, a.CurrentTargetedPosition);
    }
  }
}

}  // namespace

namespace AbilityTargets {

void FindPathTargetPositions(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity) {
  auto& store = frame.Entities();
  const FollowPath* follow = store.TryGet<FollowPath>(entity);
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  const PathManager* manager = targeting::PathManagerOf(frame);
  if (follow == nullptr || transform == nullptr || manager == nullptr) return;
  // The component is copied, so the loop works on fixed values and does not depend on the pointer
  // staying valid.
  const FollowPath path = *follow;
  const FixedVector2 u{transform->Position.X, transform->Position.Y};
  const PathInstance* followed = store.TryGet<PathInstance>(path.PathInstance);
  const std::uint8_t pathNum = followed != nullptr ? followed->PathNum : 0;
  const SourcePathSettings& settings = a.SourcePathSettings;
  // At least one target is produced, even when the count is 0 or negative.
  const std::int32_t n = std::max<std::int32_t>(1, settings.TargetsCount);
  // The setting is shifted down by one: 0 becomes -1, which stands for no particular sub-path, and
  // 1 becomes 0.
  auto subPath = static_cast<std::int8_t>(static_cast<std::int32_t>(settings.SubPath) - 1);
  for (std::int32_t i = 0; i < n; ++i) {
    EntityHandle lane = EntityHandle::None;
    PathInstance instance{};
    static_cast<void>(manager->TryGetPath(frame, pathNum, subPath, lane, instance));
    // A maximum of zero counts as unset and falls back to RandomOffsetDistance.
    const FixedPoint max = settings.RandomOffsetMaxDistance != FixedPoint::Zero() ? settings.RandomOffsetMaxDistance
                                                                                  : settings.RandomOffsetDistance;
    const FixedPoint r = MathUtils::GetRandomNumber(frame, settings.RandomOffsetMinDistance, max);
    const FixedVector2 direction = lockstep::Normalized(path.TargetPosition - u);
    const FixedPoint d = lockstep::Distance(path.SourcePosition, u);
    const FixedPoint reach = r < FixedPoint::Zero() ? -r : r;
    // The offset runs along the direction of travel, and a negative r aims behind the unit. It
    // applies only if the unit is farther from its source position than the offset is long: at
    // distance 3 an r of -2 aims 2 back, at distance 1 the offset is zero. Forward offsets follow
    // the same rule.
    const FixedVector2 offset = d > reach ? FixedVector2{direction.X * r, direction.Y * r} : FixedVector2{};
    // The shifted point may lie beside the path, so it is snapped to the path first and then
    // transformed for the owner.
    FixedVector2 q = PathManager::GetClosestPositionInGivenPath(frame, u + offset, instance);
    q = PathsUtils::TransformPosition(owner, q);
    AddTarget(frame, a, CreateTargetPosition(FixedVector3{q.X, q.Y, FixedPoint::Zero()}, path.SourceNode, path.TargetNode,
                                             instance.PathNum, static_cast<std::int8_t>(instance.SubPath)));
    // The sub-path just used decides the next one: an odd value leads to 1, an even one to 0.
    subPath = static_cast<std::int8_t>(instance.SubPath & 1);
  }
}

void GetPositionsInRange(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return;
  const TargetPositionSettings& settings = a.TargetPositionSettings;
  // Conditions are copied out before the loop, so no heap view is held while paths are queried and
  // targets are added. A missing list leaves this empty, and then every position passes.
  std::vector<TargetCondition> conditions;
  lockstep::FrameList<TargetCondition> list;
  if (!settings.ExtraConditions.IsNone() && frame.Heap().TryResolve(settings.ExtraConditions, list)) {
    for (std::int32_t i = 0; i < list.Count(); ++i) conditions.push_back(list.Get(i));
  }
  std::vector<FixedVector3> positions = MathUtils::FindPositionsInElipse(
      frame, transform->Position, settings.MinRange, settings.Range, std::max<std::int32_t>(settings.MaxTargetCount, 1));
  const PathManager* manager = targeting::PathManagerOf(frame);
  for (FixedVector3& position : positions) {
    if (settings.InPath && manager != nullptr) {
      PathInstance closest{};
      EntityHandle closestEntity = EntityHandle::None;
      // The nearest path supplies only the path number. The sub-path is drawn at random, so the
      // final point may lie on another lane than the one nearest to the sample.
      static_cast<void>(manager->GetClosestPathToPosition(frame, {position.X, position.Y}, closest, closestEntity, false,
                                                          WaveSubpathType::Random));
      const auto subPath = static_cast<std::int8_t>(frame.Globals().RngSession.Next(0, Constants::SubPathCount));
      EntityHandle lane = EntityHandle::None;
      PathInstance instance{};
      static_cast<void>(manager->TryGetPath(frame, closest.PathNum, subPath, lane, instance));
      // The sample moves to the closest point of the chosen lane, is then inverted in Y as the
      // owner requires, and ends at height 0.
      FixedVector2 p = PathManager::GetClosestPositionInGivenPath(frame, {position.X, position.Y}, instance);
      p = PathsUtils::InvertYForPlayer(owner, 1, p);
      position = FixedVector3{p.X, p.Y, FixedPoint::Zero()};
    }
    // Conditions judge the final position, after any move onto a path. A rejected position is not
    // replaced, so fewer targets than requested may be added, or none.
    const bool kept = std::all_of(conditions.begin(), conditions.end(),
                                  [&](const TargetCondition& condition) { return condition.Check(frame, position); });
    if (kept) AddTarget(frame, a, CreateTargetPosition(position));
  }
}

void FindPathPosition(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner) {
  // A position kept from an earlier call is reused as a single target, without a new random pick.
  if (a.TargetedPosition) {
    AddTarget(frame, a, a.CurrentTargetedPosition);
    return;
  }
  PathManager* manager = targeting::PathManagerOf(frame);
  if (manager == nullptr) return;
  const TargetPathSettings& settings = a.TargetPathSettings;
  // The minimum length counts the excluded ends too: 2 extra consecutive nodes, 1 extra node and
  // distances of 2 and 3 give 2 * 1 + 2 + 3 + 1 = 8.
  const int minLength = settings.ExtraConsecutiveNodes * settings.ExtraNodes + settings.PathStartDistance +
                        settings.PathEndDistance + 1;
  const PathInstance path = manager->GetRandomPath(frame, false, minLength, false);
  // No eligible path: the pick is empty and there is nothing to aim at.
  lockstep::FrameList<EntityHandle> nodes;
  // Returning here leaves TargetedPosition false, so the next call tries to find a path again.
  if (path.PathNodes.IsNone() || !frame.Heap().TryResolve(path.PathNodes, nodes) || nodes.Count() == 0) return;
  const auto tilesPtr = frame.Heap().AllocateList<FixedVector3>(ScratchCapacity);
  // Without a grid the tile list stays empty, and the random-tile branch then adds no target.
  if (const GridManager* grid = GridManager::Instance(frame)) grid->CollectTilesFromPath(frame, owner, path, tilesPtr);
  const std::vector<FixedVector3> tiles = Copy(frame, tilesPtr);
  frame.Heap().Free(tilesPtr);
  if (settings.TargetRandomNode) {
    TargetRandomTiles(frame, a, owner, path, tiles);
  } else {
    // The fixed choice is the first node of the path as seen by the owner, with the same centring
    // and offset as a random tile.
    const FixedVector2 first = PathsUtils::GetNodePosition(frame, owner, path.PathNodes, 0, FixedVector2{});
    const FixedVector3 p = Offset(a, Centred(frame, a, path, FixedVector3{first.X, first.Y, FixedPoint::Zero()}, owner));
    a.CurrentTargetedPosition = PathPoint(p);
    AddTarget(frame, a, a.CurrentTargetedPosition);
  }
  // With SelectNewPosition the flag stays false and each call picks afresh; otherwise this pick is
  // kept for as long as the flag stays set.
  a.TargetedPosition = !settings.SelectNewPosition;
}

}  // namespace AbilityTargets

}  // namespace sim
