#include "client/match/InMatchComponents.h"

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/match/ClientVFX.h"
#include "client/match/DragLineFeedback.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/EntityBindings.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/LineDrawerScript.h"
#include "client/match/SelectableFeedback.h"
#include "client/match/SelectedUnitFeedbackSystem.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/QuickMenu.h"
#include "client/match/QuickMenuSystem.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterInMatchComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  if (registry.Find("ClientEvents") != nullptr) return;
  // The board's sorting layers, back to front: layers are drawn in the order of their first use.
  for (const char* layer : {"Board", "Ground", "Units", "Projectiles", "Effects"}) (void)engine::SortingLayers::NameToID(layer);
  registry.Register<ClientEvents>("ClientEvents");
  registry.Register<Entities>("Entities");
  registry.Register<CameraSystem>("CameraSystem")
      .Field("fit", &CameraSystem::fit)
      .Field("bindCameraToBounds", &CameraSystem::_bindCameraToBounds)
      .Field("defaultOrtographicSize", &CameraSystem::_defaultOrtographicSize)
      .Field("minZoomFactor", &CameraSystem::_minZoomFactor)
      .Field("maxZoomFactor", &CameraSystem::_maxZoomFactor);
  registry.Register<Entity>("Entity")
      .Field("DestroyDelay", &Entity::DestroyDelay)
      .Field("DestroyMoveDelay", &Entity::DestroyMoveDelay)
      .Field("DestroyMoveOffset", &Entity::DestroyMoveOffset)
      .Field("MapSlot", &Entity::MapSlot);
  registry.Register<HudBoundsManager>("HudBoundsManager");
  registry.Register<HudElementBounds>("HudElementBounds")
      .Field("bounds", &HudElementBounds::bounds)
      .Field("ignoreAdjustPosition", &HudElementBounds::ignoreAdjustPosition);
  registry.Register<LineDrawerScript>("LineDrawerScript")
      .Field("dotTemplate", &LineDrawerScript::dotTemplate)
      .Field("segmentLength", &LineDrawerScript::segmentLength)
      .Field("maxSegmentCount", &LineDrawerScript::maxSegmentCount);
  registry.Register<DragLineFeedback>("DragLineFeedback").Field("lineDrawer", &DragLineFeedback::lineDrawer);
  registry.Register<ClientVFX>("ClientVFX").Field("swfAnimator", &ClientVFX::swfAnimator).Field("SwfClipAsset", &ClientVFX::SwfClipAsset);
  registry.Register<SelectionFeedbackSystem>("SelectionFeedbackSystem")
      .Field("dragLineTemplate", &SelectionFeedbackSystem::dragLineTemplate)
      .Field("validPositionTemplate", &SelectionFeedbackSystem::validPositionTemplate)
      .Field("rallyPointTemplate", &SelectionFeedbackSystem::rallyPointTemplate)
      .Field("invalidPositionTemplate", &SelectionFeedbackSystem::invalidPositionTemplate);
  registry.Register<SelectableFeedback>("SelectableFeedback")
      .Field("playerSelectorAnimation", &SelectableFeedback::playerSelectorAnimation)
      .Field("opponentSelectorAnimation", &SelectableFeedback::opponentSelectorAnimation)
      .Field("towerSelectorAnimation", &SelectableFeedback::towerSelectorAnimation)
      .Field("towerOffsetCorrectionY", &SelectableFeedback::towerOffsetCorrectionY);
  registry.Register<SelectedUnitFeedbackSystem>("SelectedUnitFeedbackSystem")
      .Field("selectorTemplate", &SelectedUnitFeedbackSystem::selectorTemplate);
  registry.Register<SelectionManager>("SelectionManager");
  registry.Register<GameplayInputSystem>("GameplayInputSystem");
  registry.Register<QuickMenuSystem>("QuickMenuSystem")
      .Field("quickMenuTemplate", &QuickMenuSystem::quickMenuTemplate)
      .Field("buyHolderIcon", &QuickMenuSystem::buyHolderIcon);
  registry.Register<QuickMenu>("QuickMenu")
      .Field("container", &QuickMenu::container)
      .Field("animator", &QuickMenu::animator)
      .Field("animatorEventsDelegate", &QuickMenu::animatorEventsDelegate)
      .Field("canvas", &QuickMenu::canvas)
      .Field("screenSpace", &QuickMenu::screenSpace)
      .Field("customSfxOnPress", &QuickMenu::customSfxOnPress);
  registry.Register<QuickMenuAction>("QuickMenuAction")
      .Field("actionType", &QuickMenuAction::actionType)
      .Field("button", &QuickMenuAction::button)
      .Field("icon", &QuickMenuAction::icon)
      .Field("lockIcon", &QuickMenuAction::lockIcon)
      .Field("costPanel", &QuickMenuAction::costPanel)
      .Field("costText", &QuickMenuAction::costText)
      .Field("costBg", &QuickMenuAction::costBg)
      .Field("boughtImage", &QuickMenuAction::boughtImage)
      .Field("confirmationIcon", &QuickMenuAction::confirmationIcon);
  registry.Register<QuickMenuAnimatorEventsDelegate>("QuickMenuAnimatorEventsDelegate");
  registry.Register<QuickMenuBoundsProvider>("QuickMenuBoundsProvider").Field("bounds", &QuickMenuBoundsProvider::bounds);
  RegisterViewComponents();
  RegisterShaderComponents();
  // The board is shown from player 0's side until a match sets the local player.
  MatchLocalPlayer::InstallLocalPlayer([] { return Entities::LocalPlayer < 0 ? 0 : Entities::LocalPlayer; });
}

}  // namespace client
