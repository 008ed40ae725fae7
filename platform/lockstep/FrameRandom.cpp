/*
 * Turns raw 64-bit outputs into bounded values, and serializes and hashes the two state words. The
 * ranged draws compute a span, let NextBelow pick an offset inside it and add that to min. Results
 * depend on call order, since each draw moves the shared state.
 */
#include "platform/lockstep/FrameRandom.h"

#include "platform/lockstep/BitStream.h"

namespace lockstep {

std::uint64_t FrameRandom::NextBelow(unsigned __int128 span) {
  // Both factors fit 128 bits: the output is below 2^64 and span at most 2^64. Output 2^63 with
  // span 10 gives 5.
  const unsigned __int128 product = static_cast<unsigned __int128>(NextU64()) * span;
  return static_cast<std::uint64_t>(product >> 64);
}

FixedPoint FrameRandom::Next01() { return FixedPoint::FromRaw(static_cast<std::int64_t>(NextBelow(FixedPoint::One + 1))); }

FixedPoint FrameRandom::Next(FixedPoint min, FixedPoint max) {
  if (max < min) {
    NextU64();
    return min;
  }
  // Offsets in unsigned arithmetic: max - min may exceed the signed range.
  const unsigned __int128 span =
      static_cast<unsigned __int128>(static_cast<std::uint64_t>(max.Raw) - static_cast<std::uint64_t>(min.Raw)) + 1;
  const std::uint64_t offset = NextBelow(span);
  // The unsigned sum wraps back into signed range: raw min -5 with offset 7 gives 2.
  return FixedPoint::FromRaw(static_cast<std::int64_t>(static_cast<std::uint64_t>(min.Raw) + offset));
}

std::int32_t FrameRandom::NextInclusive(std::int32_t min, std::int32_t max) {
  if (max < min) {
    NextU64();
    return min;
  }
  // Widened before subtracting, as the full int32 range has span 2^32, which 32 bits cannot hold.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  return static_cast<std::int32_t>(min + static_cast<std::int64_t>(NextBelow(span)));
}

std::int32_t FrameRandom::Next(std::int32_t min, std::int32_t maxExclusive) {
  if (maxExclusive <= min) {
    NextU64();
    return min;
  }
  // No + 1 here: bounds 3 and 6 give span 3, so results 3 to 5.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<std::int32_t>(min + static_cast<std::int64_t>(NextBelow(span)));
}

void FrameRandom::Serialize(BitStream& stream) {
  stream.Serialize(State0);
  stream.Serialize(State1);
}

std::int32_t FrameRandom::GetHashCode() const {
  std::uint32_t w = 0;
  for (const std::uint64_t word : {State0, State1}) {
    // Words 1 and 2 hash to 1, then 1 * 31 + 2 = 33.
    w = w * 31u + (static_cast<std::uint32_t>(word) ^ static_cast<std::uint32_t>(word >> 32));
  }
  return static_cast<std::int32_t>(w);
}

}  // namespace lockstep
