/*
 * Registers the menu's component types with the engine's global registry, tying the key a field
 * has in a document to the member that holds it. RegisterMetagameComponents is the entry point: it
 * brings in the shell's types, returns if the menu types are already there, registers the shared
 * bases and main views, and then runs the helpers for the separate areas. Plain members go through
 * Field, while values grouped in a nested struct go through Custom with a reader and a writer. A
 * derived type lists what it adds and names its base with Inherit after both are registered, so
 * the order of calls matters.
 */
#include "client/metagame/MetagameComponents.h"

#include "client/match/GameMessageView.h"
#include "client/metagame/AllNewRewardsView.h"
#include "client/metagame/BraveryChest.h"
#include "client/metagame/CardInfoView.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/CardView.h"
#include "client/metagame/CardsLevelUpScreenView.h"
#include "client/metagame/ChestFlyIns.h"
#include "client/metagame/ChestInfoPopUp.h"
#include "client/metagame/ChestInfoRows.h"
#include "client/metagame/ChestOpeningView.h"
#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/CurrencyHeaderView.h"
#include "client/metagame/DeckBuilderCollection.h"
#include "client/metagame/DeckBuilderView.h"
#include "client/metagame/FooterMenu.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MainMenuView.h"
#include "client/metagame/MatchmakingView.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NewRewardView.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/metagame/NotificationIconView.h"
#include "client/metagame/PerkIcon.h"
#include "client/metagame/TabIcon.h"
#include "client/metagame/TabUIView.h"
#include "client/metagame/TrophyRoadArenaContainer.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/metagame/UIChestCycle.h"
#include "client/metagame/UIChestCycleUnlock.h"
#include "client/metagame/UIChestToClaim.h"
#include "client/metagame/ViewControllers.h"
#include "client/metagame/XpRoadView.h"
#include "client/metagame/standins/StandInActionsController.h"
#include "client/metagame/standins/StandInEventsView.h"
#include "client/metagame/standins/StandInShopOffers.h"
#include "client/metagame/standins/StandInShopView.h"
#include "client/shell/ShellComponents.h"
#include "client/ui/WidgetComponents.h"
#include "platform/engine/ComponentRegistry.h"

