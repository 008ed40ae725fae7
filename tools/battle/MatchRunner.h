#pragma once

// Plays a stage's match between two scripted players: locally, as two peers in lock-step over a
// delayed and jittered link, and from a snapshot restored mid-match.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/Session.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/script/Script.h"

namespace battle {

// A stage of the content, ready to play.
struct StageSetup {
  std::string Stage;
  const sim::MapAsset* Map = nullptr;
  const sim::StageSettings* Settings = nullptr;
  sim::RuntimeConfig Config;
};

// Finds stage `stage` (map asset "stages/<stage>/map") and builds its match configuration: the
// seed, the map, the gameplay settings "settings/gameplay", and the in-game event that
// GameplaySettings::TerrainsEvents lists for the stage's terrain. Returns an error message, or an
// empty string and fills `out`.
[[nodiscard]] std::string ResolveStage(const lockstep::AssetDatabase& assets, std::string_view stage, std::int32_t seed,
                                       StageSetup& out);

// The in-game events a match can be played as, by the names the command line takes.
struct EventName {
  const char* Name;
  sim::EInGameEvent Event;
};
[[nodiscard]] std::span<const EventName> EventNames();
// Plays the stage as `event` ("none", "onslaught", "coin-farm"); false for a name that is none.
[[nodiscard]] bool SetEvent(StageSetup& setup, std::string_view event);
// The players the bot plays: player 1 versus the bot, or both (bot against bot, with the
// versus-bot flag, without which no bot AI exists); and the bot's difficulty.
void SetBots(StageSetup& setup, const std::array<bool, 2>& bots, sim::EBotDifficulty difficulty);
// ", onslaught" or ", coin farm" for an event match, empty otherwise.
[[nodiscard]] std::string EventSuffix(const StageSetup& setup);

// Timing of one peer's session, split by what the session spends it on. Seconds.
struct SessionProfile {
  double Total = 0;     // inside Session::Step
  double Step = 0;      // stepping frames, verified and predicted, and again to catch up
  double Snapshot = 0;  // serialising verified frames (only where a snapshot is asked for)
  double Checksum = 0;  // checksumming verified frames, and predicted ones noted for promotion
  double Rollback = 0;  // resetting the predicted frame after a wrong prediction and re-simulating

  using Clock = std::chrono::steady_clock;
  // Scratch of the session step in progress. A step that rolls back resets the predicted frame
  // between its last call before the first predicted tick and that tick: the gap counts as
  // rollback, and so do the predicted ticks before the step's target.
  Clock::time_point StepStart{};
  Clock::time_point LastCallEnd{};
  std::int32_t Target = 0;
  bool SawPredicted = false;
  double StepGap = 0;
  double StepResimulation = 0;
};

// The match as the runner's sessions see it: MatchSimulation with the stage's map loaded into every
// new frame, optionally timing the session's calls.
class RunnerGame {
 public:
  using Frame = sim::Frame;

  RunnerGame(const sim::SimulationContext& context, const sim::MapAsset& map) : simulation_(context), map_(&map) {}

  [[nodiscard]] std::unique_ptr<Frame> CreateFrame() const;
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified);
  // As MatchSimulation::Restep, with the step hook; timed as a step.
  void Restep(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs);
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame);
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot);
  // The verified frame's checksum straight from its state (timed as checksum).
  [[nodiscard]] std::uint64_t FrameChecksum(const Frame& frame);
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }
  [[nodiscard]] bool CanPromote(const Frame& frame) const { return simulation_.CanPromote(frame); }
  void Promote(std::int32_t tick) const { simulation_.Promote(tick); }
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const { simulation_.Restore(frame, snapshot); }

  // Null stops the timing.
  void SetProfile(SessionProfile* profile) { profile_ = profile; }
  // Keeps the snapshot of the frame of `tick` in `out` when that frame is snapshotted or checksummed
  // (a peer session checksums every verified frame); null stops.
  void CaptureSnapshot(std::int32_t tick, std::vector<std::uint8_t>* out) {
    captureTick_ = tick;
    capture_ = out;
  }
  // Called after every step with the stepped frame; for tests that make a run diverge on purpose.
  using StepHook = std::function<void(Frame& frame, bool verified)>;
  void SetStepHook(StepHook hook) { stepHook_ = std::move(hook); }

 private:
  sim::MatchSimulation simulation_;
  const sim::MapAsset* map_;
  SessionProfile* profile_ = nullptr;
  std::int32_t captureTick_ = 0;
  std::vector<std::uint8_t>* capture_ = nullptr;
  StepHook stepHook_;
};

