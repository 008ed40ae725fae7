/*
 * Times single fixed-point operations: multiply, divide, square root, sine and arctangent. Each
 * benchmark passes its operation as a lambda to RunBinary or RunUnary, which builds tables of
 * seeded random operands before the loop and walks them round and round.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/FixedPoint.h"

namespace {

using lockstep::FixedPoint;

// Operands cycle through a table larger than any branch predictor's memory, so a loop measures
// the operation and not one memorised input. Magnitudes stay board-sized (below 2^12 units).
constexpr std::size_t OperandCount = 4096;

// The same seed gives the same table, so runs are comparable.
std::vector<FixedPoint> Operands(std::uint64_t seed, bool positiveOnly) {
  std::mt19937_64 generator(seed);
  std::vector<FixedPoint> values(OperandCount);
  for (FixedPoint& v : values) {
    // The remainder is 0 to 2^28 - 1, and adding 1 makes it 1 to 2^28. No operand is zero, so the
    // divide benchmark has no zero divisor.
    auto raw = static_cast<std::int64_t>(generator() % (std::uint64_t{1} << 28)) + 1;
    if (!positiveOnly && (generator() & 1) != 0) raw = -raw;
    v = FixedPoint::FromRaw(raw);
  }
  return values;
}

template <typename Op>
void RunBinary(benchmark::State& state, Op op) {
  // Different seeds keep the two operands of a pair unrelated; with equal tables every division
  // would give 1.
  const std::vector<FixedPoint> a = Operands(1, false);
  const std::vector<FixedPoint> b = Operands(2, false);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i], b[i]));
    // Wraps from 4095 to 0. This step is timed along with the operation.
    i = (i + 1) % OperandCount;
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Op>
void RunUnary(benchmark::State& state, Op op, bool positiveOnly) {
  const std::vector<FixedPoint> a = Operands(3, positiveOnly);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i]));
    i = (i + 1) % OperandCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FixedPointMultiply(benchmark::State& state) { RunBinary(state, [](FixedPoint x, FixedPoint y) { return x * y; }); }
void BM_FixedPointDivide(benchmark::State& state) { RunBinary(state, [](FixedPoint x, FixedPoint y) { return x / y; }); }
// Takes positive operands only, as a negative number has no real square root.
void BM_FixedPointSqrt(benchmark::State& state) { RunUnary(state, [](FixedPoint x) { return lockstep::Sqrt(x); }, true); }
void BM_FixedPointSin(benchmark::State& state) { RunUnary(state, [](FixedPoint x) { return lockstep::Sin(x); }, false); }
void BM_FixedPointAtan2(benchmark::State& state) {
  RunBinary(state, [](FixedPoint y, FixedPoint x) { return lockstep::Atan2(y, x); });
}

BENCHMARK(BM_FixedPointMultiply);
BENCHMARK(BM_FixedPointDivide);
BENCHMARK(BM_FixedPointSqrt);
BENCHMARK(BM_FixedPointSin);
BENCHMARK(BM_FixedPointAtan2);

}  // namespace
