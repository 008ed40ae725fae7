#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/Services.h"
#include "client/session/GameScene.h"
#include "client/session/GameplayInfo.h"
#include "client/shell/Scene.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class EngineScene;
class SceneObject;
}  // namespace engine

namespace client {

class GenericLoadingView;
class GenericMessageView;
class GenericMessageViewWithButton;
class GenericSlowConnectionView;
class InputService;
class LoadingScene;
class MainCamera;
class PlayerDisconnectedView;
class PlayerSwitchAccountView;
class RoutineRunner;
class Services;
class StageMusicSystem;

// The one persistent application object: owns the services registry, the routine runner and
// the input service, drives the current and the loading scene every frame and performs every
// scene change.
class Game : public engine::Component {
 public:
  static constexpr const char* START_SCENE_NAME = "StartScene";
  static constexpr const char* MAIN_SCENE_NAME = "MainScene";
  static constexpr const char* LOADING_SCENE_NAME = "LoadingScene";
  static constexpr const char* MATCH_LOADING_SCENE_NAME = "MatchLoadingScene";
  static constexpr const char* GAME_SCENE_NAME = "GameScene";
  static constexpr const char* MATCH_FOUND_SOUND = "UI_MenuBattle_Match_Found";
  static constexpr double MaxTimeAppUnfocusedToRevalidateToken = 300;

  [[nodiscard]] static Game* Instance();
  [[nodiscard]] static client::Services* Services();
  [[nodiscard]] static Scene* CurrentScene();
  // The match about to be played (the match set-up's record); none before the first start.
  [[nodiscard]] static std::shared_ptr<client::GameplayInfo>& GameplayInfo();
  [[nodiscard]] static bool IsQuitting() { return Flags().quitting; }
  [[nodiscard]] static bool IsLoading() { return Flags().loading; }
  [[nodiscard]] static bool IsError() { return Flags().error; }
  [[nodiscard]] static bool IsRestarting() { return Flags().restarting; }
  // Clears every static, as at process start (tests, and a fresh run in one process).
  static void ResetStatics();
  // The registry's creation order for the next Game; none restores the application's (tests).
  static void UseServiceSlots(std::optional<std::vector<ServiceSlot>> slots);

  static void Restart();
  static void BreakGame() { Flags().error = true; }
  void QuitGame();
  void LoadNextScene(const std::string& nextSceneName);
  void FadeOutMusic(float seconds);
  void FadeInMusic(float seconds);
  static void UnloadUnusedAssets();

  [[nodiscard]] StageMusicSystem* AudioController() const { return audioController_; }
  [[nodiscard]] client::PlayerDisconnectedView* PlayerDisconnectedView() const { return playerDisconnectedView_; }
  [[nodiscard]] client::PlayerSwitchAccountView* PlayerSwitchAccountView() const { return playerSwitchAccountView_; }
  [[nodiscard]] client::GenericMessageView* GenericMessageView() const { return genericMessageView_; }
  [[nodiscard]] client::GenericMessageViewWithButton* GenericMessageViewWithButton() const { return genericMessageViewWithButton_; }
  [[nodiscard]] client::GenericLoadingView* GenericLoadingView() const { return genericLoadingView_; }
  [[nodiscard]] GenericSlowConnectionView* SlowConnectionView() const { return slowConnectionView_; }
  [[nodiscard]] client::MainCamera* MainCamera() const { return mainCamera_; }
  [[nodiscard]] client::Services* Registry() const { return services_.get(); }
  [[nodiscard]] client::RoutineRunner* Runner() const { return routineRunner_; }
  [[nodiscard]] client::InputService* Input() const { return inputService_; }
  [[nodiscard]] Scene* Current() const { return currentScene_; }
  [[nodiscard]] client::LoadingScene* Loading() const { return loadingScene_; }
  [[nodiscard]] SceneContext& Context() { return context_; }
  // The seed drawn at start (millisecond part of the wall clock); the engine's seeded generator takes it.
  [[nodiscard]] int RandomSeed() const { return randomSeed_; }
  // Set when the start routine has run to its end.
  [[nodiscard]] bool Started() const { return started_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // The match's sound and music requests, to the application's players.
  static void PlayMatchSound(const std::string& name, float delay);
  static void PlayMatchSoundOn(const std::string& name, engine::SceneObject* object);
  static void FadeMatchMusic(float seconds);
  static void StopMatchSoundsOf(engine::SceneObject* object);
  struct StaticFlags {
    bool quitting = false;
    bool loading = false;
    bool error = false;
    bool restarting = false;
  };
  static StaticFlags& Flags();

  engine::Routine StartRoutine();
  // The quit's analytics: the app close with the account's record and, while a match is active,
  // the quit stage.
  void ReportQuit();
  void Initialize();
  void Deinitialize();
  void AssignCurrentScene();
  engine::Routine LoadSceneRoutine(std::string sceneName);
  engine::Routine ShowLoadingSceneRoutine(bool matchLoading);
  engine::Routine HideLoadingSceneRoutine();
  void FindChildren();

  StageMusicSystem* audioController_ = nullptr;
  client::PlayerDisconnectedView* playerDisconnectedView_ = nullptr;
  client::PlayerSwitchAccountView* playerSwitchAccountView_ = nullptr;
  client::GenericMessageView* genericMessageView_ = nullptr;
  client::GenericMessageViewWithButton* genericMessageViewWithButton_ = nullptr;
  client::GenericLoadingView* genericLoadingView_ = nullptr;
  GenericSlowConnectionView* slowConnectionView_ = nullptr;
  client::MainCamera* mainCamera_ = nullptr;
  std::unique_ptr<client::Services> services_;
  client::RoutineRunner* routineRunner_ = nullptr;
  client::InputService* inputService_ = nullptr;
  Scene* currentScene_ = nullptr;
  client::LoadingScene* loadingScene_ = nullptr;
  int loadingEngineSceneHandle_ = 0;
  std::vector<engine::SceneObject*> rootObjects_;
  SceneContext context_;
  std::optional<double> focusLostAt_;
  engine::RoutineHandle loadRoutine_;
  int randomSeed_ = 0;
  bool duplicate_ = false;
  bool started_ = false;
};

}  // namespace client
