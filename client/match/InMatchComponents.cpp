#include "client/match/InMatchComponents.h"

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/match/ClientVFX.h"
#include "client/match/DragLineFeedback.h"
#include "client/match/EmotesManager.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/EntityBindings.h"
#include "client/match/FlashEffects.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/LineDrawerScript.h"
#include "client/match/MercenarySpells.h"
#include "client/match/SelectableFeedback.h"
#include "client/match/SelectedUnitFeedbackSystem.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/UICard.h"
#include "client/match/UICardManager.h"
#include "client/match/UIEmote.h"
#include "client/match/UIEmotesView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/Fades.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Particles.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace client {

namespace {

// The power card's fields, which the mercenary power button has too.
template <typename T>
engine::TypeBuilder<T> CardFields(engine::TypeBuilder<T> card) {
  card.Field("icon", &T::icon)
      .Field("iconFlash", &T::iconFlash)
      .Field("cooldownFill", &T::cooldownFill)
      .Field("cooldownFillAnimator", &T::cooldownFillAnimator)
      .Field("cooldownParticleFast", &T::cooldownParticleFast)
      .Field("cooldownParticleSlow", &T::cooldownParticleSlow)
      .Field("frame", &T::frame)
      .Field("selected", &T::selected)
      .Field("disabledColor", &T::disabledColor)
      .Field("SfxName", &T::SfxName)
      .Field("iconGrayscaleAndLock", &T::iconGrayscaleAndLock)
      .Field("dragViewPrefab", &T::dragViewPrefab);
  return card;
}

}  // namespace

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
  registry.Register<EmotesManager>("EmotesManager");
  registry.Register<UIEmote>("UIEmote")
      .Field("button", &UIEmote::button)
      .Field("animator", &UIEmote::animator)
      .Field("animatorEvents", &UIEmote::animatorEvents)
      .Field("swfClip", &UIEmote::swfClip)
      .Field("swfClipController", &UIEmote::swfClipController)
      .Field("disabledIcon", &UIEmote::disabledIcon)
      .Field("SfxName", &UIEmote::SfxName);
  registry.Register<UITauntMessage>("UITauntMessage")
      .Field("button", &UITauntMessage::button)
      .Field("animator", &UITauntMessage::animator)
      .Field("animatorEvents", &UITauntMessage::animatorEvents)
      .Field("background", &UITauntMessage::background)
      .Field("tauntText", &UITauntMessage::tauntText)
      .Field("SfxName", &UITauntMessage::SfxName)
      .Field("availableColor", &UITauntMessage::availableColor)
      .Field("disabledColor", &UITauntMessage::disabledColor);
  registry.Register<UIEmotesView>("UIEmotesView")
      .Field("state", &UIEmotesView::state)
      .Field("animator", &UIEmotesView::animator)
      .Field("canvas", &UIEmotesView::canvas)
      .Field("selectionPanel", &UIEmotesView::selectionPanel)
      .Field("cooldownTime", &UIEmotesView::cooldownTime)
      .Field("toggleMutedSystemButton", &UIEmotesView::toggleMutedSystemButton)
      .Field("toggleMuteSystemImage", &UIEmotesView::toggleMuteSystemImage)
      .Field("muteSystemSprite", &UIEmotesView::muteSystemSprite)
      .Field("enableSystemSprite", &UIEmotesView::enableSystemSprite)
      .Field("opponentHeroPosition", &UIEmotesView::opponentHeroPosition)
      .Field("ownEmote", &UIEmotesView::ownEmote)
      .Field("ownTaunt", &UIEmotesView::ownTaunt)
      .Field("opponentEmote", &UIEmotesView::opponentEmote)
      .Field("opponentTaunt", &UIEmotesView::opponentTaunt)
      .Field("_emotes", &UIEmotesView::_emotes);
  RegisterViewComponents();
  RegisterShaderComponents();
  // Flash effects and the power card hand.
  registry.Register<FlashEffect>("FlashEffect")
      .Field("flashImage", &FlashEffect::flashImage)
      .Field("defaultFlashTime", &FlashEffect::defaultFlashTime)
      .Field("defaultFlashEase", &FlashEffect::defaultFlashEase)
      .Field("extendedFlashTime", &FlashEffect::extendedFlashTime)
      .Field("maxAlpha", &FlashEffect::maxAlpha)
      .Field("extendedFlashEase", &FlashEffect::extendedFlashEase);
  registry.Register<ImageFlashEffect>("ImageFlashEffect")
      .Field("flashMaterial", &ImageFlashEffect::flashMaterial)
      .Field("flashContainer", &ImageFlashEffect::flashContainer)
      .Field("defaultFlashTime", &ImageFlashEffect::defaultFlashTime)
      .Field("defaultFlashEase", &ImageFlashEffect::defaultFlashEase);
  registry.Register<SpriteRendererFlashEffect>("SpriteRendererFlashEffect")
      .Field("spriteRenderer", &SpriteRendererFlashEffect::spriteRenderer)
      .Field("defaultFlashTime", &SpriteRendererFlashEffect::defaultFlashTime)
      .Field("defaultFlashEase", &SpriteRendererFlashEffect::defaultFlashEase)
      .Field("extendedFlashTime", &SpriteRendererFlashEffect::extendedFlashTime)
      .Field("extendedFlashEase", &SpriteRendererFlashEffect::extendedFlashEase)
      .Field("maxAlpha", &SpriteRendererFlashEffect::maxAlpha);
  registry.Register<LoopedFlashEffect>("LoopedFlashEffect")
      .Field("spriteRenderer", &LoopedFlashEffect::spriteRenderer)
      .Field("defaultFlashTime", &LoopedFlashEffect::defaultFlashTime)
      .Field("defaultFlashEase", &LoopedFlashEffect::defaultFlashEase)
      .Field("extendedFlashTime", &LoopedFlashEffect::extendedFlashTime)
      .Field("maxAlpha", &LoopedFlashEffect::maxAlpha)
      .Field("extendedFlashEase", &LoopedFlashEffect::extendedFlashEase);
  registry.Register<PowerDragView>("PowerDragView").Field("image", &PowerDragView::image).Field("rangeFeedback", &PowerDragView::rangeFeedback);
  CardFields(registry.Register<UICard>("UICard"));
  registry.Register<UICardManager>("UICardManager").Field("cardPrefab", &UICardManager::cardPrefab).Field("dragCard", &UICardManager::dragCard);
  registry.Register<Hollowfen::CardManager>("CardManager");
  CardFields(registry.Register<MercenaryButtonSpell>("MercenaryButtonSpell"))
      .Field("costText", &MercenaryButtonSpell::costText)
      .Field("Button", &MercenaryButtonSpell::Button)
      .Field("door", &MercenaryButtonSpell::door)
      .Field("costContainer", &MercenaryButtonSpell::costContainer);
  registry.Register<MercenariesUISpellsManager>("MercenariesUISpellsManager")
      .Field("state", &MercenariesUISpellsManager::state)
      .Field("mercenariesSpellsCanvasGroup", &MercenariesUISpellsManager::mercenariesSpellsCanvasGroup)
      .Field("mercenaryButtonSpellPrefab", &MercenariesUISpellsManager::mercenaryButtonSpellPrefab)
      .Field("spellsParent", &MercenariesUISpellsManager::spellsParent)
      .Field("_mercenaryButtonSpells", &MercenariesUISpellsManager::_mercenaryButtonSpells)
      .Field("worldPosition", &MercenariesUISpellsManager::worldPosition);
  // The board is shown from player 0's side until a match sets the local player.
  MatchLocalPlayer::InstallLocalPlayer([] { return Entities::LocalPlayer < 0 ? 0 : Entities::LocalPlayer; });
}

}  // namespace client
