/*
 * Runs real clients against a room server in the same process, over loopback UDP or TCP, and
 * follows a match from connecting to a finished lockstep run. Serve starts the server and must
 * come before any connection, because it fills in the port. Meet then brings two peers through
 * matchmaking, the start of the match and the session join, and most room tests begin from there.
 * Clients progress when they are pumped, so the tests wait through PumpUntil with a condition
 * rather than by sleeping. The last tests cover background calls, address parsing and the server
 * as a separate process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/lockstep/Session.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RoomSessionNetwork.h"
#include "platform/realtime/SessionTransport.h"
#include "platform/realtime/Wire.h"
#include "services/rooms/RoomServer.h"

namespace realtime {
namespace {

// What a client's callbacks reported.
struct Recorder : ClientListener {
  int Connected = 0, Master = 0, Joined = 0, Created = 0, Left = 0, RandomFailed = 0, Refused = 0, Errors = 0;
  std::vector<DisconnectCause> Disconnects;
  std::vector<Properties> RoomUpdates;
  // Starts at a value that is none of the slots the tests expect, so a check for slot 0 cannot
  // pass before the callback has come.
  std::int32_t Slot = -9;
  Bytes Config;
  int SessionStarted = 0;
  std::vector<ErrorCode> RefusedCodes;
  void OnConnected() override { ++Connected; }
  void OnConnectedToMaster() override { ++Master; }
  void OnDisconnected(DisconnectCause cause) override { Disconnects.push_back(cause); }
  void OnCreatedRoom() override { ++Created; }
  void OnJoinedRoom() override { ++Joined; }
  void OnLeftRoom() override { ++Left; }
  void OnJoinRandomFailed(ErrorCode, const std::string&) override { ++RandomFailed; }
  void OnRoomPropertiesUpdate(const Properties& changed) override { RoomUpdates.push_back(changed); }
  void OnPropertiesRefused(ErrorCode code, const std::string&) override {
    ++Refused;
    RefusedCodes.push_back(code);
  }
  void OnErrorInfo(ErrorCode, const std::string&) override { ++Errors; }
  void OnSessionJoined(std::int32_t slot, const Bytes& config) override {
    Slot = slot;
    Config = config;
  }
  void OnSessionStarted(std::int32_t) override { ++SessionStarted; }
};

// A client together with the listener that records its events. The client is given the address of
// Events, so a Peer has to stay where it was built; the tests keep them as locals and pass
// pointers.
struct Peer {
  explicit Peer(const std::string& user, Protocol protocol = Protocol::Udp) : Client(protocol) {
    Client.AuthValues.UserId = user;
    Client.AddCallbackTarget(&Events);
  }
  // The type is written with its namespace because the member has the same name.
  realtime::Client Client;
  Recorder Events;
};

class RealtimeTest : public testing::Test {
 protected:
  // Starts the server on a port the system picks and keeps it for Settings. The delays are in
  // milliseconds, and maxQueued limits the bytes that may wait for one client.
  void Serve(bool udp = true, std::int32_t delay = 0, std::int32_t jitter = 0, std::size_t maxQueued = 4 * 1024 * 1024) {
    rooms::ServerOptions options;
    options.Udp = udp;
    options.MaxQueuedBytes = maxQueued;
    options.Rooms.RelayDelayMs = delay;
    options.Rooms.RelayJitterMs = jitter;
    options.Rooms.Seed = 11;
    // The server takes the same application id and version as the clients' default settings; with
    // a different version a client is turned away at connect.
    options.Rooms.AppId = RealtimeSettings::Default().AppId;
    options.Rooms.AppVersion = RealtimeSettings::Default().AppVersion;
    server = std::make_unique<rooms::RoomServer>(options);
    port = server->StartThread(0);
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    if (server) server->Stop();
  }
  AppSettings Settings(Protocol protocol = Protocol::Udp) {
    AppSettings settings = MakeAppSettings(RealtimeSettings::Default(), "127.0.0.1:" + std::to_string(port));
    settings.Protocol = protocol;
    return settings;
  }
  // Pumps every client until `done` holds; false after 5 s.
  bool PumpUntil(std::initializer_list<Peer*> peers, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // Only the peers listed are pumped, which lets a test leave one client idle on purpose. The
      // condition is tested after a round of pumping, so at least one round runs even if it
      // already holds.
      for (Peer* p : peers) p->Client.Service();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  void Connect(Peer& peer, Protocol protocol = Protocol::Udp) {
    ASSERT_TRUE(peer.Client.ConnectUsingSettings(Settings(protocol)));
    ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.Client.State() == ClientState::ConnectedToMaster; }));
  }
  // The player-match request's room: lobby "BattleLobby", the published keys, the relay.
  static EnterRoomParams BattleRoom(const std::string& user, std::int32_t trophies) {
    EnterRoomParams p;
    // The name is derived from the user, so Meet can tell from it whose room bob ended up in.
    p.RoomName = "room-of-" + user;
    p.Lobby = {"BattleLobby", LobbyType::SqlLobby};
    p.RoomOptions.MaxPlayers = 2;
    p.RoomOptions.Plugins = std::vector<std::string>{"LockstepRelay"};
    p.RoomOptions.CustomRoomProperties = {{"C0", "arena-1"}, {"C1", trophies}, {"C3", user}, {"MatchStarted", false},
                                          {"MatchData", Bytes{4, 2}}, {"AutoStart", true}};
    // These are the properties the matchmaking filter reads: C0, C1 and C3 in its clauses,
    // MatchStarted among the expected ones. A new filter key has to be listed here too.
    p.RoomOptions.CustomRoomPropertiesForLobby = {"C0", "C1", "C3", "MatchStarted"};
    return p;
  }
  static JoinRandomRoomParams Filtered(const std::string& user, std::int32_t trophies) {
    JoinRandomRoomParams p;
    p.Lobby = {"BattleLobby", LobbyType::SqlLobby};
    p.ExpectedCustomRoomProperties = {{"MatchStarted", false}};
    // Two clauses joined by a semicolon, the narrow window first. For 180 trophies they span 165
    // to 195 and 30 to 330, so a room with 100 is found by the second one. The lower bound stops
    // at 0: 100 - 150 becomes 0. Both clauses leave out the user's own room.
    const std::string near = "C1 >= " + std::to_string(std::max(0, trophies - 15)) + " AND C1 <= " + std::to_string(trophies + 15);
    const std::string far = "C1 >= " + std::to_string(std::max(0, trophies - 150)) + " AND C1 <= " + std::to_string(trophies + 150);
    p.SqlLobbyFilter = "C3 != '" + user + "' AND C0 = 'arena-1' AND " + near + ";C3 != '" + user + "' AND C0 = 'arena-1' AND " + far;
    return p;
  }
  // Two peers in one filtered room, the first its master; both joined the started session.
  void Meet(Peer& a, Peer& b, Protocol protocol = Protocol::Udp) {
    Connect(a, protocol);
    Connect(b, protocol);
    ASSERT_TRUE(a.Client.OpJoinRandomOrCreateRoom(Filtered("alice", 100), BattleRoom("alice", 100)));
    // Alice has to be inside her room before bob asks, otherwise he could find none and create his
    // own.
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.Client.InRoom(); }));
    ASSERT_EQ(a.Events.Created, 1);
    ASSERT_TRUE(b.Client.OpJoinRandomOrCreateRoom(Filtered("bob", 180), BattleRoom("bob", 180)));
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.Client.InRoom() && a.Client.CurrentRoom()->PlayerCount() == 2; }));
    ASSERT_EQ(b.Events.Created, 0) << "the second clause's window finds alice's room";
    EXPECT_EQ(b.Client.CurrentRoom()->Name, "room-of-alice");
    EXPECT_TRUE(a.Client.LocalPlayer()->IsMasterClient);
    // The master's start, by compare-and-set, and a second one that must not apply.
    const Properties start = {{"Timeout", std::int32_t{0}}, {"MatchConfig", Bytes{4, 2}}, {"MatchStarted", true}, {"MatchReady", true}};
    // Both calls are accepted locally and decided by the server. The first turns MatchStarted to
    // true, so the second no longer finds the expected false and is refused.
    ASSERT_TRUE(a.Client.SetRoomProperties(start, {{"MatchStarted", false}}));
    ASSERT_TRUE(a.Client.SetRoomProperties(start, {{"MatchStarted", false}}));
    // Waits for both outcomes, the refusal at alice and the new properties at bob. The session
    // join must come after them, since the relay refuses a join while the room has no match
    // configuration.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.Events.Refused == 1 && Has(b.Client.CurrentRoom()->CustomProperties, "MatchReady"); }));
    ASSERT_TRUE(a.Client.JoinSession());
    ASSERT_TRUE(b.Client.JoinSession());
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.Events.SessionStarted == 1 && b.Events.SessionStarted == 1; }));
  }

  std::unique_ptr<rooms::RoomServer> server;
  int port = 0;
};

TEST_F(RealtimeTest, TwoClientsMeetInAFilteredRoomStartOnceAndReadOneConfiguration) {
  Serve();
  Peer a("alice"), b("bob");
  Meet(a, b);
  EXPECT_EQ(a.Events.RefusedCodes, std::vector<ErrorCode>{ErrorCode::CasFailed});
  EXPECT_EQ(b.Events.RoomUpdates.size(), 1u) << "one start reached bob";
  for (Peer* p : {&a, &b}) {
    EXPECT_EQ(Require(p->Client.CurrentRoom()->CustomProperties, "MatchConfig").AsBytes(), (Bytes{4, 2}));
    EXPECT_EQ(p->Events.Config, (Bytes{4, 2}));
  }
  EXPECT_EQ(a.Events.Slot, 0);
  EXPECT_EQ(b.Events.Slot, 1);
  EXPECT_EQ(a.Client.BestRegionCode(), "local");
}

// A runner's session channel: the relay's refusal, then its slot and frozen configuration, each
// the answer to this side's latest join.
TEST_F(RealtimeTest, ARoomSessionNetworkKeepsTheRelaysAnswerToItsJoin) {
  Serve();
  Peer a("alice");
  Connect(a);
  RoomSessionNetwork network(a.Client);
  EXPECT_EQ(network.UserId(), "alice");
  // Fails at once, without a pump, because there is no room to send the request to.
  EXPECT_FALSE(network.JoinSession()) << "not in a room";
  ASSERT_TRUE(a.Client.OpCreateRoom(BattleRoom("alice", 100)));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.Client.InRoom(); }));
  // The room was created without MatchConfig, so this join is sent but the relay answers with a
  // refusal.
  ASSERT_TRUE(network.JoinSession());
  ASSERT_TRUE(PumpUntil({&a}, [&] { return !network.Refusal().empty(); }));
  EXPECT_EQ(network.Refusal(), "no match configuration");
  EXPECT_FALSE(network.JoinedSlot().has_value());
  EXPECT_EQ(network.JoinedConfig(), nullptr);

  // The bytes differ from the {4, 2} stored under MatchData, so the check on the joined
  // configuration also shows which property it was taken from.
  ASSERT_TRUE(a.Client.SetRoomProperties({{"MatchConfig", Bytes{7, 1, 9}}, {"MatchStarted", true}, {"MatchReady", true}},
                                         {{"MatchStarted", false}}));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return Has(a.Client.CurrentRoom()->CustomProperties, "MatchReady"); }));
  ASSERT_TRUE(network.JoinSession());
  // Checked before the next pump: the old refusal is cleared by the call itself, not by the new
  // answer.
  EXPECT_TRUE(network.Refusal().empty()) << "a new join forgets the old answer";
  ASSERT_TRUE(PumpUntil({&a}, [&] { return network.JoinedSlot().has_value(); }));
  EXPECT_EQ(*network.JoinedSlot(), 0);
  ASSERT_NE(network.JoinedConfig(), nullptr);
  EXPECT_EQ(*network.JoinedConfig(), (Bytes{7, 1, 9}));
}

// A channel whose client its owner replaced or dropped: from the first "unlinked" answer on it
// sends nothing, takes nothing and asks nothing of that client, for good, and its end does not
// touch it either, so a runner still stepping over it never reaches a client that is gone.
TEST_F(RealtimeTest, ARoomSessionNetworkUnlinkedFromItsClientNeverTouchesItAgain) {
  Serve();
  Peer a("alice"), b("bob");
  Meet(a, b);
  bool live = true;
  // The predicate stands for the owner's knowledge of whether the client is still the current one.
  // It captures live by reference, so the test can cut the link from outside.
  RoomSessionNetwork network(a.Client, [&live] { return live; });
  EXPECT_EQ(network.UserId(), "alice");
  SessionTransport bob(b.Client);
  lockstep::SessionMessage checksum;
  checksum.Type = lockstep::SessionMessage::Kind::Checksum;
  checksum.Tick = 1;
  std::vector<lockstep::SessionMessage> arrived;
  network.SessionTransport().Send(checksum);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return bob.Receive(arrived) == 1; })) << "linked, it carries the session";

  live = false;
  // This is the call that first sees the predicate answer false. From here the result is
  // remembered, which is why setting live back to true below changes nothing.
  EXPECT_EQ(network.LinkedClient(), nullptr);
  checksum.Tick = 2;
  network.SessionTransport().Send(checksum);
  bob.Send(checksum);
  // A second transport on the same client acts as witness: it proves that bob's message reached
  // the client, so the zero count is due to the channel and not to a message still on its way.
  SessionTransport alice(a.Client);
  std::size_t taken = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
    // The unlinked channel is asked first in each round, so it would have had the first chance to
    // take the message.
    taken += network.SessionTransport().Receive(arrived);
    return alice.Receive(arrived) == 1;
  })) << "bob's message reached alice's client";
  EXPECT_EQ(taken, 0u) << "but not through the unlinked channel";
  EXPECT_FALSE(network.JoinSession());
  EXPECT_EQ(bob.Receive(arrived), 0u) << "its send went nowhere";
  live = true;
  EXPECT_EQ(network.LinkedClient(), nullptr) << "unlinked for good";

  // A client gone before its channel: neither the channel's use nor its end reaches it.
  auto gone = std::make_unique<Client>(Protocol::Udp);
  bool there = true;
  auto orphan = std::make_unique<RoomSessionNetwork>(*gone, [&there] { return there; });
  // The predicate must already answer false when the channel is next used, because it is the
  // channel's only way to learn that the client has been destroyed.
  there = false;
  gone.reset();
  orphan->SessionTransport().Send(checksum);
  EXPECT_EQ(orphan->SessionTransport().Receive(arrived), 0u);
  EXPECT_FALSE(orphan->JoinSession());
  orphan.reset();
}

TEST_F(RealtimeTest, WithUdpOffTheSameFramesGoOverTcp) {
  Serve(/*udp=*/false);
  Peer a("alice", Protocol::Tcp), b("bob", Protocol::Tcp);
  Meet(a, b, Protocol::Tcp);
  EXPECT_GT(a.Client.BytesSent(), 0u);
  // A UDP client finds nobody there and is not connected 2 s on.
  Peer c("carol");
  // Returns true although no one listens: UDP has no connection to refuse, so the failure shows
  // only in the client never becoming connected.
  ASSERT_TRUE(c.Client.ConnectUsingSettings(Settings()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) c.Client.Service();
  EXPECT_FALSE(c.Client.IsConnected());
  c.Client.Disconnect();
  EXPECT_EQ(c.Client.State(), ClientState::Disconnected);
}

