/*
 * Turns command-line arguments into options and runs the whole client once with them, in a window
 * or without one. ParseClientArgs checks the arguments; RunClient then builds the engine, sets
 * process-wide hooks and pointers, loads the content and drives frames from a UI script or up to a
 * frame count. During the run each frame goes through one step function that paces it, moves the
 * clock, runs the engine and takes screenshots. Many statics point at RunClient's local variables,
 * so the result is collected first and the teardown then follows a fixed order.
 */
#include "client/app/ClientRun.h"
#include "client/app/MenuMatchServices.h"

#include <charconv>
#include <future>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/app/AppComponents.h"
#include "client/app/BootstrapScene.h"
#include "client/app/ContentDownloadTool.h"
#include "client/app/EngineLoad.h"
#include "client/app/Game.h"
#include "client/app/InternetConnection.h"
#include "client/app/MainSceneDataStandIn.h"
#include "client/app/RemoteConfig.h"
#include "client/app/ScriptedMatch.h"
#include "client/app/NotificationManager.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/app/StartScene.h"
#include "client/app/StartSceneViews.h"
#include "client/app/VersionUtils.h"
#include "client/backend/Authentication.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "client/cards/MetagameCard.h"
#include "client/localization/Localization.h"
#include "client/metagame/AsyncViewController.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/BraveryChest.h"
#include "client/metagame/ChestInfoPopUp.h"
#include "client/session/MatchGame.h"
#include "client/match/ContentPreloader.h"
#include "client/match/Entities.h"
#include "client/match/HudElements.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/SoundHelpers.h"
#include "client/match/ViewLooks.h"
#include "client/session/MatchManager.h"
#include "platform/identity/IdTokenCheck.h"
#include "platform/identity/ProviderSignIn.h"
#include "client/analytics/providers/AnalyticsSdks.h"
#include "client/analytics/publisher/Telvarn.h"
#include "client/analytics/publisher/TelvarnDefaults.h"
#include "client/app/Constants.h"
#include "client/ui/VersionSettings.h"
#include "client/backend/AppPreferences.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/MatchLoadingScene.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/Network.h"
#include "client/session/SessionConfiguration.h"
#include "client/session/StagesManager.h"
#include "client/backend/DataManagerLocalCache.h"
#include "client/backend/SaveGameManager.h"
#include "client/ui/Fades.h"
#include "client/ui/GenericMessageView.h"
#include "client/ui/LoadingView.h"
#include "client/ui/Overlays.h"
#include "client/ui/UiArt.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/TonePlayer.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/UiScript.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/web/HttpBundleSource.h"
#include "simulation/authoring/ContentLoader.h"

#ifndef BATTLE_CONTENT_DIR
// Used when the build defines no folder. It is a relative path, so it is resolved against the
// working directory.
#define BATTLE_CONTENT_DIR "content"
#endif

