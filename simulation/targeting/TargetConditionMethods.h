#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
struct TargetCondition;

// One extra test of a target search.
template <>
struct RecordMethods<TargetCondition> : RecordSelf<TargetCondition> {
  // Cluster radius before the source's Range stat (raw 36043).
  static constexpr std::int64_t ClusterRangeRaw = 36043;

  // The active kind's entity test. Throws std::logic_error ("Method not implemented") for
  // ExludeUnitPositions, for a tag outside the family and for the kinds not evaluated here.
  [[nodiscard]] bool Check(Frame& frame, lockstep::EntityHandle target, lockstep::EntityHandle source) const;
  // Only TargetCluster acts: keeps the sorted entries with at least Count - 1 later neighbours
  // within the cluster radius; `auxiliary` is scratch.
  void FilterCollection(Frame& frame, lockstep::EntityHandle source, std::vector<lockstep::EntityHandle>& targets,
                        std::vector<lockstep::EntityHandle>& auxiliary) const;
  // "maxTeleport" (BelowTeleport) and "exludeRange" (ExludeUnitPositions) at the level; logs
  // "Method not implemented" for a tag outside the family.
  void Configure(Frame& frame, const IConfiguration& configuration, std::int32_t level);
  // Frees the list of UnitSize, HasAnyUnitTags, HasNoneUnitTags and TargetUnits.
  void Deinitialize(Frame& frame);
};

}  // namespace sim
