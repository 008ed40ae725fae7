#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/lockstep/EventQueue.h"
#include "platform/lockstep/Session.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {
namespace {

// A toy game whose state folds every tick's inputs, so any missed, doubled or reordered input
// shows in the checksum.
struct ToyFrame {
  std::int32_t Tick = 0;
  std::uint64_t State = 1469598103934665603ull;
  std::int32_t PlayerDataSeen = 0;
};

struct ToyGame {
  using Frame = ToyFrame;
  std::int32_t VerifiedSteps = 0;
  std::int32_t PredictedSteps = 0;
  std::int32_t DivergeAtTick = 0;

  std::unique_ptr<Frame> CreateFrame() { return std::make_unique<Frame>(); }
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool verified) {
    ++frame.Tick;
    (verified ? VerifiedSteps : PredictedSteps)++;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
      frame.State = (frame.State ^ (p + 1)) * 1099511628211ull;
      for (std::uint8_t b : inputs[p].Command) frame.State = (frame.State ^ b) * 1099511628211ull;
      if (inputs[p].PlayerData != nullptr) {
        ++frame.PlayerDataSeen;
        for (std::uint8_t b : *inputs[p].PlayerData) frame.State = (frame.State ^ (b + 7)) * 1099511628211ull;
      }
    }
    if (DivergeAtTick != 0 && frame.Tick == DivergeAtTick) frame.State ^= 0xDEAD;
  }
  std::vector<std::uint8_t> Snapshot(const Frame& frame) {
    std::vector<std::uint8_t> bytes(sizeof(frame.State) + sizeof(frame.Tick));
    std::memcpy(bytes.data(), &frame.State, sizeof(frame.State));
    std::memcpy(bytes.data() + sizeof(frame.State), &frame.Tick, sizeof(frame.Tick));
    return bytes;
  }
  std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) {
    std::uint64_t h = 0;
    for (std::uint8_t b : snapshot) h = (h ^ b) * 1099511628211ull;
    return h;
  }
  std::int32_t TickOf(const Frame& frame) { return frame.Tick; }
};

// Who sends what at which step: the same schedule drives every form of the match.
struct Sent {
  std::int32_t Step;
  std::int32_t Player;
  std::uint8_t Byte;
};
constexpr Sent Schedule[] = {{3, 0, 10}, {3, 1, 20}, {4, 1, 21}, {40, 0, 11}, {41, 1, 22}, {41, 1, 23},
                             {90, 0, 12}, {150, 1, 24}, {151, 0, 13}, {152, 1, 25}};

constexpr SessionConfig Config{60, 2, 2, 64};
constexpr std::int32_t Steps = 400;

std::map<std::int32_t, std::uint64_t> RunLocal() {
  ToyGame game;
  auto session = Session<ToyGame>::Local(game, Config);
  std::map<std::int32_t, std::uint64_t> checksums;
  session.OnVerified([&](std::int32_t tick, std::uint64_t checksum) { checksums[tick] = checksum; });
  session.SetPlayerData(0, {1, 2});
  session.SetPlayerData(1, {3});
  for (std::int32_t step = 1; step <= Steps; ++step) {
    for (const auto& s : Schedule) {
      if (s.Step == step) session.SendCommand(s.Player, {s.Byte});
    }
    session.Step();
  }
  EXPECT_EQ(game.PredictedSteps, 0) << "a local session predicts nothing";
  EXPECT_EQ(session.VerifiedFrame().PlayerDataSeen, 2);
  return checksums;
}

struct PeerRun {
  std::map<std::int32_t, std::uint64_t> Checksums[2];
  std::int32_t Rollbacks[2] = {0, 0};
  std::int32_t Promotions[2] = {0, 0};
  std::int32_t VerifiedSteps[2] = {0, 0};
  std::vector<std::int32_t> MismatchTicks;
};

// A toy game whose predicted frame may stand for the verified one once its inputs are confirmed.
struct PromotingGame : ToyGame {
  bool CanPromote(const Frame&) const { return true; }
};

