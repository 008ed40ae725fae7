/*
 * Plays one battle in three ways, through a local session, as two peers over delayed in-process
 * links, and stepped on from restored snapshots, and compares their checksums tick by tick.
 * MatchInputs turns the script into bytes that feed all three, and RunnerGame wraps the simulation
 * to add timing, snapshot capture and a step hook. Verify starts with the local run, since its
 * length sets how far the others play. On a checksum difference it plays again up to that tick,
 * captures both frames and has CompareSnapshots describe them. Checksum lists hold tick 1 at index
 * 0, but a restored run's list starts at its snapshot tick.
 */
#include "tools/battle/MatchRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Transport.h"
#include "simulation/FrameDebugText.h"
#include "simulation/core/Commands.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/PlayerData.h"

namespace battle {
namespace {

using Clock = SessionProfile::Clock;

// Every tick closes its own inputs: a script can name any tick from 1. A desync report rebuilds its
// frame from one kept every 64 ticks: the rare report steps up to 63 ticks again, where a shorter
// interval would copy a frame to memory the cache no longer holds four times as often.
constexpr lockstep::SessionConfig SessionSettings{60, 2, 0, 64, 64};
// Extra steps two peers get to verify the last tick; reached only when a peer stops verifying.
constexpr std::int32_t PeerCatchUpSteps = 1000;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// One match's context and game; each run builds its own.
// The wave creeps on the board by handle with their owners, so that a death event, whose entity
// may be gone when the event is read, names the defender whose board it died on.
class KillCounter {
 public:
  // The table does not reallocate during play until a resize asks for more than 4096 entries.
  KillCounter() { owners_.reserve(ReservedSlots); }
  // Notes the creeps of the frame; called after every verified step.
  void Scan(const sim::Frame& frame) {
    auto& entities = const_cast<lockstep::EntityStore&>(frame.Entities());
    entities.ForEach<sim::WaveCreep>([&](lockstep::EntityHandle entity, sim::WaveCreep&) {
      const auto* owner = entities.TryGet<sim::Owner>(entity);
      // Without an owner there is no defender to credit, and a negative index has no slot in the
      // table.
      if (owner == nullptr || !entities.Has<sim::Unit>(entity) || entity.Index < 0) return;
      // By slot, so that the table grows only with the entity table, not with every creep.
      const auto slot = static_cast<std::size_t>(entity.Index);
      // At least doubling keeps resizes rare: with 100 entries, slot 100 grows the table to 200
      // and slot 500 grows it to 501. New entries have version 0 and owner -1.
      if (owners_.size() <= slot) owners_.resize(std::max(slot + 1, owners_.size() * 2));
      // Overwrites whatever the slot held, so a reused slot names its newest creep; the version
      // lets Count tell the two apart.
      owners_[slot] = {entity.Version, owner->Player.Index()};
    });
  }
  void OnEvent(std::int32_t kind, const lockstep::SimulationEvent& event) {
    // The cast relies on the kind naming the event's type, so it must stay behind this test.
    if (kind == sim::EventDeath::Id) Count(static_cast<const sim::EventDeath&>(event).Entity, Kills);
    if (kind == sim::EventWaveCreepEscaped::Id) Count(static_cast<const sim::EventWaveCreepEscaped&>(event).Entity, Escaped);
  }

  // Indexed by defender: the death of a creep owned by player 0 raises Kills[1].
  std::array<std::int32_t, 2> Kills{};
  std::array<std::int32_t, 2> Escaped{};

 private:
  // A creep counts once, for the defender: the owner's opponent.
  void Count(lockstep::EntityHandle entity, std::array<std::int32_t, 2>& counts) {
    // An index outside the table belongs to an entity that no scan noted.
    if (entity.Index < 0 || static_cast<std::size_t>(entity.Index) >= owners_.size()) return;
    Creep& creep = owners_[static_cast<std::size_t>(entity.Index)];
    // Another version means the event's entity is not the creep last noted in this slot, for
    // example a unit that is no wave creep.
    if (creep.Version != entity.Version) return;
    if (creep.Owner == 0 || creep.Owner == 1) ++counts[static_cast<std::size_t>(1 - creep.Owner)];
    // Emptying the entry makes a second event for the same handle count nothing. A handle of
    // version 0 would still match, but owner -1 credits nobody.
    creep = Creep{};
  }

  // The creep last seen in each entity slot; version 0 for none.
  struct Creep {
    std::int32_t Version = 0;
    std::int32_t Owner = -1;
  };
  static constexpr std::size_t ReservedSlots = 4096;
  std::vector<Creep> owners_;
};

struct Match {
  Match(const StageSetup& setup, const lockstep::AssetDatabase& assets)
      : Context(setup.Config, sim::SystemSetup::CreateSystems(), SessionSettings.UpdateRate, &assets),
        Game(Context, *setup.Map) {}
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // Hands the events of the step to nobody, so the queue stays small; counts them by kind.
  void DropEvents(std::int32_t finalTick, std::vector<std::int64_t>* counts = nullptr, KillCounter* kills = nullptr) {
    // Both counters are optional: peer runs and restored runs pass neither and just empty the
    // queue up to the given tick.
    Context.Events().Dispatch(finalTick, [counts, kills](std::int32_t kind, const lockstep::SimulationEvent& event) {
      if (kills != nullptr) kills->OnEvent(kind, event);
      if (counts == nullptr || kind < 0) return;
      // Grows the list on demand with zeros: kind 7 in a list of 5 makes it 8 long. A negative
      // kind was turned away above, as it would wrap to a huge index.
      if (counts->size() <= static_cast<std::size_t>(kind)) counts->resize(static_cast<std::size_t>(kind) + 1);
      ++(*counts)[static_cast<std::size_t>(kind)];
    });
  }
  void SetHook(const RunHook& hook, std::string run) {
    if (!hook) return;
    // The lambda holds its own copies of the hook and the run's name, so neither has to outlive
    // the caller's variables.
    Game.SetStepHook([hook, run = std::move(run)](sim::Frame& frame, bool verified) { hook(run, frame, verified); });
  }

