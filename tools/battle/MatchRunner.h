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
#include "simulation/definitions/GeneratedAssets.h"
#include "tools/battle/Script.h"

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

// Timing of one peer's session, split by what the session spends it on. Seconds.
struct SessionProfile {
  double Total = 0;     // inside Session::Step
  double Snapshot = 0;  // serialising verified frames (only where a snapshot is asked for)
  double Checksum = 0;  // checksumming verified frames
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
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame);
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot);
  // The verified frame's checksum straight from its state (timed as checksum).
  [[nodiscard]] std::uint64_t FrameChecksum(const Frame& frame);
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const { simulation_.Restore(frame, snapshot); }

  // Null stops the timing.
  void SetProfile(SessionProfile* profile) { profile_ = profile; }

 private:
  sim::MatchSimulation simulation_;
  const sim::MapAsset* map_;
  SessionProfile* profile_ = nullptr;
};

using RunnerSession = lockstep::Session<RunnerGame>;

// What the players feed a match, by the tick it applies to; the same bytes for every way of playing.
class MatchInputs {
 public:
  // Each player's data (a default RuntimePlayer named "player N") on tick 1, and the script's
  // commands as the game's command list writes them.
  explicit MatchInputs(const Script& script);

  // Empty for none.
  [[nodiscard]] std::span<const std::uint8_t> CommandAt(std::int32_t tick, std::int32_t player) const;
  // Null for none.
  [[nodiscard]] const std::vector<std::uint8_t>* PlayerDataAt(std::int32_t tick, std::int32_t player) const;
  // Queues a local player's input for `tick` on a session whose next closed tick is `tick`.
  void Feed(RunnerSession& session, std::int32_t tick, std::int32_t player) const;
  // Both players' inputs of a tick, for stepping a frame directly; valid while this object lives.
  [[nodiscard]] std::array<lockstep::PlayerTickInput, 2> TickInputs(std::int32_t tick) const;

 private:
  std::map<std::int32_t, std::array<std::vector<std::uint8_t>, 2>> commands_;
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
  // Waves started, of TotalWaves.
  std::int32_t WavesPlayed = 0;
  std::int32_t TotalWaves = 0;

  [[nodiscard]] bool Ended() const {
    return HasGameplay && (State == sim::EGameplayState::MatchEnd || State == sim::EGameplayState::Deactivate);
  }
};

[[nodiscard]] MatchOutcome ReadOutcome(const sim::Frame& frame);
[[nodiscard]] const char* StateName(sim::EGameplayState state);

// Ticks a run goes on after the match has ended, unless it deactivates first.
inline constexpr std::int32_t TicksAfterMatchEnd = 10;

struct LoggedLine {
  lockstep::LogSeverity Severity = lockstep::LogSeverity::Info;
  std::string Text;
  std::int32_t Count = 0;
};

struct LocalRun {
  // Verified checksum of tick t at index t - 1.
  std::vector<std::uint64_t> Checksums;
  MatchOutcome Outcome;
  // The last tick played and the tick the match ended on (0 when it did not).
  std::int32_t Ticks = 0;
  std::int32_t EndTick = 0;
  // Stopped at the tick limit before the match ended.
  bool ReachedLimit = false;
  double Seconds = 0;
  double WorstStepSeconds = 0;
  // The simulation log of the run: each distinct line once, in order of first appearance.
  std::vector<LoggedLine> Log;
};

// Called after every tick of a local run with the tick and the verified frame's outcome.
using TickObserver = std::function<void(std::int32_t tick, const MatchOutcome& outcome)>;

// A local session until the match ends (see TicksAfterMatchEnd) or maxTicks ticks are played.
[[nodiscard]] LocalRun PlayLocal(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                 std::int32_t maxTicks, const TickObserver& observer = {});

// Two peers: each sends its own player's commands; peer 1's inputs reach peer 0 late and jittered.
struct LinkSettings {
  std::int32_t Delay = 3;
  std::int32_t Jitter = 5;
};

struct PeerRun {
  std::array<std::vector<std::uint64_t>, 2> Checksums;
  std::array<std::int32_t, 2> Rollbacks{};
  std::array<std::int32_t, 2> ResimulatedTicks{};
  // Ticks on which the peers' own checksum exchange found a difference.
  std::vector<std::int32_t> PeerMismatches;
  std::array<SessionProfile, 2> Profiles;
};

// Until both peers have verified `ticks` ticks. Profiles are measured when `profile` is set.
[[nodiscard]] PeerRun PlayPeers(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                std::int32_t ticks, LinkSettings link = {}, bool profile = false);

struct RestoredRun {
  std::int32_t SnapshotTick = 0;
  // The restored frame's checksum at SnapshotTick, then those of the ticks after it.
  std::vector<std::uint64_t> Checksums;
  // Why the snapshot did not restore; empty when it did.
  std::string Error;
};

// A local session to `snapshotTick`, its verified frame's snapshot restored into a fresh frame of a
// new context, and that frame stepped on to `ticks` with the same inputs.
[[nodiscard]] RestoredRun PlayRestored(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                       std::int32_t snapshotTick, std::int32_t ticks);

struct Difference {
  std::int32_t Tick = 0;
  std::string Way;  // which run disagrees with the local one
  std::uint64_t Expected = 0;
  std::uint64_t Actual = 0;
  bool Missing = false;  // that run has no checksum for the tick
};

struct VerifyRun {
  LocalRun Local;
  PeerRun Peers;
  RestoredRun Restored;
  // The first tick whose checksums differ; none when every tick agrees.
  std::optional<Difference> FirstDifference;
};

// Told what a verification does next, for a progress display.
using PhaseObserver = std::function<void(const std::string& phase)>;

// The local run, then the two-peer and the restored runs over the same ticks, compared tick by tick;
// the snapshot is taken at the middle tick.
[[nodiscard]] VerifyRun Verify(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                               std::int32_t maxTicks, const TickObserver& observer = {}, const PhaseObserver& phase = {});

// The first tick on which a run disagrees with the local checksums, over ticks 1 to local.Ticks.
[[nodiscard]] std::optional<Difference> FirstDifference(const LocalRun& local, const PeerRun& peers, const RestoredRun& restored);

}  // namespace battle
