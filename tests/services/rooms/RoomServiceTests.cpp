/*
 * Drives RoomService directly, with no network: the tests hand it encoded frames and clock values
 * and then examine what its sink recorded and the state of its rooms. One fixture holds the
 * helpers, which build on each other: connect and greet, enter a room, write the start properties,
 * join the session, send inputs. That order matters, since the service refuses a step taken before
 * the one it depends on. Sent frames pile up by connection for the length of a test, so the
 * expected counts are running totals. Two derived fixtures change only the options, to delay the
 * relay or cut a link.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/realtime/Wire.h"
#include "services/rooms/RoomService.h"

namespace rooms {
namespace {

using realtime::ErrorCode;
using realtime::Properties;
using realtime::wire::Op;
using realtime::wire::Reader;
using realtime::wire::Writer;
using Id = RoomService::ConnectionId;

// The service with a recording sink and a manual clock: frames in, frames out by connection.
class RoomsTest : public testing::Test {
 protected:
  // The sink's callbacks capture this and write into out and closed, so the fixture must stay
  // where it is while the service lives.
  explicit RoomsTest(RoomOptions options = Options())
      : service(options, RoomService::Sink{[this](Id id, std::uint8_t channel, std::span<const std::uint8_t> frame) {
                                             // The frame arrives as a span, a view of bytes owned
                                             // elsewhere, so it is copied here to remain readable
                                             // after the callback returns.
                                             out[id].push_back({channel, std::vector<std::uint8_t>(frame.begin(), frame.end())});
                                           },
                                           [this](Id id) { closed.insert(id); }}) {}

  // Static because the constructor's default argument and the derived fixtures call it before any
  // fixture object exists. The application and version must equal what Connect sends in its hello,
  // or no test gets a welcome.
  static RoomOptions Options() {
    RoomOptions options;
    options.AppId = "app";
    options.AppVersion = "7";
    return options;
  }

  // One frame as the service sent it. Session() reads the messages on channel 1.
  struct Sent {
    std::uint8_t Channel;
    std::vector<std::uint8_t> Frame;
  };

  // Use an id once per test: the check wants exactly one welcome in all the frames recorded for
  // it. An ASSERT in a helper ends only that helper, so a failure here is recorded but the calling
  // test runs on.
  void Connect(Id id, const std::string& user) {
    ASSERT_TRUE(service.Connected(id, now));
    Writer w(Op::Hello, 3);
    w.Text("app").Text("7").Text(user);
    Send(id, w);
    ASSERT_EQ(Count(id, Op::Welcome), 1);
  }
  // Frames are stamped with the manual clock, so time stands still between sends unless a test
  // moves it.
  void Send(Id id, const Writer& w) { service.Frame(id, w.Bytes(), now); }
  void SendRaw(Id id, const std::vector<std::uint8_t>& bytes) { service.Frame(id, bytes, now); }

  // The frames of one operation a connection was sent, oldest first.
  std::vector<Reader> Of(Id id, Op op) {
    // Readers are built anew on each call, so a test may read the same frame's arguments as often
    // as it likes.
    std::vector<Reader> readers;
    for (const auto& sent : out[id]) {
      Reader r(sent.Frame);
      if (r.Operation() == op) readers.push_back(std::move(r));
    }
    return readers;
  }
  // A total since the test began, not since the last call. To check one step, compare with the
  // count taken before it, as the hostile-frame test does.
  int Count(Id id, Op op) { return static_cast<int>(Of(id, op).size()); }

  // The starting properties matter to the callers: "MatchStarted" false is what Start expects, and
  // "Timeout" 3 is the value the first countdown step compares with. Two places mean that a pair
  // fills the room.
  static realtime::EnterRoomParams Room(const std::string& name, bool relay = true) {
    realtime::EnterRoomParams p;
    p.RoomName = name;
    p.RoomOptions.MaxPlayers = 2;
    if (relay) p.RoomOptions.Plugins = std::vector<std::string>{"LockstepRelay"};
    p.RoomOptions.CustomRoomProperties = {{"MatchStarted", false}, {"Timeout", std::int32_t{3}}, {"HasTimeout", true}};
    return p;
  }
  // Join-or-create lets one helper serve both sides: the first caller makes the room and becomes
  // its master, the next one with the same name joins it.
  void Create(Id id, const std::string& name, bool relay = true) {
    Writer w(Op::JoinOrCreate, 1);
    w.Enter(Room(name, relay));
    Send(id, w);
  }
  // With expected left empty this is a plain write. Otherwise the write applies only if the room
  // still holds the expected values. The number given to Writer is the count of arguments that
  // follow, here the two maps.
  void SetRoom(Id id, const Properties& set, const Properties& expected = {}) {
    Writer w(Op::SetRoomProperties, 2);
    w.Props(set).Props(expected);
    Send(id, w);
  }
  // The start as the master writes it: one compare-and-set.
  void Start(Id id) {
    // The expected "MatchStarted" false makes the start a one-time step: once it is applied the
    // value is true, and a second call is refused. The configuration bytes come back in the answer
    // to a session join.
    SetRoom(id, {{"Timeout", std::int32_t{0}}, {"MatchConfig", realtime::Bytes{9, 8, 7}}, {"MatchStarted", true}, {"MatchReady", true}},
            {{"MatchStarted", false}});
  }
  // Needs a prior Start in the room: without the match configuration the service answers with a
  // refusal.
  void JoinSession(Id id) {
    Writer w(Op::SessionJoin, 0);
    Send(id, w);
  }
  // The player given here is only a claim. The service relays the input under the sender's own
  // slot, so most tests can leave it at 0, even for bob. Ticks of one sender must go up, since a
  // repeated one is refused.
  void Input(Id id, std::int32_t tick, std::int32_t player = 0, std::vector<std::uint8_t> commands = {}) {
    lockstep::SessionMessage m;
    m.Tick = tick;
    m.Player = player;
    m.Commands = std::move(commands);
    std::vector<std::uint8_t> bytes;
    realtime::wire::WriteSession(m, bytes);
    SendRaw(id, bytes);
  }
  // Keeps the order in which the service sent the messages, which the tests rely on when they
  // match index i with tick i + 1.
  std::vector<lockstep::SessionMessage> Session(Id id) {
    std::vector<lockstep::SessionMessage> messages;
    for (const auto& sent : out[id]) {
      if (sent.Channel != 1) continue;
      lockstep::SessionMessage m;
      realtime::wire::ReadSession(sent.Frame, m);
      messages.push_back(m);
    }
    return messages;
  }
  // Two players in room "r": 1 is the master, 2 the other.
  void Pair() {
    // The order of entry fixes the roles: alice is actor 1 and session slot 0, bob is actor 2 and
    // slot 1. Connection ids equal actor numbers here, and some tests use one for the other.
    Connect(1, "alice");
    Connect(2, "bob");
    Create(1, "r");
    Create(2, "r");
    ASSERT_EQ(Count(1, Op::Joined), 1);
    ASSERT_EQ(Count(2, Op::Joined), 1);
  }
  // The start comes first because it sets the configuration the joins need. The session begins
  // with the second join, so no clock step is required.
  void StartedSession() {
    Pair();
    Start(1);
    JoinSession(1);
    JoinSession(2);
    ASSERT_EQ(Count(1, Op::SessionStarted), 1);
    ASSERT_EQ(Count(2, Op::SessionStarted), 1);
  }

  // Milliseconds, moved only by the tests, so waits and delays can be checked to the exact step.
  std::int64_t now = 1000;
  // Nothing clears this during a test. A connection that was sent nothing just gets an empty list
  // when looked up.
  std::map<Id, std::vector<Sent>> out;
  // Connections the service asked to close. The sink does not report the end back, so a test that
  // wants the leave handled must call Disconnected itself.
  std::set<Id> closed;
  // Declared last so that it is built after, and destroyed before, the members its sink writes to.
  RoomService service;
};

// The first start sets "MatchStarted" to true and "Timeout" to 0. The second start expects false
// and the countdown expects 3, so both fail their comparison: two refusals and a single broadcast.
TEST_F(RoomsTest, TwoStartsAtOnceApplyOnceAndACountdownRacingTheStartIsRefused) {
  Pair();
  Start(1);
  Start(1);
  // A countdown step read "Timeout" 3 before the start landed.
  SetRoom(1, {{"Timeout", std::int32_t{2}}}, {{"Timeout", std::int32_t{3}}});
  // The sender gets the broadcast too, so connection 1 counts one update just like connection 2.
  for (const Id id : {Id{1}, Id{2}}) EXPECT_EQ(Count(id, Op::RoomProperties), 1) << "one start broadcast to " << id;
  const auto refusals = Of(1, Op::PropertiesRefused);
  ASSERT_EQ(refusals.size(), 2u);
  for (const auto& r : refusals) EXPECT_EQ(static_cast<ErrorCode>(r.Int(0)), ErrorCode::CasFailed);
  EXPECT_EQ(Count(2, Op::PropertiesRefused), 0) << "a refusal answers only the sender";
  const auto& props = service.FindRoom("r")->CustomProperties;
  EXPECT_EQ(props.at("Timeout").AsInt32(), 0);
  EXPECT_TRUE(props.at("MatchReady").AsBool());
  EXPECT_EQ(service.Stats().Dropped, 0u);
}

TEST_F(RoomsTest, TheCountdownReachesZeroForBothWhenEachStepExpectsWhatItRead) {
  Pair();
  // Steps are 3 to 2, 2 to 1 and 1 to 0, each expecting the value the one before it wrote, which
  // gives three broadcasts.
  for (std::int32_t t = 3; t > 0; --t) SetRoom(1, {{"Timeout", t - 1}}, {{"Timeout", t}});
  for (const Id id : {Id{1}, Id{2}}) {
    const auto updates = Of(id, Op::RoomProperties);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates.back().Props(0).at("Timeout").AsInt32(), 0);
  }
  // A stale step (it read 1 again) changes nothing.
  SetRoom(1, {{"Timeout", std::int32_t{0}}}, {{"Timeout", std::int32_t{1}}});
  // "Timeout" is 0 by now, so a step that expects 1 fails even though it would write the value
  // already there. The count stays at 3.
  EXPECT_EQ(Count(2, Op::RoomProperties), 3);
}

// Each row: who sends what, and the error it gets. The room is the same after every row, the
// sender stays connected (fewer than 16 in a row), and the honest pair still agrees.
TEST_F(RoomsTest, HostileFramesAreRefusedAndChangeNothing) {
  // Mallory is connected but enters no room. The pair uses up tick 1, which makes tick 1 a repeat
  // and tick 2 the next one due in the rows below.
  StartedSession();
  Connect(3, "mallory");
  Input(1, 1);
  Input(2, 1);
  // Between rows each honest sender writes this again, which keeps its count of errors below the drop.
  auto honest = [&](Id id) {
    // Each sender may write only its own player's properties, so the id doubles as the actor
    // number. An accepted frame starts the count of errors in a row again.
    Writer w(Op::SetPlayerProperties, 3);
    w.Int(id).Props({{"Seen", true}}).Props({});
    Send(id, w);
  };
  // Both write "Seen" before the snapshot is taken, so the repeats between rows leave the players
  // equal to it.
  honest(1);
  honest(2);
  // A copy, not a reference: it must keep the old state while the service's room may change.
  const realtime::Room before = *service.FindRoom("r");
  auto props = [](const Properties& set, const Properties& expected = {}) {
    Writer w(Op::SetRoomProperties, 2);
    w.Props(set).Props(expected);
    return w.Take();
  };
  // A frame whose argument is 200 one-element arrays, one inside the other, around a nil. It is
  // well-formed MessagePack, so only its depth can be refused.
  auto nested = [] {
    std::vector<std::uint8_t> bytes = {0x93, 0x01, 0x08};
    for (int i = 0; i < 200; ++i) bytes.push_back(0x91);
    bytes.push_back(0xc0);
    return bytes;
  };
  auto session = [](std::int32_t tick, std::int32_t player, std::size_t commandBytes = 0, lockstep::SessionMessage::Kind kind = lockstep::SessionMessage::Kind::Input) {
    lockstep::SessionMessage m;
    m.Type = kind;
    m.Tick = tick;
    m.Player = player;
    m.Commands.assign(commandBytes, 0x55);
    std::vector<std::uint8_t> bytes;
    realtime::wire::WriteSession(m, bytes);
    return bytes;
  };
  // Bob sends this with actor 1, which is alice.
  Writer otherPlayer(Op::SetPlayerProperties, 3);
  otherPlayer.Int(1).Props({{"IsSpectator", true}}).Props({});
  Writer wrongType(Op::SetRoomProperties, 2);
  wrongType.Text("Timeout").Int(1);
  // Both maps are empty: the frame is well formed but asks for no change.
  Writer mapValue(Op::SetRoomProperties, 2);
  mapValue.Props({}).Props({});
  // Starts from a valid frame and changes only the version byte, so nothing else can cause the
  // refusal.
  std::vector<std::uint8_t> badVersion = props({{"Timeout", std::int32_t{1}}});
  badVersion[1] = 9;
  struct Row {
    const char* Name;
    Id From;
    std::vector<std::uint8_t> Frame;
    ErrorCode Code;
  };
  // The rows depend on the state after the start, where "Timeout" is 0. Bob's "Timeout" row
  // expects 3 and would also fail the comparison, yet the answer is NotAllowed: the right to write
  // a key is checked before its value. The oversize input uses tick 2, the next one due, so that
  // its size is the only fault.
  const Row rows[] = {
      {"bad MessagePack", 2, {0xc1, 0x00}, ErrorCode::BadFrame},
      {"a truncated frame", 2, {0x93, 0x01, 0x08, 0x81}, ErrorCode::BadFrame},
      {"bytes after the frame", 2, [&] { auto b = props({{"C1", std::int32_t{1}}}); b.push_back(0); return b; }(), ErrorCode::BadFrame},
      {"nested too deep", 2, nested(), ErrorCode::BadFrame},
      {"an unknown version", 2, badVersion, ErrorCode::BadVersion},
      {"a wrong-typed argument", 2, wrongType.Take(), ErrorCode::BadFrame},
      {"nothing to set", 2, mapValue.Take(), ErrorCode::BadFrame},
      {"oversize text", 2, props({{"Note", std::string(realtime::Limits::TextBytes + 1, 'x')}}), ErrorCode::BadFrame},
      {"an oversize key", 2, props({{std::string(65, 'k'), true}}), ErrorCode::BadFrame},
      {"text that is not UTF-8", 2, props({{"Note", std::string("\xc3\x28")}}), ErrorCode::BadFrame},
      {"an oversize frame", 2, std::vector<std::uint8_t>(realtime::Limits::FrameBytes + 1, 0x90), ErrorCode::BadFrame},
      {"a non-master Timeout", 2, props({{"Timeout", std::int32_t{0}}}, {{"Timeout", std::int32_t{3}}}), ErrorCode::NotAllowed},
      {"a non-master MatchConfig", 2, props({{"MatchConfig", realtime::Bytes{1}}}, {{"SkipCAS", nullptr}}), ErrorCode::NotAllowed},
      {"a start key without compare-and-set", 1, props({{"MatchStarted", false}}), ErrorCode::NotAllowed},
      {"a start key once ready", 1, props({{"MatchReady", nullptr}}, {{"SkipCAS", nullptr}}), ErrorCode::NotAllowed},
      {"another user's ignore key", 2, props({{"PlayerIgnore_alice", true}}), ErrorCode::NotAllowed},
      {"the master's key from another", 2, props({{"MASTER_USER_ID", "bob"}}), ErrorCode::NotAllowed},
      {"another's key from the master", 1, props({{"NON_MASTER_USER_ID", "alice"}}), ErrorCode::NotAllowed},
      {"another player's properties", 2, otherPlayer.Take(), ErrorCode::NotAllowed},
      {"properties from outside the room", 3, props({{"C1", std::int32_t{1}}}), ErrorCode::NotInRoom},
      {"a repeated input tick", 2, session(1, 1), ErrorCode::SessionRefused},
      {"a far-ahead input tick", 2, session(500, 1), ErrorCode::SessionRefused},
      {"an oversize input", 2, session(2, 1, 5000), ErrorCode::SessionRefused},
      {"an input from outside the session", 3, session(1, 0), ErrorCode::SessionRefused},
      {"a second session join", 2, Writer(Op::SessionJoin, 0).Take(), ErrorCode::SessionRefused},
      {"an unknown operation", 2, Writer(static_cast<Op>(77), 0).Take(), ErrorCode::BadFrame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Errors of earlier rows are still recorded, so each row must add exactly one to the count
    // before it.
    const auto errorsBefore = Count(row.From, Op::Error);
    SendRaw(row.From, row.Frame);
    const auto errors = Of(row.From, Op::Error);
    ASSERT_EQ(static_cast<int>(errors.size()), errorsBefore + 1);
    EXPECT_EQ(static_cast<ErrorCode>(errors.back().Int(0)), row.Code) << errors.back().Text(1);
    const realtime::Room& after = *service.FindRoom("r");
    EXPECT_EQ(after.CustomProperties, before.CustomProperties);
    ASSERT_EQ(after.Players.size(), before.Players.size());
    for (const auto& [actor, player] : before.Players) EXPECT_EQ(after.Players.at(actor).CustomProperties, player.CustomProperties);
    // Mallory is outside the room and cannot send the honest write. Her two rows stay far below
    // sixteen.
    if (row.From != 3) honest(row.From);
  }
  EXPECT_TRUE(closed.empty());
  // The honest pair goes on: the next ticks pass both ways, stamped with the sender's slot.
  Input(1, 2);
  Input(2, 2, /*player=*/0);  // forged: bob claims alice's slot
  const auto toAlice = Session(1);
  const auto toBob = Session(2);
  ASSERT_EQ(toAlice.size(), 2u);
  ASSERT_EQ(toBob.size(), 2u);
  for (const auto& m : toAlice) EXPECT_EQ(m.Player, 1);
  for (const auto& m : toBob) EXPECT_EQ(m.Player, 0);
  EXPECT_EQ(toAlice.back().Tick, 2);
}

