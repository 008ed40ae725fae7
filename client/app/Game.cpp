/*
 * Keeps one application object alive across scene changes, builds the services and hooks other
 * layers call, and moves the program from scene to scene. Awake claims the instance slot, Start
 * runs the set-up routine, and Update then steps services, sessions and the current scene in that
 * order. When a scene finishes or a restart is requested, LoadNextScene picks the target and
 * starts LoadSceneRoutine, which swaps scenes behind a loading scene. The static flags for
 * loading, restarting and errors decide whether a load may start or go on.
 */
#include "client/app/Game.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "client/analytics/AnalyticsBridge.h"
#include "client/ui/LoadingScene.h"
#include "client/app/SceneChangeServices.h"
#include "client/app/Services.h"
#include "client/app/ContentDownloadTool.h"
#include "client/app/InternetConnection.h"
#include "client/app/MainScene.h"
#include "client/app/VersionUtils.h"
#include "client/app/BackendHooks.h"
#include "client/app/StandIns.h"
#include "client/analytics/AnalyticsService.h"
#include "client/analytics/telvarn/TelvarnService.h"
#include "platform/notifications/LocalNotifications.h"
#include "client/match/SfxSystem.h"
#include "client/match/SoundHelpers.h"
#include "client/match/ViewLooks.h"
#include "client/backend/DataManager.h"
#include "client/match/StageMusicSystem.h"
#include "client/session/DesyncHandler.h"
#include "client/session/GameUI.h"
#include "client/match/MatchExit.h"
#include "client/app/NotificationManager.h"
#include "client/match/InputService.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "client/session/Network.h"
#include "client/app/StartScene.h"
#include "client/localization/Localization.h"
#include "client/shell/MainCamera.h"
#include "client/shell/RoutineRunner.h"
#include "client/ui/LoadingView.h"
#include "client/ui/MessageViewVariants.h"
#include "client/ui/Overlays.h"
#include "client/ui/RichTextQuitGuard.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Tween.h"
#include "platform/lockstep/RunningSession.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

namespace {

Game*& InstanceSlot() {
  static Game* instance = nullptr;
  return instance;
}

std::optional<std::vector<ServiceSlot>>& SlotsOverride() {
  static std::optional<std::vector<ServiceSlot>> slots;
  return slots;
}

// Also true when there are no services or no analytics service; only a service that is present but
// not yet initialised holds the callers' logs back.
bool AnalyticsInitialized() {
  Services* services = Game::Services();
  return services == nullptr || services->Analytics == nullptr || AnalyticsBridge::IsInitialized();
}

bool ContainsTutorial(const std::string& name) {
  std::string lower = name;
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("tutorial") != std::string::npos;
}

// The loaded engine scene with this handle, or none once it was unloaded.
engine::EngineScene* LoadedSceneByHandle(int handle) {
  auto& scenes = engine::Engine::Get().Scenes();
  for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
    engine::EngineScene* scene = scenes.GetSceneAt(i);
    if (scene->Handle() == handle && scene->IsValid()) return scene;
  }
  return nullptr;
}

// The device facts the publisher provider reports at a session's start: the notification
// permission and the notification that opened the app, from the device's notifications when the
// application installed them (else off and none). The training arena comes from the registry;
// the system name keeps the provider's own.
void InstallPublisherHooks(client::Services& services) {
  if (services.Analytics == nullptr) return;
  for (IAnalyticsService* provider : services.Analytics->Providers()) {
    // Providers of other types are skipped. The hooks set below look the platform up when they are
    // called, so notifications installed later are still seen.
    auto* publisher = dynamic_cast<TelvarnService*>(provider);
    if (publisher == nullptr) continue;
    publisher->hooks.notificationsEnabled = [] {
      return NotificationManager::Platform() != nullptr && notifications::LocalNotifications::PermissionAnswer();
    };
    publisher->hooks.notificationId = [] {
      const auto* platform = NotificationManager::Platform();
      const auto opened = platform != nullptr ? platform->LastOpenedNotification() : std::nullopt;
      if (!opened) return std::string();
      const std::string id = std::to_string(opened->id);
      engine::Logger::Log("Notification ID: " + id);
      return id;
    };
    publisher->hooks.notificationType = [] {
      const auto* platform = NotificationManager::Platform();
      const auto opened = platform != nullptr ? platform->LastOpenedNotification() : std::nullopt;
      if (!opened) return std::string();
      // The word may stand anywhere in the group name; every group without it counts as local.
      return std::string(opened->group.find("remote") != std::string::npos ? "remote" : "local");
    };
  }
}

