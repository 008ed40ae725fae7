/*
 * Runs matches in a local lockstep session. LocalMatchRunner starts one from the scene's map and
 * either the current GameplayInfo or its own Config, and EmptyTestScene does so for a test scene.
 * Once the session is up, a game-start callback passes the players' data to the runner. Update
 * then polls the connection and sets the stepping speed; losing the connection or the focus
 * freezes the match, and the return either catches up the frozen time or quits. The helpers at the
 * top turn the settings into JSON and back for the component registration at the end.
 */
#include "client/session/LocalMatchRunner.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "client/backend/ShellHooks.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MapObject.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchManager.h"
#include "client/session/SessionConfiguration.h"
#include "client/session/SessionServices.h"
#include "client/session/StagesManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/Log.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {
namespace {

// Loss, return and freeze times are all read from this one clock, so they can be subtracted from
// each other.
double Now() { return engine::Engine::Get().GetTime().RealtimeSinceStartup(); }

bool Connected() {
  const auto& connected = backend::ShellHooks::Get().isConnected;
  // Without a hook the client counts as connected, so a missing hook never freezes a match.
  return !connected || connected();
}

// A local session's start of a match: every one of its players (at least one) is local.
MatchRunner::StartParameters LocalStart(std::shared_ptr<sim::RuntimeConfig> config, std::size_t players) {
  MatchRunner::StartParameters parameters;
  parameters.RuntimeConfig = std::move(config);
  parameters.SessionConfig = SessionConfiguration::Instance();
  parameters.Mode = lockstep::GameMode::Local;
  // An empty player list still gives a session for one player.
  parameters.PlayerCount = static_cast<std::int32_t>(std::max<std::size_t>(1, players));
  // Equal counts make the whole session local, so it has no remote player to wait for.
  parameters.LocalPlayerCount = parameters.PlayerCount;
  return parameters;
}

// The document form of the scene's fields: assets by name ("stages/sample/map") or by id.
lockstep::AssetId ReadAsset(const engine::Json& j, const std::string& where) {
  // An explicit null means no asset, while an absent key keeps the field's default, as the callers
  // check for the key first.
  if (j.is_null()) return lockstep::AssetId::None;
  if (j.is_string()) return sim::authoring::AssetIdOfName(j.get<std::string>());
  // Ids are 64-bit unsigned values, so a negative or fractional number falls through to the error.
  if (j.is_number_unsigned()) return lockstep::AssetId{j.get<std::uint64_t>()};
  throw engine::DocumentError(where + ": an asset is named by a string or given by its id");
}

template <typename T>
void ReadIf(const engine::Json& j, const char* key, T& out) {
  // An absent key leaves the value as it was, so the struct's own initializers serve as the
  // defaults of the document.
  if (j.contains(key)) out = j.at(key).get<T>();
}

template <typename Card>
void ReadCard(const engine::Json& j, Card& card, const std::string& where) {
  // The card is reset first, so nothing of an earlier value survives when a key is absent.
  card = Card{};
  if (j.contains("Settings")) card.Settings.Id = ReadAsset(j.at("Settings"), where + ".Settings");
  // An absent level means 1, whatever the card type's own default is.
  card.Level = j.value("Level", std::uint8_t{1});
}

template <typename Card>
engine::Json WriteCard(const Card& card) {
  // The asset is written by its id even if the document named it by a string; ReadAsset accepts
  // both, so the result can be read back.
  return {{"Settings", card.Settings.Id.Value}, {"Level", card.Level}};
}

sim::RuntimeConfig ReadConfig(const engine::Json& j, const std::string& where) {
  if (!j.is_object()) throw engine::DocumentError(where + ": expected an object");
  // Reading starts from a default config, so the document needs to list only what differs.
  sim::RuntimeConfig config;
  ReadIf(j, "Seed", config.Seed);
  if (j.contains("Map")) config.Map = ReadAsset(j.at("Map"), where + ".Map");
  // The path grows with each nested field, so an error names the exact place in the document.
  if (j.contains("GameplaySettings")) config.GameplaySettings.Id = ReadAsset(j.at("GameplaySettings"), where + ".GameplaySettings");
  if (j.contains("TerrainSettings")) config.TerrainSettings.Id = ReadAsset(j.at("TerrainSettings"), where + ".TerrainSettings");
  ReadIf(j, "PlayVersusBot", config.PlayVersusBot);
  ReadIf(j, "BotVsBot", config.BotVsBot);
  ReadIf(j, "BotDifficulty", config.BotDifficulty);
  ReadIf(j, "MercenaryPowersDisabled", config.MercenaryPowersDisabled);
  ReadIf(j, "InGameEventType", config.InGameEventType);
  ReadIf(j, "CreepLevel", config.CreepLevel);
  return config;
}

engine::Json WriteConfig(const sim::RuntimeConfig& config) {
  // The keys must match those in ReadConfig: a key renamed on one side only would be passed over
  // on reading and fall back to the default.
  return {{"Seed", config.Seed},
          {"Map", config.Map.Value},
          {"GameplaySettings", config.GameplaySettings.Id.Value},
          {"TerrainSettings", config.TerrainSettings.Id.Value},
          {"PlayVersusBot", config.PlayVersusBot},
          {"BotVsBot", config.BotVsBot},
          {"BotDifficulty", config.BotDifficulty},
          {"MercenaryPowersDisabled", config.MercenaryPowersDisabled},
          {"InGameEventType", config.InGameEventType},
          {"CreepLevel", config.CreepLevel}};
}

sim::RuntimePlayer ReadPlayer(const engine::Json& j, const std::string& where) {
  if (!j.is_object()) throw engine::DocumentError(where + ": expected an object");
  sim::RuntimePlayer player;
  player.PlayerName = sim::Utf8String24::FromString(j.value("PlayerName", std::string()));
  ReadIf(j, "CurrentArenaIndex", player.CurrentArenaIndex);
  ReadIf(j, "BoosterLevel", player.BoosterLevel);
  if (j.contains("Hero")) ReadCard(j.at("Hero"), player.Hero, where + ".Hero");
  // Towers and Powers share this reader. The path shows the place of a bad card: if the list's
  // path is P, the third tower of the second player is reported as P[1].Towers[2].Settings.
  const auto cards = [&](const char* key, auto& out) {
    if (!j.contains(key)) return;
    const auto& list = j.at(key);
    if (!list.is_array()) throw engine::DocumentError(where + "." + key + ": expected an array");
    // The list gets the document's length before the cards are read into their places, so their
    // order, and with it their slots, is kept.
    out.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) ReadCard(list[i], out[i], where + "." + key + "[" + std::to_string(i) + "]");
  };
  cards("Towers", player.Towers);
  cards("Powers", player.Powers);
  return player;
}

