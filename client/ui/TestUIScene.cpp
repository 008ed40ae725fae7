/*
 * Runs the scene's activation one frame after OnActivate: it marks the scene active, then calls
 * the optional hooks and announces the main menu in a fixed order.
 */
#include "client/ui/TestUIScene.h"

#include "client/shell/ActionExtensions.h"
#include "client/shell/MetagameEvents.h"
#include "platform/engine/Engine.h"

namespace client {

// Nothing has to be loaded, so the routine ends at once.
engine::Routine TestUIScene::LoadData() { co_return; }

void TestUIScene::OnActivate() { engine::Engine::Get().Routines().Start(this, ActivateRoutine()); }

engine::Routine TestUIScene::ActivateRoutine() {
  co_await engine::NextFrame{};
  SetState(EState::Active);
  engine::Engine::Get().GetDevice().targetFrameRate = 0;
  // An unset isTrainingArenaCompleted counts as not completed, and no authorization is requested.
  if (isTrainingArenaCompleted && isTrainingArenaCompleted()) Global::ActionExtensions::SafeInvoke(requestNotificationAuthorization);
  // A failing handler is logged and the activation goes on.
  Services::ActionExtensions::SafeInvoke([] {
    if (MetagameEvents* hub = MetagameEvents::Instance()) hub->EventMainMenuActivated.Emit();
  });
  Global::ActionExtensions::SafeInvoke(openTrophyRoad);
}

}  // namespace client
