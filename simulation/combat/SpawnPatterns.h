#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// Where a group of spawned units stands. These only compute positions; every draw comes from the
// frame's generator, in the order each kind documents, so the order is part of the match.
namespace UnitSpawnPositionPatterns {

// Appends one entry per unit to `output` (the default kind clears it first) and sets
// averagePosition: the mean of the entries for the circumference, the first entry for the other
// ring kinds (zero for none), the centre for the default kind. Points off the path are dropped
// without replacement when ignorePointsOutsidePath is set (or no grid exists), so fewer entries
// than asked may come back. player is 0 or 1. A tag outside the family behaves like the default.
lockstep::FrameList<Pattern_Unit>& GetPositions(Frame& frame, const UnitSpawnPositionPattern& pattern,
                                                lockstep::FrameList<Pattern_Unit>& output,
                                                lockstep::FixedVector3 center, std::int32_t count,
                                                bool ignorePointsOutsidePath, lockstep::FixedVector3& averagePosition,
                                                lockstep::FixedPoint subUnitOffset, int player);

// The same, centred on the entity as its kind reads it (transform, attach point, path centre). An
// entity without a transform is centred at the origin.
lockstep::FrameList<Pattern_Unit>& GetPositions(Frame& frame, const UnitSpawnPositionPattern& pattern,
                                                lockstep::FrameList<Pattern_Unit>& output,
                                                lockstep::EntityHandle reference, EAttachPoint attachPoint,
                                                std::int32_t count, bool ignorePointsOutsidePath,
                                                lockstep::FixedVector3& averagePosition,
                                                lockstep::FixedPoint subUnitOffset, int player);

// Clears the list and appends count entries at the centre.
void GetDefaultPositions(lockstep::FrameList<Pattern_Unit>& output, lockstep::FixedVector3 center, std::int32_t count,
                         lockstep::FixedVector3& averagePosition);

// Frees the circles the animated kind owns; the other kinds own nothing.
void Deinitialize(Frame& frame, UnitSpawnPositionPattern& pattern);
// A copy with circles of its own.
[[nodiscard]] UnitSpawnPositionPattern Duplicate(Frame& frame, const UnitSpawnPositionPattern& pattern);

}  // namespace UnitSpawnPositionPatterns

}  // namespace sim
