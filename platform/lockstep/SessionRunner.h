#pragma once

// The client side of a lock-step session: a runner that starts a Session<Game> locally or over a
// room's session channel, steps it from the frame loop, and tells the application when the game
// starts and when a checksum disagrees. Generic over the game like Session.h. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/lockstep/RunningSession.h"
#include "platform/lockstep/Session.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {

enum class GameMode : std::int32_t { Multiplayer = 0, Local = 1 };

// What a session records for a replay or a report.
enum class RecordingFlags : std::uint8_t { None = 0, Input = 1, Checksums = 2, Default = 3, All = 255 };

// Snapshots a session keeps for an instant replay; off by default.
struct InstantReplaySettings {
  bool Enabled = false;
  std::int32_t SnapshotIntervalTicks = 60;
  std::int32_t LengthSeconds = 10;
};

// A room's session channel as a runner needs it. The runner asks to join; the relay answers with
// the slot this side plays and the configuration bytes it froze for the room, which are the only
// ones a session over the room is built from. The owner pumps the underlying client.
class SessionNetwork {
 public:
  virtual ~SessionNetwork() = default;
  // Asks the relay for a slot; false when it cannot be asked now (no room).
  virtual bool JoinSession() = 0;
  // The relay's answer once it came: the slot and the frozen configuration.
  [[nodiscard]] virtual std::optional<std::int32_t> JoinedSlot() const = 0;
  [[nodiscard]] virtual const std::vector<std::uint8_t>* JoinedConfig() const = 0;
  // The refusal, when the relay refused the join; empty otherwise.
  [[nodiscard]] virtual std::string Refusal() const = 0;
  // The link the session's messages travel on, valid once joined.
  [[nodiscard]] virtual Transport& SessionTransport() = 0;
  // The user id of this side's realtime client.
  [[nodiscard]] virtual std::string UserId() const = 0;
};

class SessionRunnerBase;

// Called once per start of a runner, when its session exists and before its first step; the
// listener sends its local players' data here.
using GameStartedCallback = std::function<void(SessionRunnerBase& runner)>;
// A verified tick whose checksum the peer's contradicts; `snapshot` is this side's frame of it.
using ChecksumErrorCallback = std::function<void(SessionRunnerBase& runner, std::int32_t tick, std::uint64_t local,
                                                 std::uint64_t remote, const std::vector<std::uint8_t>& snapshot)>;

// What every runner is, whatever its game: its id, its session as the frame loop sees it, the
// stepping switches, and the registry of live runners and callbacks.
class SessionRunnerBase {
 public:
  SessionRunnerBase(const SessionRunnerBase&) = delete;
  SessionRunnerBase& operator=(const SessionRunnerBase&) = delete;
  virtual ~SessionRunnerBase();

  [[nodiscard]] const std::string& Id() const { return id_; }
  [[nodiscard]] GameMode Mode() const { return mode_; }
  // The session handle; null until the session is built (an online start waits for the relay's
  // join answer) and after shutdown.
  [[nodiscard]] virtual RunningSession* Session() const = 0;

  // On (the default): Update steps the session by the frame time. Off: only StepSeconds does.
  void SetSelfStepping(bool on) { selfStepping_ = on; }
  [[nodiscard]] bool SelfStepping() const { return selfStepping_; }
  // When set, Update steps by this many seconds instead of the frame time.
  std::optional<double> DeltaTimeOverride;
  // Called before each session step with the tick whose local inputs the step closes
  // (PredictedTick() + 1 + InputDelay): a scripted player queues its command for that tick here.
  // Once per tick: a step that stalls (MaxPredictionTicks) closes nothing and is not announced.
  std::function<void(SessionRunnerBase& runner, std::int32_t closingTick)> BeforeStep;
  // Called with every verified tick's checksum, in tick order (a local session computes them only
  // while this is set).
  std::function<void(std::int32_t tick, std::uint64_t checksum)> Verified;

  // One frame of the loop: builds the session once the relay answered, then, when self-stepping,
  // steps it by the override or `frameSeconds` and hands the simulation's events over.
  virtual void Update(double frameSeconds) = 0;
  // Steps the session by `seconds` (as many whole ticks as they hold, the rest carried), whatever
  // the self-stepping switch says.
  virtual void StepSeconds(double seconds) = 0;
  // Sends a local player's data and commands (the game's encodings) with its next input.
  virtual void SendPlayerData(std::int32_t player, std::span<const std::uint8_t> data) = 0;
  virtual void SendCommand(std::int32_t player, std::span<const std::uint8_t> command) = 0;
  // The session's verified frame in its portable form (for a save and reload), with its tick.
  [[nodiscard]] virtual std::vector<std::uint8_t> SerializeVerifiedFrame(std::int32_t& tick) = 0;

  void Shutdown();
  [[nodiscard]] bool IsShutDown() const { return shutDown_; }

