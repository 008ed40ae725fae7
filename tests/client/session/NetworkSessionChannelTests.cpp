#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/session/Network.h"
#include "client/session/NetworkSessionChannel.h"
#include "tests/client/session/SessionFixture.h"

namespace session_tests {
namespace {

// Notes the relay's answer to a session join and its refusals, beside the channel.
struct RelayAnswers final : realtime::ClientListener {
  bool joined = false;
  int errors = 0;
  void OnSessionJoined(std::int32_t, const realtime::Bytes&) override { joined = true; }
  void OnErrorInfo(realtime::ErrorCode, const std::string&) override { ++errors; }
};

// The relay refuses a slot's session messages until every slot has joined (or its wait is over)
// and drops a link that keeps sending them: what the first to join sends before the start waits
// in its channel and reaches the other once the session started.
TEST_F(SessionTest, TheChannelHoldsWhatItSendsUntilTheRelayStartedTheSession) {
  Peer& a = AddPeer("user-a");
  Peer& b = AddPeer("user-b");
  const auto rooms = PairInRelayRoom(a, b, sim::RuntimeConfig{});
  ASSERT_FALSE(HasFailure());

  RelayAnswers answers;
  a.network->Client()->AddCallbackTarget(&answers);
  Services::NetworkSessionChannel first(*a.network);
  ASSERT_TRUE(first.JoinSession());
  ASSERT_TRUE(Settle([&] { return answers.joined; }));
  ASSERT_TRUE(first.JoinedSlot().has_value()) << "the runner is built on the answer";
  lockstep::SessionMessage input;
  input.Tick = 1;
  input.Commands = {7};
  for (; input.Tick <= 20; ++input.Tick) first.SessionTransport().Send(input);
  for (int i = 0; i < 20; ++i) Drain();
  EXPECT_EQ(answers.errors, 0) << "nothing reached the relay before the start";

  Services::NetworkSessionChannel second(*b.network);
  ASSERT_TRUE(second.JoinSession());
  std::vector<lockstep::SessionMessage> arrived;
  ASSERT_TRUE(Settle([&] {
    second.SessionTransport().Receive(arrived);
    return arrived.size() >= 20;
  }));
  a.network->Client()->RemoveCallbackTarget(&answers);
  EXPECT_EQ(answers.errors, 0);
  EXPECT_NE(*first.JoinedSlot(), *second.JoinedSlot());
  for (std::size_t i = 0; i < arrived.size(); ++i) {
    EXPECT_EQ(arrived[i].Tick, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(arrived[i].Player, *first.JoinedSlot());
    EXPECT_EQ(arrived[i].Commands, std::vector<std::uint8_t>{7});
  }
}

}  // namespace
}  // namespace session_tests