using RunnerSession = lockstep::Session<RunnerGame>;

// What the players feed a match, by the tick it applies to; the same bytes for every way of playing.
class MatchInputs {
 public:
  // Each player's data on tick 1 (the given one, else a default RuntimePlayer named "player N"),
  // and the script's commands as the game's command list writes them.
  explicit MatchInputs(const Script& script, const std::array<std::optional<sim::RuntimePlayer>, 2>& players = {});

  // Empty for none.
  [[nodiscard]] std::span<const std::uint8_t> CommandAt(std::int32_t tick, std::int32_t player) const;
  // Null for none.
  [[nodiscard]] const std::vector<std::uint8_t>* PlayerDataAt(std::int32_t tick, std::int32_t player) const;
  // Queues a local player's input for `tick` on a session whose next closed tick is `tick`.
  void Feed(RunnerSession& session, std::int32_t tick, std::int32_t player) const;
  // Both players' inputs of a tick, for stepping a frame directly; valid while this object lives.
  [[nodiscard]] std::array<lockstep::PlayerTickInput, 2> TickInputs(std::int32_t tick) const;
  // The script entry of the player's command on the tick, as JSON; empty for none.
  [[nodiscard]] const std::string& CommandTextAt(std::int32_t tick, std::int32_t player) const;

 private:
  std::map<std::int32_t, std::array<std::vector<std::uint8_t>, 2>> commands_;
  std::map<std::int32_t, std::array<std::string, 2>> texts_;
  std::array<std::vector<std::uint8_t>, 2> playerData_;
};

// The match as its verified frame shows it.
struct MatchOutcome {
  // The match rules run: the Gameplay singleton exists.
  bool HasGameplay = false;
  sim::EGameplayState State = sim::EGameplayState::WaitingForPlayers;
  // 0 or 1, -1 for a draw; set once the match has ended.
  std::int32_t Winner = -1;
  std::array<bool, 2> HasPlayer{};
  std::array<std::uint16_t, 2> Lives{};
  std::array<std::uint16_t, 2> Gold{};
  std::array<bool, 2> IsBot{};
  std::array<std::string, 2> Names{};
  // Waves started, of TotalWaves.
  std::int32_t WavesPlayed = 0;
  std::int32_t TotalWaves = 0;

  [[nodiscard]] bool Ended() const {
    return HasGameplay && (State == sim::EGameplayState::MatchEnd || State == sim::EGameplayState::Deactivate);
  }
};

[[nodiscard]] MatchOutcome ReadOutcome(const sim::Frame& frame);
// The same into `outcome`, whose name strings keep their buffers.
void ReadOutcome(const sim::Frame& frame, MatchOutcome& outcome);
[[nodiscard]] const char* StateName(sim::EGameplayState state);

// Ticks a run goes on after the match has ended, unless it deactivates first.
inline constexpr std::int32_t TicksAfterMatchEnd = 10;

struct LoggedLine {
  lockstep::LogSeverity Severity = lockstep::LogSeverity::Info;
  std::string Text;
  std::int32_t Count = 0;
};

// A log line with the tick whose step wrote it (0 before the first).
struct TickLogLine {
  std::int32_t Tick = 0;
  lockstep::LogSeverity Severity = lockstep::LogSeverity::Info;
  std::string Text;
};

// What became of a scripted command: accepted when it changed the match, refused when the tick's
// state is the same without it.
struct CommandOutcome {
  std::int32_t Tick = 0;
  std::int32_t Player = 0;
  bool Accepted = false;
};

