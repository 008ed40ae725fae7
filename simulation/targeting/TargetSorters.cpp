/*
 * Orders target candidates by a list of sort keys; a negative result puts the first candidate
 * earlier, and a zero hands the decision to the next key. A sort runs in two phases:
 * PrepareEntries copies the handles into the key table and does the random draws and exit queries,
 * then CompareEntries reads the stored results. Set has to supply the frame, list and position
 * before any comparison or sort. Sort lists are resolved from the frame's heap at each use and not
 * held across calls.
 */
#include "simulation/targeting/TargetSorters.h"

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/ModifierQueries.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

namespace {

// Compares instead of subtracting, so a large difference can neither overflow nor lose its sign
// when narrowed to 32 bits.
std::int32_t Ascending(FixedPoint a, FixedPoint b) { return a.Raw < b.Raw ? -1 : (a.Raw > b.Raw ? 1 : 0); }

// The square keeps the same order as the distance and needs no root: offsets (3, 4) give 25 and
// (1, 5) give 26, so the first is nearer.
FixedPoint DistanceSquaredFrom(const Frame& frame, FixedVector2 center, EntityHandle entity) {
  const FixedVector2 position = EntityExtensions::Position(entity, frame);
  const FixedPoint dy = center.Y - position.Y;
  const FixedPoint dx = center.X - position.X;
  return dy * dy + dx * dx;
}

bool FollowsPath(Frame& frame, EntityHandle entity) {
  const FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity);
  return followPath != nullptr && followPath->IsEnabled();
}

std::int32_t ComparePrioritized(Frame& frame, lockstep::ListPtr<EUnitTags> tags, EntityHandle a, EntityHandle b) {
  lockstep::FrameList<EUnitTags> list;
  if (!frame.Heap().TryResolve(tags, list)) return 0;
  const Unit* unitA = frame.Entities().TryGet<Unit>(a);
  const Unit* unitB = frame.Entities().TryGet<Unit>(b);
  // The position in the list is the priority, and the first tag found on either unit ends the
  // search. With tags X then Y, if a has just Y and b has X, the first pass returns 1 and Y is not
  // looked at.
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const EUnitTags entry = list[i];
    if (unitA != nullptr && TargetingTypesExtensions::HasUnitTagFlag(unitA->Tags, entry)) return -1;
    if (unitB != nullptr && TargetingTypesExtensions::HasUnitTagFlag(unitB->Tags, entry)) return 1;
  }
  return 0;
}

bool IsExitKey(const TargetSorter& sorter) {
  return sorter.Field() == TargetSorter::CLOSESTEXIT || sorter.Field() == TargetSorter::FURTHERFROMEXIT;
}

// Remaining distance along the path nearest to the entity, from the nearest point on it, walking
// forward. The path query draws from the frame's generator; 0 without a path manager.
FixedPoint DistanceToExit(Frame& frame, EntityHandle entity) {
  const PathManager* manager = targeting::PathManagerOf(frame);
  if (manager == nullptr) return FixedPoint::Zero();
  PathInstance path{};
  EntityHandle pathEntity = EntityHandle::None;
  const FixedVector2 point = manager->GetClosestPathToPosition(frame, EntityExtensions::Position(entity, frame), path,
                                                               pathEntity, false, WaveSubpathType::Random);
  FixedPoint nodeDistance;
  const int node = PathManager::GetClosestNodeToPosition(frame, point, pathEntity, nodeDistance);
  return path.GetDistanceToExit(frame, point, node, false);
}

std::int32_t CompareExitDistances(const TargetSorter& sorter, FixedPoint first, FixedPoint second) {
  // FurtherFromExit: descending, so that equal distances tie and the order stays a strict weak one.
  return sorter.Field() == TargetSorter::CLOSESTEXIT ? Ascending(first, second) : Ascending(second, first);
}

}  // namespace

