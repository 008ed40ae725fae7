/*
 * Ties the match scene's component types to the names and keys under which scene documents store
 * them, so that a document can place these components and fill their members. One function does
 * the work: it takes the global registry, returns if an earlier run has filled it, and then
 * registers type after type, chaining a key and a member pointer for each stored value. Small
 * templates cover groups of fields that several types share, and values that need converting go
 * through a pair of functions, one reading JSON and one writing it. The same run sets up the
 * board's sorting layers and the local-player hook.
 */
#include "client/match/InMatchComponents.h"

#include <string>

#include "client/match/CinematicMatchEnded.h"
#include "client/match/DamageFeedback.h"
#include "client/match/HealthBars.h"
#include "client/match/IngameSystems.h"
#include "client/match/VersusView.h"
#include "client/match/VictoryDefeatView.h"
#include "client/localization/LocalizedText.h"
#include "client/match/BanditTents.h"
#include "client/match/BuyOrUpgradeFeedback.h"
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
#include "client/match/GameHudView.h"
#include "client/match/GameMessageView.h"
#include "client/match/HudElements.h"
#include "client/match/ScreenFitting.h"
#include "client/shell/FPSCounter.h"
#include "client/match/IngameInfo.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/LineDrawerScript.h"
#include "client/match/MercenarySpells.h"
#include "client/match/OnslaughtAlerts.h"
#include "client/match/WavePortals.h"
#include "client/match/QuickMenu.h"
#include "client/match/QuickMenuSystem.h"
#include "client/match/RangeFeedback.h"
#include "client/match/SelectableFeedback.h"
#include "client/match/SelectedUnitFeedbackSystem.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/TowerPreviewSystem.h"
#include "client/match/UICard.h"
#include "client/match/UICardManager.h"
#include "client/match/UIEmote.h"
#include "client/match/UIEmotesView.h"
#include "client/match/UIWaveModifierSelectedView.h"
#include "client/match/WaveModifierPicker.h"
#include "client/match/SfxSystem.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/Fades.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Particles.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace client {

namespace {

// A fixed-point scene value written as a number of seconds or world units.
template <typename T>
void FixedPointField(engine::TypeBuilder<T>& builder, const std::string& name, lockstep::FixedPoint T::*member) {
  // The member pointer is copied into both lambdas. They run when a document is read or written,
  // after this call has returned, so capturing it by reference would leave them with a dangling
  // one.
  builder.Custom(
      name, member,
      [member](T& component, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
        // Whole numbers pass as well, so 2 and 2.0 both read as two. A string such as "2" or a
        // null is refused before the member is touched, and the message begins with the place in
        // the document.
        if (!j.is_number()) throw engine::DocumentError(where + ": expected a number");
        // The number passes through a float on its way to fixed point and is no more exact than
        // that: 0.5 arrives exactly, whereas 0.1 arrives as the nearest float.
        component.*member = lockstep::FixedPoint::FromFloat(j.get<float>());
      },
      [member](const T& component, const engine::DocumentWriter&, const std::string&) {
        // Writes an ordinary number in the unit the reader takes, not the raw fixed-point
        // representation, so that the function above can read back what this one wrote.
        return engine::Json((component.*member).ToFloat());
      });
}

// A flash's timings, shared by the flashes but the image copy.
template <typename T>
auto RegisterTimedFlash(engine::ComponentRegistry& registry, const std::string& name) {
  // T needs all five members under exactly these names, or the instantiation does not compile; no
  // common base class is asked for. The builder is returned so that the caller can add the field
  // that differs between the flashes, the image or the sprite renderer.
  return registry.Register<T>(name)
      .Field("defaultFlashTime", &T::defaultFlashTime)
      .Field("defaultFlashEase", &T::defaultFlashEase)
      .Field("extendedFlashTime", &T::extendedFlashTime)
      .Field("maxAlpha", &T::maxAlpha)
      .Field("extendedFlashEase", &T::extendedFlashEase);
}

// The power card's fields, which the mercenary power button has too.
template <typename T>
engine::TypeBuilder<T> CardFields(engine::TypeBuilder<T> card) {
  // The chain's own result is dropped and card is returned, so the Field calls count through their
  // effect on the builder or on the entry behind it. A key added here reaches both the power card
  // and the mercenary button, and both types must then have the member.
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
  // Handing the builder back lets the mercenary button chain its own fields after the shared ones.
  return card;
}

}  // namespace

