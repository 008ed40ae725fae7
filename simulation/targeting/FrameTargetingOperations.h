#pragma once

// The targeting layer's look-ups and operations on a frame.

#include "platform/lockstep/EntityHandle.h"

namespace sim {

class Frame;
struct PathManager;

namespace targeting {

// The board's paths; null before the path manager is set up.
[[nodiscard]] PathManager* PathManagerOf(Frame& frame);
[[nodiscard]] const PathManager* PathManagerOf(const Frame& frame);
// The entity changes sides (player 0 and 1 swap; another owner stays), its Target with it.
void ChangeAlliance(Frame& frame, lockstep::EntityHandle entity);

}  // namespace targeting

}  // namespace sim
