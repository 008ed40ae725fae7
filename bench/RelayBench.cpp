// Lock-step peers through the room service's relay at 0, 50 and 100 ms (with jitter), beside the
// same match over InProcessLink at an equal delay in ticks. The relay runs at 60 ticks a second in
// real time; counters per tick and per 1,000 ticks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <thread>

#include "platform/lockstep/Session.h"
#include "platform/lockstep/Transport.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/SessionTransport.h"
#include "services/rooms/RoomServer.h"

namespace {

// A game cheap enough that the link is what is measured: its state folds every input.
struct FoldGame {
  struct Frame {
    std::int32_t Tick = 0;
    std::uint64_t State = 1469598103934665603ull;
  };
  std::unique_ptr<Frame> CreateFrame() { return std::make_unique<Frame>(); }
  // Folds the player's position in before the command bytes, so the same bytes from another player
  // give another state. An empty command still changes the state through that step.
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool) {
    ++frame.Tick;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
      frame.State = (frame.State ^ (p + 1)) * 1099511628211ull;
      for (std::uint8_t b : inputs[p].Command) frame.State = (frame.State ^ b) * 1099511628211ull;
    }
  }
  // Copies only State, in the machine's byte order; Tick is not part of the snapshot or of the
  // checksum made from it.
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

// At 60 steps a second, 240 ticks are 4 seconds of play.
constexpr std::int32_t Ticks = 240;
constexpr lockstep::SessionConfig Config{60, 2, 2, 64};

// Every 7th tick a side sends a 4-byte command; the bytes sent.
std::size_t Command(lockstep::Session<FoldGame>& session, std::int32_t side, std::int32_t step) {
  // The side shifts the schedule so that the two do not send together: side 0 sends at steps 7, 14
  // and so on, side 1 at 6, 13 and so on. Over 240 steps each of them sends 34 commands, or 136
  // bytes.
  if ((step + side) % 7 != 0) return 0;
  // The step fits the last byte without wrapping as long as Ticks stays at or below 255.
  session.SendCommand(side, std::vector<std::uint8_t>{1, 2, 3, static_cast<std::uint8_t>(step)});
  return 4;
}

// Measures how many steps pass between the closing of a tick for input and its verification. A
// tick closed at step 10 and found verified at step 15 adds 5 to ConfirmTicks and 1 to Confirmed.
// Ticks still open when the run ends are left out of the average.
struct Measure {
  double ConfirmTicks = 0;
  std::int64_t Confirmed = 0;
  std::deque<std::pair<std::int32_t, std::int32_t>> Open;  // closed tick, step
  void Closed(std::int32_t tick, std::int32_t step) { Open.emplace_back(tick, step); }
  void Verified(std::int32_t verified, std::int32_t step) {
    // Only the front is looked at, so ticks must be closed in non-decreasing order. One call may
    // confirm several ticks when verification jumps ahead.
    while (!Open.empty() && Open.front().first <= verified) {
      ConfirmTicks += step - Open.front().second;
      ++Confirmed;
      Open.pop_front();
    }
  }
};

// Adds up both peers and divides by 2 x 240 = 480 peer ticks. For example, 24 rollbacks in all are
// reported as 50 per 1000 ticks.
void Report(benchmark::State& state, lockstep::Session<FoldGame>* sessions[2], Measure measures[2], double wire, double payload) {
  double rollbacks = 0, resimulated = 0, confirm = 0, confirmed = 0;
  for (int s = 0; s < 2; ++s) {
    rollbacks += sessions[s]->Rollbacks();
    resimulated += sessions[s]->ResimulatedTicks();
    confirm += measures[s].ConfirmTicks;
    confirmed += static_cast<double>(measures[s].Confirmed);
  }
  state.counters["wire_bytes_per_tick_per_peer"] = wire / (2.0 * Ticks);
  state.counters["payload_bytes_per_tick_per_peer"] = payload / (2.0 * Ticks);
  // Without a single confirmed tick the average is reported as 0 instead of dividing by zero.
  state.counters["input_to_confirmation_ticks"] = confirmed > 0 ? confirm / confirmed : 0;
  state.counters["rollbacks_per_1000"] = rollbacks * 1000.0 / (2.0 * Ticks);
  state.counters["resimulated_per_1000"] = resimulated * 1000.0 / (2.0 * Ticks);
}

