#include "tools/battle/MatchRunner.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Transport.h"
#include "simulation/core/Commands.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/definitions/authoring/ContentLoader.h"

namespace battle {
namespace {

using Clock = SessionProfile::Clock;

// Every tick closes its own inputs: a script can name any tick from 1.
constexpr lockstep::SessionConfig SessionSettings{60, 2, 0, 64};
// Extra steps two peers get to verify the last tick; reached only when a peer stops verifying.
constexpr std::int32_t PeerCatchUpSteps = 1000;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// One match's context and game; each run builds its own.
struct Match {
  Match(const StageSetup& setup, const lockstep::AssetDatabase& assets)
      : Context(setup.Config, sim::SystemSetup::CreateSystems(), SessionSettings.UpdateRate, &assets),
        Game(Context, *setup.Map) {}
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // Hands the events of the step to nobody, so the queue stays small.
  void DropEvents(std::int32_t finalTick) {
    Context.Events().Dispatch(finalTick, [](std::int32_t, const lockstep::SimulationEvent&) {});
  }

  sim::SimulationContext Context;
  RunnerGame Game;
};

void Record(std::vector<std::uint64_t>& checksums, std::int32_t tick, std::uint64_t checksum) {
  if (tick < 1) return;
  if (checksums.size() < static_cast<std::size_t>(tick)) checksums.resize(static_cast<std::size_t>(tick));
  checksums[static_cast<std::size_t>(tick - 1)] = checksum;
}

// The next tick whose local inputs the session closes on its next step.
std::int32_t NextClosedTick(const RunnerSession& session) {
  return session.PredictedTick() + 1 + session.Config().InputDelay;
}

// Sends on one link and receives on another, so each direction has its own delay.
class SplitTransport final : public lockstep::Transport {
 public:
  SplitTransport(lockstep::Transport& sendVia, lockstep::Transport& receiveVia) : send_(sendVia), receive_(receiveVia) {}
  void Send(const lockstep::SessionMessage& message) override { send_.Send(message); }
  void Receive(std::vector<lockstep::SessionMessage>& arrived) override { receive_.Receive(arrived); }

 private:
  lockstep::Transport& send_;
  lockstep::Transport& receive_;
};

std::vector<LoggedLine> Summarise(const std::vector<lockstep::LogLine>& lines) {
  std::vector<LoggedLine> summary;
  std::map<std::pair<lockstep::LogSeverity, std::string_view>, std::size_t> seen;
  for (const auto& line : lines) {
    const auto [at, added] = seen.try_emplace({line.Severity, line.Text}, summary.size());
    if (added) summary.push_back({line.Severity, line.Text, 0});
    ++summary[at->second].Count;
  }
  return summary;
}

void BeginStep(SessionProfile& profile, const RunnerSession& session) {
  profile.StepStart = Clock::now();
  profile.LastCallEnd = profile.StepStart;
  profile.Target = session.PredictedTick() + 1;
  profile.SawPredicted = false;
  profile.StepGap = 0;
  profile.StepResimulation = 0;
}

void EndStep(SessionProfile& profile, bool rolledBack) {
  profile.Total += Seconds(Clock::now() - profile.StepStart);
  // The gap before the first predicted step of a rollback is the predicted frame's reset.
  if (rolledBack) profile.Rollback += profile.StepGap + profile.StepResimulation;
}

}  // namespace

std::string ResolveStage(const lockstep::AssetDatabase& assets, std::string_view stage, std::int32_t seed, StageSetup& out) {
  const std::string mapName = "stages/" + std::string(stage) + "/map";
  const auto* map = assets.Get<sim::MapAsset>(sim::authoring::AssetIdOfName(mapName));
  if (map == nullptr) return "no stage '" + std::string(stage) + "': the content has no map \"" + mapName + "\"";
  const auto* settings = assets.Get<sim::StageSettings>(map->UserAsset);
  if (settings == nullptr) return "stage '" + std::string(stage) + "': its map names no stage settings (UserAsset)";
  const auto* gameplay = assets.Get<sim::GameplaySettings>(sim::authoring::AssetIdOfName("settings/gameplay"));
  if (gameplay == nullptr) return "the content has no gameplay settings \"settings/gameplay\"";

  out = StageSetup{};
  out.Stage = std::string(stage);
  out.Map = map;
  out.Settings = settings;
  out.Config.Seed = seed;
  out.Config.Map = map->Id;
  out.Config.GameplaySettings.Id = gameplay->Id;
  // The terrain of an event match is listed with its event.
  if (settings->Terrain.IsValid()) {
    for (const auto& entry : gameplay->TerrainsEvents) {
      if (entry.TerrainSettings == settings->Terrain) {
        out.Config.InGameEventType = static_cast<std::uint8_t>(entry.type);
        break;
      }
    }
  }
  return {};
}

std::unique_ptr<RunnerGame::Frame> RunnerGame::CreateFrame() const {
  auto frame = simulation_.CreateFrame();
  sim::LoadMap(*frame, *map_);
  return frame;
}

void RunnerGame::Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) {
  if (profile_ == nullptr) {
    simulation_.Step(frame, inputs, verified);
    return;
  }
  const auto start = Clock::now();
  if (!verified && !profile_->SawPredicted) {
    profile_->SawPredicted = true;
    profile_->StepGap = Seconds(start - profile_->LastCallEnd);
  }
  simulation_.Step(frame, inputs, verified);
  const auto end = Clock::now();
  // Predicted ticks before the step's target were predicted before: this is their re-simulation.
  if (!verified && frame.Number() < profile_->Target) profile_->StepResimulation += Seconds(end - start);
  profile_->LastCallEnd = end;
}

