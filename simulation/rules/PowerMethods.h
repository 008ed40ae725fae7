#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;

struct PowerBehavior;
struct PowerBehavior_SpawnUnit;
struct PowerBehavior_SpawnUnits;

// What a cast puts on the board.
template <>
struct RecordMethods<PowerBehavior> : RecordSelf<PowerBehavior> {
  // Runs the stored member; any other tag logs "Method not implemented" and creates nothing.
  void Create(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position, lockstep::FixedPoint buildTime,
              bool fadeIn, std::uint8_t level);
  // Frees the member's lists.
  void Deinitialize(Frame& frame);
};

// One unit at the cast position, or on the path point nearest to it.
template <>
struct RecordMethods<PowerBehavior_SpawnUnit> : RecordSelf<PowerBehavior_SpawnUnit> {
  void Spawn(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position, lockstep::FixedPoint buildTime,
             std::uint8_t level) const;
};

// A group of units at offsets from the cast position (authored for player 0, mirrored for
// player 1), optionally formed into one squad.
template <>
struct RecordMethods<PowerBehavior_SpawnUnits> : RecordSelf<PowerBehavior_SpawnUnits> {
  void Spawn(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position, lockstep::FixedPoint buildTime,
             bool fadeIn, std::uint8_t level) const;
  // Frees Units and empties the handle.
  void Deinitialize(Frame& frame);
};

}  // namespace sim
