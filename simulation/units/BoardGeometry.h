#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"

namespace sim {

class Frame;

// Mirroring between the two boards. Stored paths and tiles are in authored coordinates (player
// 0's board, y <= 0); player 1's board is the mirror image in y.
struct PathsUtils {
  // Player 1 walks y <= 0 (raw y < 1), player 0 walks y > 0.
  [[nodiscard]] static lockstep::PlayerIndex GetPathPlayer(lockstep::FixedVector2 worldPosition);
  // (x, -|y|).
  [[nodiscard]] static lockstep::FixedVector2 ToPlayer0Position(lockstep::FixedVector2 worldPosition);
  // y negated for player 0, unchanged otherwise; its own inverse.
  [[nodiscard]] static lockstep::FixedVector2 TransformPosition(lockstep::PlayerIndex player,
                                                                lockstep::FixedVector2 position);
  // y negated when player is the player of index referenceValue.
  [[nodiscard]] static lockstep::FixedVector2 InvertYForPlayer(lockstep::PlayerIndex player, int referenceValue,
                                                               lockstep::FixedVector2 position);
  // index clamped into 0 .. count - 1.
  [[nodiscard]] static int GetValidIndex(const lockstep::FrameList<lockstep::EntityHandle>& pathNodes, int index);
  // Authored (x, y) of the node at the clamped index.
  [[nodiscard]] static lockstep::FixedVector2 GetNodePosition(Frame& frame,
                                                              lockstep::ListPtr<lockstep::EntityHandle> pathNodes,
                                                              int index);
  // Node position plus an authored offset, then mirrored for player.
  [[nodiscard]] static lockstep::FixedVector2 GetNodePosition(Frame& frame, lockstep::PlayerIndex player,
                                                              lockstep::ListPtr<lockstep::EntityHandle> pathNodes,
                                                              int index, lockstep::FixedVector2 offset);
};

// Neighbours of a row-major tile index; false and 0 at the grid's edge.
struct GridUtils {
  static bool TryGetTileToLeft(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour);
  static bool TryGetTileToRight(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour);
  // Toward row 0 (greater authored y).
  static bool TryGetTileAbove(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour);
  static bool TryGetTileBelow(std::uint16_t index, std::uint8_t columnCount, std::uint8_t rowCount,
                              std::uint16_t& neighbour);
};

}  // namespace sim