template <typename T>
T* FindChild(const engine::SceneObject& root) {
  return root.GetComponentInChildren<T>(true);
}

}  // namespace

Game::StaticFlags& Game::Flags() {
  static StaticFlags flags;
  return flags;
}

Game* Game::Instance() { return InstanceSlot(); }

Services* Game::Services() {
  Game* game = InstanceSlot();
  return game == nullptr ? nullptr : game->services_.get();
}

Scene* Game::CurrentScene() {
  Game* game = InstanceSlot();
  return game == nullptr ? nullptr : game->currentScene_;
}

std::shared_ptr<client::GameplayInfo>& Game::GameplayInfo() {
  return client::GameplayInfo::Current();
}

// Read when Initialize builds the services, so it must be set before Start. No value brings back
// the default slots.
void Game::UseServiceSlots(std::optional<std::vector<ServiceSlot>> slots) { SlotsOverride() = std::move(slots); }

// Forgets the instance without destroying it. An object still alive afterwards is no longer in the
// slot, so its OnDestroy returns at once and skips the clean-up there.
void Game::ResetStatics() {
  InstanceSlot() = nullptr;
  Flags() = {};
  GameplayInfo().reset();
  lockstep::SessionRunnerBase::ShutdownAll();
  lockstep::SessionRunnerBase::DestroyShutDown();
  DesyncHandler::Deinitialize();
}

// Only raises the flag; a later Update turns it into a load of the start scene. The error is
// cleared because the loading routines stop while it is set.
void Game::Restart() {
  Flags().error = false;
  Flags().restarting = true;
}

void Game::QuitGame() {
  ReconnectInformation::Reset();
  engine::Engine::Get().Quit();
}

void Game::FadeOutMusic(float seconds) {
  if (audioController_ != nullptr) audioController_->StopMusic(seconds);
}

void Game::FadeInMusic(float seconds) {
  if (audioController_ != nullptr) audioController_->ResumeMusic(seconds);
}

// Called between the unload of the old scenes and the load of the next, so that neither the input
// lock nor a running tween carries over.
void Game::UnloadUnusedAssets() {
  UserInputLock::Release();
  engine::Engine::Get().Tweens().KillAll();
}

void Game::Awake() {
  if (InstanceSlot() != nullptr) {
    // Destroying the owner need not take effect at once, so the callbacks that may still arrive
    // test this flag and do nothing for a second application object.
    duplicate_ = true;
    engine::Engine::Get().Destroy(Owner());
    return;
  }
  InstanceSlot() = this;
  // Single-mode loads replace the loaded scenes; this object must survive them, since it owns the
  // routine that performs the swap.
  engine::Engine::Get().DontDestroyOnLoad(Owner());
  context_.Game = this;
  audioController_ = FindChild<StageMusicSystem>(*Owner());
  if (audioController_ != nullptr) audioController_->Initialize();
}

void Game::Start() {
  if (duplicate_) return;
  engine::Engine::Get().Routines().Start(this, StartRoutine());
}

