#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/lockstep/SessionInputRing.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {
namespace {

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

SessionMessage InputMessage(std::int32_t tick, std::int32_t player, std::vector<std::uint8_t> command,
                            std::optional<std::vector<std::uint8_t>> playerData = std::nullopt) {
  SessionMessage message;
  message.Tick = tick;
  message.Player = player;
  message.Commands = std::move(command);
  message.HasPlayerData = playerData.has_value();
  if (playerData) message.PlayerData = *playerData;
  return message;
}

// Player 0 is local, player 1 a peer's; each sends a command on some ticks and, on fewer, data.
std::vector<std::uint8_t> CommandOf(std::int32_t tick, std::int32_t player) {
  if (tick % (player == 0 ? 3 : 5) != 0) return {};
  return {static_cast<std::uint8_t>(tick), static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(tick >> 8)};
}
std::optional<std::vector<std::uint8_t>> DataOf(std::int32_t tick, std::int32_t player) {
  if (tick % (player == 0 ? 7 : 11) != 0) return std::nullopt;
  return std::vector<std::uint8_t>(static_cast<std::size_t>(tick % 9 + 1), static_cast<std::uint8_t>(player + 40));
}

void Store(InputRing& ring, std::int32_t tick, std::int32_t verifiedTick) {
  const auto data = DataOf(tick, 0);
  ring.StoreLocal(tick, verifiedTick, 0, CommandOf(tick, 0), data ? &*data : nullptr);
  SessionMessage message = InputMessage(tick, 1, CommandOf(tick, 1), DataOf(tick, 1));
  ASSERT_NE(ring.TakePeerInput(message, verifiedTick), PeerInput::Refused) << "tick " << tick;
}

// Both players' step inputs of a tick are the ones stored for it, and nothing of what a slot held
// for an earlier tick.
void ExpectInputsOf(InputRing& ring, const InputRing::TickInputs& inputs, std::int32_t tick) {
  ASSERT_TRUE(ring.AllKnown(inputs)) << "tick " << tick;
  const std::span<const PlayerTickInput> step = ring.StepInputs(inputs);
  ASSERT_EQ(step.size(), 2u);
  for (std::int32_t player = 0; player < 2; ++player) {
    const PlayerTickInput& input = step[static_cast<std::size_t>(player)];
    EXPECT_EQ(Bytes(input.Command), CommandOf(tick, player)) << "tick " << tick << ", player " << player;
    const auto data = DataOf(tick, player);
    ASSERT_EQ(input.PlayerData != nullptr, data.has_value()) << "tick " << tick << ", player " << player;
    if (data) {
      EXPECT_EQ(*input.PlayerData, *data) << "tick " << tick << ", player " << player;
    }
  }
}

// Over many wraps of the ring, a tick's slot is found with the tick's own inputs, none of the tick
// it held before, and the kept verified ticks behind the verified one stay held while every open
// tick ahead of it is filled.
TEST(InputRing, EachTickKeepsItsOwnInputsAcrossWrapsAndTheKeptTicksStayHeld) {
  constexpr std::int32_t Kept = 20;
  InputRing ring({true, false}, Kept);
  std::int32_t verified = 0;
  // The open ticks ahead are stored before they are verified, as a peer far ahead sends them.
  for (std::int32_t tick = 1; tick <= InputRing::OpenRingTicks; ++tick) Store(ring, tick, verified);
  for (; verified < 1500; ++verified) {
    const std::int32_t tick = verified + 1;
    const InputRing::TickInputs known = ring.Find(tick, verified, false);
    ExpectInputsOf(ring, known, tick);
    if (testing::Test::HasFailure()) return;
    // The tick is verified: the next open one can be stored.
    Store(ring, tick + InputRing::OpenRingTicks, tick);
    for (std::int32_t behind = std::max(tick - Kept + 1, 1); behind <= tick; ++behind) {
      ASSERT_TRUE(ring.Holds(behind)) << "tick " << behind << " at verified tick " << tick;
    }
    if (tick % 97 == 0) {
      for (std::int32_t behind = tick - Kept + 1; behind <= tick; ++behind) ExpectInputsOf(ring, ring.Held(behind), behind);
    }
  }
  EXPECT_TRUE(ring.Find(verified, verified, true).State == nullptr) << "a verified tick has no inputs to find";
}

// A peer's input for a tick past the ring's open ticks waits aside, whole, until the verified tick
// comes near enough for the ring to hold it.
TEST(InputRing, InputsPastTheOpenTicksWaitAsideUntilTheRingReachesThem) {
  InputRing ring({true, false}, 0);
  constexpr std::int32_t Far = InputRing::OpenRingTicks + 44;
  SessionMessage message = InputMessage(Far, 1, {5, 6}, std::vector<std::uint8_t>{9});
  ASSERT_EQ(ring.TakePeerInput(message, 0), PeerInput::Some);
  EXPECT_FALSE(ring.Holds(Far));
  // The tick whose slot it will take is stored and verified in the meantime.
  constexpr std::int32_t SameSlot = Far - InputRing::OpenRingTicks;
  ring.StoreLocal(SameSlot, 0, 0, std::vector<std::uint8_t>{1}, nullptr);
  SessionMessage other = InputMessage(SameSlot, 1, {});
  ASSERT_EQ(ring.TakePeerInput(other, 0), PeerInput::None);
  EXPECT_EQ(Bytes(ring.StepInputs(ring.Find(SameSlot, 0, false))[0].Command), std::vector<std::uint8_t>{1});
  ASSERT_NE(ring.Find(Far, 0, false).State, nullptr) << "the waiting input is found where it waits";
  EXPECT_FALSE(ring.AllKnown(ring.Find(Far, 0, false))) << "player 0's input is not closed yet";

  const InputRing::TickInputs reached = ring.Find(Far, SameSlot, true);
  EXPECT_TRUE(ring.Holds(Far));
  EXPECT_FALSE(reached.State[0].Known);
  ASSERT_TRUE(reached.State[1].Known);
  const std::span<const PlayerTickInput> step = ring.StepInputs(reached);
  EXPECT_EQ(Bytes(step[1].Command), (std::vector<std::uint8_t>{5, 6}));
  ASSERT_NE(step[1].PlayerData, nullptr);
  EXPECT_EQ(*step[1].PlayerData, std::vector<std::uint8_t>{9});
  SessionMessage again = InputMessage(Far, 1, {7});
  EXPECT_EQ(ring.TakePeerInput(again, SameSlot), PeerInput::Refused) << "moved into the ring, it is still known";
}

// Peer input the ring refuses is left out, and what it takes becomes known with its bytes, the
// message keeping the ring's buffers in exchange.
TEST(InputRing, PeerInputIsRefusedForLocalOrUnknownPlayersVerifiedTicksAndRepeats) {
  constexpr std::int32_t Verified = 10;
  // Player 2's input of tick 12 is known already (none).
  constexpr std::int32_t KnownTick = 12;
  struct Case {
    const char* Name;
    std::int32_t Player;
    std::int32_t Tick;
    std::vector<std::uint8_t> Command;
    std::optional<std::vector<std::uint8_t>> PlayerData;
    PeerInput Expected;
  };
  const Case cases[] = {
      {"the local player's", 0, 11, {1}, std::nullopt, PeerInput::Refused},
      {"a player below the first", -1, 11, {1}, std::nullopt, PeerInput::Refused},
      {"a player past the last", 3, 11, {1}, std::nullopt, PeerInput::Refused},
      {"the verified tick's", 1, Verified, {1}, std::nullopt, PeerInput::Refused},
      {"an older verified tick's", 1, 3, {1}, std::nullopt, PeerInput::Refused},
      {"a repeat of a known input", 2, KnownTick, {1}, std::nullopt, PeerInput::Refused},
      {"none", 1, 11, {}, std::nullopt, PeerInput::None},
      {"a command", 1, 11, {1, 2}, std::nullopt, PeerInput::Some},
      {"player data alone", 2, 13, {}, std::vector<std::uint8_t>{3}, PeerInput::Some},
      {"far ahead", 1, Verified + InputRing::OpenRingTicks + 1, {4}, std::nullopt, PeerInput::Some},
      {"as far ahead as a peer may be", 1, Verified + InputRing::MaxPeerLeadTicks, {4}, std::nullopt, PeerInput::Some},
      {"a tick past the farthest lead", 1, Verified + InputRing::MaxPeerLeadTicks + 1, {4}, std::nullopt,
       PeerInput::Refused},
      {"the last tick there is", 1, INT32_MAX, {4}, std::nullopt, PeerInput::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InputRing ring({true, false, false}, 0);
    SessionMessage first = InputMessage(KnownTick, 2, {});
    ASSERT_EQ(ring.TakePeerInput(first, Verified), PeerInput::None);
    SessionMessage message = InputMessage(c.Tick, c.Player, c.Command, c.PlayerData);
    EXPECT_EQ(ring.TakePeerInput(message, Verified), c.Expected);
    if (c.Player < 0 || c.Player >= 3 || c.Tick <= Verified) continue;
    const InputRing::TickInputs inputs = ring.Find(c.Tick, Verified, false);
    if (static_cast<std::int64_t>(c.Tick) - Verified > InputRing::MaxPeerLeadTicks) {
      EXPECT_EQ(inputs.State, nullptr) << "nothing is held for a tick a peer may not send yet";
      EXPECT_EQ(message.Commands, c.Command) << "a refused message keeps its bytes";
      continue;
    }
    ASSERT_NE(inputs.State, nullptr);
    const InputRing::InputState& state = inputs.State[c.Player];
    if (c.Expected == PeerInput::Refused) {
      EXPECT_EQ(state.Known, c.Tick == KnownTick);
      EXPECT_TRUE(state.IsEmpty()) << "a refused input leaves what was known";
      EXPECT_EQ(message.Commands, c.Command) << "a refused message keeps its bytes";
      continue;
    }
    EXPECT_TRUE(state.Known);
    const PlayerTickInput step = ring.StepInputs(inputs)[static_cast<std::size_t>(c.Player)];
    EXPECT_EQ(Bytes(step.Command), c.Command);
    ASSERT_EQ(step.PlayerData != nullptr, c.PlayerData.has_value());
    if (c.PlayerData) {
      EXPECT_EQ(*step.PlayerData, *c.PlayerData);
    }
    if (!c.Command.empty()) {
      EXPECT_TRUE(message.Commands.empty()) << "the message holds the ring's buffer in exchange";
    }
  }
}

}  // namespace
}  // namespace lockstep
