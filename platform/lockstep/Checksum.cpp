#include "platform/lockstep/Checksum.h"

#include <xxhash.h>

namespace lockstep {

std::uint64_t Checksum64(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace lockstep
