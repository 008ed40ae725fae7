/*
 * Picks the entities an attacker or ability may act on from the components in the frame. Collect
 * walks the cached candidate table, drops entries on position alone where it can, and passes the
 * rest to Search::Validate for the full rules. FindTargets then sorts, filters, fills and cuts the
 * list, in that order. FindTarget and FindNewTarget take the front of that list, while
 * FindCrowdsTargets reduces its own collected list to one crowd centre. ValidateTarget applies the
 * same rules to a single entity. Searches work in the caller's SearchLists, so another search with
 * the same lists overwrites the earlier result.
 */
#include "simulation/targeting/TargetSearch.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/core/GeneratedComponentKinds.h"

namespace sim::TargetSearcher {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

namespace {

bool HasFlag(const TargetingSettings& settings, ETargetingFlags flag) {
  // Comparing with the flag itself asks for all its bits, so a flag made of several bits needs
  // each of them set.
  return (settings.Flags & flag) == flag;
}

// The lowest 64-bit value has no positive counterpart, so raw must be above it.
std::int64_t Abs(std::int64_t raw) { return raw < 0 ? -raw : raw; }

// A borrowed view of one entity's components, built for a single Validate call. The references
// point into component storage and must not be kept past a change of the store's layout.
struct Candidate {
  EntityHandle Entity;
  const Target& TargetComponent;
  const VeyTransform& Transform;
  const Health& HealthComponent;
  const Unit& UnitComponent;
  const ::sim::Owner* OwnerComponent;  // null without one
};

// A ranged ground unit attacks units only while standing on a path tile; towers and flyers
// always may.
bool StandsOnPath(Frame& frame, EntityHandle sourceEntity, const Unit& sourceUnit) {
  // Flyers, units tagged as tower units and sources of another unit type pass before any grid
  // lookup.
  if (sourceUnit.MovementSpace == EMovementSpace::Flying ||
      TargetingTypesExtensions::HasUnitTagFlag(sourceUnit.Tags, EUnitTags::TowerUnit) ||
      sourceUnit.UnitType != EUnitType::Unit) {
    return true;
  }
  const GridManager* grid = GridManager::Instance(frame);
  const auto& store = frame.Entities();
  const VeyTransform* transform = store.TryGet<VeyTransform>(sourceEntity);
  // Without a grid or a position there is nothing to test against, so the source is not held back.
  if (grid == nullptr || transform == nullptr) return true;
  // Tile 0 is not looked up in the grid; such a source is judged by its position below.
  if (sourceUnit.currentTile != 0) return grid->IsTileInPath(frame, sourceUnit.currentTile);
  return grid->IsPositionInPath(frame, FixedVector2{transform->Position.X, transform->Position.Y});
}

// True for the range types whose test is the plain range test (every type but the three sides).
bool TestsPlainRange(ERangeType type) {
  // This list must agree with the switch at the end of Validate: a type that reaches the default
  // case there may be dropped early here, while one with its own case may not.
  return type != ERangeType::AllScreen && type != ERangeType::OpponentSide && type != ERangeType::SelfSide;
}

// What one search tests every candidate against; the parts that depend on the source alone are
// looked up once.
class Search {
 public:
  // Keeps references to the frame and settings, so a Search must not outlive either. With no valid
  // source, or a source without a Unit, sourceUnit_ is null, which turns off the path test and the
  // unit type exclusion. For a raw range of 2^40 or more, axisBound_ becomes half the 64-bit
  // maximum, which leaves room for the arithmetic on it and in effect hands the decision to the
  // exact test.
  Search(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
         FixedPoint finalRange, EntityHandle sourceEntity, bool isAreaEffect, const UnitBehavior_Ability* sourceAbility,
         EAbilityTargetType targetType)
      : frame_(frame),
        center_(center),
        sourcePlayer_(sourcePlayer),
        settings_(settings),
        finalRange_(finalRange),
        sourceEntity_(sourceEntity),
        isAreaEffect_(isAreaEffect),
        targetType_(targetType),
        rangedAbility_(sourceAbility != nullptr && sourceAbility->TargetType == EAbilityTargetType::Ranged),
        sourceUnit_(sourceEntity.IsValid() ? std::as_const(frame.Entities()).TryGet<Unit>(sourceEntity) : nullptr),
        hasConditions_(frame.Heap().TryResolve(settings.ExtraConditions, conditions_)),
        plainRange_(TestsPlainRange(settings.RangeType)),
        axisBound_(Abs(finalRange.Raw) < (std::int64_t{1} << 40) ? Abs(finalRange.Raw) + 256
                                                                 : std::numeric_limits<std::int64_t>::max() / 2) {}