// Fifteen bad frames, one accepted, fifteen more: thirty in all but never sixteen in a row, so the
// connection stays. The next bad frame is the sixteenth since the accepted one and closes it.
TEST_F(RoomsTest, SixteenRefusedFramesInARowDropOnlyThatConnection) {
  Pair();
  Connect(3, "mallory");
  for (int i = 0; i < 15; ++i) SendRaw(3, {0xc1});
  Writer fine(Op::LeaveRoom, 1);
  fine.Bool(false);
  Create(3, "elsewhere");  // accepted: the count starts again
  for (int i = 0; i < 15; ++i) SendRaw(3, {0xc1});
  EXPECT_FALSE(closed.contains(3));
  SendRaw(3, {0xc1});
  EXPECT_TRUE(closed.contains(3));
  ASSERT_EQ(Count(3, Op::Goodbye), 1);
  EXPECT_EQ(static_cast<realtime::DisconnectCause>(Of(3, Op::Goodbye)[0].UInt(0)), realtime::DisconnectCause::TooManyErrors);
  service.Disconnected(3, now);
  // Mallory was alone in this room, and a room goes away when its last player leaves.
  EXPECT_EQ(service.FindRoom("elsewhere"), nullptr);
  SetRoom(1, {{"MASTER_USER_ID", "alice"}});
  EXPECT_EQ(Count(2, Op::RoomProperties), 1);
}

