#pragma once

#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/lockstep/FixedVector.h"

namespace client {

// Simulation positions as the board shows them. The board is authored with player 0's half in
// negative y; each client shows its own half at the bottom, so for local player 1 every y is
// mirrored. Only this class knows it: whatever places something on screen goes through it.
class EntityUtils {
 public:
  // Entities::LocalPlayer: 0 or 1, -1 before the match sets it.
  [[nodiscard]] static std::int32_t LocalPlayer();
  [[nodiscard]] static bool HasToFlip() { return LocalPlayer() == 1; }

  // (x, y', y'), y' = -y for local player 1, else y: the depth follows the height on screen,
  // whatever p.z was.
  [[nodiscard]] static engine::Vector3 ToClientPosition(engine::Vector3 p);
  // The same formula, its own inverse in x and y: a touched board point in simulation space.
  [[nodiscard]] static engine::Vector3 FromClientPosition(engine::Vector3 p) { return ToClientPosition(p); }
  // (x, -y, z) for local player 1, else d.
  [[nodiscard]] static engine::Vector3 ToClientDirection(engine::Vector3 d);
  // (x, -y, z) whatever the local player.
  [[nodiscard]] static engine::Vector3 FlipSide(engine::Vector3 p) { return {p.x, -p.y, p.z}; }
  // In the local player's half as drawn: y < 0 for player 0, y >= 0 for player 1; false before
  // the local player is known.
  [[nodiscard]] static bool IsOnLocalPlayerSide(engine::Vector3 p);

  // Simulation vectors in floats, before any of the above.
  [[nodiscard]] static engine::Vector3 ToVector3(const lockstep::FixedVector3& v) {
    return {v.X.ToFloat(), v.Y.ToFloat(), v.Z.ToFloat()};
  }
  [[nodiscard]] static engine::Vector3 ToVector3(lockstep::FixedVector2 v) { return {v.X.ToFloat(), v.Y.ToFloat(), 0}; }
};

}  // namespace client