  // The range test alone, for the types that end in it: a candidate out of range fails whatever
  // else holds, and the test reads nothing but the position.
  [[nodiscard]] bool OutOfPlainRange(const VeyTransform& transform) const {
    static_assert(Constants::RangeMultiplier.Raw == 49152, "the y bound below is worked out for 0.75");
    // False here means undecided, not in range: the side-based types are settled in Validate.
    if (!plainRange_) return false;
    // Most candidates are far on one axis: IsInRange needs (dx^2 >> 16) <= (range^2 >> 16), so
    // dx^2 < range^2 + 2^16, which |dx| >= |range| + 256 breaks. The same holds for dy, the raw
    // y offset over 0.75 truncated, at least 4/3 |y offset| - 1.
    if (Abs((transform.Position.X - center_.X).Raw) >= axisBound_ ||
        Abs((transform.Position.Y - center_.Y).Raw) >= (axisBound_ + 1) / 4 * 3 + 3) {
      // For a range of 2.0 (raw 131072) axisBound_ is 131328 and the y limit is 131329 / 4 * 3 + 3
      // = 98499. A y offset of 98499 scales to 131332, which is past 131328, so the shortcut
      // agrees with the exact test.
      return true;
    }
    // The exact test decides what the axis bounds let through, including the minimum and maximum
    // distances.
    return !IsInRange(center_, FixedVector2{transform.Position.X, transform.Position.Y}, finalRange_,
                      settings_.MinDistance, settings_.MaxDistance);
  }

  // Runs the complete rules, range included, because ValidateTarget calls it without
  // OutOfPlainRange. The tests are joined by "and", with the extra conditions last, so these run
  // just for candidates that passed everything else.
  [[nodiscard]] bool Validate(const Candidate& candidate);

 private:
  // Dereferences sourceUnit_, so the caller must have checked it for null. The answer depends on
  // the source alone and is kept for the rest of the search.
  bool SourceStandsOnPath() {
    if (standsOnPath_ < 0) standsOnPath_ = StandsOnPath(frame_, sourceEntity_, *sourceUnit_) ? 1 : 0;
    return standsOnPath_ == 1;
  }