TEST_F(RoomsTest, AnotherApplicationOrVersionOrNoUserIsRefusedAtConnect) {
  struct Row {
    const char* App;
    const char* Version;
    const char* User;
    realtime::DisconnectCause Cause;
  };
  const Row rows[] = {{"other", "7", "u", realtime::DisconnectCause::InvalidApplication},
                      {"app", "8", "u", realtime::DisconnectCause::InvalidApplication},
                      {"app", "7", "", realtime::DisconnectCause::InvalidAuthentication}};
  // The loop raises the id before use, so the rows take 11 to 13 and stay clear of 20 below.
  Id id = 10;
  for (const Row& row : rows) {
    ASSERT_TRUE(service.Connected(++id, now));
    Writer w(Op::Hello, 3);
    w.Text(row.App).Text(row.Version).Text(row.User);
    Send(id, w);
    EXPECT_TRUE(closed.contains(id));
    ASSERT_EQ(Count(id, Op::Goodbye), 1);
    EXPECT_EQ(static_cast<realtime::DisconnectCause>(Of(id, Op::Goodbye)[0].UInt(0)), row.Cause);
  }
  // Anything before a hello is refused; a connection that never says hello is dropped.
  ASSERT_TRUE(service.Connected(20, now));
  Create(20, "r");
  EXPECT_EQ(Count(20, Op::Joined), 0);
  // The clock has stood still since connection 20 was made, so this is a full 5000 ms without a
  // hello. The close comes from Tick, not from a frame.
  now += 5000;
  service.Tick(now);
  EXPECT_TRUE(closed.contains(20));
}

