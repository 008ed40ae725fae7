/*
 * Computes XXH3 64-bit hashes, over one span or piece by piece through a heap state that can be
 * copied to raw bytes and resumed, so that a stream can go back to an earlier point.
 */
#include "platform/lockstep/Checksum.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__)
// The library picks the widest vector unit of the machine at run time; every unit gives the same
// hash.
#include <xxh_x86dispatch.h>
#endif

namespace lockstep {

std::uint64_t Checksum64(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::uint64_t Checksum64(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

struct StreamChecksum::State {
  XXH3_state_t Hash;
};

// The zeroed state from make_unique is not a valid start for XXH3, so the reset must run before
// the first Consume.
StreamChecksum::StreamChecksum() : state_(std::make_unique<State>()) { Reset(); }

StreamChecksum::~StreamChecksum() = default;

void StreamChecksum::Reset() { XXH3_64bits_reset(&state_->Hash); }

void StreamChecksum::Consume(const std::uint8_t* bytes, std::size_t count) {
  XXH3_64bits_update(&state_->Hash, bytes, count);
}

std::uint64_t StreamChecksum::Digest() const { return XXH3_64bits_digest(&state_->Hash); }

// Saving and loading cast the raw bytes to the library's state, so they need its size and
// alignment; a state that outgrows them stops the build here.
static_assert(sizeof(XXH3_state_t) <= ChecksumState::Bytes && alignof(XXH3_state_t) <= alignof(ChecksumState));

void StreamChecksum::Save(ChecksumState& saved) const {
  XXH3_copyState(reinterpret_cast<XXH3_state_t*>(saved.State), &state_->Hash);
}

void StreamChecksum::Load(const ChecksumState& saved) {
  XXH3_copyState(&state_->Hash, reinterpret_cast<const XXH3_state_t*>(saved.State));
}

std::uint64_t StreamChecksum::Digest(const ChecksumState& saved) {
  return XXH3_64bits_digest(reinterpret_cast<const XXH3_state_t*>(saved.State));
}

}  // namespace lockstep