  // Must stay declared before Game: members are initialised in declaration order, and Game is
  // constructed from Context.
  sim::SimulationContext Context;
  RunnerGame Game;
};

// Stores the checksum of tick n at index n - 1. Skipped ticks are filled with 0: recording tick 5
// in an empty list gives four zeros and then the checksum. Recording a tick again replaces its
// value.
void Record(std::vector<std::uint64_t>& checksums, std::int32_t tick, std::uint64_t checksum) {
  if (tick < 1) return;
  if (checksums.size() < static_cast<std::size_t>(tick)) checksums.resize(static_cast<std::size_t>(tick));
  checksums[static_cast<std::size_t>(tick - 1)] = checksum;
}

// The next tick whose local inputs the session closes on its next step.
std::int32_t NextClosedTick(const RunnerSession& session) {
  // With a predicted tick of 9 and an input delay of 2 this is tick 12: the step predicts tick 10,
  // and the inputs given now are for two ticks later.
  return session.PredictedTick() + 1 + session.Config().InputDelay;
}

// Sends on one link and receives on another, so each direction has its own delay.
class SplitTransport final : public lockstep::Transport {
 public:
  // Keeps references, so both links' endpoints must outlive it; PlayPeers declares the links first
  // for that reason.
  SplitTransport(lockstep::Transport& sendVia, lockstep::Transport& receiveVia) : send_(sendVia), receive_(receiveVia) {}
  void Send(const lockstep::SessionMessage& message) override { send_.Send(message); }
  std::size_t Receive(std::vector<lockstep::SessionMessage>& arrived) override { return receive_.Receive(arrived); }

 private:
  lockstep::Transport& send_;
  lockstep::Transport& receive_;
};

// Folds lines of equal severity and text into one with a count, in the order they first appeared:
// A, B, A becomes A twice, then B once.
std::vector<LoggedLine> Summarise(const std::vector<TickLogLine>& lines) {
  std::vector<LoggedLine> summary;
  // The keys view the text in the input lines, which stay put; views into the summary's own
  // strings could dangle when that vector grows.
  std::map<std::pair<lockstep::LogSeverity, std::string_view>, std::size_t> seen;
  for (const auto& line : lines) {
    // The current size is the index the new entry gets from the push_back below; for a known line
    // the map's older index stays.
    const auto [at, added] = seen.try_emplace({line.Severity, line.Text}, summary.size());
    if (added) summary.push_back({line.Severity, line.Text, 0});
    ++summary[at->second].Count;
  }
  return summary;
}

// Must run right before the session's step: it resets the per-step fields that RunnerGame's timed
// calls fill in, and reads the predicted tick before the step moves it.
void BeginStep(SessionProfile& profile, const RunnerSession& session) {
  profile.StepStart = Clock::now();
  profile.LastCallEnd = profile.StepStart;
  // The tick this step is due to predict for the first time; predicted ticks below it count as
  // re-simulation.
  profile.Target = session.PredictedTick() + 1;
  profile.SawPredicted = false;
  profile.StepGap = 0;
  profile.StepResimulation = 0;
}

// Total grows with each step. The gap and the re-simulation time are added only after a rollback,
// because the first predicted step leaves a gap in a step without one too.
void EndStep(SessionProfile& profile, bool rolledBack) {
  profile.Total += Seconds(Clock::now() - profile.StepStart);
  // The gap before the first predicted step of a rollback is the predicted frame's reset.
  if (rolledBack) profile.Rollback += profile.StepGap + profile.StepResimulation;
}

// SetEvent matches these names exactly, and EventNames hands out the same table, so a new event is
// added in one place for both.
constexpr EventName Events[] = {
    {"none", sim::EInGameEvent::NONE},
    {"onslaught", sim::EInGameEvent::ONSLAUGHT},
    {"coin-farm", sim::EInGameEvent::COINFARM},
};

}  // namespace

std::span<const EventName> EventNames() { return Events; }

// Must follow ResolveStage, which resets the config. It replaces the event found from the stage's
// terrain, and \"none\" clears it. An unknown name returns false and leaves the setup as it was.
bool SetEvent(StageSetup& setup, std::string_view event) {
  for (const auto& entry : Events) {
    if (event != entry.Name) continue;
    setup.Config.InGameEventType = static_cast<std::uint8_t>(entry.Event);
    return true;
  }
  return false;
}

// Starts with a comma so that it can be appended to a line of text; a match without one of the two
// events gives an empty string.
std::string EventSuffix(const StageSetup& setup) {
  switch (static_cast<sim::EInGameEvent>(setup.Config.InGameEventType)) {
    case sim::EInGameEvent::ONSLAUGHT:
      return ", onslaught";
    case sim::EInGameEvent::COINFARM:
      return ", coin farm";
    default:
      return {};
  }
}

// Returns an empty string on success and the error text otherwise. All three assets are looked up
// before the output is touched, so a failure leaves it unchanged.
std::string ResolveStage(const lockstep::AssetDatabase& assets, std::string_view stage, std::int32_t seed, StageSetup& out) {
  const std::string mapName = "stages/" + std::string(stage) + "/map";
  const auto* map = assets.Get<sim::MapAsset>(sim::authoring::AssetIdOfName(mapName));
  if (map == nullptr) return "no stage '" + std::string(stage) + "': the content has no map \"" + mapName + "\"";
  const auto* settings = assets.Get<sim::StageSettings>(map->UserAsset);
  if (settings == nullptr) return "stage '" + std::string(stage) + "': its map names no stage settings (UserAsset)";
  const auto* gameplay = assets.Get<sim::GameplaySettings>(sim::authoring::AssetIdOfName("settings/gameplay"));
  if (gameplay == nullptr) return "the content has no gameplay settings \"settings/gameplay\"";

  // Drops whatever the caller had set, so bots and an event are chosen after this call. The map
  // and settings kept below are the database's pointers, so the database must outlive the setup.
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
      // The first entry with the stage's terrain decides; without a match the event type keeps its
      // default.
      if (entry.TerrainSettings == settings->Terrain) {
        out.Config.InGameEventType = static_cast<std::uint8_t>(entry.type);
        break;
      }
    }
  }
  return {};
}

// The config has no flag per player: {false, true} sets PlayVersusBot alone, and {true, true} sets
// BotVsBot as well.
void SetBots(StageSetup& setup, const std::array<bool, 2>& bots, sim::EBotDifficulty difficulty) {
  setup.Config.PlayVersusBot = bots[1];
  setup.Config.BotVsBot = bots[0] && bots[1];
  setup.Config.BotDifficulty = static_cast<std::uint8_t>(difficulty);
}