// The room is full with two players, but bob's second connection takes over his place instead of
// needing a third.
TEST_F(RoomsTest, AJoinByAUserPresentReplacesItsOldConnection) {
  Pair();
  SetRoom(2, {{"NON_MASTER_USER_ID", "bob"}});
  Connect(5, "bob");
  Create(5, "r");
  const auto joined = Of(5, Op::Joined);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].Int(1), 2) << "the same actor";
  EXPECT_TRUE(closed.contains(2));
  // The end of the replaced connection is reported only after the new one has the actor. It must
  // not remove bob, who now belongs to connection 5.
  service.Disconnected(2, now);
  const realtime::Room& room = *service.FindRoom("r");
  EXPECT_EQ(room.Players.size(), 2u);
  EXPECT_EQ(Count(1, Op::PlayerLeft), 0) << "the old connection's end is not the player leaving";
  // The new connection speaks for bob; the old one is gone.
  SetRoom(5, {{"NON_MASTER_USER_READY", true}});
  EXPECT_TRUE(service.FindRoom("r")->CustomProperties.at("NON_MASTER_USER_READY").AsBool());
}

TEST_F(RoomsTest, TheMasterPassesOnWhenItLeaves) {
  Pair();
  service.Disconnected(1, now);
  ASSERT_EQ(Count(2, Op::PlayerLeft), 1);
  ASSERT_EQ(Count(2, Op::MasterSwitched), 1);
  EXPECT_EQ(Of(2, Op::MasterSwitched)[0].Int(0), 2);
  // Only the master may write "Timeout", so this succeeds only because bob has taken over the
  // role. It moves from the initial 3 to 1.
  SetRoom(2, {{"Timeout", std::int32_t{1}}}, {{"Timeout", std::int32_t{3}}});
  EXPECT_EQ(service.FindRoom("r")->CustomProperties.at("Timeout").AsInt32(), 1);
}

