/*
 * Builds a small match from settings made in code and drives it one tick at a time.
 * BuildDefaultAssets queues the settings; tests may change them, or put the sample board
 * underneath, until Start moves them into the asset store and creates the context, the frame and
 * the map's entities. After that, the Send methods leave input in a slot per player, and the next
 * step delivers it and empties the slot. Each step also copies the frame's events, from which
 * StateChanges later reads. Helpers that touch the frame or the context need Start to have run.
 */
#include "simulation/lifecycle/UnitLife.h"
#include "tests/simulation/rules/RulesFixture.h"

#include <cstring>
#include <utility>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/EntityExtensions.h"
#include "tests/support/TickCount.h"

namespace sim::rulestest {

int TicksFor(FixedPoint duration, int updateRate) { return sim::testing::TicksToUseUp(duration, updateRate); }

// Changes the first entry for the state, or appends one if there is none, so repeated calls do not
// pile up entries.
void RulesMatch::SetStateDuration(EGameplayState state, FixedPoint seconds) {
  for (auto& entry : gameplay_->States) {
    if (entry.State == state) {
      entry.DurationSeconds = seconds;
      return;
    }
  }
  gameplay_->States.push_back(StateSettings{state, seconds});
}

// Zero can mean two things: no entry for the state, or an entry of zero seconds such as the
// default one for Match.
FixedPoint RulesMatch::StateDuration(EGameplayState state) const {
  for (const auto& entry : gameplay_->States) {
    if (entry.State == state) return entry.DurationSeconds;
  }
  return FixedPoint::Zero();
}

// Replaces the whole list with default waves, so changes made to single waves before this call are
// lost. count must not be negative, as the cast would turn it into a huge size.
void RulesMatch::SetWaveCount(int count) { waves_->Waves.assign(static_cast<std::size_t>(count), WaveSettings{}); }

// Adds to the map asset, not to the running frame. The map is loaded in Start, so spawns must be
// added before it.
void RulesMatch::AddHeroSpawn(FixedVector3 position, bool flipX) {
  ComponentPrototypes components;
  auto transform = std::make_unique<VeyTransform_Prototype>();
  transform->Position = position;
  components.push_back(std::move(transform));
  auto tag = std::make_unique<PositionTag_Prototype>();
  tag->Tag = EPositionTag::HeroSpawn;
  tag->FlipX = flipX;
  components.push_back(std::move(tag));
  // Puts the components into type id order once both are in the list.
  SortByComponentTypeId(components);
  map_->Entities.push_back(std::move(components));
}

// Call this before Start. Each failure returns before anything is changed, so the match keeps its
// own board; on success the content's assets replace the store, while the fixture's queued assets
// wait to be added to it.
bool RulesMatch::UseContentBoard(std::string* error) {
#ifdef BATTLE_CONTENT_DIR
  auto content = authoring::LoadContent(BATTLE_CONTENT_DIR);
  if (!content.Ok()) {
    // Reports just the first load error. error may be null if the caller needs no text.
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
    // The loaded map is read-only here and owns its prototypes, so each one is cloned for the
    // fixture's map.
    for (const auto& prototype : prototypes) copy.push_back(prototype->Clone());
    entities.push_back(std::move(copy));
  }
  // The fixture's own entities follow the content's, so hero spawns added before this call survive
  // it.
  for (auto& own : map_->Entities) entities.push_back(std::move(own));
  map_->Entities = std::move(entities);
  // Moved only after the copying is done, because sample points into these assets.
  assets_ = std::move(content.Assets);
  return true;
#else
  if (error != nullptr) *error = "BATTLE_CONTENT_DIR not defined";
  return false;
#endif
}

void RulesMatch::Start() { Start(SystemSetup::CreateSystems()); }

// Takes the systems as an argument so a test can run with its own selection. It works once per
// match, since the queued assets are moved out.
void RulesMatch::Start(std::vector<SystemPtr> systems) {
  ASSERT_FALSE(started_) << "Start() twice";
  started_ = true;
  for (auto& asset : own_) {
    // The id is read first because the failure message needs it after the asset has been moved
    // away.
    const auto id = asset->Id;
    EXPECT_TRUE(assets_.Add(std::move(asset))) << "asset id " << id.Value << " taken";
  }
  own_.clear();
  // The order matters: the context is given a pointer to the filled store, the frame is built on
  // the context, and the map is loaded into the frame. The rate is 60 ticks per second.
  context_ = std::make_unique<SimulationContext>(config_, std::move(systems), 60, &assets_);
  frame_ = std::make_unique<Frame>(*context_);
  LoadMap(*frame_, *map_);
}

::sim::Gameplay* RulesMatch::G() { return ::sim::Gameplay::Instance(*frame_); }

// Before the Gameplay singleton exists this answers WaitingForPlayers, so that state alone does
// not prove the singleton is there.
EGameplayState RulesMatch::State() {
  const ::sim::Gameplay* gameplay = G();
  return gameplay != nullptr ? gameplay->State : EGameplayState::WaitingForPlayers;
}

::sim::Player* RulesMatch::PlayerOf(int player) {
  return ::sim::Player::Instance(*frame_, PlayerIndex::FromIndex(player));
}

EntityHandle RulesMatch::PlayerEntity(int player) { return rules::FindPlayerEntity(*frame_, PlayerIndex::FromIndex(player)); }

::sim::WaveManager* RulesMatch::WaveManager() { return ::sim::WaveManager::Instance(*frame_); }

RuntimePlayer RulesMatch::EmptyData(const char* name) {
  RuntimePlayer data;
  data.PlayerName = Utf8String24::FromString(name);
  return data;
}

// index counts from the first test tower, and settings exist only for indices below
// Ids::TowerCount. Fields other than level and settings stay zero.
TowerCardInfo RulesMatch::Tower(std::uint64_t index, std::uint8_t level) {
  TowerCardInfo card{};
  card.Level = level;
  card.Settings = AssetRefTowerSettings{lockstep::AssetId{Ids::Tower + index}};
  return card;
}

PowerCardInfo RulesMatch::Power(std::uint64_t index, std::uint8_t level) {
  PowerCardInfo card{};
  card.Level = level;
  card.Settings = AssetRefPowerSettings{lockstep::AssetId{Ids::Power + index}};
  return card;
}

EmoteInfo RulesMatch::Emote(std::uint64_t index) {
  EmoteInfo emote{};
  emote.Settings = AssetRefEmoteSettings{lockstep::AssetId{Ids::Emote + index}};
  return emote;
}

// Four towers, three powers and a hero at the given level, plus eight emotes, which have no level.
// The indices start at 0, so the deck uses the first assets of each kind.
RuntimePlayer RulesMatch::DeckData(std::uint8_t level, const char* name) {
  RuntimePlayer data = EmptyData(name);
  for (std::uint64_t i = 0; i < 4; ++i) data.Towers.push_back(Tower(i, level));
  for (std::uint64_t i = 0; i < 3; ++i) data.Powers.push_back(Power(i, level));
  data.Hero.Level = level;
  data.Hero.Settings = AssetRefUnitSettings{lockstep::AssetId{Ids::Hero}};
  for (std::uint64_t i = 0; i < 8; ++i) data.Emotes.push_back(Emote(i));
  return data;
}

// The data waits in the player's slot until the next step; a second call before that replaces the
// first.
void RulesMatch::SendPlayerData(int player, const RuntimePlayer& data) {
  pending_[static_cast<std::size_t>(player)].Data = RuntimePlayer::ToByteArray(data, 8192);
}

// The bytes are passed on as given, which lets a test deliver data that did not come from
// ToByteArray.
void RulesMatch::SendRawPlayerData(int player, std::vector<std::uint8_t> bytes) {
  pending_[static_cast<std::size_t>(player)].Data = std::move(bytes);
}

// Skips the input slot: the data is written into the frame and the signal raised at once, without
// a step.
void RulesMatch::SetLocalPlayerData(int player, const RuntimePlayer& data) {
  frame_->GetPlayerData(player) = data;
  frame_->Signals().OnPlayerDataSet(PlayerIndex::FromIndex(player));
}

// Needs Start, because the context writes the command. There is one slot per player, so two
// commands for the same player need a step between them or the second overwrites the first.
void RulesMatch::SendCommand(int player, const lockstep::PlayerCommand& command) {
  auto stream = lockstep::BitStream::Writer();
  context_->Commands().WriteCommand(stream, command);
  pending_[static_cast<std::size_t>(player)].Command = stream.TakeBytes();
}

void RulesMatch::SendReady(int player) { SendCommand(player, PlayerReadyCommand{}); }

void RulesMatch::Step(int ticks) {
  for (int i = 0; i < ticks; ++i) StepOnce();
}

// The condition is tested after each tick and not before the first, so one that already holds
// still costs a tick and returns 1. If it does not come true within maxTicks the result is -1.
int RulesMatch::StepUntil(const std::function<bool()>& pred, int maxTicks) {
  for (int i = 1; i <= maxTicks; ++i) {
    StepOnce();
    if (pred()) return i;
  }
  return -1;
}

int RulesMatch::StepUntilState(EGameplayState state, int maxTicks) {
  return StepUntil([&] { return State() == state; }, maxTicks);
}

// Either player left without data gets an empty deck with just a name. Takes two ticks in all,
// besides the start itself.
void RulesMatch::StartReadyMatch(std::optional<RuntimePlayer> data0, std::optional<RuntimePlayer> data1) {
  // A test that needs its own systems can call Start beforehand and still use this.
  if (!started_) Start();
  SendPlayerData(0, data0 ? *data0 : EmptyData("zero"));
  SendPlayerData(1, data1 ? *data1 : EmptyData("one"));
  // The player data gets a tick of its own, so it has been delivered before the ready commands are
  // sent.
  Step();
  SendReady(0);
  SendReady(1);
  Step();
}

void RulesMatch::StartFirstWave() {
  StartReadyMatch();
  // A positive result is the number of ticks taken; -1 means that the state was not reached.
  ASSERT_GT(StepUntilState(EGameplayState::Match), 0) << "never reached Match";
}

// Puts a creep on the board without going through a wave. It takes its settings from the asset
// store, which holds the creep only after Start.
EntityHandle RulesMatch::AddWaveCreep(int owner, bool ignoreToEndWave) {
  auto& store = frame_->Entities();
  const EntityHandle entity = store.Create();
  store.AddOrGet<VeyTransform>(entity);
  store.Add<Health>(entity);
  const auto* settings = assets_.Get<UnitSettings>(lockstep::AssetId{Ids::Creep});
  lifecycle::Initialize(*frame_, store.AddOrGet<Unit>(entity), PlayerIndex::FromIndex(owner), entity, *settings, 1, 1,
                                          EntityHandle::None, ESpawnerType::None);
  // Marked as a wave creep after Initialize; the flag says whether the end of the wave may
  // disregard it.
  store.AddOrGet<WaveCreep>(entity).IgnoreToEndWave = ignoreToEndWave;
  return entity;
}

void RulesMatch::KillCreep(EntityHandle creep) { EntityExtensions::KillOrDestroy(creep, *frame_); }

// Pairs each new state with the tick of its event, in the order recorded since the start of the
// match.
std::vector<std::pair<int, EGameplayState>> RulesMatch::StateChanges() const {
  std::vector<std::pair<int, EGameplayState>> changes;
  for (const auto& event : events_) {
    if (event.Kind == EventGameplayStateChanged::Id)
      changes.emplace_back(event.Tick, event.As<EventGameplayStateChanged>().State);
  }
  return changes;
}

// Counts lines, not occurrences: a line that holds the text twice adds one. An empty text matches
// every line.
int RulesMatch::LogCount(std::string_view text) const {
  int count = 0;
  for (const auto& line : log_.Lines()) count += line.Text.find(text) != std::string::npos ? 1 : 0;
  return count;
}

std::string RulesMatch::LogText() const {
  std::string text;
  for (const auto& line : log_.Lines()) text += line.Text + "\n";
  return text;
}

// One tick: take the input, step the frame, then record the events it raised.
void RulesMatch::StepOnce() {
  ASSERT_TRUE(started_) << "Start() first";
  std::array<Frame::PlayerTick, Frame::PlayerCount> ticks{};
  std::array<Pending, Frame::PlayerCount> sent;
  for (std::size_t p = 0; p < ticks.size(); ++p) {
    // The slot is emptied before the step, so input is delivered for one tick and not repeated on
    // the next.
    sent[p] = std::move(pending_[p]);
    pending_[p] = Pending{};
    ticks[p].Command = sent[p].Command;
    // This points into sent, which therefore has to live until the step is over. A null pointer
    // means the player sent no data this tick.
    ticks[p].PlayerData = sent[p].Data ? &*sent[p].Data : nullptr;
  }
  frame_->Step(ticks, true);
  frame_->Events().Dispatch(frame_->Number(), [&](std::int32_t kind, const lockstep::SimulationEvent& record) {
    RecordedEvent event;
    event.Kind = kind;
    event.Tick = record.Tick;
    // The callback sees just the common base of the event, so the full size is looked up by kind.
    // Copying that many bytes keeps the fields of the concrete event for As to read after the
    // callback has returned.
    const auto size = static_cast<std::size_t>(events::GetEventType(kind).Size);
    event.Bytes.resize(size);
    std::memcpy(event.Bytes.data(), &record, size);
    events_.push_back(std::move(event));
  });
}

// The settings refer to each other by id, so they can be queued in any order; the ids are resolved
// after Start has put them all into the store.
void RulesMatch::BuildDefaultAssets() {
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
    // The types repeat every five towers: index 4 gets type 4, and index 5 would get type 0 again.
    tower->TowerType = static_cast<TowerType>(i % 5);
  }
  for (int i = 0; i < Ids::PowerCount; ++i) Own<PowerSettings>(Ids::Power + static_cast<std::uint64_t>(i));
  for (int i = 0; i < Ids::EmoteCount; ++i) Own<EmoteSettings>(Ids::Emote + static_cast<std::uint64_t>(i));