std::int32_t RecordMethods<TargetSorter>::Compare(Frame& frame, FixedVector2 center, EntityHandle first,
                                                  EntityHandle second) const {
  // The same entity ties at once, before an exit key could spend two path queries, and their
  // draws, on it.
  if (first == second) return 0;
  auto& entities = frame.Entities();
  const TargetSorter& self = Self();
  switch (self.Field()) {
    case TargetSorter::CLOSESTDISTANCE:
      return Ascending(DistanceSquaredFrom(frame, center, first), DistanceSquaredFrom(frame, center, second));
    case TargetSorter::PATHEXIT: {
      const bool pa = FollowsPath(frame, first);
      const bool pb = FollowsPath(frame, second);
      // Entities off the path sort ahead of those on it: first on and second off gives 1. Two that
      // are both off it tie.
      if (!pb) return pa ? 1 : 0;
      if (!pa) return -1;
      return Ascending(entities.Get<FollowPath>(first).GetDistanceToExit(frame, first),
                       entities.Get<FollowPath>(second).GetDistanceToExit(frame, second));
    }
    case TargetSorter::PRIORITIZE_UNIT:
      return ComparePrioritized(frame, self.TryPrioritize_Unit()->UnitsToPrioritize, first, second);
    case TargetSorter::LESSMAGICRESISTANCE: {
      const Resistances* a = entities.TryGet<Resistances>(first);
      const Resistances* b = entities.TryGet<Resistances>(second);
      if (a == nullptr || b == nullptr) return 0;
      return Ascending(a->GetResistanceValue(frame, EDamageType::Magic, first),
                       b->GetResistanceValue(frame, EDamageType::Magic, second));
    }
    case TargetSorter::HASMODIFIER: {
      // Targets carrying the modifier come first; last with Invert.
      const auto& sorter = *self.TryHasModifier();
      // The component test has to come first, since the modifier query is meant for entities that
      // have Modifiers.
      const bool a = entities.HasComponent(ComponentIds::Modifiers, first) && ModifierQueries::HasModifier(frame, first, sorter.Name);
      const bool b = entities.HasComponent(ComponentIds::Modifiers, second) && ModifierQueries::HasModifier(frame, second, sorter.Name);
      if (a == b) return 0;
      const std::int32_t order = a ? -1 : 1;
      return sorter.Invert ? -order : order;
    }
    case TargetSorter::RANDOM: {
      const Target* a = entities.TryGet<Target>(first);
      const Target* b = entities.TryGet<Target>(second);
      if (a == nullptr || b == nullptr) return 0;
      // Reads values stored by InitRandoms; drawing here would give the same pair a different
      // answer on each comparison.
      return Ascending(a->RandomValue, b->RandomValue);
    }
    case TargetSorter::LESSCURRENTHEALTH: {
      const Health* a = entities.TryGet<Health>(first);
      const Health* b = entities.TryGet<Health>(second);
      if (a == nullptr || b == nullptr) return 0;
      return Ascending(a->CurrentHealth, b->CurrentHealth);
    }
    case TargetSorter::CLOSESTEXIT:
    case TargetSorter::FURTHERFROMEXIT: {
      // The local fixes the order of the two queries. As arguments of one call they could run in
      // either order, and since each draws from the generator, two builds could then disagree on
      // the results.
      const FixedPoint a = DistanceToExit(frame, first);
      return CompareExitDistances(self, a, DistanceToExit(frame, second));
    }
    default:
      // A fault of content or code: this key tells no two targets apart (TickErrors.h).
      lockstep::Log::Error("Method not implemented");
      return 0;
  }
}

void RecordMethods<TargetSorter>::Deinitialize(Frame& frame) {
  TargetSorter& self = Self();
  if (self.Field() == TargetSorter::PRIORITIZE_UNIT) {
    TargetSorter_Prioritize_Unit& member = *self.Prioritize_Unit();
    // PRIORITIZE_UNIT is the one key whose heap list is freed here. Clearing the pointer
    // afterwards keeps the record from naming freed memory.
    frame.Heap().Free(member.UnitsToPrioritize);
    member.UnitsToPrioritize = {};
    return;
  }
  // Keys within this range have nothing to release here; a value outside it is logged.
  if (self.Field() < TargetSorter::CLOSESTDISTANCE || self.Field() > TargetSorter::FURTHERFROMEXIT) {
    lockstep::Log::Error("Method not implemented");
  }
}