TEST_F(RoomsTest, ARandomJoinTriesTheClausesInOrderOverLobbyProperties) {
  auto room = [](const std::string& name, std::int32_t trophies) {
    realtime::EnterRoomParams p;
    p.RoomName = name;
    p.Lobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
    p.RoomOptions.MaxPlayers = 2;
    p.RoomOptions.CustomRoomProperties = {{"C0", "arena-2"}, {"C1", trophies}, {"C3", name + "-owner"}, {"Secret", std::int32_t{1}}};
    // "Secret" is left out, so it stays a property of the room that the lobby does not list.
    p.RoomOptions.CustomRoomPropertiesForLobby = {"C0", "C1", "C3"};
    return p;
  };
  Connect(1, "far-owner");
  Connect(2, "near-owner");
  for (const auto& [id, params] : {std::pair{Id{1}, room("far", 150)}, std::pair{Id{2}, room("near", 30)}}) {
    Writer w(Op::CreateRoom, 1);
    w.Enter(params);
    Send(id, w);
    ASSERT_EQ(Count(id, Op::Joined), 1);
  }
  auto join = [&](Id id, const std::string& filter, realtime::TypedLobby lobby = {"BattleLobby", realtime::LobbyType::SqlLobby}) {
    realtime::JoinRandomRoomParams p;
    p.Lobby = lobby;
    p.SqlLobbyFilter = filter;
    Writer w(Op::JoinRandom, 1);
    w.Random(p);
    Send(id, w);
  };
  Connect(3, "c");
  // The first clause matches no room, the second only "far" although "near" is older in no clause.
  join(3, "C0 = 'arena-2' AND C1 >= 0 AND C1 <= 25;C0 = 'arena-2' AND C1 >= 100 AND C1 <= 200;C1 >= 0");
  // "far" has 150 in C1 and "near" has 30. Neither lies in 0 to 25, and only 150 lies in 100 to
  // 200, so the search ends before the third clause, which both would satisfy.
  ASSERT_EQ(Count(3, Op::Joined), 1);
  EXPECT_EQ(Of(3, Op::Joined)[0].GetRoom(2).Name, "far");
  Connect(4, "d");
  join(4, "Secret = 1");
  // A filter that does not parse is answered with Error, its code first. A valid filter without a
  // match gets JoinFailed, with the code as the second argument.
  ASSERT_EQ(Count(4, Op::Error), 1) << "not a key: the filter does not parse";
  EXPECT_EQ(static_cast<ErrorCode>(Of(4, Op::Error)[0].Int(0)), ErrorCode::BadFilter);
  join(4, "C9 = 1");  // a key no room lists
  ASSERT_EQ(Count(4, Op::JoinFailed), 1);
  EXPECT_EQ(static_cast<ErrorCode>(Of(4, Op::JoinFailed)[0].Int(1)), ErrorCode::NoMatchFound);
  // The filter does describe "near", so the lobby alone causes the failure. The same filter in the
  // right lobby succeeds just below.
  join(4, "C3 = 'near-owner'", {"LobbyGameEvent", realtime::LobbyType::SqlLobby});
  EXPECT_EQ(Count(4, Op::JoinFailed), 2) << "another lobby's rooms are not candidates";
  join(4, "C3 = 'near-owner'");
  ASSERT_EQ(Count(4, Op::Joined), 1);
  EXPECT_EQ(Of(4, Op::Joined)[0].GetRoom(2).Name, "near");
}