template <typename Game = ToyGame>
PeerRun RunPeers(std::int32_t delay, std::int32_t jitter, std::int32_t divergeAtTick = 0) {
  InProcessLink link(delay, jitter, 99);
  Game games[2];
  games[1].DivergeAtTick = divergeAtTick;
  auto a = Session<Game>::Peer(games[0], Config, 0, link.Endpoint(0));
  auto b = Session<Game>::Peer(games[1], Config, 1, link.Endpoint(1));
  PeerRun run;
  Session<Game>* sessions[2] = {&a, &b};
  for (int side = 0; side < 2; ++side) {
    sessions[side]->OnVerified([&run, side](std::int32_t tick, std::uint64_t checksum) { run.Checksums[side][tick] = checksum; });
    sessions[side]->OnChecksumMismatch([&run](std::int32_t tick, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) {
      run.MismatchTicks.push_back(tick);
    });
  }
  a.SetPlayerData(0, {1, 2});
  b.SetPlayerData(1, {3});
  // Extra steps let the last inputs arrive and be verified.
  for (std::int32_t step = 1; step <= Steps + delay + jitter + 4; ++step) {
    for (const auto& s : Schedule) {
      if (s.Step == step) sessions[s.Player]->SendCommand(s.Player, {s.Byte});
    }
    a.Step();
    b.Step();
  }
  for (int side = 0; side < 2; ++side) {
    run.Rollbacks[side] = sessions[side]->Rollbacks();
    run.Promotions[side] = sessions[side]->Promotions();
    run.VerifiedSteps[side] = games[side].VerifiedSteps;
  }
  return run;
}

TEST(Session, APeerPairWithLateJitteredInputsVerifiesTheLocalRunTickByTick) {
  const auto local = RunLocal();
  ASSERT_EQ(local.size(), static_cast<std::size_t>(Steps));
  const auto peers = RunPeers(3, 4);
  EXPECT_GT(peers.Rollbacks[0] + peers.Rollbacks[1], 0) << "late inputs must have been re-simulated";
  for (int side = 0; side < 2; ++side) {
    for (const auto& [tick, checksum] : local) {
      ASSERT_TRUE(peers.Checksums[side].count(tick)) << "side " << side << " never verified tick " << tick;
      ASSERT_EQ(peers.Checksums[side].at(tick), checksum) << "side " << side << " differs first at tick " << tick;
    }
  }
  EXPECT_TRUE(peers.MismatchTicks.empty());
}

// Where the predicted frame is confirmed the verified frame takes it over instead of stepping: the
// same checksums on every tick, one verified step fewer per promotion, and none for a game that does
// not allow it.
TEST(Session, APromotedPredictionVerifiesTheSameTicksWithFewerSteps) {
  const auto local = RunLocal();
  std::int32_t promoted = 0;
  for (const auto& [delay, jitter] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 3}, std::pair{3, 4}}) {
    SCOPED_TRACE(testing::Message() << "delay " << delay << ", jitter " << jitter);
    const auto stepping = RunPeers(delay, jitter);
    const auto promoting = RunPeers<PromotingGame>(delay, jitter);
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(stepping.Promotions[side], 0);
      EXPECT_EQ(promoting.Checksums[side], stepping.Checksums[side]) << "side " << side;
      for (const auto& [tick, checksum] : local) ASSERT_EQ(promoting.Checksums[side].at(tick), checksum) << "tick " << tick;
      EXPECT_EQ(promoting.VerifiedSteps[side] + promoting.Promotions[side], stepping.VerifiedSteps[side]) << "side " << side;
      promoted += promoting.Promotions[side];
    }
    EXPECT_TRUE(promoting.MismatchTicks.empty());
  }
  EXPECT_GT(promoted, 0) << "no link made a confirmed prediction catch up with the verified frame";
}

TEST(Session, APeerThatDivergesIsCaughtAtThatTick) {
  const auto peers = RunPeers(2, 2, 57);
  ASSERT_FALSE(peers.MismatchTicks.empty());
  EXPECT_EQ(peers.MismatchTicks.front(), 57);
}

// The frame a toy game has at `tick`, stepped alone without inputs.
std::vector<std::uint8_t> ToyFrameAt(std::int32_t tick, std::int32_t divergeAtTick) {
  ToyGame game;
  game.DivergeAtTick = divergeAtTick;
  auto frame = game.CreateFrame();
  const PlayerTickInput none[2] = {};
  while (frame->Tick < tick) game.Step(*frame, none, true);
  return game.Snapshot(*frame);
}