TEST_F(RealtimeTest, AnotherApplicationVersionIsRefusedAtConnect) {
  Serve();
  Peer a("alice");
  AppSettings settings = Settings();
  settings.AppVersion = "999";
  // Starting the connection succeeds; the version is judged by the server, so the refusal arrives
  // later as a disconnect, without OnConnected before it.
  ASSERT_TRUE(a.Client.ConnectUsingSettings(settings));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return !a.Events.Disconnects.empty(); }));
  EXPECT_EQ(a.Events.Disconnects.front(), DisconnectCause::InvalidApplication);
  EXPECT_EQ(a.Events.Connected, 0);
}

// Raw sockets that send garbage, a length no frame has, half a frame, or nothing: the honest pair
// keeps its room and its session while they do.
TEST_F(RealtimeTest, BadRawClientsDoNotStopTheHonestPair) {
  Serve();
  Peer a("alice"), b("bob");
  Meet(a, b);
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> raw;
  // The vector owns the sockets and keeps them open until the test ends. It holds them through
  // unique_ptr, so the returned pointer stays valid when the vector grows.
  auto open = [&] {
    auto s = std::make_unique<asio::ip::tcp::socket>(io);
    s->connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    raw.push_back(std::move(s));
    return raw.back().get();
  };
  const std::uint8_t huge[] = {0xff, 0xff, 0xff, 0xff};
  asio::write(*open(), asio::buffer(huge));
  // The first four bytes are a big-endian length, here 4096, and just one byte of that content
  // follows.
  const std::uint8_t half[] = {0x00, 0x00, 0x10, 0x00, 0x93};
  asio::write(*open(), asio::buffer(half));
  open();  // idle
  std::vector<std::uint8_t> garbage = {0x00, 0x00, 0x00, 0x02, 0xc1, 0xc1};
  auto* noisy = open();
  // Twenty frames, more than the sixteen refusals after which the socket is closed.
  for (int i = 0; i < 20; ++i) asio::write(*noisy, asio::buffer(garbage));
  // A raw UDP datagram that is not ENet.
  asio::ip::udp::socket udp(io, asio::ip::udp::v4());
  udp.send_to(asio::buffer(garbage), {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});

  // From here the pair has to work as before: a property goes through the room, then an input
  // through the relay.
  ASSERT_TRUE(a.Client.SetRoomProperties({{"MASTER_USER_READY", true}}));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return Has(b.Client.CurrentRoom()->CustomProperties, "MASTER_USER_READY"); }));
  SessionTransport ta(a.Client), tb(b.Client);
  lockstep::SessionMessage m;
  m.Tick = 1;
  m.Commands = {5};
  ta.Send(m);
  std::vector<lockstep::SessionMessage> arrived;
  std::size_t got = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return (got = tb.Receive(arrived)) > 0; }));
  EXPECT_EQ(arrived[0].Player, 0);
  EXPECT_EQ(arrived[0].Commands, std::vector<std::uint8_t>{5});
  // The noisy socket was closed by the server after 16 refusals.
  std::uint8_t byte = 0;
  asio::error_code error;
  // Reads on past any answers until the connection ends. The overload with an error code reports
  // the close as a value instead of throwing, and a close may show as end of file or as a reset.
  noisy->read_some(asio::buffer(&byte, 1), error);
  while (!error) noisy->read_some(asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error.message();
}

