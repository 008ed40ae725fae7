/*
 * Splits start-up over two engine callbacks: quality settings are applied directly in Awake, and
 * the work that takes time runs as a routine begun in Start.
 */
#include "client/app/BootstrapScene.h"

#include "client/app/PerformanceUtils.h"
#include "client/localization/Localization.h"
#include "platform/engine/Engine.h"

namespace client {

std::function<engine::Routine()>& BootstrapScene::UpdateCatalogs() {
  static std::function<engine::Routine()> update;
  return update;
}

void BootstrapScene::Awake() { PerformanceUtils::ApplyQualitySettings(); }

void BootstrapScene::Start() { engine::Engine::Get().Routines().Start(this, StartRoutine()); }

engine::Routine BootstrapScene::StartRoutine() {
  co_await Localization::Init(false);
  // Comes before the scene load because the update may be what registers the next scene, as
  // RunClient's does for downloaded ones.
  if (UpdateCatalogs()) co_await UpdateCatalogs()();
  // Not awaited: the single load replaces this scene.
  engine::Engine::Get().Scenes().LoadSceneAsync(nextScene, engine::LoadSceneMode::Single);
  opened_ = true;
}

}  // namespace client
