#pragma once

// The targeting layer's look-ups on a frame.

namespace sim {

class Frame;
struct PathManager;

namespace targeting {

// The board's paths; null before the path manager is set up.
[[nodiscard]] PathManager* PathManagerOf(Frame& frame);
[[nodiscard]] const PathManager* PathManagerOf(const Frame& frame);

}  // namespace targeting

}  // namespace sim