// Each side reports the tick that differs with its own frame of exactly that tick, whether the
// peer's checksum is there as the tick is verified (the verified frame), comes later on a tick that
// is kept (a kept frame) or on one between (rebuilt from the kept frame before it), including one
// before the first kept tick after the start; and so with the verified frame promoted from the
// predicted one and left behind the verified tick.
template <typename Game>
void ExpectDesyncReportsOfTheFrameOfThatTick() {
  for (const std::int32_t tick : {30, 32, 5, 47}) {
    for (const std::int32_t delay : {0, 3, 20}) {
      SCOPED_TRACE(testing::Message() << "tick " << tick << ", delay " << delay);
      InProcessLink link(delay, 0, 5);
      Game games[2];
      games[1].DivergeAtTick = tick;
      auto a = Session<Game>::Peer(games[0], Config, 0, link.Endpoint(0));
      auto b = Session<Game>::Peer(games[1], Config, 1, link.Endpoint(1));
      Session<Game>* sessions[2] = {&a, &b};
      std::uint64_t sent[2][200] = {};
      std::int32_t reports[2] = {0, 0};
      for (int side = 0; side < 2; ++side) {
        sessions[side]->OnVerified([&, side](std::int32_t t, std::uint64_t checksum) { sent[side][t] = checksum; });
        sessions[side]->OnChecksumMismatch([&, side](std::int32_t at, std::uint64_t local, std::uint64_t remote,
                                                     const std::vector<std::uint8_t>& snapshot) {
          if (reports[side]++ != 0) return;
          EXPECT_EQ(at, tick) << "side " << side;
          EXPECT_EQ(snapshot, ToyFrameAt(tick, side == 1 ? tick : 0)) << "side " << side;
          EXPECT_EQ(games[side].Checksum(snapshot), local) << "side " << side;
          EXPECT_EQ(local, sent[side][tick]) << "side " << side;
          EXPECT_EQ(remote, sent[1 - side][tick]) << "side " << side;
        });
      }
      for (std::int32_t step = 1; step <= 100; ++step) {
        a.Step();
        b.Step();
      }
      EXPECT_GT(reports[0], 0);
      EXPECT_GT(reports[1], 0);
    }
  }
}

TEST(Session, ADesyncReportHoldsTheFrameOfThatTickOnEitherSide) {
  ExpectDesyncReportsOfTheFrameOfThatTick<ToyGame>();
  ExpectDesyncReportsOfTheFrameOfThatTick<PromotingGame>();
}

// A game that lets a predicted frame be promoted except on every fifth tick (as a tick that raised
// synced events), and tells verified steps from the steps that rebuild a promoted tick.
struct SelectiveGame : ToyGame {
  std::vector<std::int32_t> VerifiedTicks;
  std::int32_t Resteps = 0;
  bool CanPromote(const Frame& frame) const { return frame.Tick % 5 != 0; }
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool verified) {
    ToyGame::Step(frame, inputs, verified);
    if (verified) VerifiedTicks.push_back(frame.Tick);
  }
  void Restep(Frame& frame, std::span<const PlayerTickInput> inputs) {
    ToyGame::Step(frame, inputs, true);
    --VerifiedSteps;
    ++Resteps;
  }
};

// Promoted ticks leave the verified frame behind, where it cannot be read: once caught up it is at
// the verified tick and holds what a local run has there, a tick the game does not let be promoted
// is stepped as verified, and every verified tick is stepped, stepped again to catch up, or promoted.
TEST(Session, APromotedVerifiedFrameCatchesUpWhenAsked) {
  std::int32_t behind = 0;
  ToyGame reference;
  auto local = reference.CreateFrame();
  for (const auto& [delay, jitter] : {std::pair{3, 0}, std::pair{3, 4}, std::pair{6, 2}}) {
    SCOPED_TRACE(testing::Message() << "delay " << delay << ", jitter " << jitter);
    InProcessLink link(delay, jitter, 7);
    SelectiveGame games[2];
    auto a = Session<SelectiveGame>::Peer(games[0], Config, 0, link.Endpoint(0));
    auto b = Session<SelectiveGame>::Peer(games[1], Config, 1, link.Endpoint(1));
    std::map<std::int32_t, std::uint64_t> checksums;
    a.OnVerified([&](std::int32_t tick, std::uint64_t checksum) { checksums[tick] = checksum; });
    const PlayerTickInput none[2] = {};
    *local = ToyFrame{};
    for (std::int32_t step = 1; step <= 150; ++step) {
      a.Step();
      b.Step();
      if (step % 37 != 0) continue;
      if (!a.CaughtUp()) {
        ++behind;
        EXPECT_THROW((void)a.VerifiedFrame(), std::logic_error) << "step " << step;
      }
      a.CatchUp();
      ASSERT_TRUE(a.CaughtUp());
      const ToyFrame& verified = a.VerifiedFrame();
      while (local->Tick < a.VerifiedTick()) reference.Step(*local, none, true);
      ASSERT_EQ(verified.Tick, a.VerifiedTick()) << "step " << step;
      EXPECT_EQ(verified.State, local->State) << "step " << step;
    }
    ASSERT_GT(a.VerifiedTick(), 100);
    EXPECT_GT(a.Promotions(), 0);
    EXPECT_GT(games[0].Resteps, 0) << "the verified frame never had to catch up";
    for (std::int32_t tick = 5; tick <= a.VerifiedTick(); tick += 5) {
      EXPECT_NE(std::find(games[0].VerifiedTicks.begin(), games[0].VerifiedTicks.end(), tick), games[0].VerifiedTicks.end())
          << "tick " << tick << " was promoted";
    }
    EXPECT_EQ(games[0].VerifiedSteps + games[0].Resteps + a.Promotions(), a.VerifiedTick());
    auto replay = reference.CreateFrame();
    for (const auto& [tick, checksum] : checksums) {
      reference.Step(*replay, none, true);
      ASSERT_EQ(checksum, reference.Checksum(reference.Snapshot(*replay))) << "tick " << tick;
    }
  }
  EXPECT_GT(behind, 0) << "the verified frame was never behind when read";
}