std::vector<std::uint8_t> RunnerGame::Snapshot(const Frame& frame) {
  if (profile_ == nullptr) return simulation_.Snapshot(frame);
  const auto start = Clock::now();
  auto snapshot = simulation_.Snapshot(frame);
  profile_->LastCallEnd = Clock::now();
  profile_->Snapshot += Seconds(profile_->LastCallEnd - start);
  return snapshot;
}

std::uint64_t RunnerGame::Checksum(std::span<const std::uint8_t> snapshot) {
  if (profile_ == nullptr) return simulation_.Checksum(snapshot);
  const auto start = Clock::now();
  const std::uint64_t checksum = simulation_.Checksum(snapshot);
  profile_->LastCallEnd = Clock::now();
  profile_->Checksum += Seconds(profile_->LastCallEnd - start);
  return checksum;
}

std::uint64_t RunnerGame::FrameChecksum(const Frame& frame) {
  if (profile_ == nullptr) return simulation_.FrameChecksum(frame);
  const auto start = Clock::now();
  const std::uint64_t checksum = simulation_.FrameChecksum(frame);
  profile_->LastCallEnd = Clock::now();
  profile_->Checksum += Seconds(profile_->LastCallEnd - start);
  return checksum;
}

MatchInputs::MatchInputs(const Script& script) {
  lockstep::CommandFactory factory;
  sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory, sim::RuntimeConfig{}, lockstep::AssetId{});
  for (const auto& entry : script.Entries) {
    auto stream = lockstep::BitStream::Writer();
    factory.WriteCommand(stream, *entry.Command);
    commands_[entry.Tick][static_cast<std::size_t>(entry.Player)] = stream.TakeBytes();
  }
  for (std::int32_t player = 0; player < 2; ++player) {
    sim::RuntimePlayer data;
    data.PlayerName = sim::Utf8String24::FromString("player " + std::to_string(player));
    playerData_[static_cast<std::size_t>(player)] = sim::RuntimePlayer::ToByteArray(data, 1024);
  }
}

std::span<const std::uint8_t> MatchInputs::CommandAt(std::int32_t tick, std::int32_t player) const {
  auto it = commands_.find(tick);
  if (it == commands_.end()) return {};
  return it->second[static_cast<std::size_t>(player)];
}

const std::vector<std::uint8_t>* MatchInputs::PlayerDataAt(std::int32_t tick, std::int32_t player) const {
  return tick == 1 ? &playerData_[static_cast<std::size_t>(player)] : nullptr;
}

void MatchInputs::Feed(RunnerSession& session, std::int32_t tick, std::int32_t player) const {
  if (const auto* data = PlayerDataAt(tick, player)) session.SetPlayerData(player, *data);
  const auto command = CommandAt(tick, player);
  if (!command.empty()) session.SendCommand(player, std::vector<std::uint8_t>(command.begin(), command.end()));
}

std::array<lockstep::PlayerTickInput, 2> MatchInputs::TickInputs(std::int32_t tick) const {
  std::array<lockstep::PlayerTickInput, 2> inputs{};
  for (std::int32_t player = 0; player < 2; ++player) {
    inputs[static_cast<std::size_t>(player)].Command = CommandAt(tick, player);
    inputs[static_cast<std::size_t>(player)].PlayerData = PlayerDataAt(tick, player);
  }
  return inputs;
}