TargetSorter RecordMethods<TargetSorter>::Duplicate(Frame& frame) const {
  TargetSorter copy = Self();
  if (copy.Field() == TargetSorter::PRIORITIZE_UNIT) {
    TargetSorter_Prioritize_Unit& member = *copy.Prioritize_Unit();
    // A plain copy would share the list, and Deinitialize on both records would free it twice.
    member.UnitsToPrioritize = FrameListExtensions::DuplicateList(member.UnitsToPrioritize, frame);
  }
  return copy;
}

std::int32_t TargetSorterList::Compare(EntityHandle first, EntityHandle second) const {
  lockstep::FrameList<TargetSorter> sorters;
  if (!frame_->Heap().TryResolve(sorterList_, sorters)) return 0;
  for (std::int32_t i = 0; i < sorters.Count(); ++i) {
    const std::int32_t result = sorters[i].Compare(*frame_, position_, first, second);
    if (result != 0) return result;
  }
  return 0;
}

// Walks the keys as Compare does, but takes exit distances from the entries instead of querying
// paths.
std::int32_t TargetSorterList::CompareEntries(const Entry& first, const Entry& second) const {
  lockstep::FrameList<TargetSorter> sorters;
  if (!frame_->Heap().TryResolve(sorterList_, sorters)) return 0;
  for (std::int32_t i = 0; i < sorters.Count(); ++i) {
    const TargetSorter sorter = sorters[i];
    std::int32_t result = 0;
    if (!IsExitKey(sorter)) {
      result = sorter.Compare(*frame_, position_, first.Entity, second.Entity);
    } else if (first.Entity != second.Entity) {
      // The entity check above matters when a handle is listed twice: its two entries were
      // measured by separate queries and may hold different distances, yet must tie.
      result = CompareExitDistances(sorter, first.ExitDistance, second.ExitDistance);
    }
    if (result != 0) return result;
  }
  return 0;
}

void TargetSorterList::PrepareEntries(Frame& frame, const std::vector<EntityHandle>& list, bool drawRandoms) {
  entries_.clear();
  for (const EntityHandle entity : list) entries_.push_back({entity, FixedPoint::Zero()});
  lockstep::FrameList<TargetSorter> sorters;
  if (frame.Heap().TryResolve(sorterList_, sorters)) {
    // Both exit keys read the same stored distance, so one pass serves a list that has both; a
    // second pass would draw again and overwrite the first.
    bool exitDistancesTaken = false;
    for (std::int32_t i = 0; i < sorters.Count(); ++i) {
      const TargetSorter sorter = sorters[i];
      // A list of one still advances the generator if its entity has a Target. With drawRandoms
      // false, the values already in Target decide.
      if (sorter.Field() == TargetSorter::RANDOM && drawRandoms) InitRandoms(frame, list);
      // One entry or none is never compared, so its path query is skipped.
      if (IsExitKey(sorter) && !exitDistancesTaken && entries_.size() >= 2) {
        exitDistancesTaken = true;
        for (Entry& entry : entries_) entry.ExitDistance = DistanceToExit(frame, entry.Entity);
      }
    }
  }
}

void TargetSorterList::Sort(Frame& frame, std::vector<EntityHandle>& list, bool drawRandoms) {
  PrepareEntries(frame, list, drawRandoms);
  NoAllocListSort::Sort(entries_, EntryComparer{this});
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = entries_[i].Entity;
}

void TargetSorterList::SortBest(Frame& frame, std::vector<EntityHandle>& list, std::size_t keep, bool drawRandoms) {
  PrepareEntries(frame, list, drawRandoms);
  StableSelection::KeepBest(entries_, keep, EntryComparer{this}, scratch_);
  // KeepBest may have cut the table: 10 candidates with keep 3 leave 3 handles.
  list.resize(entries_.size());
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = entries_[i].Entity;
}

void TargetSorterList::InitRandoms(Frame& frame, const std::vector<EntityHandle>& list) {
  for (const EntityHandle entity : list) {
    if (Target* target = frame.Entities().TryGet<Target>(entity)) {
      target->RandomValue = MathUtils::GetRandomNumber01(frame);
    }
  }
}

// There is no key table here, so an exit key queries both paths on each call, and a RANDOM key
// relies on values drawn beforehand.
std::int32_t TargetSorterWrapper::Compare(EntityHandle first, EntityHandle second) const {
  return sorter_.Compare(*frame_, position_, first, second);
}

}  // namespace sim
