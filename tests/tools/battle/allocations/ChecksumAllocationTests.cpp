// Heap allocations of a frame's checksum, whatever the frame holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/AllocationCounter.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"

namespace battle {
namespace {

// Players named with all the bytes a name holds (more than a short string keeps in place) and a
// heap holding a list and a freed block.
TEST(ChecksumAllocations, AChecksumOfAFrameWithLongPlayerNamesAllocatesNothing) {
  sim::SimulationContext context(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems());
  sim::Frame frame(context);
  for (std::int32_t player = 0; player < 2; ++player) {
    frame.GetPlayerData(player).PlayerName =
        sim::Utf8String24::FromString(std::string(sim::Utf8String24::MaxByteCount, static_cast<char>('a' + player)));
  }
  const lockstep::EntityHandle unit = frame.Entities().Create();
  auto& health = frame.Entities().AddOrGet<sim::Health>(unit);
  health.PendingDamages = frame.Heap().AllocateList<sim::HealthData>(2);
  frame.Heap().Free(frame.Heap().AllocateList<std::int32_t>(40));
  const std::uint64_t first = frame.Checksum();
  const auto before = bench::AllocationCount();
  const std::uint64_t again = frame.Checksum();
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace battle