// While the main thread does not pump (a scene load), a background call takes in what arrives and
// answers with acknowledgements only: nothing is dispatched from that thread, and the next pump
// on the main thread dispatches what was queued, in order.
TEST_F(RealtimeTest, AcknowledgementsOnlyQueueEventsForTheNextPump) {
  Serve();
  Peer a("alice"), b("bob");
  Meet(a, b);
  const auto mainThread = std::this_thread::get_id();
  struct ThreadCheck : ClientListener {
    std::thread::id Main;
    // Atomic because a wrongly dispatched callback would count here from the background thread.
    std::atomic<int> Foreign{0};
    std::vector<std::int64_t> Seen;
    void OnRoomPropertiesUpdate(const Properties& changed) override {
      if (std::this_thread::get_id() != Main) ++Foreign;
      // Records the length of the text. The updates below carry 1 to 5 characters, so Seen shows
      // both their number and their order.
      if (const Value* v = Find(changed, "MASTER_USER_ID")) Seen.push_back(static_cast<std::int64_t>(v->AsText().size()));
    }
  } check;
  check.Main = mainThread;
  b.Client.AddCallbackTarget(&check);
  std::atomic<int> calls{0};
  const std::uint8_t call = SupportLogic::StartBackgroundCalls([&] {
    b.Client.SendAcksOnly();
    ++calls;
    return true;
  }, 2);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(a.Client.SetRoomProperties({{"MASTER_USER_ID", std::string(static_cast<std::size_t>(i), 'x')}}));
  // Only alice pumps; bob's background call takes the broadcasts in.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.Events.RoomUpdates.size() >= 6 && calls > 20; }));
  // Stopping waits for a running call to end, so the background thread is out of the client before
  // this thread pumps it.
  ASSERT_TRUE(SupportLogic::StopBackgroundCalls(call));
  EXPECT_TRUE(check.Seen.empty()) << "nothing is dispatched before the main thread pumps";
  b.Client.Service();
  EXPECT_EQ(check.Seen, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(check.Foreign.load(), 0);
  // The listener is declared after bob and is destroyed before him, so it has to be taken off his
  // client first.
  b.Client.RemoveCallbackTarget(&check);
}

// A TCP client in the room that reads nothing: what waits for it is bounded, it is dropped, and
// the honest pair's broadcasts go on.
TEST_F(RealtimeTest, AClientThatStopsReadingIsDroppedAndTheOthersGoOn) {
  // Limits the queue to 65536 bytes, so that it fills after a moderate number of updates.
  Serve(true, 0, 0, 64 * 1024);
  Peer a("alice"), b("bob");
  Meet(a, b);
  asio::io_context io;
  asio::ip::tcp::socket slow(io);
  slow.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  // A small receive buffer lets the system absorb less on the reader's side, so the data backs up
  // in the server sooner.
  slow.set_option(asio::socket_base::receive_buffer_size(4096));
  auto send = [&](const wire::Writer& w) {
    const auto& bytes = w.Bytes();
    // The length goes out as four big-endian bytes. The top one is fixed at 0, so a frame must
    // stay below 2^24 bytes.
    const std::uint8_t size[4] = {0, static_cast<std::uint8_t>(bytes.size() >> 16), static_cast<std::uint8_t>(bytes.size() >> 8),
                                  static_cast<std::uint8_t>(bytes.size())};
    asio::write(slow, asio::buffer(size));
    asio::write(slow, asio::buffer(bytes));
  };
  wire::Writer hello(wire::Op::Hello, 3);
  hello.Text(RealtimeSettings::Default().AppId).Text(RealtimeSettings::Default().AppVersion).Text("sloth");
  send(hello);
  // The slow client makes a room of its own; carol's updates are broadcast to it there.
  EnterRoomParams params = BattleRoom("sloth", 0);
  params.RoomName = "slow-room";
  wire::Writer create(wire::Op::CreateRoom, 1);
  create.Enter(params);
  send(create);
  Peer c("carol");
  Connect(c);
  params.RoomName = "slow-room";
  ASSERT_TRUE(c.Client.OpJoinRoom(params));
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.Client.InRoom(); }));
  std::size_t connections = 0;
  server->Inspect([&](const rooms::RoomService& service) { connections = service.Connections(); });
  // Alice, bob, the slow client and carol.
  ASSERT_EQ(connections, 4u);
  ASSERT_EQ(c.Client.CurrentRoom()->PlayerCount(), 2);
  const std::string big(1000, 'z');
  int updates = 0;
  for (int i = 0; i < 20000; ++i) {
    c.Client.SetLocalPlayerProperties({{"Note", big + std::to_string(i)}});
    c.Client.Service();
    ++updates;
    // Looks at the server on every 200th update, so the count at the break is 1, 201, 401 and so
    // on.
    if (i % 200 == 0) {
      server->Inspect([&](const rooms::RoomService& service) { connections = service.Connections(); });
      if (connections == 3) break;
    }
  }
  EXPECT_EQ(connections, 3u) << "the slow client is still served after " << updates << " updates";
  // Each note has a little over 1000 characters, so the text of 64 updates is still below the
  // limit of 65536 bytes. A drop by then would have another cause than a full queue.
  EXPECT_GT(updates, 64) << "dropped before its queue could fill";
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.Client.CurrentRoom()->PlayerCount() == 1; })) << "carol sees the slow client leave";
  // Alice and bob are in another room, and their updates must still get through after the drop.
  ASSERT_TRUE(a.Client.SetRoomProperties({{"MASTER_USER_ID", "alice"}}));
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return Has(b.Client.CurrentRoom()->CustomProperties, "MASTER_USER_ID"); }));
}