// A promoting game whose frames count the copies made of them.
std::int32_t frameCopies = 0;
struct CountedFrame : ToyFrame {
  CountedFrame() = default;
  CountedFrame(const CountedFrame&) = default;
  CountedFrame& operator=(const CountedFrame& other) {
    ToyFrame::operator=(other);
    ++frameCopies;
    return *this;
  }
};
struct CopyCountingGame : PromotingGame {
  using Frame = CountedFrame;
  std::unique_ptr<Frame> CreateFrame() { return std::make_unique<Frame>(); }
};

// Two peers over a link that holds every message four receives, with peer 0's verified checksums.
template <typename Game>
struct PeerPair {
  explicit PeerPair(const SessionConfig& config)
      : a(Session<Game>::Peer(games[0], config, 0, link.Endpoint(0))), b(Session<Game>::Peer(games[1], config, 1, link.Endpoint(1))) {
    a.OnVerified([this](std::int32_t tick, std::uint64_t checksum) { checksums[tick] = checksum; });
  }
  PeerPair(const PeerPair&) = delete;
  PeerPair& operator=(const PeerPair&) = delete;

  InProcessLink link{4, 0, 3};
  Game games[2];
  Session<Game> a;
  Session<Game> b;
  std::map<std::int32_t, std::uint64_t> checksums;
};

// A promoting peer copies its predicted frame every eighth tick at most, and the copy of a kept tick
// is its kept frame: no other copy, but for the first kept frame, the first prediction and a
// rollback's (with the kept frame it catches up from).
// The verified frame, which then falls behind further, still verifies every tick as the local run.
TEST(Session, APromotedCopyOfAKeptTickIsItsKeptFrame) {
  for (const bool rollback : {false, true}) {
    SCOPED_TRACE(testing::Message() << (rollback ? "a rollback" : "no rollback"));
    PeerPair<CopyCountingGame> peers(Config);
    auto& a = peers.a;
    auto& b = peers.b;
    auto& checksums = peers.checksums;
    ToyGame reference;
    auto local = reference.CreateFrame();
    frameCopies = 0;
    for (std::int32_t step = 1; step <= 300; ++step) {
      // Player 1's command reaches peer 0 late: its predicted frame rolls back.
      if (rollback && step == 100) b.SendCommand(1, {7});
      a.Step();
      b.Step();
    }
    EXPECT_EQ(a.Rollbacks(), rollback ? 1 : 0);
    // Both peers predict the other's inputs.
    EXPECT_LE(frameCopies, 2 * (a.PredictedTick() / 8 + 2) + (rollback ? 2 : 0));
    EXPECT_GT(a.Promotions(), 250);
    for (const auto& [tick, checksum] : checksums) {
      PlayerTickInput inputs[2] = {};
      const std::uint8_t command[] = {7};
      // The command closed on step 100 applies to tick 100 plus the input delay.
      if (rollback && tick == 100 + Config.InputDelay) inputs[1].Command = command;
      reference.Step(*local, inputs, true);
      ASSERT_EQ(checksum, reference.Checksum(reference.Snapshot(*local))) << "tick " << tick;
    }
    a.CatchUp();
    EXPECT_EQ(a.VerifiedFrame().State, local->State);
  }
}

// A promoting game whose frames count their copies, and which counts the steps that rebuild a
// promoted tick's frame.
struct RestepCountingGame : CopyCountingGame {
  std::int32_t Resteps = 0;
  void Restep(Frame& frame, std::span<const PlayerTickInput> inputs) {
    ToyGame::Step(frame, inputs, true);
    ++Resteps;
  }
};

