/*
 * Checks a peer's connection service: connecting, choosing a region, falling back from UDP to TCP,
 * retrying a lost link, pausing, and the session channel made from its client. ClientGeneration
 * tells the tests whether the service kept its client or made a new one, and Client() is null once
 * Disconnect has returned. Several tests look just before and just after the service's two-second
 * periods, so their Advance values belong together. The session join test first brings two peers
 * into one started room, because the channel answers after both have joined.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/AppPreferences.h"
#include "client/session/Match.h"
#include "client/session/MatchRequest.h"
#include "client/session/Matchmaking.h"
#include "platform/realtime/RealtimeClient.h"
#include "tests/client/session/SessionFixture.h"

namespace session_tests {
namespace {

using Services::ELogGroup;
using Services::ELogSeverity;

class NetworkTest : public SessionTest {};

TEST_F(NetworkTest, ConnectsWithTheStoredUserIdAndTheSettingsAndRaisesItsEvents) {
  Peer& peer = AddPeer("unused");
  int connected = 0, reconnected = 0, disconnected = 0;
  peer.network->OnConnected.Add([&] { ++connected; });
  peer.network->OnReconnected.Add([&] { ++reconnected; });
  peer.network->OnDisconnected.Add([&] { ++disconnected; });

  // Connects without naming a user, so the service takes the id stored in the preferences and not
  // the "unused" one given to the peer.
  peer.network->Connect("");
  // Also waits for the connecting routine to end, since the event counts and the log line are read
  // straight afterwards.
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnectedToMasterServer() && !peer.network->IsConnecting(); }));
  const std::string userID = backend::AppPreferences::GetString("UserID");
  EXPECT_EQ(userID.size(), 36u);
  EXPECT_EQ(userID, peer.network->UserID());
  EXPECT_EQ(peer.network->AppID(), realtime::RealtimeSettings::Default().AppId);
  EXPECT_EQ(peer.network->Region(), realtime::RealtimeSettings::Default().FixedRegion) << "no region: the settings' fixed one";
  EXPECT_EQ(peer.network->Client()->UsedProtocol(), realtime::Protocol::Udp);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(reconnected, 1) << "the first arrival on the master server";
  EXPECT_TRUE(peer.Logged("Connected to Realtime. AppID: battle-towers"));

  // The same id on the next connection.
  peer.network->Disconnect();
  // No frame runs between the call and this check: Disconnect drops the client before it returns.
  EXPECT_EQ(peer.network->Client(), nullptr);
  peer.network->Connect("");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->UserID(), userID);
}

TEST_F(NetworkTest, ConnectAgainWithTheSameValuesKeepsTheClientAnotherRegionReconnects) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  const auto generation = peer.network->ClientGeneration();
  Connect(peer);
  // Leaves time for an unwanted reconnect to show before the generation is compared.
  Advance(1);
  EXPECT_EQ(peer.network->ClientGeneration(), generation);
  EXPECT_EQ(peer.CountLogged("Connecting to Realtime."), 1);

  Connect(peer, "other");
  // IsConnected could still be true through the old client, so the wait also asks for a new
  // generation.
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected() && peer.network->ClientGeneration() != generation; }));
  EXPECT_EQ(peer.network->Region(), "other");
  EXPECT_EQ(peer.CountLogged("Disconnecting from Realtime"), 1);
  // Three Connect calls give two connecting lines, because the second call repeated the first
  // one's values and did nothing.
  EXPECT_EQ(peer.CountLogged("Connecting to Realtime."), 2);
}

TEST_F(NetworkTest, InvalidValuesAreLoggedAndNothingConnects) {
  Peer& peer = AddPeer("user-a");
  struct Case {
    std::string app, version, user, error;
  };
  // Each case leaves exactly one value empty, so the logged error can be tied to that value.
  for (const Case& c : {Case{"", "1", "u", "[Connect] Invalid appID !"}, Case{"battle-towers", "", "u", "[Connect] Invalid version !"},
                        Case{"battle-towers", "1", "", "[Connect] Invalid userID !"}}) {
    peer.network->Connect(c.app, c.version, "local", c.user);
    EXPECT_TRUE(peer.Logged(c.error)) << c.error;
  }
  // Longer than the two-second retry period, so a service that had kept the refused values would
  // have tried to connect by now.
  Advance(3);
  EXPECT_EQ(peer.network->Client(), nullptr);
  EXPECT_TRUE(peer.network->UserID().empty());
}

TEST_F(NetworkTest, BestRegionIsLearnedOnceAndUsedWhenNoRegionIsAsked) {
  Peer& peer = AddPeer("user-a");
  // The empty region makes the service find the best one, which here is the server's "local".
  peer.network->Connect("battle-towers", "1", "", "user-a");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->BestRegion(), "local");
  EXPECT_EQ(peer.network->AllRegions(), peer.network->Client()->SummaryToCache());
  peer.network->Disconnect();
  peer.network->Connect("battle-towers", "1", "", "user-a");
  // Read directly after Connect, with no wait: the best region is already known, so no new probe
  // has to finish first.
  EXPECT_EQ(peer.network->Region(), "local");
  peer.network->Connect("battle-towers", "1", "elsewhere", "user-a");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->BestRegion(), "local") << "kept for the life of the service";
}

TEST_F(NetworkTest, LostLinkIsReconnectedAfterTwoSecondsAndDisconnectStopsForGood) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  const auto generation = peer.network->ClientGeneration();
  int disconnected = 0;
  peer.network->OnDisconnected.Add([&] { ++disconnected; });
  // Called on the client and not on the service, so to the service this is a lost link it has to
  // restore. The service's own Disconnect, further down, ends the retries.
  peer.network->Client()->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
  ASSERT_TRUE(Settle([&] { return disconnected == 1; }));
  Advance(1.9);
  EXPECT_EQ(peer.network->ClientGeneration(), generation) << "no retry before 2 s";
  // 1.9 s and 0.2 s make 2.1 s, just past the retry time.
  Advance(0.2);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_NE(peer.network->ClientGeneration(), generation);

  peer.network->Disconnect();
  // Taken after Disconnect, so the comparison covers the idle time alone.
  const auto afterDisconnect = peer.network->ClientGeneration();
  // Six seconds span three retry periods, enough for a retry that had not been stopped to show.
  Advance(6);
  EXPECT_EQ(peer.network->Client(), nullptr);
  EXPECT_EQ(peer.network->ClientGeneration(), afterDisconnect) << "idle: the tick never reconnects";
}

TEST_F(NetworkTest, WithoutAServerTheRoutineFailsOverBothProtocolsAndIsRetriedEveryTwoSeconds) {
  Peer& peer = AddPeer("user-a");
  server->Stop();
  Connect(peer);
  Advance(4.1);  // UDP 2 s, TCP (refused at once or after 2 s)
  Advance(2.5);  // then 2 s without a connection
  // In the slower case UDP takes 2 s, TCP 2 s and the pause 2 s, so the second routine begins
  // after about 6 s, within the 6.6 s advanced.
  EXPECT_GE(peer.CountLogged("Protocol: UDP"), 2) << "a second routine";
  EXPECT_TRUE(peer.Logged("Failed to connect to Realtime!"));
  EXPECT_GE(peer.CountLogged("Connecting to Realtime. AppID: battle-towers, Version: 1, Region: local, UserID: user-a, Protocol: TCP"), 1);
  EXPECT_FALSE(peer.network->IsConnected());
}

TEST_F(NetworkTest, PauseStartsOneAcknowledgementCallThatUnpauseEnds) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  peer.network->Pause();
  // An id of 0 means that no call is running, as the check after Unpause shows.
  const std::uint8_t call = peer.network->AckCallId();
  ASSERT_NE(call, 0);
  EXPECT_TRUE(realtime::SupportLogic::IsRunning(call));
  peer.network->Pause();
  // A second call would replace the stored id, and Unpause could then end just one of the two.
  EXPECT_EQ(peer.network->AckCallId(), call) << "paused twice: one call";
  Advance(1);
  EXPECT_TRUE(peer.network->IsConnected()) << "acknowledged while not pumped";
  peer.network->Unpause();
  // Checked without advancing time, so a call that ended a little later would fail here.
  EXPECT_FALSE(realtime::SupportLogic::IsRunning(call)) << "Unpause returns once the call has ended";
  EXPECT_EQ(peer.network->AckCallId(), 0);
  EXPECT_FALSE(peer.network->IsPaused());
}

// Run under the sanitizers: the acknowledgement call must not touch a disposed client.
TEST_F(NetworkTest, DisconnectOrDeinitializeDuringAPauseEndTheCallBeforeTheClientGoes) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  // The moment at which Disconnect meets the acknowledgement call can differ from run to run, so
  // the sequence is repeated to cover more of these timings.
  for (int round = 0; round < 20; ++round) {
    peer.network->Pause();
    const std::uint8_t call = peer.network->AckCallId();
    peer.network->Disconnect();
    EXPECT_FALSE(realtime::SupportLogic::IsRunning(call));
    EXPECT_EQ(peer.network->Client(), nullptr);
    // Disconnect has already ended the call; this takes the service out of its pause so that the
    // next round starts from the same state.
    peer.network->Unpause();
    Connect(peer);
    ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  }
  peer.network->Pause();
  const std::uint8_t call = peer.network->AckCallId();
  // Deinitialize is called during a pause and without Disconnect before it, so it has to end the
  // call by itself.
  peer.network->Deinitialize();
  EXPECT_FALSE(realtime::SupportLogic::IsRunning(call));
  EXPECT_EQ(peer.network->Client(), nullptr);
}

TEST_F(NetworkTest, AHandlerThatDisconnectsInsideACallbackIsSafe) {
  Peer& peer = AddPeer("user-a");
  // The handler drops the client while the service is still raising an event about it, so the
  // service must not go on using that client after the handler returns.
  peer.network->OnConnected.Add([&] { peer.network->Disconnect(); });
  Connect(peer);
  // Waiting for IsConnected could miss its moment, since the handler ends the connection as soon
  // as it is announced; the wait looks for the cleared user id instead.
  ASSERT_TRUE(Settle([&] { return peer.network->UserID().empty(); }));
  // One more frame shows that the service can still be updated after the drop.
  Frame();
  EXPECT_EQ(peer.network->Client(), nullptr);
}

TEST_F(NetworkTest, AWarningThresholdHidesTheRoomLinesButNotTheDisconnect) {
  Peer& peer = AddPeer("user-a");
  peer.log.SetSeverity(ELogSeverity::Warning);
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  // Changing the region forces a disconnect, which produces the line that has to pass the Warning
  // threshold.
  Connect(peer, "other");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected() && peer.network->Region() == "other"; }));
  EXPECT_TRUE(peer.Logged("Disconnecting from Realtime"));
  EXPECT_FALSE(peer.Logged("OnConnected()")) << "callback lines are information";
}

class TcpOnlyNetworkTest : public SessionTest {
 protected:
  // Passing false starts the fixture with UDP off, so these peers can reach the server over TCP
  // alone.
  TcpOnlyNetworkTest() : SessionTest(false) {}
};

TEST_F(TcpOnlyNetworkTest, WithUdpOffTheClientConnectsOverTcpAfterTwoSeconds) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  // The UDP attempt lasts 2 s. At 1.9 s it is still running and TCP has not been tried; 0.2 s
  // later the service has moved on.
  Advance(1.9);
  EXPECT_FALSE(peer.network->IsConnected());
  EXPECT_FALSE(peer.Logged("Protocol: TCP"));
  Advance(0.2);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->Client()->UsedProtocol(), realtime::Protocol::Tcp);
  // The expected text stops after "State: ", so it does not fix the state in which the UDP attempt
  // ended.
  EXPECT_TRUE(peer.Logged("Failed to connect to Realtime! AppID: battle-towers, Version: 1, Region: local, UserID: user-a, Protocol: UDP, State: "));
  EXPECT_TRUE(peer.Logged("Connected to Realtime. AppID: battle-towers, Version: 1, Region: local, UserID: user-a, Protocol: TCP, State: ConnectedToMaster"));
}

// Notes the relay's answer to a session join, beside the channel.
struct JoinAnswer final : realtime::ClientListener {
  bool joined = false;
  void OnSessionJoined(std::int32_t, const realtime::Bytes&) override { joined = true; }
};

// Sets no room properties and no filter, so the second peer's random join can land in the room
// that the first one created.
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
  // The peers enter one after the other: a is in its room before b looks for one. If both asked at
  // once, each could create a room of its own and neither would fill.
  for (std::size_t i = 0; i < 2; ++i) {
    Connect(*players[i]);
    ASSERT_TRUE(Settle([&] { return players[i]->network->IsConnectedToMasterServer(); }));
    rooms[i] = players[i]->matchmaking->Run(RoomRequest());
    ASSERT_TRUE(Settle([&] { return rooms[i]->IsInRoom(); }));
  }
  ASSERT_TRUE(Settle([&] { return rooms[0]->HasStarted && rooms[1]->HasStarted; }));

  JoinAnswer answer;
  // Listens on the client directly to see the relay's answer at the moment the channel still holds
  // it back.
  a.network->Client()->AddCallbackTarget(&answer);
  const auto first = a.network->MakeSessionChannel();
  ASSERT_TRUE(first->JoinSession());
  ASSERT_TRUE(Settle([&] { return answer.joined; }));
  // The client was given the address of a local object, so the listener is taken off as soon as it
  // has served.
  a.network->Client()->RemoveCallbackTarget(&answer);
  // Just one of the two slots has joined here, so the session cannot have started yet.
  EXPECT_FALSE(first->JoinedSlot().has_value()) << "joined, but the session has not started";
  EXPECT_EQ(first->JoinedConfig(), nullptr);

  const auto second = b.network->MakeSessionChannel();
  ASSERT_TRUE(second->JoinSession());
  // The second join completes the session, and that also releases the answer the first channel was
  // waiting for.
  ASSERT_TRUE(Settle([&] { return first->JoinedSlot().has_value() && second->JoinedSlot().has_value(); }));
  EXPECT_NE(*first->JoinedSlot(), *second->JoinedSlot());
  ASSERT_NE(first->JoinedConfig(), nullptr);
  // Compares the contents: both slots must run from the same session configuration.
  EXPECT_EQ(*first->JoinedConfig(), *second->JoinedConfig());
}

// The session channel holds while the service keeps its client: once the client is dropped it is
// never touched again, by the channel's use or by its end.
TEST_F(SessionTest, TheSessionChannelLetsGoOfAClientTheNetworkDropped) {
  Peer& a = AddPeer("user-a");
  EXPECT_EQ(a.network->MakeSessionChannel(), nullptr) << "no client yet";
  Connect(a);
  ASSERT_TRUE(Settle([&] { return a.network->IsConnectedToMasterServer(); }));
  const auto channel = a.network->MakeSessionChannel();
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->LinkedClient(), a.network->Client());
  EXPECT_EQ(channel->UserId(), "user-a");
  // The channel is kept beyond its client on purpose, and what follows uses it in that state.
  a.network->Disconnect();
  EXPECT_EQ(channel->LinkedClient(), nullptr);
  lockstep::SessionMessage message;
  // With no client left, sending is a call without effect, receiving reports 0 messages and
  // joining returns false; a caller needs no check of its own before these calls.
  channel->SessionTransport().Send(message);
  std::vector<lockstep::SessionMessage> arrived;
  EXPECT_EQ(channel->SessionTransport().Receive(arrived), 0u);
  EXPECT_FALSE(channel->JoinSession());
}

}  // namespace
}  // namespace session_tests
