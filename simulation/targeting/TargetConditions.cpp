
/*
 * Decides whether a found target, a position or a whole target list meets one extra search
 * condition. The active kind, read from Field, selects the branch in each switch. Most kinds are
 * judged per entity by the first Check; TargetCluster passes there and acts on the list in
 * FilterCollection, while ExludeUnitPositions is judged by the position Check. Four kinds own a
 * heap list, so Duplicate and Deinitialize must treat the same four kinds.
 */
#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

namespace {

// A list that cannot be resolved behaves like an empty one: no match. HasAnyUnitTags then fails
// for a unit, while HasNoneUnitTags passes.
template <typename T, typename Predicate>
bool AnyOf(Frame& frame, lockstep::ListPtr<T> list, Predicate predicate) {
  lockstep::FrameList<T> view;
  if (!frame.Heap().TryResolve(list, view)) return false;
  for (std::int32_t i = 0; i < view.Count(); ++i) {
    if (predicate(view[i])) return true;
  }
  return false;
}

std::int64_t Abs(std::int64_t raw) { return raw < 0 ? -raw : raw; }

// Compares distances from the line Y = 0, so "below" means farther from the middle of the board.
// With zero attach offsets and heights, a source at Y = -4 and a YOffset of -1 give a reference of
// -5: a target at -6 passes, one at -5 does not.
bool PositionBelowSource(Frame& frame, const TargetCondition_TargetBelowSource& condition, EntityHandle target,
                         EntityHandle source) {
  auto& entities = frame.Entities();
  const VeyTransform* targetTransform = entities.TryGet<VeyTransform>(target);
  const VeyTransform* sourceTransform = entities.TryGet<VeyTransform>(source);
  const AttachPoints* targetPoints = entities.TryGet<AttachPoints>(target);
  const AttachPoints* sourcePoints = entities.TryGet<AttachPoints>(source);
  if (targetTransform == nullptr || sourceTransform == nullptr || targetPoints == nullptr || sourcePoints == nullptr) {
    return false;
  }
  lockstep::FixedVector3 s = sourcePoints->GetOffset(condition.attachReference);
  lockstep::FixedVector3 t = targetPoints->GetOffset(condition.targetAttachReference);
  FixedPoint yOffset = condition.YOffset;
  // For a source of player 1 the offsets change sign, so the same settings work from the other
  // side: a source at Y = 4 with a YOffset of -1 gives a reference of 5.
  if (EntityExtensions::Owner(source, frame) == lockstep::PlayerIndex::FromIndex(1)) {
    s.Y = -s.Y;
    s.Z = -s.Z;
    t.Z = -t.Z;
    yOffset = -yOffset;
  }
  const FixedPoint targetReference = targetTransform->Position.Y + t.Z;
  const FixedPoint sourceReference = s.Z + s.Y + yOffset + sourceTransform->Position.Z + sourceTransform->Position.Y;
  return Abs(targetReference.Raw) > Abs(sourceReference.Raw);
}

bool IsInSquad(Frame& frame, EntityHandle target) {
  const Unit* unit = frame.Entities().TryGet<Unit>(target);
  // The handle may outlive its squad, so the entity it names must still carry a Squad component.
  return unit != nullptr && unit->Squad.IsValid() && frame.Entities().Has<Squad>(unit->Squad);
}

bool FollowsMainPath(Frame& frame, const TargetCondition_FollowingPath& condition, EntityHandle target) {
  const FollowPath* followPath = frame.Entities().TryGet<FollowPath>(target);
  if (followPath == nullptr) return false;
  // Without the exclusion, having a FollowPath is enough. With it, the path instance must still
  // exist, because its flag tells whether the path is an alternative one.
  if (!condition.ExcludeAlternativePaths) return true;
  const EntityHandle path = followPath->PathInstance;
  if (!path.IsValid() || !frame.Entities().Exists(path)) return false;
  const PathInstance* instance = frame.Entities().TryGet<PathInstance>(path);
  return instance != nullptr && !instance->isAlternativePath;
}

}  // namespace

