/*
 * Runs session runners against a small deterministic game and a hand-driven relay channel, and
 * checks what a game's code can observe: ticks reached, callbacks, dispatched events, checksums
 * and log lines. A test builds start parameters, starts a runner through the fixture's factory,
 * then moves time by UpdateAll, Update or StepSeconds. The game folds seed and inputs into one
 * number, so equal checksums stand for equal play. Runners live in a registry shared by the tests,
 * and their games refer to the fixture's dispatcher, so the fixture empties the registry before it
 * goes away. The last test uses the event queue and dispatcher alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/EventQueue.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {
namespace {

// One event kind: each step raises the tick it stepped, verified or not.
struct Stepped : SimulationEvent {
  static constexpr std::int32_t Id = 0;
  static constexpr bool Synced = false;
  std::int32_t Verified;
};
// The entry repeats the Id and Synced values of Stepped, so the two have to be changed together.
// The size is that of the whole event, base included.
constexpr EventKindInfo Kinds[] = {{"Stepped", 0, false, 3, static_cast<std::int32_t>(sizeof(Stepped))}};

struct FakeConfig {
  std::int32_t Seed = 0;
};

// A game whose state folds its seed and every tick's inputs; per tick it keeps the commands it saw.
struct FakeFrame {
  std::int32_t Tick = 0;
  std::uint64_t State = 1469598103934665603ull;
  std::map<std::int32_t, std::vector<std::uint8_t>> Commands;  // by tick, every player's bytes in order
  std::vector<std::int32_t> PlayerDataTicks;
};

// Deterministic by design: State depends only on the seed, the order of players and the bytes they
// sent, which lets the tests compare runs by checksum. The event queue belongs to the game, while
// the dispatcher is borrowed and must outlive it.
class FakeGame {
 public:
  using Frame = FakeFrame;
  using Config = FakeConfig;

  FakeGame(const Config& config, EventDispatcher& events) : Seed(config.Seed), events_(events) {}

  std::unique_ptr<Frame> CreateFrame() {
    auto frame = std::make_unique<Frame>();
    // The cast to unsigned keeps a negative seed from being sign-extended: only the low 32 bits of
    // State change.
    frame->State ^= static_cast<std::uint32_t>(Seed);
    return frame;
  }
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool verified) {
    // The tick goes up first, so the event, the command log and the divergence check below name
    // the tick being stepped, starting at 1 for a new frame.
    ++frame.Tick;
    queue_.BeginStep(frame.Tick, verified);
    if (auto* raised = queue_.Raise<Stepped>(frame.Tick, verified)) raised->Verified = verified ? 1 : 0;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
      // Folding the player's index before the bytes makes the same command from another player
      // give another state.
      frame.State = (frame.State ^ (p + 1)) * 1099511628211ull;
      for (std::uint8_t b : inputs[p].Command) {
        frame.State = (frame.State ^ b) * 1099511628211ull;
        // The entry is made by the first byte, so a tick without commands has no entry at all;
        // tests count entries to learn how many ticks had commands.
        frame.Commands[frame.Tick].push_back(b);
      }
      if (inputs[p].PlayerData != nullptr) {
        // Added once per player with data, so a tick repeats: two players sending on tick 1 leave
        // {1, 1}.
        frame.PlayerDataTicks.push_back(frame.Tick);
        for (std::uint8_t b : *inputs[p].PlayerData) frame.State = (frame.State ^ (b + 7)) * 1099511628211ull;
      }
    }
    // Zero means no divergence. Otherwise the state is altered on the given tick and on each one
    // after it, and the change carries into later folds.
    if (DivergeAtTick != 0 && frame.Tick >= DivergeAtTick) frame.State ^= 0xDEAD;
  }
  // Twelve bytes: State in the first eight, Tick in the last four. The command and player data
  // logs are left out, so they do not affect a checksum and do not survive a restore.
  std::vector<std::uint8_t> Snapshot(const Frame& frame) {
    std::vector<std::uint8_t> bytes(sizeof(frame.State) + sizeof(frame.Tick));
    std::memcpy(bytes.data(), &frame.State, sizeof(frame.State));
    std::memcpy(bytes.data() + sizeof(frame.State), &frame.Tick, sizeof(frame.Tick));
    return bytes;
  }
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) {
    if (snapshot.size() != sizeof(frame.State) + sizeof(frame.Tick)) throw std::runtime_error("not a frame");
    // Clears the two logs as well, which the snapshot does not carry; otherwise entries of the
    // frame's former contents would stay beside the restored state.
    frame = Frame{};
    std::memcpy(&frame.State, snapshot.data(), sizeof(frame.State));
    std::memcpy(&frame.Tick, snapshot.data() + sizeof(frame.State), sizeof(frame.Tick));
  }
  std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) {
    std::uint64_t h = 0;
    for (std::uint8_t b : snapshot) h = (h ^ b) * 1099511628211ull;
    return h;
  }
  std::int32_t TickOf(const Frame& frame) { return frame.Tick; }
  // Four bytes, the seed little-endian; anything else is none.
  static std::optional<Config> DecodeConfig(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 4) return std::nullopt;
    Config config;
    // The top byte is widened to unsigned before its shift, since 24 places would push a set high
    // bit into the sign of an int. The bytes {7, 0, 0, 0} give 7, and four bytes of 255 give -1.
    config.Seed = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
    return config;
  }
  // Counts its calls, so a test can tell one dispatch covering several ticks from one dispatch per
  // tick.
  void Dispatch(const Session<FakeGame>& session) {
    ++Dispatches;
    events_.Dispatch(queue_, session.VerifiedTick());
  }

  std::int32_t Seed;
  std::int32_t DivergeAtTick = 0;
  std::int32_t Dispatches = 0;

 private:
  EventQueue queue_{Kinds};
  // Borrowed from the fixture, which has to destroy the runners, and their games with them, before
  // it is destroyed itself.
  EventDispatcher& events_;
};

using Runner = SessionRunner<FakeGame>;

// The inverse of DecodeConfig: a seed of 7 becomes {7, 0, 0, 0}. Going through unsigned keeps the
// shifts well defined for negative seeds.
std::vector<std::uint8_t> SeedBytes(std::int32_t seed) {
  const auto u = static_cast<std::uint32_t>(seed);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

// A room's session channel whose relay answers when the test says.
class FakeNetwork final : public SessionNetwork {
 public:
  explicit FakeNetwork(Transport& transport) : transport_(transport) {}

  bool JoinSession() override {
    // Counted whether or not the join succeeds, so a count of 0 proves the runner did not try.
    ++Joins;
    return InRoom;
  }
  [[nodiscard]] std::optional<std::int32_t> JoinedSlot() const override { return Slot; }
  // Points into this object, so the pointer holds only until the next Answer; null means the relay
  // has not answered yet.
  [[nodiscard]] const std::vector<std::uint8_t>* JoinedConfig() const override { return Config ? &*Config : nullptr; }
  [[nodiscard]] std::string Refusal() const override { return Refused; }
  [[nodiscard]] Transport& SessionTransport() override { return transport_; }
  [[nodiscard]] std::string UserId() const override { return "user"; }

  // Sets slot and configuration together, so a runner polling between updates does not see one
  // without the other. Neither is checked here: tests pass slots and bytes that cannot be played.
  void Answer(std::int32_t slot, std::vector<std::uint8_t> config) {
    Slot = slot;
    Config = std::move(config);
  }

  bool InRoom = true;
  std::int32_t Joins = 0;
  std::optional<std::int32_t> Slot;
  std::optional<std::vector<std::uint8_t>> Config;
  std::string Refused;

 private:
  Transport& transport_;
};

class SessionRunnerTest : public ::testing::Test {
 protected:
  // The order matters: runners are shut down, then destroyed while the dispatcher their games
  // refer to still exists. The subscriptions made under this fixture's address go last; left in
  // place, they would be called for runners of later tests.
  void TearDown() override {
    SessionRunnerBase::ShutdownAll();
    SessionRunnerBase::DestroyShutDown();
    SessionRunnerBase::Unsubscribe(this);
  }

  Runner::GameFactory Factory() {
    // DivergingSeed is read when a runner makes its game, not when the factory is made, so a test
    // may set it at any time before then. The seed is the one the runner passes in, which online
    // is the relay's.
    return [this](const FakeConfig& config) {
      auto game = std::make_unique<FakeGame>(config, Events);
      if (config.Seed == DivergingSeed) game->DivergeAtTick = 5;
      return game;
    };
  }

  // Each player is local, so no tick waits for a remote input and the verified tick can be read
  // right after stepping.
  static Runner::StartParameters Local(std::int32_t players = 2, std::int32_t inputDelay = 0) {
    Runner::StartParameters parameters;
    parameters.Mode = GameMode::Local;
    parameters.RuntimeConfig = std::make_shared<FakeConfig>(FakeConfig{11});
    parameters.SessionConfig.InputDelay = inputDelay;
    parameters.PlayerCount = players;
    parameters.LocalPlayerCount = players;
    return parameters;
  }

  // One local player of two. The parameters hold a bare pointer to the network, so it must outlive
  // the runner's use of it.
  static Runner::StartParameters Online(SessionNetwork& network) {
    Runner::StartParameters parameters;
    parameters.Mode = GameMode::Multiplayer;
    // The client's own configuration, which an online session never plays.
    parameters.RuntimeConfig = std::make_shared<FakeConfig>(FakeConfig{99});
    parameters.PlayerCount = 2;
    parameters.LocalPlayerCount = 1;
    parameters.NetworkClient = &network;
    return parameters;
  }

  // The runner belongs to the registry, not the caller. The reference stays good after Shutdown,
  // but not past the update that destroys shut-down runners.
  Runner& StartLocal(const std::string& id, Runner::StartParameters parameters = Local()) {
    return Runner::Start(std::move(parameters), id, Factory());
  }

  // Needs a running session: after Shutdown, or before the relay has answered, there is none to
  // ask.
  static std::int32_t Ticks(const Runner& runner) { return runner.GameSession()->PredictedTick(); }

  EventDispatcher Events;
  // No test plays a seed of -1, so games do not diverge unless a test sets this.
  std::int32_t DivergingSeed = -1;
};

TEST_F(SessionRunnerTest, TheDefaultRunnerIsTheFirstLiveOneAndShutDownRunnersGoOnTheNextUpdate) {
  EXPECT_EQ(SessionRunnerBase::Default(), nullptr);
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
  Runner& a = StartLocal("a");
  Runner& b = StartLocal("b");
  EXPECT_EQ(SessionRunnerBase::Default(), &a);
  EXPECT_EQ(SessionRunnerBase::Find("b"), &b);
  EXPECT_EQ(SessionRunnerBase::FindBySession(b.Session()), &b);
  EXPECT_EQ(SessionRunnerBase::FindBySession(nullptr), nullptr);
  EXPECT_EQ(RunningSession::Default(), a.Session());

  // Shutdown takes effect in two stages. The session and the lookups by id and default let go at
  // once, while the object itself stays until the next UpdateAll, which is why it can still be
  // asked for its session here.
  a.Shutdown();
  EXPECT_EQ(a.Session(), nullptr);
  EXPECT_EQ(SessionRunnerBase::Default(), &b);
  EXPECT_EQ(SessionRunnerBase::Find("a"), nullptr);
  EXPECT_EQ(SessionRunnerBase::All(), std::vector<SessionRunnerBase*>{&b});

  SessionRunnerBase::ShutdownAll();
  EXPECT_EQ(SessionRunnerBase::Default(), nullptr);
  EXPECT_EQ(RunningSession::Default(), nullptr);
  // Listed until destroyed: a reload waits for this before it starts again.
  EXPECT_TRUE(SessionRunnerBase::AnyLeft());
  SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
}

TEST_F(SessionRunnerTest, SelfSteppingDeltaOverrideAndStepSecondsDecideHowFarAFrameGoes) {
  struct Case {
    const char* name;
    bool selfStepping;
    std::optional<double> deltaOverride;
    double frameSeconds;
    double stepSeconds;  // 0: no StepSeconds call
    std::int32_t ticks;
  };
  // At 60 ticks a second, 0.5 s gives 30 ticks, the 0.25 s override gives 15 in place of the
  // frame's 30, and a self-stepped 0.5 s plus 1.0 s by StepSeconds gives 30 + 60 = 90. The long
  // catch-up is 59.9 * 60 = 3594, with nothing dropped by a cap.
  const Case cases[] = {
      {"self-stepping by the frame time", true, std::nullopt, 0.5, 0, 30},
      {"self-stepping by the override", true, 0.25, 0.5, 0, 15},
      {"off: a frame steps nothing", false, std::nullopt, 0.5, 0, 0},
      {"off: stepped by the given seconds only", false, std::nullopt, 0.5, 1.0, 60},
      {"on and stepped: both", true, std::nullopt, 0.5, 1.0, 90},
      {"a 59.9 s catch-up in one call", false, std::nullopt, 0.5, 59.9, 3594},
      {"no time, no tick", true, std::nullopt, 0, 0, 0},
      {"negative time, no tick", true, std::nullopt, -1.0, -1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runner& runner = StartLocal(c.name);
    runner.SetSelfStepping(c.selfStepping);
    runner.DeltaTimeOverride = c.deltaOverride;
    runner.Update(c.frameSeconds);
    // Only exactly 0 skips the call, so the negative case does reach StepSeconds and shows that it
    // steps nothing.
    if (c.stepSeconds != 0) runner.StepSeconds(c.stepSeconds);
    EXPECT_EQ(Ticks(runner), c.ticks);
    // These runners are updated directly, not by UpdateAll, so the shut-down ones pile up until
    // TearDown destroys them.
    runner.Shutdown();
  }
}

TEST_F(SessionRunnerTest, FrameTimesBelowAFixedPointUnitAddUpToTheirTicks) {
  Runner& runner = StartLocal("frames");
  // 1/60 s is not a whole number of fixed-point units: rounding each frame would lose a tick in 68.
  for (int frame = 0; frame < 600; ++frame) SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_EQ(Ticks(runner), 600);
  // The same through StepSeconds, with a frame shorter than a tick: 700 frames of 1/70 s are 10 s,
  // so 600 more ticks, though some calls step none.
  for (int frame = 0; frame < 700; ++frame) runner.StepSeconds(1.0 / 70);
  EXPECT_EQ(Ticks(runner), 1200);
}

TEST_F(SessionRunnerTest, BeforeStepNamesEachClosingTickOnceAndItsCommandAppliesOnThatTick) {
  Runner& runner = StartLocal("script", Local(2, 2));
  std::vector<std::int32_t> closing;
  runner.BeforeStep = [&](SessionRunnerBase& r, std::int32_t tick) {
    closing.push_back(tick);
    // Sent while tick 5 is closing, which with a delay of 2 happens in the third step. The command
    // still makes that tick, so the callback runs before the tick's inputs are sealed.
    if (tick == 5) r.SendCommand(1, std::vector<std::uint8_t>{42});
  };
  // Six steps verify up to tick 6, just far enough for the command on tick 5 to show in the
  // verified frame, although ticks 7 and 8 are closed as well.
  runner.StepSeconds(6.0 / 60);
  // The first step closes the first tick after the input delay.
  EXPECT_EQ(closing, (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
  const FakeFrame& frame = runner.GameSession()->VerifiedFrame();
  ASSERT_EQ(frame.Commands.size(), 1u);
  EXPECT_EQ(frame.Commands.begin()->first, 5);
  EXPECT_EQ(frame.Commands.begin()->second, std::vector<std::uint8_t>{42});
}

TEST_F(SessionRunnerTest, GameStartIsAnnouncedOnceBeforeTheFirstStepToEverySubscription) {
  std::vector<std::int32_t> seenAtTick;
  const auto onStart = [&](SessionRunnerBase& runner) {
    // Reads 0 when the announcement precedes the first step; anything sent from here can then go
    // with tick 1.
    seenAtTick.push_back(runner.Session()->PredictedTick());
    for (std::int32_t player : runner.Session()->LocalPlayers()) {
      runner.SendPlayerData(player, std::vector<std::uint8_t>{static_cast<std::uint8_t>(player)});
    }
  };
  // Connected twice: called twice.
  SessionRunnerBase::OnGameStarted(this, onStart);
  SessionRunnerBase::OnGameStarted(this, [&](SessionRunnerBase&) { seenAtTick.push_back(-1); });
  Runner& runner = StartLocal("start");
  EXPECT_TRUE(seenAtTick.empty()) << "announced by the first update, once the starter holds the runner";
  for (int frame = 0; frame < 10; ++frame) SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_EQ(seenAtTick, (std::vector<std::int32_t>{0, -1}));
  // Both local players' data went with the first tick's inputs.
  EXPECT_EQ(runner.GameSession()->VerifiedFrame().PlayerDataTicks, (std::vector<std::int32_t>{1, 1}));

  // One call removes both subscriptions of this owner, so the second runner's start adds nothing
  // to the list.
  SessionRunnerBase::Unsubscribe(this);
  StartLocal("second");
  SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_EQ(seenAtTick.size(), 2u);
}

TEST_F(SessionRunnerTest, VerifiedTicksReachTheConsumerInOrderOnlyWhileItIsSet) {
  Runner& runner = StartLocal("verified");
  std::vector<std::int32_t> ticks;
  runner.StepSeconds(2.0 / 60);
  runner.Verified = [&](std::int32_t tick, std::uint64_t) { ticks.push_back(tick); };
  runner.StepSeconds(3.0 / 60);
  runner.Verified = nullptr;
  runner.StepSeconds(2.0 / 60);
  // Ticks 1 and 2 ran before the consumer was set and are not delivered late; 6 and 7 ran after it
  // was cleared.
  EXPECT_EQ(ticks, (std::vector<std::int32_t>{3, 4, 5}));
}

TEST_F(SessionRunnerTest, EventsAreDispatchedOncePerUpdateAfterItsSteps) {
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // tick, verified
  Events.Subscribe<Stepped>(this, [&](const Stepped& e) { seen.emplace_back(e.Tick, e.Verified); });
  Runner& runner = StartLocal("events");
  // One update of three ticks: a single dispatch hands over three events, in tick order.
  runner.Update(3.0 / 60);
  EXPECT_EQ(runner.GetGame()->Dispatches, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {2, 1}, {3, 1}}));
  runner.SetSelfStepping(false);
  runner.Update(1.0);
  EXPECT_EQ(runner.GetGame()->Dispatches, 1) << "a frame that does not step dispatches nothing";
  // The handler writes to a local of this test and TearDown does not clear the dispatcher, so it
  // is removed here. The step after it raises an event that must not reach it.
  Events.Unsubscribe(this);
  runner.StepSeconds(1.0 / 60);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SessionRunnerTest, ARunnerShutDownByACallbackStopsAtOnceAndIsDestroyedAfterTheFrame) {
  Runner& first = StartLocal("first");
  Runner& second = StartLocal("second");
  first.BeforeStep = [](SessionRunnerBase&, std::int32_t tick) {
    // Shuts down both runners from inside the first one's step, with seven ticks of its update
    // still due and the second not yet updated. The running callback belongs to the first, so
    // destruction has to wait until it has returned; it happens by the end of the same UpdateAll.
    if (tick == 3) SessionRunnerBase::ShutdownAll();
  };
  second.BeforeStep = [](SessionRunnerBase&, std::int32_t) { ADD_FAILURE() << "shut down before its update"; };
  SessionRunnerBase::UpdateAll(10.0 / 60);
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
}

TEST_F(SessionRunnerTest, ASessionShutDownFromOutsideShutsItsRunnerDown) {
  Runner& runner = StartLocal("outside");
  RunningSession::ShutdownAll();
  EXPECT_EQ(runner.Session(), nullptr);
  SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
}

TEST_F(SessionRunnerTest, AStartFromTheSerialisedVerifiedFrameGoesOnAsTheUnbrokenRun) {
  const auto checksumsFrom = [](Runner& runner, std::map<std::int32_t, std::uint64_t>& into) {
    runner.Verified = [&into](std::int32_t tick, std::uint64_t checksum) { into[tick] = checksum; };
  };
  // None on the ticks closed past the saved one (41 and 42, within the input delay): a frame
  // carries no inputs in flight.
  const auto commands = [](SessionRunnerBase& r, std::int32_t tick) {
    // Players take turns: tick 50 is sent by player 1, tick 60 by player 0. The command depends on
    // the tick alone, so the reloaded run sends what the unbroken one sent.
    if (tick % 10 == 0) r.SendCommand(tick % 20 == 0 ? 0 : 1, std::vector<std::uint8_t>{static_cast<std::uint8_t>(tick)});
  };
  std::map<std::int32_t, std::uint64_t> unbroken;
  Runner& whole = StartLocal("whole", Local(2, 2));
  whole.BeforeStep = commands;
  checksumsFrom(whole, unbroken);
  whole.StepSeconds(100.0 / 60);

  std::map<std::int32_t, std::uint64_t> reloaded;
  Runner& before = StartLocal("before", Local(2, 2));
  before.BeforeStep = commands;
  before.StepSeconds(40.0 / 60);
  std::int32_t tick = 0;
  // The tick comes back through the argument, and must travel with the bytes as InitialFrame
  // below.
  auto frame = before.SerializeVerifiedFrame(tick);
  EXPECT_EQ(tick, 40);
  auto parameters = Local(2, 2);
  parameters.InitialFrame = tick;
  parameters.FrameData = std::move(frame);
  Runner& after = StartLocal("after", std::move(parameters));
  after.BeforeStep = commands;
  checksumsFrom(after, reloaded);
  EXPECT_EQ(after.GameSession()->VerifiedTick(), 40);
  after.StepSeconds(60.0 / 60);
  // Ticks 41 to 100. Asserted before the loop, because an empty map would pass the comparison
  // without checking anything.
  ASSERT_EQ(reloaded.size(), 60u);
  EXPECT_EQ(reloaded.begin()->first, 41);
  for (const auto& [t, checksum] : reloaded) EXPECT_EQ(checksum, unbroken.at(t)) << "tick " << t;
}

TEST_F(SessionRunnerTest, ParametersThatCannotStartAreRefused) {
  InProcessLink link(0, 0, 1);
  FakeNetwork network(link.Endpoint(0));
  struct Case {
    const char* name;
    Runner::StartParameters parameters;
  };
  // Each case starts from parameters that would do and spoils one thing, so a throw can be put
  // down to that.
  std::vector<Case> cases;
  cases.push_back({"local without a configuration", Local()});
  cases.back().parameters.RuntimeConfig = nullptr;
  cases.push_back({"no players", Local(0)});
  cases.push_back({"more local players than players", Local()});
  cases.back().parameters.LocalPlayerCount = 3;
  cases.push_back({"online without a network client", Online(network)});
  cases.back().parameters.NetworkClient = nullptr;
  cases.push_back({"online from a saved frame", Online(network)});
  // Twelve bytes is the size Restore accepts, so the refusal is about having a saved frame online,
  // not about its length.
  cases.back().parameters.FrameData = std::vector<std::uint8_t>(12);
  cases.push_back({"a session configuration out of range", Local()});
  cases.back().parameters.SessionConfig.UpdateRate = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Runner::Start(c.parameters, c.name, Factory()), std::invalid_argument);
  }
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
  // The online cases are refused before the network is touched, so a bad start leaves no join
  // behind.
  EXPECT_EQ(network.Joins, 0);
}

TEST_F(SessionRunnerTest, AnOnlineSessionIsBuiltFromTheRelaysSlotAndBytesOnceTheyCome) {
  InProcessLink link(2, 3, 5);
  FakeNetwork networks[2] = {FakeNetwork(link.Endpoint(0)), FakeNetwork(link.Endpoint(1))};
  std::int32_t started = 0;
  SessionRunnerBase::OnGameStarted(this, [&](SessionRunnerBase& runner) {
    ++started;
    for (std::int32_t player : runner.Session()->LocalPlayers()) {
      runner.SendPlayerData(player, std::vector<std::uint8_t>{9});
    }
  });
  Runner& a = Runner::Start(Online(networks[0]), "a", Factory(), "client-a");
  Runner& b = Runner::Start(Online(networks[1]), "b", Factory(), "client-b");
  EXPECT_EQ(networks[0].Joins, 1);
  EXPECT_EQ(a.ClientId(), "client-a");
  // Half a second passes without an answer: neither a session nor a configuration may exist yet,
  // not even the client's own.
  SessionRunnerBase::UpdateAll(0.5);
  EXPECT_EQ(a.Session(), nullptr);
  EXPECT_EQ(a.RuntimeConfig(), nullptr);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(SessionRunnerBase::Default(), &a) << "a runner waiting for the relay is live";

  // The relay gives the first starter the second slot.
  networks[0].Answer(1, SeedBytes(7));
  networks[1].Answer(0, SeedBytes(7));
  std::map<std::int32_t, std::uint64_t> checksums[2];
  a.Verified = [&](std::int32_t tick, std::uint64_t checksum) { checksums[0][tick] = checksum; };
  b.Verified = [&](std::int32_t tick, std::uint64_t checksum) { checksums[1][tick] = checksum; };
  for (int frame = 0; frame < 120; ++frame) SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_EQ(started, 2);
  ASSERT_NE(a.Session(), nullptr);
  EXPECT_EQ(a.Session()->LocalPlayers(), std::vector<std::int32_t>{1});
  EXPECT_EQ(b.Session()->LocalPlayers(), std::vector<std::int32_t>{0});
  ASSERT_NE(a.RuntimeConfig(), nullptr);
  // The relay's seed 7 replaces the client's 99 in the runner, the game and the stored parameters
  // alike.
  EXPECT_EQ(a.RuntimeConfig()->Seed, 7);
  EXPECT_EQ(a.GetGame()->Seed, 7);
  EXPECT_EQ(a.Parameters().RuntimeConfig->Seed, 7);
  EXPECT_GT(a.GameSession()->VerifiedTick(), 100);
  std::int32_t compared = 0;
  for (const auto& [tick, checksum] : checksums[0]) {
    // The peers may have verified up to different ticks, so only ticks both reported are compared.
    // The count afterwards keeps the test from passing on too few.
    if (!checksums[1].contains(tick)) continue;
    EXPECT_EQ(checksum, checksums[1][tick]) << "tick " << tick;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST_F(SessionRunnerTest, TheRelaysRefusalOrUnplayableAnswerShutsTheRunnerDownWithAnError) {
  struct Case {
    const char* name;
    bool inRoom;
    std::string refusal;
    std::optional<std::int32_t> slot;
    std::vector<std::uint8_t> bytes;
    const char* logged;
  };
  // With two players the playable slots are 0 and 1, so -1 and 2 fall just outside on either side.
  // Three bytes fail DecodeConfig, which wants four.
  const Case cases[] = {
      {"not in a room", false, "", std::nullopt, {}, "cannot be joined"},
      {"refused", true, "the session has started", std::nullopt, {}, "the session has started"},
      {"bytes that do not decode", true, "", 0, {1, 2, 3}, "does not decode"},
      {"a watcher's slot", true, "", -1, SeedBytes(7), "slot -1"},
      {"a slot past the players", true, "", 2, SeedBytes(7), "slot 2"},
  };
  std::int32_t started = 0;
  SessionRunnerBase::OnGameStarted(this, [&](SessionRunnerBase&) { ++started; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InProcessLink link(0, 0, 1);
    FakeNetwork network(link.Endpoint(0));
    network.InRoom = c.inRoom;
    network.Refused = c.refusal;
    // The first two cases give no answer, so their shutdown must come from the failed join or the
    // refusal.
    if (c.slot) network.Answer(*c.slot, c.bytes);
    // Made anew for each case, so the single expected line is that case's own.
    LogCapture log;
    Runner& runner = Runner::Start(Online(network), c.name, Factory());
    SessionRunnerBase::UpdateAll(1.0 / 60);
    // The runner is already destroyed by this update, so its reference must not be used from here
    // on.
    EXPECT_FALSE(SessionRunnerBase::AnyLeft());
    (void)runner;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].Severity, LogSeverity::Error);
    EXPECT_NE(log.Lines()[0].Text.find(c.logged), std::string::npos) << log.Lines()[0].Text;
  }
  EXPECT_EQ(started, 0);
}

TEST_F(SessionRunnerTest, AnUnansweredJoinGivesUpAfterTheStartTimeOut) {
  InProcessLink link(0, 0, 1);
  FakeNetwork network(link.Endpoint(0));
  auto parameters = Online(network);
  parameters.StartTimeoutSeconds = 1.0;
  LogCapture log;
  Runner::Start(parameters, "late", Factory());
  for (int frame = 0; frame < 59; ++frame) SessionRunnerBase::UpdateAll(1.0 / 60);
  EXPECT_TRUE(SessionRunnerBase::AnyLeft());
  // 59 frames come to just under the 1.0 s limit, and this one takes the total to 61/60 s. Going
  // clearly past it keeps the outcome from hanging on how sixty sums of 1/60 round.
  SessionRunnerBase::UpdateAll(2.0 / 60);
  EXPECT_FALSE(SessionRunnerBase::AnyLeft());
  ASSERT_EQ(log.Lines().size(), 1u);
}

TEST_F(SessionRunnerTest, AChecksumMismatchOfThePeersReachesTheChecksumErrorCallbacks) {
  // Set before the runners start; it matches the seed given to the second peer below, so only that
  // game diverges.
  DivergingSeed = 13;
  InProcessLink link(1, 1, 5);
  FakeNetwork networks[2] = {FakeNetwork(link.Endpoint(0)), FakeNetwork(link.Endpoint(1))};
  struct Report {
    SessionRunnerBase* runner;
    std::int32_t tick;
  };
  std::vector<Report> reports;
  SessionRunnerBase::OnChecksumError(this, [&](SessionRunnerBase& runner, std::int32_t tick, std::uint64_t local,
                                               std::uint64_t remote, const std::vector<std::uint8_t>& snapshot) {
    EXPECT_NE(local, remote);
    EXPECT_FALSE(snapshot.empty());
    reports.push_back({&runner, tick});
  });
  Runner& a = Runner::Start(Online(networks[0]), "a", Factory());
  Runner& b = Runner::Start(Online(networks[1]), "b", Factory());
  networks[0].Answer(0, SeedBytes(0));
  // The second peer's game drifts from tick 5 on.
  networks[1].Answer(1, SeedBytes(13));
  for (int frame = 0; frame < 30; ++frame) SessionRunnerBase::UpdateAll(1.0 / 60);
  ASSERT_FALSE(reports.empty());
  bool fromA = false, fromB = false;
  for (const Report& report : reports) {
    // The peers also start from different seeds, 0 and 13, so their states differ from the outset
    // and a report may name a tick before 5.
    EXPECT_GE(report.tick, 1);
    fromA = fromA || report.runner == &a;
    fromB = fromB || report.runner == &b;
  }
  // Each peer compares for itself, so both runners have to report, not just the one whose game
  // drifts.
  EXPECT_TRUE(fromA && fromB);
}

struct Other : SimulationEvent {
  static constexpr std::int32_t Id = 1;
  static constexpr bool Synced = true;
  std::int32_t Value;
};

TEST(EventDispatcherTest, HandlersHearTheirKindInOrderAndAnUnsubscribedOneIsNotCalledAgain) {
  // Other has Id 1 and so comes second, after the shared Stepped entry with Id 0.
  constexpr EventKindInfo kinds[] = {Kinds[0], {"Other", 1, true, 5, static_cast<std::int32_t>(sizeof(Other))}};
  EventQueue queue(kinds);
  EventDispatcher dispatcher;
  std::vector<std::string> calls;
  // Only the addresses are used, as owner keys; the values are never read.
  int owners[3];
  dispatcher.Subscribe<Stepped>(&owners[0], [&](const Stepped& e) {
    calls.push_back("first " + std::to_string(e.Tick));
    // Unsubscribes the third during the batch and subscribes a late one.
    dispatcher.Unsubscribe(&owners[2]);
    // Runs on each Stepped event, so two events leave two late subscriptions under the same owner.
    dispatcher.Subscribe<Stepped>(&owners[1], [&](const Stepped& late) { calls.push_back("late " + std::to_string(late.Tick)); });
  });
  dispatcher.Subscribe<Other>(&owners[1], [&](const Other& e) { calls.push_back("other " + std::to_string(e.Value)); });
  dispatcher.Subscribe<Stepped>(&owners[2], [&](const Stepped&) { calls.push_back("third"); });
  queue.BeginStep(1, true);
  queue.Raise<Stepped>(1, true);
  queue.Raise<Other>(1, true)->Value = 8;
  queue.Raise<Stepped>(1, true);
  dispatcher.Dispatch(queue, 1);
  // The first Stepped reaches neither the third handler, just removed, nor the late one, just
  // added. The second Stepped reaches the late one added during the first, but not the one added
  // during itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "other 8", "first 1", "late 1"}));
  // The first handler and two late ones. Removing the second owner then drops both late ones and
  // its Other handler, since Unsubscribe covers an owner's handlers of both kinds.
  EXPECT_EQ(dispatcher.Subscribers(Stepped::Id), 3);
  dispatcher.Unsubscribe(&owners[1]);
  EXPECT_EQ(dispatcher.Subscribers(Stepped::Id), 1);
  EXPECT_EQ(dispatcher.Subscribers(Other::Id), 0);
}

}  // namespace
}  // namespace lockstep
