#pragma once

#include "platform/engine/Math.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

// Where a power card may be cast, on the predicted frame (VeyBehaviour::Frame).
class PathClientManager {
 public:
  // On a path tile (when the board has a grid) and on an allowed side of the start of the first
  // path: below its first node's y for LocalPlayer, above minus that y for Enemy, either for
  // both. False without a frame, paths, a first path or its nodes, and for no side.
  [[nodiscard]] static bool IsValidPosition(sim::TargetPlayerSide sides, engine::Vector3 clientPosition);
};

}  // namespace client
