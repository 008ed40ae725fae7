#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made by this process so far (the benchmark binary replaces operator new).
[[nodiscard]] std::uint64_t AllocationCount();

}  // namespace bench