engine::Routine Game::StartRoutine() {
  engine::Engine& engine = engine::Engine::Get();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The remainder keeps the seed between 0 and 999: a millisecond count ending in 123456 gives
  // 456.
  randomSeed_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
  engine.GetRandom().Seed(randomSeed_);
  engine.GetTime().SetTimeScale(1);
  engine.GetDevice().sleepTimeout = -1;
  engine::Logger::SetEnabled(true);
  engine::Logger::SetFilter(engine::LogType::Error);
  // Services and hooks are in place before the scene is looked up and initialised, so the scene
  // can use them from its first step.
  Initialize();
  FindChildren();
  AssignCurrentScene();
  // With no Scene among the roots the application still counts as started, but localisation is not
  // initialised here.
  if (currentScene_ == nullptr) {
    started_ = true;
    co_return;
  }
  co_await Localization::Init(false);
  co_await currentScene_->Initialize();
  currentScene_->Activate();
  started_ = true;
}

void Game::Initialize() {
  routineRunner_ = Owner()->AddComponent<RoutineRunner>();
  routineRunner_->Initialize();
  inputService_ = Owner()->AddComponent<InputService>();
  inputService_->Initialize();
  services_ = SlotsOverride() ? std::make_unique<client::Services>(*SlotsOverride()) : std::make_unique<client::Services>();
  services_->Initialize();
  InstallPublisherHooks(*services_);
  // Every layer reports through the facade to the registry's analytics service.
  AnalyticsBridge::Install(static_cast<IAnalyticsService*>(services_->Analytics));
  DesyncHandler::Initialize();
}

void Game::FindChildren() {
  const engine::SceneObject& root = *Owner();
  mainCamera_ = FindChild<client::MainCamera>(root);
  playerDisconnectedView_ = FindChild<client::PlayerDisconnectedView>(root);
  if (playerDisconnectedView_ != nullptr) playerDisconnectedView_->Initialize();
  playerSwitchAccountView_ = FindChild<client::PlayerSwitchAccountView>(root);
  genericMessageViewWithButton_ = FindChild<client::GenericMessageViewWithButton>(root);
  // The plain message box is the first one that is neither of its two variants.
  std::vector<client::GenericMessageView*> boxes;
  root.GetComponentsInChildren(boxes, true);
  genericMessageView_ = nullptr;
  for (auto* box : boxes) {
    // The search by base type returns the variants too, so they are ruled out by cast. If no plain
    // box is found, the member stays null.
    if (dynamic_cast<client::GenericMessageViewWithButton*>(box) == nullptr &&
        dynamic_cast<client::PlayerSwitchAccountView*>(box) == nullptr) {
      genericMessageView_ = box;
      break;
    }
  }
  genericLoadingView_ = FindChild<client::GenericLoadingView>(root);
  slowConnectionView_ = FindChild<GenericSlowConnectionView>(root);
  // What the services reach of the application object.
  InternetConnection::ViewSource() = [] {
    Game* game = Game::Instance();
    return InternetConnection::ConnectionViews{game != nullptr ? game->PlayerDisconnectedView() : nullptr,
                                               game != nullptr ? game->SlowConnectionView() : nullptr};
  };
  // Unlike the hooks around it, this slot holds the pointer itself, as found at this moment.
  ContentDownloadTool::MessageView() = genericMessageView_;
  // The entries are matched by position, so their order must follow the declaration of what
  // InstallBackendHooks takes.
  InstallBackendHooks({
      [] { return Game::Instance() != nullptr ? Game::Instance()->GenericMessageView() : nullptr; },
      [] { return Game::Instance() != nullptr ? Game::Instance()->GenericLoadingView() : nullptr; },
      [] { return Game::Instance() != nullptr ? Game::Instance()->SlowConnectionView() : nullptr; },
      []() -> IServiceProvider* { return Game::Services(); },
      [] { return Game::Services() != nullptr ? Game::Services()->InternetConnection : nullptr; },
      [] { return Game::Services() != nullptr ? Game::Services()->MatchManager : nullptr; },
      [] { return Game::Services() != nullptr ? Game::Services()->AnalyticsDataCollector : nullptr; },
      [] { return Game::CurrentScene(); },
      [] {
        if (Game* game = Game::Instance()) game->QuitGame();
      },
      [] { return Game::Instance() != nullptr ? Game::Instance()->PlayerSwitchAccountView() : nullptr; },
  });
  // The stage scene's activation ends with the downloader's check of the match's assets.
  GameScene::AssetsCheck() = [](std::string sceneName) -> engine::Routine {
    auto* assets = Game::Services() != nullptr ? Game::Services()->GetService<ISceneAssetsDownload>() : nullptr;
    if (assets != nullptr) co_await assets->CheckDownloadAssets(std::move(sceneName), nullptr);
  };
  GameUIHooks::Get().scheduleWinNotification = [] {
    if (Game::Services() != nullptr && Game::Services()->NotificationManager != nullptr) {
      Game::Services()->NotificationManager->SendNotification(NotificationType::SixHoursAfterLastWon);
    }
  };
  // The match's sounds and music go to the application's players.
  const auto play = Signal<const std::string&, float>::Bind(&Game::PlayMatchSound);
  const auto playOn = Signal<const std::string&, engine::SceneObject*>::Bind(&Game::PlayMatchSoundOn);
  const auto fade = Signal<float>::Bind(&Game::FadeMatchMusic);
  MatchAudio::PlayRequested().Disconnect(play);
  MatchAudio::PlayRequested().Connect(play);
  MatchAudio::PlayOnObjectRequested().Disconnect(playOn);
  MatchAudio::PlayOnObjectRequested().Connect(playOn);
  MatchAudio::StopMusicRequested().Disconnect(fade);
  MatchAudio::StopMusicRequested().Connect(fade);
  const auto stopAll = Signal<engine::SceneObject*>::Bind(&Game::StopMatchSoundsOf);
  MatchAudio::StopAllOfObjectRequested().Disconnect(stopAll);
  MatchAudio::StopAllOfObjectRequested().Connect(stopAll);
  Audio::SfxSystem::CanLoadColiseumSounds() = [] {
    const auto* services = Game::Services();
    // Without services or a stage manager the answer is yes; only the manager itself can hold
    // these sounds back.
    return services == nullptr || services->StagesManager == nullptr || services->StagesManager->CanLoadColiseumSounds();
  };
  auto& hooks = VersionUtils::GetHooks();
  hooks.messageView = [] { return Game::Instance() != nullptr ? Game::Instance()->GenericMessageView() : nullptr; };
  hooks.remoteConfig = []() -> const client::RemoteConfig* {
    return Game::Services() != nullptr ? Game::Services()->RemoteConfig : nullptr;
  };
}