// The map is loaded into every new frame, including those whose state a restore then replaces.
std::unique_ptr<RunnerGame::Frame> RunnerGame::CreateFrame() const {
  auto frame = simulation_.CreateFrame();
  sim::LoadMap(*frame, *map_);
  return frame;
}

void RunnerGame::Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) {
  // Without a profile the clock is not read at all, so ordinary runs do not pay for the timing.
  if (profile_ == nullptr) {
    simulation_.Step(frame, inputs, verified);
    if (stepHook_) stepHook_(frame, verified);
    return;
  }
  const auto start = Clock::now();
  // Taken for the first predicted step within a session step: the time since the last timed call
  // ended, or since BeginStep if there was none.
  if (!verified && !profile_->SawPredicted) {
    profile_->SawPredicted = true;
    profile_->StepGap = Seconds(start - profile_->LastCallEnd);
  }
  simulation_.Step(frame, inputs, verified);
  const auto end = Clock::now();
  profile_->Step += Seconds(end - start);
  // Predicted ticks before the step's target were predicted before: this is their re-simulation.
  if (!verified && frame.Number() < profile_->Target) profile_->StepResimulation += Seconds(end - start);
  profile_->LastCallEnd = end;
  // Runs after the end time was read, so the hook's own work is not charged to Step.
  if (stepHook_) stepHook_(frame, verified);
}

// Its time goes into Step like a normal step's, and moving LastCallEnd keeps it out of the gap
// measured before the first predicted step. The hook is told that the frame is verified.
void RunnerGame::Restep(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs) {
  const auto start = profile_ != nullptr ? Clock::now() : Clock::time_point{};
  simulation_.Restep(frame, inputs);
  if (profile_ != nullptr) {
    profile_->LastCallEnd = Clock::now();
    profile_->Step += Seconds(profile_->LastCallEnd - start);
  }
  if (stepHook_) stepHook_(frame, true);
}

std::vector<std::uint8_t> RunnerGame::Snapshot(const Frame& frame) {
  const auto start = profile_ != nullptr ? Clock::now() : Clock::time_point{};
  auto snapshot = simulation_.Snapshot(frame);
  if (profile_ != nullptr) {
    profile_->LastCallEnd = Clock::now();
    profile_->Snapshot += Seconds(profile_->LastCallEnd - start);
  }
  // The copy is made after the timing. Another snapshot of the same tick overwrites it, so the
  // last one stays; the target must live as long as the game can reach that tick.
  if (capture_ != nullptr && frame.Number() == captureTick_) *capture_ = snapshot;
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
  // The session checksums verified frames without snapshotting them, so the capture is taken here.
  if (capture_ != nullptr && frame.Number() == captureTick_) *capture_ = simulation_.Snapshot(frame);
  if (profile_ == nullptr) return simulation_.FrameChecksum(frame);
  const auto start = Clock::now();
  const std::uint64_t checksum = simulation_.FrameChecksum(frame);
  profile_->LastCallEnd = Clock::now();
  profile_->Checksum += Seconds(profile_->LastCallEnd - start);
  return checksum;
}

// Serialises each command once, so that all runs get the same bytes. Two entries for one tick and
// player do not add up: the later one replaces the bytes and the text. The entry's player is used
// as an index and must be 0 or 1.
MatchInputs::MatchInputs(const Script& script, const std::array<std::optional<sim::RuntimePlayer>, 2>& players) {
  lockstep::CommandFactory factory;
  sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory, sim::RuntimeConfig{}, lockstep::AssetId{});
  for (const auto& entry : script.Entries) {
    auto stream = lockstep::BitStream::Writer();
    factory.WriteCommand(stream, *entry.Command);
    commands_[entry.Tick][static_cast<std::size_t>(entry.Player)] = stream.TakeBytes();
    texts_[entry.Tick][static_cast<std::size_t>(entry.Player)] = entry.Text;
  }
  for (std::int32_t player = 0; player < 2; ++player) {
    const auto& given = players[static_cast<std::size_t>(player)];
    // A player for whom no data was given gets the default data of that index.
    playerData_[static_cast<std::size_t>(player)] = PlayerDataBytes(given ? *given : DefaultPlayerData(player));
  }
}

const std::string& MatchInputs::CommandTextAt(std::int32_t tick, std::int32_t player) const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  auto it = texts_.find(tick);
  return it == texts_.end() ? none : it->second[static_cast<std::size_t>(player)];
}

// Views bytes owned by this object, which must outlive the span. Empty means no command, either
// because the tick is not in the script or because only the other player acts on it.
std::span<const std::uint8_t> MatchInputs::CommandAt(std::int32_t tick, std::int32_t player) const {
  auto it = commands_.find(tick);
  if (it == commands_.end()) return {};
  return it->second[static_cast<std::size_t>(player)];
}

const std::vector<std::uint8_t>* MatchInputs::PlayerDataAt(std::int32_t tick, std::int32_t player) const {
  // Player data goes in with the first tick's inputs; null on later ticks means that nothing is
  // sent.
  return tick == 1 ? &playerData_[static_cast<std::size_t>(player)] : nullptr;
}

// The tick only selects what to send, and the session is not told it. Callers therefore pass
// NextClosedTick and call this before the step that closes that tick.
void MatchInputs::Feed(RunnerSession& session, std::int32_t tick, std::int32_t player) const {
  if (const auto* data = PlayerDataAt(tick, player)) session.SetPlayerData(player, *data);
  const auto command = CommandAt(tick, player);
  if (!command.empty()) session.SendCommand(player, command);
}

// Inputs for stepping a frame without a session. They point into this object's data, so they are
// valid only while it lives.
std::array<lockstep::PlayerTickInput, 2> MatchInputs::TickInputs(std::int32_t tick) const {
  std::array<lockstep::PlayerTickInput, 2> inputs{};
  for (std::int32_t player = 0; player < 2; ++player) {
    inputs[static_cast<std::size_t>(player)].Command = CommandAt(tick, player);
    inputs[static_cast<std::size_t>(player)].PlayerData = PlayerDataAt(tick, player);
  }
  return inputs;
}

MatchOutcome ReadOutcome(const sim::Frame& frame) {
  MatchOutcome outcome;
  ReadOutcome(frame, outcome);
  return outcome;
}