engine::Json WritePlayer(const sim::RuntimePlayer& player) {
  engine::Json j = {{"PlayerName", player.PlayerName.ToString()},
                    {"CurrentArenaIndex", player.CurrentArenaIndex},
                    {"BoosterLevel", player.BoosterLevel},
                    {"Hero", WriteCard(player.Hero)}};
  // Starting from an explicit array writes an empty list as [], so the key is there even for a
  // player without towers.
  j["Towers"] = engine::Json::array();
  for (const auto& card : player.Towers) j["Towers"].push_back(WriteCard(card));
  j["Powers"] = engine::Json::array();
  for (const auto& card : player.Powers) j["Powers"].push_back(WriteCard(card));
  return j;
}

std::vector<sim::RuntimePlayer> ReadPlayers(const engine::Json& j, const std::string& where) {
  if (!j.is_array()) throw engine::DocumentError(where + ": expected an array");
  std::vector<sim::RuntimePlayer> players;
  for (std::size_t i = 0; i < j.size(); ++i) players.push_back(ReadPlayer(j[i], where + "[" + std::to_string(i) + "]"));
  return players;
}

engine::Json WritePlayers(const std::vector<sim::RuntimePlayer>& players) {
  // A default JSON value is null, which ReadPlayers refuses; the explicit array lets an empty
  // player list be read back.
  engine::Json list = engine::Json::array();
  for (const auto& player : players) list.push_back(WritePlayer(player));
  return list;
}

}  // namespace

// The game-start callback captures this object, so it must not stay subscribed beyond the object's
// life.
LocalMatchRunner::~LocalMatchRunner() { lockstep::SessionRunnerBase::Unsubscribe(this); }

void LocalMatchRunner::Awake() {
  // Nothing runs until the stage scene root switches the object on for an offline match.
  SetEnabled(false);
}