void Game::PlayMatchSound(const std::string& name, float delay) { (void)UtilsAudio::PlaySound(name, delay); }

// With no object the sound plays unattached. With one it is tied to that object, and the mute
// state is tested here before it starts.
void Game::PlayMatchSoundOn(const std::string& name, engine::SceneObject* object) {
  if (object == nullptr) {
    (void)UtilsAudio::PlaySound(name);
  } else if (!UtilsAudio::IsMuted()) {
    (void)UtilsAudio::PlaySoundOnTransform(name, *object);
  }
}

void Game::StopMatchSoundsOf(engine::SceneObject* object) {
  if (object != nullptr) UtilsAudio::StopAllSoundsOfTransform(*object);
}

void Game::FadeMatchMusic(float seconds) {
  if (Game* game = Game::Instance(); game != nullptr && game->AudioController() != nullptr) game->AudioController()->StopMusic(seconds);
}

// The routine runner and the input service go before the services. The null checks allow a call
// when Initialize has not run or when this has run already.
void Game::Deinitialize() {
  if (routineRunner_ != nullptr) routineRunner_->Deinitialize();
  routineRunner_ = nullptr;
  if (inputService_ != nullptr) inputService_->Deinitialize();
  inputService_ = nullptr;
  // The facade was given the registry's analytics service, so it is emptied before the registry is
  // destroyed.
  AnalyticsBridge::Install(static_cast<IAnalyticsService*>(nullptr));
  if (services_ != nullptr) services_->Deinitialize();
  services_.reset();
}

