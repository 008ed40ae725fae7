#pragma once

#include <cstddef>

#include "simulation/core/Frame.h"

namespace bench {

// The bytes of state a frame copy moves: entities and components, the heap, the globals.
[[nodiscard]] std::size_t FrameBytes(const sim::Frame& frame);

// Nanoseconds of one memcpy of `bytes`, measured in the same run as the figure beside it (the best
// of a few rounds: the machine's limit for that many bytes).
[[nodiscard]] double MemcpyNanoseconds(std::size_t bytes);

}  // namespace bench
