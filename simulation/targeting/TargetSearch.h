#pragma once

// The target search every attacker uses. Stateless: the result goes into lists the caller holds,
// lent from the session's scratch (LentLists) for the caller's scope.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/core/StepScratch.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetSorters.h"

namespace sim {

class Frame;

namespace TargetSearcher {

using TargetList = std::vector<lockstep::EntityHandle>;

// Every entity that can be a target (Target, Health, VeyTransform, Unit) with the addresses of
// those components and of its Owner, in entity-index order. Taken again only when the entity store's layout has
// changed (EntityStore::LayoutStamp), so a search reads each candidate without a look-up.
class CandidateTable {
 public:
  struct Entry {
    lockstep::EntityHandle Entity;
    const Target* TargetComponent;
    const Health* HealthComponent;
    const VeyTransform* Transform;
    const Unit* UnitComponent;
    const Owner* OwnerComponent;  // null without one
  };
  // Read-only addresses: a write through one would bypass the marks that drop a kind's kept
  // checksum hash (EntityStore::DataReached), so the table needs no marks of its own.
  static_assert(std::is_const_v<std::remove_pointer_t<decltype(Entry::HealthComponent)>> &&
                std::is_const_v<std::remove_pointer_t<decltype(Entry::TargetComponent)>> &&
                std::is_const_v<std::remove_pointer_t<decltype(Entry::Transform)>> &&
                std::is_const_v<std::remove_pointer_t<decltype(Entry::UnitComponent)>> &&
                std::is_const_v<std::remove_pointer_t<decltype(Entry::OwnerComponent)>>);
  const std::vector<Entry>& Refresh(Frame& frame);
  void Reserve(std::size_t candidates) { entries_.reserve(candidates); }

 private:
  std::uint64_t stamp_ = 0;  // no store has stamp 0
  std::vector<Entry> entries_;
};

// The lists a search fills, owned by the caller (kept beside the frame, never inside it). Result
// stays valid until the next search with the same lists; Auxiliary is scratch, Sorter the
// comparer over the settings' Sorting list with its key table, Candidates the table searched.
struct SearchLists {
  TargetList Result;
  TargetList Auxiliary;
  TargetSorterList Sorter;
  CandidateTable Candidates;

  // Candidates a match's searches are sized for: lists kept all match long that reserve them grow
  // only in a match with more.
  static constexpr std::size_t ReservedCandidates = 1024;
  [[nodiscard]] static SearchLists Reserved();
};

// Search lists lent from the session's scratch (SimulationContext::Scratch) for the holder's
// scope. A search made while another's result is still walked, through the signals the walk
// raises, is lent lists of its own, so a result can be walked in place.
class LentLists {
 public:
  explicit LentLists(Frame& frame);
  [[nodiscard]] SearchLists& operator*() const { return *lease_; }
  // Makes the session's lists for searches nested this deep ahead of the first search.
  static void Prepare(Frame& frame);

 private:
  using Stack = ScratchStack<SearchLists, &SearchLists::Reserved>;
  Stack::Lease lease_;
};

// Clears the result and fills it with every candidate (Target, Health, VeyTransform, Unit) that
// passes validation, sorted by the settings' keys (path exit without any) with ties in entity-index
// order, then fills up to FillTargetCount by repeating entries and cuts to MaxTargetCount (0
// counts as 1). Only the best MaxTargetCount are sorted unless a condition filters the sorted
// list. MinTargetCount is left to the caller.
const TargetList& FindTargets(Frame& frame, lockstep::FixedVector2 center, lockstep::PlayerIndex sourcePlayer,
                 const TargetingSettings& settings, lockstep::EntityHandle sourceEntity, bool isAreaEffect,
                 const UnitBehavior_Ability* sourceAbility, EAbilityTargetType targetType, SearchLists& lists);
// First found target (target type Melee), or EntityHandle::None.
[[nodiscard]] lockstep::EntityHandle FindTarget(Frame& frame, lockstep::FixedVector2 center,
                                                lockstep::PlayerIndex sourcePlayer, const TargetingSettings& settings,
                                                lockstep::EntityHandle sourceEntity, bool isAreaEffect,
                                                const UnitBehavior_Ability* sourceAbility, SearchLists& lists);
// As FindTarget, after removing from the result the first occurrence of each current target.
[[nodiscard]] lockstep::EntityHandle FindNewTarget(Frame& frame, lockstep::FixedVector2 center,
                                                   lockstep::PlayerIndex sourcePlayer,
                                                   const TargetingSettings& settings,
                                                   const lockstep::EntityHandle* currentTargets,
                                                   std::size_t currentTargetCount,
                                                   lockstep::EntityHandle sourceEntity, bool isAreaEffect,
                                                   const UnitBehavior_Ability* sourceAbility, SearchLists& lists);

// Search for crowd targets: validation with target type Melee, no ability, not an area effect;
// stops after collecting when HasMinTargetCount is set and fewer than MinTargetCount are found;
// not cut to MaxTargetCount. `resultCrowds` (cleared) receives the centre of the densest crowd of
// radius crowdArea among the targets.
void FindCrowdsTargets(Frame& frame, lockstep::FixedVector2 center, lockstep::PlayerIndex sourcePlayer,
                       const TargetingSettings& settings, lockstep::FixedPoint crowdArea,
                       lockstep::EntityHandle sourceEntity, lockstep::ListPtr<TargetPosition> resultCrowds,
                       SearchLists& lists);
// Clears `result` and adds one position: the mean position of the entry with the most neighbours
// within crowdArea (plain circle; the entry counts itself twice), the earlier entry on ties.
void FindCrowdsOfUnits(Frame& frame, const TargetList& targets, lockstep::FixedPoint crowdArea,
                       lockstep::ListPtr<TargetPosition> result);

// Validation with target type Melee and no source ability; false when the entity lacks one of
// Target, VeyTransform, Health, Unit.
[[nodiscard]] bool ValidateTarget(Frame& frame, lockstep::FixedVector2 center, lockstep::PlayerIndex sourcePlayer,
                                  const TargetingSettings& settings, lockstep::FixedPoint finalRange,
                                  lockstep::EntityHandle targetEntity, lockstep::EntityHandle sourceEntity,
                                  bool isAreaEffect);

// Elliptic range test with y divided by RangeMultiplier; a zero axis of minDistance/maxDistance
// means no bound on that axis.
[[nodiscard]] bool IsInRange(lockstep::FixedVector2 center, lockstep::FixedVector2 position, lockstep::FixedPoint range,
                             lockstep::FixedVector2 minDistance, lockstep::FixedVector2 maxDistance);
// The same with range = GetFinalRange(sourceEntity, range) and no maximum.
[[nodiscard]] bool IsInRange(Frame& frame, lockstep::EntityHandle sourceEntity, lockstep::FixedPoint range,
                             lockstep::FixedVector2 point1, lockstep::FixedVector2 point2,
                             lockstep::FixedVector2 minDistance);
[[nodiscard]] bool IsTargetInCasterSide(lockstep::FixedVector2 center, const VeyTransform& target);
[[nodiscard]] bool IsTargetLocked(Frame& frame, lockstep::EntityHandle entity);

}  // namespace TargetSearcher

}  // namespace sim
