#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "client/session/Match.h"
#include "client/session/MatchRequest.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/session/NetworkSessionChannel.h"
#include "tests/client/session/SessionFixture.h"

namespace session_tests {
namespace {

// Notes the relay's answer to a session join, beside the channel.
struct JoinAnswer final : realtime::ClientListener {
  bool joined = false;
  void OnSessionJoined(std::int32_t, const realtime::Bytes&) override { joined = true; }
};

std::shared_ptr<Services::MatchRequest> RoomRequest() {
  auto request = std::make_shared<Services::MatchRequest>();
  request->Type = Services::EMatchRequestType::JoinOrCreateRandom;
  request->ExpectedPlayers = 2;
  request->Plugin = "LockstepRelay";
  request->TypedLobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
  request->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
  return request;
}

// The relay refuses a slot's session messages until every slot has joined (or its wait is over)
// and drops a link that keeps sending them: the channel gives its answer only once the session
// started, so a runner is not built, and does not send, before then.
TEST_F(SessionTest, TheChannelAnswersTheJoinOnceTheRelayStartedTheSession) {
  Peer& a = AddPeer("user-a");
  Peer& b = AddPeer("user-b");
  std::array<Peer*, 2> players{&a, &b};
  std::array<std::shared_ptr<Services::Match>, 2> rooms;
  for (std::size_t i = 0; i < 2; ++i) {
    Connect(*players[i]);
    ASSERT_TRUE(Settle([&] { return players[i]->network->IsConnectedToMasterServer(); }));
    rooms[i] = players[i]->matchmaking->Run(RoomRequest());
    ASSERT_TRUE(Settle([&] { return rooms[i]->IsInRoom(); }));
  }
  ASSERT_TRUE(Settle([&] { return rooms[0]->HasStarted && rooms[1]->HasStarted; }));

  JoinAnswer answer;
  a.network->Client()->AddCallbackTarget(&answer);
  Services::NetworkSessionChannel first(*a.network);
  ASSERT_TRUE(first.JoinSession());
  ASSERT_TRUE(Settle([&] { return answer.joined; }));
  a.network->Client()->RemoveCallbackTarget(&answer);
  EXPECT_FALSE(first.JoinedSlot().has_value()) << "joined, but the session has not started";
  EXPECT_EQ(first.JoinedConfig(), nullptr);

  Services::NetworkSessionChannel second(*b.network);
  ASSERT_TRUE(second.JoinSession());
  ASSERT_TRUE(Settle([&] { return first.JoinedSlot().has_value() && second.JoinedSlot().has_value(); }));
  EXPECT_NE(*first.JoinedSlot(), *second.JoinedSlot());
  ASSERT_NE(first.JoinedConfig(), nullptr);
  EXPECT_EQ(*first.JoinedConfig(), *second.JoinedConfig());
}

}  // namespace
}  // namespace session_tests
