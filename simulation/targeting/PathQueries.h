#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"

namespace sim {

class Frame;
enum class WaveSubpathType : std::uint8_t;

// Queries over the path manager's lanes, on the board of the position asked about.
struct PathQueries {
  // Nearest point on the centre lane of pathNum; y negated when invertYForPlayer is 0 (-1: none).
  [[nodiscard]] static lockstep::FixedVector2 GetCenteredPostion(Frame& frame, std::uint8_t pathNum,
                                                                 lockstep::FixedVector2 positionToCenter,
                                                                 int invertYForPlayer);
  // Point on the nearest path moved by forwardOffset along it, on entityPos's board.
  [[nodiscard]] static lockstep::FixedVector2 GetClosestPathPositionWithOffset(Frame& frame,
                                                                               lockstep::FixedVector2 entityPos,
                                                                               lockstep::FixedPoint forwardOffset,
                                                                               bool centerPosition);
  [[nodiscard]] static lockstep::FixedVector2 GetClosestPathPositionWithOffset(
      Frame& frame, lockstep::FixedVector2 entityPos, lockstep::FixedPoint forwardOffset, bool centerPosition,
      WaveSubpathType subpath, lockstep::EntityHandle& pathEntity, int& startNode);
};

}  // namespace sim
