#pragma once

// The shared fixture of the match-rule tests: a frame running the full system list
// (SystemSetup::CreateSystems) over an asset database with gameplay, stage, terrain, wave,
// wave-modifier and card settings and a map, plus helpers to hand both players their data, send
// commands and step ticks.
//
// Typical use:
//
//   class MyTest : public sim::rulestest::RulesFixture {};   // or a RulesMatch per table case
//   TEST_F(MyTest, Something) {
//     Gameplay().StartLives = 5;          // edit the assets before Start()
//     StartReadyMatch();                  // Start(), both players' data, both ready: Warmup
//     StepUntilState(EGameplayState::Match);
//     ...
//   }
//
// Asset accessors (Gameplay(), Stage(), ...) edit the assets in place; edits must come before
// Start() (the frame caches its settings look-ups). After Start(), F() is the frame: map entities
// are loaded but no tick has run, so OnInit of every system runs in the first Step().

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <array>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim::rulestest {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

inline const PlayerIndex P0 = PlayerIndex::FromIndex(0);
inline const PlayerIndex P1 = PlayerIndex::FromIndex(1);

// The fixture's asset ids (far from the XXH3 ids of named content).
namespace Ids {
inline constexpr std::uint64_t Gameplay = 0x7E57000000000001ull;
inline constexpr std::uint64_t Stage = 0x7E57000000000002ull;
inline constexpr std::uint64_t Terrain = 0x7E57000000000003ull;
inline constexpr std::uint64_t Map = 0x7E57000000000004ull;
inline constexpr std::uint64_t WaveModifiers = 0x7E57000000000005ull;
inline constexpr std::uint64_t Waves = 0x7E57000000000006ull;
inline constexpr std::uint64_t Hero = 0x7E57000000000007ull;
inline constexpr std::uint64_t Creep = 0x7E57000000000008ull;
inline constexpr std::uint64_t OtherHero = 0x7E57000000000009ull;
// Towers, powers and emotes: base + index.
inline constexpr std::uint64_t Tower = 0x7E57000000000100ull;
inline constexpr std::uint64_t Power = 0x7E57000000000200ull;
inline constexpr std::uint64_t Emote = 0x7E57000000000300ull;
inline constexpr int TowerCount = 6;
inline constexpr int PowerCount = 4;
inline constexpr int EmoteCount = 10;
}  // namespace Ids

inline FixedPoint Seconds(std::int64_t seconds) { return FixedPoint::FromInt(seconds); }

// The ticks a countdown of `duration` takes at `updateRate`: the smallest n with
// duration - n * dt <= 0 (at least 1).
int TicksFor(FixedPoint duration, int updateRate = 60);

// An event as the frame raised it: its kind id, its tick and a copy of its record.
struct RecordedEvent {
  std::int32_t Kind = 0;
  std::int32_t Tick = 0;
  std::vector<std::byte> Bytes;

  template <typename E>
  [[nodiscard]] E As() const {
    E record{};
    std::memcpy(static_cast<void*>(&record), Bytes.data(), std::min(Bytes.size(), sizeof(E)));
    return record;
  }
};

// One match of the rule tests. RulesFixture is the GoogleTest fixture over one; table-driven tests
// build a RulesMatch per case.
class RulesMatch {
 public:
  RulesMatch() { BuildDefaultAssets(); }
  RulesMatch(const RulesMatch&) = delete;
  RulesMatch& operator=(const RulesMatch&) = delete;
  virtual ~RulesMatch() = default;

  // ---------------------------------------------------------------- assets (edit before Start)

  ::sim::GameplaySettings& Gameplay() { return *gameplay_; }
  StageSettings& Stage() { return *stage_; }
  TerrainSettings& Terrain() { return *terrain_; }
  StageWaveSettings& Waves() { return *waves_; }
  MapAsset& Map() { return *map_; }
  // The terrain's wave-modifier set (empty: no modifiers in it, but the selection runs).
  WaveModifiersSettings& WaveModifierSet() { return *modifiers_; }
  RuntimeConfig& Config() { return config_; }
  // The match's assets; complete from Start() on.
  lockstep::AssetDatabase& Assets() { return assets_; }

  // Adds an asset (its Id set by the caller) and hands it back for editing.
  template <typename T>
  T& AddAsset(std::unique_ptr<T> asset) {
    T* raw = asset.get();
    own_.push_back(std::move(asset));
    return *raw;
  }
  template <typename T>
  T& AddAsset(std::uint64_t id) {
    auto asset = std::make_unique<T>();
    asset->Id = lockstep::AssetId{id};
    return AddAsset(std::move(asset));
  }

  void SetStateDuration(EGameplayState state, FixedPoint seconds);
  [[nodiscard]] FixedPoint StateDuration(EGameplayState state) const;
  // The fixture's wave set holds `count` waves without spawns: each completes on its first update.
  void SetWaveCount(int count);

  // A map entity with a transform and a HeroSpawn tag.
  void AddHeroSpawn(FixedVector3 position, bool flipX);

  // Takes the sample content (BATTLE_CONTENT_DIR) as well: its assets join the fixture's at
  // Start(), and the entities of its map "stages/sample/map" (board, paths, holders) come first in
  // the fixture's map. False (with the first error in `error`) when the content does not load; the
  // fixture is then unchanged.
  bool UseContentBoard(std::string* error = nullptr);

  // ---------------------------------------------------------------- the match

  // Builds the session context with the full system list and the frame, and loads the map.
  void Start();
  // The same over another list: a test's stand-ins in place of some of the match's systems.
  void Start(std::vector<SystemPtr> systems);
  [[nodiscard]] bool Started() const { return started_; }

  Frame& F() { return *frame_; }
  SimulationContext& Context() { return *context_; }
  // The Gameplay singleton; null before the first tick.
  ::sim::Gameplay* G();
  [[nodiscard]] EGameplayState State();
  ::sim::Player* PlayerOf(int player);
  EntityHandle PlayerEntity(int player);
  ::sim::WaveManager* WaveManager();
  [[nodiscard]] int Tick() const { return frame_->Number(); }

  // Data with no cards: the set-up gives the defaults.
  static RuntimePlayer EmptyData(const char* name = "player");
  static TowerCardInfo Tower(std::uint64_t index, std::uint8_t level);
  static PowerCardInfo Power(std::uint64_t index, std::uint8_t level);
  static EmoteInfo Emote(std::uint64_t index);
  // A full deck of the fixture's cards: towers 0..3, powers 0..2, the hero, emotes 0..7.
  static RuntimePlayer DeckData(std::uint8_t level = 2, const char* name = "player");

  // The player's data travels as its stream form with the next Step (emotes are not part of it,
  // so a player's emotes always come from the defaults or the stage). Use SetLocalPlayerData for
  // data with emotes.
  void SendPlayerData(int player, const RuntimePlayer& data);
  void SendRawPlayerData(int player, std::vector<std::uint8_t> bytes);
  // Puts the data straight into the frame and raises OnPlayerDataSet as the framework does
  // (emotes included), outside a tick.
  void SetLocalPlayerData(int player, const RuntimePlayer& data);

  // The command goes with the next Step.
  void SendCommand(int player, const lockstep::PlayerCommand& command);
  void SendReady(int player);

  // One or more verified ticks with the pending data and commands (sent with the first only).
  void Step(int ticks = 1);
  // Steps until pred() holds after a tick; the number of ticks stepped, or -1 after maxTicks.
  int StepUntil(const std::function<bool()>& pred, int maxTicks = 20000);
  int StepUntilState(EGameplayState state, int maxTicks = 20000);

  // Start(), both players' data in tick 1 (each as given, empty data by default), both ready in
  // tick 2: the match enters Warmup in tick 2.
  void StartReadyMatch(std::optional<RuntimePlayer> data0 = std::nullopt, std::optional<RuntimePlayer> data1 = std::nullopt);
  // StartReadyMatch, then ticks until the first Match tick.
  void StartFirstWave();

  // ---------------------------------------------------------------- creeps

  // A wave creep owned by `owner`: a unit of the fixture's creep settings with 10 health, standing
  // still; it counts for the wave end until it dies.
  EntityHandle AddWaveCreep(int owner, bool ignoreToEndWave = false);
  void KillCreep(EntityHandle creep);

  // ---------------------------------------------------------------- events and log

  [[nodiscard]] const std::vector<RecordedEvent>& Events() const { return events_; }
  template <typename E>
  [[nodiscard]] std::vector<E> EventsOf() const {
    std::vector<E> found;
    for (const auto& event : events_) {
      if (event.Kind == E::Id) found.push_back(event.As<E>());
    }
    return found;
  }
  template <typename E>
  [[nodiscard]] std::vector<RecordedEvent> RecordedOf() const {
    std::vector<RecordedEvent> found;
    for (const auto& event : events_) {
      if (event.Kind == E::Id) found.push_back(event);
    }
    return found;
  }
  void ClearEvents() { events_.clear(); }
  // The states entered, in order, from the GameplayStateChanged events, with their ticks.
  [[nodiscard]] std::vector<std::pair<int, EGameplayState>> StateChanges() const;

  // Every log line since the fixture was built.
  [[nodiscard]] const std::vector<lockstep::LogLine>& LogLines() const { return log_.Lines(); }
  [[nodiscard]] int LogCount(std::string_view text) const;
  [[nodiscard]] std::string LogText() const;

 private:
  struct Pending {
    std::vector<std::uint8_t> Command;
    std::optional<std::vector<std::uint8_t>> Data;
  };

  void StepOnce();

  template <typename T>
  T* Own(std::uint64_t id) {
    auto asset = std::make_unique<T>();
    asset->Id = lockstep::AssetId{id};
    T* raw = asset.get();
    own_.push_back(std::move(asset));
    return raw;
  }

  void BuildDefaultAssets();

  lockstep::LogCapture log_;
  lockstep::AssetDatabase assets_;
  // The fixture's own assets until Start() moves them into assets_.
  std::vector<std::unique_ptr<lockstep::Asset>> own_;
  ::sim::GameplaySettings* gameplay_ = nullptr;
  StageSettings* stage_ = nullptr;
  TerrainSettings* terrain_ = nullptr;
  StageWaveSettings* waves_ = nullptr;
  MapAsset* map_ = nullptr;
  WaveModifiersSettings* modifiers_ = nullptr;
  RuntimeConfig config_;
  bool started_ = false;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  std::array<Pending, Frame::PlayerCount> pending_{};
  std::vector<RecordedEvent> events_;
};

class RulesFixture : public ::testing::Test, public RulesMatch {};

// Small builders shared by the rule tests.
inline PlayerIndex Pl(int player) { return PlayerIndex::FromIndex(player); }

// A configuration tree: a dictionary of the given children.
ConfigurationValue Tree(std::vector<ConfigurationValue> values);
ConfigurationValue Fixed(std::string key, std::vector<FixedPoint> values);
ConfigurationValue Ints(std::string key, std::vector<std::int16_t> values);

// The number of draws the frame's generator made since `before`; -1 beyond 256.
int DrawsSince(lockstep::FrameRandom before, const lockstep::FrameRandom& after);

}  // namespace sim::rulestest
