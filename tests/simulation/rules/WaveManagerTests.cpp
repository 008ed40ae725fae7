/*
 * Exercises the wave manager from settings to creeps: building the sorted spawn list, running it
 * by tick, extra waves, rewards, completion flags, freeing of lists and rollback. Most tests use a
 * small board with one path, where Start creates the manager and draws the wave set, StartNextWave
 * begins a wave and Tick updates the manager alone. A logging system records the signals, and
 * queued events are read through a visitor. One test plays a whole match through the shared rules
 * fixture, and the last two check wave-dependent values used by bots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/bot/BotSettings.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/WaveManagerSystem.h"
#include "simulation/targeting/PathManagerSystem.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;
namespace Bits = WaveManagerFlags;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

constexpr std::uint64_t PrefabId = 1;
constexpr std::uint64_t ShinyConfigId = 50;
constexpr std::uint64_t CreepId = 10;
constexpr std::uint64_t BossId = 11;
constexpr std::uint64_t StageId = 100;
constexpr std::uint64_t WaveSetId = 200;
constexpr std::uint64_t MapId = 300;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }
FixedPoint Ratio(std::int64_t numerator, std::int64_t denominator) { return FixedPoint::FromRatio(numerator, denominator); }

// An entry yields count spawns, delay seconds apart; delayNext separates its last spawn from the
// first one of the next entry. The delay is not waited for after the last spawn.
WaveSpawnSettings Entry(std::uint8_t count, FixedPoint delay, FixedPoint delayNext, std::uint64_t unit = CreepId,
                        WaveSubpathType subPath = WaveSubpathType::Center) {
  WaveSpawnSettings entry{};
  entry.UnitSettings = AssetRefUnitSettings{AssetId{unit}};
  entry.Count = count;
  entry.Delay = delay;
  entry.DelayNextSpawn = delayNext;
  entry.SubPath = subPath;
  return entry;
}

// The start delay shifts all entries of the subwave, which follow one another. Different subwaves
// run side by side.
SubwaveSettings Subwave(FixedPoint startDelay, std::vector<WaveSpawnSettings> spawns,
                        WavePathType path = WavePathType::Path1) {
  return SubwaveSettings{startDelay, path, std::move(spawns)};
}

WaveSettings OneSpawnAt(FixedPoint seconds) { return WaveSettings{{Subwave(seconds, {Entry(1, F(0), F(0))})}}; }

// The database takes ownership, and the returned pointer stays usable while the database keeps the
// asset, because moving the unique_ptr does not move the object. Tests rely on this to edit
// settings after adding them.
template <typename T>
T* AddAsset(lockstep::AssetDatabase& assets, std::uint64_t id) {
  auto asset = std::make_unique<T>();
  asset->Id = AssetId{id};
  T* raw = asset.get();
  assets.Add(std::move(asset));
  return raw;
}

// Records the wave signals, with the spawn entries still to come at each creep's spawn.
class WaveLog : public ListedSystem,
                public ISignalOnWaveStart,
                public ISignalOnWaveBaseSpawnsCompleted,
                public ISignalOnWaveCreepSpawned {
 public:
  WaveLog() : ListedSystem("WaveLog", lockstep::SystemKind::SignalOnly) {}
  void OnWaveStart(Frame&, std::int8_t waveIndex) override { starts.push_back(waveIndex); }
  void OnWaveBaseSpawnsCompleted(Frame&) override { ++baseCompleted; }
  void OnWaveCreepSpawned(Frame& f, EntityHandle entity) override {
    spawned.push_back(entity);
    // Read while the signal is being handled, so the number shows the manager's state in the
    // middle of a spawn. An entry that makes a creep for both players records the same number
    // twice.
    remaining.push_back(rules::WaveManagerOf(f)->GetRemainingWaveCreeps(f));
  }
  // Zero-based wave indices, unlike the wave number in the start event, which counts from 1.
  std::vector<std::int8_t> starts;
  int baseCompleted = 0;
  std::vector<EntityHandle> spawned;
  std::vector<std::int32_t> remaining;
};

// Two players, one authored path (path 1 with its lanes) at y = -2, and a stage with one wave set.
class WaveBoard {
 public:
  // Sets up assets, context and a minimal frame, but leaves out Init, so that a test can still
  // change the waves or the stage beforehand.
  WaveBoard() {
    auto* prefab = AddAsset<EntityPrototypeAsset>(assets_, PrefabId);
    // The prefab has the bare minimum. Components such as FollowPath, FadeIn and WaveCreep are
    // missing here, so a test that finds them on a creep knows that spawning added them.
    prefab->Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab->Components.push_back(std::make_unique<Unit_Prototype>());
    prefab->Components.push_back(std::make_unique<Health_Prototype>());
    SortByComponentTypeId(prefab->Components);
    auto* shiny = AddAsset<ConfigurationSettings>(assets_, ShinyConfigId);
    // The three gold values differ to reveal their source: 3 from the unit settings for an
    // ordinary creep, 12 from this asset for a shiny one, and 5 must not turn up.
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({"goldRewardShiny": [12], "goldReward": [5]})"),
                                                 shiny->Value.Dict.Values);
    creep_ = AddAsset<UnitSettings>(assets_, CreepId);
    creep_->Prefab.Value = PrefabId;
    creep_->GoldReward = 3;
    creep_->Health.BaseHealth = F(10);
    creep_->ConfigurationAsset = AssetRefConfigurationSettings{AssetId{ShinyConfigId}};
    auto* boss = AddAsset<UnitSettings>(assets_, BossId);
    boss->Prefab.Value = PrefabId;
    boss->Health.BaseHealth = F(10);
    boss->Flags = EUnitFlags::KillToWin;
    waves_ = AddAsset<StageWaveSettings>(assets_, WaveSetId);
    stage_ = AddAsset<StageSettings>(assets_, StageId);
    // With a single set the random draw has one possible result. The set itself stays empty until
    // StartWith fills it.
    stage_->Waves = {AssetRefStageWaveSettings{AssetId{WaveSetId}}};
    AddAsset<MapAsset>(assets_, MapId)->UserAsset = AssetId{StageId};

    RuntimeConfig config;
    config.Seed = 7;
    config.Map = AssetId{MapId};
    std::vector<SystemPtr> roots;
    auto log = std::make_unique<WaveLog>();
    // The raw pointer is taken before the move. The context owns the log from then on, so it stays
    // valid for the life of the board.
    log_ = log.get();
    roots.push_back(std::move(log));
    roots.push_back(std::make_unique<PathManagerSystem>());
    roots.push_back(std::make_unique<WaveManagerSystem>());
    context_ = std::make_unique<SimulationContext>(config, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);

    auto& store = frame_->Entities();
    const EntityHandle paths = store.Create();
    store.AddOrGet<PathManager>(paths).Paths = frame_->Heap().AllocateList<EntityHandle>(4);
    // Being the first path in the list, this one serves as Path1. Its nodes lie 3 apart, so the
    // distances to the exit are 6, 3 and 0.
    path_ = AddPath({{F(0), F(-2)}, {F(3), F(-2)}, {F(6), F(-2)}});
    for (const PlayerIndex player : {Player0, Player1}) {
      const EntityHandle entity = store.Create();
      store.AddOrGet<Player>(entity).PlayerRef = player;
    }
    // The state is written directly and no signal is raised, so no wave starts by itself; a test
    // calls StartNextWave when it is ready.
    store.AddOrGet<Gameplay>(store.Create()).State = EGameplayState::Match;
  }

  // Nodes and exit distances are parallel lists, one entry per point. The total length is summed
  // first, then each node stores what is left before the next segment is taken off.
  EntityHandle AddPath(const std::vector<FixedVector2>& points) {
    auto& store = frame_->Entities();
    PathInstance instance{};
    instance.PathNodes = frame_->Heap().AllocateList<EntityHandle>(static_cast<int>(points.size()));
    instance.DistanceToExit = frame_->Heap().AllocateList<FixedPoint>(static_cast<int>(points.size()));
    FixedPoint remaining{};
    // The index drops before the body runs, so for three points it takes the values 2 and 1 and i
    // - 1 never goes below 0. With no points or one point the body is skipped and the length stays
    // 0.
    for (std::size_t i = points.size(); i-- > 1;) remaining += lockstep::Distance(points[i - 1], points[i]);
    instance.TotalDistance = remaining;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EntityHandle node = store.Create();
      store.AddOrGet<VeyTransform>(node).Position = {points[i].X, points[i].Y, F(0)};
      store.AddOrGet<PathNode>(node);
      frame_->Heap().ResolveList(instance.PathNodes).Add(node);
      frame_->Heap().ResolveList(instance.DistanceToExit).Add(remaining);
      // The last point has no following segment; without this test the loop would read past the
      // end of the points.
      if (i + 1 < points.size()) remaining -= lockstep::Distance(points[i], points[i + 1]);
    }
    const EntityHandle path = store.Create();
    store.AddOrGet<PathInstance>(path) = instance;
    frame_->Heap().ResolveList(store.GetSingleton<PathManager>().Paths).Add(path);
    return path;
  }

  // The simulation start: paths built, wave set drawn.
  void Start() { context_->Systems().Init(*frame_); }
  // The waves have to be in the asset before Init, because the manager takes its waves and their
  // number from the drawn set at that moment.
  void StartWith(std::vector<WaveSettings> waves) {
    waves_->Waves = std::move(waves);
    Start();
  }

  // Looks the manager up on every call instead of keeping a reference, which matters after a
  // restore or a removal. It needs Start to have run, since the result is dereferenced unchecked.
  WaveManager& Manager() { return *WaveManager::Instance(*frame_); }
  void Tick(int count = 1) {
    // Bypasses the system and with it the check of the gameplay state. Nothing else is updated, so
    // creeps stay where they spawned unless a test changes them.
    for (int i = 0; i < count; ++i) Manager().Update(*frame_);
  }
  bool Flag(std::uint8_t bit) { return Manager().HasFlag(bit); }

  // An invalid owner, the default, selects the creeps of both players.
  std::vector<EntityHandle> Creeps(PlayerIndex owner = PlayerIndex::None) {
    std::vector<EntityHandle> creeps;
    frame_->Entities().ForEach<WaveCreep>([&](EntityHandle entity, WaveCreep&) {
      if (!owner.IsValid() || EntityExtensions::Owner(entity, *frame_) == owner) creeps.push_back(entity);
    });
    return creeps;
  }
  std::int32_t Count(lockstep::ListPtr<Wave> list) { return frame_->Heap().ResolveList(list).Count(); }
  // Whether the heap still knows the list. Tests save a handle, let the manager drop the wave, and
  // use this to see that the memory was given back.
  bool Resolves(lockstep::ListPtr<WaveSpawn> list) {
    lockstep::FrameList<WaveSpawn> view;
    return frame_->Heap().TryResolve(list, view);
  }
  std::vector<WaveSpawn> Spawns(const Wave& wave) {
    std::vector<WaveSpawn> spawns;
    // A wave may hold no list at all, which counts as having no spawns.
    if (wave.Spawns.IsNone()) return spawns;
    const auto list = frame_->Heap().ResolveList(wave.Spawns);
    for (std::int32_t i = 0; i < list.Count(); ++i) spawns.push_back(list[i]);
    return spawns;
  }

  // The kinds of the queued events, in raise order; the queue is emptied.
  template <typename Visit>
  void DispatchEvents(Visit&& visit) {
    context_->Events().Dispatch(frame_->Number(), visit);
  }

  // The declaration order matters: members are destroyed in reverse, so the frame goes before the
  // context and the context before the assets it points to.
  lockstep::AssetDatabase assets_;
  UnitSettings* creep_ = nullptr;
  StageWaveSettings* waves_ = nullptr;
  StageSettings* stage_ = nullptr;
  WaveLog* log_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  EntityHandle path_{};
};

// Each test gets a new board through the base class. Tests with several cases that each need a
// clean start create their own WaveBoard inside the loop.
class WaveTest : public ::testing::Test, protected WaveBoard {};

// ---------------------------------------------------------------- building waves

TEST_F(WaveTest, EntriesOfASubwaveRunOnFromItsStartDelay) {
  // The subwave starts at 1 s, so the first entry spawns at 1, 1.5 and 2 s. Two more seconds lead
  // to the second entry at 4 s. At 60 ticks per second that is 60, 90, 120 and 240, and the
  // duration is the start of the last spawn.
  const WaveSettings settings{{Subwave(F(1), {Entry(3, Ratio(1, 2), F(2)), Entry(1, F(0), F(0))})}};
  const Wave wave = WaveManager::CreateWave(*frame_, settings, EWaveFlags::NoReward, 4, F(3), WaveCreepType::Booster);
  std::vector<std::uint16_t> ticks;
  std::vector<FixedPoint> times;
  for (const WaveSpawn& spawn : Spawns(wave)) {
    ticks.push_back(spawn.StartTick);
    times.push_back(spawn.StartDelayTime);
  }
  EXPECT_EQ(ticks, (std::vector<std::uint16_t>{60, 90, 120, 240}));
  EXPECT_EQ(times, (std::vector<FixedPoint>{F(1), Ratio(3, 2), F(2), F(4)})) << "the last of an entry waits DelayNextSpawn";
  EXPECT_EQ(wave.Duration, F(4));
  EXPECT_EQ(wave.StartDelayTick, 180);
  EXPECT_EQ(wave.CurrentSpawnIndex, 0);
  EXPECT_EQ(wave.Level, 4);
  EXPECT_EQ(wave.Flags, EWaveFlags::NoReward);
  EXPECT_EQ(wave.Type, WaveCreepType::Booster);
}

TEST_F(WaveTest, SubwavesInterleaveByStartTick) {
  // The subwave listed first begins later, at ticks 300 and 360, while the other runs at 0 and
  // 180. The result must be ordered by tick rather than by listing, with unit and path moving
  // along with their tick. The manager runs through the list with one index, so a late entry in
  // front would hold up the earlier ones.
  const WaveSettings settings{{Subwave(F(5), {Entry(2, F(1), F(0), CreepId)}, WavePathType::Path1),
                               Subwave(F(0), {Entry(2, F(3), F(0), BossId)}, WavePathType::Path2)}};
  const Wave wave = WaveManager::CreateWave(*frame_, settings, EWaveFlags{}, 1, F(0), WaveCreepType::Default);
  std::vector<std::uint16_t> ticks;
  std::vector<std::uint64_t> units;
  std::vector<WavePathType> paths;
  for (const WaveSpawn& spawn : Spawns(wave)) {
    ticks.push_back(spawn.StartTick);
    units.push_back(spawn.UnitSettings.Id.Value);
    paths.push_back(spawn.Path);
  }
  EXPECT_EQ(ticks, (std::vector<std::uint16_t>{0, 180, 300, 360}));
  EXPECT_EQ(units, (std::vector<std::uint64_t>{BossId, BossId, CreepId, CreepId}));
  EXPECT_EQ(paths, (std::vector<WavePathType>{WavePathType::Path2, WavePathType::Path2, WavePathType::Path1,
                                              WavePathType::Path1}));
  EXPECT_EQ(wave.Duration, F(6));
}

// ---------------------------------------------------------------- running waves

TEST_F(WaveTest, AWaveWithoutSpawnsCompletesOnItsFirstUpdate) {
  // Two waves are needed to keep the flags apart: after the first one the final wave is next, but
  // not all waves are completed.
  StartWith({WaveSettings{}, OneSpawnAt(F(1))});
  Manager().StartNextWave(*frame_);
  EXPECT_EQ(Manager().CurrentWaveDuration, F(0));
  EXPECT_TRUE(Flag(Bits::IsRunning));
  Tick();
  EXPECT_TRUE(Flag(Bits::WaveBaseCompleted));
  EXPECT_TRUE(Manager().WaveCompleted());
  EXPECT_FALSE(Flag(Bits::IsRunning));
  EXPECT_TRUE(Flag(Bits::FinalWave)) << "one wave is left";
  EXPECT_FALSE(Flag(Bits::AllWavesCompleted));
  Tick(3);
  EXPECT_EQ(log_->baseCompleted, 1) << "raised once, when the base wave completes";
  EXPECT_EQ(Manager().CurrentTick, 1u) << "a completed wave stops counting";
}

TEST_F(WaveTest, TheFirstUpdateIsTickOneAndRunsEverySpawnDueByThen) {
  // The spawns start at ticks 0, 1 and 2. The first update already counts as tick 1, so it handles
  // two of them and makes four creeps; the second update makes the remaining two and completes the
  // base wave.
  StartWith({WaveSettings{{Subwave(F(0), {Entry(3, Ratio(1, 60), F(0))})}}});
  Manager().StartNextWave(*frame_);
  EXPECT_EQ(log_->starts, (std::vector<std::int8_t>{0}));
  std::vector<std::int32_t> waveNumbers;
  DispatchEvents([&](std::int32_t kind, const lockstep::SimulationEvent& e) {
    if (const auto* start = lockstep::EventAs<EventNextWaveStart>(kind, e)) waveNumbers.push_back(start->WaveNumber);
  });
  EXPECT_EQ(waveNumbers, (std::vector<std::int32_t>{1}));

  Tick();
  EXPECT_EQ(Manager().CurrentTick, 1u);
  EXPECT_EQ(Manager().CurrentWaveTime, frame_->DeltaTime());
  EXPECT_EQ(Creeps().size(), 4u) << "start ticks 0 and 1, one creep per player each";
  EXPECT_FALSE(Flag(Bits::WaveBaseCompleted));
  Tick();
  EXPECT_EQ(Creeps().size(), 6u);
  EXPECT_TRUE(Flag(Bits::WaveBaseCompleted));
  EXPECT_EQ(log_->remaining, (std::vector<std::int32_t>{2, 2, 1, 1, 0, 0}))
      << "during the spawn of entry i the entries after i remain";
}

TEST_F(WaveTest, EachSpawnMakesOneMirroredCreepPerPlayer) {
  StartWith({WaveSettings{{Subwave(F(0), {Entry(1, F(0), F(0), BossId)})}}});
  Manager().StartNextWave(*frame_);
  Tick();
  auto& store = frame_->Entities();
  const std::vector<EntityHandle> creeps0 = Creeps(Player0);
  const std::vector<EntityHandle> creeps1 = Creeps(Player1);
  ASSERT_EQ(creeps0.size(), 1u);
  ASSERT_EQ(creeps1.size(), 1u);
  struct Expected {
    EntityHandle Creep;
    PlayerIndex Owner;
    FixedVector2 Position;
  };
  // The path lies at y = -2. Player 1's creep uses it as it is, while player 0's is mirrored to y
  // = 2. Mirroring leaves x alone, so both face (3, 0, 0), the plain difference to the next node,
  // which is not normalised.
  for (const Expected& expected : {Expected{creeps0[0], Player0, {F(0), F(2)}}, Expected{creeps1[0], Player1, {F(0), F(-2)}}}) {
    EXPECT_EQ(EntityExtensions::Position(expected.Creep, *frame_), expected.Position);
    const FollowPath& followPath = store.Get<FollowPath>(expected.Creep);
    EXPECT_EQ(followPath.PathInstance, path_);
    EXPECT_EQ(followPath.PathPlayer, expected.Owner);
    EXPECT_EQ(EntityExtensions::Direction(expected.Creep, *frame_), (FixedVector3{F(3), F(0), F(0)}))
        << "facing the next node";
    EXPECT_TRUE(store.Has<FadeIn>(expected.Creep));
    EXPECT_EQ(store.Get<WaveCreep>(expected.Creep).Type, WaveCreepType::Default);
    EXPECT_EQ(store.Get<Unit>(expected.Creep).Level, 1);
  }
  int bossMusic = 0;
  std::vector<EntityHandle> spawnEvents;
  DispatchEvents([&](std::int32_t kind, const lockstep::SimulationEvent& e) {
    if (const auto* music = lockstep::EventAs<EventPlayMusic>(kind, e)) bossMusic += music->StagePhase == EStagePhaseType::Boss;
    if (const auto* spawned = lockstep::EventAs<EventOnWaveCreepSpawned>(kind, e)) {
      EXPECT_EQ(spawned->PathType, WavePathType::Path1);
      spawnEvents.push_back(spawned->entity);
    }
  });
  EXPECT_EQ(bossMusic, 2) << "a kill-to-win creep starts the boss music";
  // Events and signals must name the same creeps in the same order.
  EXPECT_EQ(spawnEvents, log_->spawned);
}

TEST_F(WaveTest, APlayerFacingADisabledOpponentGetsNoCreep) {
  StartWith({OneSpawnAt(F(0))});
  // What counts is the opponent's state: player 1 is disabled but still gets a creep, because its
  // opponent is active.
  rules::PlayerOf(*frame_, Player1)->IsDisabled = true;
  Manager().StartNextWave(*frame_);
  Tick();
  EXPECT_TRUE(Creeps(Player0).empty()) << "player 0's creeps would walk against the disabled player 1";
  EXPECT_EQ(Creeps(Player1).size(), 1u);
}

TEST_F(WaveTest, AnExtraWaveHoldsBackOnlyItsPlayersShare) {
  struct Case {
    EWaveFlags Flags;
    bool InPlayer0List;
    std::size_t Creeps0;
    std::size_t Creeps1;
  };
  // The columns give the flag, the list the wave should land in, and the number of boosters for
  // each player. The last row has no player flag and so doubles the total.
  for (const Case& c : {Case{EWaveFlags::Player0, true, 2, 0}, Case{EWaveFlags::Player1, false, 0, 2},
                        Case{EWaveFlags{}, false, 2, 2}}) {
    SCOPED_TRACE(static_cast<int>(c.Flags));
    WaveBoard fresh;
    fresh.StartWith({OneSpawnAt(F(0))});
    WaveManager& manager = fresh.Manager();
    manager.StartNextWave(*fresh.frame_);
    // Two creeps each, 1 s after the base wave's start and one second apart.
    const WaveSettings extra{{Subwave(F(0), {Entry(2, F(1), F(0))})}};
    // The extra wave waits 1 s and its spawns are 1 s apart, so they run at ticks 60 and 120. The
    // base wave is done after the first tick, and from there on only the extra wave keeps the
    // manager running.
    manager.AddWave(*fresh.frame_, extra, c.Flags, 2, F(1), WaveCreepType::Booster);
    const lockstep::ListPtr<Wave> list = c.InPlayer0List ? manager.ExtraWavesPlayer0 : manager.ExtraWavesPlayer1;
    ASSERT_EQ(fresh.Count(list), 1);
    // The handle is saved now because the wave leaves its list on completion, and it would then be
    // out of reach for the check that its spawns are freed.
    const lockstep::ListPtr<WaveSpawn> extraSpawns = fresh.frame_->Heap().ResolveList(list)[0].Spawns;
    // A wave without a player flag spawns for both but is listed, and waited for, as player 1's.
    const bool holds0 = c.InPlayer0List;
    const bool holds1 = !c.InPlayer0List;

    fresh.Tick();
    EXPECT_TRUE(fresh.Flag(Bits::WaveBaseCompleted));
    EXPECT_EQ(fresh.Flag(Bits::WavePlayer0Completed), !holds0);
    EXPECT_EQ(fresh.Flag(Bits::WavePlayer1Completed), !holds1);
    EXPECT_TRUE(fresh.Flag(Bits::IsRunning));

    // One tick has already run, so this reaches tick 120 exactly.
    fresh.Tick(119);
    EXPECT_EQ(fresh.Count(list), 0) << "the last spawn ran at tick 120";
    EXPECT_FALSE(fresh.Resolves(extraSpawns)) << "a completed extra wave frees its spawns";
    EXPECT_TRUE(fresh.Manager().WaveCompleted());
    EXPECT_FALSE(fresh.Flag(Bits::IsRunning));
    // Base creeps: one per player; extra creeps are boosters of level 2.
    std::size_t boosters0 = 0;
    std::size_t boosters1 = 0;
    for (const EntityHandle creep : fresh.Creeps()) {
      if (fresh.frame_->Entities().Get<WaveCreep>(creep).Type != WaveCreepType::Booster) continue;
      EXPECT_EQ(fresh.frame_->Entities().Get<Unit>(creep).Level, 2);
      (EntityExtensions::Owner(creep, *fresh.frame_) == Player0 ? boosters0 : boosters1) += 1;
    }
    EXPECT_EQ(boosters0, c.Creeps0);
    EXPECT_EQ(boosters1, c.Creeps1);
    int extraStarts = 0;
    fresh.DispatchEvents([&](std::int32_t kind, const lockstep::SimulationEvent&) { extraStarts += kind == EventExtraWaveStart::Id; });
    EXPECT_EQ(extraStarts, 1);
  }
}

TEST_F(WaveTest, DisablingExtraSpawnsDropsPendingExtraWavesUntilTheNextWave) {
  // The base spawns fall on ticks 0 and 120, and the extra wave added below is due at tick 60.
  // Disabling after the first tick therefore hits an extra wave that is pending but has made no
  // creep yet.
  StartWith({WaveSettings{{Subwave(F(0), {Entry(2, F(2), F(0))})}}, OneSpawnAt(F(0))});
  Manager().StartNextWave(*frame_);
  Manager().AddWave(*frame_, OneSpawnAt(F(0)), EWaveFlags::Player0, 1, F(1), WaveCreepType::Booster);
  const lockstep::ListPtr<WaveSpawn> extraSpawns = frame_->Heap().ResolveList(Manager().ExtraWavesPlayer0)[0].Spawns;
  Tick();
  Manager().DisableExtraSpawns(*frame_);
  EXPECT_TRUE(Manager().ExtraSpawnsDisabled);
  EXPECT_EQ(Count(Manager().ExtraWavesPlayer0), 0);
  EXPECT_FALSE(Resolves(extraSpawns));
  EXPECT_TRUE(Manager().CanSpawnNewCreeps()) << "the base wave still runs";

  Tick(119);
  EXPECT_EQ(Creeps().size(), 4u) << "both base spawns, no extra creep";
  EXPECT_TRUE(Manager().WaveCompleted());
  EXPECT_FALSE(Manager().CanSpawnNewCreeps());

  Manager().StartNextWave(*frame_);
  EXPECT_FALSE(Manager().ExtraSpawnsDisabled);
  EXPECT_TRUE(Manager().CanSpawnNewCreeps());
  Manager().AddWave(*frame_, OneSpawnAt(F(0)), EWaveFlags::Player0, 1, F(0), WaveCreepType::Booster);
  Tick();
  // Two creeps come from the first wave and two from the second. The extra wave has no delay, so
  // its creep appears in the same update as the base one.
  EXPECT_EQ(Creeps(Player0).size(), 4u) << "the next wave's base creep and its extra creep";
}

TEST_F(WaveTest, FinalAndAllWavesCompletedFollowTheWaveCount) {
  StartWith(std::vector<WaveSettings>(5, OneSpawnAt(F(0))));
  EXPECT_EQ(Manager().TotalWaves, 5);
  struct Expected {
    bool Final;
    bool All;
    bool Boss;
  };
  // The final-wave flag marks that one wave is left, so it is set when the fourth of five
  // completes and is gone again after the fifth, when the flag for all waves takes over. The boss
  // wave is the fifth itself.
  const Expected expected[5] = {{false, false, false}, {false, false, false}, {false, false, false},
                                {true, false, false}, {false, true, true}};
  for (int index = 0; index < 5; ++index) {
    Manager().StartNextWave(*frame_);
    Tick();
    EXPECT_EQ(Manager().CurrentWave(), index + 1);
    EXPECT_EQ(Flag(Bits::FinalWave), expected[index].Final) << "wave index " << index;
    EXPECT_EQ(Flag(Bits::AllWavesCompleted), expected[index].All) << "wave index " << index;
    EXPECT_EQ(Manager().GetIsBossWave(), expected[index].Boss) << "wave index " << index;
  }
  // A start past the last wave is allowed: it raises no start signal and leaves the manager
  // completed and not running.
  Manager().StartNextWave(*frame_);
  EXPECT_TRUE(Flag(Bits::AllWavesCompleted));
  EXPECT_TRUE(Manager().WaveCompleted());
  EXPECT_FALSE(Flag(Bits::IsRunning));
  EXPECT_EQ(log_->starts.size(), 5u) << "no wave starts past the last";
  EXPECT_EQ(Manager().GetRemainingWaveCreeps(*frame_), 0);
}

TEST_F(WaveTest, NoRewardCreepsPayNothingAndAreNeverShiny) {
  Start();
  struct Case {
    EWaveFlags Flags;
    bool Shiny;
    std::uint16_t Gold;
    bool HasShiny;
  };
  // An ordinary creep pays the unit's 3 gold, and a shiny one the 12 from its configuration.
  // NoReward wins over shiny, removing both the gold and the CreepShiny component.
  for (const Case& c : {Case{EWaveFlags{}, false, 3, false}, Case{EWaveFlags{}, true, 12, true},
                        Case{EWaveFlags::NoReward, true, 0, false}, Case{EWaveFlags::NoReward, false, 0, false}}) {
    // The log keeps growing across cases, so it is emptied to leave just the two creeps of this
    // spawn.
    log_->spawned.clear();
    ASSERT_TRUE(Manager().SpawnUnit(*frame_, WavePathType::Path1, WaveSubpathType::Center,
                                    AssetRefUnitSettings{AssetId{CreepId}}, c.Flags, c.Shiny, 1, WaveCreepType::Default));
    ASSERT_EQ(log_->spawned.size(), 2u);
    for (const EntityHandle creep : log_->spawned) {
      EXPECT_EQ(frame_->Entities().Get<Unit>(creep).GoldReward, c.Gold) << "shiny " << c.Shiny;
      EXPECT_EQ(frame_->Entities().Has<CreepShiny>(creep), c.HasShiny) << "shiny " << c.Shiny;
    }
  }
}

TEST_F(WaveTest, ASpawnOnAMissingPathIsReportedOnceAndSkipped) {
  // The board has no third path, so the spawn at tick 0 fails while the one at tick 60 works. A
  // manager that stayed on the failed entry would report it on every one of the 90 updates and
  // never reach the second.
  StartWith({WaveSettings{{Subwave(F(0), {Entry(1, F(0), F(0))}, WavePathType::Path3),
                           Subwave(F(1), {Entry(1, F(0), F(0))}, WavePathType::Path1)}}});
  lockstep::LogCapture capture;
  Manager().StartNextWave(*frame_);
  Tick(90);
  int invalid = 0;
  for (const auto& line : capture.Lines()) invalid += line.Text == "Path/subpath setting invalid";
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(Creeps().size(), 2u) << "the next spawn still runs";
  EXPECT_TRUE(Manager().WaveCompleted());
}

TEST_F(WaveTest, OnlyLiveCountingCreepsHoldTheWaveEnd) {
  StartWith({OneSpawnAt(F(0))});
  Manager().StartNextWave(*frame_);
  Tick();
  const EntityHandle creep0 = Creeps(Player0).at(0);
  const EntityHandle creep1 = Creeps(Player1).at(0);
  auto& store = frame_->Entities();
  EXPECT_FALSE(Manager().AllWaveCreepsAreDead(*frame_));
  // Zero health is enough to count as dead, even though the entity still exists.
  store.Get<Health>(creep0).CurrentHealth = F(0);
  EXPECT_TRUE(Manager().AllWaveCreepsAreDead(*frame_, Player0));
  EXPECT_FALSE(Manager().AllWaveCreepsAreDead(*frame_, Player1));
  EXPECT_FALSE(Manager().AllWaveCreepsAreDead(*frame_));
  store.Get<WaveCreep>(creep1).IgnoreToEndWave = true;
  EXPECT_TRUE(Manager().AllWaveCreepsAreDead(*frame_));
  EXPECT_TRUE(Manager().AllWaveCreepsAreDead(*frame_, Player1));
  // Overrides the mark on the single creep: creep1 is alive and ignored, and with this switch it
  // holds the wave end again.
  Manager().ConsiderAllCreepsToEndWave = true;
  EXPECT_FALSE(Manager().AllWaveCreepsAreDead(*frame_));
  EXPECT_FALSE(Manager().AllWaveCreepsAreDead(*frame_, Player1));
}

// ---------------------------------------------------------------- start, system and determinism

TEST_F(WaveTest, StartDrawsOneWaveSetOfTheStage) {
  std::vector<AssetRefStageWaveSettings> sets;
  for (std::uint64_t i = 0; i < 3; ++i) {
    auto* set = AddAsset<StageWaveSettings>(assets_, 400 + i);
    // Set i has i + 1 waves, so the number of waves gives away which set was drawn: a balance of 2
    // must come with three waves.
    set->Waves = std::vector<WaveSettings>(i + 1, OneSpawnAt(F(0)));
    sets.push_back(AssetRefStageWaveSettings{AssetId{400 + i}});
  }
  stage_->Waves = sets;
  Start();
  const std::uint8_t balance = Manager().CurrentBalance;
  ASSERT_LT(balance, 3);
  EXPECT_EQ(Manager().TotalWaves, balance + 1) << "the waves come from the drawn set";
  // Compares pointers, so it has to be the very asset from the database.
  EXPECT_EQ(Manager().GetCurrentWave(*frame_), assets_.Get<StageWaveSettings>(AssetId{400u + balance}));
  EXPECT_EQ(Manager().CurrentWaveIndex, -1);
  EXPECT_EQ(Count(Manager().ExtraWavesPlayer0), 0);
}

TEST_F(WaveTest, AStageWithoutAUsableWaveSetIsReportedAndEndsAtTheFirstWave) {
  // Two ways to have no usable set: an empty list, and a reference to an id that no asset has.
  for (const std::vector<AssetRefStageWaveSettings>& sets :
       {std::vector<AssetRefStageWaveSettings>{}, std::vector<AssetRefStageWaveSettings>{{AssetId{999}}}}) {
    WaveBoard fresh;
    fresh.stage_->Waves = sets;
    lockstep::LogCapture capture;
    fresh.Start();
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().back().Text, "Wave settings not found") << sets.size();
    WaveManager& manager = fresh.Manager();
    EXPECT_EQ(manager.TotalWaves, 0);
    // With zero waves the first start already completes everything, so a match on such a stage can
    // end instead of waiting for creeps that never come.
    manager.StartNextWave(*fresh.frame_);
    EXPECT_TRUE(manager.HasFlag(Bits::AllWavesCompleted));
    EXPECT_TRUE(manager.WaveCompleted());
    EXPECT_FALSE(manager.HasFlag(Bits::IsRunning));
    fresh.Tick(2);
    EXPECT_TRUE(fresh.Creeps().empty());
  }
}

TEST_F(WaveTest, TheSystemStartsWavesOnMatchAndFreesTheListsWithTheManager) {
  StartWith({OneSpawnAt(F(0)), OneSpawnAt(F(0))});
  frame_->Signals().OnGameplayStateChanged(EGameplayState::Warmup);
  EXPECT_EQ(Manager().CurrentWaveIndex, -1);
  frame_->Signals().OnGameplayStateChanged(EGameplayState::Match);
  EXPECT_EQ(Manager().CurrentWaveIndex, 0);
  EXPECT_TRUE(Flag(Bits::IsRunning));

  // Due at 5 s, so it is still pending when the manager is removed; its spawns have to be freed
  // along with the rest.
  Manager().AddWave(*frame_, OneSpawnAt(F(5)), EWaveFlags::Player1, 1, F(0), WaveCreepType::Booster);
  // A copy by value, because the component is gone after Remove. Its handles are what the checks
  // below try to resolve.
  const WaveManager copy = Manager();
  const lockstep::ListPtr<WaveSpawn> baseSpawns = frame_->Heap().ResolveList(copy.Waves)[1].Spawns;
  const lockstep::ListPtr<WaveSpawn> extraSpawns = frame_->Heap().ResolveList(copy.ExtraWavesPlayer1)[0].Spawns;
  EntityHandle entity{};
  ASSERT_NE(frame_->Entities().TryGetSingleton<WaveManager>(&entity), nullptr);
  frame_->Entities().Remove<WaveManager>(entity);
  lockstep::FrameList<Wave> view;
  EXPECT_FALSE(frame_->Heap().TryResolve(copy.Waves, view));
  EXPECT_FALSE(frame_->Heap().TryResolve(copy.ExtraWavesPlayer0, view));
  EXPECT_FALSE(frame_->Heap().TryResolve(copy.ExtraWavesPlayer1, view));
  EXPECT_FALSE(Resolves(baseSpawns));
  EXPECT_FALSE(Resolves(extraSpawns));
}

TEST_F(WaveTest, TheSystemRunsWavesOnlyInActiveUntutorialisedStates) {
  // Five spawns over 4 s keep the wave running during the whole test, so a tick count that stands
  // still is due to the state and not to completion.
  StartWith({WaveSettings{{Subwave(F(0), {Entry(5, F(1), F(0))})}}});
  Manager().StartNextWave(*frame_);
  auto& system = context_->Systems().At(context_->Systems().IndexOf("WaveManagerSystem"));
  Gameplay& gameplay = frame_->Entities().GetSingleton<Gameplay>();
  struct Case {
    EGameplayState State;
    std::uint32_t Tick;
  };
  // The counts add up over the cases: Match moves the tick to 1, the paused tutorial and Warmup
  // leave it there, and WaveCountdown moves it to 2.
  for (const Case& c : {Case{EGameplayState::Match, 1}, Case{EGameplayState::TutorialPhasePaused, 1},
                        Case{EGameplayState::Warmup, 1}, Case{EGameplayState::WaveCountdown, 2}}) {
    gameplay.State = c.State;
    system.Update(*frame_);
    EXPECT_EQ(Manager().CurrentTick, c.Tick) << static_cast<int>(c.State);
  }
}

TEST_F(WaveTest, ARolledBackRunAgreesWithTheStraightRunOnEveryTick) {
  // Random lanes tie the result to the random state, so the runs agree only if the snapshot brings
  // that back as well.
  const WaveSettings random{{Subwave(F(0), {Entry(6, Ratio(1, 4), F(0), CreepId, WaveSubpathType::Random)}),
                             Subwave(Ratio(1, 3), {Entry(4, Ratio(1, 2), F(0), BossId, WaveSubpathType::Random)})}};
  StartWith({random, random});
  MatchSimulation game(*context_);
  const auto run = [&](int ticks) {
    std::vector<std::uint64_t> checksums;
    for (int i = 0; i < ticks; ++i) {
      if (!Flag(Bits::IsRunning)) Manager().StartNextWave(*frame_);
      // Adds an extra wave at steps 10, 60, 110 and 160 of a run of 200. The step counter belongs
      // to the call, so both long runs get the same input at the same steps.
      if (i % 50 == 10) Manager().AddWave(*frame_, random, EWaveFlags::Player0, 1, F(0), WaveCreepType::Booster);
      Tick();
      checksums.push_back(frame_->Checksum());
    }
    return checksums;
  };
  // Stops in the middle of a wave with an extra wave still pending, so the snapshot has to carry
  // half-used lists and not just a fresh manager.
  run(40);
  const std::vector<std::uint8_t> snapshot = game.Snapshot(*frame_);
  const std::vector<std::uint64_t> straight = run(200);
  game.Restore(*frame_, snapshot);
  const std::vector<std::uint64_t> replay = run(200);
  EXPECT_EQ(straight, replay);
  // Guards against two runs that agree merely because nothing spawned.
  EXPECT_GT(Creeps().size(), 20u);
}

// Steps the full match through the rules fixture instead of updating the manager by itself, so
// countdowns, deaths and state changes take part.
class WaveMatchTest : public rulestest::RulesFixture {};

TEST_F(WaveMatchTest, AMatchPlaysEveryWaveOfTheDrawnSetForBothPlayers) {
  std::string error;
  ASSERT_TRUE(UseContentBoard(&error)) << "sample content: " << error;
  const WaveSettings wave{{Subwave(FixedPoint::FromInt(0), {Entry(2, FixedPoint::FromInt(1), FixedPoint::FromInt(0),
                                                                  rulestest::Ids::Creep)})}};
  // The sample waves are replaced before the match starts, since the manager reads the set when it
  // is created.
  Waves().Waves = {wave, wave};
  StartFirstWave();
  ASSERT_EQ(WaveManager()->CurrentWaveIndex, 0);
  for (const int player : {0, 1}) {
    const EntityHandle entity = PlayerEntity(player);
    EXPECT_TRUE(F().Entities().Has<DailyMissions>(entity)) << player;
    EXPECT_EQ(F().Entities().Get<BoosterLevelManager>(entity).player, PlayerIndex::FromIndex(player));
    EXPECT_EQ(F().Heap().ResolveList(F().Entities().Get<EmoteManager>(entity).AvailableEmotes).Count(), 8);
  }

  ASSERT_GT(StepUntilState(EGameplayState::MatchEnd), 0) << LogText();
  std::vector<std::int32_t> started;
  for (const auto& event : EventsOf<EventNextWaveStart>()) started.push_back(event.WaveNumber);
  std::vector<std::int32_t> ended;
  for (const auto& event : EventsOf<EventWaveEnd>()) ended.push_back(event.WaveNumber);
  // Numbers start at 1, and a wave must be reported once as started and once as ended, in order.
  EXPECT_EQ(started, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(ended, (std::vector<std::int32_t>{1, 2}));
  for (const auto& event : EventsOf<EventOnWaveCreepSpawned>()) EXPECT_EQ(event.PathType, WavePathType::Path1);
  EXPECT_EQ(EventsOf<EventOnWaveCreepSpawned>().size(), 8u) << "two waves, two spawns, two players";
  EXPECT_TRUE(WaveManager()->HasFlag(WaveManagerFlags::AllWavesCompleted));
  EXPECT_EQ(LogCount("Path/subpath setting invalid"), 0);
}

// ---------------------------------------------------------------- bot tables

TEST_F(WaveTest, WaveValuesFollowTheCurrentWaveIndex) {
  Start();
  const std::vector<WaveFPValue> table = {{EWaveNumber::Wave1, F(10)}, {EWaveNumber::Wave3, F(20)}};
  // The value of the latest entry reached applies. Index -1 lies before the first wave and gives
  // 0, index 1 is the second wave and keeps the 10 of the first, and index 6 keeps the 20 of the
  // third.
  const std::pair<std::int8_t, std::int64_t> cases[] = {{-1, 0}, {0, 10}, {1, 10}, {2, 20}, {6, 20}};
  for (const auto& [index, value] : cases) {
    Manager().CurrentWaveIndex = index;
    EXPECT_EQ(WaveFPValueExtensions::Get(table, *frame_), F(value)) << "wave index " << int{index};
  }
  EXPECT_EQ(WaveFPValueExtensions::Get({}, *frame_), F(0));
}

TEST(WavePathMetadata, BotDemandUsesTheRawConstants) {
  // Compares raw fixed-point numbers, where 65536 stands for 1, so rounding is part of the result.
  // For example, 0.1 is cut to 6553, which makes 10 × 0.1 equal 65530. Changing the order of the
  // operations or the form of a constant can shift these values, and the simulation would then no
  // longer match bit for bit.
  WavePathMetadata metadata{};
  metadata.GroundValue = F(10);
  metadata.GroundArmorValue = F(4);
  metadata.GroundMagicResistanceValue = F(8);
  metadata.GroundSwarm = F(1);
  metadata.FlyingValue = F(3);
  metadata.FlyingArmorValue = F(2);
  metadata.FlyingMagicResistanceValue = F(6);
  metadata.FlyingSwarm = F(5);
  const AIPathWaveData data = WavePathMetadataExtensions::ToAIWavePathData(metadata);
  // f = 3 × 1/3 = raw 65535.
  EXPECT_EQ(data.FlyingValue.Raw, 114686);                 // f × 1.75
  EXPECT_EQ(data.FlyingArmorValue.Raw, 573438);            // (f + 2.5 + 1.5) × 1.75
  EXPECT_EQ(data.FlyingMagicResistanceValue.Raw, 917502);  // (f + 2.5 + 4.5) × 1.75
  EXPECT_EQ(data.GroundArmorValue.Raw, 327678);            // 10 × 0.2 + 3
  EXPECT_EQ(data.GroundMagicResistanceValue.Raw, 524286);  // 10 × 0.2 + 6
  EXPECT_EQ(data.GroundValue.Raw, 65530);                  // 10 × 0.1
  EXPECT_EQ(data.Swarm.Raw, 131071);                       // 1 + 5 × 0.2
}

}  // namespace
}  // namespace sim