bool RecordMethods<TargetCondition>::Check(Frame& frame, EntityHandle target, EntityHandle source) const {
  const TargetCondition& self = Self();
  auto& entities = frame.Entities();
  // May be null for a target that is not a unit. Most kinds then fail, but IsStunned and
  // HasGoldReward read it as "not stunned" and "no reward", so with Invert set they pass.
  const Unit* unit = entities.TryGet<Unit>(target);
  switch (self.Field()) {
    case TargetCondition::BELOWHEALTH: {
      const Health* health = entities.TryGet<Health>(target);
      if (health == nullptr) return false;
      // Scales the value by 100 to compare it with the threshold: 0.25 becomes 25, which passes a
      // threshold of 30 but not one of 25.
      const FixedPoint percent = FixedPoint::FromRaw(health->GetCurrentHealthPercentage().Raw * 100);
      return percent < self.TryBelowHealth()->HealthThreshold;
    }
    case TargetCondition::UNITSIZE:
      return unit != nullptr &&
             AnyOf(frame, self.TryUnitSize()->Size, [&](EUnitSize size) { return size == unit->Size; });
    case TargetCondition::TARGETCLUSTER:
      // A cluster cannot be judged from one target, so all pass here and FilterCollection decides
      // later.
      return true;
    case TargetCondition::HASANYUNITTAGS:
      return unit != nullptr && AnyOf(frame, self.TryHasAnyUnitTags()->Tags, [&](EUnitTags tags) {
               return TargetingTypesExtensions::HasUnitTagFlag(unit->Tags, tags);
             });
    case TargetCondition::HASNONEUNITTAGS:
      return unit != nullptr && !AnyOf(frame, self.TryHasNoneUnitTags()->Tags, [&](EUnitTags tags) {
               return TargetingTypesExtensions::HasUnitTagFlag(unit->Tags, tags);
             });
    case TargetCondition::BELOWTELEPORT:
      // The limit is exclusive: a value of 2 accepts units with a count of 0 or 1.
      return unit != nullptr && unit->TeleportCount < self.TryBelowTeleport()->maxTeleportExclusive;
    case TargetCondition::INSIDEPATH: {
      const VeyTransform* transform = entities.TryGet<VeyTransform>(target);
      const GridManager* grid = GridManager::Instance(frame);
      return transform != nullptr && grid != nullptr &&
             grid->IsPositionInPath(frame, FixedVector2{transform->Position.X, transform->Position.Y});
    }
    case TargetCondition::POSITIONBELOWSOURCE:
      return PositionBelowSource(frame, *self.TryPositionBelowSource(), target, source);
    case TargetCondition::TARGETUNITS: {
      if (unit == nullptr) return false;
      const auto& condition = *self.TryTargetUnits();
      const bool listed =
          AnyOf(frame, condition.Units, [&](AssetRefUnitSettings settings) { return settings == unit->Settings; });
      // Invert flips the result through the inequality: a listed unit passes without Invert and
      // fails with it. The other kinds with != Invert work the same way.
      return listed != static_cast<bool>(condition.Invert);
    }
    case TargetCondition::ISSTUNNED:
      return (unit != nullptr && Unit::IsStunned(frame, target)) != static_cast<bool>(self.TryIsStunned()->Invert);
    case TargetCondition::EXLUDESQUADUNITS:
      // Uses == where the other kinds use !=, because this kind excludes by default: without
      // Invert only targets outside a squad pass, with Invert only squad members.
      return IsInSquad(frame, target) == static_cast<bool>(self.TryExludeSquadUnits()->Invert);
    case TargetCondition::FOLLOWINGPATH:
      return FollowsMainPath(frame, *self.TryFollowingPath(), target);
    case TargetCondition::HASMODIFIER: {
      const auto& condition = *self.TryHasModifier();
      // A target without a Modifiers component counts as not having the modifier, so the answer is
      // Invert itself and the query is skipped.
      if (!entities.HasComponent(ComponentIds::Modifiers, target)) return static_cast<bool>(condition.Invert);
      return ModifierQueries::HasModifier(frame, target, condition.Id) != static_cast<bool>(condition.Invert);
    }
    case TargetCondition::HASIMMUNITY: {
      const auto& condition = *self.TryHasImmunity();
      if (!entities.HasComponent(ComponentIds::Modifiers, target)) return static_cast<bool>(condition.Invert);
      return ModifierQueries::HasBuffImmunitiesType(frame, target, condition.BuffType, condition.HealthAction) !=
             static_cast<bool>(condition.Invert);
    }
    case TargetCondition::HASGOLDREWARD:
      return (unit != nullptr && unit->HasGoldReward()) != static_cast<bool>(self.TryHasGoldReward()->Invert);
    default:
      // A fault of content or code, not of the target: the check fails (TickErrors.h).
      lockstep::Log::Error("Method not implemented");
      return false;
  }
}

bool RecordMethods<TargetCondition>::Check(Frame& frame, lockstep::FixedVector3 position) const {
  const TargetCondition_ExludeUnitPositions* condition = Self().TryExludeUnitPositions();
  if (condition == nullptr) {
    lockstep::Log::Error("Method not implemented");
    return false;
  }
  const FixedVector2 point{position.X, position.Y};
  bool clear = true;
  frame.Entities().ForEach<Unit>([&](EntityHandle entity, Unit& unit) {
    // The walk has no early exit, so once one unit is too close the remaining ones are skipped by
    // this flag.
    if (!clear || !(unit.Settings == condition->Unit)) return;
    // The comparison is strict: with a Range of 2, a unit at distance 1.5 blocks the position and
    // one at exactly 2 does not.
    if (lockstep::Distance(EntityExtensions::Position(entity, frame), point) < condition->Range) clear = false;
  });
  return clear;
}

