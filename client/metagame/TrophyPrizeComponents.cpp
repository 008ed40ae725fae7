/*
 * Binds the prize, card choice, arena unlock and info components to the names that scene documents
 * use for them. Four helpers register one group of views each, and RegisterTrophyPrizeComponents
 * runs them in turn on the registry it is given. Fields are bound by member pointer, except for
 * the arena asset list, which is converted by hand in both directions. Where a view builds on
 * another registered view or on the pop-up base, Inherit names that base after the view's own
 * fields.
 */
#include "client/metagame/PrizeReceivedView.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/UnlockedArenaAnimation.h"
#include "platform/engine/ComponentRegistry.h"

namespace client::metagame {

namespace {

void RegisterSlotComponents(engine::ComponentRegistry& r) {
  using S = TrophyRoadPrizeSlot;
  // The quoted names are the keys of the document and need not match the members: _toClaimPS is
  // bound as "toClaimPS". Renaming a member changes nothing for stored documents, while changing a
  // string parts the stored value from its member.
  r.Register<S>("TrophyRoadPrizeSlot")
      .Field("animator", &S::animator)
      .Field("toClaimPS", &S::_toClaimPS)
      .Field("alpha", &S::alpha)
      .Field("backgroundImage", &S::backgroundImage)
      .Field("blackBackgroundImage", &S::blackBackgroundImage)
      .Field("requiredTrophiesText", &S::requiredTrophiesText)
      .Field("imagesInSlot", &S::_imagesInSlot)
      .Field("flag", &S::flag)
      .Field("claimPrizeButton", &S::claimPrizeButton)
      .Field("trophyClaimedImage", &S::trophyClaimedImage)
      .Field("slotBottom", &S::slotBottom)
      .Field("slotTop", &S::slotTop)
      .Field("prizeContainer", &S::prizeContainer)
      .Field("chestTemplate", &S::chestTemplate)
      .Field("goldTemplate", &S::goldTemplate)
      .Field("ticketsTemplate", &S::ticketsTemplate)
      .Field("summonScrollsTemplate", &S::summonScrollsTemplate)
      .Field("gemsTemplate", &S::gemsTemplate)
      .Field("cardChoiceTemplate", &S::cardChoiceTemplate)
      .Field("singleCardTemplate", &S::singleCardTemplate)
      .Field("slotDarkerColor", &S::_slotDarkerColor)
      .Field("shouldDebug", &S::shouldDebug);
  r.Register<TrophyRoadSlotPrizeCurrency>("TrophyRoadSlotPrizeCurrency")
      .Field("amountText", &TrophyRoadSlotPrizeCurrency::amountText)
      .Field("imagesInSlot", &TrophyRoadSlotPrizeCurrency::imagesInSlot);
  using One = TrophyRoadSlotPrizeSingleCard;
  // Hero, tower and power cards have a view of their own here, in step with the card types of
  // MetagameCard; a new card type would need its own field in this list and in the card choice
  // below.
  r.Register<One>("TrophyRoadSlotPrizeSingleCard")
      .Field("singleCardAmount", &One::singleCardAmount)
      .Field("heroCardViewSingle", &One::heroCardViewSingle)
      .Field("towerCardViewSingle", &One::towerCardViewSingle)
      .Field("powerCardViewSingle", &One::powerCardViewSingle);
  using Two = TrophyRoadSlotPrizeCardChoice;
  // The key "lefCardAmount" is spelled exactly like its member, and documents have to use that
  // spelling. The front and back cards carry one view for each of the three card types.
  r.Register<Two>("TrophyRoadSlotPrizeCardChoice")
      .Field("lefCardAmount", &Two::lefCardAmount)
      .Field("rightCardAmount", &Two::rightCardAmount)
      .Field("heroCardViewFront", &Two::heroCardViewFront)
      .Field("towerCardViewFront", &Two::towerCardViewFront)
      .Field("powerCardViewFront", &Two::powerCardViewFront)
      .Field("heroCardViewBack", &Two::heroCardViewBack)
      .Field("towerCardViewBack", &Two::towerCardViewBack)
      .Field("powerCardViewBack", &Two::powerCardViewBack);
  r.Register<TrophyRoadSlotPrizeChest>("TrophyRoadSlotPrizeChest").Field("chestPrize", &TrophyRoadSlotPrizeChest::chestPrize);
}

void RegisterPrizeViewComponents(engine::ComponentRegistry& r) {
  using C = CardChoiceCard;
  // Upper and lower case are part of a key: "StartPosition" and the glow names begin with a
  // capital, the explosion names do not.
  r.Register<C>("CardChoiceCard")
      .Field("newReward", &C::_newReward)
      .Field("animator", &C::_animator)
      .Field("selectButton", &C::_selectButton)
      .Field("changePosition", &C::changePosition)
      .Field("alternativeIdle", &C::alternativeIdle)
      .Field("StartPosition", &C::StartPosition)
      .Field("GlowCommon", &C::GlowCommon)
      .Field("GlowRare", &C::GlowRare)
      .Field("GlowEpic", &C::GlowEpic)
      .Field("GlowLegendary", &C::GlowLegendary)
      .Field("GlowCommonSpell", &C::GlowCommonSpell)
      .Field("GlowRareSpell", &C::GlowRareSpell)
      .Field("GlowEpicSpell", &C::GlowEpicSpell)
      .Field("GlowLegendarySpell", &C::GlowLegendarySpell)
      .Field("explosionCommon", &C::explosionCommon)
      .Field("explosionRare", &C::explosionRare)
      .Field("explosionEpic", &C::explosionEpic)
      .Field("explosionLegendary", &C::explosionLegendary);
  using V = PrizeReceivedView;
  // The canvas group goes by "prizeCanvasGroup" although its member is _canvasGroup, so a key
  // cannot be worked out from the member's name here.
  r.Register<V>("PrizeReceivedView")
      .Field("prizeCanvasGroup", &V::_canvasGroup)
      .Field("okButton", &V::_okButton)
      .Field("showCardPosition", &V::_showCardPosition)
      .Field("titleText", &V::_titleText)
      .Field("leftCard", &V::_leftCard)
      .Field("rightCard", &V::_rightCard)
      .Field("singleCard", &V::_singleCard)
      .Field("animator", &V::_animator)
      .Field("TimeToShowSelectedCard", &V::TimeToShowSelectedCard)
      .Field("enterCardChoice", &V::_enterCardChoice)
      .Field("enterSingleChoice", &V::_enterSingleChoice)
      .Field("idle", &V::_idle);
  // The list above holds the view's own fields; the pop-up base is named here instead of having
  // its fields repeated.
  r.Inherit<V, MainMenuPopUp>();
}

void RegisterUnlockComponents(engine::ComponentRegistry& r) {
  using U = UnlockedArenaTrophyRoadAnimation;
  r.Register<U>("UnlockedArenaTrophyRoadAnimation")
      .Field("ribbon", &U::ribbon)
      .Field("cupIcon", &U::cupIcon)
      .Field("infoIcon", &U::infoIcon)
      .Field("timeToGlow", &U::timeToGlow)
      .Field("timeToNormalColor", &U::timeToNormalColor)
      .Field("textExplosionAnimation", &U::textExplosionAnimation)
      .Field("unlockArenaMaterialReference", &U::unlockArenaMaterialReference)
      .Field("arenaAnimator", &U::arenaAnimator)
      .Field("ribbonAnimator", &U::ribbonAnimator)
      .Field("rays", &U::rays)
      .Field("explosionPS", &U::explosionPS)
      .Field("customAnimator", &U::customAnimator)
      .Field("customAnimatorRibbon", &U::customAnimatorRibbon)
      .Field("initialGrayscaleLerp", &U::_initialGrayscaleLerp);
}

void RegisterInfoComponents(engine::ComponentRegistry& r) {
  using I = TrophyRoadInfoIcon;
  // Bases are registered ahead of the types that name them: this icon before the creep icon and
  // the stage, the tab before its three kinds, the basic view before the full one. Keep that order
  // when adding a type.
  r.Register<I>("TrophyRoadInfoIcon")
      .Field("unitImage", &I::unitImage)
      .Field("animator", &I::_animator)
      .Field("iconButton", &I::iconButton)
      .Field("openStandalone", &I::openStandalone)
      .Field("grayScaleMaterial", &I::grayScaleMaterial);
  using CI = TrophyRoadInfoCreepIcon;
  r.Register<CI>("TrophyRoadInfoCreepIcon")
      .Field("backgroundImage", &CI::backgroundImage)
      .Field("shadowImage", &CI::shadowImage)
      .Field("forestBackground", &CI::forestBackground)
      .Field("mountainBackground", &CI::mountainBackground)
      .Field("banditsBackground", &CI::banditsBackground);
  r.Inherit<CI, I>();
  r.Register<TrophyStage>("TrophyStage").Field("arenaImage", &TrophyStage::_arenaImage).Field("arenaName", &TrophyStage::_arenaName);
  // A stage is an info icon with an arena picture and name added, so its button and animator are
  // bound through the icon's keys.
  r.Inherit<TrophyStage, I>();
  using T = TrophyRoadInfoTab;
  r.Register<T>("TrophyRoadInfoTab").Field("canvasGroup", &T::_canvasGroup).Field("tab", &T::_tab).Field("scroll", &T::scroll);
  r.Register<TrophyRoadInfoStages>("TrophyRoadInfoStages").Field("trophyStages", &TrophyRoadInfoStages::_trophyStages);
  r.Inherit<TrophyRoadInfoStages, T>();
  r.Register<TrophyRoadInfoCreeps>("TrophyRoadInfoCreeps").Field("icons", &TrophyRoadInfoCreeps::icons);
  r.Inherit<TrophyRoadInfoCreeps, T>();
  r.Register<TrophyRoadInfoModifiers>("TrophyRoadInfoModifiers").Field("modifierIcons", &TrophyRoadInfoModifiers::modifierIcons);
  r.Inherit<TrophyRoadInfoModifiers, T>();
  using P = TrophyRoadIconInfoPopUp;
  // The pop-up carries two sets of background and position, one for standalone use and one for the
  // default; both have to be bound for it to switch between them.
  r.Register<P>("TrophyRoadIconInfoPopUp")
      .Field("modifierImage", &P::modifierImage)
      .Field("creepImage", &P::creepImage)
      .Field("unitName", &P::unitName)
      .Field("levelText", &P::levelText)
      .Field("unitDescription", &P::unitDescription)
      .Field("tipText", &P::tipText)
      .Field("statsToShow", &P::statsToShow)
      .Field("scroll", &P::scroll)
      .Field("scrollContent", &P::scrollContent)
      .Field("standaloneBackground", &P::standaloneBackground)
      .Field("defaultBackground", &P::defaultBackground)
      .Field("defaultPosition", &P::defaultPosition)
      .Field("standalonePosition", &P::standalonePosition)
      .Field("backgroundRect", &P::backgroundRect)
      .Field("closeButton", &P::closeButton)
      .Field("backgroundButton", &P::backgroundButton)
      .Field("popUpCanvasGroup", &P::popUpCanvasGroup)
      .Field("grayScaleMaterial", &P::grayScaleMaterial);
  r.Inherit<P, MainMenuPopUp>();
  using B = TrophyRoadBasicInfoView;
  r.Register<B>("TrophyRoadBasicInfoView")
      .Field("arenaName", &B::_arenaName)
      .Field("arenaValue", &B::_arenaValue)
      .Field("arenaDescription", &B::_arenaDescription)
      .Field("backgroundPS", &B::_backgroundPS)
      .Field("canvasGroup", &B::_canvasGroup)
      .Field("panelCanvasGroup", &B::_panelCanvasGroup)
      .Field("closeButton", &B::_closeButton)
      .Field("outBoundsCloseButton", &B::_outBoundsCloseButton)
      .Field("timeToOpenInfo", &B::timeToOpenInfo)
      .Field("timeToClose", &B::timeToClose)
      .Field("openCardInfoStartScale", &B::openCardInfoStartScale);
  using V = TrophyRoadInfoView;
  r.Register<V>("TrophyRoadInfoView")
      .Field("stagesTab", &V::stagesTab)
      .Field("creepsTab", &V::creepsTab)
      .Field("modifiersTab", &V::modifiersTab)
      .Field("infoPopUp", &V::infoPopUp)
      .Field("creepsView", &V::creepsView)
      .Field("modifiersView", &V::modifiersView);
  // The full info view adds tabs and a pop-up to the basic one; names, canvas groups, close
  // buttons and timings come from the basic view's list.
  r.Inherit<V, B>();
  using A = TrophyRoadAssetsProvider;
  // The records are plain pairs of a number and a string, so they are converted by hand; the
  // reference resolver and the writer go unused because no scene object is referred to.
  r.Register<A>("TrophyRoadAssetsProvider")
      .Custom(
          "arenaTypeAssets", &A::arenaTypeAssets,
          [](A& c, const engine::Json& j, engine::ReferenceResolver&, const std::string&) {
            // Thrown before the clear below, so a value of the wrong kind leaves the records
            // already held untouched.
            if (!j.is_array()) throw engine::DocumentError("the arena type assets must be a list");
            // Reading replaces the list; without this a second load would append the same records
            // again.
            c.arenaTypeAssets.clear();
            for (const auto& entry : j) {
              // The keyed lookups on the next line need an object, so any other entry ends the
              // load with an error.
              if (!entry.is_object()) throw engine::DocumentError("an arena type asset must be an object");
              // A missing key falls back to its default: an entry holding just a type of 2 becomes
              // the pair of 2 and an empty background name.
              c.arenaTypeAssets.push_back({entry.value("type", 0), entry.value("arenaPrizeSlotBackground", std::string())});
            }
          },
          [](const A& c, const engine::DocumentWriter&, const std::string&) {
            // Starting from an array makes an empty list write as an empty list rather than as
            // null, which the reader above would refuse.
            engine::Json list = engine::Json::array();
            for (const auto& record : c.arenaTypeAssets) {
              // Writes the same two keys that the reader looks up; the two functions have to
              // change together.
              list.push_back({{"type", record.type}, {"arenaPrizeSlotBackground", record.arenaPrizeSlotBackground}});
            }
            return list;
          });
}

}  // namespace

// No type registered by one helper inherits from a type of another helper, so the order of these
// four calls carries no meaning; the order inside a helper does.
void RegisterTrophyPrizeComponents(engine::ComponentRegistry& registry) {
  RegisterSlotComponents(registry);
  RegisterPrizeViewComponents(registry);
  RegisterUnlockComponents(registry);
  RegisterInfoComponents(registry);
}

}  // namespace client::metagame
