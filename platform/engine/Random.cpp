#include "platform/engine/Random.h"

namespace engine {

void Random::Seed(int seed) {
  // Each word from the one before by the Mersenne Twister's initialisation step, so nearby
  // seeds start far apart and no seed leaves the state all zero.
  state_[0] = static_cast<std::uint32_t>(seed);
  for (int i = 1; i < 4; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

std::uint32_t Random::Next() {
  std::uint32_t t = state_[0] ^ (state_[0] << 11);
  state_[0] = state_[1];
  state_[1] = state_[2];
  state_[2] = state_[3];
  state_[3] = state_[3] ^ (state_[3] >> 19) ^ t ^ (t >> 8);
  return state_[3];
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>((Next() * span) >> 32));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

float Random::Value() { return static_cast<float>(static_cast<double>(Next()) / 4294967295.0); }

}  // namespace engine