namespace client {

namespace fs = std::filesystem;

const char* ClientUsage() {
  return "usage: battle-client --backend URL --identity URL --data DIR --frames N --screenshots SHOTS [--window] "
         "[--script F --report R] [--ram-mb N] [--identity-key FILE.pub] [--google OUTCOME] [--apple OUTCOME] "
         "[--rooms HOST:PORT] [--commands F] [--time-scale K] [--match-shots S] [--analytics URL]";
}

namespace {

// from_chars accepts no leading space or plus sign and reports a value too large for int as an
// error. Requiring the read to stop at the end of the text refuses trailing characters, so "30"
// gives 30 while "30x", "0", "-5" and an empty text give none.
std::optional<int> PositiveInt(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || value <= 0) return std::nullopt;
  return value;
}

// A finite number above 0 (as "4", "0.5").
std::optional<double> PositiveNumber(const std::string& text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "nan" and "inf". Writing the test as !(value > 0) refuses NaN, for which
  // a plain value <= 0 would be false, and isfinite refuses infinity.
  if (ec != std::errc() || at != end || !(value > 0) || !std::isfinite(value)) return std::nullopt;
  return value;
}

// rfind with position 0 can match only at the very start, so this is a prefix test that does not
// search the rest of the text.
bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// "host:port" with a port of 1 to 65535.
bool IsHostAndPort(const std::string& address) {
  // The last colon splits host from port, and a colon at position 0 would mean an empty host.
  // "localhost:5055" passes; "localhost:" fails because PositiveInt refuses an empty text, and
  // "localhost:70000" fails the upper limit.
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const auto port = PositiveInt(address.substr(colon + 1));
  return port && *port <= 65535;
}

// RunClient appends paths such as "/ip" and "/ingest" to these bases, so a slash left at the end
// would be doubled in the final address.
std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

// Stops at the first argument that is not accepted, with the reason in error and none as the
// result. The caller has to pass an empty error, because the last check treats any text in it as a
// failure. When an option is repeated the later value replaces the earlier one.
std::optional<ClientOptions> ParseClientArgs(const std::vector<std::string>& args, std::string& error) {
  ClientOptions options;
  options.content = BATTLE_CONTENT_DIR;
  // Tells a --frames that was given apart from the default value in ClientOptions, which the
  // required check at the end could not do from the number alone.
  bool haveFrames = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop's own increment then steps past both. arg is a
    // reference to the option's element and not tied to i, so it still names the option in later
    // comparisons and error texts.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--window") {
      options.window = true;
    } else if (arg == "--backend" || arg == "--identity" || arg == "--data" || arg == "--frames" || arg == "--screenshots" || arg == "--script" ||
               arg == "--report" || arg == "--ram-mb" || arg == "--identity-key" || arg == "--google" || arg == "--apple" ||
               arg == "--rooms" || arg == "--commands" || arg == "--time-scale" || arg == "--match-shots" || arg == "--analytics") {
      auto v = value();
      if (!v) return std::nullopt;
      if (arg == "--backend") {
        if (!IsHttpUrl(*v)) {
          error = "--backend must be an http or https address";
          return std::nullopt;
        }
        options.backend = WithoutTrailingSlash(*v);
      } else if (arg == "--identity") {
        if (!IsHttpUrl(*v)) {
          error = "--identity must be an http or https address";
          return std::nullopt;
        }
        options.identity = WithoutTrailingSlash(*v);
      } else if (arg == "--analytics") {
        if (!IsHttpUrl(*v)) {
          error = "--analytics must be an http or https address";
          return std::nullopt;
        }
        options.analytics = WithoutTrailingSlash(*v);
      } else if (arg == "--data") {
        options.data = *v;
      } else if (arg == "--rooms") {
        if (!IsHostAndPort(*v)) {
          error = "--rooms must be HOST:PORT";
          return std::nullopt;
        }
        options.rooms = *v;
      } else if (arg == "--frames" || arg == "--ram-mb") {
        auto n = PositiveInt(*v);
        if (!n) {
          error = arg + " must be a positive whole number";
          return std::nullopt;
        }
        if (arg == "--frames") {
          options.frames = *n;
          haveFrames = true;
        } else {
          options.ramMb = *n;
        }
      } else if (arg == "--identity-key") {
        // Only the first line counts, with trailing spaces and carriage returns removed so that a
        // file with Windows line ends works. A file that cannot be opened leaves the line empty
        // and goes through the same key check. The hex text is what is kept, not the parsed key.
        std::ifstream in(*v);
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!identity::IdTokenCheck::PublicKeyFromHex(line)) {
          error = "--identity-key must name a readable public key file";
          return std::nullopt;
        }
        options.idTokenPublicKey = line;
      } else if (arg == "--google" || arg == "--apple") {
        // Parsed here only to refuse a bad outcome early; the text itself is stored and RunClient
        // passes it on to Authentication.
        if (!identity::ScriptedOutcome::Parse(*v)) {
          error = arg + " takes account:ID, cancel or error:TEXT";
          return std::nullopt;
        }
        (arg == "--google" ? options.googleScript : options.appleScript) = *v;
      } else if (arg == "--screenshots") {
        options.screenshots = *v;
      } else if (arg == "--script") {
        options.script = fs::path(*v);
      } else if (arg == "--commands") {
        options.commands = fs::path(*v);
      } else if (arg == "--time-scale" || arg == "--match-shots") {
        const auto n = PositiveNumber(*v);
        if (!n) {
          error = arg + " must be a number above 0";
          return std::nullopt;
        }
        (arg == "--time-scale" ? options.timeScale : options.matchShots) = *n;
      } else {
        options.report = fs::path(*v);
      }
    } else {
      error = "unknown argument " + arg;
      return std::nullopt;
    }
  }
  // One chain, so only the first missing option is reported. --report depends on --script because
  // RunClient writes the report file only after a script has run.
  if (options.backend.empty()) error = "--backend is required";
  else if (options.identity.empty()) error = "--identity is required";
  else if (options.data.empty()) error = "--data is required";
  else if (!haveFrames) error = "--frames is required";
  else if (options.screenshots.empty()) error = "--screenshots is required";
  else if (options.report && !options.script) error = "--report needs --script";
  if (!error.empty()) return std::nullopt;
  return options;
}