namespace {

// The rules' state and winner, what MatchOutcome::Ended reads.
void ReadState(const sim::Frame& frame, MatchOutcome& outcome) {
  // Look-ups only: the store's finders are not const.
  auto& entities = const_cast<lockstep::EntityStore&>(frame.Entities());
  const auto* gameplay = entities.TryGetSingleton<sim::Gameplay>();
  outcome.HasGameplay = gameplay != nullptr;
  // Falls back to the defaults when the singleton is missing, so an outcome reused from tick to
  // tick keeps no old state or winner.
  outcome.State = gameplay != nullptr ? gameplay->State : MatchOutcome{}.State;
  outcome.Winner = gameplay != nullptr ? gameplay->Result.Winner : MatchOutcome{}.Winner;
}

// The tutorial's holds on the match that only another of its commands lets go: the command each
// waits for and what it holds; empty without a Tutorial or a hold.
std::string TutorialWait(const sim::Frame& frame) {
  auto& entities = const_cast<lockstep::EntityStore&>(frame.Entities());
  const auto* gameplay = entities.TryGetSingleton<sim::Gameplay>();
  if (entities.TryGetSingleton<sim::Tutorial>() == nullptr || gameplay == nullptr) return {};
  std::string waits;
  auto add = [&](const char* command, const char* hold) {
    // Two holds read like \"ResumeStage (the stage is paused), EnableEndWave (waves do not end)\".
    waits += (waits.empty() ? "" : ", ") + std::string(command) + " (" + hold + ")";
  };
  // A pause of the stage pauses its state's time and its waves as well: one hold.
  const bool stagePaused = gameplay->State == sim::EGameplayState::TutorialPhasePaused;
  if (stagePaused) add("ResumeStage", "the stage is paused");
  if (!stagePaused && gameplay->StateTimePaused) add("ResumeStateTime", "the state's time is paused");
  // Reported with or without a stage pause, unlike the holds around it, because the stage's resume
  // does not stand for it.
  if (gameplay->IsEndWaveDisabled) add("EnableEndWave", "waves do not end");
  // The entities' pause stops the wave manager, and the units there were then.
  const std::int32_t waveManager = frame.Context().Systems().IndexOf("WaveManagerSystem");
  // A negative index means the match has no such system, which does not count as a pause.
  bool paused = waveManager >= 0 && !frame.IsSystemEnabledInHierarchy(waveManager);
  // One paused unit is enough, since the flag stays set once it is true.
  entities.ForEach<sim::Movement>([&](lockstep::EntityHandle, sim::Movement& movement) { paused = paused || movement.IsPaused; });
  if (!stagePaused && paused) add("EnableEntities", "the waves and units are paused");
  return waits;
}

}  // namespace

void ReadOutcome(const sim::Frame& frame, MatchOutcome& outcome) {
  auto& entities = const_cast<lockstep::EntityStore&>(frame.Entities());
  // The strings are carried over the reset and cleared, so their buffers serve again on the next
  // tick and a player without an entity still ends up with an empty name.
  std::array<std::string, 2> names = std::move(outcome.Names);
  outcome = MatchOutcome{};
  outcome.Names = std::move(names);
  for (auto& name : outcome.Names) name.clear();
  ReadState(frame, outcome);
  entities.ForEach<sim::Player>([&](lockstep::EntityHandle, sim::Player& player) {
    const int index = player.PlayerRef.Index();
    // The first entity found for an index wins; players other than 0 and 1 have no place in the
    // arrays.
    if (index < 0 || index > 1 || outcome.HasPlayer[static_cast<std::size_t>(index)]) return;
    outcome.HasPlayer[static_cast<std::size_t>(index)] = true;
    outcome.Lives[static_cast<std::size_t>(index)] = player.Lives;
    outcome.Gold[static_cast<std::size_t>(index)] = player.Gold;
    outcome.IsBot[static_cast<std::size_t>(index)] = player.IsBot;
    const auto& name = frame.GetPlayerData(index).PlayerName;
    // As ToString, without a new string each tick: a count past the capacity reads as the capacity.
    const auto used = std::min<std::size_t>(name.ByteCount, static_cast<std::size_t>(name.MaxByteCount));
    outcome.Names[static_cast<std::size_t>(index)].assign(reinterpret_cast<const char*>(name.Bytes), used);
  });
  if (const auto* waves = entities.TryGetSingleton<sim::WaveManager>()) {
    outcome.TotalWaves = waves->TotalWaves;
    // The index counts from 0: -1 before the first wave gives 0, 4 gives 5, and an index past the
    // last wave is held at the total.
    outcome.WavesPlayed = std::clamp<std::int32_t>(waves->CurrentWaveIndex + 1, 0, waves->TotalWaves);
  }
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a state is added. A value outside the enum reads as \"unknown\".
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


namespace {

bool HasCommand(const MatchInputs& inputs, std::int32_t tick) {
  return !inputs.CommandAt(tick, 0).empty() || !inputs.CommandAt(tick, 1).empty();
}

// Steps a tick's frame again without one player's command, on a match of its own so that neither
// its events nor its log lines reach the run's.
class CommandJudge {
 public:
  // Keeps references, so the setup and the assets must outlive the judge.
  CommandJudge(const StageSetup& setup, const lockstep::AssetDatabase& assets) : setup_(setup), assets_(assets) {}

  // True when the tick's checksum differs without the player's command: the command changed the match.
  bool Changed(const std::vector<std::uint8_t>& before, const MatchInputs& inputs, std::int32_t tick, std::int32_t player,
               std::uint64_t checksum) {
    lockstep::LogCapture quiet;
    // Built at the first judged command and then reused, so a run without one never pays for a
    // second match. The state cannot carry over, as each call restores into a new frame.
    if (!match_) match_ = std::make_unique<Match>(setup_, assets_);
    auto frame = match_->Game.CreateFrame();
    match_->Game.Restore(*frame, before);
    auto tickInputs = inputs.TickInputs(tick);
    // Removes this player's command alone. The other player's command and the player data stay, so
    // two commands on one tick are each judged with the other in effect.
    tickInputs[static_cast<std::size_t>(player)].Command = {};
    match_->Game.Step(*frame, tickInputs, true);
    // The match is used again, so its queue is emptied after each replay.
    match_->DropEvents(tick);
    // The run's checksum may come from FrameChecksum, this one from a snapshot. The answer is
    // right only as long as both give the same number for the same frame.
    return match_->Game.Checksum(match_->Game.Snapshot(*frame)) != checksum;
  }

 private:
  const StageSetup& setup_;
  const lockstep::AssetDatabase& assets_;
  std::unique_ptr<Match> match_;
};

// A run's log lines, kept in one reserved buffer while the match plays (a line allocates nothing
// until the reserve is used up) and stamped with the tick of the step that wrote them.
class KeptLog final : public lockstep::LogCapture {
 public:
  KeptLog() {
    // Room for 262144 bytes of text, and below for 4096 lines.
    text_.reserve(std::size_t{1} << 18);
    kept_.reserve(std::size_t{1} << 12);
  }
  // Stamps the lines written since the last call.
  void Stamp(std::int32_t tick) {
    // Continues where the last call stopped, so a line keeps the first tick it is given. PlayLocal
    // stamps 0 before the first step, which marks the lines of the setup.
    for (; stamped_ < kept_.size(); ++stamped_) kept_[stamped_].Tick = tick;
  }
  [[nodiscard]] std::vector<TickLogLine> TickLines() const {
    std::vector<TickLogLine> lines;
    lines.reserve(kept_.size());
    for (const Kept& line : kept_) lines.push_back({line.Tick, line.Severity, text_.substr(line.Begin, line.Length)});
    return lines;
  }

 private:
  void Add(lockstep::LogSeverity severity, std::string_view text) override {
    // The offset must be taken before the text is appended, as the line begins at the old end of
    // the buffer. The tick stays 0 until Stamp.
    kept_.push_back({severity, 0, text_.size(), text.size()});
    text_.append(text);
  }

  struct Kept {
    lockstep::LogSeverity Severity;
    std::int32_t Tick;
    // An offset, not a view: the buffer may move when it grows past its reserve.
    std::size_t Begin;
    std::size_t Length;
  };
  std::string text_;
  std::vector<Kept> kept_;
  std::size_t stamped_ = 0;
};

// Lines nobody reads, dropped as they come.
class DroppedLog final : public lockstep::LogCapture {
  void Add(lockstep::LogSeverity, std::string_view) override {}
};

// Keeps ASCII letters and digits and turns each run of other characters into one dash, with none
// at either end: \"two peers, peer 0\" becomes \"two-peers-peer-0\". A name with nothing to keep
// becomes \"frame\".
std::string FileSafe(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      safe += c;
    } else if (!safe.empty() && safe.back() != '-') {
      safe += '-';
    }
  }
  while (!safe.empty() && safe.back() == '-') safe.pop_back();
  return safe.empty() ? "frame" : safe;
}