struct LocalRun {
  // Verified checksum of tick t at index t - 1; with LocalOptions::EveryChecksum off only the last
  // tick's, at index Ticks - 1, the others 0.
  std::vector<std::uint64_t> Checksums;
  MatchOutcome Outcome;
  // The last tick played and the tick the match ended on (0 when it did not).
  std::int32_t Ticks = 0;
  std::int32_t EndTick = 0;
  // Stopped at the tick limit before the match ended.
  bool ReachedLimit = false;
  // Stopped at the limit while the tutorial held the match: the commands it waits for, each with
  // what it holds ("ResumeStage (the stage is paused)"), comma-separated; empty otherwise.
  std::string TutorialWait;
  double Seconds = 0;
  double WorstStepSeconds = 0;
  // The simulation log of the run: each distinct line once, in order of first appearance.
  std::vector<LoggedLine> Log;
  // Every line of it with its tick.
  std::vector<TickLogLine> Lines;
  // The simulation events delivered, by kind id.
  std::vector<std::int64_t> Events;
  // Wave creeps each player's defences killed (the creeps of the other player that died on its
  // board), and those that escaped it.
  std::array<std::int32_t, 2> Kills{};
  std::array<std::int32_t, 2> Escaped{};
  // Every scripted command in tick order, when the run judged them (LocalOptions::JudgeCommands).
  std::vector<CommandOutcome> Commands;
};

// Where a run keeps the snapshot of one tick's frame, for a desync report.
struct SnapshotCapture {
  std::int32_t Tick = 0;
  std::vector<std::uint8_t> Bytes;
};

// Called after every step of a run's frames with the run's name ("local", "peer 0", "peer 1",
// "restored"), the frame and whether it is verified: for tests that make a run diverge on purpose.
using RunHook = std::function<void(const std::string& run, sim::Frame& frame, bool verified)>;

struct LocalOptions {
  // Steps each command's tick a second time without the command, to tell accepted from refused.
  bool JudgeCommands = false;
  // Every verified tick's checksum in LocalRun::Checksums; without it only the last tick's is
  // computed, as a client plays (no checksum per tick).
  bool EveryChecksum = true;
  SnapshotCapture* Capture = nullptr;
  RunHook Hook;
  // After each step of a peer's session (0 or 1), as a client's frame loop would look at it.
  std::function<void(std::int32_t side, RunnerSession& session)> AfterStep;
};

// Called after every tick of a local run with the tick and the verified frame's outcome.
using TickObserver = std::function<void(std::int32_t tick, const MatchOutcome& outcome)>;

// A local session until the match ends (see TicksAfterMatchEnd) or maxTicks ticks are played.
[[nodiscard]] LocalRun PlayLocal(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                 std::int32_t maxTicks, const TickObserver& observer = {}, const LocalOptions& options = {});

// Two peers: each sends its own player's inputs over a link of its own, delayed by Delay ticks
// plus 0 to Jitter more, drawn from the match's seed. Index 0 is player 0's inputs on their way to
// peer 1, index 1 player 1's on their way to peer 0: by default only the latter are late.
struct LinkSettings {
  std::array<std::int32_t, 2> Delay{0, 3};
  std::array<std::int32_t, 2> Jitter{0, 5};
};

// The first tick on which the two peers' own checksum exchange found a difference, with both
// peers' snapshots of it.
struct PeerMismatch {
  std::int32_t Tick = 0;
  std::array<std::vector<std::uint8_t>, 2> Snapshots;
};

struct PeerRun {
  std::array<std::vector<std::uint64_t>, 2> Checksums;
  std::array<std::int32_t, 2> Rollbacks{};
  std::array<std::int32_t, 2> ResimulatedTicks{};
  // Verified ticks taken over from the predicted frame instead of being stepped.
  std::array<std::int32_t, 2> Promotions{};
  // Promoted ticks stepped again to bring a verified frame up, and the frames the sessions copied.
  std::array<std::int32_t, 2> CatchUpSteps{};
  std::array<std::int32_t, 2> FrameCopies{};
  // Ticks on which the peers' own checksum exchange found a difference.
  std::vector<std::int32_t> PeerMismatches;
  // The first of them once both peers have reported it.
  std::optional<PeerMismatch> FirstMismatch;
  std::array<SessionProfile, 2> Profiles;
};

struct PeerOptions {
  // The peer (0 or 1) whose frame of Capture->Tick is kept.
  std::int32_t CaptureSide = 0;
  SnapshotCapture* Capture = nullptr;
  RunHook Hook;
  // After each step of a peer's session (0 or 1), as a client's frame loop would look at it.
  std::function<void(std::int32_t side, RunnerSession& session)> AfterStep;
};