namespace {

// The publisher library's device facts: the app's package id and version, and the advertising id
// of the SDK set, asked on the library's worker. The id's answer waits for the consent step; the
// worker waits for it at most AdvertisingIdWait and then reports an exception.
constexpr std::chrono::seconds AdvertisingIdWait{10};

// Blocks the calling thread until the SDK answers or the wait runs out, so it is meant for the
// library's worker and not for the frame loop. None stands for three cases alike: no SDK set, no
// advertising id source in it, or no answer in time.
std::optional<std::pair<std::string, bool>> AskAdvertisingId() {
  // Holding a shared_ptr keeps the SDK set alive during the wait, even if AnalyticsSdks::Reset
  // runs on another thread meanwhile.
  const std::shared_ptr<AnalyticsSdks> sdks = AnalyticsSdks::Get();
  if (!sdks || !sdks->AdvertisingId) return std::nullopt;
  // The callback owns the promise together with this function, so an answer that comes after the
  // timeout still has a live promise to fill, although nobody reads it. The callback may run only
  // once, since a second set_value throws.
  auto answer = std::make_shared<std::promise<std::pair<std::string, bool>>>();
  std::future<std::pair<std::string, bool>> future = answer->get_future();
  sdks->AdvertisingId->RequestId([answer](const std::string& id, bool tracking) { answer->set_value({id, tracking}); });
  if (future.wait_for(AdvertisingIdWait) != std::future_status::ready) return std::nullopt;
  return future.get();
}

// Installs two questions that are asked separately, each answered as JSON text. For an answer with
// id "abc" and tracking on, the first gives adTrackingState "enabled" and the second gives
// advertisingId "abc"; without an answer both give an exception entry. VersionSettings and
// Constants are read once here, not at the time of a question.
void InstallAnalyticsDeviceFacts() {
  telvarn::TelvarnDefaults::SetAppFacts({Constants::AppBundle(), VersionSettings::ApplicationVersion()});
  telvarn::TelvarnDefaults::SetAdvertisingIdBridge(
      {[] {
         const auto answer = AskAdvertisingId();
         return answer ? nlohmann::json{{"adTrackingState", answer->second ? "enabled" : "disabled"}}.dump()
                       : nlohmann::json{{"exception", "no answer"}}.dump();
       },
       [] {
         const auto answer = AskAdvertisingId();
         return answer ? nlohmann::json{{"advertisingId", answer->first}}.dump() : nlohmann::json{{"exception", "no answer"}}.dump();
       }});
}

// The documents of a folder by file stem ("StartScene.scene.json" registers "StartScene").
void RegisterScenes(engine::SceneManager& scenes, const fs::path& folder) {
  // With an error code, a folder that is missing or cannot be opened gives an empty walk instead
  // of an exception, so no scenes are registered from it.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".scene.json";
    // The size test uses <= so that a file called just ".scene.json" is skipped; it would
    // otherwise be registered under an empty name. It also keeps the subtraction in compare from
    // going below zero.
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    engine::RegisterSceneDocument(scenes, file.substr(0, file.size() - suffix.size()), engine::ReadJsonFile(entry.path()));
  }
}

// Every prefab document of the folder, named `prefix` + its file's stem; they may hold instances
// of one another, whatever the folder's order.
void AddPrefabs(engine::PrefabLibrary& prefabs, const fs::path& folder, const std::string& prefix = {}) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // With the prefix "views/", a file Hero.prefab is added as "views/Hero". Files with another
    // extension are passed over.
    if (entry.path().extension() == ".prefab") files.emplace_back(prefix + entry.path().stem().string(), entry.path());
  }
  prefabs.AddFiles(files);
}

// The registry takes the documents' prefab instances from a library while alive.
class PrefabSource {
 public:
  // The registry is given a bare pointer, so the library has to outlive this object. In RunClient
  // it is declared after the library and is therefore destroyed before it.
  explicit PrefabSource(const engine::PrefabLibrary& prefabs) { engine::ComponentRegistry::Global().SetPrefabs(&prefabs); }
  ~PrefabSource() { engine::ComponentRegistry::Global().SetPrefabs(nullptr); }
  // A copy's destructor would clear the registry's pointer while the first object still counts on
  // it.
  PrefabSource(const PrefabSource&) = delete;
  PrefabSource& operator=(const PrefabSource&) = delete;
};

// The key of what is on screen: the active engine scene, and the loading scene over it.
// Adds the object name of every shown T (in scene and hierarchy order) to the key.
template <typename T>
void AddShown(engine::Engine& engine, std::string& key) {
  std::vector<T*> shown;
  engine.FindObjectsOfType(shown);
  for (T* view : shown) key += "+" + view->Owner()->Name();
}

