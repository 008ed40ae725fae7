/*
 * Plays one match between two clients through matchmaking and the relay, then compares their
 * verified checksums with those of a local run. Lobby requests bring two peers into one room and a
 * third into another; each matched client then joins the relay's session, and a listener collects
 * the answers. A peer simulation is built from each slot and configuration, and both are fed the
 * scripted inputs and stepped in turn until tick 600 is verified. A difference in configuration or
 * inputs would surface as a differing checksum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/Session.h"
#include "platform/realtime/SessionTransport.h"
#include "simulation/match/SystemSetup.h"
#include "tests/client/session/SessionFixture.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"

namespace session_tests {
namespace {

using Services::EMatchRequestType;
using Services::Match;
using Services::MatchRequest;

// The relay's answers to one client's session join.
class SessionListener final : public realtime::ClientListener {
 public:
  // Empty until the relay answers, so slot 0 is told apart from no answer.
  std::optional<std::int32_t> slot;
  std::optional<realtime::Bytes> config;
  bool started = false;
  void OnSessionJoined(std::int32_t joinedSlot, const realtime::Bytes& matchConfig) override {
    slot = joinedSlot;
    config = matchConfig;
  }
  void OnSessionStarted(std::int32_t) override { started = true; }
};

// One peer's simulation over its client's session channel.
struct PeerMatch {
  PeerMatch(const battle::StageSetup& setup, const sim::RuntimeConfig& config, realtime::Client& client, std::int32_t slot,
            const lockstep::SessionConfig& settings)
      : Context(config, sim::SystemSetup::CreateSystems(), settings.UpdateRate, &battle::testing::Content()),
        Game(Context, *setup.Map),
        Transport(client),
        Session(battle::RunnerSession::Peer(Game, settings, slot, Transport)),
        Slot(slot) {
    // The callback captures this, so a peer must stay at one address; the test holds each behind a
    // unique_ptr.
    Session.OnVerified([this](std::int32_t tick, std::uint64_t checksum) {
      if (tick < 1) return;
      // Ticks count from 1 and the list from 0: tick 1 goes to index 0, tick 600 to 599. The list
      // only grows, so a lower tick reported later writes its own entry without cutting off the
      // others.
      if (Checksums.size() < static_cast<std::size_t>(tick)) Checksums.resize(static_cast<std::size_t>(tick));
      Checksums[static_cast<std::size_t>(tick - 1)] = checksum;
    });
  }
  // Members are built in this order: the game needs the context, and the session needs both the
  // game and the transport.
  sim::SimulationContext Context;
  battle::RunnerGame Game;
  realtime::SessionTransport Transport;
  battle::RunnerSession Session;
  std::int32_t Slot;
  std::vector<std::uint64_t> Checksums;
};

class EndToEndTest : public SessionTest {
 protected:
  static rooms::ServerOptions Jittered() {
    rooms::ServerOptions options;
    options.Rooms.RelayDelayMs = 15;
    options.Rooms.RelayJitterMs = 10;
    options.Rooms.Seed = 47;
    return options;
  }
  EndToEndTest() : SessionTest(Jittered()) {}
};

std::shared_ptr<MatchRequest> LobbyRequest(const sim::RuntimeConfig* config) {
  auto request = std::make_shared<MatchRequest>();
  request->Type = EMatchRequestType::JoinOrCreateRandom;
  request->ExpectedPlayers = 2;
  request->Plugin = "LockstepRelay";
  request->TypedLobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
  request->RoomProperties = {{"C0", "sample"}, {"C1", 1200}};
  request->RoomPropertiesForLobby = {"C0", "C1"};
  // Both bounds are exclusive: 1200 passes, while a room with 2000 does not. The filter names C0
  // and C1, so both are also listed as lobby properties.
  request->SQLLobbyFilter = "C0 = 'sample' AND C1 > 1000 AND C1 < 1400";
  // The configuration is copied, so requests do not share one object; with null the request keeps
  // what it was made with.
  if (config != nullptr) request->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>(*config);
  return request;
}

// Two applications meet in a filtered lobby room, the master starts it by compare-and-set, both
// read one configuration, and their lock-step sessions play the sample script over the jittered
// relay: every verified checksum is the local run's (`battle play --checksums`).
TEST_F(EndToEndTest, TwoClientsMeetStartAndPlayTheSampleOverTheRelay) {
  constexpr std::int32_t Ticks = 600;
  const battle::StageSetup setup = battle::testing::Sample();
  const battle::MatchInputs inputs = battle::testing::SampleTowersScript();
  const battle::LocalRun local = battle::PlayLocal(setup, battle::testing::Content(), inputs, Ticks);
  ASSERT_GE(local.Checksums.size(), static_cast<std::size_t>(Ticks));

  Peer& a = AddPeer("user-a");
  Peer& b = AddPeer("user-b");
  // A lobby room of another arena is not joined.
  Peer& c = AddPeer("user-c");
  std::array<std::shared_ptr<Match>, 3> matches;
  // The third peer runs between the two that should meet, so its room already exists when user-b
  // searches. The matches follow this order: index 1 is user-c, index 2 is user-b.
  std::array<Peer*, 3> who{&a, &c, &b};
  for (std::size_t i = 0; i < 3; ++i) {
    Connect(*who[i]);
    ASSERT_TRUE(Settle([&] { return who[i]->network->IsConnectedToMasterServer(); }));
    auto request = LobbyRequest(&setup.Config);
    if (who[i] == &c) {
      // The 1200 of user-a fails this filter, so user-c opens a room of its own; its 2000 in turn
      // fails user-b's upper bound of 1400.
      request->RoomProperties["C1"] = 2000;
      request->SQLLobbyFilter = "C1 > 1800";
    }
    matches[i] = who[i]->matchmaking->Run(request);
    ASSERT_TRUE(Settle([&] { return matches[i]->IsInRoom(); })) << who[i]->userID;
  }
  Match& first = *matches[0];
  Match& other = *matches[1];
  Match& second = *matches[2];
  ASSERT_TRUE(Settle([&] { return first.HasStarted && second.HasStarted; }));
  EXPECT_EQ(first.Room()->Name, second.Room()->Name);
  EXPECT_NE(other.Room()->Name, first.Room()->Name);
  EXPECT_FALSE(other.HasStarted);
  ASSERT_NE(first.Config, nullptr);
  ASSERT_NE(second.Config, nullptr);
  ASSERT_NE(second.Config->RuntimeConfig, nullptr);
  EXPECT_EQ(*first.Config->RuntimeConfig, setup.Config);
  EXPECT_EQ(*second.Config->RuntimeConfig, setup.Config);

  // The sessions: each joins through its own client and gets its slot and the frozen config.
  std::array<SessionListener, 2> listeners;
  std::array<Peer*, 2> players{&a, &b};
  for (std::size_t i = 0; i < 2; ++i) {
    // Registered before the join is sent, so the answer cannot arrive unheard.
    players[i]->network->Client()->AddCallbackTarget(&listeners[i]);
    ASSERT_TRUE(players[i]->network->Client()->JoinSession());
  }
  ASSERT_TRUE(Settle([&] { return listeners[0].started && listeners[1].started; }));
  ASSERT_TRUE(listeners[0].slot && listeners[1].slot);
  EXPECT_NE(*listeners[0].slot, *listeners[1].slot);
  EXPECT_EQ(*listeners[0].config, *listeners[1].config);

  lockstep::SessionConfig settings{60, 2, 0, 64, 64};
  settings.MaxPredictionTicks = 24;
  std::array<std::unique_ptr<PeerMatch>, 2> peers;
  for (std::size_t i = 0; i < 2; ++i) {
    peers[i] = std::make_unique<PeerMatch>(setup, players[i] == &a ? *first.Config->RuntimeConfig : *second.Config->RuntimeConfig,
                                           *players[i]->network->Client(), *listeners[i].slot, settings);
  }
  const auto done = [&] { return peers[0]->Session.VerifiedTick() >= Ticks && peers[1]->Session.VerifiedTick() >= Ticks; };
  // The condition itself does the work: each time Settle evaluates it, both peers are fed and
  // stepped once before the check for completion.
  const bool finished = Settle([&] {
    for (auto& peer : peers) {
      // Inputs go in before the step, for the next tick to be predicted plus the input delay:
      // predicted tick 10 with a delay of 2 gives tick 13.
      inputs.Feed(peer->Session, peer->Session.PredictedTick() + 1 + settings.InputDelay, peer->Slot);
      peer->Session.Step();
      peer->Context.Events().Dispatch(peer->Session.VerifiedTick(), [](std::int32_t, const lockstep::SimulationEvent&) {});
    }
    return done();
  });
  ASSERT_TRUE(finished) << "verified " << peers[0]->Session.VerifiedTick() << " and " << peers[1]->Session.VerifiedTick();
  for (const auto& peer : peers) {
    ASSERT_GE(peer->Checksums.size(), static_cast<std::size_t>(Ticks));
    for (std::int32_t tick = 1; tick <= Ticks; ++tick) {
      // The assertion ends the test at the first differing tick, which is where the two runs
      // parted.
      ASSERT_EQ(peer->Checksums[static_cast<std::size_t>(tick - 1)], local.Checksums[static_cast<std::size_t>(tick - 1)])
          << "slot " << peer->Slot << " tick " << tick;
    }
  }
  for (auto* player : players) player->network->Client()->RemoveCallbackTarget(&listeners[player == &a ? 0 : 1]);
}

}  // namespace
}  // namespace session_tests