// A toy game whose state folds every input, so any lost, doubled or reordered one shows.
struct Toy {
  struct Frame {
    std::int32_t Tick = 0;
    std::uint64_t State = 1469598103934665603ull;
  };
  std::unique_ptr<Frame> CreateFrame() { return std::make_unique<Frame>(); }
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool) {
    ++frame.Tick;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
      // Mixing in the player's number makes the state depend on who sent a command, and changes it
      // even for an empty one.
      frame.State = (frame.State ^ (p + 1)) * 1099511628211ull;
      for (std::uint8_t b : inputs[p].Command) frame.State = (frame.State ^ b) * 1099511628211ull;
    }
  }
  // The snapshot holds State without Tick, so the checksums compare the folded inputs alone.
  std::vector<std::uint8_t> Snapshot(const Frame& frame) {
    std::vector<std::uint8_t> bytes(sizeof frame.State);
    std::memcpy(bytes.data(), &frame.State, sizeof frame.State);
    return bytes;
  }
  std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) {
    std::uint64_t h = 0;
    for (std::uint8_t b : snapshot) h = (h ^ b) * 1099511628211ull;
    return h;
  }
  std::int32_t TickOf(const Frame& frame) { return frame.Tick; }
};

// Player p sends a command on each tick t with (t + p) % 7 == 0.
std::uint8_t CommandOf(std::int32_t player, std::int32_t step) { return (step + player) % 7 == 0 ? static_cast<std::uint8_t>(step) : 0; }

