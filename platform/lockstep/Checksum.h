#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/lockstep/BitStream.h"

namespace lockstep {

// 64-bit checksum of a frame's serialised bytes (XXH3), the same on every machine.
[[nodiscard]] std::uint64_t Checksum64(std::span<const std::uint8_t> bytes);
// The same hash started from `seed`: pieces hashed in turn, each seeded by the hash before.
[[nodiscard]] std::uint64_t Checksum64(std::span<const std::uint8_t> bytes, std::uint64_t seed);

// A StreamChecksum's state, kept to continue from later: plain bytes, copied with whatever holds it.
struct ChecksumState {
  static constexpr std::size_t Bytes = 640;
  alignas(64) std::uint8_t State[Bytes];
};

// Checksum64 of bytes handed over piece by piece, for a streaming writer: equal to Checksum64 of
// the same bytes in one span. Reusable: Reset starts over. Not copyable.
class StreamChecksum final : public ByteSink {
 public:
  StreamChecksum();
  ~StreamChecksum() override;
  StreamChecksum(const StreamChecksum&) = delete;
  StreamChecksum& operator=(const StreamChecksum&) = delete;

  void Reset();
  void Consume(const std::uint8_t* bytes, std::size_t count) override;
  [[nodiscard]] std::uint64_t Digest() const;
  // The state after the bytes handed over so far, and back to it: the bytes that follow Load
  // continue what was handed over before Save.
  void Save(ChecksumState& saved) const;
  void Load(const ChecksumState& saved);
  // Digest of a saved state.
  [[nodiscard]] static std::uint64_t Digest(const ChecksumState& saved);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lockstep