// How often a promoting peer copies its predicted frame follows its rollbacks. Long after the last
// one it copies its kept frames only, and a late rollback steps again no more ticks than lie
// between kept frames; rolled back every 30 ticks it copies every eighth tick, and a rollback steps
// fewer than eight ticks again. Either way every tick verifies as in a local run.
TEST(Session, APromotingPeerCopiesItsPredictionsTheMoreOftenTheMoreItRollsBack) {
  constexpr SessionConfig Reports{60, 2, 0, 64, 64};
  constexpr std::int32_t Steps = 2000;
  // The stretch measured, from long after the start.
  constexpr std::int32_t From = 1400;
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "a rollback every 30 ticks" : "one late rollback");
    frameCopies = 0;
    PeerPair<RestepCountingGame> peers(Reports);
    auto& a = peers.a;
    auto& b = peers.b;
    auto& checksums = peers.checksums;
    auto& games = peers.games;
    const auto sends = [&](std::int32_t step) { return busy ? step % 30 == 0 : step == Steps - 50; };
    std::int32_t copies = 0;
    std::int32_t resteps = 0;
    std::int32_t rollbacks = 0;
    for (std::int32_t step = 1; step <= Steps; ++step) {
      if (step == From) {
        // The sessions count the copies and catch-up steps the games saw so far.
        EXPECT_EQ(a.FrameCopies() + b.FrameCopies(), frameCopies);
        EXPECT_EQ(a.CatchUpSteps(), games[0].Resteps);
        frameCopies = 0;
        resteps = games[0].Resteps;
        rollbacks = a.Rollbacks();
      }
      // Player 1's commands reach peer 0 late: its predicted frame rolls back.
      if (sends(step)) b.SendCommand(1, {static_cast<std::uint8_t>(step)});
      a.Step();
      b.Step();
    }
    copies = frameCopies;
    resteps = games[0].Resteps - resteps;
    rollbacks = a.Rollbacks() - rollbacks;
    ASSERT_EQ(rollbacks, busy ? (Steps - From + 1) / 30 : 1);
    constexpr std::int32_t Stretch = Steps - From;
    if (busy) {
      EXPECT_GE(copies, Stretch / 8);
      EXPECT_LE(resteps, 7 * rollbacks);
    } else {
      // Both peers copy their kept frames, and the rollback its verified frame.
      EXPECT_LE(copies, 2 * (Stretch / 64 + 1) + 2);
      EXPECT_GT(resteps, 0);
      EXPECT_LT(resteps, 64);
    }
    ToyGame reference;
    auto local = reference.CreateFrame();
    ASSERT_GT(checksums.size(), static_cast<std::size_t>(Steps - 10));
    for (const auto& [tick, checksum] : checksums) {
      PlayerTickInput inputs[2] = {};
      const std::uint8_t command[] = {static_cast<std::uint8_t>(tick)};
      // A command closed on a step applies to that step's tick.
      if (sends(tick)) inputs[1].Command = command;
      reference.Step(*local, inputs, true);
      ASSERT_EQ(checksum, reference.Checksum(reference.Snapshot(*local))) << "tick " << tick;
    }
  }
}

// A promoting toy game that raises, on every tick, an unsynced event and, on the ticks whose state
// says so, synced ones whose payload is the state: a prediction that turns out wrong raises other
// synced payloads than the verified step.
struct Note : SimulationEvent {
  static constexpr std::int32_t Id = 0;
  static constexpr bool Synced = false;
  std::uint32_t Value;
};
struct Outcome : SimulationEvent {
  static constexpr std::int32_t Id = 1;
  static constexpr bool Synced = true;
  std::uint32_t Value;
};
constexpr EventKindInfo EventKinds[] = {
    {"Note", 0, false, 1, static_cast<std::int32_t>(sizeof(Note))},
    {"Outcome", 1, true, 2, static_cast<std::int32_t>(sizeof(Outcome))},
};
struct EventGame : PromotingGame {
  EventQueue Queue{EventKinds};
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool verified) {
    ToyGame::Step(frame, inputs, verified);
    Queue.BeginStep(frame.Tick, verified);
    if (auto* note = Queue.Raise<Note>(frame.Tick, verified)) note->Value = static_cast<std::uint32_t>(frame.State);
    for (std::uint64_t i = 0; i < frame.State % 3; ++i) {
      if (auto* outcome = Queue.Raise<Outcome>(frame.Tick, verified)) outcome->Value = static_cast<std::uint32_t>(frame.State + i);
    }
  }
  void Restep(Frame& frame, std::span<const PlayerTickInput> inputs) {
    const EventQueue::MuteScope mute(Queue);
    Step(frame, inputs, true);
  }
  void Promote(std::int32_t tick) { Queue.Promote(tick); }
};

// The synced events a session delivered, as (tick, value), dispatched after each step.
using SyncedLog = std::vector<std::pair<std::int32_t, std::uint32_t>>;
void DispatchInto(Session<EventGame>& session, EventGame& game, SyncedLog& log) {
  game.Queue.Dispatch(session.VerifiedTick(), [&](std::int32_t kind, const SimulationEvent& e) {
    if (const auto* outcome = EventAs<Outcome>(kind, e)) log.emplace_back(e.Tick, outcome->Value);
  });
}

