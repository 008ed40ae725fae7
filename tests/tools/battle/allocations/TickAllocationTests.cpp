// Heap allocations of warm ticks of the sample match, locally and as two peers whose link delays
// one player's commands (so the other peer rolls back). This binary links the benchmarks' counting
// operator new; no other test binary does.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench/AllocationCounter.h"
#include "tests/tools/battle/allocations/WarmTicks.h"
#include "simulation/core/Commands.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"

namespace battle {
namespace {

// Counting starts once the match is warm and stops well before it ends, so neither the set-up nor
// the run's closing summary is counted.
constexpr std::int32_t WarmTick = 900;
constexpr std::int32_t LastCountedTick = 4000;
constexpr std::int32_t BuyTick = 674;

// The sample with both players' barracks bought before the counted ticks (their soldiers block and
// fight in them), and player 1 sending an emote every half second: commands to decode, to carry
// over the link, and (on peer 0, which learns of them late) to roll back for.
MatchInputs BusyInputs() {
  Script script;
  auto add = [&](std::int32_t tick, std::int32_t player, const char* name, std::unique_ptr<lockstep::PlayerCommand> command) {
    script.Entries.push_back({tick, player, name, std::move(command), std::string("{\"command\":\"") + name + "\"}"});
  };
  for (std::int32_t player = 0; player < 2; ++player) add(1, player, "PlayerReady", std::make_unique<sim::PlayerReadyCommand>());
  const std::pair<std::int32_t, std::int32_t> holders[] = {{0, 9}, {1, 16}};
  for (const auto& [player, holder] : holders) {
    auto buy = std::make_unique<sim::BuyTowerCommand>();
    buy->Holder = lockstep::EntityHandle{holder, 1};
    buy->Tower = sim::AssetRefTowerSettings{sim::authoring::AssetIdOfName("towers/barrack")};
    add(BuyTick, player, "BuyTower", std::move(buy));
  }
  for (std::int32_t tick = 30; tick <= LastCountedTick + 600; tick += 30) {
    if (tick == BuyTick) continue;
    auto emote = std::make_unique<sim::UseEmoteCommand>();
    emote->EmoteIndex = static_cast<std::uint8_t>(tick / 30 % 8);
    add(tick, 1, "UseEmote", std::move(emote));
  }
  return MatchInputs(script);
}

using testing::WarmCount;
RunHook CountWarmTicks(std::string countedRun, WarmCount& count) {
  return testing::CountWarmTicks(std::move(countedRun), count, WarmTick, LastCountedTick);
}

class TickAllocations : public ::testing::Test {
 protected:
  // What a process makes once, at its first use (the search helpers' lists), is made by a whole
  // match played first, as a benchmark's first iteration does.
  static void SetUpTestSuite() { (void)PlayLocal(testing::Sample(), testing::Content(), BusyInputs(), 20000); }
};

// With every tick's checksum recorded and, as a client plays, without.
TEST_F(TickAllocations, AWarmLocalSessionAllocatesNothing) {
  for (const bool everyChecksum : {true, false}) {
    SCOPED_TRACE(everyChecksum ? "every checksum" : "no checksum per tick");
    WarmCount count;
    LocalOptions options;
    options.EveryChecksum = everyChecksum;
    options.Hook = CountWarmTicks("local", count);
    const LocalRun run = PlayLocal(testing::Sample(), testing::Content(), BusyInputs(), 20000, {}, options);
    ASSERT_GT(run.Ticks, LastCountedTick);
    ASSERT_TRUE(count.Counted);
    EXPECT_EQ(*count.Counted, 0u) << "allocations over ticks " << WarmTick << " to " << LastCountedTick;
  }
}

TEST_F(TickAllocations, WarmPeersAllocateNothingWhileOneRollsBack) {
  WarmCount count;
  PeerOptions options;
  options.Hook = CountWarmTicks("peer 0", count);
  const PeerRun run = PlayPeers(testing::Sample(), testing::Content(), BusyInputs(), LastCountedTick + 10, {}, false, options);
  ASSERT_GT(run.Rollbacks[0], 100) << "peer 0 learns of player 1's emotes late";
  ASSERT_TRUE(run.PeerMismatches.empty());
  ASSERT_TRUE(count.Counted);
  EXPECT_EQ(*count.Counted, 0u) << "allocations over ticks " << WarmTick << " to " << LastCountedTick;
}

}  // namespace
}  // namespace battle
