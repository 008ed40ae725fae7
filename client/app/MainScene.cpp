/*
 * Runs the main menu scene's activation: the version and maintenance checks first, then a routine
 * that marks the scene active a frame later and announces the menu. While the scene is active it
 * also listens for a ready remote configuration and repeats the checks each time. Post-processing
 * is switched only where the build allows it, and starts off in either case.
 */
#include "client/app/MainScene.h"

#include "client/app/Constants.h"
#include "client/app/Game.h"
#include "client/app/NotificationManager.h"
#include "client/app/RemoteConfig.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/app/VersionUtils.h"
#include "client/metagame/MetagameEvents.h"
#include "client/session/StagesManager.h"
#include "platform/engine/Engine.h"

namespace client {

bool& MainScene::PostProcessAllowed() {
  static bool allowed = Constants::ENABLE_POST_PROCESS_AND_HDR;
  return allowed;
}

void MainScene::TurnOnPP() {
  if (PostProcessAllowed() && postProcessVolume) postProcessVolume->SetActive(true);
}

void MainScene::TurnOffPP() {
  if (PostProcessAllowed() && postProcessVolume) postProcessVolume->SetActive(false);
}

void MainScene::OnPreInitialize() {
  if (!PostProcessAllowed() && postProcessVolume) postProcessVolume->SetActive(false);
}

void MainScene::OnInitialize() {
  if (PostProcessAllowed()) TurnOffPP();
}

engine::Routine MainScene::LoadData() { co_return; }

void MainScene::OnRemoteConfigReady() {
  // The maintenance check runs only when the version check returns true.
  if (VersionUtils::CheckGameVersion()) VersionUtils::CheckMaintenanceMode();
}

void MainScene::OnActivate() {
  OnRemoteConfigReady();
  Services* services = Game::Services();
  // The flag keeps a second activation without a deactivation between from connecting the handler
  // twice, which would repeat the checks for one signal.
  if (services != nullptr && services->RemoteConfig != nullptr && !subscribed_) {
    services->RemoteConfig->EventConfigReady.Connect(Signal<>::Bind(this, &MainScene::OnRemoteConfigReady));
    subscribed_ = true;
  }
  engine::Engine::Get().Routines().Start(this, ActivateRoutine());
}

void MainScene::OnDeactivate() {
  SetState(EState::Finished);
  Services* services = Game::Services();
  if (subscribed_ && services != nullptr && services->RemoteConfig != nullptr) {
    services->RemoteConfig->EventConfigReady.Disconnect(Signal<>::Bind(this, &MainScene::OnRemoteConfigReady));
  }
  // Cleared even when the services are already gone, so the next activation can connect again.
  subscribed_ = false;
}

engine::Routine MainScene::ActivateRoutine() {
  co_await engine::NextFrame{};
  SetState(EState::Active);
  Services* services = Game::Services();
  // Authorization is requested only once the training arena is completed; the menu event below is
  // emitted regardless.
  if (services != nullptr && services->StagesManager != nullptr && services->NotificationManager != nullptr &&
      services->StagesManager->IsTrainingArenaCompleted()) {
    services->NotificationManager->RequestAuthorization();
  }
  metagame::MetagameEvents::Instance()->EventMainMenuActivated.Emit();
}

}  // namespace client