// The reference run: one session plays both sides without a network and returns the checksum of
// each verified tick. Player 1 sends nothing after step goneAfter.
std::map<std::int32_t, std::uint64_t> LocalRun(std::int32_t steps, std::int32_t goneAfter) {
  Toy game;
  auto session = lockstep::Session<Toy>::Local(game, {60, 2, 2, 64});
  std::map<std::int32_t, std::uint64_t> sums;
  session.OnVerified([&](std::int32_t tick, std::uint64_t sum) { sums[tick] = sum; });
  for (std::int32_t step = 1; step <= steps; ++step) {
    for (std::int32_t p = 0; p < 2; ++p) {
      if (p == 1 && step > goneAfter) continue;  // the gone side idles from then
      // CommandOf returns 0 for no command. At step 7 player 0 sends 7; at step 259 the byte wraps
      // and it sends 3. The command is given before the step it belongs to.
      if (const auto c = CommandOf(p, step)) session.SendCommand(p, {c});
    }
    session.Step();
  }
  return sums;
}

// Two sessions over the jittered relay verify the local run; when one side leaves mid-match the
// other plays on to the checksums of a local run whose gone side idles from then.
TEST_F(RealtimeTest, LockstepPeersOverTheJitteredRelayVerifyTheLocalRun) {
  // With 300 steps to play, 1000 means that both stay, and 150 makes bob leave halfway.
  for (const std::int32_t goneAfter : {1000, 150}) {
    SCOPED_TRACE(testing::Message() << "gone after " << goneAfter);
    Serve(true, 2, 3);
    Peer a("alice"), b("bob");
    Meet(a, b);
    SessionTransport ta(a.Client), tb(b.Client);
    Toy games[2];
    // The same four values as in LocalRun; the checksums can be compared only if both runs are
    // configured alike.
    lockstep::SessionConfig config{60, 2, 2, 64};
    config.MaxPredictionTicks = 16;
    auto sa = lockstep::Session<Toy>::Peer(games[0], config, a.Events.Slot, ta);
    auto sb = lockstep::Session<Toy>::Peer(games[1], config, b.Events.Slot, tb);
    std::map<std::int32_t, std::uint64_t> sums[2];
    std::vector<std::int32_t> mismatches;
    sa.OnVerified([&](std::int32_t t, std::uint64_t s) { sums[0][t] = s; });
    sb.OnVerified([&](std::int32_t t, std::uint64_t s) { sums[1][t] = s; });
    sa.OnChecksumMismatch([&](std::int32_t t, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) { mismatches.push_back(t); });
    constexpr std::int32_t Steps = 300;
    std::int32_t stepped[2] = {0, 0};
    lockstep::Session<Toy>* sessions[2] = {&sa, &sb};
    Peer* peers[2] = {&a, &b};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool bothStay = goneAfter > Steps;
    // Once bob is to leave, only alice has to reach the last tick. The deadline ends a run that is
    // stuck, and the check on VerifiedTick after the loop then fails.
    while ((sa.VerifiedTick() < Steps || (bothStay && sb.VerifiedTick() < Steps)) && std::chrono::steady_clock::now() < deadline) {
      for (int side = 0; side < 2; ++side) {
        if (side == 1 && stepped[1] >= goneAfter) {
          // Bob leaves once, then keeps pumping so that his client can carry the request out.
          if (b.Client.InRoom()) b.Client.OpLeaveRoom();
          b.Client.Service();
          continue;
        }
        peers[side]->Client.Service();
        const std::int32_t before = sessions[side]->PredictedTick();
        sessions[side]->Step();
        // An unchanged predicted tick means that the session did not advance. Counting such a step
        // would shift all later commands against the local run.
        if (sessions[side]->PredictedTick() == before) continue;
        ++stepped[side];
        // Sent after step n for step n + 1, which matches LocalRun, where a command precedes its
        // step. Step 1 has no command for either side, so none is missed. After bob's 150th step
        // this asks for step 151, and as 152 % 7 is 5, he sends nothing beyond what LocalRun gives
        // him.
        if (const auto c = CommandOf(side, stepped[side] + 1)) sessions[side]->SendCommand(side, {c});
      }
    }
    // Eight extra steps leave a margin for tick 300 to be verified; at() throws for a tick that is
    // not in the map.
    const auto local = LocalRun(Steps + 8, goneAfter);
    ASSERT_GE(sa.VerifiedTick(), Steps);
    for (std::int32_t t = 1; t <= Steps; ++t) ASSERT_EQ(sums[0].at(t), local.at(t)) << "alice's tick " << t;
    if (bothStay) {
      ASSERT_GE(sb.VerifiedTick(), Steps);
      for (std::int32_t t = 1; t <= Steps; ++t) ASSERT_EQ(sums[1].at(t), local.at(t)) << "bob's tick " << t;
    }
    EXPECT_TRUE(mismatches.empty());
    server->Stop();
    // The next round serves anew, and TearDown skips a server that is already gone.
    server.reset();
  }
}