namespace client::metagame {

namespace {

// The authored records of the statistic rows and perk badges, as objects of their fields.
void ReadRecord(CustomRankBox& box, const engine::Json& j) {
  // Checked before the first lookup, because value() on anything but an object throws the JSON
  // library's own type error. This way a wrong shape is reported as a DocumentError.
  if (!j.is_object()) throw engine::DocumentError("a rank style must be an object");
  // The fallback is what the box already holds, so a record may state just what differs: {"icon":
  // "x"} changes the icon and leaves the background, the material and the text colour as they
  // were. A key that is present with the wrong type does not count as absent; value() throws for
  // it.
  box.coloredBackground = j.value("coloredBackground", box.coloredBackground);
  box.icon = j.value("icon", box.icon);
  box.rankColorGradientMaterial = j.value("rankColorGradientMaterial", box.rankColorGradientMaterial);
  // The colour goes through the engine's value reader instead of value(). The explicit find keeps
  // the rule of the lines above: an absent key leaves the current colour alone.
  if (const auto it = j.find("textColor"); it != j.end()) engine::detail::ReadValue(*it, box.textColor);
}
// Counterpart of the reader above, with the same four keys, written whether or not they were ever
// changed. A member added to one function has to be added to the other, or it is lost between
// writing and reading. The inner pairs begin with a string, which is how the JSON library decides
// to build an object from the nested braces and not an array.
engine::Json WriteRecord(const CustomRankBox& box) {
  return {{"coloredBackground", box.coloredBackground}, {"icon", box.icon},
          {"rankColorGradientMaterial", box.rankColorGradientMaterial}, {"textColor", engine::detail::WriteValue(box.textColor)}};
}
// The overload for perk badges, picked by the type of the member in RecordFields. It accepts
// partial records as the rank style does: {"epicSprite": "e"} replaces that name and keeps the
// rare and legendary ones. There is no entry for a common sprite, so a key for one would go
// unread.
void ReadRecord(CustomPerkSprite& set, const engine::Json& j) {
  if (!j.is_object()) throw engine::DocumentError("a perk sprite set must be an object");
  set.rareSprite = j.value("rareSprite", set.rareSprite);
  set.epicSprite = j.value("epicSprite", set.epicSprite);
  set.legendarySprite = j.value("legendarySprite", set.legendarySprite);
}
// Writes the three names under the keys the reader looks up, so a set written here replaces
// another set completely when it is read into it.
engine::Json WriteRecord(const CustomPerkSprite& set) {
  return {{"rareSprite", set.rareSprite}, {"epicSprite", set.epicSprite}, {"legendarySprite", set.legendarySprite}};
}

// Registers several members that share one record type, each as a Custom field under its own key.
// ReadRecord and WriteRecord are chosen by overload from the type of c.*member. A further record
// type needs its two overloads above this template: the calls find functions of this unnamed
// namespace by ordinary lookup from here, and lookup through the argument types does not reach
// them.
template <typename T, typename Record>
void RecordFields(engine::TypeBuilder<T>& builder, std::initializer_list<std::pair<const char*, Record T::*>> fields) {
  for (const auto& [name, member] : fields) {
    // The member pointer is copied into both lambdas, because the list it comes from ends with the
    // call while the functions are needed later, when a document is read or written. A capture by
    // reference would dangle by then. The resolver, the writer and the path stay unnamed, since
    // these records hold plain values and no references to scene objects.
    builder.Custom(
        name, member,
        [member = member](T& c, const engine::Json& j, engine::ReferenceResolver&, const std::string&) { ReadRecord(c.*member, j); },
        [member = member](const T& c, const engine::DocumentWriter&, const std::string&) { return WriteRecord(c.*member); });
  }
}

// Covers the statistic rows, the skill icons and the perk badges. StatInfoIcon comes first because
// StatRankIcon and StatTypeIcon name it as their base further down.
void RegisterCardStatComponents(engine::ComponentRegistry& r) {
  // The string is the key used in documents and the pointer is the member it fills; the two need
  // not agree. Members with a leading underscore are keyed without it, so _iconImage is authored
  // as iconImage, and _LvlUpText keeps its capital as LvlUpText. Renaming a member is therefore
  // harmless to documents, while renaming a key changes what they must contain.
  r.Register<StatInfoIcon>("StatInfoIcon")
      .Field("iconImage", &StatInfoIcon::_iconImage)
      .Field("backgroundImage", &StatInfoIcon::_backgroundImage)
      .Field("backgroundDefault", &StatInfoIcon::_backgroundDefault)
      .Field("backgroundLevelUp", &StatInfoIcon::_backgroundLevelUp)
      .Field("title", &StatInfoIcon::_title)
      .Field("statParameter", &StatInfoIcon::_statParameter)
      .Field("LvlUpText", &StatInfoIcon::_LvlUpText)
      .Field("canvasGroup", &StatInfoIcon::canvasGroup)
      .Field("layoutElement", &StatInfoIcon::_layoutElement)
      .Field("animator", &StatInfoIcon::_animator)
      .Field("canLevelUpParameter", &StatInfoIcon::_canLevelUpParameter)
      .Field("showParameter", &StatInfoIcon::_showParameter)
      .Field("showInstantParameter", &StatInfoIcon::_showInstantParameter)
      .Field("startScale", &StatInfoIcon::startScale)
      .Field("timeToShowIcon", &StatInfoIcon::timeToShowIcon)
      .Field("scaleParent", &StatInfoIcon::scaleParent)
      .Field("playEnterAnimation", &StatInfoIcon::_playEnterAnimation)
      .Field("spawn", &StatInfoIcon::spawn);
  // Kept in a variable because RecordFields takes the builder by non-const reference, which a
  // temporary cannot bind to. The plain fields and the styles are thus added to the same type in
  // two steps.
  auto rank = r.Register<StatRankIcon>("StatRankIcon");
  rank.Field("defaultMaterial", &StatRankIcon::defaultMaterial)
      .Field("greenColor", &StatRankIcon::greenColor)
      .Field("iconText", &StatRankIcon::iconText)
      .Field("valueShadows", &StatRankIcon::valueShadows);
  // Seven styles, one member per rank, keyed exactly as the members are spelled, eXRank included.
  // The template arguments are written out because the nested braces give the compiler nothing to
  // deduce Record from. For example, {"sRank": {"icon": "x"}} in a document changes the icon of
  // sRank and leaves its other three values and the other six ranks alone.
  RecordFields<StatRankIcon, CustomRankBox>(rank, {{"dRank", &StatRankIcon::dRank}, {"cRank", &StatRankIcon::cRank},
                                                  {"bRank", &StatRankIcon::bRank}, {"aRank", &StatRankIcon::aRank},
                                                  {"sRank", &StatRankIcon::sRank}, {"eXRank", &StatRankIcon::eXRank},
                                                  {"maxRank", &StatRankIcon::maxRank}});
  // Names StatInfoIcon as the base, whose keys are not repeated in the list above. Both types are
  // registered by now; keep this line below them.
  r.Inherit<StatRankIcon, StatInfoIcon>();
  // Has no plain fields of its own, so the builder goes straight to RecordFields with eleven
  // styles. The keys begin with a capital, as the members do. JSON keys are case-sensitive, so
  // range and Range are two different keys.
  auto type = r.Register<StatTypeIcon>("StatTypeIcon");
  RecordFields<StatTypeIcon, CustomRankBox>(
      type, {{"Range", &StatTypeIcon::Range}, {"Magic", &StatTypeIcon::Magic}, {"Barrack", &StatTypeIcon::Barrack},
             {"Artillery", &StatTypeIcon::Artillery}, {"Melee", &StatTypeIcon::Melee}, {"Support", &StatTypeIcon::Support},
             {"Tank", &StatTypeIcon::Tank}, {"Flying", &StatTypeIcon::Flying}, {"Damage", &StatTypeIcon::Damage},
             {"Summon", &StatTypeIcon::Summon}, {"Utility", &StatTypeIcon::Utility}});
  r.Inherit<StatTypeIcon, StatInfoIcon>();
  // Shares names such as canvasGroup and layoutElement with StatInfoIcon but is not tied to it by
  // Inherit, so whatever a skill icon takes from a document has to stand in this list. Its canvas
  // group member has an underscore and its layout element has none; the keys hide that difference.
  r.Register<SkillIcon>("SkillIcon")
      .Field("selectedImage", &SkillIcon::_selectedImage)
      .Field("icon", &SkillIcon::_icon)
      .Field("baseIconSprite", &SkillIcon::baseIconSprite)
      .Field("selectionButton", &SkillIcon::_selectionButton)
      .Field("canvasGroup", &SkillIcon::_canvasGroup)
      .Field("layoutElement", &SkillIcon::layoutElement)
      .Field("skillIndex", &SkillIcon::_skillIndex);
  // Named for the same reason as the rank icon's builder: the sprite sets are added to it in a
  // second call.
  auto perk = r.Register<PerkIcon>("PerkIcon");
  perk.Field("icon", &PerkIcon::_icon)
      .Field("perkName", &PerkIcon::perkName)
      .Field("canvasGroup", &PerkIcon::_canvasGroup)
      .Field("layoutElement", &PerkIcon::layoutElement)
      .Field("tooltip", &PerkIcon::tooltip)
      .Field("perkButton", &PerkIcon::perkButton)
      .Field("perkButtonRect", &PerkIcon::perkButtonRect);
  // Sixteen sprite sets, one per perk member. The second template argument makes the members
  // CustomPerkSprite and so leads to the sprite overloads of ReadRecord and WriteRecord; with
  // CustomRankBox in its place the member pointers would not convert and the call would not
  // compile. Damage keeps its capital next to skillDamage and meleeDamage, so it cannot be guessed
  // from its neighbours.
  RecordFields<PerkIcon, CustomPerkSprite>(
      perk, {{"buffAttackSpeed", &PerkIcon::buffAttackSpeed}, {"buffHP", &PerkIcon::buffHP}, {"buffRange", &PerkIcon::buffRange},
             {"buffArchersRange", &PerkIcon::buffArchersRange}, {"buffSpeed", &PerkIcon::buffSpeed}, {"Damage", &PerkIcon::Damage},
             {"skillDamage", &PerkIcon::skillDamage}, {"rangedDamage", &PerkIcon::rangedDamage},
             {"artilleryDamage", &PerkIcon::artilleryDamage}, {"meleeDamage", &PerkIcon::meleeDamage},
             {"buffSpellDamage", &PerkIcon::buffSpellDamage}, {"reduceCooldown", &PerkIcon::reduceCooldown},
             {"reduceSkillCooldown", &PerkIcon::reduceSkillCooldown},
             {"reduceMagicTowersCooldown", &PerkIcon::reduceMagicTowersCooldown}, {"buffArmor", &PerkIcon::buffArmor},
             {"deBuffMagicResistance", &PerkIcon::deBuffMagicResistance}});
}

// Registers the card details view in one long list. Nothing here needs a Custom reader, because
// each value is a direct member of the view that a member pointer can address.
void RegisterCardInfoComponents(engine::ComponentRegistry& r) {
  // Card kinds and rarities are spread over separate members instead of lists. A further rarity
  // would need a new member and a new line in three groups: the name texts, the colours and the
  // particles. The button that can be paid for and the one that cannot are separate fields too,
  // each with its own cost text: costText and costTextNotEnoughMoney. The level-up screen also has
  // two keys, one for a template and one for a screen, and both can be authored.
  r.Register<CardInfoView>("CardInfoView")
      .Field("animator", &CardInfoView::animator)
      .Field("enterParameter", &CardInfoView::enterParameter)
      .Field("canvasGroup", &CardInfoView::canvasGroup)
      .Field("skillsTabCanvasGroup", &CardInfoView::skillsTabCanvasGroup)
      .Field("containerCanvasGroup", &CardInfoView::containerCanvasGroup)
      .Field("buttonsCanvasGroup", &CardInfoView::buttonsCanvasGroup)
      .Field("useButton", &CardInfoView::_useButton)
      .Field("upgradeButton", &CardInfoView::_upgradeButton)
      .Field("upgradeButtonNotEnoughMoney", &CardInfoView::_upgradeButtonNotEnoughMoney)
      .Field("unequipButton", &CardInfoView::_unequipButton)
      .Field("simulateTowerLevelButton", &CardInfoView::simulateTowerLevelButton)
      .Field("closeButton", &CardInfoView::_closeButton)
      .Field("outBoundsCloseButton", &CardInfoView::_outBoundsCloseButton)
      .Field("useButtonDisabledImage", &CardInfoView::useButtonDisabledImage)
      .Field("skillIconsParent", &CardInfoView::_skillIconsParent)
      .Field("skillIcons", &CardInfoView::_skillIcons)
      .Field("perkIcons", &CardInfoView::perkIcons)
      .Field("statIcons", &CardInfoView::_statIcons)
      .Field("statTypeIcon", &CardInfoView::_statTypeIcon)
      .Field("statsScroll", &CardInfoView::statsScroll)
      .Field("delayBetweenStatRender", &CardInfoView::delayBetweenStatRender)
      .Field("simulateLevelObject", &CardInfoView::simulateLevelObject)
      .Field("simulateLevelText", &CardInfoView::simulateLevelText)
      .Field("heroCard", &CardInfoView::heroCard)
      .Field("towerCard", &CardInfoView::towerCard)
      .Field("powerCard", &CardInfoView::powerCard)
      .Field("portrait", &CardInfoView::portrait)
      .Field("portraitCanvasGroup", &CardInfoView::portraitCanvasGroup)
      .Field("rarityText", &CardInfoView::rarityText)
      .Field("commonNameText", &CardInfoView::commonNameText)
      .Field("rareNameText", &CardInfoView::rareNameText)
      .Field("epicNameText", &CardInfoView::epicNameText)
      .Field("legendaryNameText", &CardInfoView::legendaryNameText)
      .Field("skillNameText", &CardInfoView::skillNameText)
      .Field("skillDescriptionText", &CardInfoView::skillDescriptionText)
      .Field("costText", &CardInfoView::costText)
      .Field("costTextNotEnoughMoney", &CardInfoView::costTextNotEnoughMoney)
      .Field("commonColor", &CardInfoView::commonColor)
      .Field("rareColor", &CardInfoView::rareColor)
      .Field("epicColor", &CardInfoView::epicColor)
      .Field("legendaryColor", &CardInfoView::legendaryColor)
      .Field("commonParticles", &CardInfoView::commonParticles)
      .Field("rareParticles", &CardInfoView::rareParticles)
      .Field("epicParticles", &CardInfoView::epicParticles)
      .Field("legendaryParticles", &CardInfoView::legendaryParticles)
      .Field("backgroundSphere", &CardInfoView::backgroundSphere)
      .Field("backgroundRect", &CardInfoView::backgroundRect)
      .Field("defaultLayout", &CardInfoView::defaultLayout)
      .Field("noPerksLayout", &CardInfoView::noPerksLayout)
      .Field("timeToOpenCardInfo", &CardInfoView::timeToOpenCardInfo)
      .Field("openCardInfoStartScale", &CardInfoView::openCardInfoStartScale)
      .Field("cardInfoScaler", &CardInfoView::cardInfoScaler)
      .Field("cardsLevelUpScreenTemplate", &CardInfoView::_cardsLevelUpScreenTemplate)
      .Field("cardsLevelUpScreen", &CardInfoView::_cardsLevelUpScreen);
}

// The card level-up screen; its sounds as one record of names.
void RegisterLevelUpScreen(engine::ComponentRegistry& r) {
  using V = CardsLevelUpScreenView;
  // The builder is named because the sounds are added to it in a second step below. The rarity
  // groups hold one member each for common, epic, rare and legendary. Among the glow colours the
  // name beside common, epic and legendary is glowFrameRarityColor, in the member and in the key
  // alike, so there is no key glowFrameRareColor.
  auto view = r.Register<V>("CardsLevelUpScreenView");
  view.Field("statsToShow", &V::_statsToShow)
      .Field("canvas", &V::canvas)
      .Field("canvasGroup", &V::_canvasGroup)
      .Field("panelCanvasGroup", &V::_panelCanvasGroup)
      .Field("okButton", &V::_okButton)
      .Field("timeToDelayIcons", &V::_timeToDelayIcons)
      .Field("selectedCardHero", &V::_selectedCardHero)
      .Field("selectedCardTower", &V::_selectedCardTower)
      .Field("selectedCardPower", &V::_selectedCardPower)
      .Field("experienceBar", &V::_experienceBar)
      .Field("cardAnimator", &V::cardAnimator)
      .Field("idleAnimation", &V::_idleAnimation)
      .Field("levelUpAnimation", &V::_levelUpAnimation)
      .Field("customAnimatorEvents", &V::_customAnimatorEvents)
      .Field("glowFrameCommonColor", &V::_glowFrameCommonColor)
      .Field("glowFrameEpicColor", &V::_glowFrameEpicColor)
      .Field("glowFrameRarityColor", &V::_glowFrameRarityColor)
      .Field("glowFrameLegendaryColor", &V::_glowFrameLegendaryColor)
      .Field("glowFrameHero", &V::_glowFrameHero)
      .Field("glowFrameColorTower", &V::_glowFrameColorTower)
      .Field("glowFrameColorPower", &V::_glowFrameColorPower)
      .Field("glowIconFront", &V::_glowIconFront)
      .Field("spellGlow", &V::spellGlow)
      .Field("heroGlow", &V::heroGlow)
      .Field("towerGlow", &V::towerGlow)
      .Field("commonBack", &V::commonBack)
      .Field("commonFront", &V::commonFront)
      .Field("epicBack", &V::epicBack)
      .Field("epicFront", &V::epicFront)
      .Field("rareBack", &V::rareBack)
      .Field("rareFront", &V::rareFront)
      .Field("legendaryBack", &V::legendaryBack)
      .Field("legendaryFront", &V::legendaryFront)
      .Field("commonRays", &V::commonRays)
      .Field("epicRays", &V::epicRays)
      .Field("rareRays", &V::rareRays)
      .Field("legendaryRays", &V::legendaryRays)
      .Field("cardNameTitle", &V::_cardNameTitle)
      .Field("cardRarityTitle", &V::_cardRarityTitle)
      .Field("rectTransformToRebuild", &V::_rectTransformToRebuild)
      .Field("animator", &V::animator)
      .Field("explosionCommon", &V::explosionCommon)
      .Field("explosionEpic", &V::explosionEpic)
      .Field("explosionRare", &V::explosionRare)
      .Field("explosionLegendary", &V::explosionLegendary)
      .Field("chargeCommon", &V::chargeCommon)
      .Field("chargeEpic", &V::chargeEpic)
      .Field("chargeRare", &V::chargeRare)
      .Field("chargeLegendary", &V::chargeLegendary);
  // The sound names sit inside the nested struct sfx. A pointer to a member of the view can
  // address the struct but not a value inside it, so Field cannot list them one by one. Custom
  // takes the struct as a whole, with a function that reads it from an object and one that writes
  // it back.
  view.Custom(
      "sfx", &V::sfx,
      [](V& c, const engine::Json& j, engine::ReferenceResolver&, const std::string&) {
        // A document with "sfx": "boom" stops here with a DocumentError. Without the check, the
        // first value() call below would throw the JSON library's type error instead.
        if (!j.is_object()) throw engine::DocumentError("the level-up sounds must be an object");
        // A sound that is left out keeps the name the struct already holds: {"start": "a"} sets
        // start and leaves particles, explosion and background untouched. An empty object is valid
        // and changes nothing.
        c.sfx.particles = j.value("particles", c.sfx.particles);
        c.sfx.explosion = j.value("explosion", c.sfx.explosion);
        c.sfx.start = j.value("start", c.sfx.start);
        c.sfx.background = j.value("background", c.sfx.background);
      },
      [](const V& c, const engine::DocumentWriter&, const std::string&) {
        // Holds the same four keys as the reader. A sound added to the struct has to be added to
        // both functions, as nothing here ties the two lists together.
        return engine::Json{{"particles", c.sfx.particles}, {"explosion", c.sfx.explosion}, {"start", c.sfx.start},
                            {"background", c.sfx.background}};
      });
}

// The reward reveal widget, its conversion effect, the rewards summary and the chest opening view.
void RegisterRewardComponents(engine::ComponentRegistry& r) {
  // FlatGlowMaterial keeps the capital of its member while the keys around it start in lower case.
  // The two particle keys end in PS, again as the members do.
  r.Register<CardToGoldVFX>("CardToGoldVFX")
      .Field("timeToTransform", &CardToGoldVFX::timeToTransform)
      .Field("FlatGlowMaterial", &CardToGoldVFX::FlatGlowMaterial)
      .Field("rewardCard", &CardToGoldVFX::rewardCard)
      .Field("frameImage", &CardToGoldVFX::frameImage)
      .Field("topBrightImage", &CardToGoldVFX::topBrightImage)
      .Field("spellTopSprite", &CardToGoldVFX::spellTopSprite)
      .Field("nonSpellTopSprite", &CardToGoldVFX::nonSpellTopSprite)
      .Field("impactPS", &CardToGoldVFX::impactPS)
      .Field("anticipationPS", &CardToGoldVFX::anticipationPS);

  using W = UINewReward;
  // Named so that sfx and uiAssets can be added to the same type below. The widget's images are
  // split between two places: the glow sprites of the level bar, one per kind of reward, are plain
  // fields here, while the card frames, masks and currency sprites come in through uiAssets. A new
  // kind of reward may therefore need changes in both.
  auto widget = r.Register<W>("UINewReward");
  widget.Field("title", &W::title)
      .Field("category", &W::category)
      .Field("rarity", &W::rarity)
      .Field("level", &W::level)
      .Field("amount", &W::amount)
      .Field("amountNew", &W::amountNew)
      .Field("newCardText", &W::newCardText)
      .Field("frame", &W::frame)
      .Field("background", &W::background)
      .Field("mask", &W::mask)
      .Field("portrait", &W::portrait)
      .Field("rewardIcon", &W::rewardIcon)
      .Field("towerBackground", &W::towerBackground)
      .Field("lvlBarGlowIcon", &W::lvlBarGlowIcon)
      .Field("spellBackground", &W::spellBackground)
      .Field("commonBackground", &W::commonBackground)
      .Field("commonRewardIcon", &W::commonRewardIcon)
      .Field("lvlBarGlowGoldSprite", &W::lvlBarGlowGoldSprite)
      .Field("lvlBarGlowGemsSprite", &W::lvlBarGlowGemsSprite)
      .Field("lvlBarGlowScrollSprite", &W::lvlBarGlowScrollSprite)
      .Field("lvlBarGlowTicketSprite", &W::lvlBarGlowTicketSprite)
      .Field("lvlBarGlowStarSprite", &W::lvlBarGlowStarSprite)
      .Field("lvlBarGlowArrowSprite", &W::lvlBarGlowArrowSprite)
      .Field("experienceBar", &W::experienceBar)
      .Field("cardToGoldVFX", &W::cardToGoldVFX)
      .Field("legendaryCardVFX", &W::legendaryCardVFX)
      .Field("animator", &W::animator)
      .Field("layoutElement", &W::layoutElement)
      .Field("idleCommon", &W::idleCommon)
      .Field("idleEpic", &W::idleEpic)
      .Field("idleRare", &W::idleRare)
      .Field("idleLegendary", &W::idleLegendary);
  // Eight sound names read as one object, for the same reason as on the level-up screen: they are
  // members of a nested struct and not of the widget itself.
  widget.Custom(
      "sfx", &W::sfx,
      [](W& c, const engine::Json& j, engine::ReferenceResolver&, const std::string&) {
        if (!j.is_object()) throw engine::DocumentError("the reward sounds must be an object");
        // A reference, so the assignments below land in the component. A plain auto would fill a
        // copy that is dropped when the lambda ends.
        auto& s = c.sfx;
        // The current name is both the target and the fallback, so reading {"rewardSpawn": "a"}
        // assigns the other seven sounds their own values and changes just rewardSpawn.
        s.rewardAddCopy = j.value("rewardAddCopy", s.rewardAddCopy);
        s.rewardCommon = j.value("rewardCommon", s.rewardCommon);
        s.rewardEpic = j.value("rewardEpic", s.rewardEpic);
        s.rewardRare = j.value("rewardRare", s.rewardRare);
        s.rewardLegendary = j.value("rewardLegendary", s.rewardLegendary);
        s.rewardAddGold = j.value("rewardAddGold", s.rewardAddGold);
        s.rewardSpawnOnlyIcon = j.value("rewardSpawnOnlyIcon", s.rewardSpawnOnlyIcon);
        s.rewardSpawn = j.value("rewardSpawn", s.rewardSpawn);
      },
      [](const W& c, const engine::DocumentWriter&, const std::string&) {
        const auto& s = c.sfx;
        // Writes the eight names under the reader's keys, including those that are still at their
        // defaults, so a written document states the sounds in full and does not depend on
        // defaults that may change later.
        return engine::Json{{"rewardAddCopy", s.rewardAddCopy},     {"rewardCommon", s.rewardCommon},
                            {"rewardEpic", s.rewardEpic},           {"rewardRare", s.rewardRare},
                            {"rewardLegendary", s.rewardLegendary}, {"rewardAddGold", s.rewardAddGold},
                            {"rewardSpawnOnlyIcon", s.rewardSpawnOnlyIcon}, {"rewardSpawn", s.rewardSpawn}};
      });
  // Differs from the sounds in two ways. The set is built by MetagameUIAssets::FromJson, with the
  // card sprites added afterwards, and the path argument is named so that errors can tell where
  // the value sits. With a path of "A.uiAssets", a wrong shape is reported as "A.uiAssets: the
  // menu assets must be an object".
  widget.Custom(
      "uiAssets", &W::uiAssets,
      [](W& c, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
        if (!j.is_object()) throw engine::DocumentError(where + ": the menu assets must be an object");
        // Spans FromJson as well as the lookups after it, so a wrong type in either part ends in
        // the same catch.
        try {
          // Replaces the whole set, unlike the sound readers, which merge into what is there. What
          // an absent key yields is decided by FromJson and not by the earlier contents of
          // c.uiAssets.
          c.uiAssets = MetagameUIAssets::FromJson(j);
          // The reward card sprites, which the shared reader leaves out.
          auto& a = c.uiAssets;
          // These lookups have to follow the assignment above, which would otherwise overwrite
          // their results. Their fallbacks come from the freshly assigned set, so a card sprite
          // missing from the document gets what FromJson left in that member and not the name held
          // before the read.
          a.goldCardSprite = j.value("goldCardSprite", a.goldCardSprite);
          a.gemsCardSprite = j.value("gemsCardSprite", a.gemsCardSprite);
          a.scrollsCardSprite = j.value("scrollsCardSprite", a.scrollsCardSprite);
          a.ticketsCardSprite = j.value("ticketsCardSprite", a.ticketsCardSprite);
          a.starCardSprite = j.value("starCardSprite", a.starCardSprite);
        } catch (const nlohmann::json::exception& e) {
          // The library's text describes the problem but not the component, so the path is put in
          // front. Just the JSON library's exceptions are converted here; any other exception type
          // leaves the lambda as it was thrown.
          throw engine::DocumentError(where + ": " + e.what());
        }
      },
      [](const W& c, const engine::DocumentWriter&, const std::string&) {
        const auto& a = c.uiAssets;
        return engine::Json{{"legendaryFrame", a.legendaryFrame}, {"epicFrame", a.epicFrame},
                            {"rareFrame", a.rareFrame}, {"commonFrame", a.commonFrame},
                            {"legendarySpellFrame", a.legendarySpellFrame}, {"epicSpellFrame", a.epicSpellFrame},
                            {"rareSpellFrame", a.rareSpellFrame}, {"commonSpellFrame", a.commonSpellFrame},
                            {"goldFrame", a.goldFrame}, {"gemsFrame", a.gemsFrame},
                            {"goldSprite", a.goldSprite}, {"gemsSprite", a.gemsSprite},
                            {"scrollsSprite", a.scrollsSprite}, {"ticketsSprite", a.ticketsSprite},
                            {"goldCardSprite", a.goldCardSprite}, {"gemsCardSprite", a.gemsCardSprite},
                            {"scrollsCardSprite", a.scrollsCardSprite}, {"ticketsCardSprite", a.ticketsCardSprite},
                            {"spellMask", a.spellMask}, {"commonMask", a.commonMask}};
      });

  // The name begins with Ui, while its base is UINewReward with a capital I. A document has to use
  // this exact spelling. The list holds the three members that the variant adds.
  r.Register<UiNewRewardSummonRift>("UiNewRewardSummonRift")
      .Field("summonLegendaryFx", &UiNewRewardSummonRift::summonLegendaryFx)
      .Field("fxPS", &UiNewRewardSummonRift::fxPS)
      .Field("forceLegendarySFX", &UiNewRewardSummonRift::forceLegendarySFX);
  // UINewReward is registered above together with its two Custom fields, so this line has to stay
  // below it.
  r.Inherit<UiNewRewardSummonRift, UINewReward>();

  using S = UIAllNewRewards;
  // S is a local alias; documents see the string. The keys showBackground and delayShowAll belong
  // to members with a leading underscore, the others match their members exactly.
  r.Register<S>("UIAllNewRewards")
      .Field("canvasGroup", &S::canvasGroup)
      .Field("maxRewardsPerPage", &S::maxRewardsPerPage)
      .Field("backgroundAnimator", &S::backgroundAnimator)
      .Field("gridLayout", &S::gridLayout)
      .Field("gridLayoutCenter", &S::gridLayoutCenter)
      .Field("showBackground", &S::_showBackground)
      .Field("fullPool", &S::fullPool)
      .Field("delayShowAll", &S::_delayShowAll);

  using V = UIChestOpeningView;
  // Thirteen chest settings, one member per kind of chest. Eight of them appear in UIChestToClaim
  // under the same keys; the five ranking ones are found just here. The two lists are independent,
  // so a new kind of chest needs a member and a line in each type that is to show it.
  auto view = r.Register<V>("UIChestOpeningView");
  view.Field("content", &V::_content)
      .Field("chestAnimator", &V::chestAnimator)
      .Field("chestClip", &V::chestClip)
      .Field("swfUIAnimation", &V::swfUIAnimation)
      .Field("btnOpen", &V::btnOpen)
      .Field("btnOpenInstantly", &V::btnOpenInstantly)
      .Field("closeButton", &V::closeButton)
      .Field("newReward", &V::_newReward)
      .Field("allNewRewards", &V::_allNewRewards)
      .Field("animatorChest", &V::_animatorChest)
      .Field("bgImage", &V::_bgImage)
      .Field("animatorCounter", &V::_animatorCounter)
      .Field("counter", &V::_counter)
      .Field("goldChestSettings", &V::goldChestSettings)
      .Field("magicChestSettings", &V::magicChestSettings)
      .Field("silverChestSettings", &V::silverChestSettings)
      .Field("braveryChestSettings", &V::braveryChestSettings)
      .Field("levelUpChestSettings", &V::levelUpChestSettings)
      .Field("royalGoldChestSettings", &V::royalGoldChestSettings)
      .Field("royalSilverChestSettings", &V::royalSilverChestSettings)
      .Field("royalBronzeChestSettings", &V::royalBronzeChestSettings)
      .Field("ranking1ChestSettings", &V::ranking1ChestSettings)
      .Field("ranking2ChestSettings", &V::ranking2ChestSettings)
      .Field("ranking3ChestSettings", &V::ranking3ChestSettings)
      .Field("ranking4ChestSettings", &V::ranking4ChestSettings)
      .Field("ranking5ChestSettings", &V::ranking5ChestSettings);
  // The bursts are references to particle systems in the scene and not names, so value() cannot
  // read them. The reader needs the resolver to turn a document value into a reference, and the
  // writer needs the document writer to turn an object back into a path. That is why both of those
  // parameters are named here and unnamed for the sounds.
  view.Custom(
      "particles", &V::particles,
      [](V& c, const engine::Json& j, engine::ReferenceResolver& resolver, const std::string& where) {
        if (!j.is_object()) throw engine::DocumentError(where + ": the chest bursts must be an object");
        auto& p = c.particles;
        // Pairs each key with the address of its member, so one loop can treat the eight bursts
        // alike. The pointers lead into c.particles and are used within this call alone. The names
        // are listed and not put together from the rarity, because explosionFirstTimeCommon orders
        // its words differently from FirstTimeExplosionEpic and the other first-time keys.
        const std::pair<const char*, engine::Ref<engine::ParticleSystem>*> fields[] = {
            {"NotFirstTimeExplosionCommon", &p.NotFirstTimeExplosionCommon}, {"NotFirstTimeExplosionEpic", &p.NotFirstTimeExplosionEpic},
            {"NotFirstTimeExplosionRare", &p.NotFirstTimeExplosionRare}, {"NotFirstTimeExplosionLegendary", &p.NotFirstTimeExplosionLegendary},
            {"explosionFirstTimeCommon", &p.explosionFirstTimeCommon}, {"FirstTimeExplosionEpic", &p.FirstTimeExplosionEpic},
            {"FirstTimeExplosionRare", &p.FirstTimeExplosionRare}, {"FirstTimeExplosionLegendary", &p.FirstTimeExplosionLegendary}};
        for (const auto& [name, ref] : fields) {
          // An absent key leaves the reference as it was. A key that is present with null is not
          // absent and does go to ReadRef. The path passed on is extended by the key: a path of
          // "V.particles" becomes "V.particles.FirstTimeExplosionRare", which points to the single
          // burst and not just to the group.
          if (const auto it = j.find(name); it != j.end()) engine::detail::ReadRef(*ref, *it, resolver, where + "." + name);
        }
      },
      [](const V& c, const engine::DocumentWriter& w, const std::string& where) {
        const auto& p = c.particles;
        // The same eight pairs as in the reader, with pointers to const because the component is
        // const here. The two tables are kept in step by hand: a burst listed in one alone would
        // be read and not written, or written and not read.
        const std::pair<const char*, const engine::Ref<engine::ParticleSystem>*> fields[] = {
            {"NotFirstTimeExplosionCommon", &p.NotFirstTimeExplosionCommon}, {"NotFirstTimeExplosionEpic", &p.NotFirstTimeExplosionEpic},
            {"NotFirstTimeExplosionRare", &p.NotFirstTimeExplosionRare}, {"NotFirstTimeExplosionLegendary", &p.NotFirstTimeExplosionLegendary},
            {"explosionFirstTimeCommon", &p.explosionFirstTimeCommon}, {"FirstTimeExplosionEpic", &p.FirstTimeExplosionEpic},
            {"FirstTimeExplosionRare", &p.FirstTimeExplosionRare}, {"FirstTimeExplosionLegendary", &p.FirstTimeExplosionLegendary}};
        // A default-constructed value of this library is null, so the result is made an object
        // before keys are added.
        engine::Json out = engine::Json::object();
        for (const auto& [name, ref] : fields) {
          const engine::ParticleSystem* target = ref->Get();
          // What is stored is the path of the object that owns the particle system, not of the
          // component. An unset reference becomes null, so the eight keys are present in the
          // output either way. Both branches are wrapped in engine::Json because a path and
          // nullptr have no common type that the conditional operator could use.
          out[name] = target != nullptr ? engine::Json(w.PathOf(target->Owner(), where + "." + name)) : engine::Json(nullptr);
        }
        return out;
      });
  // Back to plain names, so neither the resolver nor the document writer is used. The path is
  // named in the reader for its error message.
  view.Custom(
      "sfx", &V::sfx,
      [](V& c, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
        if (!j.is_object()) throw engine::DocumentError(where + ": the chest sounds must be an object");
        auto& s = c.sfx;
        // A partial object is fine here too: {"chestOpen": "a"} replaces that sound and keeps the
        // other four.
        s.backgroundSparks = j.value("backgroundSparks", s.backgroundSparks);
        s.chestOpen = j.value("chestOpen", s.chestOpen);
        s.chestRattle = j.value("chestRattle", s.chestRattle);
        s.chestSpawn = j.value("chestSpawn", s.chestSpawn);
        s.chestMove = j.value("chestMove", s.chestMove);
      },
      [](const V& c, const engine::DocumentWriter&, const std::string&) {
        const auto& s = c.sfx;
        // Must list the same five keys as the reader above; a sound missing here would fall back
        // to the component's default after a write and a read.
        return engine::Json{{"backgroundSparks", s.backgroundSparks}, {"chestOpen", s.chestOpen}, {"chestRattle", s.chestRattle},
                            {"chestSpawn", s.chestSpawn}, {"chestMove", s.chestMove}};
      });
}

// The deck builder and its parts.
void RegisterDeckBuilderComponents(engine::ComponentRegistry& r) {
  // The slot tabs extend the toolkit's tab bar.
  client::RegisterWidgetComponents();
  // The sort direction has a sprite for each way, and ascendingImage is a field of its own beside
  // them, so three keys belong together. childsTransform is spelled this way in both the member
  // and the key.
  r.Register<DeckCardContainer>("DeckCardContainer")
      .Field("buttonText", &DeckCardContainer::_buttonText)
      .Field("filterButton", &DeckCardContainer::_filterButton)
      .Field("ascendingImage", &DeckCardContainer::_ascendingImage)
      .Field("ascendingSprite", &DeckCardContainer::_ascendingSprite)
      .Field("descendingSprite", &DeckCardContainer::_descendingSprite)
      .Field("cardsAmountText", &DeckCardContainer::cardsAmountText)
      .Field("headerRectTransform", &DeckCardContainer::headerRectTransform)
      .Field("childsTransform", &DeckCardContainer::childsTransform);
  // One selection widget carries three sets of members, for heroes, towers and powers: icon,
  // rarity frame, level text and content. Some of these members have a leading underscore and some
  // do not, so heroContent fills _heroContent while iconHero fills iconHero. The outline fields
  // exist for the hero set alone, and towerRarityBackground for the tower set alone.
  r.Register<CardSelection>("CardSelection")
      .Field("iconHero", &CardSelection::iconHero)
      .Field("iconTower", &CardSelection::iconTower)
      .Field("iconPower", &CardSelection::iconPower)
      .Field("rarityFrameHero", &CardSelection::rarityFrameHero)
      .Field("rarityFrameTower", &CardSelection::rarityFrameTower)
      .Field("rarityFramePower", &CardSelection::rarityFramePower)
      .Field("levelTextHero", &CardSelection::levelTextHero)
      .Field("levelTextTower", &CardSelection::levelTextTower)
      .Field("levelTextPower", &CardSelection::levelTextPower)
      .Field("heroContent", &CardSelection::_heroContent)
      .Field("towerContent", &CardSelection::_towerContent)
      .Field("powerContent", &CardSelection::_powerContent)
      .Field("towerRarityBackground", &CardSelection::towerRarityBackground)
      .Field("heroOutline", &CardSelection::heroOutline)
      .Field("heroOutlineRectUp", &CardSelection::_heroOutlineRectUp)
      .Field("heroOutlineRectDown", &CardSelection::_heroOutlineRectDown)
      .Field("cardName", &CardSelection::cardName)
      .Field("selectedFrame", &CardSelection::selectedFrame)
      .Field("selectionRect", &CardSelection::selectionRect)
      .Field("btnEquip", &CardSelection::_btnEquip)
      .Field("btnUnequip", &CardSelection::_btnUnequip)
      .Field("btnInfo", &CardSelection::_btnInfo)
      .Field("btnLevelUp", &CardSelection::_btnLevelUp)
      .Field("animator", &CardSelection::animator)
      .Field("selectedLevelTextScale", &CardSelection::selectedLevelTextScale)
      .Field("canvasGroup", &CardSelection::canvasGroup)
      .Field("canvas", &CardSelection::canvas)
      .Field("lockedButtonImage", &CardSelection::_lockedButtonImage);
  // The card and the cancel button have separate canvas groups and separate times, timeToEnterCard
  // and timeToShowButton, so one can be tuned without the other. The card's two end points are
  // authored as cardOutPosition and cardInPosition.
  r.Register<DeckEquippingPanel>("DeckEquippingPanel")
      .Field("canvasGroup", &DeckEquippingPanel::canvasGroup)
      .Field("cancelButton", &DeckEquippingPanel::cancelButton)
      .Field("cancelButtonCanvasGroup", &DeckEquippingPanel::cancelButtonCanvasGroup)
      .Field("cardTransform", &DeckEquippingPanel::cardTransform)
      .Field("cardCanvasGroup", &DeckEquippingPanel::cardCanvasGroup)
      .Field("cardOutPosition", &DeckEquippingPanel::cardOutPosition)
      .Field("cardInPosition", &DeckEquippingPanel::cardInPosition)
      .Field("timeToEnterCard", &DeckEquippingPanel::timeToEnterCard)
      .Field("timeToShowButton", &DeckEquippingPanel::timeToShowButton);
  r.Register<DeckBuilderScroll>("DeckBuilderScroll").Field("threshold", &DeckBuilderScroll::_threshold);
  // The swipe controller is the one key this type adds to the tab bar it extends.
  r.Register<TabsViewDeckSlots>("TabsViewDeckSlots").Field("swipeController", &TabsViewDeckSlots::swipeController);
  // TabsView is not registered in this function's own list; the widget registration at its top is
  // what makes the base known. That call therefore has to stay ahead of this line.
  r.Inherit<TabsViewDeckSlots, TabsView>();
  // Has no authored fields, but the registration still gives the type a name that documents can
  // use.
  r.Register<HighlightElementUI>("HighlightElementUI");
  // The keys follow the members even where the wording is uneven: equippedHero is singular beside
  // equippedPowers and equippedTowers, and the quick access keys say heroes, tower, spells and
  // decks. The equipping cards exist for powers and towers, with no hero counterpart. Copying the
  // pattern of a neighbouring key is therefore not enough to find the right one.
  r.Register<DeckBuilderView>("DeckBuilderView")
      .Field("canvas", &DeckBuilderView::canvas)
      .Field("contentCanvasGroup", &DeckBuilderView::contentCanvasGroup)
      .Field("heroesContainer", &DeckBuilderView::heroesContainer)
      .Field("towersContainer", &DeckBuilderView::towersContainer)
      .Field("powersContainer", &DeckBuilderView::powersContainer)
      .Field("deckContainer", &DeckBuilderView::deckContainer)
      .Field("viewportDivider", &DeckBuilderView::viewportDivider)
      .Field("quickAccess", &DeckBuilderView::quickAccess)
      .Field("quickAccessOut", &DeckBuilderView::quickAccessOut)
      .Field("quickAccessIn", &DeckBuilderView::quickAccessIn)
      .Field("timeToShowHeader", &DeckBuilderView::timeToShowHeader)
      .Field("notificationsLayer", &DeckBuilderView::notificationsLayer)
      .Field("ipadContainersWidth", &DeckBuilderView::ipadContainersWidth)
      .Field("equippingPanel", &DeckBuilderView::equippingPanel)
      .Field("equippingCardPower", &DeckBuilderView::equippingCardPower)
      .Field("equippingCardTower", &DeckBuilderView::equippingCardTower)
      .Field("heroTemplate", &DeckBuilderView::heroTemplate)
      .Field("powerTemplate", &DeckBuilderView::powerTemplate)
      .Field("towerTemplate", &DeckBuilderView::towerTemplate)
      .Field("cardSelection", &DeckBuilderView::cardSelection)
      .Field("equippedHero", &DeckBuilderView::equippedHero)
      .Field("equippedPowers", &DeckBuilderView::equippedPowers)
      .Field("equippedTowers", &DeckBuilderView::equippedTowers)
      .Field("scrollLinksView", &DeckBuilderView::scrollLinksView)
      .Field("tabsViewDeckSlots", &DeckBuilderView::tabsViewDeckSlots)
      .Field("deckBuilderScroll", &DeckBuilderView::deckBuilderScroll)
      .Field("exitEquipButton", &DeckBuilderView::exitEquipButton)
      .Field("heroesCardContainer", &DeckBuilderView::heroesCardContainer)
      .Field("towersCardContainer", &DeckBuilderView::towersCardContainer)
      .Field("powersCardContainer", &DeckBuilderView::powersCardContainer)
      .Field("scrollEquippingPosition", &DeckBuilderView::scrollEquippingPosition)
      .Field("waitingEquipPosition", &DeckBuilderView::waitingEquipPosition)
      .Field("scrollContent", &DeckBuilderView::scrollContent)
      .Field("viewportMask", &DeckBuilderView::viewportMask)
      .Field("optimizationObjects", &DeckBuilderView::optimizationObjects)
      .Field("heroesQuickAccess", &DeckBuilderView::heroesQuickAccess)
      .Field("towerQuickAccess", &DeckBuilderView::towerQuickAccess)
      .Field("spellsQuickAccess", &DeckBuilderView::spellsQuickAccess)
      .Field("decksQuickAccess", &DeckBuilderView::decksQuickAccess);
  // The deck builder extends UIView directly and neither of the two tab types, so it takes no tab
  // keys such as timeToOpenView.
  r.Inherit<DeckBuilderView, UIView>();
}

// The chest information pop-up and its rows, the bravery chest and its fly-ins.
void RegisterChestInfoComponents(engine::ComponentRegistry& r) {
  // Runs a second time in the same pass, since the deck builder helper has already called it, so
  // the widget registration has to tolerate being repeated. The call keeps this helper independent
  // of the order in which the two run.
  client::RegisterWidgetComponents();
  // The key rereRaritySprite is spelled as its member is, and the backgrounds for the rare, epic
  // and legendary rarities end in Bg. The common rarity has a sprite but no background key. Unlike
  // the sprites, the colours cover all four rarities under regular names.
  r.Register<UIRarity>("UIRarity")
      .Field("canvasGroup", &UIRarity::canvasGroup)
      .Field("layoutElement", &UIRarity::layoutElement)
      .Field("commonRaritySprite", &UIRarity::commonRaritySprite)
      .Field("rereRaritySprite", &UIRarity::rereRaritySprite)
      .Field("epicRaritySprite", &UIRarity::epicRaritySprite)
      .Field("legendaryRaritySprite", &UIRarity::legendaryRaritySprite)
      .Field("rareRaritySpriteBg", &UIRarity::rareRaritySpriteBg)
      .Field("epicRaritySpriteBg", &UIRarity::epicRaritySpriteBg)
      .Field("legendaryRaritySpriteBg", &UIRarity::legendaryRaritySpriteBg)
      .Field("rarityImage", &UIRarity::rarityImage)
      .Field("rarityImageBg", &UIRarity::rarityImageBg)
      .Field("desc", &UIRarity::desc)
      .Field("amount", &UIRarity::amount)
      .Field("commonColor", &UIRarity::commonColor)
      .Field("rareColor", &UIRarity::rareColor)
      .Field("epicColor", &UIRarity::epicColor)
      .Field("legendaryColor", &UIRarity::legendaryColor)
      .Field("adjustSizeToText", &UIRarity::adjustSizeToText)
      .Field("resizeXoffset", &UIRarity::resizeXoffset);
  // One image, typeImage, stands beside three sprites for gold, gems and event tickets. A further
  // currency would need another sprite member and another line here.
  r.Register<UIRewardCurrency>("UIRewardCurrency")
      .Field("amount", &UIRewardCurrency::amount)
      .Field("typeImage", &UIRewardCurrency::typeImage)
      .Field("goldSprite", &UIRewardCurrency::goldSprite)
      .Field("gemsSprite", &UIRewardCurrency::gemsSprite)
      .Field("eventTicketSprite", &UIRewardCurrency::eventTicketSprite);
  // Serves regular chests and the bravery chest, so there are two rectangles, regularRectTransform
  // and braveryRectTransform, and fields such as swordsImage beside the common ones. It also has
  // two materials, disabledMaterial and grayScaleMaterial, under separate keys; setting one leaves
  // the other unset.
  r.Register<UIChestInfo>("UIChestInfo")
      .Field("title", &UIChestInfo::title)
      .Field("progressBar", &UIChestInfo::progressBar)
      .Field("claimButton", &UIChestInfo::claimButton)
      .Field("chancesButton", &UIChestInfo::chancesButton)
      .Field("buttonClaimText", &UIChestInfo::buttonClaimText)
      .Field("currencyCostText", &UIChestInfo::currencyCostText)
      .Field("rarityCards", &UIChestInfo::rarityCards)
      .Field("allCards", &UIChestInfo::allCards)
      .Field("extraRarityCards", &UIChestInfo::extraRarityCards)
      .Field("extraRarityCardsParent", &UIChestInfo::extraRarityCardsParent)
      .Field("extraRarityCardsRect", &UIChestInfo::extraRarityCardsRect)
      .Field("content", &UIChestInfo::content)
      .Field("uiRewardCurrency", &UIChestInfo::uiRewardCurrency)
      .Field("uiRewardCurrencySecondary", &UIChestInfo::uiRewardCurrencySecondary)
      .Field("disabledMaterial", &UIChestInfo::disabledMaterial)
      .Field("chest", &UIChestInfo::chest)
      .Field("allCommonCardsMsg", &UIChestInfo::allCommonCardsMsg)
      .Field("regularRectTransform", &UIChestInfo::regularRectTransform)
      .Field("braveryRectTransform", &UIChestInfo::braveryRectTransform)
      .Field("containerRectTransform", &UIChestInfo::containerRectTransform)
      .Field("infoContainer", &UIChestInfo::infoContainer)
      .Field("clock", &UIChestInfo::clock)
      .Field("dailyText", &UIChestInfo::dailyText)
      .Field("dailyOpenText", &UIChestInfo::dailyOpenText)
      .Field("swordsImage", &UIChestInfo::swordsImage)
      .Field("currencyCostIcon", &UIChestInfo::currencyCostIcon)
      .Field("yellowButtonSprite", &UIChestInfo::yellowButtonSprite)
      .Field("greenButtonSprite", &UIChestInfo::greenButtonSprite)
      .Field("grayScaleMaterial", &UIChestInfo::grayScaleMaterial);
  // MainMenuPopUp is registered by RegisterMetagameComponents before it calls this helper. Called
  // on its own or earlier, the helper would name a base the registry does not hold yet.
  r.Inherit<UIChestInfo, MainMenuPopUp>();
  // The gray-scale field is keyed GrayScaleRef here, with a capital, but grayScaleMaterial in
  // UIChestInfo and UIChestToClaim. A block of fields copied between these types in a document
  // does not carry over unchanged.
  r.Register<UIBraveryChest>("UIBraveryChest")
      .Field("progressBar", &UIBraveryChest::progressBar)
      .Field("chest", &UIBraveryChest::chest)
      .Field("chestContent", &UIBraveryChest::chestContent)
      .Field("clock", &UIBraveryChest::clock)
      .Field("animator", &UIBraveryChest::animator)
      .Field("chestImage", &UIBraveryChest::chestImage)
      .Field("keyImage", &UIBraveryChest::keyImage)
      .Field("GrayScaleRef", &UIBraveryChest::GrayScaleRef);
  // The stars are three separate members and not a list, so a fourth would need a member and a
  // line of its own.
  r.Register<UIStarsManager>("UIStarsManager")
      .Field("star1", &UIStarsManager::star1)
      .Field("star2", &UIStarsManager::star2)
      .Field("star3", &UIStarsManager::star3)
      .Field("canvasBk", &UIStarsManager::canvasBk)
      .Field("delayToBetweenStars", &UIStarsManager::delayToBetweenStars);
  // Uses the key canvasBk as the stars do, but the two types share no base, so the field is
  // registered for each.
  r.Register<UIKeyAnimation>("UIKeyAnimation")
      .Field("key", &UIKeyAnimation::key)
      .Field("canvasBk", &UIKeyAnimation::canvasBk);
}

// Registers the chest cycle of the home view: a single chest, the row it belongs to and the pop-up
// that unlocks it. Like the helper above, it relies on MainMenuPopUp being registered already.
void RegisterChestComponents(engine::ComponentRegistry& r) {
  // The eight chest settings use the same keys as in UIChestOpeningView, but they are members of
  // this type and are authored separately, so a change to the opening view's settings does not
  // reach the chest shown here.
  r.Register<UIChestToClaim>("UIChestToClaim")
      .Field("buttonClaim", &UIChestToClaim::buttonClaim)
      .Field("chestSwfClip", &UIChestToClaim::chestSwfClip)
      .Field("swfUIAnimation", &UIChestToClaim::swfUIAnimation)
      .Field("goldChestSettings", &UIChestToClaim::goldChestSettings)
      .Field("magicChestSettings", &UIChestToClaim::magicChestSettings)
      .Field("silverChestSettings", &UIChestToClaim::silverChestSettings)
      .Field("braveryChestSettings", &UIChestToClaim::braveryChestSettings)
      .Field("levelUpChestSettings", &UIChestToClaim::levelUpChestSettings)
      .Field("royalGoldChestSettings", &UIChestToClaim::royalGoldChestSettings)
      .Field("royalSilverChestSettings", &UIChestToClaim::royalSilverChestSettings)
      .Field("royalBronzeChestSettings", &UIChestToClaim::royalBronzeChestSettings)
      .Field("lockedGO", &UIChestToClaim::lockedGO)
      .Field("alertIcon", &UIChestToClaim::alertIcon)
      .Field("canvasGroup", &UIChestToClaim::canvasGroup)
      .Field("tooltip", &UIChestToClaim::tooltip)
      .Field("playUnlockSFX", &UIChestToClaim::playUnlockSFX)
      .Field("grayScaleMaterial", &UIChestToClaim::grayScaleMaterial)
      .Field("ignoreDefaultSettings", &UIChestToClaim::ignoreDefaultSettings);
  // chestTemplate and chestCycle are separate keys: one for the template and one for the chests of
  // the cycle, with amountChestToShow for their number. There are two clock fields as well, clock
  // and swfClock. unlockPopUp names the pop-up whose type is registered next; the order of the two
  // registrations follows no base relation.
  r.Register<UIChestCycle>("UIChestCycle")
      .Field("chestListParent", &UIChestCycle::chestListParent)
      .Field("chestTemplate", &UIChestCycle::chestTemplate)
      .Field("chestCycle", &UIChestCycle::chestCycle)
      .Field("amountChestToShow", &UIChestCycle::amountChestToShow)
      .Field("progressBar", &UIChestCycle::progressBar)
      .Field("clock", &UIChestCycle::clock)
      .Field("swfClock", &UIChestCycle::swfClock)
      .Field("lockContent", &UIChestCycle::lockContent)
      .Field("unlockWithGemsButton", &UIChestCycle::unlockWithGemsButton)
      .Field("animationShineLocked", &UIChestCycle::animationShineLocked)
      .Field("canvasGroup", &UIChestCycle::canvasGroup)
      .Field("icon", &UIChestCycle::icon)
      .Field("unlockPopUp", &UIChestCycle::unlockPopUp);
  // The cost text has two colours, defaultTextColor and redTextColor, both open to authoring. The
  // pop-up's content is a field of this type, apart from the contentRect that MainMenuPopUp has.
  r.Register<UIChestCycleUnlock>("UIChestCycleUnlock")
      .Field("content", &UIChestCycleUnlock::content)
      .Field("gemsCostText", &UIChestCycleUnlock::gemsCostText)
      .Field("confirmButton", &UIChestCycleUnlock::confirmButton)
      .Field("defaultTextColor", &UIChestCycleUnlock::defaultTextColor)
      .Field("redTextColor", &UIChestCycleUnlock::redTextColor);
  // Brings the opening and closing times, scales and background settings of MainMenuPopUp to the
  // unlock pop-up without listing them again.
  r.Inherit<UIChestCycleUnlock, MainMenuPopUp>();
}

}  // namespace

// Entry point for the menu's types, and one that may be called repeatedly: after the first
// complete run it adds nothing of its own. Call it before a document that uses these components is
// read. The body runs from bases to derived types, and a new type belongs after the base it names
// in Inherit.
void RegisterMetagameComponents() {
  // Placed ahead of the check below, so it runs on each call, even when the menu types are already
  // present. It has to come before the first Inherit, because the menu's tab view extends the
  // shell's.
  RegisterShellComponents();
  auto& r = engine::ComponentRegistry::Global();
  // One type stands for the whole list: if MainMenuPopUp is known, everything below is taken as
  // registered. The string therefore has to match the name used in the registration two lines
  // down. Registering MainMenuPopUp from anywhere else beforehand would make this function skip
  // the rest of its types.
  if (r.Find("MainMenuPopUp") != nullptr) return;
  // Has no authored fields; the name alone is registered, so that an object in a document can
  // carry the component.
  r.Register<MetagameEvents>("MetagameEvents");
  // The base of four types in this file: NotEnoughCurrencyPopUp, MatchmakingView, UIChestInfo and
  // UIChestCycleUnlock. A key added here concerns all of them, and a key added to one of them
  // should not reuse a name from this list. The helpers that register the chest pop-ups run later
  // for this reason.
  r.Register<MainMenuPopUp>("MainMenuPopUp")
      .Field("canvasGroup", &MainMenuPopUp::canvasGroup)
      .Field("contentRect", &MainMenuPopUp::contentRect)
      .Field("background", &MainMenuPopUp::background)
      .Field("timeToOpen", &MainMenuPopUp::timeToOpen)
      .Field("timeToClose", &MainMenuPopUp::timeToClose)
      .Field("startScale", &MainMenuPopUp::startScale)
      .Field("endScale", &MainMenuPopUp::endScale)
      .Field("backgroundAlpha", &MainMenuPopUp::backgroundAlpha)
      .Field("modifiesSwipe", &MainMenuPopUp::modifiesSwipe)
      .Field("fadeCanvasGroup", &MainMenuPopUp::fadeCanvasGroup)
      .Field("hideFooter", &MainMenuPopUp::hideFooter)
      .Field("modifySize", &MainMenuPopUp::modifySize)
      .Field("ignoreCloseButtonScale", &MainMenuPopUp::ignoreCloseButtonScale);
  // Stands before the pop-ups derived from MainMenuPopUp, so the chain from them down to UIView is
  // complete when they are added.
  r.Inherit<MainMenuPopUp, UIView>();
  // The shell's plain tab keeps the name "TabUIView".
  r.Register<TabUIView>("MenuTabUIView")
      .Field("rectTransform", &TabUIView::rectTransform)
      .Field("timeToOpenView", &TabUIView::timeToOpenView)
      .Field("particles", &TabUIView::_particles)
      .Field("canvasGroup", &TabUIView::canvasGroup);
  // Inside this namespace the unqualified TabUIView is the menu's own type, so the shell's type
  // needs the client:: prefix. Without it both arguments would name the same class. The pair also
  // explains the two document names: MenuTabUIView for the derived type and TabUIView for its
  // base.
  r.Inherit<TabUIView, client::TabUIView>();
  // "type" names the component in documents, so the optimisation type is authored under another key.
  r.Register<CheckPositionOptimizationObject>("CheckPositionOptimizationObject")
      .Field("optimizationType", &CheckPositionOptimizationObject::type)
      .Field("canvasGroup", &CheckPositionOptimizationObject::canvasGroup)
      .Field("topPosition", &CheckPositionOptimizationObject::topPosition)
      .Field("bottomPosition", &CheckPositionOptimizationObject::bottomPosition);
  // A single currencyImage goes with two sprites, coinsSprite and gemsSprite. The key says coins
  // where other types say gold, as in goldSprite of UIRewardCurrency.
  r.Register<NotEnoughCurrencyPopUp>("NotEnoughCurrencyPopUp")
      .Field("coinsSprite", &NotEnoughCurrencyPopUp::coinsSprite)
      .Field("gemsSprite", &NotEnoughCurrencyPopUp::gemsSprite)
      .Field("currencyImage", &NotEnoughCurrencyPopUp::currencyImage)
      .Field("mainButton", &NotEnoughCurrencyPopUp::mainButton)
      .Field("title", &NotEnoughCurrencyPopUp::title)
      .Field("showConfirmation", &NotEnoughCurrencyPopUp::showConfirmation);
  // Adds the sprites, the button and the title above to the pop-up keys that MainMenuPopUp already
  // has.
  r.Inherit<NotEnoughCurrencyPopUp, MainMenuPopUp>();
  // The controllers' shared authored fields, then each one's own.
  auto base = [&r]<typename T>(T* /*tag*/, const char* name) {
    // The pointer parameter exists to let the compiler deduce T; it is passed as null and never
    // read. Calling a template lambda with an explicit type would otherwise need the clumsier
    // operator() syntax. The deduced return type drops any reference, so the caller receives a
    // builder of its own to chain further fields on, and not a reference into a temporary that has
    // ended.
    return r.Register<T>(name)
        .Field("viewReference", &T::viewReference)
        .Field("instantiateOnInit", &T::instantiateOnInit)
        .Field("loadingText", &T::loadingText);
  };
  // The controllers are not joined by Inherit, so the three shared keys are registered for each
  // one through the helper. The chained fields are the ones this controller adds. A field meant
  // for every controller belongs in the helper, where it has to exist as a member of all five
  // types.
  base(static_cast<CardInfoController*>(nullptr), "CardInfoController")
      .Field("levelUpViewParent", &CardInfoController::levelUpViewParent)
      .Field("renderTextureImage", &CardInfoController::renderTextureImage)
      .Field("renderTextureCanvasGroup", &CardInfoController::renderTextureCanvasGroup)
      .Field("menuCanvas", &CardInfoController::menuCanvas)
      .Field("auxiliaryCamera", &CardInfoController::auxiliaryCamera);
  // tabUIView is a field of the controller and not a base: the deck builder's tab and its
  // controller are separate components. The two limit positions are keyed appearLimitPosition and
  // appearBottomLimitPosition, where the first does not say top.
  base(static_cast<DeckBuilderController*>(nullptr), "DeckBuilderController")
      .Field("tabUIView", &DeckBuilderController::tabUIView)
      .Field("canvas", &DeckBuilderController::canvas)
      .Field("appearLimitPosition", &DeckBuilderController::appearLimitPosition)
      .Field("appearBottomLimitPosition", &DeckBuilderController::appearBottomLimitPosition);
  // Needs nothing beyond the shared fields, so the returned builder is dropped; the type is
  // registered by then.
  base(static_cast<LanguageSelectorController*>(nullptr), "LanguageSelectorController");
  // Adds one view reference to the shared viewReference, under the shorter key infoViewRef.
  base(static_cast<TrophyRoadController*>(nullptr), "TrophyRoadController").Field("infoViewRef", &TrophyRoadController::infoViewRef);
  // The class and its document name say XpRoadViewController, while the other four controllers
  // have no View before Controller.
  base(static_cast<XpRoadViewController*>(nullptr), "XpRoadViewController");
  // The five tabs are separate members, so a sixth would need a member, a line here and the code
  // that handles it. The tab bar itself is tabsView, filled into _tabsView.
  r.Register<FooterMenu>("FooterMenu")
      .Field("content", &FooterMenu::content)
      .Field("battleTab", &FooterMenu::battleTab)
      .Field("collectionTab", &FooterMenu::collectionTab)
      .Field("shopTab", &FooterMenu::shopTab)
      .Field("eventsTab", &FooterMenu::eventsTab)
      .Field("clansTab", &FooterMenu::clansTab)
      .Field("canvasGroup", &FooterMenu::canvasGroup)
      .Field("tabsView", &FooterMenu::_tabsView);
  // Registered before HeaderWithNotification, which extends it. The keys text and lvl stand side
  // by side, so one type can serve the gold, gems and level entries of the header.
  r.Register<CurrencyHeaderView>("CurrencyHeaderView")
      .Field("text", &CurrencyHeaderView::text)
      .Field("lvl", &CurrencyHeaderView::lvl)
      .Field("timeToShow", &CurrencyHeaderView::timeToShow)
      .Field("icon", &CurrencyHeaderView::icon)
      .Field("button", &CurrencyHeaderView::button)
      .Field("canvas", &CurrencyHeaderView::canvas);
  r.Register<HeaderWithNotification>("HeaderWithNotification")
      .Field("alertNotification", &HeaderWithNotification::alertNotification)
      .Field("tooltipNotification", &HeaderWithNotification::tooltipNotification);
  // The notification header adds an alert and a tooltip to the plain currency header, whose keys
  // are not listed again.
  r.Inherit<HeaderWithNotification, CurrencyHeaderView>();
  // The header slides between two authored points, headerOutPosition and headerInPosition, over
  // timeToEnterMenu. goldView, gemsView and lvlView are three fields and not a list, so each entry
  // is reached by name and the order in a document has no meaning.
  r.Register<HeaderMenuView>("HeaderMenuView")
      .Field("canvasGroup", &HeaderMenuView::canvasGroup)
      .Field("canvas", &HeaderMenuView::canvas)
      .Field("timeToEnterMenu", &HeaderMenuView::timeToEnterMenu)
      .Field("headerTransform", &HeaderMenuView::headerTransform)
      .Field("headerOutPosition", &HeaderMenuView::headerOutPosition)
      .Field("headerInPosition", &HeaderMenuView::headerInPosition)
      .Field("goldView", &HeaderMenuView::goldView)
      .Field("gemsView", &HeaderMenuView::gemsView)
      .Field("lvlView", &HeaderMenuView::lvlView)
      .Field("xpBar", &HeaderMenuView::xpBar);
  // Selected and active animations exist twice, once plain and once with the prefix middleTab,
  // alongside the flag usesMiddleSprite; there is a single unselectedAnimation. The member _Canvas
  // has a capital, its key canvas does not.
  r.Register<TabIcon>("TabIcon")
      .Field("tabButton", &TabIcon::_tabButton)
      .Field("selectedOrder", &TabIcon::_selectedOrder)
      .Field("unSelectedOrder", &TabIcon::_unSelectedOrder)
      .Field("unselectedScale", &TabIcon::_unselectedScale)
      .Field("usesMiddleSprite", &TabIcon::usesMiddleSprite)
      .Field("canvas", &TabIcon::_Canvas)
      .Field("canvasGroup", &TabIcon::_canvasGroup)
      .Field("unselectedAnimation", &TabIcon::_unselectedAnimation)
      .Field("tabSelectedAnimation", &TabIcon::_tabSelectedAnimation)
      .Field("tabActiveAnimation", &TabIcon::_tabActiveAnimation)
      .Field("middleTabSelectedAnimation", &TabIcon::_middleTabSelectedAnimation)
      .Field("middleTabActiveAnimation", &TabIcon::_middleTabActiveAnimation)
      .Field("animator", &TabIcon::animator);
  // tipPicker is left out because it is a function and cannot be stated in a document; code has to
  // set it before the view awakes. The 3 tips and 5 seconds in the class are starting values that
  // tipsPerRun and timeBetweenTips let a document change. A tipsPerRun of 20 is cut to the number
  // of tips, 10, and a timeBetweenTips of 0 turns the automatic switch off.
  r.Register<MatchmakingView>("MatchmakingView")
      .Field("lensAnimator", &MatchmakingView::_lensAnimator)
      .Field("tipDescription1", &MatchmakingView::_tipDescription1)
      .Field("tipsPerRun", &MatchmakingView::_tipsPerRun)
      .Field("timeBetweenTips", &MatchmakingView::_timeBetweenTips)
      .Field("leftArrow", &MatchmakingView::_leftArrow)
      .Field("rightArrow", &MatchmakingView::_rightArrow)
      .Field("animator", &MatchmakingView::_animator);
  // The searching pop-up shares its opening and closing settings with the other pop-ups; its lens
  // and tips are the additions.
  r.Inherit<MatchmakingView, MainMenuPopUp>();
  // The footer and the player name each have a hidden and a visible position, but the keys differ
  // in their endings: footerHiddenPosition against playerNameHiddenPos. One timeToShow is
  // registered for the whole view.
  r.Register<MetagameUI>("MetagameUI")
      .Field("mainMenuViewBackgroundCanvasGroup", &MetagameUI::mainMenuViewBackgroundCanvasGroup)
      .Field("notAvailableRed", &MetagameUI::notAvailableRed)
      .Field("mainMenuView", &MetagameUI::mainMenuView)
      .Field("notEnoughCurrencyPopUp", &MetagameUI::notEnoughCurrencyPopUp)
      .Field("toastMessageView", &MetagameUI::toastMessageView)
      .Field("header", &MetagameUI::header)
      .Field("footer", &MetagameUI::footer)
      .Field("playerName", &MetagameUI::playerName)
      .Field("footerHiddenPosition", &MetagameUI::footerHiddenPosition)
      .Field("footerVisiblePosition", &MetagameUI::footerVisiblePosition)
      .Field("playerNameHiddenPos", &MetagameUI::playerNameHiddenPos)
      .Field("playerNameVisiblePos", &MetagameUI::playerNameVisiblePos)
      .Field("timeToShow", &MetagameUI::timeToShow)
      .Field("blockerGroup", &MetagameUI::blockerGroup)
      .Field("actionsController", &MetagameUI::actionsController)
      .Field("eventsView", &MetagameUI::eventsView);
  // Lists what a designer connects, not the view's running state: the battle, the chest manager
  // and the click handles are private members without keys. uiCurrenciesAnimation fills a vector
  // whose entries are told apart by position, so their order in the document matters. The
  // underscores are dropped as elsewhere, which makes matchmakingView fill _matchmakingView while
  // topPanel and its neighbours match directly.
  r.Register<MainMenuView>("MainMenuView")
      .Field("topPanel", &MainMenuView::topPanel)
      .Field("searchingPanel", &MainMenuView::searchingPanel)
      .Field("arenaName", &MainMenuView::arenaName)
      .Field("playerNameInput", &MainMenuView::playerNameInput)
      .Field("trophiesAmount", &MainMenuView::trophiesAmount)
      .Field("buttonBattleStart", &MainMenuView::buttonBattleStart)
      .Field("buttonBattleCancel", &MainMenuView::buttonBattleCancel)
      .Field("footerMenu", &MainMenuView::_footerMenu)
      .Field("matchmakingView", &MainMenuView::_matchmakingView)
      .Field("searchPopUp", &MainMenuView::_searchPopUp)
      .Field("footerNotificationView", &MainMenuView::_footerNotificationView)
      .Field("shopView", &MainMenuView::_shopView)
      .Field("uiShopOffers", &MainMenuView::uiShopOffers)
      .Field("uiChestOpeningView", &MainMenuView::_uiChestOpeningView)
      .Field("uiChestCycle", &MainMenuView::uiChestCycle)
      .Field("uiBraveryChest", &MainMenuView::uiBraveryChest)
      .Field("buttonFreeGift", &MainMenuView::buttonFreeGift)
      .Field("buttonTrophyRoad", &MainMenuView::buttonTrophyRoad)
      .Field("buttonXpRoad", &MainMenuView::buttonXpRoad)
      .Field("xpLevelUpView", &MainMenuView::_xpLevelUpView)
      .Field("uiStarsAnimation", &MainMenuView::_uiStarsAnimation)
      .Field("uiKeyAnimation", &MainMenuView::_uiKeyAnimation)
      .Field("uiCurrenciesAnimation", &MainMenuView::_uiCurrenciesAnimation);
  // The base is the menu's TabUIView, registered above as MenuTabUIView. The second base class,
  // BattleScreen, is an interface for code and is not registered.
  r.Inherit<MainMenuView, TabUIView>();
  // The card widget, its copies bar and max-level badge, and the notification badges.
  r.Register<UIMaxLevel>("UIMaxLevel")
      .Field("background", &UIMaxLevel::background)
      .Field("commonBackground", &UIMaxLevel::commonBackground)
      .Field("rareBackground", &UIMaxLevel::rareBackground)
      .Field("epicBackground", &UIMaxLevel::epicBackground)
      .Field("legendaryBackground", &UIMaxLevel::legendaryBackground);
  // The bar and its arrow each have a full and a default sprite, so the four sprites are authored
  // as two pairs. uiMaxLevel refers to the badge type registered just above. The key xPText keeps
  // the member's odd capital.
  r.Register<CardExperienceBar>("CardExperienceBar")
      .Field("fillBar", &CardExperienceBar::fillBar)
      .Field("fillImage", &CardExperienceBar::fillImage)
      .Field("arrowImage", &CardExperienceBar::arrowImage)
      .Field("canvasGroup", &CardExperienceBar::canvasGroup)
      .Field("lockedCanvasGroup", &CardExperienceBar::lockedCanvasGroup)
      .Field("lockedText", &CardExperienceBar::lockedText)
      .Field("fillTime", &CardExperienceBar::fillTime)
      .Field("xPText", &CardExperienceBar::xPText)
      .Field("fullBarSprite", &CardExperienceBar::fullBarSprite)
      .Field("defaultBarSprite", &CardExperienceBar::defaultBarSprite)
      .Field("fullArrowSprite", &CardExperienceBar::fullArrowSprite)
      .Field("defaultArrowSprite", &CardExperienceBar::defaultArrowSprite)
      .Field("animator", &CardExperienceBar::_animator)
      .Field("canLevelUpParameter", &CardExperienceBar::canLevelUpParameter)
      .Field("uiMaxLevel", &CardExperienceBar::uiMaxLevel)
      .Field("addExperience", &CardExperienceBar::addExperience);
  // The key icon fills the member Icon, and isTrophyRoadCard fills _isTrophyRoadCard; the other
  // keys equal their members. Frames and equip particles come in four rarities each, as separate
  // fields. isBuildView and isTrophyRoadCard are authored flags, so one card type serves several
  // screens and the document says which one it is placed on.
  r.Register<CardView>("CardView")
      .Field("content", &CardView::content)
      .Field("selectedPanel", &CardView::selectedPanel)
      .Field("experienceBar", &CardView::experienceBar)
      .Field("icon", &CardView::Icon)
      .Field("rarityBackground", &CardView::rarityBackground)
      .Field("frame", &CardView::frame)
      .Field("commonFrame", &CardView::commonFrame)
      .Field("rareFrame", &CardView::rareFrame)
      .Field("epicFrame", &CardView::epicFrame)
      .Field("legendaryFrame", &CardView::legendaryFrame)
      .Field("cardSlot", &CardView::cardSlot)
      .Field("emptySlotSprite", &CardView::emptySlotSprite)
      .Field("equippedSlotSprite", &CardView::equippedSlotSprite)
      .Field("levelText", &CardView::levelText)
      .Field("btnSelect", &CardView::btnSelect)
      .Field("animator", &CardView::animator)
      .Field("parentCanvas", &CardView::parentCanvas)
      .Field("levelCanvasGroup", &CardView::levelCanvasGroup)
      .Field("canvasGroup", &CardView::canvasGroup)
      .Field("newStuffNotificationIconView", &CardView::newStuffNotificationIconView)
      .Field("genericNotificationPosition", &CardView::genericNotificationPosition)
      .Field("optimizationObject", &CardView::optimizationObject)
      .Field("commonEquipParticles", &CardView::commonEquipParticles)
      .Field("rareEquipParticles", &CardView::rareEquipParticles)
      .Field("epicEquipParticles", &CardView::epicEquipParticles)
      .Field("legendaryEquipParticles", &CardView::legendaryEquipParticles)
      .Field("isBuildView", &CardView::isBuildView)
      .Field("isTrophyRoadCard", &CardView::_isTrophyRoadCard)
      .Field("appearTime", &CardView::appearTime)
      .Field("equipAnimation", &CardView::equipAnimation)
      .Field("waitingEquipAnimation", &CardView::waitingEquipAnimation)
      .Field("idleAnimation", &CardView::idleAnimation);
  // The key default belongs to the member _default: default is a C++ keyword and cannot name a
  // member, but it is an ordinary string in a document. The position has two fields, rectTransform
  // and positionTransform.
  r.Register<NotificationIconView>("NotificationIconView")
      .Field("timeToShow", &NotificationIconView::timeToShow)
      .Field("initialScale", &NotificationIconView::initialScale)
      .Field("animator", &NotificationIconView::animator)
      .Field("notificationImage", &NotificationIconView::notificationImage)
      .Field("rectTransform", &NotificationIconView::rectTransform)
      .Field("positionTransform", &NotificationIconView::_positionTransform)
      .Field("isNewCard", &NotificationIconView::isNewCard)
      .Field("default", &NotificationIconView::_default);
  // Adds no fields; it is registered under its own name so that MainMenuView's
  // footerNotificationView can refer to this type and not to any badge.
  r.Register<FooterNotificationView>("FooterNotificationView");
  r.Inherit<FooterNotificationView, NotificationIconView>();
  // Adds the card type the badge filters by to the common badge fields.
  r.Register<DeckBuilderNotificationIconView>("DeckBuilderNotificationIconView")
      .Field("filterCardType", &DeckBuilderNotificationIconView::filterCardType);
  r.Inherit<DeckBuilderNotificationIconView, NotificationIconView>();
  // Stand-ins for the shop, the live events and the action queue.
  r.Register<StandInShopView>("StandInShopView")
      .Field("title", &StandInShopView::title)
      .Field("message", &StandInShopView::message);
  r.Inherit<StandInShopView, TabUIView>();
  r.Register<StandInEventsView>("StandInEventsView")
      .Field("title", &StandInEventsView::title)
      .Field("message", &StandInEventsView::message);
  r.Inherit<StandInEventsView, TabUIView>();
  // Neither this type nor the next has authored fields; MainMenuView and MetagameUI have fields
  // that can point to such components, and a name in the registry is what lets a document create
  // them.
  r.Register<StandInShopOffers>("StandInShopOffers");
  r.Register<StandInActionsController>("StandInActionsController");
  // The helpers run last because some of them name bases registered above: the chest helpers
  // extend MainMenuPopUp and the deck builder extends UIView. Moving a helper above those lines
  // would break that order. They are reached just once, since the check at the top returns on
  // later calls.
  RegisterCardStatComponents(r);
  RegisterCardInfoComponents(r);
  RegisterLevelUpScreen(r);
  RegisterDeckBuilderComponents(r);
  RegisterChestInfoComponents(r);
  RegisterChestComponents(r);
  RegisterRewardComponents(r);
  RegisterXpRoadComponents(r);
  RegisterTrophyPrizeComponents(r);
  RegisterTrophyRoadArenaComponents(r);
  RegisterTrophyRoadComponents(r);
}

}  // namespace client::metagame