// Until both peers have verified `ticks` ticks. Profiles are measured when `profile` is set.
[[nodiscard]] PeerRun PlayPeers(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                std::int32_t ticks, LinkSettings link = {}, bool profile = false,
                                const PeerOptions& options = {});

struct RestoredRun {
  std::int32_t SnapshotTick = 0;
  // The restored frame's checksum at SnapshotTick, then those of the ticks after it.
  std::vector<std::uint64_t> Checksums;
  // Why the snapshot did not restore; empty when it did.
  std::string Error;
};

struct RestoreOptions {
  // With captures, each restored run keeps its frame of CaptureTick, by restore point.
  std::int32_t CaptureTick = 0;
  std::vector<SnapshotCapture>* Captures = nullptr;
  // "local" for the session that takes the snapshots, "restored" for the frames restored from them.
  RunHook Hook;
};

// One local session to the last of `snapshotTicks` (ascending, each at least 1), each of those
// ticks' verified snapshot restored into a fresh frame of a new context, and each such frame
// stepped on to `ticks` with the same inputs.
[[nodiscard]] std::vector<RestoredRun> PlayRestored(const StageSetup& setup, const lockstep::AssetDatabase& assets,
                                                    const MatchInputs& inputs, const std::vector<std::int32_t>& snapshotTicks,
                                                    std::int32_t ticks, const RestoreOptions& options = {});

struct Difference {
  std::int32_t Tick = 0;
  std::string Way;  // which run disagrees with the local one
  std::uint64_t Expected = 0;
  std::uint64_t Actual = 0;
  bool Missing = false;  // that run has no checksum for the tick
};

// Two frames that should be equal, compared field by field: the first difference and where both
// frames' texts were written.
struct DesyncReport {
  std::int32_t Tick = 0;
  std::string Description;  // FrameDifference::Describe, or why none could be named
  std::array<std::string, 2> Files;
  // Why the report could not be made (a snapshot that does not restore, a file not written).
  std::string Error;
};

// Restores both snapshots into frames of the stage and compares them; writes each frame's text to
// `directory` as tick-<tick>-<name>.txt (names made file-safe).
[[nodiscard]] DesyncReport CompareSnapshots(const StageSetup& setup, const lockstep::AssetDatabase& assets, std::int32_t tick,
                                            const std::array<std::string, 2>& names,
                                            const std::array<std::vector<std::uint8_t>, 2>& snapshots,
                                            const std::string& directory);

struct VerifyOptions {
  LinkSettings Link;
  // Restore points; empty for the middle tick.
  std::vector<std::int32_t> RestoreAt;
  bool JudgeCommands = false;
  // Where desync reports write the frames' texts; empty for a new folder in the temporary one.
  std::string DesyncDirectory;
  RunHook Hook;
};

struct VerifyRun {
  LocalRun Local;
  PeerRun Peers;
  // By restore point, ascending.
  std::vector<RestoredRun> Restored;
  // The first tick whose checksums differ; none when every tick agrees.
  std::optional<Difference> FirstDifference;
  // The frames of that tick compared, when both ways have one.
  std::optional<DesyncReport> Desync;
  // The peers' own mismatch, compared.
  std::optional<DesyncReport> PeerDesync;
  // A restore point past the last tick played, refused before the restored runs.
  std::string Error;
};

// Told what a verification does next, for a progress display.
using PhaseObserver = std::function<void(const std::string& phase)>;

// The local run, then the two-peer and the restored runs over the same ticks, compared tick by tick;
// by default the snapshot is taken at the middle tick. On a difference the two frames of its tick
// are compared field by field.
[[nodiscard]] VerifyRun Verify(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                               std::int32_t maxTicks, const TickObserver& observer = {}, const PhaseObserver& phase = {},
                               const VerifyOptions& options = {});

// The first tick on which a run disagrees with the local checksums, over ticks 1 to local.Ticks.
[[nodiscard]] std::optional<Difference> FirstDifference(const LocalRun& local, const PeerRun& peers,
                                                        std::span<const RestoredRun> restored);

}  // namespace battle