// Looks only at the root objects of the active scene, and the first one with a Scene component
// wins. The member and the context change together, because the scene updates are handed the
// context.
void Game::AssignCurrentScene() {
  currentScene_ = nullptr;
  rootObjects_.clear();
  if (engine::EngineScene* active = engine::Engine::Get().Scenes().ActiveScene()) active->GetRootObjects(rootObjects_);
  for (engine::SceneObject* root : rootObjects_) {
    if (auto* scene = root->GetComponent<Scene>()) {
      currentScene_ = scene;
      break;
    }
  }
  context_.ActiveScene = currentScene_;
}

void Game::Update() {
  if (duplicate_) return;
  if (services_ != nullptr) services_->Tick();
  // The sessions step before the scene, whose views read the frame they reached.
  lockstep::SessionRunnerBase::UpdateAll(engine::Engine::Get().GetTime().UnscaledDeltaTime());
  // Read after the sessions have stepped, so the scene gets the session as it stands now, or null
  // when there is no default runner.
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  context_.Session = runner != nullptr ? runner->Session() : nullptr;
  // A restart goes before the scene's own update. The empty name does not matter, because
  // LoadNextScene chooses the start scene while the flag is set.
  if (Flags().restarting) {
    LoadNextScene("");
  } else if (currentScene_ != nullptr) {
    currentScene_->OnUpdate_Internal(context_);
    // The pointer is tested again because the update just made may have led to its being cleared.
    if (currentScene_ != nullptr && currentScene_->Finished()) LoadNextScene(currentScene_->NextStage());
  }
  // Updated beside the current scene, so the loading scene keeps running while there is no current
  // scene during a swap.
  if (loadingScene_ != nullptr) loadingScene_->OnUpdate_Internal(context_);
  if (routineRunner_ != nullptr) routineRunner_->Update_Internal();
}

void Game::LateUpdate() {
  if (duplicate_) return;
  if (currentScene_ != nullptr) currentScene_->OnLateUpdate_Internal(context_);
}

void Game::LoadNextScene(const std::string& nextSceneName) {
  StaticFlags& flags = Flags();
  // Update asks again on each frame in which the old scene reads as finished, so calls during a
  // load are ignored. Only a restart may break in.
  if (flags.loading && !flags.restarting) return;
  std::string target;
  if (flags.restarting) {
    flags.restarting = false;
    target = START_SCENE_NAME;
  } else if (nextSceneName.empty()) {
    // An empty name asks for the usual successor: start leads to main, main to the match's scene
    // or back to start when there is no match information, and a match back to main. Any other
    // kind of scene stays.
    if (currentScene_ == nullptr) return;
    if (dynamic_cast<StartScene*>(currentScene_) != nullptr) {
      target = MAIN_SCENE_NAME;
    } else if (dynamic_cast<MainScene*>(currentScene_) != nullptr) {
      target = GameplayInfo() ? GameplayInfo()->SceneName : START_SCENE_NAME;
    } else if (dynamic_cast<GameScene*>(currentScene_) != nullptr) {
      target = MAIN_SCENE_NAME;
    } else {
      return;
    }
  } else {
    target = nextSceneName;
  }
  // A restart can arrive in the middle of a load; the earlier routine is stopped so that two of
  // them don't swap scenes at once.
  if (loadRoutine_) engine::RoutineScheduler::Stop(loadRoutine_);
  loadRoutine_ = engine::Engine::Get().Routines().Start(this, LoadSceneRoutine(std::move(target)));
}