TEST_F(RoomsTest, ASessionStartsWhenBothJoinedOrAfterTheWaitOrAtOnceAlone) {
  // Refused without the frozen configuration.
  Pair();
  JoinSession(1);
  ASSERT_EQ(Count(1, Op::SessionRefused), 1);
  Start(1);
  JoinSession(1);
  ASSERT_EQ(Count(1, Op::SessionJoined), 1);
  EXPECT_EQ(Of(1, Op::SessionJoined)[0].Int(0), 0);
  EXPECT_EQ(Of(1, Op::SessionJoined)[0].Bin(1), (realtime::Bytes{9, 8, 7}));
  // The wait is 45000 ms from alice's join: one short of it nothing happens, and the next
  // millisecond starts the session without bob.
  now += 44999;
  service.Tick(now);
  EXPECT_EQ(Count(1, Op::SessionStarted), 0);
  now += 1;
  service.Tick(now);
  ASSERT_EQ(Count(1, Op::SessionStarted), 1);
  // Late: the slot was given up at the start, and a started session is never re-entered.
  JoinSession(2);
  EXPECT_EQ(Count(2, Op::SessionJoined), 0);
  Input(1, 1);
  const auto filled = Session(1);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0].Player, 1);
  EXPECT_TRUE(filled[0].Commands.empty());

  // Alone in a room: at once.
  Connect(7, "solo");
  // With one player in the room there is nobody to wait for, so the join itself starts the session
  // and no Tick is needed.
  Create(7, "solo-room");
  Start(7);
  JoinSession(7);
  EXPECT_EQ(Count(7, Op::SessionStarted), 1);
}