// What a person sees: the scene, the loading scene, the overlays and pop-ups shown, and the
// loading view's status without its animated dots; each new one is a new screen.
std::string ScreenKey(engine::Engine& engine) {
  // Two frames with equal keys count as the same screen. In MainScene with the loading scene over
  // it the key starts as "MainScene+Loading", and the names of the shown views follow in the fixed
  // order of the calls below, so the same set of views gives the same key.
  std::string key;
  // The engine's first, empty scene before the bootstrap loads shows nothing.
  if (engine::EngineScene* active = engine.Scenes().ActiveScene(); active != nullptr && active->RootCount() > 0) key = active->Name();
  if (Game* game = Game::Instance(); game != nullptr && game->Loading() != nullptr) key += "+Loading";
  AddShown<GenericMessageView>(engine, key);
  AddShown<GenericLoadingView>(engine, key);
  AddShown<GenericSlowConnectionView>(engine, key);
  AddShown<PlayerDisconnectedView>(engine, key);
  AddShown<MainMenuPopUp>(engine, key);
  AddShown<LoadingProgressView>(engine, key);
  std::vector<LoadingTextAnimator*> statuses;
  engine.FindObjectsOfType(statuses);
  for (LoadingTextAnimator* status : statuses) {
    if (status->GetText() == nullptr) continue;
    std::string text = status->GetText()->GetText();
    while (!text.empty() && text.back() == '.') text.pop_back();
    // "Connecting." and "Connecting..." both add "+Connecting", so the moving dots do not start a
    // new screen. A text made of dots alone adds nothing.
    if (!text.empty()) key += "+" + text;
  }
  return key;
}

}  // namespace