  auto& g = *gameplay_;
  // The card helpers are used just for their settings reference, which keeps these lists on the
  // same ids as the assets created above.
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
      {EGameplayState::WaitingForPlayers, Seconds(0)},
      {EGameplayState::Warmup, Seconds(2)},
      {EGameplayState::WaveModifierSelection, Seconds(5)},
      {EGameplayState::WaveCountdown, Seconds(3)},
      {EGameplayState::Match, Seconds(0)},
      {EGameplayState::MatchEnd, Seconds(3)},
      {EGameplayState::Deactivate, Seconds(0)},
      {EGameplayState::None, Seconds(2)},
  };
  g.TimeToStartRegeneration = Seconds(7);

  stage_->Terrain = AssetRefTerrainSettings{lockstep::AssetId{Ids::Terrain}};
  stage_->Waves = {AssetRefStageWaveSettings{lockstep::AssetId{Ids::Waves}}};
  terrain_->Name = "test terrain";
  terrain_->WaveModifiers = AssetRefWaveModifiersSettings{lockstep::AssetId{Ids::WaveModifiers}};
  SetWaveCount(3);
  // Completes the chain by which the match finds its settings: the config names the map, the map
  // the stage, and the stage its terrain and waves.
  map_->UserAsset = lockstep::AssetId{Ids::Stage};

  // A fixed seed makes runs repeatable, and two matches set up alike start with the same generator
  // state.
  config_.Seed = 7;
  config_.Map = lockstep::AssetId{Ids::Map};
  config_.GameplaySettings = AssetRefGameplaySettings{lockstep::AssetId{Ids::Gameplay}};
}

// Only the root's dictionary is filled; its key and type stay at their defaults.
ConfigurationValue Tree(std::vector<ConfigurationValue> values) {
  ConfigurationValue root;
  root.Dict.Values = std::move(values);
  return root;
}

// The type has to agree with the list that is filled, here FP with FP.Values.
ConfigurationValue Fixed(std::string key, std::vector<FixedPoint> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::FP;
  node.FP.Values = std::move(values);
  return node;
}

ConfigurationValue Ints(std::string key, std::vector<std::int16_t> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::Int;
  node.Int.Values = std::move(values);
  return node;
}

// Replays the generator from before until it matches after, and returns the number of NextU64
// calls that took: 0 if nothing was drawn, -1 if more than 256 draws lie between. before is a
// copy, so the caller's generator does not advance.
int DrawsSince(lockstep::FrameRandom before, const lockstep::FrameRandom& after) {
  for (int n = 0; n <= 256; ++n) {
    if (before.State0 == after.State0 && before.State1 == after.State1) return n;
    before.NextU64();
  }
  return -1;
}

}  // namespace sim::rulestest