// A new folder of the temporary directory, readable by its owner only; empty when none can be made.
std::string NewReportDirectory(std::string& error) {
  std::error_code code;
  // The overload with an error code does not throw when there is no such directory, so the caller
  // gets a message.
  const auto base = std::filesystem::temp_directory_path(code);
  if (code) {
    error = "no temporary directory: " + code.message();
    return {};
  }
  std::string pattern = (base / "battle-desync-XXXXXX").string();
  // Replaces the six X in the string itself, so the pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
    return {};
  }
  return pattern;
}

}  // namespace

LocalRun PlayLocal(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                   std::int32_t maxTicks, const TickObserver& observer, const LocalOptions& options) {
  // Declared before the match, so that lines written while it is built are kept too.
  KeptLog log;
  Match match(setup, assets);
  match.SetHook(options.Hook, "local");
  // Without a checksum per tick the capture is taken below, as the tick is verified.
  const bool captureBySession = options.Capture != nullptr && options.EveryChecksum;
  if (captureBySession) match.Game.CaptureSnapshot(options.Capture->Tick, &options.Capture->Bytes);
  auto session = RunnerSession::Local(match.Game, SessionSettings);
  LocalRun run;
  run.Checksums.reserve(static_cast<std::size_t>(std::max(maxTicks, 0)));
  // One zero per known kind, so a kind that never occurs still has an entry.
  run.Events.assign(sim::EventKindCount, 0);
  if (options.EveryChecksum) {
    session.OnVerified([&run](std::int32_t tick, std::uint64_t checksum) { Record(run.Checksums, tick, checksum); });
  }
  CommandJudge judge(setup, assets);
  KillCounter kills;
  log.Stamp(0);
  const auto start = Clock::now();
  // One clock read a tick: a tick's time runs from the end of the one before, unless a judge, a
  // capture or the observer ran between them.
  auto stepStart = start;
  bool retime = false;
  while (run.Ticks < maxTicks) {
    const std::int32_t tick = NextClosedTick(session);
    for (std::int32_t player = 0; player < 2; ++player) inputs.Feed(session, tick, player);
    const bool judging = options.JudgeCommands && HasCommand(inputs, tick);
    std::vector<std::uint8_t> before;
    // Must be taken before the step: the judge replays the tick from the state its commands were
    // given in.
    if (judging) before = match.Game.Snapshot(session.VerifiedFrame());
    if (judging || retime) stepStart = Clock::now();
    // Set ahead for the next round, as the judge and the observer run after this step's end time
    // is read; their time would otherwise count towards the next tick and could pass for the worst
    // step.
    retime = judging || static_cast<bool>(observer);
    session.Step();
    const auto stepEnd = Clock::now();
    run.WorstStepSeconds = std::max(run.WorstStepSeconds, Seconds(stepEnd - stepStart));
    stepStart = stepEnd;
    // Events come before the scan: a death refers to a creep noted after an earlier step, and
    // scanning first could overwrite its slot with a new creep.
    match.DropEvents(session.VerifiedTick(), &run.Events, &kills);
    kills.Scan(session.VerifiedFrame());
    run.Ticks = session.VerifiedTick();
    log.Stamp(run.Ticks);
    if (options.Capture != nullptr && !captureBySession && run.Ticks == options.Capture->Tick) {
      options.Capture->Bytes = match.Game.Snapshot(session.VerifiedFrame());
      retime = true;
    }
    if (judging && run.Ticks == tick) {
      // The judge needs this tick's checksum, and without EveryChecksum the session has not
      // recorded it. The lookup below would throw if the list were too short.
      if (!options.EveryChecksum) Record(run.Checksums, tick, match.Game.FrameChecksum(session.VerifiedFrame()));
      for (std::int32_t player = 0; player < 2; ++player) {
        if (inputs.CommandAt(tick, player).empty()) continue;
        const bool accepted = judge.Changed(before, inputs, tick, player, run.Checksums.at(static_cast<std::size_t>(tick - 1)));
        run.Commands.push_back({tick, player, accepted});
      }
    }
    // The whole outcome only for an observer; the end of the match is read from the rules' state.
    if (observer) {
      ReadOutcome(session.VerifiedFrame(), run.Outcome);
      observer(run.Ticks, run.Outcome);
    } else {
      ReadState(session.VerifiedFrame(), run.Outcome);
    }
    if (!run.Outcome.Ended()) continue;
    // The first ended tick is kept; later ones measure how long the match has run on since.
    if (run.EndTick == 0) run.EndTick = run.Ticks;
    // Deactivate stops the run at once. Otherwise it plays on for TicksAfterMatchEnd ticks, so a
    // match that ended at 900 stops at 900 plus that number, or at maxTicks if that comes first.
    if (run.Outcome.State == sim::EGameplayState::Deactivate || run.Ticks - run.EndTick >= TicksAfterMatchEnd) break;
  }
  // Without an observer the loop read just the state and the winner, so lives, gold, names and
  // waves are filled in here.
  if (!observer && run.Ticks > 0) ReadOutcome(session.VerifiedFrame(), run.Outcome);
  // The report's checksum: the last tick's.
  if (!options.EveryChecksum && run.Ticks > 0) {
    // Ticks in between are filled with 0, so without EveryChecksum only the judged ticks and the
    // last one hold a real checksum.
    Record(run.Checksums, run.Ticks, match.Game.FrameChecksum(session.VerifiedFrame()));
  }
  run.Seconds = Seconds(Clock::now() - start);
  // Ticks count from 1, so an EndTick of 0 can stand for a match that did not end.
  run.ReachedLimit = run.EndTick == 0;
  if (run.ReachedLimit && run.Ticks > 0) run.TutorialWait = TutorialWait(session.VerifiedFrame());
  run.Lines = log.TickLines();
  run.Log = Summarise(run.Lines);
  run.Kills = kills.Kills;
  run.Escaped = kills.Escaped;
  return run;
}