// Sets up, runs and takes down one complete client. Because process-wide statics are pointed at
// local variables here, two runs must not overlap, but one may follow another: leftovers are reset
// near the start and the pointers are cleared at the end. New statics that refer to a local need a
// matching line in the teardown. A failed script still goes through the teardown and reports
// through exitStatus.
ClientRunResult RunClient(const ClientOptions& options) {
  ClientRunResult result;
  std::error_code ec;
  fs::create_directories(options.data, ec);
  fs::create_directories(options.screenshots, ec);

  // Time moves only when the frame step calls Advance, so engine time depends on the number of
  // frames and not on how fast the machine draws them.
  engine::ManualClock clock;
  engine::Engine engine(clock);
  engine::Device& device = engine.GetDevice();
  device.persistentDataPath = options.data.string();
  if (options.ramMb) device.systemMemoryMb = *options.ramMb;
  engine::Presenter presenter(device.screenWidth, device.screenHeight, options.window);
  engine.SetPresenter(&presenter);
  // In a window every sound is a short tone; headless runs play nothing.
  std::unique_ptr<engine::TonePlayer> tones;
  if (options.window) {
    tones = std::make_unique<engine::TonePlayer>();
    engine::AudioMixer::Speaker() = [player = tones.get()](const engine::SoundLogLine& line) { player->Play(line.name); };
  }
  // Declared after tones, so its destructor runs first and empties the speaker before the player
  // its closure points to is destroyed. As a destructor it also covers leaving by an exception.
  struct SpeakerReset {
    ~SpeakerReset() { engine::AudioMixer::Speaker() = nullptr; }
  } speakerReset;
  OnEngineLoad(engine);

  engine::Preferences preferences(options.data / "preferences.json");
  backend::AppPreferences::Use(&preferences);
  // Analytics reports go to the collector at --analytics (its ingestion, metrics and SDK routes);
  // without one the publisher library is not installed and the SDKs post nothing.
  std::unique_ptr<telvarn::Telvarn> analyticsLibrary;
  if (!options.analytics.empty()) {
    telvarn::TelvarnSettings settings;
    settings.dataFolder = options.data;
    // The library keeps a pointer to the local preferences, so it has to be gone before they are.
    // The declaration order ensures this, and the teardown resets the library explicitly before
    // the final save.
    settings.preferences = &preferences;
    settings.ingestionAddress = options.analytics + "/ingest";
    settings.metricsAddress = options.analytics + "/metrics";
    analyticsLibrary = std::make_unique<telvarn::Telvarn>(std::move(settings));
    telvarn::ITelvarn::SetInstance(analyticsLibrary.get());
    InstallAnalyticsDeviceFacts();
  }
  {
    AnalyticsSdkSettings sdks;
    sdks.CollectorAddress = options.analytics;
    sdks.DataFolder = options.data.string();
    AnalyticsSdks::Configure(sdks);
  }
  // From here to the endpoints, static state that an earlier run in the same process may have left
  // is put back before anything in this run reads it.
  backend::SaveGameManager::Reset();
  // The local catalogue's version key starts with the build environment's name.
  backend::DataManagerLocalCache::Environment() = VersionSettings::Instance().Environment;
  MainSceneDataStandIn::Get().Reset();
  Game::ResetStatics();
  StartScene::SettingsEditsSent() = 0;
  VersionUtils::ResetRun();

  // Endpoints.
  backend::WebRequestsDataProvider::URL_BASE() = options.backend + "/";
  backend::Authentication::IdentityUrl() = options.identity;
  backend::Authentication::IdTokenPublicKey() = options.idTokenPublicKey;
  backend::Authentication::GoogleScript() = options.googleScript;
  backend::Authentication::AppleScript() = options.appleScript;
  backend::TaskUtils::PublicIpUrl() = options.backend + "/ip";
  RemoteConfig::URL_BASE() = options.backend;
  ::Services::Network::ServerAddressOverride() = options.rooms;
  ::Services::Network::ApplicationVersion() = BATTLE_APP_VERSION;
  InternetConnection::HealthHost() = options.backend;
  // The id is kept because RemoveFrameStep needs it in the teardown.
  const int webStep = engine.AddFrameStep([] { backend::WebRequests::Poll(); });
  // Content comes from the backend's packed bundles, cached under the data folder.
  engine::ContentCatalog catalog(std::make_unique<web::HttpBundleSource>(options.backend), options.data / "content-cache");
  // These five statics hold bare pointers to the local catalog. They have to be set before the
  // first scene runs and are set back to null after the last frame, before catalog is destroyed.
  ContentDownloadTool::Catalog() = &catalog;
  MatchLoadingScene::Catalog = &catalog;
  ContentPreloader::Catalog() = &catalog;
  metagame::AsyncViewController::Catalog = &catalog;
  MetagameCard::Content() = &catalog;
  // The chest information's probability page, from the same setting as the other drop-rate links.
  metagame::ChestProbabilityPage::BaseAddress() = Constants::URL_LootBoxInfo();
  // The bravery chest's reminder goes through the application's local notifications.
  metagame::UIBraveryChest::Hooks().scheduleReminder = [](std::chrono::seconds delay) {
    // Looked up when the reminder is asked for, because Game does not exist yet when the hook is
    // installed. Without services or a notification manager no reminder is sent.
    Services* services = Game::Services();
    if (services != nullptr && services->NotificationManager != nullptr) services->NotificationManager->SendDailyChestTimeReachedNotification(delay);
  };
  // Once the catalogues are up to date, the scenes of the downloaded content load by name.
  BootstrapScene::UpdateCatalogs() = [&engine, &catalog]() -> engine::Routine {
    // The steps depend on one another: the catalogue is read, then updated, and only then are its
    // scenes registered, while BootstrapScene waits before opening the next scene. A coroutine
    // lambda reaches its captures through the closure object, so the std::function holding it must
    // not be replaced while the routine is suspended. It is cleared only in the teardown.
    const auto read = catalog.Initialize();
    while (!read->IsDone()) co_await engine::NextFrame{};
    co_await ContentDownloadTool::UpdateCatalogs();
    catalog.RegisterScenes(engine.Scenes());
  };

  // Comes before the prefabs and scenes below are read, as these documents name the components
  // registered here.
  RegisterAppComponents();
  MenuMatchServices::Install();
  LoadUiArt(engine::ReadJsonFile(options.content / "settings/ui-art.asset"));
  engine::PrefabLibrary prefabs;
  AddPrefabs(prefabs, options.content / "prefabs");
  // The scene documents and the prefabs read from here on may hold instances of these prefabs.
  const PrefabSource prefabSource(prefabs);
  StartScene::Prefabs() = &prefabs;
  const fs::path names = options.content / "settings/PlayerNameList.asset";
  // The path is captured by value and the file is read again on each call. A missing file or one
  // without a list of names is logged as a warning and gives none, so the caller has to manage
  // without a list.
  StartScene::NameList() = [names]() -> std::optional<PlayerNameList> {
    try {
      PlayerNameList list;
      list.names = engine::ReadJsonFile(names).at("names").get<std::vector<std::string>>();
      return list;
    } catch (const std::exception& error) {
      engine::Logger::LogWarning(std::string("PlayerNameList not loaded: ") + error.what());
      return std::nullopt;
    }
  };
  // The stages manager's and the matchmaking settings' documents, by content path.
  const fs::path content = options.content;
  // Captures the folder by value, so the copies stored in the three sources below do not depend on
  // options. A file that cannot be opened gives none, which differs from an empty document; binary
  // mode keeps the bytes as they are on disk.
  const auto readContent = [content](const std::string& path) -> std::optional<std::string> {
    std::ifstream file(content / path, std::ios::binary);
    if (!file) {
      engine::Logger::LogError("Content document " + path + " cannot be opened");
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  StagesManager::ContentSource() = readContent;
  MatchmakingSettings::Source() = [readContent] { return readContent("settings/MatchmakingSettings.asset"); };
  SessionConfiguration::Source() = [readContent] { return readContent("settings/SessionConfiguration.asset"); };
  // The simulation's data assets, for the client's reads outside a match.
  const auto simulationContent = std::make_unique<sim::authoring::ContentLoadResult>(sim::authoring::LoadContent(content));
  // Content errors are logged and do not end the run; the assets that did load are used.
  for (const std::string& error : simulationContent->Errors) engine::Logger::LogError("Simulation content: " + error);
  SimulationAssets::Set(&simulationContent->Assets);
  // The entity views' templates: content/prefabs/views/X.prefab is "views/X".
  AddPrefabs(prefabs, options.content / "prefabs" / "views", "views/");
  // Built from the simulation assets and the "views/" prefabs together, so it has to follow both
  // loads above.
  Entities::Templates() = Entities::TemplatesFrom(simulationContent->Assets, prefabs);
  // The engine-only looks of the simulation's assets (clips, sorting layers, scales, tints) and
  // the shader effects' templates the views' animators run.
  ViewLooks::Global().LoadFile(options.content / "settings/ViewLooks.asset");
  SoundGroupTemplates::Global().LoadFile(options.content / "settings/SoundGroups.asset");
  StatIconsConfiguration::Global().LoadFile(options.content / "settings/StatIcons.asset");
  ShaderEffectTemplates shaderEffects;
  try {
    shaderEffects.LoadFile(options.content / "settings/ShaderEffects.asset");
  } catch (const std::exception& error) {
    engine::Logger::LogError(std::string("ShaderEffects not loaded: ") + error.what());
  }
  // Set even after a failed load, so the readers find an object here and not null. The object is
  // local, and the teardown clears the pointer.
  ShaderEffectTemplates::Current() = &shaderEffects;
  try {
    MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const MetagameCardsData>(
        MetagameCardsData::FromJson(engine::ReadJsonFile(options.content / "settings/MetagameCards.asset")));
  } catch (const std::exception& error) {
    engine::Logger::LogWarning(std::string("MetagameCards not loaded: ") + error.what());
  }
  try {
    MetagameEntitiesCatalogue::Authored() = std::make_shared<const MetagameEntitiesCatalogue>(
        MetagameEntitiesCatalogue::FromJson(engine::ReadJsonFile(options.content / "settings/MetagameEntities.asset")));
  } catch (const std::exception& error) {
    engine::Logger::LogError(std::string("MetagameEntities not loaded: ") + error.what());
  }
  RegisterScenes(engine.Scenes(), options.content / "scenes/app");
  const int loadedListener = engine.Scenes().SubscribeSceneLoaded(
      [&result](engine::EngineScene& scene, engine::LoadSceneMode) { result.loadedScenes.push_back(scene.Name()); });

  std::string standIns;
  for (const auto& name : Services::StandInNames()) standIns += (standIns.empty() ? "" : ", ") + name;
  std::cout << "battle-client: stand-ins: " << standIns << std::endl;

  // The scripted side of a match and its record, for a run that sends commands or reports.
  std::unique_ptr<ScriptedMatch> scripted;
  // Either option is enough: a run that only reports plays an empty command script but still needs
  // the object that observes the match. The report step below relies on scripted existing whenever
  // --report is given.
  if (options.commands || options.report) {
    battle::Script commands;
    if (options.commands) {
      std::vector<std::string> errors;
      auto loaded = ScriptedMatch::LoadScript(options.commands->string(), errors);
      if (!loaded) {
        for (const auto& error : errors) std::cerr << "battle-client: " << error << std::endl;
        // Does not return here. The frame loop below is skipped because of this status, and the
        // normal teardown still releases what has been set up so far.
        result.exitStatus = 2;
      } else {
        commands = std::move(*loaded);
      }
    }
    scripted = std::make_unique<ScriptedMatch>(std::move(commands));
  }

  // A screenshot of each screen: once it has stood for half a second, or, for a screen that
  // gives way sooner, the last frame drawn of it (kept in a scratch file until then).
  std::string shownKey;
  int stableFrames = 0;
  bool shot = false;
  const fs::path pending = options.screenshots / ".pending.png";
  bool pendingWritten = false;
  // Screens are numbered apart from the match's timed screenshots.
  int screensKept = 0;
  auto keep = [&](const std::string& key, bool fromPending) {
    // A plain file name: letters, digits and '-' kept, anything else '_', at most 96 bytes.
    std::string file = key.substr(0, 96);
    for (char& c : file) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!plain) c = '_';
    }
    // The running number keeps apart screens that share a key and shows their order. As the third
    // screen, the key "StartScene+Loading" becomes "3-StartScene_Loading.png". The number is used
    // up even if the file cannot be written.
    const fs::path path = options.screenshots / (std::to_string(++screensKept) + "-" + file + ".png");
    std::error_code moved;
    if (fromPending) fs::rename(pending, path, moved);
    // A pending picture counts as kept when the rename reported no error; otherwise the current
    // frame is saved straight to its final path.
    if (fromPending ? !moved : presenter.SaveScreenshot(path)) {
      result.shots.push_back(path);
    } else {
      engine::Logger::LogError("screenshot not written: " + path.string());
    }
  };
  auto afterFrame = [&] {
    ++result.framesRun;
    if (scripted) scripted->ObserveResultScreen();
    const std::string key = ScreenKey(engine);
    if (key != shownKey) {
      // The screen has just changed, so the scratch file still shows the last frame of the one
      // before. It is kept only if that screen never got its settled shot; this must happen before
      // shownKey is replaced.
      if (!shot && pendingWritten && !shownKey.empty()) keep(shownKey, true);
      pendingWritten = false;
      shownKey = key;
      stableFrames = 0;
      shot = false;
      if (engine::EngineScene* active = engine.Scenes().ActiveScene()) {
        // Compares with the last entry only, so returning to an earlier scene is recorded again
        // while pop-ups over the same scene add nothing.
        if (result.scenes.empty() || result.scenes.back() != active->Name()) result.scenes.push_back(active->Name());
      }
    }
    if (shot || key.empty()) return;
    // The first frame of a screen counts as 1, so one that stays is taken on its 30th frame and
    // the scratch file is no longer needed. One that is gone after 12 frames has overwritten the
    // scratch file 12 times, and the last of these is kept when the key changes.
    if (++stableFrames >= 30) {
      shot = true;
      pendingWritten = false;
      keep(key, false);
    } else {
      pendingWritten = presenter.SaveScreenshot(pending);
    }
  };
  // With a time scale, frame n is run no earlier than n frames of engine time over the scale
  // after the first: the clock runs that many times faster than real time, or slower when frames
  // take longer.
  const auto pacedFrom = std::chrono::steady_clock::now();
  std::int64_t framesRun = 0;
  // A screenshot every so many seconds of match time: of the predicted tick of the match that
  // runs, from its start.
  std::string shotRunner;
  std::int32_t nextShotTick = 0;
  auto matchShots = [&] {
    auto* runner = dynamic_cast<MatchRunner*>(lockstep::SessionRunnerBase::Default());
    if (runner == nullptr || runner->Session() == nullptr) return;
    const std::int32_t rate = std::max(1, runner->Parameters().SessionConfig.UpdateRate);
    // Converts seconds to whole ticks, with at least one so that the loop that moves nextShotTick
    // on always ends. With a rate of 30 and a shot every 2 seconds this gives 60.
    const auto every = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(*options.matchShots * rate)));
    // A new runner id means another match, whose ticks start over, so the schedule starts over
    // with it.
    if (runner->Id() != shotRunner) {
      shotRunner = runner->Id();
      nextShotTick = every;
    }
    const std::int32_t tick = runner->Session()->PredictedTick();
    // The predicted tick can jump past a due tick, so this tests for reached and not for equal.
    // With shots due every 60 ticks at a rate of 30, a jump from 59 to 125 gives one picture named
    // "match-4s.png", and the loop below then moves the next one to 180.
    if (tick < nextShotTick) return;
    const fs::path path = options.screenshots / ("match-" + std::to_string(tick / rate) + "s.png");
    if (presenter.SaveScreenshot(path)) {
      result.shots.push_back(path);
    } else {
      engine::Logger::LogError("screenshot not written: " + path.string());
    }
    while (nextShotTick <= tick) nextShotTick += every;
  };
  engine::UiDriver driver(engine, clock);
  // Both the script and the plain loop run their frames through this step. The clock moves before
  // RunFrame so that the frame sees the new time, and the screenshot code comes after it because
  // it saves what that frame drew.
  driver.SetFrameStep([&] {
    if (options.timeScale) {
      // The due time is counted from the start of the run and not from the previous frame, so
      // small delays do not add up. If a frame is 1/60 second, frame 240 at a scale of 4 is due
      // one second after the start. framesRun is still 0 for the first frame, which therefore does
      // not wait, and a late frame runs at once.
      const double seconds = static_cast<double>(framesRun) * engine::UiDriver::FrameSeconds / *options.timeScale;
      std::this_thread::sleep_until(pacedFrom + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(seconds)));
    }
    ++framesRun;
    clock.Advance(engine::UiDriver::FrameSeconds);
    engine.RunFrame();
    afterFrame();
    if (options.matchShots) matchShots();
  });

  engine.Scenes().LoadSceneAsync("BootstrapScene", engine::LoadSceneMode::Single);
  if (result.exitStatus != 0) {
    // A command script that cannot be played: nothing runs.
  } else if (options.script) {
    try {
      const auto script = engine::UiScript::Load(*options.script);
      const auto report = script.Run(driver, options.screenshots);
      result.exitStatus = report.exitStatus;
      result.lastScene = report.lastScene;
      if (options.report) {
        nlohmann::json written = report.ToJson();
        // Adds the match record beside the UI script's own results; scripted cannot be null here
        // because it was created for --report.
        written["match"] = scripted->Report();
        std::ofstream out(*options.report);
        out << written.dump(1) << "\n";
      }
    } catch (const std::exception& error) {
      // A script that cannot be loaded or that throws while running ends with status 2, and the
      // result and teardown steps still follow. The same handler covers building the report.
      std::cerr << "battle-client: " << error.what() << std::endl;
      result.exitStatus = 2;
    }
  } else {
    // The frame limit applies only without a script; a script decides for itself how long it runs.
    // A quit request is looked at between frames, so the frame in which it is made is finished.
    for (int i = 0; i < options.frames && !engine.QuitRequested(); ++i) driver.RunFrames(1);
  }
  // The last screen has no change of key after it to trigger the keep, so one that stood for fewer
  // than 30 frames is saved here. The scratch file may have been renamed by this, so an error from
  // removing it is ignored.
  if (!shot && pendingWritten) keep(shownKey, true);
  std::error_code removed;
  fs::remove(pending, removed);
  // A script has normally set lastScene from its report; this fills it in for the plain loop and
  // for a script that failed.
  if (result.lastScene.empty() && engine.Scenes().ActiveScene() != nullptr) result.lastScene = engine.Scenes().ActiveScene()->Name();

  // The facts from here to the sign-in state are read from live objects, so they have to be
  // collected before the teardown destroys them.
  if (const auto& info = Game::GameplayInfo()) result.matchScene = info->SceneName;
  if (const engine::AudioMixer* mixer = SoundManager::Mixer()) result.soundLog = mixer->LogText();
  if (auto* stage = dynamic_cast<GameScene*>(Game::CurrentScene())) result.matchActive = stage->Active();
  if (const auto* runner = lockstep::SessionRunnerBase::Default(); runner != nullptr && runner->Session() != nullptr) {
    result.matchTick = runner->Session()->PredictedTick();
  }
  if (Game::Services() != nullptr) {
    result.settingsUpdatesSent = StartScene::SettingsEditsSent();
    if (auto* login = engine.FindObjectOfType<backend::LoginDataManager>(true)) {
      result.signedIn = login->IsSignedIn();
    }
  }
  // The listener writes into result, so it is removed before the scenes are taken apart.
  engine.Scenes().UnsubscribeSceneLoaded(loadedListener);
  // The scenes' objects go with their destroy hooks, so that nothing they subscribed to outlives
  // the run; Game goes with its services before the engine and the stores it uses.
  std::vector<engine::SceneObject*> roots;
  for (std::size_t i = 0; i < engine.Scenes().SceneCount(); ++i) {
    engine.Scenes().GetSceneAt(i)->GetRootObjects(roots);
    for (engine::SceneObject* root : roots) engine.Destroy(root);
  }
  if (Game* game = Game::Instance()) engine.Destroy(game->Owner());
  // One more frame after the Destroy calls lets the engine finish them while the catalogue, the
  // prefabs and the web step are still in place. It does not go through the driver, so it is not
  // counted in framesRun and takes no screenshot.
  engine.RunFrame();
  engine.RemoveFrameStep(webStep);
  engine.SetPresenter(nullptr);
  // The statics outlive this function and the objects they point to do not, so they are cleared
  // only now, when no more frames will run. The closures among them are dropped for the same
  // reason: UpdateCatalogs refers to engine and catalog.
  StartScene::Prefabs() = nullptr;
  ContentDownloadTool::Catalog() = nullptr;
  MatchLoadingScene::Catalog = nullptr;
  ContentPreloader::Catalog() = nullptr;
  metagame::AsyncViewController::Catalog = nullptr;
  MetagameCard::Content() = nullptr;
  MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
  MetagameEntitiesCatalogue::Authored() = nullptr;
  ContentDownloadTool::MessageView() = nullptr;
  BootstrapScene::UpdateCatalogs() = nullptr;
  StartScene::NameList() = nullptr;
  StagesManager::ContentSource() = nullptr;
  MatchmakingSettings::Source() = nullptr;
  SessionConfiguration::Source() = nullptr;
  SimulationAssets::Set(nullptr);
  Entities::Templates() = nullptr;
  ShaderEffectTemplates::Current() = nullptr;
  ViewLooks::Global().Clear();
  ::Services::Network::ServerAddressOverride().clear();
  backend::AppPreferences::Use(nullptr);
  // The bridge goes before the SDK set it asks. A question already under way on the worker either
  // holds the set through its shared_ptr or finds none and gives no answer.
  telvarn::TelvarnDefaults::SetAdvertisingIdBridge({});
  AnalyticsSdks::Reset();
  if (analyticsLibrary) {
    // Stopped first, then taken out as the shared instance, then destroyed, so that ITelvarn never
    // hands out a deleted library.
    analyticsLibrary->Stop();
    telvarn::ITelvarn::SetInstance(nullptr);
    analyticsLibrary.reset();
  }
  backend::SaveGameManager::Reset();
  // Saved after the analytics library has stopped, so that what it last wrote to the preferences
  // is in the file too.
  preferences.Save();
  return result;
}

}  // namespace client