// Starts a relay server, connects two clients, puts them in one room, joins both to the session
// and then plays 240 paced steps. Every stage waits through pump for the state that the next stage
// needs.
void BM_RelayLockstep(benchmark::State& state) {
  const auto delayMs = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    rooms::ServerOptions options;
    options.Rooms.RelayDelayMs = delayMs;
    // Jitter is a fifth of the delay: 0, 10 and 20 ms for the arguments 0, 50 and 100.
    options.Rooms.RelayJitterMs = delayMs / 5;
    // The id and version come from the same default settings that the clients connect with below.
    options.Rooms.AppId = realtime::RealtimeSettings::Default().AppId;
    options.Rooms.AppVersion = realtime::RealtimeSettings::Default().AppVersion;
    rooms::RoomServer server(options);
    // Port 0 is passed in and the port returned is the one the clients' address is built from, so
    // no fixed port is needed.
    const int port = server.StartThread(0);
    // Holds one client together with what its session callbacks report. The main thread polls
    // Started, and Slot later becomes the player number of that client's Session.
    struct Side : realtime::ClientListener {
      realtime::Client Client;
      std::int32_t Slot = -1;
      bool Started = false;
      void OnSessionJoined(std::int32_t slot, const realtime::Bytes&) override { Slot = slot; }
      void OnSessionStarted(std::int32_t) override { Started = true; }
    } sides[2];
    const auto settings = realtime::MakeAppSettings(realtime::RealtimeSettings::Default(), "127.0.0.1:" + std::to_string(port));
    // Services both clients until the condition holds or 5 seconds have passed, then returns the
    // condition evaluated once more. Both clients are serviced even when only one is awaited,
    // because each needs its own messages handled.
    auto pump = [&](auto done) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!done() && std::chrono::steady_clock::now() < until) {
        for (auto& s : sides) s.Client.Service();
      }
      return done();
    };
    for (int i = 0; i < 2; ++i) {
      sides[i].Client.AuthValues.UserId = i == 0 ? "bench-a" : "bench-b";
      sides[i].Client.AddCallbackTarget(&sides[i]);
      sides[i].Client.ConnectUsingSettings(settings);
    }
    if (!pump([&] { return sides[0].Client.IsConnectedAndReady() && sides[1].Client.IsConnectedAndReady(); })) {
      state.SkipWithError("not connected");
      return;
    }
    realtime::EnterRoomParams room;
    room.RoomName = "bench";
    room.RoomOptions.Plugins = std::vector<std::string>{"LockstepRelay"};
    sides[0].Client.OpCreateRoom(room);
    pump([&] { return sides[0].Client.InRoom(); });
    sides[1].Client.OpJoinRoom(room);
    pump([&] { return sides[1].Client.InRoom() && sides[0].Client.CurrentRoom()->PlayerCount() == 2; });
    // The creator publishes the match properties, and the wait that follows makes sure the other
    // client has seen MatchReady before either one joins the session.
    sides[0].Client.SetRoomProperties({{"MatchConfig", realtime::Bytes{1}}, {"MatchReady", true}, {"MatchStarted", true}}, {{"SkipCAS", nullptr}});
    pump([&] { return realtime::Has(sides[1].Client.CurrentRoom()->CustomProperties, "MatchReady"); });
    for (auto& s : sides) s.Client.JoinSession();
    if (!pump([&] { return sides[0].Started && sides[1].Started; })) {
      state.SkipWithError("no session");
      return;
    }
    realtime::SessionTransport transports[2] = {realtime::SessionTransport(sides[0].Client), realtime::SessionTransport(sides[1].Client)};
    FoldGame games[2];
    // The slot reported on joining is used as the player number, because the order of the sides
    // array need not match the order of the slots. The games and transports are declared first, so
    // they outlive the sessions using them.
    auto a = lockstep::Session<FoldGame>::Peer(games[0], Config, sides[0].Slot, transports[0]);
    auto b = lockstep::Session<FoldGame>::Peer(games[1], Config, sides[1].Slot, transports[1]);
    lockstep::Session<FoldGame>* sessions[2] = {&a, &b};
    Measure measures[2];
    // Taken after the setup, so connecting and joining do not count as wire bytes of the match.
    const std::uint64_t sentBefore = sides[0].Client.BytesSent() + sides[1].Client.BytesSent();
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t step = 1; step <= Ticks; ++step) {
      // Each due time is computed from the start and not from the previous step, so one late step
      // does not push back the rest. Step 60 is due at 1,000,000 microseconds and step 240 at
      // 4,000,000.
      const auto due = start + std::chrono::microseconds(step * 1000000 / 60);
      // The wait keeps servicing the clients, so traffic goes on moving between steps.
      while (std::chrono::steady_clock::now() < due) {
        for (auto& s : sides) s.Client.Service();
      }
      for (int s = 0; s < 2; ++s) {
        Command(*sessions[s], sessions[s] == &a ? sides[0].Slot : sides[1].Slot, step);
        sessions[s]->Step();
        // A step's input takes effect InputDelay ticks ahead, so the tick closed by this step is
        // the predicted one plus that delay.
        measures[s].Closed(sessions[s]->PredictedTick() + Config.InputDelay, step);
        measures[s].Verified(sessions[s]->VerifiedTick(), step);
      }
    }
    const double wire = static_cast<double>(sides[0].Client.BytesSent() + sides[1].Client.BytesSent() - sentBefore);
    Report(state, sessions, measures, wire, static_cast<double>(transports[0].PayloadBytesSent() + transports[1].PayloadBytesSent()));
    for (auto& s : sides) s.Client.Disconnect();
    server.Stop();
  }
}
// One iteration already takes 4 seconds of paced play, so it is not repeated. Real time is used
// because the pace is set by the wall clock.
BENCHMARK(BM_RelayLockstep)->Arg(0)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same match over InProcessLink with the relay's delay and jitter in ticks (60 a second).
void BM_InProcessLockstep(benchmark::State& state) {
  const auto delayMs = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    // Integer division turns milliseconds into ticks: 50 ms becomes 3 ticks and 100 ms becomes 6.
    // The jitter of 10 ms falls below one tick and becomes 0, while that of 20 ms becomes 1.
    lockstep::InProcessLink link(delayMs * 60 / 1000, delayMs / 5 * 60 / 1000, 11);
    FoldGame games[2];
    auto a = lockstep::Session<FoldGame>::Peer(games[0], Config, 0, link.Endpoint(0));
    auto b = lockstep::Session<FoldGame>::Peer(games[1], Config, 1, link.Endpoint(1));
    lockstep::Session<FoldGame>* sessions[2] = {&a, &b};
    Measure measures[2];
    double payload = 0;
    // The steps run back to back with no pacing, since the link's delay is counted in ticks and
    // not in real time.
    for (std::int32_t step = 1; step <= Ticks; ++step) {
      for (int s = 0; s < 2; ++s) {
        payload += static_cast<double>(Command(*sessions[s], s, step));
        sessions[s]->Step();
        measures[s].Closed(sessions[s]->PredictedTick() + Config.InputDelay, step);
        measures[s].Verified(sessions[s]->VerifiedTick(), step);
      }
    }
    // Nothing goes on a wire in process.
    Report(state, sessions, measures, 0, payload);
  }
}
BENCHMARK(BM_InProcessLockstep)->Arg(0)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