TEST(BackgroundCalls, StopJoinsTheCallAndACallEndsWhenItAnswersFalse) {
  std::atomic<int> runs{0};
  // Answers true at counts 1 and 2 and false at 3, so the call ends by itself and the join returns
  // after exactly three runs.
  const std::uint8_t id = SupportLogic::StartBackgroundCalls([&] { return ++runs < 3; }, 1);
  ASSERT_NE(id, 0);
  SupportLogic::JoinBackgroundCalls(id);
  EXPECT_EQ(runs.load(), 3);
  std::atomic<bool> inside{false};
  const std::uint8_t forever = SupportLogic::StartBackgroundCalls([&] {
    inside = true;
    return true;
  }, 1);
  while (!inside) std::this_thread::yield();
  EXPECT_TRUE(SupportLogic::StopBackgroundCalls(forever));
  // Cleared after the stop; a call still running would set it again during the sleep.
  inside = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(inside.load()) << "the call runs no more once stopped";
  EXPECT_FALSE(SupportLogic::StopBackgroundCalls(forever));
}

TEST(RealtimeSettingsAsset, TheBuiltInAssetNamesTheLocalRegionAndAnOverrideReplacesTheAddress) {
  const RealtimeSettings& settings = RealtimeSettings::Default();
  EXPECT_FALSE(settings.AppId.empty());
  EXPECT_EQ(settings.FixedRegion, "local");
  ASSERT_TRUE(settings.Regions.contains("local"));
  EXPECT_EQ(MakeAppSettings(settings, "127.0.0.1:4000").ServerAddress, "127.0.0.1:4000");
  // No colon, no host, no port, then ports that are zero, above 65535, and not entirely digits.
  for (const char* bad : {"nohost", ":4000", "host:", "host:0", "host:70000", "host:4x"}) {
    EXPECT_THROW((void)MakeAppSettings(settings, bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(RealtimeSettings::Parse("{\"regions\": {}}"), std::runtime_error);
}

// The process: --port 0 prints the port first; SIGTERM stops it with status 0.
TEST(BattleRooms, PrintsItsPortAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(BATTLE_ROOMS_BINARY, BATTLE_ROOMS_BINARY, "--port", "0", static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves the child at once, without
    // running the exit handlers it copied from the test process.
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop would never see the end of the pipe
  // if the child died before printing.
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // An empty or non-numeric line gives 0, which the next check reports.
  const int bound = std::atoi(line.c_str());
  EXPECT_GT(bound, 0) << line;
  Peer a("alice");
  AppSettings settings = MakeAppSettings(RealtimeSettings::Default(), "127.0.0.1:" + std::to_string(bound));
  ASSERT_TRUE(a.Client.ConnectUsingSettings(settings));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (a.Client.State() != ClientState::ConnectedToMaster && std::chrono::steady_clock::now() < deadline) a.Client.Service();
  EXPECT_EQ(a.Client.State(), ClientState::ConnectedToMaster);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // True only for a process that ended by itself. One killed by the signal's default action would
  // fail here, so this shows that SIGTERM was handled.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace realtime