PeerRun PlayPeers(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                  std::int32_t ticks, LinkSettings link, bool profile, const PeerOptions& options) {
  // The local run reports the log; predictions would only repeat it.
  DroppedLog log;
  Match match0(setup, assets);
  Match match1(setup, assets);
  Match* matches[2] = {&match0, &match1};
  for (std::size_t side = 0; side < 2; ++side) matches[side]->SetHook(options.Hook, "peer " + std::to_string(side));
  if (options.Capture != nullptr) {
    // Any side other than 1 means peer 0.
    matches[options.CaptureSide == 1 ? 1 : 0]->Game.CaptureSnapshot(options.Capture->Tick, &options.Capture->Bytes);
  }
  // Each direction draws its jitter from its own generator; player 1's link keeps the seed it has
  // always had, so runs with the default links repeat.
  const auto seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(setup.Config.Seed));
  lockstep::InProcessLink fromPlayer0(link.Delay[0], link.Jitter[0], seed ^ 0x9E3779B97F4A7C15ull);
  lockstep::InProcessLink fromPlayer1(link.Delay[1], link.Jitter[1], seed);
  // Each link carries one player's messages: player 0 sends at endpoint 0 of fromPlayer0, and the
  // peer reads them at endpoint 1 of the same link. Delay[0] is thus the delay of what player 0
  // sends.
  SplitTransport transport0(fromPlayer0.Endpoint(0), fromPlayer1.Endpoint(0));
  SplitTransport transport1(fromPlayer1.Endpoint(1), fromPlayer0.Endpoint(1));
  RunnerSession sessions[2] = {RunnerSession::Peer(match0.Game, SessionSettings, 0, transport0),
                               RunnerSession::Peer(match1.Game, SessionSettings, 1, transport1)};
  PeerRun run;
  // Each peer's first mismatch and its snapshot of that tick.
  std::array<std::optional<std::pair<std::int32_t, std::vector<std::uint8_t>>>, 2> firstMismatch;
  for (std::size_t side = 0; side < 2; ++side) {
    run.Checksums[side].reserve(static_cast<std::size_t>(std::max(ticks, 0)));
    sessions[side].OnVerified([&run, side](std::int32_t tick, std::uint64_t checksum) { Record(run.Checksums[side], tick, checksum); });
    sessions[side].OnChecksumMismatch(
        [&run, &firstMismatch, side](std::int32_t tick, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>& snapshot) {
          // Both peers add to this one list, so a tick that both report is in it twice.
          run.PeerMismatches.push_back(tick);
          if (!firstMismatch[side]) firstMismatch[side].emplace(tick, snapshot);
        });
    if (profile) matches[side]->Game.SetProfile(&run.Profiles[side]);
  }
  // The slower direction counts: delays of 3 and 5 with jitters of 2 and 1 give the larger of 5
  // and 6.
  const std::int32_t lateness = std::max(link.Delay[0] + link.Jitter[0], link.Delay[1] + link.Jitter[1]);
  // Ends the loop even if a peer stops verifying: 600 ticks with a lateness of 6 allow 1606 steps.
  const std::int32_t maxSteps = ticks + PeerCatchUpSteps + lateness;
  for (std::int32_t step = 0; step < maxSteps; ++step) {
    if (sessions[0].VerifiedTick() >= ticks && sessions[1].VerifiedTick() >= ticks) break;
    for (std::int32_t side = 0; side < 2; ++side) {
      // Each peer is fed its own player's inputs; the other player's have to arrive over the
      // transport.
      inputs.Feed(sessions[side], NextClosedTick(sessions[side]), side);
    }
    for (std::size_t side = 0; side < 2; ++side) {
      RunnerSession& session = sessions[side];
      // Read before the step, so that a higher count afterwards shows that this step rolled back.
      const std::int32_t rollbacks = session.Rollbacks();
      if (profile) BeginStep(run.Profiles[side], session);
      session.Step();
      if (profile) EndStep(run.Profiles[side], session.Rollbacks() > rollbacks);
      if (options.AfterStep) options.AfterStep(static_cast<std::int32_t>(side), session);
      matches[side]->DropEvents(session.VerifiedTick());
    }
  }
  for (std::size_t side = 0; side < 2; ++side) {
    // One peer may verify past the last tick while the other catches up. The surplus is cut so
    // that the list covers the same ticks as the local run.
    run.Checksums[side].resize(std::min(run.Checksums[side].size(), static_cast<std::size_t>(std::max(ticks, 0))));
    run.Rollbacks[side] = sessions[side].Rollbacks();
    run.ResimulatedTicks[side] = sessions[side].ResimulatedTicks();
    run.Promotions[side] = sessions[side].Promotions();
    run.CatchUpSteps[side] = sessions[side].CatchUpSteps();
    run.FrameCopies[side] = sessions[side].FrameCopies();
    matches[side]->Game.SetProfile(nullptr);
  }
  // Two snapshots can be compared only if they show the same tick. If the peers' first mismatches
  // differ, only the list of ticks reports them.
  if (firstMismatch[0] && firstMismatch[1] && firstMismatch[0]->first == firstMismatch[1]->first) {
    run.FirstMismatch = PeerMismatch{firstMismatch[0]->first, {std::move(firstMismatch[0]->second), std::move(firstMismatch[1]->second)}};
  }
  return run;
}

