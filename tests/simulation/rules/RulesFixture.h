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
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/GeneratedAssets.h"
#include "simulation/definitions/GeneratedPrototypes.h"
#include "simulation/definitions/authoring/ContentLoader.h"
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
inline int TicksFor(FixedPoint duration, int updateRate = 60) {
  const FixedPoint dt = FixedPoint::FromRatio(1, updateRate);
  int n = 0;
  do {
    duration -= dt;
    ++n;
  } while (duration > FixedPoint::Zero());
  return n;
}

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

  void SetStateDuration(EGameplayState state, FixedPoint seconds) {
    for (auto& entry : gameplay_->States) {
      if (entry.State == state) {
        entry.DurationSeconds = seconds;
        return;
      }
    }
    gameplay_->States.push_back(StateSettings{state, seconds});
  }
  [[nodiscard]] FixedPoint StateDuration(EGameplayState state) const {
    for (const auto& entry : gameplay_->States) {
      if (entry.State == state) return entry.DurationSeconds;
    }
    return FixedPoint::Zero();
  }
  // The fixture's wave set holds `count` waves without spawns: each completes on its first update.
  void SetWaveCount(int count) { waves_->Waves.assign(static_cast<std::size_t>(count), WaveSettings{}); }

  // A map entity with a transform and a HeroSpawn tag.
  void AddHeroSpawn(FixedVector3 position, bool flipX) {
    ComponentPrototypes components;
    auto transform = std::make_unique<VeyTransform_Prototype>();
    transform->Position = position;
    components.push_back(std::move(transform));
    auto tag = std::make_unique<PositionTag_Prototype>();
    tag->Tag = EPositionTag::HeroSpawn;
    tag->FlipX = flipX;
    components.push_back(std::move(tag));
    SortByComponentTypeId(components);
    map_->Entities.push_back(std::move(components));
  }

  // Takes the sample content (BATTLE_CONTENT_DIR) as well: its assets join the fixture's at
  // Start(), and the entities of its map "stages/sample/map" (board, paths, holders) come first in
  // the fixture's map. False (with the first error in `error`) when the content does not load; the
  // fixture is then unchanged.
  bool UseContentBoard(std::string* error = nullptr) {
#ifdef BATTLE_CONTENT_DIR
    auto content = authoring::LoadContent(BATTLE_CONTENT_DIR);
    if (!content.Ok()) {
      if (error != nullptr) *error = content.Errors.front();
      return false;
    }
    const auto* sample = content.Assets.Get<MapAsset>(authoring::AssetIdOfName("stages/sample/map"));
    if (sample == nullptr) {
      if (error != nullptr) *error = "no stages/sample/map";
      return false;
    }
    std::vector<ComponentPrototypes> entities;
    for (const auto& prototypes : sample->Entities) {
      ComponentPrototypes copy;
      for (const auto& prototype : prototypes) copy.push_back(prototype->Clone());
      entities.push_back(std::move(copy));
    }
    for (auto& own : map_->Entities) entities.push_back(std::move(own));
    map_->Entities = std::move(entities);
    assets_ = std::move(content.Assets);
    return true;
#else
    if (error != nullptr) *error = "BATTLE_CONTENT_DIR not defined";
    return false;
#endif
  }

  // ---------------------------------------------------------------- the match

  // Builds the session context with the full system list and the frame, and loads the map.
  void Start() {
    ASSERT_FALSE(started_) << "Start() twice";
    started_ = true;
    for (auto& asset : own_) {
      const auto id = asset->Id;
      EXPECT_TRUE(assets_.Add(std::move(asset))) << "asset id " << id.Value << " taken";
    }
    own_.clear();
    context_ = std::make_unique<SimulationContext>(config_, SystemSetup::CreateSystems(), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
    LoadMap(*frame_, *map_);
  }
  [[nodiscard]] bool Started() const { return started_; }

  Frame& F() { return *frame_; }
  SimulationContext& Context() { return *context_; }
  // The Gameplay singleton; null before the first tick.
  ::sim::Gameplay* G() { return ::sim::Gameplay::Instance(*frame_); }
  [[nodiscard]] EGameplayState State() {
    const ::sim::Gameplay* gameplay = G();
    return gameplay != nullptr ? gameplay->State : EGameplayState::WaitingForPlayers;
  }
  ::sim::Player* PlayerOf(int player) { return ::sim::Player::Instance(*frame_, PlayerIndex::FromIndex(player)); }
  EntityHandle PlayerEntity(int player) { return frame_->FindPlayerEntity(PlayerIndex::FromIndex(player)); }
  ::sim::WaveManager* WaveManager() { return ::sim::WaveManager::Instance(*frame_); }
  [[nodiscard]] int Tick() const { return frame_->Number(); }

  // Data with no cards: the set-up gives the defaults.
  static RuntimePlayer EmptyData(const char* name = "player") {
    RuntimePlayer data;
    data.PlayerName = Utf8String24::FromString(name);
    return data;
  }
  static TowerCardInfo Tower(std::uint64_t index, std::uint8_t level) {
    TowerCardInfo card{};
    card.Level = level;
    card.Settings = AssetRefTowerSettings{lockstep::AssetId{Ids::Tower + index}};
    return card;
  }
  static PowerCardInfo Power(std::uint64_t index, std::uint8_t level) {
    PowerCardInfo card{};
    card.Level = level;
    card.Settings = AssetRefPowerSettings{lockstep::AssetId{Ids::Power + index}};
    return card;
  }
  static EmoteInfo Emote(std::uint64_t index) {
    EmoteInfo emote{};
    emote.Settings = AssetRefEmoteSettings{lockstep::AssetId{Ids::Emote + index}};
    return emote;
  }
  // A full deck of the fixture's cards: towers 0..3, powers 0..2, the hero, emotes 0..7.
  static RuntimePlayer DeckData(std::uint8_t level = 2, const char* name = "player") {
    RuntimePlayer data = EmptyData(name);
    for (std::uint64_t i = 0; i < 4; ++i) data.Towers.push_back(Tower(i, level));
    for (std::uint64_t i = 0; i < 3; ++i) data.Powers.push_back(Power(i, level));
    data.Hero.Level = level;
    data.Hero.Settings = AssetRefUnitSettings{lockstep::AssetId{Ids::Hero}};
    for (std::uint64_t i = 0; i < 8; ++i) data.Emotes.push_back(Emote(i));
    return data;
  }

  // The player's data travels as its stream form with the next Step (emotes are not part of it,
  // so a player's emotes always come from the defaults or the stage). Use SetLocalPlayerData for
  // data with emotes.
  void SendPlayerData(int player, const RuntimePlayer& data) {
    pending_[static_cast<std::size_t>(player)].Data = RuntimePlayer::ToByteArray(data, 8192);
  }
  void SendRawPlayerData(int player, std::vector<std::uint8_t> bytes) {
    pending_[static_cast<std::size_t>(player)].Data = std::move(bytes);
  }
  // Puts the data straight into the frame and raises OnPlayerDataSet as the framework does
  // (emotes included), outside a tick.
  void SetLocalPlayerData(int player, const RuntimePlayer& data) {
    frame_->GetPlayerData(player) = data;
    frame_->Signals().OnPlayerDataSet(PlayerIndex::FromIndex(player));
  }

  // The command goes with the next Step.
  void SendCommand(int player, const lockstep::PlayerCommand& command) {
    auto stream = lockstep::BitStream::Writer();
    context_->Commands().WriteCommand(stream, command);
    pending_[static_cast<std::size_t>(player)].Command = stream.TakeBytes();
  }
  void SendReady(int player) { SendCommand(player, PlayerReadyCommand{}); }

  // One or more verified ticks with the pending data and commands (sent with the first only).
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) StepOnce();
  }
  // Steps until pred() holds after a tick; the number of ticks stepped, or -1 after maxTicks.
  int StepUntil(const std::function<bool()>& pred, int maxTicks = 20000) {
    for (int i = 1; i <= maxTicks; ++i) {
      StepOnce();
      if (pred()) return i;
    }
    return -1;
  }
  int StepUntilState(EGameplayState state, int maxTicks = 20000) {
    return StepUntil([&] { return State() == state; }, maxTicks);
  }

  // Start(), both players' data in tick 1 (each as given, empty data by default), both ready in
  // tick 2: the match enters Warmup in tick 2.
  void StartReadyMatch(std::optional<RuntimePlayer> data0 = std::nullopt, std::optional<RuntimePlayer> data1 = std::nullopt) {
    if (!started_) Start();
    SendPlayerData(0, data0 ? *data0 : EmptyData("zero"));
    SendPlayerData(1, data1 ? *data1 : EmptyData("one"));
    Step();
    SendReady(0);
    SendReady(1);
    Step();
  }
  // StartReadyMatch, then ticks until the first Match tick.
  void StartFirstWave() {
    StartReadyMatch();
    ASSERT_GT(StepUntilState(EGameplayState::Match), 0) << "never reached Match";
  }

  // ---------------------------------------------------------------- creeps

  // A wave creep owned by `owner`: a unit of the fixture's creep settings with 10 health, standing
  // still; it counts for the wave end until it dies.
  EntityHandle AddWaveCreep(int owner, bool ignoreToEndWave = false) {
    auto& store = frame_->Entities();
    const EntityHandle entity = store.Create();
    store.AddOrGet<VeyTransform>(entity);
    store.Add<Health>(entity);
    const auto* settings = assets_.Get<UnitSettings>(lockstep::AssetId{Ids::Creep});
    store.AddOrGet<Unit>(entity).Initialize(*frame_, PlayerIndex::FromIndex(owner), entity, *settings, 1, 1,
                                            EntityHandle::None, ESpawnerType::None);
    store.AddOrGet<WaveCreep>(entity).IgnoreToEndWave = ignoreToEndWave;
    return entity;
  }
  void KillCreep(EntityHandle creep) { EntityExtensions::KillOrDestroy(creep, *frame_); }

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
  [[nodiscard]] std::vector<std::pair<int, EGameplayState>> StateChanges() const {
    std::vector<std::pair<int, EGameplayState>> changes;
    for (const auto& event : events_) {
      if (event.Kind == EventGameplayStateChanged::Id) changes.emplace_back(event.Tick, event.As<EventGameplayStateChanged>().State);
    }
    return changes;
  }

  // Every log line since the fixture was built.
  [[nodiscard]] const std::vector<lockstep::LogLine>& LogLines() const { return log_.Lines(); }
  [[nodiscard]] int LogCount(std::string_view text) const {
    int count = 0;
    for (const auto& line : log_.Lines()) count += line.Text.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
  [[nodiscard]] std::string LogText() const {
    std::string text;
    for (const auto& line : log_.Lines()) text += line.Text + "\n";
    return text;
  }

 private:
  struct Pending {
    std::vector<std::uint8_t> Command;
    std::optional<std::vector<std::uint8_t>> Data;
  };

  void StepOnce() {
    ASSERT_TRUE(started_) << "Start() first";
    std::array<Frame::PlayerTick, Frame::PlayerCount> ticks{};
    std::array<Pending, Frame::PlayerCount> sent;
    for (std::size_t p = 0; p < ticks.size(); ++p) {
      sent[p] = std::move(pending_[p]);
      pending_[p] = Pending{};
      ticks[p].Command = sent[p].Command;
      ticks[p].PlayerData = sent[p].Data ? &*sent[p].Data : nullptr;
    }
    frame_->Step(ticks, true);
    frame_->Events().Dispatch(frame_->Number(), [&](std::int32_t kind, const lockstep::SimulationEvent& record) {
      RecordedEvent event;
      event.Kind = kind;
      event.Tick = record.Tick;
      const auto size = static_cast<std::size_t>(events::GetEventType(kind).Size);
      event.Bytes.resize(size);
      std::memcpy(event.Bytes.data(), &record, size);
      events_.push_back(std::move(event));
    });
  }

  template <typename T>
  T* Own(std::uint64_t id) {
    auto asset = std::make_unique<T>();
    asset->Id = lockstep::AssetId{id};
    T* raw = asset.get();
    own_.push_back(std::move(asset));
    return raw;
  }

  void BuildDefaultAssets() {
    gameplay_ = Own<::sim::GameplaySettings>(Ids::Gameplay);
    stage_ = Own<StageSettings>(Ids::Stage);
    terrain_ = Own<TerrainSettings>(Ids::Terrain);
    waves_ = Own<StageWaveSettings>(Ids::Waves);
    map_ = Own<MapAsset>(Ids::Map);
    modifiers_ = Own<WaveModifiersSettings>(Ids::WaveModifiers);

    auto* hero = Own<UnitSettings>(Ids::Hero);
    hero->UnitType = EUnitType::Unit;
    hero->Tags = EUnitTags::Hero;
    auto* otherHero = Own<UnitSettings>(Ids::OtherHero);
    otherHero->UnitType = EUnitType::Unit;
    otherHero->Tags = EUnitTags::Hero;
    auto* creep = Own<UnitSettings>(Ids::Creep);
    creep->UnitType = EUnitType::Unit;
    creep->Tags = EUnitTags::Creep;
    creep->Health.BaseHealth = FixedPoint::FromInt(10);
    for (int i = 0; i < Ids::TowerCount; ++i) {
      auto* tower = Own<TowerSettings>(Ids::Tower + static_cast<std::uint64_t>(i));
      tower->UnitType = EUnitType::Tower;
      tower->TowerType = static_cast<TowerType>(i % 5);
    }
    for (int i = 0; i < Ids::PowerCount; ++i) Own<PowerSettings>(Ids::Power + static_cast<std::uint64_t>(i));
    for (int i = 0; i < Ids::EmoteCount; ++i) Own<EmoteSettings>(Ids::Emote + static_cast<std::uint64_t>(i));

    auto& g = *gameplay_;
    for (std::uint64_t i = 0; i < Ids::TowerCount; ++i) g.AllTowers.push_back(Tower(i, 1).Settings);
    for (std::uint64_t i = 0; i < Ids::PowerCount; ++i) g.AllPowers.push_back(Power(i, 1).Settings);
    for (std::uint64_t i = 0; i < Ids::EmoteCount; ++i) g.AllEmotes.push_back(Emote(i).Settings);
    g.DefaultHero = AssetRefUnitSettings{lockstep::AssetId{Ids::Hero}};
    g.StartGold = 100;
    g.StartLives = 20;
    g.GoldOnWaveCompleted.Cooldown = Seconds(3);
    g.GoldOnWaveCompleted.Amount = 5;
    g.EndWaveTimer.Cooldown = Seconds(20);
    g.InGameEvents.EndWaveOnslaughtTimer.TimeToActivate = Seconds(30);
    g.InGameEvents.EndWaveOnslaughtTimer.TimeToShowCountdown = Seconds(10);
    g.InGameEvents.EndWaveOnslaughtTimer.TimeToDisableSpawns = Seconds(5);
    g.States = {
        {EGameplayState::WaitingForPlayers, Seconds(0)}, {EGameplayState::Warmup, Seconds(2)},
        {EGameplayState::WaveModifierSelection, Seconds(5)}, {EGameplayState::WaveCountdown, Seconds(3)},
        {EGameplayState::Match, Seconds(0)}, {EGameplayState::MatchEnd, Seconds(3)},
        {EGameplayState::Deactivate, Seconds(0)}, {EGameplayState::None, Seconds(2)},
    };
    g.TimeToStartRegeneration = Seconds(7);

    stage_->Terrain = AssetRefTerrainSettings{lockstep::AssetId{Ids::Terrain}};
    stage_->Waves = {AssetRefStageWaveSettings{lockstep::AssetId{Ids::Waves}}};
    terrain_->Name = "test terrain";
    terrain_->WaveModifiers = AssetRefWaveModifiersSettings{lockstep::AssetId{Ids::WaveModifiers}};
    SetWaveCount(3);
    map_->UserAsset = lockstep::AssetId{Ids::Stage};

    config_.Seed = 7;
    config_.Map = lockstep::AssetId{Ids::Map};
    config_.GameplaySettings = AssetRefGameplaySettings{lockstep::AssetId{Ids::Gameplay}};
  }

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
inline ConfigurationValue Tree(std::vector<ConfigurationValue> values) {
  ConfigurationValue root;
  root.Dict.Values = std::move(values);
  return root;
}
inline ConfigurationValue Fixed(std::string key, std::vector<FixedPoint> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::FP;
  node.FP.Values = std::move(values);
  return node;
}
inline ConfigurationValue Ints(std::string key, std::vector<std::int16_t> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::Int;
  node.Int.Values = std::move(values);
  return node;
}

// The number of draws the frame's generator made since `before`; -1 beyond 256.
inline int DrawsSince(lockstep::FrameRandom before, const lockstep::FrameRandom& after) {
  for (int n = 0; n <= 256; ++n) {
    if (before.State0 == after.State0 && before.State1 == after.State1) return n;
    before.NextU64();
  }
  return -1;
}

}  // namespace sim::rulestest