// A peer whose predictions are promoted delivers the synced events a local run does, tick for tick
// and in order, whether its predictions held (no input but none) or were rolled back.
TEST(Session, APromotingPeerDeliversTheSyncedEventsOfALocalRun) {
  for (const bool inputs : {false, true}) {
    SCOPED_TRACE(inputs ? "with inputs" : "without inputs");
    const auto feed = [&](Session<EventGame>& session, std::int32_t step, std::int32_t player) {
      if (!inputs) return;
      if (step == 1) session.SetPlayerData(player, {static_cast<std::uint8_t>(player + 1)});
      for (const auto& s : Schedule) {
        if (s.Step == step && s.Player == player) session.SendCommand(player, {s.Byte});
      }
    };
    EventGame localGame;
    auto local = Session<EventGame>::Local(localGame, Config);
    SyncedLog localLog;
    for (std::int32_t step = 1; step <= Steps; ++step) {
      feed(local, step, 0);
      feed(local, step, 1);
      local.Step();
      DispatchInto(local, localGame, localLog);
    }
    ASSERT_GT(localLog.size(), 100u);
    for (const auto& [delay, jitter] : {std::pair{3, 0}, std::pair{3, 4}, std::pair{6, 2}}) {
      SCOPED_TRACE(testing::Message() << "delay " << delay << ", jitter " << jitter);
      InProcessLink link(delay, jitter, 11);
      EventGame games[2];
      auto a = Session<EventGame>::Peer(games[0], Config, 0, link.Endpoint(0));
      auto b = Session<EventGame>::Peer(games[1], Config, 1, link.Endpoint(1));
      Session<EventGame>* sessions[2] = {&a, &b};
      SyncedLog logs[2];
      for (std::int32_t step = 1; step <= Steps + delay + jitter + 4; ++step) {
        for (std::int32_t side = 0; side < 2; ++side) feed(*sessions[side], step, side);
        for (std::int32_t side = 0; side < 2; ++side) {
          sessions[side]->Step();
          DispatchInto(*sessions[side], games[side], logs[side]);
        }
      }
      // Side 0 steps first each round, so its peer's inputs come a step later than its own go.
      EXPECT_GT(a.Promotions(), Steps / 2);
      EXPECT_EQ(a.Rollbacks() > 0, inputs);
      for (std::int32_t side = 0; side < 2; ++side) {
        SyncedLog& log = logs[side];
        log.erase(std::find_if(log.begin(), log.end(), [](const auto& e) { return e.first > Steps; }), log.end());
        EXPECT_EQ(log, localLog) << "side " << side;
        EXPECT_LT(games[side].Queue.HeldCount(), 3 * (delay + jitter + 1)) << "side " << side;
      }
    }
  }
}

TEST(Session, UpdateRunsWholeStepsFromTheElapsedTime) {
  ToyGame game;
  auto session = Session<ToyGame>::Local(game, Config);
  for (int i = 0; i < 3; ++i) session.Update(FixedPoint::FromRatio(1, 3));
  EXPECT_EQ(session.VerifiedTick(), 59) << "three thirds of a second fall just short of the 60th step";
  session.Update(FixedPoint::FromRaw(2));
  EXPECT_EQ(session.VerifiedTick(), 60);
  session.Update(FixedPoint::FromRaw(-5));
  EXPECT_EQ(session.VerifiedTick(), 60);
}

TEST(Session, InputsFromAPeerForLocalPlayersOrVerifiedTicksAreDropped) {
  InProcessLink link(0, 0, 1);
  ToyGame game;
  auto session = Session<ToyGame>::Peer(game, Config, 0, link.Endpoint(0));
  SessionMessage forged;
  forged.Tick = 5;
  forged.Player = 0;  // our own player
  forged.Commands = {99};
  link.Endpoint(1).Send(forged);
  forged.Player = 7;  // no such player
  link.Endpoint(1).Send(forged);
  for (int i = 0; i < 10; ++i) session.Step();
  EXPECT_EQ(session.VerifiedTick(), 0) << "the remote player's inputs never came, so nothing is verified";
  EXPECT_EQ(session.PredictedTick(), 10);
}