  // The first live runner in start order; none when none is left.
  [[nodiscard]] static SessionRunnerBase* Default();
  [[nodiscard]] static SessionRunnerBase* Find(const std::string& id);
  // The live runner whose session this is; none.
  [[nodiscard]] static SessionRunnerBase* FindBySession(const RunningSession* session);
  // Every live runner, in start order.
  [[nodiscard]] static std::vector<SessionRunnerBase*> All();
  // Shuts every runner down; they are destroyed on the next UpdateAll (or DestroyShutDown).
  static void ShutdownAll();
  // Whether any runner is listed: a shut-down one is until it is destroyed.
  [[nodiscard]] static bool AnyLeft();
  // Updates every live runner, then destroys those shut down.
  static void UpdateAll(double frameSeconds);
  static void DestroyShutDown();

  // Callbacks by owner: an owner may subscribe several; Unsubscribe(owner) removes all of its own.
  static void OnGameStarted(const void* owner, GameStartedCallback callback);
  static void OnChecksumError(const void* owner, ChecksumErrorCallback callback);
  static void Unsubscribe(const void* owner);

 protected:
  SessionRunnerBase(std::string id, GameMode mode);
  // Runs the game-start callbacks, in subscription order.
  void RaiseGameStarted();
  void RaiseChecksumError(std::int32_t tick, std::uint64_t local, std::uint64_t remote, const std::vector<std::uint8_t>& snapshot);
  virtual void OnShutdown() = 0;
  // Takes ownership of a started runner into the registry.
  static SessionRunnerBase& Adopt(std::unique_ptr<SessionRunnerBase> runner);

 private:
  std::string id_;
  GameMode mode_;
  bool selfStepping_ = true;
  bool shutDown_ = false;
};

// The runner of one game. Game is a Session game (see Session.h) that also offers
//   using Config = ...;                                        the match configuration
//   static std::optional<Config> DecodeConfig(std::span<const std::uint8_t>);   none for bad bytes
//   void Restore(Frame&, std::span<const std::uint8_t> snapshot);   a frame from its portable form
//   void Dispatch(const Session<Game>&);                      hands the update's events over
// and is built for a configuration by the factory given at the start.
template <typename Game>
class SessionRunner final : public SessionRunnerBase {
 public:
  using Config = typename Game::Config;
  using GameFactory = std::function<std::unique_ptr<Game>(const Config& config)>;

  struct StartParameters {
    // The match configuration; an online start replaces it by the relay's frozen bytes.
    std::shared_ptr<Config> RuntimeConfig;
    lockstep::SessionConfig SessionConfig{};
    GameMode Mode = GameMode::Multiplayer;
    // A start from a saved frame: its tick and its portable form (a reload when present and the
    // tick is above 0).
    std::int32_t InitialFrame = 0;
    std::optional<std::vector<std::uint8_t>> FrameData;
    std::int32_t PlayerCount = 0;
    std::int32_t LocalPlayerCount = 0;
    lockstep::RecordingFlags Recording = lockstep::RecordingFlags::Default;
    // Required in Multiplayer mode; not owned, must outlive the runner.
    SessionNetwork* NetworkClient = nullptr;
    InstantReplaySettings InstantReplay{};
    bool IsRejoin = false;
    std::optional<double> StartTimeoutSeconds;
  };

  // Starts a runner: a local session at once; an online one joins the room's session and is built
  // on the relay's answer. Throws std::invalid_argument for parameters that cannot start (no
  // configuration for a local start, no network client for an online one, counts out of range).
  static SessionRunner& Start(StartParameters parameters, std::string id, GameFactory factory, std::string clientId = {});

  // Null until built.
  [[nodiscard]] lockstep::Session<Game>* GameSession() const;
  [[nodiscard]] Game* GetGame() const;
  // The configuration the session was built from (the relay's for an online start).
  [[nodiscard]] const Config* RuntimeConfig() const;
  [[nodiscard]] const StartParameters& Parameters() const;
  [[nodiscard]] const std::string& ClientId() const;

  [[nodiscard]] RunningSession* Session() const override;
  void Update(double frameSeconds) override;
  void StepSeconds(double seconds) override;
  void SendPlayerData(std::int32_t player, std::span<const std::uint8_t> data) override;
  void SendCommand(std::int32_t player, std::span<const std::uint8_t> command) override;
  [[nodiscard]] std::vector<std::uint8_t> SerializeVerifiedFrame(std::int32_t& tick) override;

 protected:
  void OnShutdown() override;

 private:
  SessionRunner(StartParameters parameters, std::string id, GameFactory factory, std::string clientId);
  // Hooks the built session's checksum reports and lists its handle.
  void Built();
  // An online start's session, once the relay answered; false while it waits or when it failed
  // (logged, shut down).
  bool Build(double seconds);
  // Built, not shut down, its game start announced and its verified-tick consumer in place.
  bool Ready(double seconds);
  void Advance(double seconds);
  [[nodiscard]] lockstep::Session<Game>& RequireSession() const;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lockstep

#include "platform/lockstep/SessionRunner.inl"
