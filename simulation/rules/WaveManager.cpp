/*
 * Turns authored wave settings into lists of timed spawns and runs them tick by tick. Initialize
 * builds the stage's waves, StartNextWave moves to the next one and restarts the clock, and Update
 * spawns what is due from that wave and from each player's extra waves, then derives the
 * completion flags. All lists live on the frame heap: the manager owns the wave lists and each
 * wave owns its spawn list. Spawning raises signals whose handlers may change those lists, so they
 * are resolved again after each spawn.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/WaveSchedule.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

// The spawns of the wave being made, kept for the session.
struct WaveSpawnScratch {
  // CreateWave clears the vector without giving up its memory, so waves of up to 256 spawns never
  // make it grow.
  WaveSpawnScratch() { Spawns.reserve(256); }
  std::vector<WaveSpawn> Spawns;
};

// The bits Initialize clears; any other bit in Flags survives it.
constexpr std::uint8_t WaveStateBits = WaveManagerFlags::IsRunning | WaveManagerFlags::AllWavesCompleted |
                                       WaveManagerFlags::WavePlayer0Completed | WaveManagerFlags::FinalWave |
                                       WaveManagerFlags::WavePlayer1Completed | WaveManagerFlags::WaveBaseCompleted;
// Cleared when a wave starts, and set together when there is no further wave to start.
constexpr std::uint8_t SharePlayerBits = WaveManagerFlags::WavePlayer0Completed |
                                         WaveManagerFlags::WavePlayer1Completed |
                                         WaveManagerFlags::WaveBaseCompleted;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// Tells the caller what it may do with the entry: leave it, finish it, or not touch it because the
// index no longer stands for the same wave.
enum class WaveProgress : std::uint8_t {
  Running,   // spawns left
  Complete,  // the last spawn ran, or there were none
  Gone,      // a spawn's signals removed the wave from its list
};

// Runs the due spawns of entry `index` of `owner`. The stored wave is written back after each
// spawn, so the spawn signals see CurrentSpawnIndex at the entry being spawned.
WaveProgress RunWave(Frame& frame, WaveManager& manager, lockstep::ListPtr<Wave> owner, std::int32_t index) {
  auto& heap = frame.Heap();
  // One call runs everything that is due. With spawns at ticks 0, 0 and 30 and CurrentTick 1, the
  // first two are made and the third pass returns Running.
  for (;;) {
    lockstep::FrameList<Wave> waves;
    if (!heap.TryResolve(owner, waves) || index >= waves.Count()) return WaveProgress::Gone;
    const Wave wave = waves[index];
    lockstep::FrameList<WaveSpawn> spawns;
    if (wave.Spawns.IsNone() || !heap.TryResolve(wave.Spawns, spawns) || wave.CurrentSpawnIndex >= spawns.Count()) {
      return WaveProgress::Complete;
    }
    const WaveSpawn spawn = spawns[wave.CurrentSpawnIndex];
    // A spawn is due from the tick equal to delay plus start: a delay of 20 and a start of 10 give
    // tick 30. The 32-bit sum cannot wrap, as two 16-bit values add up to 131070 at most.
    if (std::uint32_t{wave.StartDelayTick} + spawn.StartTick > manager.CurrentTick) return WaveProgress::Running;

    // A spawn on a missing path is reported by SpawnUnit and skipped like a done one.
    (void)manager.SpawnUnit(frame, spawn.Path, spawn.SubPath, spawn.UnitSettings, wave.Flags,
                            static_cast<bool>(spawn.IsShiny), wave.Level, wave.Type);

    if (!heap.TryResolve(owner, waves) || index >= waves.Count()) return WaveProgress::Gone;
    Wave after = waves[index];
    // The spawn list's handle identifies the wave. If a handler put another wave in this place,
    // that wave's index must not be advanced.
    if (after.Spawns.Handle != wave.Spawns.Handle) return WaveProgress::Gone;
    after.CurrentSpawnIndex = static_cast<std::uint16_t>(wave.CurrentSpawnIndex + 1);
    waves.Set(index, after);
    // Checked right away so that the wave counts as complete in the tick of its last spawn, not
    // one tick later.
    if (!heap.TryResolve(after.Spawns, spawns) || after.CurrentSpawnIndex >= spawns.Count()) {
      return WaveProgress::Complete;
    }
  }
}

// Updates the extra waves of one list from the last to the first; a completed wave is freed and
// the last wave takes its place. True when every visited wave completed (and for an empty list).
bool UpdateExtraWaves(Frame& frame, WaveManager& manager, lockstep::ListPtr<Wave> owner) {
  auto& heap = frame.Heap();
  lockstep::FrameList<Wave> waves;
  if (!heap.TryResolve(owner, waves)) return true;
  bool allCompleted = true;
  // Going backwards suits the removal below: of three waves, when the one at 1 completes, the wave
  // at 2, already visited, moves to 1 and the loop goes on with 0.
  for (std::int32_t i = waves.Count() - 1; i >= 0; --i) {
    // Signals of a wave visited before may have shortened the list, so the index is checked again.
    if (!heap.TryResolve(owner, waves) || i >= waves.Count()) continue;
    const WaveProgress progress = RunWave(frame, manager, owner, i);
    if (progress == WaveProgress::Running) {
      allCompleted = false;
      continue;
    }
    // A wave that is gone has nothing left to free, and it does not hold back completion.
    if (progress == WaveProgress::Gone) continue;
    Wave done = waves[i];
    // Freed before the entry is overwritten, because the entry holds the handle of the spawn list.
    done.Deinitialize(frame);
    const std::int32_t last = waves.Count() - 1;
    if (i != last) waves.Set(i, waves[last]);
    waves.RemoveAt(last);
  }
  return allCompleted;
}

void FreeWaves(Frame& frame, lockstep::ListPtr<Wave>& list) {
  lockstep::FrameList<Wave> view;
  if (!list.IsNone() && frame.Heap().TryResolve(list, view)) FrameListExtensions::Deinitialize(list, frame);
  // Taken by reference so that the manager's own field reads as empty afterwards, even when the
  // list could not be resolved.
  list.Handle = 0;
}

// Frees every wave's spawn list and empties the list, keeping the list itself.
void ClearWaves(Frame& frame, lockstep::ListPtr<Wave> list) {
  lockstep::FrameList<Wave> view;
  if (list.IsNone() || !frame.Heap().TryResolve(list, view)) return;
  for (std::int32_t i = 0; i < view.Count(); ++i) {
    Wave wave = view[i];
    // Works on a copy, so the entry keeps its old handle until Clear drops all entries below.
    wave.Deinitialize(frame);
  }
  view.Clear();
}

// A path without nodes counts as not found, since SpawnUnit reads node 0 of the result.
bool FindPath(Frame& frame, const PathManager& paths, WavePathType path, WaveSubpathType subPath, EntityHandle& entity,
              PathInstance& instance) {
  return paths.TryGetPath(frame, path, subPath, entity, instance) && !instance.PathNodes.IsNone();
}

}  // namespace

// ---------------------------------------------------------------- Wave

void RecordMethods<Wave>::Deinitialize(Frame& frame) {
  Wave& self = Self();
  if (!self.Spawns.IsNone()) frame.Heap().Free(self.Spawns);
  // With the handle reset, a second call on the same object frees nothing.
  self.Spawns.Handle = 0;
}

// ---------------------------------------------------------------- WaveManager

WaveManager* RecordMethods<WaveManager>::Instance(Frame& frame) { return rules::WaveManagerOf(frame); }

const WaveManager* RecordMethods<WaveManager>::Instance(const Frame& frame) { return rules::WaveManagerOf(frame); }

// May be called again on a manager in use: the old lists are freed first. Null settings give an
// empty wave list, and the first StartNextWave then reports all waves completed.
void RecordMethods<WaveManager>::Initialize(Frame& frame, const StageWaveSettings* stageWaveSettings,
                                            std::uint8_t balanceIndex) {
  Deinitialize(frame);
  WaveManager& self = Self();
  self.CurrentBalance = balanceIndex;
  const std::size_t count = stageWaveSettings != nullptr ? stageWaveSettings->Waves.size() : 0;
  const lockstep::ListPtr<Wave> waves = frame.Heap().AllocateList<Wave>(static_cast<std::int32_t>(std::max<std::size_t>(1, count)));
  self.Waves = waves;
  for (std::size_t i = 0; i < count; ++i) {
    // Stage waves carry no player flag, so their spawns go to both players, at level 1 and without
    // delay.
    const Wave wave = CreateWave(frame, stageWaveSettings->Waves[i], EWaveFlags{}, 1, FixedPoint{}, WaveCreepType::Default);
    // Resolved after CreateWave, which allocates the wave's spawn list on the same heap.
    frame.Heap().ResolveList(waves).Add(wave);
  }
  self.ExtraWavesPlayer0 = frame.Heap().AllocateList<Wave>(2);
  self.ExtraWavesPlayer1 = frame.Heap().AllocateList<Wave>(2);
  // One before the first wave, as StartNextWave advances the index before using it.
  self.CurrentWaveIndex = -1;
  self.CurrentWaveDuration = FixedPoint{};
  // Held at 255 so that it does not wrap: 300 waves would otherwise be stored as 44.
  self.TotalWaves = static_cast<std::uint8_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint8_t>::max()));
  self.Flags = static_cast<std::uint8_t>(self.Flags & ~WaveStateBits);
  self.ExtraSpawnsDisabled = false;
}

// Appends to the vector and then sorts all of it, so the caller has to pass it in empty to get
// just this wave.
void RecordMethods<WaveManager>::AddWaveSpawns(Frame& frame, const WaveSettings& waveSettings,
                                               std::vector<WaveSpawn>& spawns) {
  // Content whose starts do not fit the 16-bit ticks is refused when it loads (WaveSchedule).
  WaveSchedule::ForEachSpawn(waveSettings, [&](const SubwaveSettings& subwave, const WaveSpawnSettings& entry, FixedPoint t) {
    WaveSpawn spawn{};
    spawn.SubPath = entry.SubPath;
    spawn.StartTick = static_cast<std::uint16_t>(WaveSchedule::ToTicks(t, frame.UpdateRate()));
    spawn.IsShiny = entry.IsShiny;
    spawn.Path = subwave.PathType;
    spawn.UnitSettings = entry.UnitSettings;
    // Keeps the time as scheduled, next to the tick made from it.
    spawn.StartDelayTime = t;
    spawns.push_back(spawn);
  });
  // By start, ties in schedule order: an insertion sort, which needs no buffer (a wave holds a few
  // dozen spawns at most).
  for (std::size_t i = 1; i < spawns.size(); ++i) {
    const WaveSpawn spawn = spawns[i];
    std::size_t j = i;
    // The strict comparison keeps ties in order: starts 0, 30, 10, 30 become 0, 10, 30, 30, and
    // the two at 30 stay as they were.
    for (; j > 0 && spawn.StartTick < spawns[j - 1].StartTick; --j) spawns[j] = spawns[j - 1];
    spawns[j] = spawn;
  }
}

Wave RecordMethods<WaveManager>::CreateWave(Frame& frame, const WaveSettings& waveSettings, EWaveFlags flags,
                                            std::uint8_t level, FixedPoint startDelay, WaveCreepType type) {
  // The buffer is shared by all calls, so its content lasts only until the next CreateWave; the
  // wave gets its own copy on the frame heap.
  std::vector<WaveSpawn>& spawns = frame.Context().Scratch().Get<WaveSpawnScratch>().Spawns;
  spawns.clear();
  AddWaveSpawns(frame, waveSettings, spawns);
  Wave wave{};
  std::uint16_t maxTick = 0;
  // A wave without spawns gets no list, and RunWave reports it complete at once.
  if (!spawns.empty()) {
    wave.Spawns = frame.Heap().AllocateList<WaveSpawn>(static_cast<std::int32_t>(spawns.size()));
    auto list = frame.Heap().ResolveList(wave.Spawns);
    for (const WaveSpawn& spawn : spawns) {
      list.Add(spawn);
      maxTick = std::max(maxTick, spawn.StartTick);
    }
  }
  wave.Level = level;
  wave.CurrentSpawnIndex = 0;
  wave.StartDelayTick = static_cast<std::uint16_t>(FixedPointExtensions::ToTick(startDelay, frame));
  wave.Flags = flags;
  wave.Type = type;
  // The time of the last spawn, without the start delay: a last start at tick 90 with 30 updates
  // per second gives 3 seconds.
  wave.Duration = spawns.empty() ? FixedPoint{} : FixedPoint::FromRatio(maxTick, frame.UpdateRate());
  return wave;
}

// The start delay counts on CurrentTick, thus from the start of the current wave and not from this
// call. A wave added at tick 300 with a delay of 0 releases all its spawns with starts up to 300
// at the next Update.
void RecordMethods<WaveManager>::AddWave(Frame& frame, const WaveSettings& waveSettings, EWaveFlags flags,
                                         std::uint8_t level, FixedPoint startDelay, WaveCreepType type) {
  const Wave wave = CreateWave(frame, waveSettings, flags, level, startDelay, type);
  WaveManager& self = Self();
  // Any wave without the Player0 flag goes to player 1's list, also one with neither player flag.
  // The list decides whose completion the wave holds back; who gets the creeps is decided by the
  // flags in SpawnUnit.
  lockstep::ListPtr<Wave>& list = sim::HasFlag(flags, EWaveFlags::Player0) ? self.ExtraWavesPlayer0 : self.ExtraWavesPlayer1;
  if (list.IsNone()) list = frame.Heap().AllocateList<Wave>(2);
  frame.Heap().ResolveList(list).Add(wave);
  events::ExtraWaveStart(frame.Events(), frame.IsVerified(), frame.Number(), wave);
}

void RecordMethods<WaveManager>::StartNextWave(Frame& frame) {
  WaveManager& self = Self();
  // Extra waves still in their lists are kept, and their delays and starts are now measured on the
  // restarted clock.
  self.CurrentTick = 0;
  self.CurrentWaveTime = FixedPoint{};
  self.Flags = static_cast<std::uint8_t>((self.Flags & ~SharePlayerBits) | WaveManagerFlags::IsRunning);
  // Past the last wave the index stays put rather than wrap.
  if (self.CurrentWaveIndex < std::numeric_limits<std::int8_t>::max()) ++self.CurrentWaveIndex;
  self.ExtraSpawnsDisabled = false;

  lockstep::FrameList<Wave> waves;
  const bool hasWaves = !self.Waves.IsNone() && frame.Heap().TryResolve(self.Waves, waves);
  if (hasWaves && self.CurrentWaveIndex < waves.Count()) {
    const Wave wave = waves[self.CurrentWaveIndex];
    self.CurrentWaveDuration = wave.Duration;
    // The signal carries the index from 0 and the event the number from 1, so the first wave is 0
    // in one and 1 in the other. The signal comes last, when the manager's fields are already set
    // for the new wave.
    const std::int8_t index = self.CurrentWaveIndex;
    events::NextWaveStart(frame.Events(), frame.IsVerified(), frame.Number(), wave, index + 1);
    frame.Signals().OnWaveStart(index);
    return;
  }
  // No wave is left: everything is marked complete and running ends, so Update returns at once and
  // WaveCompleted is true.
  self.Flags = static_cast<std::uint8_t>((self.Flags | SharePlayerBits | WaveManagerFlags::AllWavesCompleted) &
                                         ~WaveManagerFlags::IsRunning);
}

void RecordMethods<WaveManager>::Update(Frame& frame) {
  WaveManager& self = Self();
  if (!HasFlag(WaveManagerFlags::IsRunning)) return;
  // Advanced before the spawns are checked, so the first Update of a wave runs at tick 1 and
  // releases starts of both 0 and 1.
  self.CurrentTick += 1;
  self.CurrentWaveTime += frame.DeltaTime();

  // Stays true when the index has no stage wave; then only extra waves keep the players' parts
  // open.
  bool done = true;
  lockstep::FrameList<Wave> waves;
  const bool hasWaves = !self.Waves.IsNone() && frame.Heap().TryResolve(self.Waves, waves);
  if (hasWaves && self.CurrentWaveIndex >= 0 && self.CurrentWaveIndex < waves.Count()) {
    done = RunWave(frame, self, self.Waves, self.CurrentWaveIndex) != WaveProgress::Running;
  }
  // Raised in the one tick in which the stage wave finishes, while the flag is still clear. Extra
  // waves that a handler adds here are updated in the same tick, just below.
  if (done && !HasFlag(WaveManagerFlags::WaveBaseCompleted)) frame.Signals().OnWaveBaseSpawnsCompleted();
  SetFlag(WaveManagerFlags::WaveBaseCompleted, done);

  const bool all0 = UpdateExtraWaves(frame, self, self.ExtraWavesPlayer0);
  // A player is through only when the stage wave and the player's own extra waves have no spawns
  // left.
  SetFlag(WaveManagerFlags::WavePlayer0Completed, done && all0);
  const bool all1 = UpdateExtraWaves(frame, self, self.ExtraWavesPlayer1);
  SetFlag(WaveManagerFlags::WavePlayer1Completed, done && all1);

  if (WaveCompleted()) {
    SetFlag(WaveManagerFlags::IsRunning, false);
    const std::int32_t count = frame.Heap().TryResolve(self.Waves, waves) ? waves.Count() : 0;
    // Marks that the next wave is the last: of 10 waves, it is set when the one at index 8
    // completes. Completing index 9 clears it and sets AllWavesCompleted instead.
    SetFlag(WaveManagerFlags::FinalWave, count == self.CurrentWaveIndex + 2);
    if (self.CurrentWaveIndex + 1 >= count) SetFlag(WaveManagerFlags::AllWavesCompleted, true);
  }
}

// Makes one creep for each player the flags and the opponent's state allow. It returns false only
// for a missing path or missing unit settings, before anything is created; true does not mean that
// a creep was made.
bool RecordMethods<WaveManager>::SpawnUnit(Frame& frame, WavePathType path, WaveSubpathType subPath,
                                           AssetRefUnitSettings unitSettings, EWaveFlags flags, bool isShiny,
                                           std::uint8_t level, WaveCreepType type) {
  const PathManager* paths = targeting::PathManagerOf(frame);
  EntityHandle pathEntity = EntityHandle::None;
  PathInstance pathInstance{};
  if (paths == nullptr || !FindPath(frame, *paths, path, subPath, pathEntity, pathInstance)) {
    lockstep::Log::Error("Path/subpath setting invalid");
    return false;
  }
  PathInstance spawnInstance = pathInstance;
  // Only the starting point moves to the centre subpath; the creep still follows the subpath that
  // was asked for, through pathEntity.
  if (pathInstance.SpawnAtCenter) {
    EntityHandle centreEntity = EntityHandle::None;
    if (!FindPath(frame, *paths, path, WaveSubpathType::Center, centreEntity, spawnInstance)) {
      lockstep::Log::Error("Path/subpath setting invalid");
      return false;
    }
  }
  const UnitSettings* settings = frame.Assets().Get<UnitSettings>(unitSettings);
  if (settings == nullptr) {
    lockstep::Log::Error("Wave unit settings {0} not found", unitSettings.Id.Value);
    return false;
  }

  // Creating units adds components; the players are read before the first one, into a buffer
  // on the stack (a match has two), so a spawn allocates nothing.
  std::array<std::byte, 16 * sizeof(PlayerIndex)> playerBytes;
  // The resource does not reuse what the vector outgrows: two players take room for 1 and then 2
  // elements, 3 of the 16.
  std::pmr::monotonic_buffer_resource playerBuffer(playerBytes.data(), playerBytes.size());
  std::pmr::vector<PlayerIndex> players(&playerBuffer);
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) { players.push_back(player.PlayerRef); });

  auto& store = frame.Entities();
  for (const PlayerIndex player : players) {
    // A player whose opponent is disabled gets no creep.
    if (PlayerRefExtensions::Component(PlayerRefExtensions::Opponent(player), frame).IsDisabled) continue;
    // Neither flag lets both players through; with both flags set, none is left.
    if (sim::HasFlag(flags, EWaveFlags::Player0) && player != Player0) continue;
    if (sim::HasFlag(flags, EWaveFlags::Player1) && player != Player1) continue;

    const FixedVector2 start = PathsUtils::GetNodePosition(frame, player, spawnInstance.PathNodes, 0, {});
    const FixedVector3 position{start.X, start.Y, FixedPoint{}};
    const EntityHandle creep =
        CreateUnit(frame, player, position, *settings, level, EntityHandle::None, 1, ESpawnerType::None);

    FollowPath& followPath = store.AddOrGet<FollowPath>(creep);
    followPath.Start(frame, creep, pathEntity, player);
    // Read again from the store after Start, which had the frame and the entity to work on, rather
    // than through the reference taken before it.
    const FixedVector2 target = store.Get<FollowPath>(creep).TargetPosition;
    // Turns the creep towards its first target, as the difference between target and start.
    EntityExtensions::SetDirection(creep, frame, FixedVector3{target.X - start.X, target.Y - start.Y, FixedPoint{}});

    if (Constants::WaveCreepsFadeInTime > FixedPoint{}) {
      store.AddOrGet<FadeIn>(creep).Initialize(frame, creep, Constants::WaveCreepsFadeInTime, FixedPoint{});
    }
    store.AddOrGet<WaveCreep>(creep).Type = type;

    // NoReward goes first: a shiny spawn in such a wave loses its gold and does not become shiny.
    if (sim::HasFlag(flags, EWaveFlags::NoReward)) {
      if (Unit* unit = store.TryGet<Unit>(creep)) unit->DepleteGoldReward();
    } else if (isShiny) {
      store.AddOrGet<CreepShiny>(creep);
      CreepShiny::Initialize(frame, creep);
    }

    // Raised once path, type and reward are in place, since handlers read them; WaveLevelSystem
    // picks the scaling by the WaveCreep's Type.
    frame.Signals().OnWaveCreepSpawned(creep);
    if (sim::HasFlag(settings->Flags, EUnitFlags::KillToWin)) {
      events::PlayMusic(frame.Events(), frame.IsVerified(), frame.Number(), EStagePhaseType::Boss);
    }
    events::OnWaveCreepSpawned(frame.Events(), frame.IsVerified(), frame.Number(), path, creep);
  }
  return true;
}

void RecordMethods<WaveManager>::OnWaveEnd(Frame& frame) {
  events::WaveEnd(frame.Events(), frame.IsVerified(), frame.Number(), Self().CurrentWaveIndex + 1);
}

void RecordMethods<WaveManager>::DisableExtraSpawns(Frame& frame) {
  // A repeated call does nothing, so extra waves are cleared only when the switch turns on.
  // StartNextWave and Initialize turn it off again.
  if (Self().ExtraSpawnsDisabled) return;
  Self().ExtraSpawnsDisabled = true;
  ClearExtraWaves(frame);
}

void RecordMethods<WaveManager>::EnableExtraSpawns(Frame&) { Self().ExtraSpawnsDisabled = false; }

// Drops spawns still to come; creeps already on the board and the stage wave are not touched.
void RecordMethods<WaveManager>::ClearExtraWaves(Frame& frame) {
  ClearWaves(frame, Self().ExtraWavesPlayer0);
  ClearWaves(frame, Self().ExtraWavesPlayer1);
}

// Looks at creeps that exist now and not at spawns still to come, so it is also true before a
// wave's first spawn. Creeps marked IgnoreToEndWave count only when ConsiderAllCreepsToEndWave is
// set.
bool RecordMethods<WaveManager>::AllWaveCreepsAreDead(Frame& frame) const {
  const bool considerAll = Self().ConsiderAllCreepsToEndWave;
  // Asked every tick: the first living creep answers.
  for (auto creeps = frame.Entities().Filter<WaveCreep>(); creeps.Next();) {
    const WaveCreep& creep = creeps.Reached<WaveCreep>();
    if ((considerAll || !creep.IgnoreToEndWave) && EntityExtensions::IsAlive(creeps.Entity(), frame)) return false;
  }
  return true;
}

bool RecordMethods<WaveManager>::AllWaveCreepsAreDead(Frame& frame, PlayerIndex player) const {
  const bool considerAll = Self().ConsiderAllCreepsToEndWave;
  for (auto creeps = frame.Entities().Filter<WaveCreep>(); creeps.Next();) {
    // Only creeps owned by the player count; a player without any gets true.
    if (EntityExtensions::Owner(creeps.Entity(), frame) != player) continue;
    const WaveCreep& creep = creeps.Reached<WaveCreep>();
    if ((considerAll || !creep.IgnoreToEndWave) && EntityExtensions::IsAlive(creeps.Entity(), frame)) return false;
  }
  return true;
}

std::int32_t RecordMethods<WaveManager>::GetRemainingWaveCreeps(Frame& frame) const {
  const WaveManager& self = Self();
  lockstep::FrameList<Wave> waves;
  if (self.Waves.IsNone() || !frame.Heap().TryResolve(self.Waves, waves)) return 0;
  if (self.CurrentWaveIndex < 0 || self.CurrentWaveIndex >= waves.Count()) return 0;
  const Wave wave = waves[self.CurrentWaveIndex];
  lockstep::FrameList<WaveSpawn> spawns;
  const std::int32_t count = !wave.Spawns.IsNone() && frame.Heap().TryResolve(wave.Spawns, spawns) ? spawns.Count() : 0;
  // Entries after the one at CurrentSpawnIndex: with 10 spawns and index 3 it is 6. During a
  // spawn's signals that entry is the one being made. After the last spawn the result is -1. An
  // entry can stand for one creep per player.
  return count - wave.CurrentSpawnIndex - 1;
}

std::uint32_t RecordMethods<WaveManager>::GetCurrentTick() const { return Self().CurrentTick; }

// Gives the settings of the whole set of waves that CurrentBalance picks from the stage, not those
// of a single wave; null when the stage has no set at that index.
const StageWaveSettings* RecordMethods<WaveManager>::GetCurrentWave(Frame& frame) const {
  const StageSettings* stage = rules::StageSettingsOf(frame);
  if (stage == nullptr || Self().CurrentBalance >= stage->Waves.size()) return nullptr;
  return frame.Assets().Get<StageWaveSettings>(stage->Waves[Self().CurrentBalance]);
}

void RecordMethods<WaveManager>::Deinitialize(Frame& frame) {
  WaveManager& self = Self();
  FreeWaves(frame, self.Waves);
  FreeWaves(frame, self.ExtraWavesPlayer0);
  FreeWaves(frame, self.ExtraWavesPlayer1);
}

// For a mask of several bits, one set bit is enough.
bool RecordMethods<WaveManager>::HasFlag(std::uint8_t bit) const { return (Self().Flags & bit) != 0; }

void RecordMethods<WaveManager>::SetFlag(std::uint8_t bit, bool value) {
  WaveManager& self = Self();
  self.Flags = static_cast<std::uint8_t>(value ? (self.Flags | bit) : (self.Flags & ~bit));
}

// The stage wave needs no check of its own, since Update sets both bits only when it is done.
bool RecordMethods<WaveManager>::WaveCompleted() const {
  return HasFlag(WaveManagerFlags::WavePlayer0Completed) && HasFlag(WaveManagerFlags::WavePlayer1Completed);
}

// Counts from 1; 0 means that no wave has started.
std::int32_t RecordMethods<WaveManager>::CurrentWave() const { return Self().CurrentWaveIndex + 1; }

// The leading scope reaches the free function; the plain name would find this member, which takes
// no argument.
bool RecordMethods<WaveManager>::CanSpawnNewCreeps() const { return ::sim::CanSpawnNewCreeps(Self()); }

// With 10 waves it is true from index 9 on.
bool RecordMethods<WaveManager>::GetIsBossWave() const { return Self().CurrentWaveIndex + 1 >= Self().TotalWaves; }

// ---------------------------------------------------------------- extensions

namespace WavePathMetadataExtensions {

AIPathWaveData ToAIWavePathData(const WavePathMetadata& metadata) {
  // The raw values have 16 fractional bits, so 65536 is one: 16384 is exactly a quarter, while
  // 21845 is a third rounded down.
  constexpr FixedPoint Fifth = FixedPoint::FromRaw(13107);
  constexpr FixedPoint Third = FixedPoint::FromRaw(21845);
  constexpr FixedPoint Quarter = FixedPoint::FromRaw(16384);
  constexpr FixedPoint ThreeQuarters = FixedPoint::FromRaw(49152);
  constexpr FixedPoint Tenth = FixedPoint::FromRaw(6553);
  constexpr FixedPoint SevenQuarters = FixedPoint::FromRaw(114688);
  const FixedPoint flying = metadata.FlyingValue * Third;
  AIPathWaveData data{};
  data.FlyingValue = flying * SevenQuarters;
  // With flying 12, ground 8 and flying armour 4 the sum is 4 + 2 + 3 = 9, and times 1.75 it is
  // about 15.75, a little less because the third is rounded down.
  data.FlyingArmorValue =
      (flying + metadata.GroundValue * Quarter + metadata.FlyingArmorValue * ThreeQuarters) * SevenQuarters;
  data.FlyingMagicResistanceValue =
      (flying + metadata.GroundValue * Quarter + metadata.FlyingMagicResistanceValue * ThreeQuarters) * SevenQuarters;
  data.GroundArmorValue = metadata.GroundValue * Fifth + metadata.GroundArmorValue * ThreeQuarters;
  data.GroundMagicResistanceValue = metadata.GroundValue * Fifth + metadata.GroundMagicResistanceValue * ThreeQuarters;
  // Plain ground keeps only a tenth of its value here, while a fifth of it goes into each of the
  // two ground resistance values above.
  data.GroundValue = metadata.GroundValue * Tenth;
  data.Swarm = metadata.GroundSwarm + metadata.FlyingSwarm * Fifth;
  return data;
}

}  // namespace WavePathMetadataExtensions

}  // namespace sim
