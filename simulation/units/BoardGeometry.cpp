/*
 * Converts positions between the authored board and each player's board by negating y, and finds
 * neighbouring tiles by index arithmetic. The functions keep no state; the node lookups read
 * positions from the frame's transforms.
 */
#include "simulation/units/BoardGeometry.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

using lockstep::FixedVector2;
using lockstep::PlayerIndex;

PlayerIndex PathsUtils::GetPathPlayer(FixedVector2 worldPosition) {
  // Raw values are whole numbers, so "below 1" means y <= 0, and the middle line itself belongs to
  // player 1.
  return worldPosition.Y.Raw < 1 ? PlayerIndex::FromIndex(1) : PlayerIndex::FromIndex(0);
}

FixedVector2 PathsUtils::ToPlayer0Position(FixedVector2 worldPosition) {
  return {worldPosition.X, -lockstep::Abs(worldPosition.Y)};
}

FixedVector2 PathsUtils::TransformPosition(PlayerIndex player, FixedVector2 position) {
  return player == PlayerIndex::FromIndex(0) ? FixedVector2{position.X, -position.Y} : position;
}

FixedVector2 PathsUtils::InvertYForPlayer(PlayerIndex player, int referenceValue, FixedVector2 position) {
  return player.Index() == referenceValue ? FixedVector2{position.X, -position.Y} : position;
}

int PathsUtils::GetValidIndex(const lockstep::FrameList<lockstep::EntityHandle>& pathNodes, int index) {
  // The list must hold at least one node, as an empty one has no index to clamp to.
  if (index < 0) return 0;
  const int count = pathNodes.Count();
  return index >= count ? count - 1 : index;
}

FixedVector2 PathsUtils::GetNodePosition(Frame& frame, lockstep::ListPtr<lockstep::EntityHandle> pathNodes,
                                         int index) {
  const auto nodes = frame.Heap().ResolveList(pathNodes);
  const auto& position = frame.Entities().Get<VeyTransform>(nodes[GetValidIndex(nodes, index)]).Position;
  return {position.X, position.Y};
}

FixedVector2 PathsUtils::GetNodePosition(Frame& frame, PlayerIndex player,
                                         lockstep::ListPtr<lockstep::EntityHandle> pathNodes, int index,
                                         FixedVector2 offset) {
  // The offset is added before mirroring, so it flips with the node: y -3 with offset -0.5 gives
  // 3.5 for player 0 and -3.5 for player 1.
  return TransformPosition(player, GetNodePosition(frame, pathNodes, index) + offset);
}

bool GridUtils::TryGetTileToLeft(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour) {
  neighbour = 0;
  // The zero test must come first, because the remainder would divide by zero.
  if (columnCount == 0 || index % columnCount == 0) return false;
  neighbour = static_cast<std::uint16_t>(index - 1);
  return true;
}

bool GridUtils::TryGetTileToRight(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour) {
  neighbour = 0;
  // With 4 columns, index 7 has remainder 3 and ends its row, while index 6 gives 7.
  if (columnCount == 0 || index % columnCount == columnCount - 1) return false;
  neighbour = static_cast<std::uint16_t>(index + 1);
  return true;
}

bool GridUtils::TryGetTileAbove(std::uint16_t index, std::uint8_t columnCount, std::uint16_t& neighbour) {
  neighbour = 0;
  if (index < columnCount) return false;
  neighbour = static_cast<std::uint16_t>(index - columnCount);
  return true;
}

bool GridUtils::TryGetTileBelow(std::uint16_t index, std::uint8_t columnCount, std::uint8_t rowCount,
                                std::uint16_t& neighbour) {
  neighbour = 0;
  // Expects an index inside the grid, since only the last row is refused: with 4 columns and 3
  // rows, 5 gives 9, and 9 lies in row 2 and fails.
  if (columnCount == 0 || index / columnCount == rowCount - 1) return false;
  neighbour = static_cast<std::uint16_t>(index + columnCount);
  return true;
}

}  // namespace sim
