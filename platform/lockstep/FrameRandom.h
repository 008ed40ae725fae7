#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/lockstep/FixedPoint.h"

namespace lockstep {

class BitStream;

// The frame's deterministic generator: xoroshiro128** over two 64-bit words, seeded through
// splitmix64. The record is the whole state, so copying it forks the sequence: a helper that must
// not disturb the frame's generator draws on a copy.
//
// Every draw advances the state exactly once, whatever its bounds (degenerate bounds included), so
// the number of draws never depends on the values drawn. Bounded draws map one 64-bit output onto
// the span by the 128-bit multiply-shift floor(x × span / 2^64): each result has probability
// floor or ceil of 2^64 / span over 2^64, a relative bias below span / 2^64 (under 2^-47 for
// Next01, under 2^-32 for 32-bit spans).
//
// The all-zero state is the generator's only fixed point (it yields 0 for ever); FromSeed never
// produces it, and a zeroed record is meant to be seeded before use.
struct FrameRandom {
  std::uint64_t State0 = 0;
  std::uint64_t State1 = 0;

  // Both words are consecutive splitmix64 outputs of the seed; splitmix64 is a bijection of its
  // counter, so at most one of them is 0.
  [[nodiscard]] static constexpr FrameRandom FromSeed(std::uint64_t seed) {
    FrameRandom random;
    random.State0 = SplitMix64(seed);
    random.State1 = SplitMix64(seed);
    return random;
  }

  constexpr std::uint64_t NextU64() {
    const std::uint64_t s0 = State0;
    std::uint64_t s1 = State1;
    const std::uint64_t result = RotateLeft(s0 * 5, 7) * 9;
    s1 ^= s0;
    State0 = RotateLeft(s0, 24) ^ s1 ^ (s1 << 16);
    State1 = RotateLeft(s1, 37);
    return result;
  }

  // Raw 0 to 65536, both ends included.
  FixedPoint Next01();
  // [min, max], both ends included; min when max < min. Any span, up to the full 64-bit range.
  FixedPoint Next(FixedPoint min, FixedPoint max);
  // [min, max], both ends included; min when max < min.
  std::int32_t NextInclusive(std::int32_t min, std::int32_t max);
  // [min, maxExclusive); min when maxExclusive <= min.
  std::int32_t Next(std::int32_t min, std::int32_t maxExclusive);

  // The two words, State0 first, 64 bits each.
  void Serialize(BitStream& stream);
  // w = 0, then w = w × 31 + (low 32 XOR high 32 bits) for State0, then State1; wrapping in 32 bits.
  [[nodiscard]] std::int32_t GetHashCode() const;

 private:
  static constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static constexpr std::uint64_t SplitMix64(std::uint64_t& counter) {
    std::uint64_t z = (counter += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A draw in [0, span - 1] for span 1 to 2^64.
  std::uint64_t NextBelow(unsigned __int128 span);
};

static_assert(sizeof(FrameRandom) == 16);
static_assert(std::is_trivially_copyable_v<FrameRandom>);

}  // namespace lockstep