TEST_F(RoomsTest, SpectatorsWatchWithoutASlotAndTheirInputsAreDropped) {
  Connect(1, "alice");
  Connect(2, "bob");
  Connect(3, "eve");
  Create(1, "r");
  Create(2, "r");
  // The player property "IsSpectator" is what makes eve a watcher. She enters the room like anyone
  // else and takes one of its three places.
  realtime::EnterRoomParams watch = Room("r");
  watch.PlayerProperties = {{"IsSpectator", true}};
  watch.RoomOptions.MaxPlayers = 3;
  // The room holds two; a third is refused, so this room is made for three.
  Connect(4, "host");
  realtime::EnterRoomParams three = Room("r3");
  three.RoomOptions.MaxPlayers = 3;
  Writer c(Op::CreateRoom, 1);
  c.Enter(three);
  Send(4, c);
  watch.RoomName = "r3";
  Writer j(Op::JoinRoom, 1);
  j.Enter(watch);
  Send(3, j);
  Create(2, "r3");
  EXPECT_EQ(Count(2, Op::Joined), 1) << "bob is already in r";
  Connect(5, "bob2");
  Create(5, "r3");
  Start(4);
  JoinSession(3);
  ASSERT_EQ(Count(3, Op::SessionJoined), 1);
  // Slot -1 marks a spectator.
  EXPECT_EQ(Of(3, Op::SessionJoined)[0].Int(0), -1);
  JoinSession(4);
  JoinSession(5);
  ASSERT_EQ(Count(4, Op::SessionStarted), 1);
  EXPECT_EQ(Of(4, Op::SessionStarted)[0].Int(0), 2) << "the spectator holds no slot";
  Input(3, 1);
  EXPECT_TRUE(Session(4).empty());
  Input(4, 1);
  EXPECT_EQ(Session(3).size(), 1u) << "the spectator sees the players' inputs";
  EXPECT_EQ(Session(5).size(), 1u);
}

