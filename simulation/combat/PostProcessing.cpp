/*
 * Turns one list of aim points into another, through steps that place offsets, snap to a path,
 * merge squads or move points away from units. RunAll chains the steps through Run, which picks
 * the function by the record's tag, and each function writes to a list that its own step record
 * keeps between runs. The pattern is the same throughout: copy the incoming entries out, empty the
 * step's lists, then add results one at a time. Whatever a step allocates is remembered only in
 * its record, so RunAll stores the record back after each step.
 */
#include "simulation/combat/PostProcessing.h"

#include <algorithm>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/SpawnPatterns.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/SquadMethods.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::ListPtr;

namespace {

// Starting capacity of the lists that a step record keeps for itself.
constexpr std::int32_t WorkingCapacity = 8;

// The list, allocated on first use and emptied.
template <typename T>
void Refill(Frame& frame, ListPtr<T>& list) {
  // A new list is already empty, so this path returns early. The handle is written through the
  // reference, which is how the step record comes to own the list.
  if (list.Handle == 0) {
    list = frame.Heap().template AllocateList<T>(WorkingCapacity);
    return;
  }
  // The same list is reused, so a result kept from an earlier run is overwritten here.
  frame.Heap().ResolveList(list).Clear();
}

template <typename T>
void Add(Frame& frame, ListPtr<T> list, const T& value) {
  // The list is resolved anew for each value, because an earlier addition may have moved the heap
  // under a view.
  frame.Heap().ResolveList(list).Add(value);
}

// The incoming entries, copied out: adding to an output list may move the heap.
std::vector<TargetPosition> Entries(Frame& frame, ListPtr<TargetPosition> list) {
  std::vector<TargetPosition> entries;
  lockstep::FrameList<TargetPosition> view;
  // An unset or unresolvable list counts as empty, so the steps need no check of their own.
  if (list.IsNone() || !frame.Heap().TryResolve(list, view)) return entries;
  for (std::int32_t i = 0; i < view.Count(); ++i) entries.push_back(view.Get(i));
  return entries;
}

FixedVector3 CasterPosition(Frame& frame, EntityHandle caster) {
  // A caster without a transform counts as standing at the origin.
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(caster);
  return transform != nullptr ? transform->Position : FixedVector3{};
}

// An aim point that rides on the caster but stands at position.
TargetPosition OnCaster(EntityHandle caster, FixedVector3 position) {
  TargetPosition entry{};
  entry.Type = TargetPositionType::Entity;
  entry.Target = caster;
  entry.LastKnownPosition = position;
  entry.LastKnownNodeSource = 0;
  entry.LastKnownNodeTarget = 0;
  entry.PathNum = 0;
  entry.SubPath = 0;
  entry.AttachPoint = EAttachPoint::Floor;
  return entry;
}

// Keeps a point on the caster's side of the river.
FixedVector3 ClampOutsideRiver(FixedVector3 casterPosition, FixedVector3 point) {
  // The sign of the caster's Y tells its side. With a minimum distance of 1, a caster at Y 5 has a
  // point at Y -2 moved to Y 1, and a caster at Y -5 has a point at Y 2 moved to Y -1. A caster at
  // exactly Y 0 has no side, and the point stays as it is.
  if (casterPosition.Y > FixedPoint::Zero() && point.Y < Constants::MinDistanceFromRiver) {
    point.Y = Constants::MinDistanceFromRiver;
  } else if (casterPosition.Y < FixedPoint::Zero() && point.Y > -Constants::MinDistanceFromRiver) {
    point.Y = -Constants::MinDistanceFromRiver;
  }
  return point;
}

ListPtr<TargetPosition> SetPositions(Frame& frame, TargetingPostProcessing_SetPositions& step, EntityHandle caster,
                                     ListPtr<TargetPosition> incoming) {
  // The copy must come before Refill: if the incoming list were this step's own output, emptying
  // it first would lose the input.
  const std::vector<TargetPosition> entries = Entries(frame, incoming);
  Refill(frame, step.TempPositions);
  std::vector<FixedVector3> offsets;
  lockstep::FrameList<FixedVector3> positions;
  if (!step.Positions.IsNone() && frame.Heap().TryResolve(step.Positions, positions)) {
    for (std::int32_t i = 0; i < positions.Count(); ++i) offsets.push_back(positions.Get(i));
  }
  // The count is capped by the offsets there are, and a fractional count rounds up, since the loop
  // below counts each whole index under it. With PositionCount 2.5 and four offsets, indices 0, 1
  // and 2 pass and used becomes 3; zero or less uses none.
  const FixedPoint count = std::min(step.PositionCount, FixedPoint::FromInt(static_cast<std::int64_t>(offsets.size())));
  std::size_t used = 0;
  while (used < offsets.size() && FixedPoint::FromInt(static_cast<std::int64_t>(used)) < count) ++used;
  if (step.ReferenceEntity == EPlayAnimationPositionType::Source) {
    const FixedVector3 origin = CasterPosition(frame, caster);
    for (std::size_t i = 0; i < used; ++i) {
      // Only points placed around the caster are held to its side of the river; those placed
      // around targets below are not.
      Add(frame, step.TempPositions, OnCaster(caster, ClampOutsideRiver(origin, origin + offsets[i])));
    }
  } else if (step.ReferenceEntity == EPlayAnimationPositionType::Target) {
    for (const TargetPosition& entry : entries) {
      // Each incoming entry gets all used offsets, grouped by entry: three entries and two offsets
      // give six points. They are tied to the caster, though they stand around the entry's last
      // known position.
      for (std::size_t i = 0; i < used; ++i) {
        Add(frame, step.TempPositions, OnCaster(caster, entry.LastKnownPosition + offsets[i]));
      }
    }
  }
  return step.TempPositions;
}

// Works in the plane: the height of the result is zero on both ways out. Without a path manager
// the point comes back unsnapped.
FixedVector3 CentreOfNearPath(Frame& frame, FixedVector2 point, int player, bool allowAlternative) {
  const PathManager* manager = targeting::PathManagerOf(frame);
  if (manager == nullptr) return FixedVector3{point.X, point.Y, FixedPoint::Zero()};
  const FixedVector2 p = manager->GetPositionCenterOfNearPath(frame, point, player, allowAlternative);
  return FixedVector3{p.X, p.Y, FixedPoint::Zero()};
}

ListPtr<TargetPosition> AdjustToNearPath(Frame& frame, TargetingPostProcessing_AdjustToNearPath& step, EntityHandle caster,
                                         ListPtr<TargetPosition> incoming) {
  const std::vector<TargetPosition> entries = Entries(frame, incoming);
  Refill(frame, step.TempPositions);
  if (step.ReferenceEntity == EPlayAnimationPositionType::Source) {
    const FixedVector3 origin = CasterPosition(frame, caster);
    // The caster's owner selects the path here, whereas the target branch takes the player from
    // where each point lies.
    const int owner = EntityExtensions::Owner(caster, frame).Index();
    Add(frame, step.TempPositions,
        CreateTargetPosition(CentreOfNearPath(frame, {origin.X, origin.Y}, owner, step.AllowAlternativePath)));
  } else if (step.ReferenceEntity == EPlayAnimationPositionType::Target) {
    for (const TargetPosition& entry : entries) {
      const FixedVector2 q{entry.LastKnownPosition.X, entry.LastKnownPosition.Y};
      const int player = PathsUtils::GetPathPlayer(q).Index();
      Add(frame, step.TempPositions,
          CreateTargetPosition(CentreOfNearPath(frame, q, player, step.AllowAlternativePath)));
    }
  }
  return step.TempPositions;
}

// Replaces units by the centre of their squad, one point per squad. Two targets from squad A and
// one from squad B give two points, in the order in which the squads first appear.
ListPtr<TargetPosition> RemoveSameSquad(Frame& frame, TargetingPostProcessing_RemoveSameSquad& step,
                                        ListPtr<TargetPosition> incoming) {
  const std::vector<TargetPosition> entries = Entries(frame, incoming);
  Refill(frame, step.Squads);
  Refill(frame, step.TempPositions);
  auto& store = frame.Entities();
  for (const TargetPosition& entry : entries) {
    // An entry with no entity is a bare point and passes through unchanged. An entity that is not
    // a unit, or has no squad, is dropped below.
    if (!entry.Target.IsValid()) {
      Add(frame, step.TempPositions, entry);
      continue;
    }
    const Unit* unit = store.TryGet<Unit>(entry.Target);
    if (unit == nullptr || !unit->Squad.IsValid()) continue;
    const EntityHandle squadEntity = unit->Squad;
    const Squad* squad = store.TryGet<Squad>(squadEntity);
    // Squads holds the entity indices already emitted in this run; it was emptied above, so
    // nothing carries over from the last run.
    if (squad == nullptr || frame.Heap().ResolveList(step.Squads).Contains(squadEntity.Index)) continue;
    const FixedVector3 centre = squad->GetCenterPosition(frame);
    Add(frame, step.TempPositions, CreateTargetPosition(centre));
    Add(frame, step.Squads, static_cast<std::int32_t>(squadEntity.Index));
  }
  return step.TempPositions;
}

// Searches around centre with the step's own targeting, seen from the caster's owner. The lent
// lists must outlive the emptiness test, since the search works in them.
bool UnitsWithinReach(Frame& frame, const TargetingPostProcessing_AdjustToOutOfUnitRange& step, EntityHandle caster,
                      FixedVector2 centre) {
  const TargetSearcher::LentLists lists(frame);
  return !TargetSearcher::FindTargets(frame, centre, EntityExtensions::Owner(caster, frame), step.TargetingParams, caster,
                                      false, nullptr, EAbilityTargetType::Melee, *lists)
              .empty();
}

// Walks the point away from the crowd, one pattern draw at a time, snapping each to the nearest
// path's centre; the last point tried when every attempt still finds units.
TargetPosition TryToAdjustPosition(Frame& frame, const TargetingPostProcessing_AdjustToOutOfUnitRange& step,
                                   EntityHandle caster, const TargetPosition& entry, std::int32_t count) {
  // With no attempts allowed, this plain point at the entry's last position is the result.
  TargetPosition current = CreateTargetPosition(entry.LastKnownPosition);
  // The player is taken from the starting point and kept for all attempts, even when the point has
  // wandered since.
  const int player = PathsUtils::GetPathPlayer({entry.LastKnownPosition.X, entry.LastKnownPosition.Y}).Index();
  const auto scratch = frame.Heap().AllocateList<Pattern_Unit>(std::max(1, count));
  for (std::uint8_t attempt = 0; attempt < step.MaximumNumberOfAttempts; ++attempt) {
    lockstep::FrameList<Pattern_Unit> points = frame.Heap().ResolveList(scratch);
    FixedVector3 average{};
    // One point is asked for, around the current one, and its position is read from average. As
    // current is replaced after each attempt, the steps add up and do not restart from the entry.
    UnitSpawnPositionPatterns::GetPositions(frame, step.RePositionPattern, points, current.LastKnownPosition, 1,
                                            step.IgnorePointsOutOfPath, average, FixedPoint::Zero(), player);
    const FixedVector3 p = CentreOfNearPath(frame, {average.X, average.Y}, player, step.AllowAlternativePath);
    current = CreateTargetPosition(p);
    // Leaves the loop and not the function, so that the scratch list is still freed.
    if (!UnitsWithinReach(frame, step, caster, {p.X, p.Y})) break;
  }
  frame.Heap().Free(scratch);
  return current;
}

ListPtr<TargetPosition> AdjustToOutOfUnitRange(Frame& frame, TargetingPostProcessing_AdjustToOutOfUnitRange& step,
                                               EntityHandle caster, ListPtr<TargetPosition> incoming) {
  const std::vector<TargetPosition> entries = Entries(frame, incoming);
  Refill(frame, step.TempPositions);
  Refill(frame, step.TempToRePosition);
  if (step.ReferenceEntity == EPlayAnimationPositionType::Source) {
    const FixedVector3 c = CasterPosition(frame, caster);
    if (!UnitsWithinReach(frame, step, caster, {c.X, c.Y})) {
      // A caster in the clear keeps an entry bound to its entity; one that must move is reduced to
      // a point, since the new place is no longer its own.
      Add(frame, step.TempPositions, CreateTargetPosition(frame, caster, EAttachPoint::Floor, FixedVector3{}));
    } else {
      Add(frame, step.TempToRePosition, CreateTargetPosition(c));
    }
  } else if (step.ReferenceEntity == EPlayAnimationPositionType::Target) {
    for (const TargetPosition& entry : entries) {
      const FixedVector3 c = entry.LastKnownPosition;
      if (!UnitsWithinReach(frame, step, caster, {c.X, c.Y})) {
        Add(frame, step.TempPositions, entry);
      } else {
        Add(frame, step.TempToRePosition, CreateTargetPosition(c));
      }
    }
  }
  const std::vector<TargetPosition> crowded = Entries(frame, step.TempToRePosition);
  const auto count = static_cast<std::int32_t>(crowded.size());
  // Crowded points come after the free ones and in reverse. If A and D are free and B and C are
  // crowded, the output is A, D, then the moved C, then the moved B. Code that relies on the order
  // of targets sees this.
  for (auto it = crowded.rbegin(); it != crowded.rend(); ++it) {
    Add(frame, step.TempPositions, TryToAdjustPosition(frame, step, caster, *it, count));
  }
  return step.TempPositions;
}

}  // namespace

