#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/lockstep/Transport.h"

namespace lockstep {
namespace {

// The message numbered `n`: its fields, and command bytes of a length that varies with n.
SessionMessage Numbered(std::int32_t n) {
  SessionMessage message;
  message.Type = n % 4 == 0 ? SessionMessage::Kind::Checksum : SessionMessage::Kind::Input;
  message.Tick = n;
  message.Player = n % 2;
  message.Commands.assign(static_cast<std::size_t>(n % 5 == 0 ? 100 : n % 3), static_cast<std::uint8_t>(n));
  message.HasPlayerData = n % 7 == 0;
  if (message.HasPlayerData) message.PlayerData = {1, 2, static_cast<std::uint8_t>(n)};
  message.Checksum = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(n);
  return message;
}

void ExpectSame(const SessionMessage& got, const SessionMessage& sent) {
  EXPECT_EQ(got.Type, sent.Type);
  EXPECT_EQ(got.Player, sent.Player);
  EXPECT_EQ(got.Commands, sent.Commands);
  EXPECT_EQ(got.HasPlayerData, sent.HasPlayerData);
  EXPECT_EQ(got.PlayerData, sent.PlayerData);
  EXPECT_EQ(got.Checksum, sent.Checksum);
}

// Each side sends a few messages between its receives, as a session step does. Every message
// arrives once and whole on the other side only, from delay to delay + jitter receives after it
// was sent (on the next one at the earliest), those of one receive in the order sent; a jitter
// makes later messages overtake earlier ones.
TEST(InProcessLink, DeliversEveryMessageOnceWithinItsDelayInTheOrderSent) {
  struct Case {
    std::int32_t Delay;
    std::int32_t Jitter;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{0, 4}, Case{3, 5}, Case{20, 2}}) {
    SCOPED_TRACE(testing::Message() << "delay " << c.Delay << ", jitter " << c.Jitter);
    InProcessLink link(c.Delay, c.Jitter, 17);
    constexpr std::int32_t Steps = 200;
    // By side: the receive before which each numbered message was sent, and when it came.
    std::map<std::int32_t, std::int32_t> sentAt[2];
    std::map<std::int32_t, std::int32_t> cameAt[2];
    std::vector<SessionMessage> arrived[2];
    bool overtaken = false;
    std::int32_t next = 1;
    for (std::int32_t step = 0; step < Steps + c.Delay + c.Jitter + 2; ++step) {
      for (int side = 0; side < 2; ++side) {
        for (std::int32_t i = 0; step < Steps && i <= (step + side) % 3; ++i) {
          link.Endpoint(side).Send(Numbered(next));
          sentAt[side][next++] = step;
        }
      }
      for (int side = 0; side < 2; ++side) {
        const std::size_t count = link.Endpoint(side).Receive(arrived[side]);
        ASSERT_LE(count, arrived[side].size());
        std::int32_t previous = 0;
        for (std::size_t i = 0; i < count; ++i) {
          const SessionMessage& message = arrived[side][i];
          const int from = 1 - side;
          ASSERT_TRUE(sentAt[from].count(message.Tick)) << "message " << message.Tick << " came from the wrong side";
          ASSERT_TRUE(cameAt[side].emplace(message.Tick, step).second) << "message " << message.Tick << " came twice";
          ExpectSame(message, Numbered(message.Tick));
          const std::int32_t lag = step - sentAt[from][message.Tick];
          EXPECT_GE(lag, std::max(c.Delay - 1, 0)) << "message " << message.Tick;
          EXPECT_LE(lag, std::max(c.Delay + c.Jitter - 1, 0)) << "message " << message.Tick;
          EXPECT_GT(message.Tick, previous) << "out of the order sent within one receive";
          previous = message.Tick;
          if (!cameAt[side].empty() && cameAt[side].rbegin()->first > message.Tick) overtaken = true;
        }
      }
    }
    for (int side = 0; side < 2; ++side) EXPECT_EQ(cameAt[side].size(), sentAt[1 - side].size()) << "side " << side;
    EXPECT_EQ(overtaken, c.Jitter > 0);
  }
}

}  // namespace
}  // namespace lockstep
