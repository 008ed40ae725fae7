#pragma once

#include <cstdint>

#include "platform/lockstep/PlayerIndex.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

// The players of the predicted frame (VeyBehaviour::Frame) as the match screens read them.
class PlayerManager {
 public:
  // The first Player component (entity order) of that player; none without a frame. Throws
  // std::runtime_error when the frame has no such Player: ask once the game has started.
  [[nodiscard]] static const sim::Player* GetPlayer(lockstep::PlayerIndex player);
  // Some Player component of the frame has that reference; false without a frame.
  [[nodiscard]] static bool ExistsPlayer(lockstep::PlayerIndex player);
};

// The client's player references (beside the simulation's sim::PlayerRefExtensions).
class PlayerRefExtensions {
 public:
  // Player 1 for player index 0, player 0 for any other index.
  [[nodiscard]] static lockstep::PlayerIndex Opponent(std::int32_t playerIndex) {
    return lockstep::PlayerIndex::FromIndex(playerIndex == 0 ? 1 : 0);
  }
};

}  // namespace client
