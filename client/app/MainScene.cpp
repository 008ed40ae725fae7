#include "client/app/MainScene.h"

#include "client/app/Constants.h"
#include "client/app/Game.h"
#include "client/app/StandIns.h"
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

void MainScene::OnActivate() { engine::Engine::Get().Routines().Start(this, ActivateRoutine()); }

engine::Routine MainScene::ActivateRoutine() {
  co_await engine::NextFrame{};
  SetState(EState::Active);
}

}  // namespace client