// A document can name a component only once it is registered, so this has to run before the first
// match scene is read. In each call the string is the stored name and the pointer beside it is the
// member. Renaming a member therefore leaves documents alone, whereas changing a string cuts off
// the documents that hold the old one.
void RegisterInMatchComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  // One name stands for the whole set: if ClientEvents is known, an earlier call has done
  // everything below, including the sorting layers and the local-player hook, and this call
  // changes nothing. Registering ClientEvents anywhere else beforehand would make this function
  // skip all the rest.
  if (registry.Find("ClientEvents") != nullptr) return;
  // The board's sorting layers, back to front: layers are drawn in the order of their first use.
  for (const char* layer : {"Board", "Ground", "Units", "Projectiles", "Effects"}) (void)engine::SortingLayers::NameToID(layer);
  // This is the name the check above looks for, so it has to stay in this function. No fields are
  // chained, which means that a document can place the component but sets no member of it; the
  // same holds for the other bare registrations below.
  registry.Register<ClientEvents>("ClientEvents");
  registry.Register<Entities>("Entities");
  // The four settings after fit live in members with a leading underscore, while their keys have
  // none. Keys are matched as text, so each has to be written in documents exactly as it stands
  // here, defaultOrtographicSize included.
  registry.Register<CameraSystem>("CameraSystem")
      .Field("fit", &CameraSystem::fit)
      .Field("bindCameraToBounds", &CameraSystem::_bindCameraToBounds)
      .Field("defaultOrtographicSize", &CameraSystem::_defaultOrtographicSize)
      .Field("minZoomFactor", &CameraSystem::_minZoomFactor)
      .Field("maxZoomFactor", &CameraSystem::_maxZoomFactor);
  // These keys begin with capitals, as their members do. There is no single style for the whole
  // set, so the spelling of a key has to be taken from its registration and not guessed from the
  // neighbouring types.
  registry.Register<Entity>("Entity")
      .Field("DestroyDelay", &Entity::DestroyDelay)
      .Field("DestroyMoveDelay", &Entity::DestroyMoveDelay)
      .Field("DestroyMoveOffset", &Entity::DestroyMoveOffset)
      .Field("MapSlot", &Entity::MapSlot);
  // The manager's list of elements is not a field. Elements register themselves while they are
  // enabled, and the list holds plain pointers, which would mean nothing in a document.
  registry.Register<HudBoundsManager>("HudBoundsManager");
  // Only the rectangles and the flag are stored. The component's references to its canvas and to
  // the bounds manager have no keys, so a document cannot set them and they must be found at run
  // time.
  registry.Register<HudElementBounds>("HudElementBounds")
      .Field("bounds", &HudElementBounds::bounds)
      .Field("ignoreAdjustPosition", &HudElementBounds::ignoreAdjustPosition);
  registry.Register<LineDrawerScript>("LineDrawerScript")
      .Field("dotTemplate", &LineDrawerScript::dotTemplate)
      .Field("segmentLength", &LineDrawerScript::segmentLength)
      .Field("maxSegmentCount", &LineDrawerScript::maxSegmentCount);
  registry.Register<DragLineFeedback>("DragLineFeedback").Field("lineDrawer", &DragLineFeedback::lineDrawer);
  registry.Register<ClientVFX>("ClientVFX").Field("swfAnimator", &ClientVFX::swfAnimator).Field("SwfClipAsset", &ClientVFX::SwfClipAsset);
  // Each of the four markers has a template key of its own, so one can be replaced in the scene
  // without touching the other three.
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
  // Range rings, the tower preview and the buy and upgrade markers.
  registry.Register<RangeFeedbackWithSprites>("RangeFeedbackWithSprites")
      .Field("image", &RangeFeedbackWithSprites::image)
      .Field("materialByColor", &RangeFeedbackWithSprites::materialByColor);
  // The pool size is stored beside the template, so both can be changed in the scene without a new
  // build. The same pairing returns below for the buy and upgrade markers, the bars, the hit pops,
  // the damage feedback and the tents' smoke.
  registry.Register<RangeFeedbackSystem>("RangeFeedbackSystem")
      .Field("rangeTemplate", &RangeFeedbackSystem::rangeTemplate)
      .Field("feedbackPoolSize", &RangeFeedbackSystem::feedbackPoolSize);
  registry.Register<TowerPreviewSystem>("TowerPreviewSystem")
      .Field("previewTemplate", &TowerPreviewSystem::previewTemplate)
      .Field("previewAlpha", &TowerPreviewSystem::previewAlpha);
  // The key _Animator keeps the underscore and the capital of its member, unlike the camera's
  // settings, whose keys drop the underscore. Bringing the two forms into line would mean changing
  // the documents along with the code.
  registry.Register<BuyOrUpgradeFeedback>("BuyOrUpgradeFeedback")
      .Field("_Animator", &BuyOrUpgradeFeedback::_Animator)
      .Field("image", &BuyOrUpgradeFeedback::image);
  registry.Register<BuyOrUpgradeFeedbackSystem>("BuyOrUpgradeFeedbackSystem")
      .Field("feedbackTemplate", &BuyOrUpgradeFeedbackSystem::feedbackTemplate)
      .Field("feedbackPoolSize", &BuyOrUpgradeFeedbackSystem::feedbackPoolSize)
      .Field("shaderFeedback", &BuyOrUpgradeFeedbackSystem::shaderFeedback);
  registry.Register<EmotesManager>("EmotesManager");
  // The emote and the taunt message have the keys button, animator, animatorEvents and SfxName in
  // common, but each type lists them itself. A key meant for both has to be added in both places.
  registry.Register<UIEmote>("UIEmote")
      .Field("button", &UIEmote::button)
      .Field("animator", &UIEmote::animator)
      .Field("animatorEvents", &UIEmote::animatorEvents)
      .Field("swfClip", &UIEmote::swfClip)
      .Field("swfClipController", &UIEmote::swfClipController)
      .Field("disabledIcon", &UIEmote::disabledIcon)
      .Field("SfxName", &UIEmote::SfxName);
  // Where the emote stores a clip, its controller and a disabled icon, the taunt stores a
  // background, a text and two colours, one for the available and one for the disabled look.
  registry.Register<UITauntMessage>("UITauntMessage")
      .Field("button", &UITauntMessage::button)
      .Field("animator", &UITauntMessage::animator)
      .Field("animatorEvents", &UITauntMessage::animatorEvents)
      .Field("background", &UITauntMessage::background)
      .Field("tauntText", &UITauntMessage::tauntText)
      .Field("SfxName", &UITauntMessage::SfxName)
      .Field("availableColor", &UITauntMessage::availableColor)
      .Field("disabledColor", &UITauntMessage::disabledColor);
  // The player's own side and the opponent's side each have an emote key and a taunt key, so a
  // document has four separate references to fill. The list _emotes is the only key of this view
  // that keeps an underscore.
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
  // The quick menu is registered in pieces: the system that holds the template, the menu, its
  // actions, the animator's event delegate and the bounds provider. Each is a component of its
  // own, so a menu template needs every piece it uses placed in the document.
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
  // The kind of action is stored as data next to the button's graphics, so another button of an
  // existing kind can be added in the document without a change here.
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
  // Nothing is stored for the delegate, yet it has to be registered: without the name a document
  // could not place it on an object.
  registry.Register<QuickMenuAnimatorEventsDelegate>("QuickMenuAnimatorEventsDelegate");
  registry.Register<QuickMenuBoundsProvider>("QuickMenuBoundsProvider").Field("bounds", &QuickMenuBoundsProvider::bounds);
  // Both calls stand below the early return, so they are reached once, like the registrations
  // around them. Names are what the registry looks components up by, so a component added in
  // either function must not take a name used here.
  RegisterViewComponents();
  RegisterShaderComponents();
  // Flash effects and the power card hand.
  RegisterTimedFlash<FlashEffect>(registry, "FlashEffect").Field("flashImage", &FlashEffect::flashImage);
  // Written out in full because the shared helper would also add extendedFlashTime, maxAlpha and
  // extendedFlashEase, which this type does not offer to documents. It adds a material and a
  // container of its own.
  registry.Register<ImageFlashEffect>("ImageFlashEffect")
      .Field("flashMaterial", &ImageFlashEffect::flashMaterial)
      .Field("flashContainer", &ImageFlashEffect::flashContainer)
      .Field("defaultFlashTime", &ImageFlashEffect::defaultFlashTime)
      .Field("defaultFlashEase", &ImageFlashEffect::defaultFlashEase);
  // The helper puts in the five timings and hands back the builder, and the chained call adds the
  // sixth key. The looped flash uses the same key, spriteRenderer, for a member of its own type.
  RegisterTimedFlash<SpriteRendererFlashEffect>(registry, "SpriteRendererFlashEffect")
      .Field("spriteRenderer", &SpriteRendererFlashEffect::spriteRenderer);
  RegisterTimedFlash<LoopedFlashEffect>(registry, "LoopedFlashEffect").Field("spriteRenderer", &LoopedFlashEffect::spriteRenderer);
  registry.Register<PowerDragView>("PowerDragView").Field("image", &PowerDragView::image).Field("rangeFeedback", &PowerDragView::rangeFeedback);
  // The power card has nothing beyond the shared fields, so the returned builder is dropped.
  CardFields(registry.Register<UICard>("UICard"));
  registry.Register<UICardManager>("UICardManager").Field("cardPrefab", &UICardManager::cardPrefab).Field("dragCard", &UICardManager::dragCard)
      .Field("mercenariesUISpellsManager", &UICardManager::mercenariesUISpellsManager);
  // The namespace is not part of the stored name, since a document holds just this string.
  // DailyMissionsSystem, WaveModifierSystem and SfxSystem are registered in the same way, so a
  // class of the same name from another namespace would need a different string.
  registry.Register<Hollowfen::CardManager>("CardManager");
  // The inner call opens the entry, CardFields adds the twelve shared keys, and the four below go
  // onto the same entry. Button is written with a capital here, while most other views use button.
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
      .Field("worldPosition", &MercenariesUISpellsManager::worldPosition)
      .Field("openSpellsButton", &MercenariesUISpellsManager::openSpellsButton);
  // The match's start and end: the versus intro, the end cinematic, the result screen and the
  // host of the scene-driven systems with the mission counters.
  registry.Register<VersusView>("VersusView").Field("animator", &VersusView::animator).Field("stageName", &VersusView::stageName);
  registry.Register<CinematicMatchEnded>("CinematicMatchEnded").Field("endTime", &CinematicMatchEnded::endTime);
  registry.Register<IngameSystems>("IngameSystems");
  registry.Register<Ingame::DailyMissionsSystem>("DailyMissionsSystem");
  registry.Register<TowerHolderCreateEditorCopySystem>("TowerHolderCreateEditorCopySystem");
  // The keys title and titleKey fill different members, as do description and descriptionKey, so a
  // slot has to be given all four. The last key, showAnimation, leaves out the underscore of its
  // member.
  registry.Register<VictoryDefeatPrizeSlot>("VictoryDefeatPrizeSlot")
      .Field("icon", &VictoryDefeatPrizeSlot::icon)
      .Field("title", &VictoryDefeatPrizeSlot::title)
      .Field("description", &VictoryDefeatPrizeSlot::description)
      .Field("animator", &VictoryDefeatPrizeSlot::animator)
      .Field("animation", &VictoryDefeatPrizeSlot::animation)
      .Field("titleKey", &VictoryDefeatPrizeSlot::titleKey)
      .Field("descriptionKey", &VictoryDefeatPrizeSlot::descriptionKey)
      .Field("showAnimation", &VictoryDefeatPrizeSlot::_showAnimation);
  registry.Register<VictoryDefeatPlayerView>("VictoryDefeatPlayerView")
      .Field("playerName", &VictoryDefeatPlayerView::playerName)
      .Field("playerPortrait", &VictoryDefeatPlayerView::playerPortrait)
      .Field("heartFills", &VictoryDefeatPlayerView::heartFills);
  using Sfx = VictoryDefeatView::Sfx;
  // Makes a reader for whichever sound member it is given, so the victory and the defeat sound
  // share one piece of code. The inner lambda copies the member pointer because it is used after
  // this function has ended.
  const auto readSfx = [](Sfx VictoryDefeatView::*member) {
    return [member](VictoryDefeatView& view, const engine::Json& j, engine::ReferenceResolver&, const std::string&) {
      // Either key may be left out: a missing name becomes an empty string and a missing delay 0.
      // So {"delay": 0.5} gives an unnamed sound with a delay of 0.5, and nothing of the member's
      // earlier value is kept.
      view.*member = Sfx{j.value("name", std::string()), j.value("delay", 0.0f)};
    };
  };
  // The counterpart of readSfx, built in the same way. The two have to agree on the keys name and
  // delay, or a value written by one would come back from the other as the default.
  const auto writeSfx = [](Sfx VictoryDefeatView::*member) {
    return [member](const VictoryDefeatView& view, const engine::DocumentWriter&, const std::string&) {
      // Both keys are written even when they hold the defaults, so an unset sound appears as an
      // empty name with a delay of 0.
      return engine::Json{{"name", (view.*member).name}, {"delay", (view.*member).delay}};
    };
  };
  // The two sounds go through Custom because each is a pair of values. The member is named three
  // times in each of those calls, and all three must match, or one sound would be read and the
  // other written. The background positions 0 to 4 have a key each instead of a list, so a sixth
  // would need a new member and a new key. Members with a leading underscore, such as
  // _trophyAmount, have keys without it.
  registry.Register<VictoryDefeatView>("VictoryDefeatView")
      .Field("canvasGroup", &VictoryDefeatView::canvasGroup)
      .Field("blackGradientCanvasGroup", &VictoryDefeatView::blackGradientCanvasGroup)
      .Field("animator", &VictoryDefeatView::animator)
      .Field("trophiesAnimator", &VictoryDefeatView::trophiesAnimator)
      .Field("buttonExit", &VictoryDefeatView::buttonExit)
      .Field("buttonText", &VictoryDefeatView::buttonText)
      .Field("victoryObjects", &VictoryDefeatView::victoryObjects)
      .Field("defeatObjects", &VictoryDefeatView::defeatObjects)
      .Field("drawObjects", &VictoryDefeatView::drawObjects)
      .Field("player", &VictoryDefeatView::player)
      .Field("opponent", &VictoryDefeatView::opponent)
      .Field("fakePlayerPortrait", &VictoryDefeatView::fakePlayerPortrait)
      .Field("fakeOpponentPortrait", &VictoryDefeatView::fakeOpponentPortrait)
      .Custom("sfxVictory", &VictoryDefeatView::sfxVictory, readSfx(&VictoryDefeatView::sfxVictory), writeSfx(&VictoryDefeatView::sfxVictory))
      .Custom("sfxDefeat", &VictoryDefeatView::sfxDefeat, readSfx(&VictoryDefeatView::sfxDefeat), writeSfx(&VictoryDefeatView::sfxDefeat))
      .Field("reward", &VictoryDefeatView::reward)
      .Field("textExplosionAnimation", &VictoryDefeatView::_textExplosionAnimation)
      .Field("middleAnimation", &VictoryDefeatView::_middleAnimation)
      .Field("background", &VictoryDefeatView::background)
      .Field("background0SlotPos", &VictoryDefeatView::background0SlotPos)
      .Field("background1SlotPos", &VictoryDefeatView::background1SlotPos)
      .Field("background2SlotPos", &VictoryDefeatView::background2SlotPos)
      .Field("background3SlotPos", &VictoryDefeatView::background3SlotPos)
      .Field("background4SlotPos", &VictoryDefeatView::background4SlotPos)
      .Field("customAnimatorEventEnterButton", &VictoryDefeatView::customAnimatorEventEnterButton)
      .Field("survivorSlot", &VictoryDefeatView::survivorSlot)
      .Field("unbreakableSlot", &VictoryDefeatView::unbreakableSlot)
      .Field("conquerorSlot", &VictoryDefeatView::conquerorSlot)
      .Field("blitzSlot", &VictoryDefeatView::blitzSlot)
      .Field("slayerSlot", &VictoryDefeatView::slayerSlot)
      .Field("challengerSlot", &VictoryDefeatView::challengerSlot)
      .Field("completeTutorialSlot", &VictoryDefeatView::_completeTutorialSlot)
      .Field("trophyAmount", &VictoryDefeatView::_trophyAmount)
      .Field("trophyParent", &VictoryDefeatView::_trophyParent)
      .Field("medalsAmount", &VictoryDefeatView::_medalsAmount)
      .Field("medalsParent", &VictoryDefeatView::_medalsParent)
      .Field("scrollsAmount", &VictoryDefeatView::_scrollsAmount)
      .Field("scrollsParent", &VictoryDefeatView::_scrollsParent)
      .Field("goldAmount", &VictoryDefeatView::_goldAmount)
      .Field("rewardsParent", &VictoryDefeatView::_rewardsParent);
  // The HUD's health bar and button doors.
  registry.Register<HealthBarHudView>("HealthBarHudView")
      .Field("healthFill", &HealthBarHudView::healthFill)
      .Field("healthText", &HealthBarHudView::healthText);
  // Only the animator is stored. Whether the doors start closed has no key: Awake takes it from
  // the object's active flag, so a document chooses the starting state by placing the object
  // active or inactive.
  registry.Register<DoorsHud>("DoorsHud").Field("animator", &DoorsHud::animator);
  // The HUD view with its lives, hero portrait and feedbacks, the message view and the screen fitting.
  registry.Register<BasicFillbar>("BasicFillbar")
      .Field("fillImage", &BasicFillbar::fillImage)
      .Field("_fillDuration", &BasicFillbar::_fillDuration)
      .Field("_animator", &BasicFillbar::_animator);
  // The events of the message and those of its text have separate keys, messageEvents and
  // messageTextEvents, and so do the message's animator and the waiting animator. Filling one of a
  // pair leaves the other as it was.
  registry.Register<GameMessageView>("GameMessageView")
      .Field("messageText", &GameMessageView::messageText)
      .Field("defaultFontSize", &GameMessageView::defaultFontSize)
      .Field("anim", &GameMessageView::anim)
      .Field("automaticAnimation", &GameMessageView::automaticAnimation)
      .Field("onlyShowAnimation", &GameMessageView::onlyShowAnimation)
      .Field("textLongShowAnimation", &GameMessageView::textLongShowAnimation)
      .Field("messageAnimator", &GameMessageView::messageAnimator)
      .Field("waitingAnimator", &GameMessageView::waitingAnimator)
      .Field("fillbar", &GameMessageView::fillbar)
      .Field("messageEvents", &GameMessageView::messageEvents)
      .Field("messageTextEvents", &GameMessageView::messageTextEvents)
      .Field("hideOnAwake", &GameMessageView::hideOnAwake);
  registry.Register<GameHudSafeArea>("GameHudSafeArea").Field("safeArea", &GameHudSafeArea::safeArea);
  registry.Register<CanvasScalerMatcher>("CanvasScalerMatcher")
      .Field("overrideIpadMatch", &CanvasScalerMatcher::overrideIpadMatch)
      .Field("override169Match", &CanvasScalerMatcher::override169Match);
  registry.Register<NotchSafeAreaAdjust>("NotchSafeAreaAdjust").Field("canvasRoot", &NotchSafeAreaAdjust::canvasRoot);
  registry.Register<GameUISpawner>("GameUISpawner").Field("prefab", &GameUISpawner::prefab).Field("disabled", &GameUISpawner::disabled);
  registry.Register<RestartButtonView>("RestartButtonView");
  // Unlike its neighbours, the frame counter is looked up first, because it may already have been
  // registered outside this function. An earlier registration is kept, and the name is not
  // registered twice.
  if (registry.Find("FpsView") == nullptr) registry.Register<FpsView>("FpsView").Field("text", &FpsView::text);
  registry.Register<PlayerLivesView>("PlayerLivesView")
      .Field("livesText", &PlayerLivesView::livesText)
      .Field("heartAnimator", &PlayerLivesView::heartAnimator)
      .Field("animator", &PlayerLivesView::animator)
      .Field("sfxOnLooseLife", &PlayerLivesView::sfxOnLooseLife);
  registry.Register<HeroPortraitView>("HeroPortraitView")
      .Field("portraitAlive", &HeroPortraitView::portraitAlive)
      .Field("portraitButton", &HeroPortraitView::portraitButton)
      .Field("respawnFill", &HeroPortraitView::respawnFill);
  // The key healthBar is used again by the info panel below. This does not clash, because a key
  // belongs to the component type it is registered for.
  registry.Register<HeroView>("HeroView")
      .Field("healthBar", &HeroView::healthBar)
      .Field("portrait", &HeroView::portrait)
      .Field("selected", &HeroView::selected)
      .Field("doors", &HeroView::doors);
  registry.Register<RemoveLivesFeedback>("RemoveLivesFeedback")
      .Field("animationEventsDelegate", &RemoveLivesFeedback::animationEventsDelegate)
      .Field("animator", &RemoveLivesFeedback::animator)
      .Field("showAnimation", &RemoveLivesFeedback::showAnimation);
  registry.Register<FlyingGoldCoinInstance>("FlyingGoldCoinInstance").Field("particleSystem", &FlyingGoldCoinInstance::particleSystem);
  // The coins and their explosions have separate pool sizes, poolSize and explosionPoolSize, so
  // either can be changed without the other. The instance registered just above is a type of its
  // own and stores its particle system itself.
  registry.Register<FlyingGoldCoin>("FlyingGoldCoin")
      .Field("particle", &FlyingGoldCoin::particle)
      .Field("explosion", &FlyingGoldCoin::explosion)
      .Field("gameHud", &FlyingGoldCoin::gameHud)
      .Field("goldCoinGraphic", &FlyingGoldCoin::goldCoinGraphic)
      .Field("poolSize", &FlyingGoldCoin::poolSize)
      .Field("explosionPoolSize", &FlyingGoldCoin::explosionPoolSize)
      .Field("explosionLifetime", &FlyingGoldCoin::explosionLifetime);
  // A component may refer to one that is registered further down. References are settled when a
  // document is read, and by then this whole function has finished, so the order of the
  // registrations does not matter to them.
  registry.Register<GameHudView>("GameHudView")
      .Field("animator", &GameHudView::animator)
      .Field("opponentPlayerText", &GameHudView::opponentPlayerText)
      .Field("opponentNameParent", &GameHudView::opponentNameParent)
      .Field("opponentPlayerPortrait", &GameHudView::opponentPlayerPortrait)
      .Field("timer", &GameHudView::timer)
      .Field("timerText", &GameHudView::timerText)
      .Field("wavesText", &GameHudView::wavesText)
      .Field("goldText", &GameHudView::goldText)
      .Field("goldGlow", &GameHudView::goldGlow)
      .Field("goldAnimator", &GameHudView::goldAnimator)
      .Field("powersUI", &GameHudView::powersUI)
      .Field("emotesUI", &GameHudView::emotesUI)
      .Field("selectEmotesButton", &GameHudView::selectEmotesButton)
      .Field("playerLivesUI", &GameHudView::playerLivesUI)
      .Field("enemyLivesUI", &GameHudView::enemyLivesUI)
      .Field("heroView", &GameHudView::heroView);
  // The info panel.
  registry.Register<IngameInfoSystem>("IngameInfoSystem");
  registry.Register<IngameInfoStatView>("IngameInfoStatView")
      .Field("icon", &IngameInfoStatView::icon)
      .Field("value", &IngameInfoStatView::value)
      .Field("text", &IngameInfoStatView::text);
  // The keys stats, statsContainer and statsLayout fill three different members, and a document
  // has to give each of them. Units and spells likewise have a background key each.
  registry.Register<IngameInfoView>("IngameInfoView")
      .Field("content", &IngameInfoView::content)
      .Field("title", &IngameInfoView::title)
      .Field("description", &IngameInfoView::description)
      .Field("level", &IngameInfoView::level)
      .Field("image", &IngameInfoView::image)
      .Field("swfUIAnimation", &IngameInfoView::swfUIAnimation)
      .Field("stats", &IngameInfoView::stats)
      .Field("levelContainer", &IngameInfoView::levelContainer)
      .Field("portraitContainer", &IngameInfoView::portraitContainer)
      .Field("statsContainer", &IngameInfoView::statsContainer)
      .Field("statsLayout", &IngameInfoView::statsLayout)
      .Field("unitsBackground", &IngameInfoView::unitsBackground)
      .Field("spellsBackground", &IngameInfoView::spellsBackground)
      .Field("healthBar", &IngameInfoView::healthBar)
      .Field("animator", &IngameInfoView::animator);
  // The board is shown from player 0's side until a match sets the local player.
  MatchLocalPlayer::InstallLocalPlayer([] { return Entities::LocalPlayer < 0 ? 0 : Entities::LocalPlayer; });
  // The wave-modifier picker and the picked modifiers' list.
  registry.Register<WaveModifierOptionView>("WaveModifierOptionView")
      .Field("title", &WaveModifierOptionView::title)
      .Field("description", &WaveModifierOptionView::description)
      .Field("icon", &WaveModifierOptionView::icon)
      .Field("levelText", &WaveModifierOptionView::levelText)
      .Field("normalColor", &WaveModifierOptionView::normalColor)
      .Field("defaultColor", &WaveModifierOptionView::defaultColor)
      .Field("attackColor", &WaveModifierOptionView::attackColor)
      .Field("defenseColor", &WaveModifierOptionView::defenseColor)
      .Field("goldContainer", &WaveModifierOptionView::goldContainer)
      .Field("goldText", &WaveModifierOptionView::goldText)
      .Field("disabledMaterial", &WaveModifierOptionView::disabledMaterial)
      .Field("button", &WaveModifierOptionView::button)
      .Field("animator", &WaveModifierOptionView::animator)
      .Field("rouletteAnimation", &WaveModifierOptionView::rouletteAnimation)
      .Field("optionIndex", &WaveModifierOptionView::optionIndex);
  registry.Register<WaveModifierPickerView>("WaveModifierPickerView")
      .Field("optionViews", &WaveModifierPickerView::optionViews)
      .Field("timerFill", &WaveModifierPickerView::timerFill)
      .Field("attackFillBar", &WaveModifierPickerView::attackFillBar)
      .Field("animator", &WaveModifierPickerView::animator)
      .Field("titleAttack", &WaveModifierPickerView::titleAttack)
      .Field("tutorialShade", &WaveModifierPickerView::tutorialShade)
      .Field("tutorialHand", &WaveModifierPickerView::tutorialHand);
  registry.Register<Systems::WaveModifierSystem>("WaveModifierSystem");
  registry.Register<UIWaveModifierSelectedItemView>("UIWaveModifierSelectedItemView")
      .Field("animator", &UIWaveModifierSelectedItemView::animator)
      .Field("icon", &UIWaveModifierSelectedItemView::icon)
      .Field("description", &UIWaveModifierSelectedItemView::description)
      .Field("selectedImage", &UIWaveModifierSelectedItemView::selectedImage)
      .Field("tooltip", &UIWaveModifierSelectedItemView::tooltip)
      .Field("level", &UIWaveModifierSelectedItemView::level)
      .Field("levelText", &UIWaveModifierSelectedItemView::levelText)
      .Field("button", &UIWaveModifierSelectedItemView::button);
  // The keys autoOpenSelectedModifiers and canAutoOpenSelectedModifiers differ by one word but
  // fill separate members, so setting one does not set the other.
  registry.Register<UIWaveModifierSelectedView>("UIWaveModifierSelectedView")
      .Field("player", &UIWaveModifierSelectedView::player)
      .Field("itemViews", &UIWaveModifierSelectedView::itemViews)
      .Field("itemsContainer", &UIWaveModifierSelectedView::itemsContainer)
      .Field("iconAnimation", &UIWaveModifierSelectedView::iconAnimation)
      .Field("toggleButton", &UIWaveModifierSelectedView::toggleButton)
      .Field("autoOpenSelectedModifiers", &UIWaveModifierSelectedView::autoOpenSelectedModifiers)
      .Field("canAutoOpenSelectedModifiers", &UIWaveModifierSelectedView::canAutoOpenSelectedModifiers)
      .Field("indexToUpdate", &UIWaveModifierSelectedView::indexToUpdate);
  // Bars over units, hit pops and resisted-hit feedback.
  registry.Register<ProgressBarVisibility>("ProgressBarVisibility")
      .Field("sprites", &ProgressBarVisibility::sprites)
      .Field("showAnimationDuration", &ProgressBarVisibility::showAnimationDuration)
      .Field("hideAnimationDuration", &ProgressBarVisibility::hideAnimationDuration)
      .Field("hideDelay", &ProgressBarVisibility::hideDelay);
  // This is the bar over a unit. HealthBarHudView, registered earlier, is a separate type for the
  // HUD, and the two have no key in common, so a document written for one cannot be turned into
  // the other by changing the name alone.
  registry.Register<HealthBar>("HealthBar")
      .Field("model", &HealthBar::model)
      .Field("offset", &HealthBar::offset)
      .Field("healthSprite", &HealthBar::healthSprite)
      .Field("bgSprite", &HealthBar::bgSprite)
      .Field("borderSprite", &HealthBar::borderSprite)
      .Field("spriteCommon", &HealthBar::spriteCommon)
      .Field("spriteArmor", &HealthBar::spriteArmor)
      .Field("spriteMagic", &HealthBar::spriteMagic)
      .Field("visibility", &HealthBar::visibility);
  // The model and visibility keys match those of the health bar, but the lists are independent, so
  // a key added to one bar does not appear on the other.
  registry.Register<ProgressBar>("ProgressBar")
      .Field("model", &ProgressBar::model)
      .Field("foregroundSprite", &ProgressBar::foregroundSprite)
      .Field("visibility", &ProgressBar::visibility);
  // Both bar systems use the keys barTemplate and poolSize, each for its own members, so the pool
  // of health bars and the pool of progress bars are sized apart.
  registry.Register<HealthBarSystem>("HealthBarSystem").Field("barTemplate", &HealthBarSystem::barTemplate).Field("poolSize", &HealthBarSystem::poolSize);
  registry.Register<ProgressBarSystem>("ProgressBarSystem")
      .Field("barTemplate", &ProgressBarSystem::barTemplate)
      .Field("poolSize", &ProgressBarSystem::poolSize);
  registry.Register<PopFeedback>("PopFeedback").Field("animator", &PopFeedback::animator).Field("spriteRender", &PopFeedback::spriteRender);
  // The sprites are a list of structs, a pop kind with its sprite names, so they need functions of
  // their own. They are stored as an array of objects, for example {"popType": 1, "sprites": ["a",
  // "b"]}.
  registry.Register<PopSystem>("PopSystem")
      .Field("feedbackPoolSize", &PopSystem::feedbackPoolSize)
      .Field("popTemplate", &PopSystem::popTemplate)
      .Custom(
          "spritesByType", &PopSystem::spritesByType,
          [](PopSystem& system, const nlohmann::json& json, engine::ReferenceResolver&, const std::string&) {
            // Clearing first makes the document's list replace the old one instead of adding to
            // it. It also means that a value that is not an array leaves the list empty and raises
            // no error.
            system.spritesByType.clear();
            if (!json.is_array()) return;
            for (const auto& entry : json) {
              // An entry of the wrong shape is passed over and the rest are still read, so a list
              // of three with a bare number in the middle gives two kinds.
              if (!entry.is_object()) continue;
              PopSpriteByType kind;
              // The stored number is the enumeration's own value, and a missing popType counts as
              // 0. Renumbering the kinds in sim::PopType would therefore change the meaning of
              // documents already written.
              kind.type = static_cast<sim::PopType>(entry.value("popType", 0));
              // Without a sprites key the kind is still added, with an empty list of names.
              kind.sprites = entry.value("sprites", std::vector<std::string>{});
              // Entries are not merged: two with the same popType stay two entries, in the order
              // of the document.
              system.spritesByType.push_back(std::move(kind));
            }
          },
          [](const PopSystem& system, const engine::DocumentWriter&, const std::string&) {
            // Starting from an explicit array makes an empty list come out as [], where a
            // default-constructed JSON value would come out as null.
            nlohmann::json out = nlohmann::json::array();
            for (const PopSpriteByType& kind : system.spritesByType) {
              // The braces make one object with two keys, because each inner pair starts with a
              // string. The kind is cast to a number to match what the reader expects.
              out.push_back({{"popType", static_cast<int>(kind.type)}, {"sprites", kind.sprites}});
            }
            return out;
          });
  registry.Register<VisualFeedback>("VisualFeedback").Field("_Animator", &VisualFeedback::_Animator).Field("image", &VisualFeedback::image);
  // The Ref endings belong to the keys and must appear in documents. Armour and magic resistance
  // have an animation key each, so the two kinds of resisted hit can look different.
  registry.Register<DamageFeedbackSystem>("DamageFeedbackSystem")
      .Field("feedbackPoolSize", &DamageFeedbackSystem::feedbackPoolSize)
      .Field("feedbackTemplateRef", &DamageFeedbackSystem::feedbackTemplateRef)
      .Field("armorAnimationRef", &DamageFeedbackSystem::armorAnimationRef)
      .Field("magicResistanceAnimationRef", &DamageFeedbackSystem::magicResistanceAnimationRef);
  // Wave portals and the onslaught and last-life alerts.
  registry.Register<EntityComponentPathManager>("EntityComponentPathManager").Field("paths", &EntityComponentPathManager::paths);
  // The manager stores paths and an instance stores nodes, so changing the nodes of one path means
  // editing the instance and not the manager.
  registry.Register<EntityComponentPathInstance>("EntityComponentPathInstance").Field("nodes", &EntityComponentPathInstance::nodes);
  registry.Register<PortalRender>("PortalRender")
      .Field("_pathTypes", &PortalRender::_pathTypes)
      .Field("particleSystem", &PortalRender::particleSystem);
  registry.Register<BanditTent>("BanditTent")
      .Field("path", &BanditTent::path)
      .Field("smokeParticlePosition", &BanditTent::smokeParticlePosition)
      .Field("swfAnimator", &BanditTent::swfAnimator);
  registry.Register<BanditTentsController>("BanditTentsController")
      .Field("feedbackPoolSize", &BanditTentsController::feedbackPoolSize)
      .Field("smokeTemplateRef", &BanditTentsController::smokeTemplateRef)
      .Field("banditTentSpawnParticleAnimationSettingsRef", &BanditTentsController::banditTentSpawnParticleAnimationSettingsRef);
  // The builder is kept in a variable because FixedPointField takes it by non-const reference,
  // which a temporary cannot bind to.
  auto portals = registry.Register<WavePortalsSystem>("WavePortalsSystem");
  // A time, so the document gives seconds: 2.5 is read as a float and held as the fixed-point
  // value for two and a half seconds. Plain Field calls are used for ordinary members; these two
  // go through the helper for the conversion.
  FixedPointField(portals, "portalTimeToOpenBeforeSpawn", &WavePortalsSystem::portalTimeToOpenBeforeSpawn);
  FixedPointField(portals, "portalTimeOpened", &WavePortalsSystem::portalTimeOpened);
  // The three effect keys keep the underscore of their members, while the two colours have none in
  // either place.
  registry.Register<OnslaughtEffect>("OnslaughtEffect")
      .Field("_flashEffect", &OnslaughtEffect::_flashEffect)
      .Field("_topEffect", &OnslaughtEffect::_topEffect)
      .Field("_bottomEffect", &OnslaughtEffect::_bottomEffect)
      .Field("redColor", &OnslaughtEffect::redColor)
      .Field("greenColor", &OnslaughtEffect::greenColor);
  registry.Register<OnslaughtSystem>("OnslaughtSystem").Field("effectTemplate", &OnslaughtSystem::effectTemplate);
  // The template is an ordinary field and can be chained. The result is then held in a variable so
  // that the fixed-point distance can be added to the same entry.
  auto nearExit = registry.Register<CreepNearExitSystem>("CreepNearExitSystem").Field("alertTemplate", &CreepNearExitSystem::alertTemplate);
  // A length, so the document gives world units, and the key keeps its underscore.
  FixedPointField(nearExit, "_distance", &CreepNearExitSystem::_distance);
  // The sound manager, the stage music and the simulation's sounds.
  registry.Register<SoundManager>("SoundManager");
  registry.Register<StageMusicSystem>("StageMusicSystem")
      .Field("playlistName", &StageMusicSystem::playlistName)
      .Field("terrainPrefix", &StageMusicSystem::terrainPrefix)
      .Field("menuSoundGroups", &StageMusicSystem::menuSoundGroups);
  // Nothing depends on this one coming last. The registrations here take nothing from one another,
  // so a new component can go beside the group it belongs to, as long as it stays below the check
  // at the top.
  registry.Register<Audio::SfxSystem>("SfxSystem");
}

}  // namespace client