void LocalMatchRunner::OnEnable() {
  // The subscription must be in place before a session starts, or OnGameStart would miss it and
  // the players' data would never be sent. It is kept across a save and reload, which starts a
  // second session.
  lockstep::SessionRunnerBase::OnGameStarted(this, [this](lockstep::SessionRunnerBase& runner) { OnGameStart(runner); });
}

void LocalMatchRunner::OnDisable() { lockstep::SessionRunnerBase::Unsubscribe(this); }

void LocalMatchRunner::OnDestroy() {
  lockstep::SessionRunnerBase::Unsubscribe(this);
  // The button's canvas is a root of the scene and not a child of this object, so it has to be
  // destroyed by hand. The reference is empty if the canvas is already gone or was never built.
  if (auto* button = button_.Get()) engine::Engine::Get().Destroy(button);
}

void LocalMatchRunner::Start() {
  // A session that already runs is left alone; a second one is not started beside it.
  if (lockstep::SessionRunnerBase::Default() != nullptr) return;
  StartWithFrame(0, std::nullopt);
}

void LocalMatchRunner::StartWithFrame(std::int32_t frameNumber, std::optional<std::vector<std::uint8_t>> frameData) {
  // Both parts are needed for a reload: data with tick 900 is one, while data with tick 0 is not,
  // and then OnGameStart sends the players' data again. The flag is set anew on each start.
  isReload_ = frameData.has_value() && frameNumber > 0;
  engine::Logger::Log("LocalMatchRunner: starting a local session");
  const MapObject* map = MapObject::Find();
  // The check comes before Config is touched, so a scene without a map leaves the settings as they
  // were.
  if (map == nullptr) throw std::runtime_error("LocalMatchRunner: no map object found; the scene cannot be started");
  const auto& info = GameplayInfo::Current();
  if (info && info->StartParams.RuntimeConfig) {
    // A prepared match replaces the whole Config, its map included. Without one, the scene's own
    // Config applies and only its map is taken from the map object.
    Config = *info->StartParams.RuntimeConfig;
  } else {
    Config.Map = map->MapId();
  }
  MatchRunner::StartParameters parameters = LocalStart(std::make_shared<sim::RuntimeConfig>(Config), Players.size());
  parameters.InitialFrame = frameNumber;
  // The frame is moved and not copied; isReload_ was worked out above because frameData must not
  // be read after this.
  parameters.FrameData = std::move(frameData);
  parameters.Recording = RecordingFlags;
  parameters.InstantReplay = InstantReplayConfig;
  // The rate is read beforehand because the order in which arguments are evaluated is not fixed:
  // parameters could already be moved from when the factory is made.
  const std::int32_t updateRate = parameters.SessionConfig.UpdateRate;
  MatchRunner::Start(std::move(parameters), RunnerId, MatchGame::Factory(updateRate));
  // This is set last, so a first start that throws leaves MayFreeze refusing.
  runningLocal_ = true;
}

void LocalMatchRunner::OnGameStart(lockstep::SessionRunnerBase& runner) {
  // In the application's flow the stage scene root sends the players' data; a reloaded frame
  // holds them already.
  if (isReload_ || GameplayInfo::Current()) return;
  lockstep::RunningSession* session = runner.Session();
  if (session == nullptr) return;
  // The frame is used only to find the map of the running match; without it the arena index is
  // sent as it stands.
  const sim::Frame* frame = session->PredictedFrame<sim::Frame>();
  const StagesManager* stages = SessionService<StagesManager>();
  const auto& local = session->LocalPlayers();
  for (std::size_t i = 0; i < Players.size(); ++i) {
    sim::RuntimePlayer& player = Players[i];
    const auto index = static_cast<std::int32_t>(i);
    // An entry's position in Players is its player index, and entries that the session does not
    // hold as local are skipped.
    if (std::find(local.begin(), local.end(), index) == local.end()) continue;
    if (player.CurrentArenaIndex < 0 && stages != nullptr && frame != nullptr) {
      // A negative index means the arena was not set. The result is stored in Players itself, so a
      // later start does not look it up again.
      player.CurrentArenaIndex = stages->GetArenaIndex(frame->Config().Map);
    }
    runner.SendPlayerData(index, PlayerDataBytes(player));
  }
}