MatchOutcome ReadOutcome(const sim::Frame& frame) {
  // Look-ups only: the store's finders are not const.
  auto& entities = const_cast<lockstep::EntityStore&>(frame.Entities());
  MatchOutcome outcome;
  if (const auto* gameplay = entities.TryGetSingleton<sim::Gameplay>()) {
    outcome.HasGameplay = true;
    outcome.State = gameplay->State;
    outcome.Winner = gameplay->Result.Winner;
  }
  entities.ForEach<sim::Player>([&](lockstep::EntityHandle, sim::Player& player) {
    const int index = player.PlayerRef.Index();
    if (index < 0 || index > 1 || outcome.HasPlayer[static_cast<std::size_t>(index)]) return;
    outcome.HasPlayer[static_cast<std::size_t>(index)] = true;
    outcome.Lives[static_cast<std::size_t>(index)] = player.Lives;
    outcome.Gold[static_cast<std::size_t>(index)] = player.Gold;
  });
  if (const auto* waves = entities.TryGetSingleton<sim::WaveManager>()) {
    outcome.TotalWaves = waves->TotalWaves;
    outcome.WavesPlayed = std::clamp<std::int32_t>(waves->CurrentWaveIndex + 1, 0, waves->TotalWaves);
  }
  return outcome;
}

const char* StateName(sim::EGameplayState state) {
  switch (state) {
    case sim::EGameplayState::WaitingForPlayers:
      return "WaitingForPlayers";
    case sim::EGameplayState::Warmup:
      return "Warmup";
    case sim::EGameplayState::Match:
      return "Match";
    case sim::EGameplayState::MatchEnd:
      return "MatchEnd";
    case sim::EGameplayState::Deactivate:
      return "Deactivate";
    case sim::EGameplayState::WaveModifierSelection:
      return "WaveModifierSelection";
    case sim::EGameplayState::WaveCountdown:
      return "WaveCountdown";
    case sim::EGameplayState::None:
      return "None";
    case sim::EGameplayState::TutorialPhasePaused:
      return "TutorialPhasePaused";
  }
  return "unknown";
}

LocalRun PlayLocal(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                   std::int32_t maxTicks, const TickObserver& observer) {
  lockstep::LogCapture log;
  Match match(setup, assets);
  auto session = RunnerSession::Local(match.Game, SessionSettings);
  LocalRun run;
  run.Checksums.reserve(static_cast<std::size_t>(std::max(maxTicks, 0)));
  session.OnVerified([&run](std::int32_t tick, std::uint64_t checksum) { Record(run.Checksums, tick, checksum); });
  const auto start = Clock::now();
  while (run.Ticks < maxTicks) {
    const std::int32_t tick = NextClosedTick(session);
    for (std::int32_t player = 0; player < 2; ++player) inputs.Feed(session, tick, player);
    const auto before = Clock::now();
    session.Step();
    run.WorstStepSeconds = std::max(run.WorstStepSeconds, Seconds(Clock::now() - before));
    match.DropEvents(session.VerifiedTick());
    run.Ticks = session.VerifiedTick();
    run.Outcome = ReadOutcome(session.VerifiedFrame());
    if (observer) observer(run.Ticks, run.Outcome);
    if (!run.Outcome.Ended()) continue;
    if (run.EndTick == 0) run.EndTick = run.Ticks;
    if (run.Outcome.State == sim::EGameplayState::Deactivate || run.Ticks - run.EndTick >= TicksAfterMatchEnd) break;
  }
  run.Seconds = Seconds(Clock::now() - start);
  run.ReachedLimit = run.EndTick == 0;
  run.Log = Summarise(log.Lines());
  return run;
}

PeerRun PlayPeers(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                  std::int32_t ticks, LinkSettings link, bool profile) {
  // The local run reports the log; predictions would only repeat it.
  lockstep::LogCapture log;
  Match match0(setup, assets);
  Match match1(setup, assets);
  Match* matches[2] = {&match0, &match1};
  lockstep::InProcessLink prompt(0, 0, 1);
  lockstep::InProcessLink late(link.Delay, link.Jitter, static_cast<std::uint64_t>(static_cast<std::uint32_t>(setup.Config.Seed)));
  SplitTransport transport0(prompt.Endpoint(0), late.Endpoint(0));
  SplitTransport transport1(late.Endpoint(1), prompt.Endpoint(1));
  RunnerSession sessions[2] = {RunnerSession::Peer(match0.Game, SessionSettings, 0, transport0),
                               RunnerSession::Peer(match1.Game, SessionSettings, 1, transport1)};
  PeerRun run;
  for (std::size_t side = 0; side < 2; ++side) {
    run.Checksums[side].reserve(static_cast<std::size_t>(std::max(ticks, 0)));
    sessions[side].OnVerified([&run, side](std::int32_t tick, std::uint64_t checksum) { Record(run.Checksums[side], tick, checksum); });
    sessions[side].OnChecksumMismatch([&run](std::int32_t tick, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) {
      run.PeerMismatches.push_back(tick);
    });
    if (profile) matches[side]->Game.SetProfile(&run.Profiles[side]);
  }
  const std::int32_t maxSteps = ticks + PeerCatchUpSteps + link.Delay + link.Jitter;
  for (std::int32_t step = 0; step < maxSteps; ++step) {
    if (sessions[0].VerifiedTick() >= ticks && sessions[1].VerifiedTick() >= ticks) break;
    for (std::int32_t side = 0; side < 2; ++side) {
      inputs.Feed(sessions[side], NextClosedTick(sessions[side]), side);
    }
    for (std::size_t side = 0; side < 2; ++side) {
      RunnerSession& session = sessions[side];
      const std::int32_t rollbacks = session.Rollbacks();
      if (profile) BeginStep(run.Profiles[side], session);
      session.Step();
      if (profile) EndStep(run.Profiles[side], session.Rollbacks() > rollbacks);
      matches[side]->DropEvents(session.VerifiedTick());
    }
  }
  for (std::size_t side = 0; side < 2; ++side) {
    run.Checksums[side].resize(std::min(run.Checksums[side].size(), static_cast<std::size_t>(std::max(ticks, 0))));
    run.Rollbacks[side] = sessions[side].Rollbacks();
    run.ResimulatedTicks[side] = sessions[side].ResimulatedTicks();
    matches[side]->Game.SetProfile(nullptr);
  }
  return run;
}