// The name is taken by value because the routine runs on long after the caller's string is gone.
engine::Routine Game::LoadSceneRoutine(std::string sceneName) {
  engine::Engine& engine = engine::Engine::Get();
  auto& scenes = engine.Scenes();
  AnalyticsBridge::Log(sceneName);
  // True for a match scene entered afresh. The fixed scenes, any name with "tutorial" in any
  // letter case and a reconnection get the plain loading scene and no match sound.
  bool matchLoading = sceneName != START_SCENE_NAME && sceneName != MAIN_SCENE_NAME && sceneName != LOADING_SCENE_NAME &&
                      !ContainsTutorial(sceneName);
  if (GameplayInfo() && GameplayInfo()->IsReconnecting) matchLoading = false;
  Flags().loading = true;
  engine::SoundPlay matchFound;
  if (matchLoading) matchFound = UtilsAudio::PlaySound(MATCH_FOUND_SOUND);
  auto* dataLoad = services_ != nullptr ? services_->GetService<ISceneDataLoad>() : nullptr;
  auto* assets = services_ != nullptr ? services_->GetService<ISceneAssetsDownload>() : nullptr;
  // Started before the loading scene appears, so the data can load while the scenes change; the
  // routine waits for it only after the new scene is in.
  if (dataLoad != nullptr) dataLoad->BeginDataLoad(sceneName);
  FadeOutMusic(0.5f);
  co_await ShowLoadingSceneRoutine(matchLoading);
  if (services_ != nullptr && services_->Network != nullptr) services_->Network->Pause();
  // Ends with the loading flag still set, so LoadNextScene accepts nothing but a restart from here
  // on.
  if (Flags().error) co_return;
  if (!matchLoading && assets != nullptr) co_await assets->WaitPendingDownload(LoadingScene::LoadingView());
  // Only the main scene is checked here; a stage scene has its own check through
  // GameScene::AssetsCheck.
  if (sceneName == MAIN_SCENE_NAME && assets != nullptr) co_await assets->CheckDownloadAssets(MAIN_SCENE_NAME, LoadingScene::LoadingView());
  if (currentScene_ != nullptr) {
    Scene* old = currentScene_;
    old->Deactivate();
    while (!old->Finished()) co_await engine::NextFrame{};
    old->Deinitialize();
    // Both pointers are cleared before the engine scene is unloaded, so Update and LateUpdate
    // don't call into a destroyed scene during the waits that follow.
    currentScene_ = nullptr;
    context_.ActiveScene = nullptr;
  }
  while (matchFound.IsPlaying()) co_await engine::NextFrame{};
  // Counting down keeps the lower indices valid as scenes disappear: three scenes are visited as
  // 2, 1, 0. Other scenes may go during a wait, so the index is checked against the count again.
  for (std::size_t i = scenes.SceneCount(); i-- > 0;) {
    if (i >= scenes.SceneCount()) continue;
    engine::EngineScene* scene = scenes.GetSceneAt(i);
    // The loading scene is spared, since it covers the swap. A handle of 0 means that none is
    // recorded.
    if (!scene->IsLoaded() || (loadingEngineSceneHandle_ != 0 && scene->Handle() == loadingEngineSceneHandle_)) continue;
    auto unload = scenes.UnloadSceneAsync(scene);
    while (unload != nullptr && !unload->IsDone()) co_await engine::NextFrame{};
  }
  // The loading scene handles events only while the other scenes are gone; it is switched off
  // again once the new scene is in.
  if (loadingScene_ != nullptr) loadingScene_->EnableEventSystem();
  UnloadUnusedAssets();
  co_await engine::NextFrame{};
  {
    auto load = scenes.LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    // With activation held back the load is followed to 0.9 rather than to its end. Activation is
    // then allowed and the rest awaited; the done test lets a load that has already finished pass.
    load->allowSceneActivation = false;
    while (load->Progress() < 0.9f && !load->IsDone()) co_await engine::NextFrame{};
    load->allowSceneActivation = true;
    while (!load->IsDone()) co_await engine::NextFrame{};
    if (load->Scene() != nullptr) scenes.SetActiveScene(load->Scene());
  }
  if (loadingScene_ != nullptr) loadingScene_->DisableEventSystem();
  AssignCurrentScene();
  if (dynamic_cast<GameScene*>(currentScene_) != nullptr) {
    // The match interface is added on top of the stage. This comes after AssignCurrentScene, so
    // the current scene stays the stage's own.
    auto ui = scenes.LoadSceneAsync(GAME_SCENE_NAME, engine::LoadSceneMode::Additive);
    ui->allowSceneActivation = false;
    while (ui->Progress() < 0.9f && !ui->IsDone()) co_await engine::NextFrame{};
    ui->allowSceneActivation = true;
    while (!ui->IsDone()) co_await engine::NextFrame{};
  }
  if (dataLoad != nullptr && dataLoad->IsLoadingData()) co_await dataLoad->WaitForDataLoad();
  if (dataLoad != nullptr && dataLoad->HasErrors()) {
    // Failed data leads back to the start scene: the flag set here is picked up by Update, and a
    // restart passes the loading flag that is still set.
    Restart();
    co_return;
  }
  if (currentScene_ == nullptr) {
    engine::Logger::LogError("Game: scene " + sceneName + " has no Scene at its roots");
    co_return;
  }
  Scene* scene = currentScene_;
  // Initialisation has to end before the network is unpaused and the scene activated, so the scene
  // is ready before either can reach it.
  co_await scene->Initialize();
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  if (services_ != nullptr && services_->Network != nullptr) services_->Network->Unpause();
  scene->Activate();
  while (!scene->Active()) co_await engine::NextFrame{};
  if (Flags().error) co_return;
  co_await engine::NextFrame{};
  co_await HideLoadingSceneRoutine();
  // Cleared only when the loading scene is gone; from here a finished scene can be followed by
  // another. The next stage is emptied too, so a leftover name does not override the usual
  // successor.
  Flags().loading = false;
  scene->SetNextStage("");
  if (audioController_ != nullptr) audioController_->ReloadPlaylist();
  FadeInMusic(1);
}