bool LocalMatchRunner::MayFreeze() const {
  // The tutorial is never frozen or abandoned.
  if (!runningLocal_) return false;
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  if (runner == nullptr || runner->Session() == nullptr) return false;
  const StagesManager* stages = SessionService<StagesManager>();
  // Without a stages manager the tutorial state is unknown, and the match is then not frozen.
  return stages != nullptr && stages->IsTutorialCompleted();
}

void LocalMatchRunner::Freeze() {
  // When focus and connection are lost one after the other, the first time stays, so the whole gap
  // is caught up later.
  if (!frozenSince_) frozenSince_ = Now();
  if (auto* runner = lockstep::SessionRunnerBase::Default()) runner->SetSelfStepping(false);
}

// The callers clear their own cause before calling, so what still counts as frozen here is the
// other one. Example: focus is lost at 100 s, the connection at 110 s; focus returns at 115 s and
// nothing is stepped; the connection returns at 130 s and 30 s are caught up.
void LocalMatchRunner::Release(double away) {
  // The limit is compared with the absence of one cause, not with the total frozen time.
  if (away >= AbandonSeconds) {
    // An abandoned match is not caught up, so the start of the freeze is forgotten before leaving.
    frozenSince_.reset();
    if (auto* matches = SessionService<MatchManager>()) matches->QuitToStartScene();
    return;
  }
  // The other cause still holds the match: the frozen time is caught up once both have ended.
  if (Frozen() || !frozenSince_) return;
  const double frozen = Now() - *frozenSince_;
  frozenSince_.reset();
  if (auto* runner = lockstep::SessionRunnerBase::Default()) {
    // The missed time is stepped while the runner's own stepping is still off, and only then does
    // it go on by itself.
    runner->StepSeconds(frozen);
    runner->SetSelfStepping(true);
  }
}

// This is polled from Update, so it acts only on a change: the first poll without a connection
// freezes, the first one with it again releases.
void LocalMatchRunner::WatchConnection() {
  const bool connected = Connected();
  if (!MayFreeze()) return;
  if (!connected) {
    // A second report of the loss keeps the first time.
    if (connectionLost_) return;
    connectionLost_ = true;
    lostConnectionTime_ = Now();
    Freeze();
    return;
  }
  // This is the usual case, where the connection is up and no loss was recorded.
  if (!lostConnectionTime_) return;
  const double away = Now() - *lostConnectionTime_;
  // Both marks are cleared before Release, which would otherwise still see this cause as holding
  // the match.
  lostConnectionTime_.reset();
  connectionLost_ = false;
  Release(away);
}

void LocalMatchRunner::OnApplicationFocus(bool focused) {
  // The focus is stored before the check, because Update reads it even for a match that may not be
  // frozen.
  focus_ = focused;
  if (!MayFreeze()) return;
  if (!focused) {
    // A second loss before the return overwrites the time the 60 s count from.
    lostFocusTime_ = Now();
    Freeze();
    return;
  }
  // A return without a recorded loss has nothing to release, for example when the focus went while
  // freezing was not allowed.
  if (!lostFocusTime_) return;
  const double away = Now() - *lostFocusTime_;
  lostFocusTime_.reset();
  Release(away);
}

void LocalMatchRunner::Update() {
  WatchConnection();
  ShowButton();
  // Without this stop the code below would switch self-stepping back on, or step by hand, in the
  // middle of a freeze.
  if (connectionLost_ || !focus_) return;
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  if (runner == nullptr || runner->Session() == nullptr) return;
  // At normal speed the runner keeps its own time. This also restores self-stepping after the
  // multiplier has been set back to 1.
  if (SimulationSpeedMultiplier == 1.0f) {
    runner->SetSelfStepping(true);
    return;
  }
  // The runner's own stepping must be off here, or the same time would be simulated twice.
  runner->SetSelfStepping(false);
  const double delta = runner->DeltaTimeOverride.value_or(engine::Engine::Get().GetTime().UnscaledDeltaTime());
  // With a multiplier of 2, a frame of 0.016 s advances the match by 0.032 s; with 0 it stands
  // still.
  runner->StepSeconds(delta * SimulationSpeedMultiplier);
}