// A peer that starts 300 steps after the other receives inputs for ticks beyond the ring's reach:
// they wait aside until the ring reaches them, and every tick verifies on both sides as in a local
// run, the commands and player data among those inputs included.
TEST(Session, InputsFarAheadOfTheVerifiedTickWaitUntilTheRingReachesThem) {
  constexpr std::int32_t Ahead = 300;
  constexpr std::int32_t Steps = 400;
  // By player, the steps of its own session on which it sends a command.
  const auto commandAt = [](std::int32_t player, std::int32_t step) {
    return player == 0 ? step == 10 : step == 270 || step == 290 || step == 295;
  };
  const auto command = [](std::int32_t player, std::int32_t step) {
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(player * 100 + step % 100)};
  };
  ToyGame localGame;
  auto local = Session<ToyGame>::Local(localGame, Config);
  std::map<std::int32_t, std::uint64_t> expected;
  local.OnVerified([&](std::int32_t tick, std::uint64_t checksum) { expected[tick] = checksum; });
  local.SetPlayerData(0, {1, 2});
  local.SetPlayerData(1, {3});
  for (std::int32_t step = 1; step <= Ahead + Steps; ++step) {
    for (std::int32_t player = 0; player < 2; ++player) {
      if (commandAt(player, step)) local.SendCommand(player, command(player, step));
    }
    local.Step();
  }

  InProcessLink link(1, 0, 5);
  ToyGame games[2];
  auto a = Session<ToyGame>::Peer(games[0], Config, 0, link.Endpoint(0));
  auto b = Session<ToyGame>::Peer(games[1], Config, 1, link.Endpoint(1));
  Session<ToyGame>* sessions[2] = {&a, &b};
  std::map<std::int32_t, std::uint64_t> checksums[2];
  std::int32_t mismatches = 0;
  for (int side = 0; side < 2; ++side) {
    sessions[side]->OnVerified([&checksums, side](std::int32_t tick, std::uint64_t checksum) { checksums[side][tick] = checksum; });
    sessions[side]->OnChecksumMismatch([&](std::int32_t, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) { ++mismatches; });
  }
  a.SetPlayerData(0, {1, 2});
  b.SetPlayerData(1, {3});
  std::int32_t stepped[2] = {0, 0};
  const auto step = [&](int side) {
    ++stepped[side];
    if (commandAt(side, stepped[side])) sessions[side]->SendCommand(side, command(side, stepped[side]));
    sessions[side]->Step();
  };
  for (std::int32_t i = 0; i < Ahead; ++i) step(1);
  // Peer 1 knows only the inputs peer 0 closed at set-up.
  EXPECT_EQ(b.VerifiedTick(), Config.InputDelay);
  for (std::int32_t i = 0; i < Steps; ++i) {
    step(0);
    step(1);
  }
  ASSERT_GT(a.VerifiedTick(), Ahead + 50);
  for (int side = 0; side < 2; ++side) {
    ASSERT_EQ(checksums[side].size(), static_cast<std::size_t>(sessions[side]->VerifiedTick())) << "side " << side;
    for (const auto& [tick, checksum] : checksums[side]) ASSERT_EQ(checksum, expected.at(tick)) << "side " << side << ", tick " << tick;
  }
  EXPECT_EQ(mismatches, 0);
}

// Records each verified tick's command bytes by player.
struct RecordingGame : ToyGame {
  std::map<std::int32_t, std::vector<std::uint8_t>> Commands;  // player 0's, by tick
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool verified) {
    ToyGame::Step(frame, inputs, verified);
    if (verified && !inputs[0].Command.empty()) {
      Commands[frame.Tick].assign(inputs[0].Command.begin(), inputs[0].Command.end());
    }
  }
};

// Commands wait in a queue of kept buffers: however many wait and however long they are, each
// applies alone on its own tick, in the order sent.
TEST(Session, QueuedCommandsApplyOnePerTickInTheOrderSent) {
  RecordingGame game;
  auto session = Session<RecordingGame>::Local(game, SessionConfig{60, 2, 0, 64});
  std::vector<std::vector<std::uint8_t>> sent;
  const auto send = [&](std::uint8_t first, std::size_t length) {
    std::vector<std::uint8_t> command(length);
    for (std::size_t i = 0; i < length; ++i) command[i] = static_cast<std::uint8_t>(first + i);
    session.SendCommand(0, command);
    sent.push_back(std::move(command));
  };
  for (std::uint8_t i = 1; i <= 3; ++i) send(i, 1);
  session.Step();
  session.Step();
  // One waits; seven more, one of them longer than a kept buffer, wrap past the queue's start.
  for (std::uint8_t i = 10; i <= 16; ++i) send(i, i == 13 ? 300 : 2);
  for (int step = 0; step < 12; ++step) session.Step();
  ASSERT_EQ(game.Commands.size(), sent.size());
  std::int32_t tick = 1;
  for (const auto& command : sent) {
    ASSERT_TRUE(game.Commands.count(tick)) << "tick " << tick;
    EXPECT_EQ(game.Commands.at(tick), command) << "tick " << tick;
    ++tick;
  }
}


