/*
 * Runs one or two client peers against the fixture's server and checks what their matches do when
 * they join, start, count down, time out, lose the link or leave. Most tests build a request with
 * TwoPlayerRequest and pass it to Join, which connects the peer and waits until it is in a room. A
 * Raised recorder is then attached to count the match's events, so events from before that point
 * are not in its counts. The session moves on through Advance, Frame and Settle, so a check that
 * something did not happen needs time to pass before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/session/Match.h"
#include "tests/client/session/SessionFixture.h"

namespace session_tests {
namespace {

using Services::EMatchRequestType;
using Services::Match;
using Services::MatchRequest;

// A lobby random join-or-create of two players, as the match manager asks for one.
std::shared_ptr<MatchRequest> TwoPlayerRequest(std::int32_t minStart = 0, std::int32_t timeout = 0) {
  auto request = std::make_shared<MatchRequest>();
  request->Type = EMatchRequestType::JoinOrCreateRandom;
  request->ExpectedPlayers = 2;
  // With 0 the match waits for both expected players; the start table test passes 1 to let the
  // master start alone.
  request->MinStartPlayers = minStart;
  request->Timeout = timeout;
  request->TypedLobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
  // C0 has to agree in three places: the room holds the value, the lobby list publishes the key,
  // and the filter asks for that value. A room created from this request then passes the filter of
  // a second peer using the same request, which is how the two meet.
  request->RoomProperties = {{"C0", "arena-1"}};
  request->RoomPropertiesForLobby = {"C0"};
  request->SQLLobbyFilter = "C0 = 'arena-1'";
  return request;
}

// What one match raised, in order.
struct Raised {
  std::vector<std::string> events;
  // The handlers append to the object they were attached with, so a copy of a recorder would keep
  // just the events it was copied with.
  explicit Raised(Match& match) {
    match.Connected.Add([this](Match&) { events.push_back("Connected"); });
    match.Reconnected.Add([this](Match&) { events.push_back("Reconnected"); });
    match.Disconnected.Add([this](Match&) { events.push_back("Disconnected"); });
    match.Started.Add([this](Match&) { events.push_back("Started"); });
    match.TimedOut.Add([this](Match&) { events.push_back("TimedOut"); });
    match.StartTimedOut.Add([this](Match&) { events.push_back("StartTimedOut"); });
  }
  // Compares whole names: Count("TimedOut") leaves out "StartTimedOut", and a misspelt name gives
  // 0 rather than an error.
  [[nodiscard]] int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e == name ? 1 : 0;
    return n;
  }
};

class MatchTest : public SessionTest {
 protected:
  // A connected peer with a running request.
  std::shared_ptr<Match> Join(Peer& peer, std::shared_ptr<MatchRequest> request) {
    Connect(peer);
    // Join returns a value, and gtest's ASSERT macros need a void function, so a failed wait is
    // recorded here and the method still goes on to return its match.
    EXPECT_TRUE(Settle([&] { return peer.network->IsConnectedToMasterServer(); }));
    auto match = peer.matchmaking->Run(std::move(request));
    // Waiting for the synchronized properties as well as the room lets callers read values such as
    // Timeout straight after Join.
    const bool entered = Settle([&] { return match->IsInRoom() && match->PropertiesSynchronized(); });
    EXPECT_TRUE(entered) << peer.userID << " did not enter a room:\n" << testing::PrintToString(peer.log.Messages);
    return match;
  }
  Peer& a = AddPeer("user-a");
  Peer& b = AddPeer("user-b");
};

TEST_F(MatchTest, TwoPlayersMeetInAFilteredRoomTheMasterStartsAndBothReadOneConfig) {
  auto request = TwoPlayerRequest();
  request->Plugin = "LockstepRelay";
  request->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
  request->Config->RuntimeConfig->Seed = 77;
  auto first = Join(a, request);
  // Attached while the match still waits for a second player, so its single Started event cannot
  // have passed already.
  Raised aRaised(*first);
  Advance(2);
  EXPECT_FALSE(first->HasStarted) << "MinStartPlayers 0: two players are needed";
  EXPECT_EQ(first->Request->Type, EMatchRequestType::JoinOrCreateRandom) << "alone in the room: no rewrite";

  auto bRequest = TwoPlayerRequest();
  bRequest->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
  bRequest->Config->RuntimeConfig->Seed = 5;  // a joiner's configuration is not used
  auto second = Join(b, bRequest);
  Raised bRaised(*second);
  ASSERT_TRUE(Settle([&] { return first->HasStarted && second->HasStarted; }));
  EXPECT_EQ(first->Room()->Name, second->Room()->Name);
  EXPECT_TRUE(first->IsLeader());
  EXPECT_FALSE(second->IsLeader());
  ASSERT_NE(first->Config, nullptr);
  ASSERT_NE(second->Config, nullptr);
  ASSERT_NE(second->Config->RuntimeConfig, nullptr);
  EXPECT_EQ(second->Config->RuntimeConfig->Seed, 77);
  // Dereferenced on purpose: the two peers' configurations must be equal in value, which comparing
  // pointers would not show.
  EXPECT_EQ(*first->Config->RuntimeConfig, *second->Config->RuntimeConfig);
  EXPECT_EQ(first->Request->Type, EMatchRequestType::Join) << "rewritten for a rejoin";
  // A Join by name leads back to this very room, where the random type could pick another.
  EXPECT_EQ(first->Request->Room, first->Room()->Name);
  EXPECT_EQ(realtime::Require(first->Room()->CustomProperties, "Timeout").AsInt32(), 0);
  EXPECT_EQ(aRaised.Count("Started"), 1);
  EXPECT_EQ(bRaised.Count("Started"), 1);
  EXPECT_TRUE(a.Logged("Config loaded!"));
  EXPECT_TRUE(b.Logged("Config loaded!"));
  EXPECT_FALSE(b.Logged("Starting match!")) << "the non-master never starts through the start check";
}

TEST_F(MatchTest, StartTableFromTheClientsSide) {
  // MinStartPlayers 1: the master starts alone; a room without MatchData starts without a config.
  auto alone = Join(a, TwoPlayerRequest(1));
  ASSERT_TRUE(Settle([&] { return alone->HasStarted; }));
  // TwoPlayerRequest leaves RuntimeConfig unset, so the start has no configuration to hand out and
  // the room gets no MatchConfig key.
  EXPECT_EQ(alone->Config, nullptr);
  EXPECT_FALSE(realtime::Has(alone->Room()->CustomProperties, "MatchConfig"));
  // Peer a plays the master again below, so it gives up this room first.
  a.matchmaking->Leave();

  // A spectator does not count: the master waits for a second player.
  auto request = TwoPlayerRequest();
  request->Type = EMatchRequestType::JoinOrCreate;
  request->Room = "watched";
  auto master = Join(a, request);
  auto watching = TwoPlayerRequest();
  watching->Type = EMatchRequestType::Join;
  watching->Room = "watched";
  watching->IsSpectator = true;
  auto spectator = Join(b, watching);
  // The argument says whether spectators count: with one player and one spectator, true gives 2
  // and false gives 1.
  ASSERT_TRUE(Settle([&] { return master->GetPlayerCount(true) == 2 && master->IsPlayerSpectator("user-b"); }));
  // Gives a wrong start time to happen; checked at once, HasStarted would be false in either case.
  Advance(2.5);
  EXPECT_FALSE(master->HasStarted);
  EXPECT_EQ(master->GetPlayerCount(false), 1);
  EXPECT_TRUE(spectator->IsSpectator);
  EXPECT_FALSE(spectator->IsLeader());
  EXPECT_FALSE(b.Logged("Starting match!"));
}

TEST_F(MatchTest, TwoStartsAtOnceApplyOnceAndTheStartEndsTheCountdown) {
  auto request = TwoPlayerRequest(0, 30);
  // With AutoStart off, a full room does not start by itself, so the test alone decides when Start
  // is called and by whom.
  request->AutoStart = false;
  auto first = Join(a, request);
  Raised aRaised(*first);
  auto second = Join(b, TwoPlayerRequest(0, 30));
  Raised bRaised(*second);
  ASSERT_TRUE(Settle([&] { return first->GetPlayerCount(true) == 2 && second->GetPlayerCount(true) == 2; }));
  Advance(2);
  ASSERT_FALSE(first->HasStarted) << "no AutoStart: the room has no such key and nobody starts by itself";
  EXPECT_FALSE(realtime::Has(first->Room()->CustomProperties, "AutoStart"));

  // The room takes the start keys from the master only.
  second->Start();
  // The refusal line shows the server has answered, so the checks after it do not simply run ahead
  // of the reply.
  ASSERT_TRUE(Settle([&] { return b.Logged("OnPropertiesRefused("); }));
  Drain();
  EXPECT_FALSE(second->HasStarted);
  EXPECT_FALSE(realtime::Has(second->Room()->CustomProperties, "MatchReady"));

  std::uint64_t before = 0, after = 0;
  // The counter runs on for the whole test, so just the difference between two readings belongs to
  // the pair of starts below.
  server->Inspect([&](const rooms::RoomService& service) { before = service.Stats().CasRefused; });
  first->Start();
  first->Start();  // sent before the first start's broadcast is back
  // Waits for the refusal on a as well as for the start; otherwise the counter could be read
  // before the second start was answered. The first start turns MatchStarted to true, the second
  // still expects false, so one is applied and one refused.
  ASSERT_TRUE(Settle([&] { return first->HasStarted && second->HasStarted && a.Logged("OnPropertiesRefused("); }));
  server->Inspect([&](const rooms::RoomService& service) { after = service.Stats().CasRefused; });
  EXPECT_EQ(after - before, 1u) << "the second start expected MatchStarted false";
  EXPECT_EQ(aRaised.Count("Started"), 1);
  Advance(2);
  // The countdown began at 30 and only a few seconds were advanced, so 0 comes from the start and
  // not from running down.
  EXPECT_EQ(realtime::Require(first->Room()->CustomProperties, "Timeout").AsInt32(), 0);
  EXPECT_EQ(realtime::Require(second->Room()->CustomProperties, "Timeout").AsInt32(), 0);
  EXPECT_EQ(aRaised.Count("TimedOut") + bRaised.Count("TimedOut"), 0) << "a started match never reaches the time-out step";
}

TEST_F(MatchTest, TheMastersCountdownTimesBothOutAndNonMastersNeverStepIt) {
  auto request = TwoPlayerRequest(0, 3);
  request->Type = EMatchRequestType::JoinOrCreate;
  request->Room = "timed";
  request->ExpectedPlayers = 3;  // never full: the countdown runs out
  auto first = Join(a, request);
  Raised aRaised(*first);
  auto joining = TwoPlayerRequest();
  joining->Type = EMatchRequestType::Join;
  joining->Room = "timed";
  auto second = Join(b, joining);
  Raised bRaised(*second);
  // The joiner's own request asked for a time-out of 0, so this one comes from the room, where the
  // master's request put 3.
  ASSERT_TRUE(second->HasTimeout);
  // Six rounds of a second leave room for a countdown of three. Settle brings the master's latest
  // step to the other peer before the next round.
  for (int round = 0; round < 6 && (aRaised.Count("TimedOut") == 0 || bRaised.Count("TimedOut") == 0); ++round) {
    Advance(1.0);
    Settle([&] { return first->Timeout == second->Timeout; });
  }
  // At least one, not exactly one, because the event repeats on later ticks while Timeout stays
  // below 1.
  EXPECT_GE(aRaised.Count("TimedOut"), 1);
  EXPECT_GE(bRaised.Count("TimedOut"), 1);
  EXPECT_EQ(first->Timeout, 0);
  EXPECT_EQ(second->Timeout, 0);
  EXPECT_FALSE(first->HasStarted);
  std::uint64_t refused = 0;
  server->Inspect([&](const rooms::RoomService& service) { refused = service.Stats().Refused; });
  EXPECT_EQ(refused, 0u) << "the non-master never wrote Timeout (the room refuses it)";
}

TEST_F(MatchTest, ALoneRoomCountsDownToTimedOutEveryTick) {
  auto request = TwoPlayerRequest(0, 3);
  auto match = Join(a, request);
  Raised raised(*match);
  EXPECT_TRUE(match->HasTimeout);
  EXPECT_EQ(match->Timeout, 3);
  std::vector<std::int32_t> seen{match->Timeout};
  double waited = 0;
  // Quarter-second steps are finer than the one-second countdown, so a skipped value would show up
  // as a gap in seen. The limit of 6 ends the loop if the event never comes.
  while (raised.Count("TimedOut") == 0 && waited < 6) {
    Advance(0.25);
    waited += 0.25;
    if (match->Timeout != seen.back()) seen.push_back(match->Timeout);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{3, 2, 1, 0})) << "one step a second";
  // Three one-second steps take about 3.0 s; the bounds allow one quarter step early and two late.
  EXPECT_GE(waited, 2.75);
  EXPECT_LE(waited, 3.5);
  const int raisedSoFar = raised.Count("TimedOut");
  Frame();
  Frame();
  EXPECT_EQ(raised.Count("TimedOut"), raisedSoFar + 2) << "raised on every tick while Timeout < 1";
  EXPECT_FALSE(match->HasStarted);
}

TEST_F(MatchTest, StartTimedOutIsRaisedOnce) {
  auto request = TwoPlayerRequest();
  request->StartTimeout = 1.0f;
  auto match = Join(a, request);
  Raised raised(*match);
  // No second player comes, so the match stays unstarted. The limit passes after one second, and
  // the other two would reveal a repeated event.
  Advance(3);
  EXPECT_EQ(raised.Count("StartTimedOut"), 1);
}

TEST_F(MatchTest, ALostLinkRejoinsTheSameRoomAndReportsReconnectedAfterTheStart) {
  auto first = Join(a, TwoPlayerRequest());
  Raised aRaised(*first);
  auto second = Join(b, TwoPlayerRequest());
  ASSERT_TRUE(Settle([&] { return first->HasStarted && second->HasStarted; }));
  const std::string room = first->Room()->Name;

  // Ends the link at the client and not through the network service, so the service still wants a
  // connection and restores it by itself.
  b.network->Client()->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
  Raised* bRaised = nullptr;
  // Attached after the Disconnect call yet expected to hear Disconnected once: the match raises it
  // during a later update, not inside that call.
  Raised later(*second);
  bRaised = &later;
  ASSERT_TRUE(Settle([&] { return !second->IsInRoom(); }));
  Frame();
  EXPECT_EQ(bRaised->Count("Disconnected"), 1);
  ASSERT_TRUE(Settle([&] { return a.notices.size() == 1; }));
  EXPECT_EQ(a.notices, std::vector<bool>{false}) << "another player left: not the current user";

  Advance(2.2);  // the network retries after 2 s; matchmaking joins the room by name
  ASSERT_TRUE(Settle([&] { return second->IsInRoom(); }));
  Frame();
  EXPECT_EQ(second->Room()->Name, room);
  EXPECT_EQ(bRaised->Count("Reconnected"), 1);
  // Coming back to a room counts as Reconnected alone, so a handler for first arrivals does not
  // run twice.
  EXPECT_EQ(bRaised->Count("Connected"), 0);
  EXPECT_TRUE(b.Logged("Network client changed!"));
}

TEST_F(MatchTest, TwoRunsInOneFrameKeepOnlyTheSecondAndLeaveEndsTheConnection) {
  Connect(a);
  ASSERT_TRUE(Settle([&] { return a.network->IsConnectedToMasterServer(); }));
  auto dropped = a.matchmaking->Run(TwoPlayerRequest());
  // No frame passes between the two runs, so the second request replaces the first before it is
  // processed, and a single processing line is logged.
  auto kept = a.matchmaking->Run(TwoPlayerRequest());
  ASSERT_TRUE(Settle([&] { return kept->IsInRoom(); }));
  EXPECT_FALSE(dropped->IsInitialized());
  EXPECT_EQ(a.matchmaking->CurrentMatch(), kept);
  EXPECT_EQ(a.CountLogged("Processing new Match"), 1);

  a.matchmaking->Leave();
  EXPECT_FALSE(a.matchmaking->IsActive());
  EXPECT_TRUE(kept->IsFinished());
  EXPECT_EQ(a.network->Client(), nullptr) << "matchmaking keeps no connection without a match";
}

TEST_F(MatchTest, RoomOperationsAreSentAtMostEveryQuarterSecond) {
  auto request = std::make_shared<MatchRequest>();
  request->Type = EMatchRequestType::Join;
  request->Room = "nowhere";  // every join fails and is sent again
  Connect(a);
  ASSERT_TRUE(Settle([&] { return a.network->IsConnectedToMasterServer(); }));
  a.matchmaking->Run(request);
  // One second at quarter-second spacing fits four sends, or five with one at each end. Frames of
  // 1/120 s would allow far more if every frame sent one.
  Advance(1.0, 1.0 / 120);
  const int sent = a.CountLogged("TryJoinRoom(), Room: nowhere");
  EXPECT_GE(sent, 2);
  EXPECT_LE(sent, 5);
}

TEST_F(MatchTest, LeaveDuringTheBestRegionProbeKeepsTheConnectionUntilTheProbeEnds) {
  a.network->Connect("");
  a.matchmaking->FindBestRegion();
  EXPECT_TRUE(a.matchmaking->FindingBestRegion());
  a.matchmaking->Leave();
  ASSERT_TRUE(Settle([&] { return !a.matchmaking->FindingBestRegion(); }));
  EXPECT_EQ(a.network->BestRegion(), "local");
  EXPECT_EQ(a.network->Client(), nullptr) << "the probe's end disconnects without a match";
  // A second probe would log something, so an unchanged line count backs up the flag check.
  const std::size_t lines = a.log.Messages.size();
  a.matchmaking->FindBestRegion();
  EXPECT_FALSE(a.matchmaking->FindingBestRegion()) << "known: no second probe";
  EXPECT_EQ(a.log.Messages.size(), lines);
}

}  // namespace
}  // namespace session_tests