RestoredRun PlayRestored(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                         std::int32_t snapshotTick, std::int32_t ticks) {
  lockstep::LogCapture log;
  RestoredRun run;
  run.SnapshotTick = snapshotTick;
  std::vector<std::uint8_t> snapshot;
  {
    Match first(setup, assets);
    auto session = RunnerSession::Local(first.Game, SessionSettings);
    while (session.VerifiedTick() < snapshotTick) {
      const std::int32_t tick = NextClosedTick(session);
      for (std::int32_t player = 0; player < 2; ++player) inputs.Feed(session, tick, player);
      session.Step();
      first.DropEvents(session.VerifiedTick());
    }
    snapshot = first.Game.Snapshot(session.VerifiedFrame());
  }
  Match second(setup, assets);
  auto frame = second.Game.CreateFrame();
  try {
    second.Game.Restore(*frame, snapshot);
  } catch (const lockstep::BitStreamError& error) {
    run.Error = std::string("the snapshot does not restore: ") + error.what();
    return run;
  }
  run.Checksums.reserve(static_cast<std::size_t>(std::max(ticks - snapshotTick + 1, 1)));
  run.Checksums.push_back(second.Game.Checksum(second.Game.Snapshot(*frame)));
  for (std::int32_t tick = snapshotTick + 1; tick <= ticks; ++tick) {
    const auto tickInputs = inputs.TickInputs(tick);
    second.Game.Step(*frame, tickInputs, true);
    second.DropEvents(tick);
    run.Checksums.push_back(second.Game.Checksum(second.Game.Snapshot(*frame)));
  }
  return run;
}

std::optional<Difference> FirstDifference(const LocalRun& local, const PeerRun& peers, const RestoredRun& restored) {
  const std::string restoredWay = "restored from tick " + std::to_string(restored.SnapshotTick);
  for (std::int32_t tick = 1; tick <= local.Ticks; ++tick) {
    const auto index = static_cast<std::size_t>(tick - 1);
    const std::uint64_t expected = local.Checksums.at(index);
    auto check = [&](const std::vector<std::uint64_t>& checksums, std::size_t at, std::string way) -> std::optional<Difference> {
      if (at >= checksums.size()) return Difference{tick, std::move(way), expected, 0, true};
      if (checksums[at] != expected) return Difference{tick, std::move(way), expected, checksums[at], false};
      return std::nullopt;
    };
    for (std::size_t side = 0; side < 2; ++side) {
      if (auto difference = check(peers.Checksums[side], index, "two peers, peer " + std::to_string(side))) return difference;
    }
    if (tick >= restored.SnapshotTick) {
      if (auto difference = check(restored.Checksums, static_cast<std::size_t>(tick - restored.SnapshotTick), restoredWay)) {
        return difference;
      }
    }
  }
  return std::nullopt;
}

VerifyRun Verify(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                 std::int32_t maxTicks, const TickObserver& observer, const PhaseObserver& phase) {
  VerifyRun run;
  run.Local = PlayLocal(setup, assets, inputs, maxTicks, observer);
  const std::int32_t ticks = run.Local.Ticks;
  if (phase) phase("two peers, " + std::to_string(ticks) + " ticks");
  run.Peers = PlayPeers(setup, assets, inputs, ticks);
  const std::int32_t snapshotTick = std::max(ticks / 2, 1);
  if (phase) phase("restoring the snapshot of tick " + std::to_string(snapshotTick));
  run.Restored = PlayRestored(setup, assets, inputs, snapshotTick, ticks);
  run.FirstDifference = FirstDifference(run.Local, run.Peers, run.Restored);
  return run;
}

}  // namespace battle
