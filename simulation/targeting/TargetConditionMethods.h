#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
struct TargetCondition;
struct TargetingSettings;

// One extra test of a target search.
template <>
struct RecordMethods<TargetCondition> : RecordSelf<TargetCondition> {
  // Cluster radius before the source's Range stat (raw 36043).
  static constexpr std::int64_t ClusterRangeRaw = 36043;

  // The active kind's entity test. ExludeUnitPositions and a tag outside the family log "Method
  // not implemented" and fail.
  [[nodiscard]] bool Check(Frame& frame, lockstep::EntityHandle target, lockstep::EntityHandle source) const;
  // The position test of ExludeUnitPositions: false when a unit of the named settings stands closer
  // than Range (plain distance on x, y), true otherwise. Any other kind logs "Method not
  // implemented" and fails.
  [[nodiscard]] bool Check(Frame& frame, lockstep::FixedVector3 position) const;
  // Only TargetCluster acts: keeps the sorted entries with at least Count - 1 later neighbours
  // within the cluster radius; `auxiliary` is scratch.
  void FilterCollection(Frame& frame, lockstep::EntityHandle source, std::vector<lockstep::EntityHandle>& targets,
                        std::vector<lockstep::EntityHandle>& auxiliary) const;
  // Whether FilterCollection can change the list: a search then sorts all of it before cutting.
  [[nodiscard]] bool FiltersCollection() const;
  // "maxTeleport" (BelowTeleport) and "exludeRange" (ExludeUnitPositions) at the level; logs
  // "Method not implemented" for a tag outside the family.
  void Configure(Frame& frame, const IConfiguration& configuration, std::int32_t level);
  // Frees the list of UnitSize, HasAnyUnitTags, HasNoneUnitTags and TargetUnits.
  void Deinitialize(Frame& frame);
  // A copy; those four kinds get a new list with the same values (an absent list stays absent).
  [[nodiscard]] TargetCondition Duplicate(Frame& frame) const;
};

// How a search finds targets; owns its ExtraConditions and Sorting lists.
template <>
struct RecordMethods<TargetingSettings> : RecordSelf<TargetingSettings> {
  // Configures every extra condition for the level and writes it back; nothing without the list.
  void Configure(Frame& frame, const IConfiguration& configuration, std::int32_t level, lockstep::EntityHandle entity);
  // Deinitializes and frees both lists and clears their references.
  void Deinitialize(Frame& frame);
  // A copy whose two lists are new lists of duplicated conditions and sorters.
  [[nodiscard]] TargetingSettings Duplicate(Frame& frame) const;
};

}  // namespace sim