TEST_F(RoomsTest, ASlotLeftAfterTheStartGetsEmptyInputsForEveryLaterTickOfTheOther) {
  StartedSession();
  // Each input carries a command byte so that bob's real inputs can be told from the empty ones
  // the service fills in.
  for (std::int32_t t = 1; t <= 3; ++t) Input(2, t, 1, {static_cast<std::uint8_t>(t)});
  Input(1, 1);
  service.Disconnected(2, now);
  for (std::int32_t t = 2; t <= 6; ++t) Input(1, t);
  const auto toAlice = Session(1);
  ASSERT_EQ(toAlice.size(), 6u);
  for (std::size_t i = 0; i < toAlice.size(); ++i) {
    EXPECT_EQ(toAlice[i].Tick, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(toAlice[i].Player, 1);
    // Indexes 0 to 2 are bob's own ticks 1 to 3. From index 3, tick 4, the inputs are filled, one
    // for each later tick alice sends.
    EXPECT_EQ(toAlice[i].Commands.empty(), i >= 3) << "tick " << i + 1;
  }
  // Bob comes back to the room but not into the started session.
  Connect(8, "bob");
  Create(8, "r");
  JoinSession(8);
  EXPECT_EQ(Count(8, Op::SessionJoined), 0);
}

// A peer stalled on the gone slot's inputs sends nothing new: the leave itself fills the ticks it
// already sent.
TEST_F(RoomsTest, ALeaveFillsTheGoneSlotUpToTheLastTickTheOtherSentAtOnce) {
  StartedSession();
  for (std::int32_t t = 1; t <= 2; ++t) Input(2, t, 1);
  for (std::int32_t t = 1; t <= 5; ++t) Input(1, t);
  // Alice has sent up to tick 5 but has received only bob's ticks 1 and 2, so she is three ticks
  // short when he leaves.
  ASSERT_EQ(Session(1).size(), 2u);
  service.Disconnected(2, now);
  const auto toAlice = Session(1);
  ASSERT_EQ(toAlice.size(), 5u) << "ticks 3 to 5 filled without a new input of alice";
  for (std::size_t i = 2; i < toAlice.size(); ++i) {
    EXPECT_EQ(toAlice[i].Tick, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(toAlice[i].Player, 1);
    EXPECT_TRUE(toAlice[i].Commands.empty());
  }
  Input(1, 6);
  EXPECT_EQ(Session(1).size(), 6u) << "and on from there, one a tick";
}

class DelayedRelayTest : public RoomsTest {
 protected:
  // Hides nothing in the base: it extends the same options, and is static because it runs before
  // the base fixture is built.
  static RoomOptions Delayed() {
    RoomOptions options = Options();
    options.RelayDelayMs = 50;
    options.RelayJitterMs = 10;
    options.Seed = 4;
    options.AlterChecksumTick = 2;
    options.AlterChecksumSlot = 0;
    return options;
  }
  DelayedRelayTest() : RoomsTest(Delayed()) {}
};

// All 21 messages are sent at the same clock value. None may arrive by 49 ms, and all must by 60,
// the delay of 50 plus the jitter of 10.
TEST_F(DelayedRelayTest, MessagesArriveAfterTheDelayWithinTheJitterAndOneChecksumIsAltered) {
  StartedSession();
  for (std::int32_t t = 1; t <= 20; ++t) Input(1, t);
  lockstep::SessionMessage sum;
  sum.Type = lockstep::SessionMessage::Kind::Checksum;
  sum.Tick = 2;
  // Alice holds slot 0 and this is her checksum for tick 2, which matches both alteration options.
  // Bob therefore receives 0x101 instead of 0x100.
  sum.Checksum = 0x100;
  std::vector<std::uint8_t> bytes;
  realtime::wire::WriteSession(sum, bytes);
  SendRaw(1, bytes);
  service.Tick(now + 49);
  EXPECT_TRUE(Session(2).empty());
  service.Tick(now + 60);
  const auto arrived = Session(2);
  ASSERT_EQ(arrived.size(), 21u);
  // A set, so the test checks that each tick arrives but not in which order.
  std::set<std::int32_t> ticks;
  for (const auto& m : arrived) {
    if (m.Type == lockstep::SessionMessage::Kind::Input) ticks.insert(m.Tick);
    else EXPECT_EQ(m.Checksum, 0x101u);
  }
  EXPECT_EQ(ticks.size(), 20u);
}

class CutLinkTest : public RoomsTest {
 protected:
  static RoomOptions Cut() {
    RoomOptions options = Options();
    // Slot 1 is bob, the second to join the session.
    options.CutLinkTick = 3;
    options.CutLinkSlot = 1;
    return options;
  }
  CutLinkTest() : RoomsTest(Cut()) {}
};

// Bob's ticks 1 and 2 are relayed, tick 3 closes his link and tick 4 comes too late. Alice
// therefore sees two real inputs and then empty ones for ticks 3 to 5.
TEST_F(CutLinkTest, TheCutSlotsLinkClosesWithoutAGoodbyeOnItsTickAndTheOtherPlaysOnWithEmptyInputs) {
  StartedSession();
  for (std::int32_t t = 1; t <= 4; ++t) Input(2, t, 1, {static_cast<std::uint8_t>(t)});
  EXPECT_EQ(closed, (std::set<Id>{2})) << "closed on its tick 3, before relaying it";
  // Unlike a drop for too many errors, the cut is not announced to the connection.
  EXPECT_EQ(Count(2, Op::Goodbye), 0);
  service.Disconnected(2, now);
  for (std::int32_t t = 1; t <= 5; ++t) Input(1, t);
  const auto toAlice = Session(1);
  ASSERT_EQ(toAlice.size(), 5u);
  for (std::size_t i = 0; i < toAlice.size(); ++i) {
    EXPECT_EQ(toAlice[i].Tick, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(toAlice[i].Commands.empty(), i >= 2) << "tick " << i + 1;
  }
}

}  // namespace
}  // namespace rooms
