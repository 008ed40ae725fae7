#include <gtest/gtest.h>

#include <string>

#include "client/backend/AppPreferences.h"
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

  peer.network->Connect("");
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
  Advance(1);
  EXPECT_EQ(peer.network->ClientGeneration(), generation);
  EXPECT_EQ(peer.CountLogged("Connecting to Realtime."), 1);

  Connect(peer, "other");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected() && peer.network->ClientGeneration() != generation; }));
  EXPECT_EQ(peer.network->Region(), "other");
  EXPECT_EQ(peer.CountLogged("Disconnecting from Realtime"), 1);
  EXPECT_EQ(peer.CountLogged("Connecting to Realtime."), 2);
}

TEST_F(NetworkTest, InvalidValuesAreLoggedAndNothingConnects) {
  Peer& peer = AddPeer("user-a");
  struct Case {
    std::string app, version, user, error;
  };
  for (const Case& c : {Case{"", "1", "u", "[Connect] Invalid appID !"}, Case{"battle-towers", "", "u", "[Connect] Invalid version !"},
                        Case{"battle-towers", "1", "", "[Connect] Invalid userID !"}}) {
    peer.network->Connect(c.app, c.version, "local", c.user);
    EXPECT_TRUE(peer.Logged(c.error)) << c.error;
  }
  Advance(3);
  EXPECT_EQ(peer.network->Client(), nullptr);
  EXPECT_TRUE(peer.network->UserID().empty());
}

TEST_F(NetworkTest, BestRegionIsLearnedOnceAndUsedWhenNoRegionIsAsked) {
  Peer& peer = AddPeer("user-a");
  peer.network->Connect("battle-towers", "1", "", "user-a");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->BestRegion(), "local");
  EXPECT_EQ(peer.network->AllRegions(), peer.network->Client()->SummaryToCache());
  peer.network->Disconnect();
  peer.network->Connect("battle-towers", "1", "", "user-a");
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
  peer.network->Client()->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
  ASSERT_TRUE(Settle([&] { return disconnected == 1; }));
  Advance(1.9);
  EXPECT_EQ(peer.network->ClientGeneration(), generation) << "no retry before 2 s";
  Advance(0.2);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_NE(peer.network->ClientGeneration(), generation);

  peer.network->Disconnect();
  const auto afterDisconnect = peer.network->ClientGeneration();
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
  const std::uint8_t call = peer.network->AckCallId();
  ASSERT_NE(call, 0);
  EXPECT_TRUE(realtime::SupportLogic::IsRunning(call));
  peer.network->Pause();
  EXPECT_EQ(peer.network->AckCallId(), call) << "paused twice: one call";
  Advance(1);
  EXPECT_TRUE(peer.network->IsConnected()) << "acknowledged while not pumped";
  peer.network->Unpause();
  EXPECT_FALSE(realtime::SupportLogic::IsRunning(call)) << "Unpause returns once the call has ended";
  EXPECT_EQ(peer.network->AckCallId(), 0);
  EXPECT_FALSE(peer.network->IsPaused());
}

// Run under the sanitizers: the acknowledgement call must not touch a disposed client.
TEST_F(NetworkTest, DisconnectOrDeinitializeDuringAPauseEndTheCallBeforeTheClientGoes) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  for (int round = 0; round < 20; ++round) {
    peer.network->Pause();
    const std::uint8_t call = peer.network->AckCallId();
    peer.network->Disconnect();
    EXPECT_FALSE(realtime::SupportLogic::IsRunning(call));
    EXPECT_EQ(peer.network->Client(), nullptr);
    peer.network->Unpause();
    Connect(peer);
    ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  }
  peer.network->Pause();
  const std::uint8_t call = peer.network->AckCallId();
  peer.network->Deinitialize();
  EXPECT_FALSE(realtime::SupportLogic::IsRunning(call));
  EXPECT_EQ(peer.network->Client(), nullptr);
}

TEST_F(NetworkTest, AHandlerThatDisconnectsInsideACallbackIsSafe) {
  Peer& peer = AddPeer("user-a");
  peer.network->OnConnected.Add([&] { peer.network->Disconnect(); });
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->UserID().empty(); }));
  Frame();
  EXPECT_EQ(peer.network->Client(), nullptr);
}

TEST_F(NetworkTest, AWarningThresholdHidesTheRoomLinesButNotTheDisconnect) {
  Peer& peer = AddPeer("user-a");
  peer.log.SetSeverity(ELogSeverity::Warning);
  Connect(peer);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  Connect(peer, "other");
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected() && peer.network->Region() == "other"; }));
  EXPECT_TRUE(peer.Logged("Disconnecting from Realtime"));
  EXPECT_FALSE(peer.Logged("OnConnected()")) << "callback lines are information";
}

class TcpOnlyNetworkTest : public SessionTest {
 protected:
  TcpOnlyNetworkTest() : SessionTest(false) {}
};

TEST_F(TcpOnlyNetworkTest, WithUdpOffTheClientConnectsOverTcpAfterTwoSeconds) {
  Peer& peer = AddPeer("user-a");
  Connect(peer);
  Advance(1.9);
  EXPECT_FALSE(peer.network->IsConnected());
  EXPECT_FALSE(peer.Logged("Protocol: TCP"));
  Advance(0.2);
  ASSERT_TRUE(Settle([&] { return peer.network->IsConnected(); }));
  EXPECT_EQ(peer.network->Client()->UsedProtocol(), realtime::Protocol::Tcp);
  EXPECT_TRUE(peer.Logged("Failed to connect to Realtime! AppID: battle-towers, Version: 1, Region: local, UserID: user-a, Protocol: UDP, State: "));
  EXPECT_TRUE(peer.Logged("Connected to Realtime. AppID: battle-towers, Version: 1, Region: local, UserID: user-a, Protocol: TCP, State: ConnectedToMaster"));
}

}  // namespace
}  // namespace session_tests
