#pragma once

#include <cstdint>

namespace engine {

// The engine's random generator (xorshift128): the same seed gives the same draws on every
// platform. One per engine (Engine::GetRandom); a fresh one draws as if seeded with 0.
class Random {
 public:
  Random() { Seed(0); }
  explicit Random(int seed) { Seed(seed); }
  void Seed(int seed);
  // An integer in [min, max): max itself is never drawn; min when max <= min.
  [[nodiscard]] int Range(int min, int max);
  // A float in [min, max], both ends possible; the ends may come in either order.
  [[nodiscard]] float Range(float min, float max);
  // A float in [0, 1], both ends possible.
  [[nodiscard]] float Value();

 private:
  std::uint32_t Next();
  std::uint32_t state_[4] = {};
};

}  // namespace engine