namespace PostProcessing {

void Initialize(Frame& frame, TargetingPostProcessing& step, EntityHandle) {
  if (step.Field() != TargetingPostProcessing::SETPOSITIONS) return;
  TargetingPostProcessing_SetPositions& member = *step.SetPositions();
  // The check on the handle makes a repeated call keep the list it has.
  if (member.TempPositions.Handle == 0) member.TempPositions = frame.Heap().AllocateList<TargetPosition>(WorkingCapacity);
}

void Configure(TargetingPostProcessing& step, const IConfiguration& configuration, std::int32_t level) {
  if (step.Field() != TargetingPostProcessing::SETPOSITIONS) return;
  FixedPoint count{};
  // Read into a local first, so a configuration without the key leaves PositionCount as it was.
  if (configuration.TryGetValue("positionCount", level, count)) step.SetPositions()->PositionCount = count;
}

ListPtr<TargetPosition> Run(Frame& frame, TargetingPostProcessing& step, EntityHandle caster,
                            ListPtr<TargetPosition> incoming) {
  switch (step.Field()) {
    case TargetingPostProcessing::SETPOSITIONS: return SetPositions(frame, *step.SetPositions(), caster, incoming);
    case TargetingPostProcessing::ADJUSTTONEARPATH: return AdjustToNearPath(frame, *step.AdjustToNearPath(), caster, incoming);
    case TargetingPostProcessing::REMOVESAMESQUAD: return RemoveSameSquad(frame, *step.RemoveSameSquad(), incoming);
    case TargetingPostProcessing::ADJUSTTOOUTOFUNITRANGE:
      return AdjustToOutOfUnitRange(frame, *step.AdjustToOutOfUnitRange(), caster, incoming);
    default: return incoming;
  }
}

// The result is a list owned by the last step that produced one, or targets itself. It is valid
// until that step runs again, so a caller that needs it longer must copy it.
ListPtr<TargetPosition> RunAll(Frame& frame, ListPtr<TargetingPostProcessing> steps, EntityHandle caster,
                               ListPtr<TargetPosition> targets) {
  ListPtr<TargetPosition> list = targets;
  lockstep::FrameList<TargetingPostProcessing> view;
  // The steps list is resolved again on each pass, because running a step can allocate and so move
  // the heap.
  for (std::int32_t i = 0; !steps.IsNone() && frame.Heap().TryResolve(steps, view) && i < view.Count(); ++i) {
    TargetingPostProcessing step = view.Get(i);
    list = Run(frame, step, caster, list);
    // The step ran on a copy. Without this store, the handles of newly allocated lists would be
    // lost and the next run would allocate them again.
    if (frame.Heap().TryResolve(steps, view) && i < view.Count()) view.Set(i, step);
  }
  return list;
}

}  // namespace PostProcessing

}  // namespace sim