  Frame& frame_;
  FixedVector2 center_;
  PlayerIndex sourcePlayer_;
  const TargetingSettings& settings_;
  FixedPoint finalRange_;
  EntityHandle sourceEntity_;
  bool isAreaEffect_;
  EAbilityTargetType targetType_;
  bool rangedAbility_;
  const Unit* sourceUnit_;
  // Must stay declared before hasConditions_. Members are initialised in declaration order, and
  // the initialiser of hasConditions_ fills this list through TryResolve.
  lockstep::FrameList<TargetCondition> conditions_;
  bool hasConditions_;
  bool plainRange_;
  std::int64_t axisBound_;  // an offset on either axis at least this far is out of range
  int standsOnPath_ = -1;  // unknown until a candidate needs it
};

bool Search::Validate(const Candidate& candidate) {
  const TargetingSettings& settings = settings_;
  Frame& frame = frame_;
  const bool onlyNotAlive = HasFlag(settings, ETargetingFlags::OnlyTargetNotAlive);
  // A disabled target is still accepted when the search looks for entities that are not alive.
  if (candidate.TargetComponent.IsDisabled && !onlyNotAlive) return false;

  // A candidate without an Owner counts as PlayerIndex::None. An Enemy search by a real player
  // therefore accepts it, and an Ally search refuses it.
  const PlayerIndex owner =
      candidate.OwnerComponent != nullptr ? candidate.OwnerComponent->Player : PlayerIndex::None;
  // The one branch in which the source may find itself: an ally search without IgnoreSelf checks
  // the owner and nothing else.
  if (settings.Alliance == ETargetAlliance::Ally && !settings.IgnoreSelf) {
    if (owner != sourcePlayer_) return false;
  } else {
    // Everywhere else the source is left out, whatever its alliance. The comparison with None
    // keeps a search without a source from excluding anything by handle.
    if (sourceEntity_ != EntityHandle::None && sourceEntity_ == candidate.Entity) return false;
    switch (settings.Alliance) {
      case ETargetAlliance::Enemy:
      case ETargetAlliance::EnemyBothSides:
        if (owner == sourcePlayer_) return false;
        break;
      case ETargetAlliance::Ally:
        // Reached just when IgnoreSelf is set, as the branch above took the other ally searches.
        if (owner != sourcePlayer_) return false;
        break;
      default:
        break;
    }
  }

  const Unit& unit = candidate.UnitComponent;
  // An empty mask means plain units, so settings that name no type do not find towers or holders.
  const UnitTypeTarget mask =
      settings.UnitType == static_cast<UnitTypeTarget>(0) ? UnitTypeTarget::Unit : settings.UnitType;
  if (!TargetingTypesExtensions::HasUnitTypeFlag(mask, TargetingTypesExtensions::ToUnitTypeTarget(unit.UnitType))) {
    return false;
  }
  // The tower type narrows towers alone. In a search for both units and towers, a candidate
  // without the Tower component passes this test untouched.
  if ((mask & UnitTypeTarget::Tower) == UnitTypeTarget::Tower && settings.TargetTowerType != TowerType::Default &&
      frame.Entities().HasComponent(ComponentIds::Tower, candidate.Entity) &&
      settings.TargetTowerType != std::as_const(frame.Entities()).Get<TowerFields>(candidate.Entity).TowerType) {
    return false;
  }
  if (settings.UnitTags != static_cast<EUnitTags>(0) &&
      !TargetingTypesExtensions::HasUnitTagFlag(unit.Tags, settings.UnitTags)) {
    return false;
  }
  // Zero means no movement filter. The space compared is the one on the Target component, not the
  // one on Unit that StandsOnPath reads.
  const auto movement = static_cast<std::uint8_t>(settings.Movement);
  if (movement != 0 &&
      !TargetingTypesExtensions::HasMovementFlag(
          movement, static_cast<std::uint8_t>(candidate.TargetComponent.MovementSpace))) {
    return false;
  }

  // Holders and towers skip the health test in both directions, and further down the path test
  // too.
  const bool structure = unit.UnitType == EUnitType::Holder || unit.UnitType == EUnitType::Tower;
  if (!structure) {
    const bool alive = candidate.HealthComponent.IsAlive();
    if (!alive && !onlyNotAlive) return false;
    // OnlyTargetNotAlive turns the test round: living units are refused instead of dead ones.
    if (alive && onlyNotAlive) return false;
  }

  const bool inCasterSide = IsTargetInCasterSide(center_, candidate.Transform);
  // Apart from AllScreen and OpponentSide, range types are confined to the caster's side, even for
  // a target within the radius. EnemyBothSides lifts that limit.
  if (settings.RangeType != ERangeType::AllScreen && settings.RangeType != ERangeType::OpponentSide &&
      settings.Alliance != ETargetAlliance::EnemyBothSides && !inCasterSide) {
    return false;
  }

  // Untargetable hides a unit from other players' direct targeting. Its own player, an area effect
  // and IncludeUntargetables each get past it.
  if (unit.Untargetable && owner != sourcePlayer_ && !HasFlag(settings, ETargetingFlags::IncludeUntargetables) &&
      !isAreaEffect_) {
    return false;
  }
  // Area effects have their own exclusion, since the test above lets them through.
  if (unit.UntargetableByAreaEffect && isAreaEffect_) return false;

  // The attack counts as ranged if either the requested target type or the source ability says so;
  // callers that pass Melee still trigger this through the ability.
  if (unit.UntargetableByRanged && !isAreaEffect_ && (targetType_ == EAbilityTargetType::Ranged || rangedAbility_)) {
    return false;
  }

  if (sourceUnit_ != nullptr && unit.UntargetableByUnitType != EUnitType::None &&
      unit.UntargetableByUnitType == sourceUnit_->UnitType) {
    return false;
  }

  // sourceUnit_ is tested before SourceStandsOnPath, which dereferences it. Structures are exempt,
  // so a ranged unit off the path can still attack them.
  if (rangedAbility_ && sourceUnit_ != nullptr && !structure && !SourceStandsOnPath()) return false;

  const FixedVector2 position{candidate.Transform.Position.X, candidate.Transform.Position.Y};
  switch (settings.RangeType) {
    case ERangeType::AllScreen:
      break;
    case ERangeType::OpponentSide:
      // Both side-based types refuse an entity that carries a TargetLock; AllScreen and the plain
      // range types do not look at it.
      if (inCasterSide || IsTargetLocked(frame, candidate.Entity)) return false;
      break;
    case ERangeType::SelfSide:
      // The side is tested again because EnemyBothSides skips the earlier side test.
      if (!inCasterSide || IsTargetLocked(frame, candidate.Entity)) return false;
      // SelfSide has no radius unless a minimum distance is set on some axis. Then the whole range
      // test applies, including finalRange and the maximum distance.
      if ((settings.MinDistance.X.Raw != 0 || settings.MinDistance.Y.Raw != 0) &&
          !IsInRange(center_, position, finalRange_, settings.MinDistance, settings.MaxDistance)) {
        return false;
      }
      break;
    default:
      if (!IsInRange(center_, position, finalRange_, settings.MinDistance, settings.MaxDistance)) return false;
      break;
  }

  if (hasConditions_) {
    // The conditions must all hold, and the first failure ends the check.
    for (std::int32_t i = 0; i < conditions_.Count(); ++i) {
      if (!conditions_[i].Check(frame, candidate.Entity, sourceEntity_)) return false;
    }
  }
  return true;
}

// Whether a condition filters the sorted list as a whole, so that the list is sorted in full
// before it is cut.
bool FiltersSortedList(Frame& frame, const TargetingSettings& settings) {
  lockstep::FrameList<TargetCondition> conditions;
  if (!frame.Heap().TryResolve(settings.ExtraConditions, conditions)) return false;
  for (std::int32_t i = 0; i < conditions.Count(); ++i) {
    if (conditions[i].FiltersCollection()) return true;
  }
  return false;
}

// Conditions run in list order, each on what the one before left in result, so their order can
// change the outcome. The result may end up empty.
void FilterByConditions(Frame& frame, const TargetingSettings& settings, EntityHandle sourceEntity,
                        TargetList& result, TargetList& auxiliary) {
  lockstep::FrameList<TargetCondition> conditions;
  if (!frame.Heap().TryResolve(settings.ExtraConditions, conditions)) return;
  for (std::int32_t i = 0; i < conditions.Count(); ++i) {
    conditions[i].FilterCollection(frame, sourceEntity, result, auxiliary);
  }
}

void Fill(const TargetingSettings& settings, TargetList& result) {
  const std::size_t found = result.size();
  // Nothing found stays empty; going on would also take a remainder by zero.
  if (found == 0) return;
  // Copies cycle through the original entries because found is fixed before the loop. With A, B
  // and C found and FillTargetCount 5, the list becomes A B C A B.
  for (std::uint8_t i = 0; result.size() < settings.FillTargetCount; ++i) result.push_back(result[i % found]);
}

std::size_t MaxCount(const TargetingSettings& settings) {
  return settings.MaxTargetCount == 0 ? 1 : settings.MaxTargetCount;
}

// Sorts the result by the settings' keys, ties by entity index, keeping its first `keep`.
void SortResult(Frame& frame, FixedVector2 center, const TargetingSettings& settings, std::size_t keep,
                bool drawRandoms, SearchLists& lists) {
  if (settings.Sorting.Handle != 0) {
    lists.Sorter.Set(frame, settings.Sorting, center);
    lists.Sorter.SortBest(frame, lists.Result, keep, drawRandoms);
  } else {
    // Without a Sorting list the order comes from a single path exit key.
    TargetSorter pathExit{};
    pathExit.PathExit();
    // Auxiliary is working space here and again in FilterByConditions, so nothing may be kept in
    // it between the two steps.
    StableSelection::KeepBest(lists.Result, keep, TargetSorterWrapper(frame, pathExit, center), lists.Auxiliary);
  }
}

// Fills the result with the valid candidates in entity-index order, the order of a component walk.
void Collect(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
             EntityHandle sourceEntity, bool isAreaEffect, const UnitBehavior_Ability* sourceAbility,
             EAbilityTargetType targetType, SearchLists& lists) {
  TargetList& result = lists.Result;
  result.clear();
  // Worked out once, as it depends on the source and the settings and not on the candidate.
  const FixedPoint finalRange = RangeUtils::GetFinalRange(frame, sourceEntity, settings.Range);
  Search search(frame, center, sourcePlayer, settings, finalRange, sourceEntity, isAreaEffect, sourceAbility,
                targetType);
  // The entries hold raw component addresses, so nothing called in this loop, a condition's Check
  // included, may change the store's layout.
  for (const CandidateTable::Entry& entry : lists.Candidates.Refresh(frame)) {
    if (search.OutOfPlainRange(*entry.Transform)) continue;
    const Candidate candidate{entry.Entity,          *entry.TargetComponent, *entry.Transform,
                              *entry.HealthComponent, *entry.UnitComponent,   entry.OwnerComponent};
    if (search.Validate(candidate)) result.push_back(entry.Entity);
  }
}

}  // namespace

const TargetList& FindTargets(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
                 EntityHandle sourceEntity, bool isAreaEffect, const UnitBehavior_Ability* sourceAbility,
                 EAbilityTargetType targetType, SearchLists& lists) {
  TargetList& result = lists.Result;
  Collect(frame, center, sourcePlayer, settings, sourceEntity, isAreaEffect, sourceAbility, targetType, lists);
  if (result.empty()) return result;
  // Filling repeats the found entries after them, so the first MaxCount entries are the same
  // whether the rest was sorted or not.
  const std::size_t keep = FiltersSortedList(frame, settings) ? result.size() : MaxCount(settings);
  // Sorting comes before filtering and filling, so conditions see the ordered list and the repeats
  // begin with the best target.
  SortResult(frame, center, settings, keep, true, lists);
  FilterByConditions(frame, settings, sourceEntity, result, lists.Auxiliary);
  Fill(settings, result);
  // The size is compared first because resize would otherwise lengthen a short list with default
  // handles.
  if (result.size() > MaxCount(settings)) result.resize(MaxCount(settings));
  return result;
}

EntityHandle FindTarget(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
                        EntityHandle sourceEntity, bool isAreaEffect, const UnitBehavior_Ability* sourceAbility,
                        SearchLists& lists) {
  // Melee is just the requested type; a ranged sourceAbility still brings in the rules for ranged
  // attacks.
  const TargetList& result = FindTargets(frame, center, sourcePlayer, settings, sourceEntity, isAreaEffect, sourceAbility,
              EAbilityTargetType::Melee, lists);
  return result.empty() ? EntityHandle::None : result.front();
}

// Works on the list after it was filled and cut, so MaxTargetCount limits the alternatives. If it
// is 1 and that target is already in currentTargets, the answer is None.
EntityHandle FindNewTarget(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer,
                           const TargetingSettings& settings, const EntityHandle* currentTargets,
                           std::size_t currentTargetCount, EntityHandle sourceEntity, bool isAreaEffect,
                           const UnitBehavior_Ability* sourceAbility, SearchLists& lists) {
  TargetList& result = lists.Result;
  FindTargets(frame, center, sourcePlayer, settings, sourceEntity, isAreaEffect, sourceAbility,
              EAbilityTargetType::Melee, lists);
  for (std::size_t i = 0; i < currentTargetCount; ++i) {
    for (auto it = result.begin(); it != result.end(); ++it) {
      if (*it == currentTargets[i]) {
        result.erase(it);
        // The erase invalidates the iterator, so the inner loop must stop here. It also means one
        // current target removes one entry: from A A B, a single A leaves A B.
        break;
      }
    }
  }
  return result.empty() ? EntityHandle::None : result.front();
}

void FindCrowdsTargets(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
                       FixedPoint crowdArea, EntityHandle sourceEntity, lockstep::ListPtr<TargetPosition> resultCrowds,
                       SearchLists& lists) {
  TargetList& result = lists.Result;
  lockstep::FrameList<TargetPosition> crowds = frame.Heap().ResolveList(resultCrowds);
  // Cleared before collecting, so the early returns below hand back an empty list and not the
  // crowds of an earlier call.
  crowds.Clear();
  Collect(frame, center, sourcePlayer, settings, sourceEntity, false, nullptr, EAbilityTargetType::Melee, lists);
  if (result.empty()) return;
  // Counts the entities that passed validation, before conditions filter the list and before
  // repeats are added. A MinTargetCount of 0 means no minimum even with the flag set.
  if (HasFlag(settings, ETargetingFlags::HasMinTargetCount) && settings.MinTargetCount != 0 &&
      result.size() < settings.MinTargetCount) {
    return;
  }
  // The whole list is sorted: the crowds are looked for among all of it. The Random key compares
  // the values left by earlier searches.
  SortResult(frame, center, settings, result.size(), false, lists);
  FilterByConditions(frame, settings, sourceEntity, result, lists.Auxiliary);
  // Repeats weigh in the crowd search. With A and B within crowdArea of each other and
  // FillTargetCount 3, the list A B A gives each entry a count of 4 instead of 3.
  Fill(settings, result);
  FindCrowdsOfUnits(frame, result, crowdArea, resultCrowds);
  const auto maxCount = static_cast<std::int32_t>(MaxCount(settings));
  while (crowds.Count() > maxCount) crowds.RemoveAt(crowds.Count() - 1);
}

// Compares each target with each other one, so the cost grows with the square of the list. Equal
// counts favour the earlier entry, which makes the order of targets part of the input. Every
// target must have a VeyTransform.
void FindCrowdsOfUnits(Frame& frame, const TargetList& targets, FixedPoint crowdArea,
                       lockstep::ListPtr<TargetPosition> result) {
  lockstep::FrameList<TargetPosition> crowds = frame.Heap().ResolveList(result);
  crowds.Clear();
  TargetPosition best = CreateTargetPosition({});
  std::int64_t bestCount = 0;
  // Squared distances are compared with a squared radius, which avoids a square root.
  const FixedPoint areaSquared = crowdArea * crowdArea;
  for (const EntityHandle a : targets) {
    const lockstep::FixedVector3 origin = frame.Entities().Get<VeyTransform>(a).Position;
    lockstep::FixedVector3 sum = origin;
    // The sum already holds the origin, so the count starts at 1. The inner loop then meets the
    // same entity again, which pulls the mean towards it.
    std::int64_t count = 1;
    // A lone target is its own crowd, and its position is returned exactly.
    if (targets.size() == 1) {
      crowds.Add(CreateTargetPosition(sum));
      return;
    }
    for (const EntityHandle b : targets) {
      const lockstep::FixedVector3 other = frame.Entities().Get<VeyTransform>(b).Position;
      const FixedPoint dx = other.X - origin.X;
      const FixedPoint dy = other.Y - origin.Y;
      if (dx * dx + dy * dy <= areaSquared) {
        ++count;
        sum = {sum.X + other.X, sum.Y + other.Y, sum.Z + other.Z};
      }
    }
    const lockstep::FixedVector3 bestPosition = best.LastKnownPosition;
    const bool bestAtOrigin =
        bestPosition.X.Raw == 0 && bestPosition.Y.Raw == 0 && bestPosition.Z.Raw == 0;
    if (count > bestCount || bestAtOrigin) {
      // With targets at x 0 and x 3, both on y 0 and z 0 and in reach of each other, the first
      // gives (0 + 0 + 3) / 3 = 1 and the second (3 + 0 + 3) / 3 = 2. Both counts are 3, so the
      // first stays and the centre is x 1.
      best = CreateTargetPosition({FixedPoint::FromRaw(sum.X.Raw / count), FixedPoint::FromRaw(sum.Y.Raw / count),
                             FixedPoint::FromRaw(sum.Z.Raw / count)});
      bestCount = count;
    }
  }
  crowds.Add(best);
}

// Reads the components directly instead of through the candidate table, so no SearchLists are
// needed. finalRange is used as given: GetFinalRange is not applied here, unlike in Collect.
bool ValidateTarget(Frame& frame, FixedVector2 center, PlayerIndex sourcePlayer, const TargetingSettings& settings,
                    FixedPoint finalRange, EntityHandle targetEntity, EntityHandle sourceEntity, bool isAreaEffect) {
  auto& entities = frame.Entities();
  const Target* target = entities.TryGet<Target>(targetEntity);
  const VeyTransform* transform = entities.TryGet<VeyTransform>(targetEntity);
  const Health* health = entities.TryGet<Health>(targetEntity);
  const Unit* unit = entities.TryGet<Unit>(targetEntity);
  if (target == nullptr || transform == nullptr || health == nullptr || unit == nullptr) return false;
  const Candidate candidate{targetEntity, *target, *transform, *health, *unit, entities.TryGet<Owner>(targetEntity)};
  Search search(frame, center, sourcePlayer, settings, finalRange, sourceEntity, isAreaEffect, nullptr,
                EAbilityTargetType::Melee);
  return search.Validate(candidate);
}

// The lease lives as long as this object, so a reference to a search result must not outlast it.
LentLists::LentLists(Frame& frame) : lease_(frame.Context().Scratch().Get<Stack>()) {}

void LentLists::Prepare(Frame& frame) {
  // A search, a signal its result raises, and two more searches below it.
  constexpr std::size_t PreparedLevels = 4;
  frame.Context().Scratch().Get<Stack>().Prepare(PreparedLevels);
}

// ScratchStack takes this function as its template argument. The reserved capacity survives the
// return because the lists are built in place or moved, not copied.
SearchLists SearchLists::Reserved() {
  SearchLists lists;
  lists.Result.reserve(ReservedCandidates);
  lists.Auxiliary.reserve(ReservedCandidates);
  lists.Sorter.Reserve(ReservedCandidates);
  lists.Candidates.Reserve(ReservedCandidates);
  return lists;
}

const std::vector<CandidateTable::Entry>& CandidateTable::Refresh(Frame& frame) {
  auto& entities = frame.Entities();
  // With the layout unchanged the stored addresses still hold, and reading through them gives the
  // current component values, so changed health or positions need no rebuild.
  if (entities.LayoutStamp() == stamp_) return entries_;
  // Clearing keeps the vector's capacity, so a rebuild of similar size does not allocate.
  entries_.clear();
  entities.ForEach<Target, Health, VeyTransform, Unit>(
      [&](EntityHandle entity, Target& target, Health& health, VeyTransform& transform, Unit& unit) {
        entries_.push_back({entity, &target, &health, &transform, &unit, entities.TryGet<Owner>(entity)});
      });
  stamp_ = entities.LayoutStamp();
  return entries_;
}

bool IsInRange(FixedVector2 center, FixedVector2 position, FixedPoint range, FixedVector2 minDistance,
               FixedVector2 maxDistance) {
  const std::int64_t dx = (position.X - center.X).Raw;
  // The fixed-point quotient, in 64 bits while the shifted offset fits (the same truncation).
  const std::int64_t offsetY = (position.Y - center.Y).Raw;
  // Below 2^46 the product with One (2^16) stays under 2^62 and fits. A y offset of 3.0 (raw
  // 196608) becomes 196608 * 65536 / 49152 = 262144, or 4.0, so range 4 reaches just 3 units along
  // y.
  const std::int64_t dy = Abs(offsetY) < (std::int64_t{1} << 46)
                              ? offsetY * FixedPoint::One / Constants::RangeMultiplier.Raw
                              : ((position.Y - center.Y) / Constants::RangeMultiplier).Raw;
  const std::int64_t minX = minDistance.X.Raw;
  const std::int64_t minY = minDistance.Y.Raw;
  // With both minimums set the forbidden zone is a box, and a point is refused only if it lies
  // inside on both axes. For a minimum of (2, 2), scaled offsets of (1, 3) pass. With one minimum
  // set it is a band along the other axis.
  if (minX != 0 && minY != 0) {
    if (Abs(dx) < minX && Abs(dy) < minY) return false;
  } else if (minX != 0) {
    if (Abs(dx) < minX) return false;
  } else if (minY != 0) {
    if (Abs(dy) < minY) return false;
  }
  // The maximums work the other way: exceeding either one is enough to fail. The y limits apply to
  // the scaled dy, not to the raw offset.
  if (maxDistance.X.Raw != 0 && Abs(dx) > maxDistance.X.Raw) return false;
  if (maxDistance.Y.Raw != 0 && Abs(dy) > maxDistance.Y.Raw) return false;
  // Each square is shifted before the sum, and the axis bounds in OutOfPlainRange are derived from
  // this exact rounding, so the two must change together. The products fit 64 bits for raw values
  // up to 3037000499, about 46340 units.
  return ((dy * dy) >> 16) + ((dx * dx) >> 16) <= ((range.Raw * range.Raw) >> 16);
}

bool IsInRange(Frame& frame, EntityHandle sourceEntity, FixedPoint range, FixedVector2 point1, FixedVector2 point2,
               FixedVector2 minDistance) {
  return IsInRange(point1, point2, RangeUtils::GetFinalRange(frame, sourceEntity, range), minDistance,
                   FixedVector2{});
}

bool IsTargetInCasterSide(FixedVector2 center, const VeyTransform& target) {
  // A centre at y 0 belongs to the positive side. A target at exactly y 0 is on neither side, so
  // this gives false for any centre.
  return center.Y.Raw < 0 ? target.Position.Y.Raw < 0 : target.Position.Y.Raw > 0;
}

// The presence of the component is the lock; its contents are not read.
bool IsTargetLocked(Frame& frame, EntityHandle entity) { return frame.Entities().Has<TargetLock>(entity); }

}  // namespace sim::TargetSearcher