void LocalMatchRunner::ShowButton() {
  if (!DisplaySaveAndReloadButton) {
    // Switching the option off only hides the button, so the built canvas can be shown again
    // later.
    if (auto* button = button_.Get()) button->SetActive(false);
    return;
  }
  if (!button_) {
    // A screen-wide canvas of its own (a root of the scene) with the button near the top right corner.
    engine::Engine& engine = engine::Engine::Get();
    engine::SceneObject* canvas = engine.CreateObject("SaveAndReload");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    // The high order draws the button above canvases with a lower one.
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 1000;
    engine::SceneObject* object = canvas->CreateChild("Button");
    object->rect.anchorMin = object->rect.anchorMax = {0, 1};
    object->rect.pivot = {0, 1};
    object->rect.sizeDelta = {140, 25};
    // From the top left corner: 10 pixels down, its right edge 10 pixels from the screen's.
    object->localPosition = {static_cast<float>(engine.GetDevice().screenWidth - 150), -10, 0};
    object->AddComponent<engine::Image>();
    // The listener captures this object, which is one more reason why OnDestroy removes the
    // canvas.
    object->AddComponent<engine::Button>()->onClick.AddListener([this] { SaveAndReload(); });
    engine::SceneObject* label = object->CreateChild("Text");
    label->rect.anchorMin = {0, 0};
    label->rect.anchorMax = {1, 1};
    label->rect.sizeDelta = {0, 0};
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("Save And Reload");
    text->fontSize = 14;
    text->color = {0, 0, 0, 1};
    // The reference holds the canvas and not the button, so switching it on or off covers the
    // label and image too.
    button_ = canvas;
  }
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  // The button shows only while the default runner carries this component's id; a session started
  // under another id is not offered for reloading.
  button_->SetActive(runner != nullptr && runner->Id() == RunnerId);
}

// The work runs as a routine because the old session needs some frames to shut down.
void LocalMatchRunner::SaveAndReload() { engine::Engine::Get().Routines().Start(this, SaveAndReloadRoutine()); }

engine::Routine LocalMatchRunner::SaveAndReloadRoutine() {
  // The routine can outlast the component while it waits, so this reference is checked before the
  // object is used again.
  engine::Ref<LocalMatchRunner> self(this);
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  if (runner == nullptr || runner->Session() == nullptr) co_return;
  std::int32_t tick = 0;
  // The frame must be taken before the shutdown. The verified frame is used, not the predicted
  // one, and the call also fills in its tick.
  std::vector<std::uint8_t> frame = runner->SerializeVerifiedFrame(tick);
  lockstep::Log::Info("Serialized Frame size: {0} bytes", frame.size());
  // The shutdown is only requested here; the loop waits until no runner is left, so the new
  // session does not start beside the old one under the same id.
  lockstep::SessionRunnerBase::ShutdownAll();
  while (lockstep::SessionRunnerBase::AnyLeft()) co_await engine::NextFrame{};
  if (!self) co_return;
  StartWithFrame(tick, std::move(frame));
}

void EmptyTestScene::Start() { engine::Engine::Get().Routines().Start(this, StartRoutine()); }

void EmptyTestScene::OnDestroy() { lockstep::SessionRunnerBase::Unsubscribe(this); }

engine::Routine EmptyTestScene::StartRoutine() {
  engine::Ref<EmptyTestScene> self(this);
  engine::Engine::Get().GetTime().SetTimeScale(timeScale);
  co_await Initialize();
  // The scene may have been left while Initialize was waiting.
  if (!self) co_return;
  Activate();
  // Subscribing before StartLocalSession makes sure the callback sees the start.
  lockstep::SessionRunnerBase::OnGameStarted(this, [this](lockstep::SessionRunnerBase& runner) {
    // LocalStart makes all players local, so each entry is sent without checking the session's
    // list.
    for (std::size_t i = 0; i < players.size(); ++i) runner.SendPlayerData(static_cast<std::int32_t>(i), PlayerDataBytes(players[i]));
  });
  StartLocalSession();
}

