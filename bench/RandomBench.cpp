/*
 * Times four ways of drawing from FrameRandom: a raw 64-bit number, Next01, an inclusive integer
 * range and a fixed-point range.
 */
#include <benchmark/benchmark.h>

#include "platform/lockstep/FrameRandom.h"

namespace {

using lockstep::FixedPoint;
using lockstep::FrameRandom;

void BM_FrameRandomNextU64(benchmark::State& state) {
  // A fixed seed gives every run the same sequence of draws.
  FrameRandom random = FrameRandom::FromSeed(1);
  for (auto _ : state) benchmark::DoNotOptimize(random.NextU64());
}
BENCHMARK(BM_FrameRandomNextU64);

void BM_FrameRandomNext01(benchmark::State& state) {
  FrameRandom random = FrameRandom::FromSeed(1);
  for (auto _ : state) benchmark::DoNotOptimize(random.Next01());
}
BENCHMARK(BM_FrameRandomNext01);

void BM_FrameRandomNextInclusive(benchmark::State& state) {
  FrameRandom random = FrameRandom::FromSeed(1);
  // Both ends can be drawn, so the range holds 2001 values.
  for (auto _ : state) benchmark::DoNotOptimize(random.NextInclusive(-1000, 1000));
}
BENCHMARK(BM_FrameRandomNextInclusive);

void BM_FrameRandomNextFixed(benchmark::State& state) {
  FrameRandom random = FrameRandom::FromSeed(1);
  // The bounds are converted before the loop, so only the draw is timed.
  const FixedPoint min = FixedPoint::FromInt(-3);
  const FixedPoint max = FixedPoint::FromInt(5);
  for (auto _ : state) benchmark::DoNotOptimize(random.Next(min, max));
}
BENCHMARK(BM_FrameRandomNextFixed);

}  // namespace