std::vector<RestoredRun> PlayRestored(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                                      const std::vector<std::int32_t>& snapshotTicks, std::int32_t ticks,
                                      const RestoreOptions& options) {
  lockstep::LogCapture log;
  std::vector<RestoredRun> runs(snapshotTicks.size());
  std::vector<std::vector<std::uint8_t>> snapshots(snapshotTicks.size());
  // Sized once here, because the games are later given the addresses of the elements' bytes.
  if (options.Captures != nullptr) options.Captures->assign(snapshotTicks.size(), SnapshotCapture{options.CaptureTick, {}});
  {
    Match first(setup, assets);
    first.SetHook(options.Hook, "local");
    auto session = RunnerSession::Local(first.Game, SessionSettings);
    std::size_t next = 0;
    // The ticks must be in ascending order, as the last one is taken for the largest. With {50,
    // 20} the session would stop at 20 and the outer loop would wait for tick 50 without end.
    const std::int32_t last = snapshotTicks.empty() ? 0 : snapshotTicks.back();
    while (next < snapshotTicks.size()) {
      if (session.VerifiedTick() < last) {
        const std::int32_t tick = NextClosedTick(session);
        for (std::int32_t player = 0; player < 2; ++player) inputs.Feed(session, tick, player);
        session.Step();
        first.DropEvents(session.VerifiedTick());
      }
      // One pass serves all snapshots due by now; a tick of 0 is served from the starting frame,
      // before any further step.
      while (next < snapshotTicks.size() && snapshotTicks[next] <= session.VerifiedTick()) {
        snapshots[next] = first.Game.Snapshot(session.VerifiedFrame());
        ++next;
      }
    }
  }
  for (std::size_t i = 0; i < snapshotTicks.size(); ++i) {
    RestoredRun& run = runs[i];
    run.SnapshotTick = snapshotTicks[i];
    Match second(setup, assets);
    second.SetHook(options.Hook, "restored");
    if (options.Captures != nullptr) second.Game.CaptureSnapshot(options.CaptureTick, &(*options.Captures)[i].Bytes);
    auto frame = second.Game.CreateFrame();
    try {
      second.Game.Restore(*frame, snapshots[i]);
    } catch (const lockstep::BitStreamError& error) {
      // This run keeps an empty checksum list and its error, and the other snapshots are still
      // played.
      run.Error = std::string("the snapshot does not restore: ") + error.what();
      continue;
    }
    // The snapshot's tick counts as well: from tick 40 to tick 100 there are 61 checksums.
    run.Checksums.reserve(static_cast<std::size_t>(std::max(ticks - run.SnapshotTick + 1, 1)));
    // Snapshots the restored frame again before any step, so state lost in the restore itself
    // shows at the snapshot's own tick.
    run.Checksums.push_back(second.Game.Checksum(second.Game.Snapshot(*frame)));
    for (std::int32_t tick = run.SnapshotTick + 1; tick <= ticks; ++tick) {
      const auto tickInputs = inputs.TickInputs(tick);
      second.Game.Step(*frame, tickInputs, true);
      second.DropEvents(tick);
      run.Checksums.push_back(second.Game.Checksum(second.Game.Snapshot(*frame)));
    }
  }
  return runs;
}

// Finds the earliest differing tick. Within a tick peer 0 comes before peer 1, and the peers
// before the restored runs. The local run must have a checksum for every tick it played, or the
// lookup throws or compares with a filler 0.
std::optional<Difference> FirstDifference(const LocalRun& local, const PeerRun& peers, std::span<const RestoredRun> restored) {
  for (std::int32_t tick = 1; tick <= local.Ticks; ++tick) {
    const auto index = static_cast<std::size_t>(tick - 1);
    const std::uint64_t expected = local.Checksums.at(index);
    auto check = [&](const std::vector<std::uint64_t>& checksums, std::size_t at, std::string way) -> std::optional<Difference> {
      // A list that ends early is reported as missing, not as a wrong checksum. A run whose
      // snapshot did not restore has an empty list and is reported this way at its snapshot tick.
      if (at >= checksums.size()) return Difference{tick, std::move(way), expected, 0, true};
      if (checksums[at] != expected) return Difference{tick, std::move(way), expected, checksums[at], false};
      return std::nullopt;
    };
    for (std::size_t side = 0; side < 2; ++side) {
      // Verify reads this text back, its prefix and its last digit, to find the peer to play
      // again, so both places must change together.
      if (auto difference = check(peers.Checksums[side], index, "two peers, peer " + std::to_string(side))) return difference;
    }
    for (const RestoredRun& run : restored) {
      if (tick < run.SnapshotTick) continue;
      const std::string way = "restored from tick " + std::to_string(run.SnapshotTick);
      // A restored list starts at its snapshot tick: for a run from tick 40, tick 42 is at index
      // 2. Verify builds the same name to find the run again.
      if (auto difference = check(run.Checksums, static_cast<std::size_t>(tick - run.SnapshotTick), way)) return difference;
    }
  }
  return std::nullopt;
}