void RecordMethods<TargetCondition>::FilterCollection(Frame& frame, EntityHandle source,
                                                      std::vector<EntityHandle>& targets,
                                                      std::vector<EntityHandle>& auxiliary) const {
  const TargetCondition_TargetCluster* cluster = Self().TryTargetCluster();
  // With a Count below 2 each target is already a cluster by itself, so the list stays untouched.
  // FiltersCollection has to apply the same limit.
  if (cluster == nullptr || cluster->Count < 2) return;
  auxiliary.clear();
  const std::size_t count = cluster->Count;
  if (targets.size() >= count) {
    // Only later entries are counted, so the result depends on the sort order. With Count 3 and
    // targets A, B, C, D, only A and B can be centres; A stays if two of B, C, D are in range.
    for (std::size_t i = 0; i + count <= targets.size(); ++i) {
      const FixedVector2 center = EntityExtensions::Position(targets[i], frame);
      // Starts at 1 because the centre counts as a member of its own cluster.
      std::size_t neighbours = 1;
      for (std::size_t j = i + 1; j < targets.size(); ++j) {
        if (TargetSearcher::IsInRange(frame, source, FixedPoint::FromRaw(ClusterRangeRaw), center,
                                      EntityExtensions::Position(targets[j], frame), FixedVector2{})) {
          ++neighbours;
        }
      }
      if (neighbours >= count) auxiliary.push_back(targets[i]);
    }
  }
  // Kept targets stay in their sorted order. A list shorter than Count ends up empty, as nothing
  // was collected.
  targets.assign(auxiliary.begin(), auxiliary.end());
}

bool RecordMethods<TargetCondition>::FiltersCollection() const {
  const TargetCondition_TargetCluster* cluster = Self().TryTargetCluster();
  return cluster != nullptr && cluster->Count >= 2;
}

void RecordMethods<TargetCondition>::Configure(Frame&, const IConfiguration& configuration, std::int32_t level) {
  TargetCondition& self = Self();
  FixedPoint value;
  switch (self.Field()) {
    case TargetCondition::BELOWTELEPORT:
      if (configuration.TryGetValue("maxTeleport", level, value)) {
        // The shift keeps the whole part only: a raw value of 229376 (3.5) becomes 3. When the
        // configuration has no such value, the current limit stays.
        self.BelowTeleport()->maxTeleportExclusive = static_cast<std::int32_t>(value.Raw >> 16);
      }
      return;
    case TargetCondition::EXLUDEUNITPOSITIONS:
      if (configuration.TryGetValue("exludeRange", level, value)) self.ExludeUnitPositions()->Range = value;
      return;
    default:
      // Kinds within this range simply have nothing to configure. The test relies on BELOWHEALTH
      // and HASGOLDREWARD being the lowest and highest tags, so a kind added beyond them must move
      // the bound, here and in Deinitialize.
      if (self.Field() < TargetCondition::BELOWHEALTH || self.Field() > TargetCondition::HASGOLDREWARD) {
        lockstep::Log::Error("Method not implemented");
      }
      return;
  }
}

void RecordMethods<TargetCondition>::Deinitialize(Frame& frame) {
  TargetCondition& self = Self();
  auto& heap = frame.Heap();
  switch (self.Field()) {
    case TargetCondition::UNITSIZE:
      heap.Free(self.UnitSize()->Size);
      // Clearing the reference after the free keeps the condition from naming a released list; the
      // other three kinds do the same.
      self.UnitSize()->Size = {};
      return;
    case TargetCondition::HASANYUNITTAGS:
      heap.Free(self.HasAnyUnitTags()->Tags);
      self.HasAnyUnitTags()->Tags = {};
      return;
    case TargetCondition::HASNONEUNITTAGS:
      heap.Free(self.HasNoneUnitTags()->Tags);
      self.HasNoneUnitTags()->Tags = {};
      return;
    case TargetCondition::TARGETUNITS:
      heap.Free(self.TargetUnits()->Units);
      self.TargetUnits()->Units = {};
      return;
    default:
      if (self.Field() < TargetCondition::BELOWHEALTH || self.Field() > TargetCondition::HASGOLDREWARD) {
        lockstep::Log::Error("Method not implemented");
      }
      return;
  }
}

TargetCondition RecordMethods<TargetCondition>::Duplicate(Frame& frame) const {
  // The plain copy still shares the list with the original. Each list-owning kind replaces it
  // below; otherwise deinitializing both conditions would free one list twice.
  TargetCondition copy = Self();
  switch (copy.Field()) {
    case TargetCondition::UNITSIZE:
      copy.UnitSize()->Size = FrameListExtensions::DuplicateList(copy.UnitSize()->Size, frame);
      break;
    case TargetCondition::HASANYUNITTAGS:
      copy.HasAnyUnitTags()->Tags = FrameListExtensions::DuplicateList(copy.HasAnyUnitTags()->Tags, frame);
      break;
    case TargetCondition::HASNONEUNITTAGS:
      copy.HasNoneUnitTags()->Tags = FrameListExtensions::DuplicateList(copy.HasNoneUnitTags()->Tags, frame);
      break;
    case TargetCondition::TARGETUNITS:
      copy.TargetUnits()->Units = FrameListExtensions::DuplicateList(copy.TargetUnits()->Units, frame);
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace sim