void EmptyTestScene::StartLocalSession() {
  engine::Logger::Log("LocalMatchRunner: starting a local session");
  const MapObject* map = MapObject::Find();
  if (map == nullptr) throw std::runtime_error("EmptyTestScene: no map object found; the scene cannot be started");
  // The config is built from defaults at each start, so values not set below keep the type's
  // initial values.
  auto config = std::make_shared<sim::RuntimeConfig>();
  config->GameplaySettings.Id = sim::authoring::AssetIdOfName(gameplaySettings);
  config->Map = map->MapId();
  config->BotDifficulty = static_cast<std::uint8_t>(sim::EBotDifficulty::Normal);
  // A bot match of either kind sets PlayVersusBot, and BotVsBot comes on top: PlayerVsBot gives
  // true and false, BotVsBot true and true, other types false for both.
  config->PlayVersusBot = matchType == MatchType::PlayerVsBot || matchType == MatchType::BotVsBot;
  config->BotVsBot = matchType == MatchType::BotVsBot;
  MatchRunner::StartParameters parameters = LocalStart(std::move(config), players.size());
  parameters.Recording = lockstep::RecordingFlags::None;
  // As in StartWithFrame, the rate is read before parameters is moved away.
  const std::int32_t updateRate = parameters.SessionConfig.UpdateRate;
  MatchRunner::Start(std::move(parameters), LocalMatchRunner::RunnerId, MatchGame::Factory(updateRate));
}

void EmptyTestScene::Update() {
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  // The session is looked up anew each frame, so the context drops to null as soon as the runner
  // is gone.
  context_.Session = runner != nullptr ? runner->Session() : nullptr;
  // Subclass code runs only once there is a predicted frame, so it does not have to handle the
  // time before the start.
  if (context_.PredictedFrame<sim::Frame>() != nullptr) OnUpdate_Internal(context_);
}

void EmptyTestScene::LateUpdate() {
  // This uses the session that Update stored and does not look it up again.
  if (context_.PredictedFrame<sim::Frame>() != nullptr) OnLateUpdate_Internal(context_);
}

void RegisterLocalMatchComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // The three types are registered together, so finding the first one means a repeated call has
  // nothing left to do.
  if (r.Find("LocalMatchRunner") != nullptr) return;
  r.Register<LocalMatchRunner>("LocalMatchRunner")
      .Field("RecordingFlags", &LocalMatchRunner::RecordingFlags)
      .Field("SimulationSpeedMultiplier", &LocalMatchRunner::SimulationSpeedMultiplier)
      .Field("DisplaySaveAndReloadButton", &LocalMatchRunner::DisplaySaveAndReloadButton)
      .Custom(
          "InstantReplayConfig", &LocalMatchRunner::InstantReplayConfig,
          [](LocalMatchRunner& runner, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
            if (!j.is_object()) throw engine::DocumentError(where + ": expected an object");
            // The fields are read into the existing struct, so absent keys keep their values;
            // Config and Players below are replaced as a whole.
            ReadIf(j, "Enabled", runner.InstantReplayConfig.Enabled);
            ReadIf(j, "SnapshotIntervalTicks", runner.InstantReplayConfig.SnapshotIntervalTicks);
            ReadIf(j, "LengthSeconds", runner.InstantReplayConfig.LengthSeconds);
          },
          [](const LocalMatchRunner& runner, const engine::DocumentWriter&, const std::string&) -> engine::Json {
            const auto& replay = runner.InstantReplayConfig;
            return {{"Enabled", replay.Enabled}, {"SnapshotIntervalTicks", replay.SnapshotIntervalTicks}, {"LengthSeconds", replay.LengthSeconds}};
          })
      .Custom(
          "Config", &LocalMatchRunner::Config,
          [](LocalMatchRunner& runner, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
            runner.Config = ReadConfig(j, where);
          },
          [](const LocalMatchRunner& runner, const engine::DocumentWriter&, const std::string&) { return WriteConfig(runner.Config); })
      .Custom(
          "Players", &LocalMatchRunner::Players,
          [](LocalMatchRunner& runner, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
            runner.Players = ReadPlayers(j, where);
          },
          [](const LocalMatchRunner& runner, const engine::DocumentWriter&, const std::string&) { return WritePlayers(runner.Players); });
  r.Register<EmptyTestScene>("EmptyTestScene")
      .Field("timeScale", &EmptyTestScene::timeScale)
      .Field("matchType", &EmptyTestScene::matchType)
      .Field("gameplaySettings", &EmptyTestScene::gameplaySettings)
      .Custom(
          "players", &EmptyTestScene::players,
          [](EmptyTestScene& scene, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
            scene.players = ReadPlayers(j, where);
          },
          [](const EmptyTestScene& scene, const engine::DocumentWriter&, const std::string&) { return WritePlayers(scene.players); });
  // The map object is registered here too, because both starters above throw when the scene has
  // none.
  r.Register<MapObject>("MapObject").Field("map", &MapObject::map);
}

}  // namespace client