DesyncReport CompareSnapshots(const StageSetup& setup, const lockstep::AssetDatabase& assets, std::int32_t tick,
                              const std::array<std::string, 2>& names,
                              const std::array<std::vector<std::uint8_t>, 2>& snapshots, const std::string& directory) {
  DesyncReport report;
  report.Tick = tick;
  // Plays no tick; it supplies the game that creates and restores both frames.
  Match match(setup, assets);
  std::array<std::unique_ptr<sim::Frame>, 2> frames;
  for (std::size_t i = 0; i < 2; ++i) {
    frames[i] = match.Game.CreateFrame();
    try {
      match.Game.Restore(*frames[i], snapshots[i]);
    } catch (const lockstep::BitStreamError& error) {
      report.Error = "the snapshot of " + names[i] + " does not restore: " + error.what();
      return report;
    }
  }
  if (const auto difference = sim::FirstFrameDifference(*frames[0], *frames[1])) {
    report.Description = difference->Describe(names[0], names[1]);
  } else if (const auto at = sim::FirstDifferentByte(snapshots[0], snapshots[1])) {
    report.Description = fmt::format("the frames' texts agree; their snapshots first differ at byte {} of {} and {}", *at,
                                     snapshots[0].size(), snapshots[1].size());
  } else {
    report.Description = "the two frames are equal";
  }
  std::string folder = directory;
  // Without a given directory a new one is made. If that fails, the report still has its
  // description next to the error. A given directory must exist, because opening a file does not
  // create it.
  if (folder.empty()) folder = NewReportDirectory(report.Error);
  if (folder.empty()) return report;
  for (std::size_t i = 0; i < 2; ++i) {
    // Tick 120 of \"peer 0\" is written to \"tick-120-peer-0.txt\".
    const auto path = std::filesystem::path(folder) / fmt::format("tick-{}-{}.txt", tick, FileSafe(names[i]));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << sim::FrameText(*frames[i]);
    // Closed before the test, so that a failure to write out the last buffered bytes is noticed
    // too.
    file.close();
    if (!file) {
      report.Error = "cannot write " + path.string();
      return report;
    }
    report.Files[i] = path.string();
  }
  return report;
}

VerifyRun Verify(const StageSetup& setup, const lockstep::AssetDatabase& assets, const MatchInputs& inputs,
                 std::int32_t maxTicks, const TickObserver& observer, const PhaseObserver& phase, const VerifyOptions& options) {
  VerifyRun run;
  LocalOptions local;
  local.JudgeCommands = options.JudgeCommands;
  local.Hook = options.Hook;
  run.Local = PlayLocal(setup, assets, inputs, maxTicks, observer, local);
  const std::int32_t ticks = run.Local.Ticks;
  std::vector<std::int32_t> restoreAt = options.RestoreAt;
  // Half way by default: 601 ticks give 300. The lower bound of 1 keeps a run of one tick valid,
  // while a run of none fails the check below.
  if (restoreAt.empty()) restoreAt.push_back(std::max(ticks / 2, 1));
  // PlayRestored needs ascending ticks, and without duplicates each restored run has a name of its
  // own, which the search further down relies on.
  std::sort(restoreAt.begin(), restoreAt.end());
  restoreAt.erase(std::unique(restoreAt.begin(), restoreAt.end()), restoreAt.end());
  // After the sort the last entry is the largest, so one test covers the list. It stands before
  // the peers are played, so a bad tick costs no further run.
  if (restoreAt.back() > ticks) {
    run.Error = fmt::format("--restore-at: tick {} is past the last tick played, {}", restoreAt.back(), ticks);
    return run;
  }
  if (phase) phase("two peers, " + std::to_string(ticks) + " ticks");
  PeerOptions peerOptions;
  peerOptions.Hook = options.Hook;
  run.Peers = PlayPeers(setup, assets, inputs, ticks, options.Link, false, peerOptions);
  if (phase) phase(restoreAt.size() == 1 ? "restoring the snapshot of tick " + std::to_string(restoreAt.front())
                                         : "restoring " + std::to_string(restoreAt.size()) + " snapshots");
  RestoreOptions restoreOptions;
  restoreOptions.Hook = options.Hook;
  run.Restored = PlayRestored(setup, assets, inputs, restoreAt, ticks, restoreOptions);
  run.FirstDifference = FirstDifference(run.Local, run.Peers, run.Restored);
  // The mismatch the peers found between themselves gets its own report, apart from any difference
  // to the local run.
  if (run.Peers.FirstMismatch) {
    run.PeerDesync = CompareSnapshots(setup, assets, run.Peers.FirstMismatch->Tick, {"peer 0", "peer 1"},
                                      run.Peers.FirstMismatch->Snapshots, options.DesyncDirectory);
  }
  const auto& difference = run.FirstDifference;
  // A missing checksum has no second frame to compare.
  if (!difference || difference->Missing) return run;
  // Both frames of the tick, from runs repeated up to it: keeping every tick's snapshot would cost
  // more than playing again.
  if (phase) phase("comparing the frames of tick " + std::to_string(difference->Tick));
  std::array<std::vector<std::uint8_t>, 2> snapshots;
  SnapshotCapture capture{difference->Tick, {}};
  LocalOptions again;
  again.Capture = &capture;
  again.Hook = options.Hook;
  (void)PlayLocal(setup, assets, inputs, difference->Tick, {}, again);
  snapshots[0] = std::move(capture.Bytes);
  // Finding the prefix at position 0 means the name starts with it; the last character is then the
  // peer's number.
  if (difference->Way.rfind("two peers, peer ", 0) == 0) {
    SnapshotCapture peer{difference->Tick, {}};
    // The same link settings and seed repeat the delays and the jitter, so the peer meets the same
    // rollbacks again up to this tick.
    PeerOptions peerAgain;
    peerAgain.CaptureSide = difference->Way.back() == '1' ? 1 : 0;
    peerAgain.Capture = &peer;
    peerAgain.Hook = options.Hook;
    (void)PlayPeers(setup, assets, inputs, difference->Tick, options.Link, false, peerAgain);
    snapshots[1] = std::move(peer.Bytes);
  } else {
    for (std::size_t i = 0; i < run.Restored.size(); ++i) {
      if (difference->Way != "restored from tick " + std::to_string(run.Restored[i].SnapshotTick)) continue;
      std::vector<SnapshotCapture> captures;
      RestoreOptions restoreAgain;
      // The run is repeated from its own snapshot tick, as a restore from another tick might not
      // show the difference.
      restoreAgain.CaptureTick = difference->Tick;
      restoreAgain.Captures = &captures;
      restoreAgain.Hook = options.Hook;
      (void)PlayRestored(setup, assets, inputs, {run.Restored[i].SnapshotTick}, difference->Tick, restoreAgain);
      // One snapshot tick was passed, so the first capture is the one wanted.
      if (!captures.empty()) snapshots[1] = std::move(captures.front().Bytes);
    }
  }
  run.Desync = CompareSnapshots(setup, assets, difference->Tick, {"local", difference->Way}, snapshots, options.DesyncDirectory);
  return run;
}

}  // namespace battle