engine::Routine Game::ShowLoadingSceneRoutine(bool matchLoading) {
  // A loading scene that is already up is kept, as when a restart interrupts a load.
  if (Flags().error || loadingScene_ != nullptr) co_return;
  auto& scenes = engine::Engine::Get().Scenes();
  auto load = scenes.LoadSceneAsync(matchLoading ? MATCH_LOADING_SCENE_NAME : LOADING_SCENE_NAME, engine::LoadSceneMode::Additive);
  while (!load->IsDone()) co_await engine::NextFrame{};
  engine::EngineScene* loaded = load->Scene();
  if (loaded == nullptr) co_return;
  // Kept as a handle, not a pointer, because the engine scene may be unloaded before it is looked
  // up again.
  loadingEngineSceneHandle_ = loaded->Handle();
  rootObjects_.clear();
  loaded->GetRootObjects(rootObjects_);
  for (engine::SceneObject* root : rootObjects_) {
    if (auto* found = root->GetComponent<client::LoadingScene>()) {
      loadingScene_ = found;
      break;
    }
  }
  // The engine scene stays loaded without a LoadingScene in it, and the recorded handle still lets
  // HideLoadingSceneRoutine unload it.
  if (loadingScene_ == nullptr) co_return;
  client::LoadingScene* loading = loadingScene_;
  co_await loading->Initialize();
  loading->Activate();
  while (!loading->Active()) co_await engine::NextFrame{};
}

engine::Routine Game::HideLoadingSceneRoutine() {
  if (loadingEngineSceneHandle_ != 0) {
    if (engine::EngineScene* scene = LoadedSceneByHandle(loadingEngineSceneHandle_)) {
      auto unload = engine::Engine::Get().Scenes().UnloadSceneAsync(scene);
      while (unload != nullptr && !unload->IsDone()) co_await engine::NextFrame{};
    }
  }
  loadingEngineSceneHandle_ = 0;
  engine::Ref<client::LoadingScene> loading(loadingScene_);
  if (!loading) {
    loadingScene_ = nullptr;
    co_return;
  }
  // The reference is tested again after each frame, because the object can be destroyed while it
  // is finishing; then only the member is cleared.
  loading->Deactivate();
  while (loading && !loading->Finished()) co_await engine::NextFrame{};
  if (loading) loading->Deinitialize();
  loadingScene_ = nullptr;
}