// One side starts 40 steps late. Without a limit the early side predicts 40 ticks ahead and
// re-simulates them all when the late inputs come; with MaxPredictionTicks it waits at the limit,
// so no rollback reaches further back than the limit plus the link's delay, and both sides still
// verify the local run's checksums.
TEST(Session, MaxPredictionTicksStallsAnEarlyPeerAtTheLimitAndBothAgree) {
  const auto local = RunLocal();
  constexpr std::int32_t Late = 40;
  constexpr std::int32_t Delay = 2;
  for (const std::int32_t limit : {0, 8}) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    SessionConfig config = Config;
    config.MaxPredictionTicks = limit;
    InProcessLink link(Delay, 0, 3);
    ToyGame games[2];
    auto a = Session<ToyGame>::Peer(games[0], config, 0, link.Endpoint(0));
    auto b = Session<ToyGame>::Peer(games[1], config, 1, link.Endpoint(1));
    Session<ToyGame>* sessions[2] = {&a, &b};
    std::map<std::int32_t, std::uint64_t> checksums[2];
    for (int side = 0; side < 2; ++side) {
      sessions[side]->OnVerified([&checksums, side](std::int32_t tick, std::uint64_t checksum) { checksums[side][tick] = checksum; });
    }
    a.SetPlayerData(0, {1, 2});
    b.SetPlayerData(1, {3});
    std::int32_t widest = 0;
    std::int32_t steps[2] = {0, 0};
    // Each side sends the schedule's commands by its own step count, so both runs send the same.
    for (std::int32_t round = 1; round <= Steps + Late + 200; ++round) {
      for (int side = 0; side < 2; ++side) {
        if (side == 1 && round <= Late) continue;
        if (steps[side] >= Steps + Delay + 4 + Late) continue;
        const std::int32_t before = sessions[side]->PredictedTick();
        sessions[side]->Step();
        if (sessions[side]->PredictedTick() == before) continue;  // stalled: nothing closed
        ++steps[side];
        for (const auto& sent : Schedule) {
          if (sent.Step == steps[side] + 1 && sent.Player == side) sessions[side]->SendCommand(side, {sent.Byte});
        }
        widest = std::max(widest, sessions[side]->PredictedTick() - sessions[side]->VerifiedTick());
      }
    }
    if (limit == 0) {
      EXPECT_GE(widest, Late) << "without a limit the early side predicts the whole gap";
      EXPECT_EQ(a.StalledSteps(), 0);
    } else {
      EXPECT_LE(widest, limit + Delay);
      EXPECT_GT(a.StalledSteps(), 0);
    }
    for (int side = 0; side < 2; ++side) {
      for (const auto& [tick, checksum] : local) {
        if (tick > Steps - Delay) break;
        ASSERT_TRUE(checksums[side].count(tick)) << "side " << side << " never verified tick " << tick;
        ASSERT_EQ(checksums[side].at(tick), checksum) << "side " << side << " differs first at tick " << tick;
      }
    }
  }
}

// With a limit set, a peer's input past the ring is dropped instead of growing the overflow.
TEST(Session, MaxPredictionTicksDropsAPeerTickPastTheRing) {
  struct Flood : Transport {
    std::vector<SessionMessage> Out;
    std::int32_t Next = 0;
    void Send(const SessionMessage&) override {}
    std::size_t Receive(std::vector<SessionMessage>& arrived) override {
      // Ticks far ahead: 1,000 past the verified one and more each step.
      for (int i = 0; i < 8; ++i) {
        if (arrived.size() <= static_cast<std::size_t>(i)) arrived.emplace_back();
        arrived[i] = SessionMessage{};
        arrived[i].Tick = 1000 + Next++;
        arrived[i].Player = 1;
        arrived[i].Commands = {1};
      }
      return 8;
    }
  };
  for (const std::int32_t limit : {0, 8}) {
    SessionConfig config = Config;
    config.MaxPredictionTicks = limit;
    Flood flood;
    ToyGame game;
    auto session = Session<ToyGame>::Peer(game, config, 0, flood);
    for (int step = 0; step < 20; ++step) session.Step();
    // The flood's ticks are never verified either way; with the limit they are not even held, so
    // a later honest input of one of those ticks is still taken.
    InputRing ring({true, false}, 0);
    SessionMessage far;
    far.Tick = 1000;
    far.Player = 1;
    far.Commands = {1};
    const PeerInput taken = ring.TakePeerInput(far, 0, limit > 0 ? InputRing::OpenRingTicks : InputRing::MaxPeerLeadTicks);
    EXPECT_EQ(taken, limit > 0 ? PeerInput::Refused : PeerInput::Some) << "limit " << limit;
    EXPECT_EQ(session.VerifiedTick(), 0);
  }
}

}  // namespace
}  // namespace lockstep