void Game::OnApplicationFocus(bool focused) {
  if (duplicate_) return;
  if (AnalyticsInitialized()) AnalyticsBridge::Log(std::string("App focus = ") + (focused ? "True" : "False"));
  const double now = engine::Engine::Get().GetTime().RealtimeSinceStartup();
  if (!focused) {
    focusLostAt_ = now;
    return;
  }
  // Gaining focus with no recorded loss, as may happen at start-up, measures nothing.
  if (!focusLostAt_) return;
  // A microsecond of slack, so 300 s measured as a difference of two clock readings still counts.
  if (now - *focusLostAt_ >= MaxTimeAppUnfocusedToRevalidateToken - 1e-6 && services_ != nullptr && services_->MatchManager != nullptr) {
    services_->MatchManager->QuitToStartScene();
  }
  // Cleared so that a second gain without a new loss does not measure the same absence again.
  focusLostAt_.reset();
}

void Game::OnApplicationQuit() {
  if (duplicate_) return;
  Flags().quitting = true;
  RichTextQuitGuard::OnQuitting();
  if (AnalyticsInitialized()) AnalyticsBridge::Log("App quit");
  if (routineRunner_ != nullptr) routineRunner_->Deinitialize();
  // Reads the live session, so it has to run before OnDestroy shuts the sessions down.
  ReportQuit();
}

void Game::ReportQuit() {
  // The closing report needs user data and ready analytics, but the stage report below does not
  // depend on either condition.
  if (const auto user = backend::DataManagerBase::GetUserData(); user && AnalyticsInitialized()) {
    const auto openSeconds = static_cast<std::int32_t>(engine::Engine::Get().GetTime().TimeSinceStart());
    AnalyticsBridge::AppCloseLog(openSeconds, static_cast<float>(user->winGames), static_cast<float>(user->lostGames));
  }
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  lockstep::RunningSession* session = runner != nullptr ? runner->Session() : nullptr;
  const sim::Frame* frame = session != nullptr ? session->PredictedFrame<const sim::Frame>() : nullptr;
  if (frame == nullptr) return;
  const sim::Gameplay* gameplay = sim::Gameplay::Instance(*frame);
  const std::shared_ptr<client::GameplayInfo> info = GameplayInfo();
  if (gameplay == nullptr || !gameplay->IsActive() || info == nullptr) return;
  // The names stay empty when the stage settings or their assets are not found; the report is sent
  // all the same.
  std::string terrainName, stageName;
  if (const sim::StageSettings* stage = sim::rules::StageSettingsOf(*frame)) {
    if (const auto* terrain = frame->Assets().Get<sim::TerrainSettings>(stage->Terrain)) terrainName = terrain->Name;
    const auto* wrapper = sim::authoring::StageSettingsAssetExts::GetEngineAsset(stage, ViewAssets::For(frame->Assets()));
    if (wrapper != nullptr) stageName = wrapper->Name;
  }
  AnalyticsBridge::QuitStageLog(info->MatchId, terrainName, stageName);
}

void Game::OnDestroy() {
  // A duplicate destroyed by Awake is not in the slot, so its end does not tear down the real
  // application.
  if (InstanceSlot() != this) return;
  // Emptied first, so hooks called during the teardown find no application rather than one half
  // taken apart.
  InstanceSlot() = nullptr;
  // No match goes on without the application: its sessions go before the services and the
  // content they read.
  lockstep::SessionRunnerBase::ShutdownAll();
  lockstep::SessionRunnerBase::DestroyShutDown();
  Deinitialize();
  // Nothing of this object is reached once it is gone.
  RemoveBackendHooks();
  GameScene::AssetsCheck() = nullptr;
}

}  // namespace client
