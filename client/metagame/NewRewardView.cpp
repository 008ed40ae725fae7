/*
 * Fills, animates and gives sound to a reward card, which can show a currency stack, a chest card
 * or a chosen card. A configuring call writes the texts and sprites and leaves state behind for
 * later: the bar's target, the rarity, and whether a gold or legendary effect applies. A full show
 * then runs the Reveal routine, which plays the sound, fills the bar and reports completion. An
 * icon-only show runs no reveal; the animation's finish event starts the effect instead. The gold
 * effect calls back into the card to turn it into currency in mid-flash. The summon rift variant
 * layers its own legendary effects over the same show and hide calls.
 */
#include "client/metagame/NewRewardView.h"

#include <algorithm>
#include <cctype>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/CurrencyHeaderView.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"

namespace client::metagame {

namespace {

using Rarity = MetagameCard::CardRarity;

// Folds an out-of-range value to 0 so that the colour tables can be indexed without a check: a
// rarity of 7 gets the common colours.
int RarityIndex(Rarity rarity) {
  const auto i = static_cast<int>(rarity);
  return i >= 0 && i <= 3 ? i : 0;
}
// Kept apart from RarityIndex because RarityWord must answer an unknown rarity with an empty word,
// not with the common one.
bool KnownRarity(Rarity rarity) {
  const auto i = static_cast<int>(rarity);
  return i >= 0 && i <= 3;
}

void SetText(DropShadowText* text, const std::string& value) {
  if (text != nullptr) text->SetText(value);
}
void SetText(DropShadowText* text, const std::string& value, engine::Color color) {
  if (text == nullptr) return;
  text->SetText(value);
  text->SetColor(color);
}
void SetActive(engine::Component* c, bool on) {
  if (c != nullptr) c->Owner()->SetActive(on);
}
void SetSprite(engine::Image* image, const std::string& sprite) {
  if (image != nullptr) image->sprite = sprite;
}
void PlayNamed(const std::string& name) {
  if (!name.empty()) UtilsAudio::PlaySound(name);
}
// The lambda takes unsigned char because std::toupper is undefined for negative values, which
// plain char can hold for bytes above 127.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}
std::string Localized(const std::string& key) { return Localization::GetLocalizedString(key); }

}  // namespace

// ---- CardToGoldVFX ----

void CardToGoldVFX::Initialize() { SetEffect(0); }

// Reads 0 when the material or its property is missing. Whiten starts from this value, so a run
// that replaces a stopped one continues from the glow already on screen.
float CardToGoldVFX::EffectValue() const {
  engine::Material* m = engine::MaterialLibrary::Global().Find(FlatGlowMaterial);
  return m != nullptr && m->HasFloat(EffectAmount) ? m->GetFloat(EffectAmount) : 0.0f;
}

// The value lives in the library's material, not in this object, so two effects running at once
// write the same float.
void CardToGoldVFX::SetEffect(float value) {
  if (engine::Material* m = engine::MaterialLibrary::Global().Find(FlatGlowMaterial)) m->SetFloat(EffectAmount, value);
}

void CardToGoldVFX::SetTopAlpha(float alpha) {
  if (engine::Image* top = topBrightImage.Get()) top->color.a = alpha;
}

// Returns the card to its plain look: no glow material on the frame and an invisible overlay. With
// skip set, both stay as they are.
void CardToGoldVFX::PreConfigure(bool skip) {
  if (skip) return;
  if (engine::Image* f = frameImage.Get()) f->material.clear();
  SetTopAlpha(0);
}

// Arms the effect without playing it. The total is worked out here and kept until the flash: 20
// gold per copy and 3 copies show 60. The legendary effect never reads the total, so its caller
// passes 0.
void CardToGoldVFX::Configure(MetagameCard::CardType cardType, std::int32_t goldPerCopy, std::int32_t copiesAmount) {
  if (engine::Image* f = frameImage.Get()) f->material = FlatGlowMaterial;
  SetTopAlpha(0);
  if (engine::Image* top = topBrightImage.Get()) {
    // Heroes and towers share one overlay shape and spells have their own; another card type keeps
    // the sprite already set.
    if (cardType == MetagameCard::CardType::Hero || cardType == MetagameCard::CardType::Tower) top->sprite = nonSpellTopSprite;
    if (cardType == MetagameCard::CardType::Power) top->sprite = spellTopSprite;
  }
  goldToShow_ = goldPerCopy * copiesAmount;
}

// Serves both halves of the flash, towards 1 and back to 0. Each run blends from the current glow
// and overlay alpha, not from fixed ends.
engine::Routine CardToGoldVFX::Whiten(float goal) {
  const float start = EffectValue();
  const engine::Image* top = topBrightImage.Get();
  const float startAlpha = top != nullptr ? top->color.a : 0.0f;
  float clock = 0;
  for (;;) {
    clock += UnscaledDelta();
    const float t = StepTime(clock, timeToTransform);
    if (t > 1) break;
    SetEffect(Mathfx::Hermite(start, goal, t));
    SetTopAlpha(Mathfx::Coserp(startAlpha, goal, t));
    co_await engine::NextFrame{};
  }
  // The loop breaks before drawing a step past 1, so the exact goal is written here. The extra
  // frame lets it be seen before the caller goes on.
  SetEffect(goal);
  SetTopAlpha(goal);
  co_await engine::NextFrame{};
}

// The order hides the swap: the card becomes gold only once the first Whiten has reached full
// glow, and the second fades to show the new content.
engine::Routine CardToGoldVFX::TransformToGold() {
  engine::WaitForSeconds before(0.3f);
  co_await &before;
  if (engine::ParticleSystem* p = anticipationPS.Get()) p->Play(true);
  co_await Whiten(1);
  if (UINewReward* card = rewardCard.Get()) {
    // Passing true skips PreConfigure, which would clear the frame's material and the overlay in
    // the middle of the flash.
    card->ConfigureGold(goldToShow_, true);
    card->SetFrameNativeSize();
  }
  // The card shows gold from here on, so a spell's overlay shape must go before the glow fades.
  if (engine::Image* top = topBrightImage.Get()) top->sprite = nonSpellTopSprite;
  if (engine::ParticleSystem* p = impactPS.Get()) p->Play(true);
  engine::WaitForSeconds pause(0.1f);
  co_await &pause;
  co_await Whiten(0);
}

// The same flash as TransformToGold, but without the opening wait and without changing what the
// card shows.
engine::Routine CardToGoldVFX::Legendary() {
  if (engine::ParticleSystem* p = anticipationPS.Get()) p->Play(true);
  co_await Whiten(1);
  if (UINewReward* card = rewardCard.Get()) card->SetFrameNativeSize();
  if (engine::Image* top = topBrightImage.Get()) top->sprite = nonSpellTopSprite;
  if (engine::ParticleSystem* p = impactPS.Get()) p->Play(true);
  engine::WaitForSeconds pause(0.1f);
  co_await &pause;
  co_await Whiten(0);
}

// Both play methods share routine_, and the running one is stopped first, so this object never has
// two routines writing the glow.
void CardToGoldVFX::PlayTransformToGold() {
  if (!rewardCard) return;
  StopRunning(routine_);
  routine_ = StartOn(*this, TransformToGold());
}

void CardToGoldVFX::PlayLegendaryVFX() {
  if (!rewardCard) return;
  // Whiten takes its starting alpha from the overlay. Set to 1 here, the overlay is fully visible
  // from the first frame while the material's glow still climbs.
  SetTopAlpha(1);
  StopRunning(routine_);
  routine_ = StartOn(*this, Legendary());
}

void CardToGoldVFX::PlayLegendarySfx() { UtilsAudio::PlaySound(LegendarySfx); }

void CardToGoldVFX::OnDestroy() { StopRunning(routine_); }

// ---- UINewReward ----

void UINewReward::StopAllParticles() {
  // Clears the particles already in the air as well, whereas the plain Stop(true) calls elsewhere
  // pass no clearing behaviour.
  for (auto* p : {idleCommon.Get(), idleEpic.Get(), idleRare.Get(), idleLegendary.Get()}) {
    if (p != nullptr) p->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
  }
}

// Turns "#RRGGBB" into channels from 0 to 1: "#FFE183" gives 1, 225/255 (about 0.88) and 131/255
// (about 0.51). A wrong length or a missing # gives white. The digits must be hexadecimal, since
// std::stoi throws when it can't read a number.
engine::Color UINewReward::ParseColor(const std::string& html) {
  if (html.size() != 7 || html[0] != '#') return {1, 1, 1, 1};
  const auto channel = [&html](std::size_t at) { return static_cast<float>(std::stoi(html.substr(at, 2), nullptr, 16)) / 255.0f; };
  return {channel(1), channel(3), channel(5), 1};
}

// The word becomes part of a localization key, so these are fixed identifiers and not display
// text. The array follows the enum's order from 0 to 3.
std::string UINewReward::RarityWord(Rarity rarity) {
  static const char* words[] = {"COMMON", "RARE", "EPIC", "LEGENDARY"};
  return KnownRarity(rarity) ? words[static_cast<int>(rarity)] : "";
}

std::string UINewReward::CategoryWord(MetagameCard::CardType type) {
  switch (type) {
    case MetagameCard::CardType::Hero:
      return "HERO";
    case MetagameCard::CardType::Power:
      return "SPELL";
    case MetagameCard::CardType::Tower:
      return "TOWER";
    default:
      return "";
  }
}

void UINewReward::Awake() {
  if (CardToGoldVFX* v = cardToGoldVFX.Get()) v->Initialize();
  if (CardToGoldVFX* v = legendaryCardVFX.Get()) v->Initialize();
  // An existing layout element is preferred and one is added only if none is found, so the later
  // layout switches have something to act on.
  if (!layoutElement) layoutElement = engine::Ref<engine::LayoutElement>(Owner()->GetComponent<engine::LayoutElement>());
  if (!layoutElement) layoutElement = engine::Ref<engine::LayoutElement>(Owner()->AddComponent<engine::LayoutElement>());
  // A card that isn't shown takes no room in its row; Show lets it back into the layout.
  SetIgnoreLayout(true);
  initialized_ = true;
}

// Does the effect part of Awake for callers that come earlier. Once either of them has run, this
// does nothing.
void UINewReward::Initialize() {
  if (initialized_) return;
  if (CardToGoldVFX* v = cardToGoldVFX.Get()) v->Initialize();
  if (CardToGoldVFX* v = legendaryCardVFX.Get()) v->Initialize();
  initialized_ = true;
}

// Forgetting the identity makes the next configuration run in full, even for the reward the card
// held before it was disabled.
void UINewReward::OnEnable() {
  identity_.clear();
  busy_ = false;
}

// These routines use the card's members after their waits, so none may outlive it.
void UINewReward::OnDestroy() {
  StopRunning(reveal_);
  StopRunning(raritySound_);
  StopRunning(delayed_);
}

void UINewReward::SetIgnoreLayout(bool value) {
  if (engine::LayoutElement* e = layoutElement.Get()) e->ignoreLayout = value;
}

// Stops the previous idle effect and picks the next, leaving the new one's object switched off
// until ShowParticleIdle. A common or unknown rarity gets the common effect.
void UINewReward::ChooseIdle(Rarity rarity) {
  if (engine::ParticleSystem* current = idle_.Get()) {
    current->Owner()->SetActive(true);
    current->Stop(true);
  }
  switch (rarity) {
    case Rarity::RARE:
      idle_ = idleRare;
      break;
    case Rarity::EPIC:
      idle_ = idleEpic;
      break;
    case Rarity::LEGENDARY:
      idle_ = idleLegendary;
      break;
    default:
      idle_ = idleCommon;
      break;
  }
  SetActive(idle_.Get(), false);
}

void UINewReward::ShowParticleIdle() {
  // OnSummonHide empties idle_, so a card shown again without being configured falls back to the
  // common effect.
  if (!idle_) idle_ = idleCommon;
  if (engine::ParticleSystem* p = idle_.Get()) {
    p->Owner()->SetActive(true);
    p->Play(true);
  }
}

void UINewReward::ConfigureGold(std::int32_t amount, bool skipGoldVFXpreConfig) {
  ConfigureCurrency(PrizeKind::SoftCoin, amount);
  // ConfigureCurrency may return early for an unchanged amount; the effect is still reset here.
  if (CardToGoldVFX* v = cardToGoldVFX.Get(); v != nullptr && !skipGoldVFXpreConfig) v->PreConfigure(false);
}
void UINewReward::ConfigureGem(std::int32_t amount) { ConfigureCurrency(PrizeKind::HardCoin, amount); }
void UINewReward::ConfigureScroll(std::int32_t amount) { ConfigureCurrency(PrizeKind::SummonScrolls, amount); }
void UINewReward::ConfigureEventTickets(std::int32_t amount) { ConfigureCurrency(PrizeKind::EventTicket, amount); }

// Collects what differs between the currencies in one Look, then writes it to the widgets in a
// single shared pass.
void UINewReward::ConfigureCurrency(PrizeKind kind, std::int32_t value) {
  SetActive(towerBackground.Get(), false);
  // The kind is part of the identity: 100 gold after 100 gems is another reward.
  const std::string identity = std::to_string(static_cast<int>(kind)) + ":" + std::to_string(value);
  // The same kind and amount leave the card untouched, its bar included. OnEnable clears the
  // identity and so lifts this.
  if (identity == identity_) return;
  // Currencies use the common idle effect throughout. The rarity in Look, epic for gems and
  // tickets, decides the sound.
  ChooseIdle(Rarity::COMMON);
  identity_ = identity;

  struct Look {
    const char *titleKey, *levelKey;
    std::string cardSprite, frameSprite, icon, barEnd;
    Rarity rarity;
    const char *primary, *secondary;
    std::int32_t from, to;
  };
  MetagameUI* ui = MetagameUI::Instance();
  Look look{};
  switch (kind) {
    case PrizeKind::SoftCoin: {
      std::int32_t before = 0;
      if (ui != nullptr && ui->GetHeaderdView() != nullptr && ui->GetHeaderdView()->GetGoldBar() != nullptr) {
        // Gold counts up from what the header bar shows: with 500 there and a reward of 100, the
        // bar runs from 500 to 600. Without a header it starts at 0.
        before = ui->GetHeaderdView()->GetGoldBar()->GetCurrentValue();
      }
      look = {"CHEST_GOLD", "CHEST_YOUR_GOLD", uiAssets.goldCardSprite, uiAssets.goldFrame, uiAssets.goldSprite,
              lvlBarGlowGoldSprite, Rarity::COMMON, "#FFE183", "#C8C8C0", std::max(before, 0), before + value};
      break;
    }
    case PrizeKind::HardCoin: {
      const auto user = backend::DataManagerBase::GetUserData();
      // The stored gem count is taken to include the reward already, so the start is worked
      // backwards: 120 gems and a reward of 20 run from 100 to 120.
      const std::int32_t gems = user != nullptr ? user->gems : 0;
      look = {"GEMS", "YOUR_GEM", uiAssets.gemsCardSprite, uiAssets.gemsFrame, uiAssets.gemsSprite, lvlBarGlowGemsSprite,
              Rarity::EPIC, "#FE8DFF", "#FCDEFF", std::max(gems - value, 0), gems};
      break;
    }
    case PrizeKind::SummonScrolls: {
      // Read before the refresh event goes out, so a listener that updates the count can't shift
      // the bar's starting point.
      const std::int32_t scrolls = ui != nullptr && ui->GetEventsView() != nullptr ? ui->GetEventsView()->_currentScrolls : 0;
      look = {"SUMMON_SCROLLS", "YOUR_SCROLLS", uiAssets.scrollsCardSprite, uiAssets.goldFrame, uiAssets.scrollsSprite,
              lvlBarGlowScrollSprite, Rarity::COMMON, "#8BE8F6", "#C5EFFF", std::max(scrolls, 0), scrolls + value};
      MetagameEvents::Instance()->EventsCurrencyRefresh.Emit();
      break;
    }
    case PrizeKind::EventTicket: {
      const std::int32_t tickets = ui != nullptr && ui->GetEventsView() != nullptr ? ui->GetEventsView()->_currentTickets : 0;
      look = {"EVENT_TICKET", "YOUR_TICKETS", uiAssets.ticketsCardSprite, uiAssets.goldFrame, uiAssets.ticketsSprite,
              lvlBarGlowTicketSprite, Rarity::EPIC, "#FE8DFF", "#FCDEFF", std::max(tickets, 0), tickets + value};
      MetagameEvents::Instance()->EventsCurrencyRefresh.Emit();
      break;
    }
  }
  const engine::Color primary = ParseColor(look.primary);
  const engine::Color secondary = ParseColor(look.secondary);
  rarity_ = look.rarity;
  // Both flags are dropped so that an effect armed for an earlier card can't play on a currency.
  // This also keeps a card that has just turned to gold from converting again.
  isLegendaryCard_ = false;
  shouldPlayCardToGoldVFX_ = false;
  SetText(title.Get(), Localized(look.titleKey));
  SetText(rarity.Get(), Localized("CHEST_RESOURCE_CARD"), primary);
  SetText(category.Get(), "", primary);
  SetText(level.Get(), Localized(look.levelKey), secondary);
  SetSprite(portrait.Get(), look.cardSprite);
  SetSprite(frame.Get(), look.frameSprite);
  SetSprite(rewardIcon.Get(), look.icon);
  SetSprite(lvlBarGlowIcon.Get(), look.barEnd);
  SetText(amount.Get(), "x" + std::to_string(value));
  SetActive(amount.Get(), true);
  SetActive(amountNew.Get(), false);
  SetText(newCardText.Get(), "");
  SetSprite(mask.Get(), uiAssets.commonMask);
  SetSprite(background.Get(), commonBackground);
  if (CardExperienceBar* bar = experienceBar.Get()) {
    bar->Initialize();
    // The cast selects the card overload and passes no card, as a currency has none.
    bar->Initialize(static_cast<MetagameCard*>(nullptr));
    // The bar is only placed at its starting amount. The target waits in currentXP_ until the
    // reveal, and -1 stands where a card would give its upgrade requirement.
    bar->ConfigureForChest(look.from, -1, false);
    bar->addExperience = sfx.rewardAddGold;
  }
  currentXP_ = look.to;
  needXP_ = -1;
  // Lets the new reward play its rarity sound even if the timer of the previous one is still
  // running.
  rarityPlaying_ = false;
}

// Shared by chest cards and card choices. It sets rarity_ and isLegendaryCard_, which
// ConfigureConversion reads, so it must run first.
void UINewReward::ApplyCardLook(MetagameCard& card) {
  SetText(title.Get(), Upper(card.GetName()));
  SetSprite(portrait.Get(), card.cardSprite);
  const Rarity r = card.cardRarity();
  const engine::Color primary = ParseColor(PrimaryColors[RarityIndex(r)]);
  SetSprite(frame.Get(), uiAssets.GetFrameByRarity(r, card.cardType()));
  const std::string categoryWord = CategoryWord(card.cardType());
  // An epic card of type Power looks up CHEST_EPIC_SPELL, since that type's word is SPELL.
  SetText(rarity.Get(), Localized("CHEST_" + RarityWord(r) + "_" + categoryWord), primary);
  SetText(category.Get(), categoryWord, primary);
  rarity_ = r;
  isLegendaryCard_ = r == Rarity::LEGENDARY;
  const bool spell = card.cardType() == MetagameCard::CardType::Power;
  SetSprite(background.Get(), spell ? spellBackground : commonBackground);
  SetSprite(mask.Get(), spell ? uiAssets.spellMask : uiAssets.commonMask);
  SetSprite(rewardIcon.Get(), commonRewardIcon);
  // Callers hide this background beforehand, so a card that isn't a tower leaves it hidden.
  if (card.cardType() == MetagameCard::CardType::Tower && towerBackground) {
    SetActive(towerBackground.Get(), true);
    if (MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance()) {
      SetSprite(towerBackground.Get(), provider->GetTowerBackgroundSpriteByRarity(r));
    }
  }
}

// Chooses the effects for the icon's finish event. A maxed card is armed to turn into gold;
// otherwise the gold effect is reset to its plain look. A legendary card gets its own effect armed
// as well, but gold wins when both apply.
void UINewReward::ConfigureConversion(MetagameCard& card, std::int32_t goldPerCopy, std::int32_t copies) {
  CardToGoldVFX* toGold = cardToGoldVFX.Get();
  shouldPlayCardToGoldVFX_ = toGold != nullptr && card.GetIsMaxxed();
  if (shouldPlayCardToGoldVFX_) {
    toGold->Configure(card.cardType(), goldPerCopy, copies);
  } else if (toGold != nullptr) {
    toGold->PreConfigure(false);
  }
  if (CardToGoldVFX* legendary = legendaryCardVFX.Get(); legendary != nullptr && isLegendaryCard_) {
    legendary->PreConfigure(false);
    legendary->Configure(card.cardType(), 0, copies);
  }
}

void UINewReward::Configure(const backend::CardData& cardData, MetagameCard& card, bool forceNew) {
  SetActive(towerBackground.Get(), false);
  const std::string id = cardData._id.value_or("");
  // A repeated card id is skipped. An empty id never matches, so such a card is configured each
  // time.
  if (!id.empty() && identity_ == "card:" + id) return;
  ChooseIdle(Rarity::COMMON);
  identity_ = id.empty() ? std::string() : "card:" + id;

  const std::string reference = cardData.referenceCardId.value_or("");
  bool isNew = forceNew;
  if (!isNew) {
    const auto& cached = backend::CardsDataManager::Instance()->GetLocalCachedCards();
    // New means that no cached card carries the same reference. A cached card without a reference
    // never matches, because an empty optional doesn't equal any string.
    isNew = std::none_of(cached.begin(), cached.end(), [&reference](const backend::CardData& c) { return c.referenceCardId == reference; });
  }
  if (isNew) {
    SetText(amountNew.Get(), Localized("CHEST_NEW_CARD"));
    SetActive(amountNew.Get(), true);
    SetActive(amount.Get(), false);
  } else {
    SetText(amount.Get(), "x" + std::to_string(cardData.amount));
    SetActive(amount.Get(), true);
    SetActive(amountNew.Get(), false);
  }
  SetText(newCardText.Get(), "");

  ApplyCardLook(card);
  const Rarity r = card.cardRarity();
  const std::int32_t shownLevel = card.GetMinLevel(card._cardsSave.Level);
  SetText(level.Get(), Localized("CARD_STAT_LEVEL_TEXT") + " " + std::to_string(shownLevel), ParseColor(SecondaryColors[RarityIndex(r)]));

  // A forced new card counts from zero. Otherwise the bar starts at the copies owned: 12 owned and
  // 5 won run from 12 to 17.
  const std::int32_t owned = forceNew ? 0 : card._cardsSave.Experience;
  currentXP_ = cardData.amount + owned;
  // The requirement is kept at 2 or more, whatever the save holds.
  needXP_ = std::max(card._cardsSave.requiredUpgradeExperience, 2);
  SetSprite(lvlBarGlowIcon.Get(), lvlBarGlowArrowSprite);
  ChooseIdle(r);
  if (CardExperienceBar* bar = experienceBar.Get()) {
    bar->Initialize(&card);
    bar->ConfigureForChest(owned, needXP_, false);
    bar->addExperience = sfx.rewardAddCopy;
  }
  std::int32_t perCopy = 0;
  // The price per copy stays 0 while there are no admin settings.
  if (const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings()) perCopy = admin->GetRarityToGoldValuePerCopy(r);
  ConfigureConversion(card, perCopy, cardData.amount);
  rarityPlaying_ = false;
}

// A cached reward is used at once, otherwise it is requested. Both paths meet in FinishCardChoice.
// The card is held as a plain pointer, so it must live until the future completes.
web::Future<web::Unit> UINewReward::ConfigureCardChoice(MetagameCard* card, std::int32_t goldAmount, std::function<void()> onConfigureEnd) {
  SetActive(towerBackground.Get(), false);
  const std::string rewardId = card != nullptr ? card->_cardsSave._cardRewardID : std::string();
  using Found = std::optional<backend::CardsRewards>;
  web::Future<Found> found;
  if (Found cached = backend::CardsDataManager::Instance()->GetCardRewardById(rewardId)) {
    found = web::Future<Found>::FromValue(std::move(cached));
  } else {
    found = backend::CardsDataManager::Instance()->GetCardRewardByIdAsync(rewardId).Then([](const backend::CardRewardResult& result) {
      // A failed request becomes an empty result, which FinishCardChoice logs.
      return result.status == backend::ResultType::Success ? result.CardRewardsData : Found{};
    });
  }
  // The answer may arrive after the widget is gone, so the continuation holds a Ref and checks it
  // instead of capturing this.
  const engine::Ref<UINewReward> self(this);
  return found.Then([self, card, goldAmount, onConfigureEnd = std::move(onConfigureEnd)](const Found& reward) {
    if (UINewReward* widget = self.Get()) widget->FinishCardChoice(card, reward, goldAmount, onConfigureEnd);
    return web::Unit{};
  });
}

// The callback runs only on success: a missing reward or card is logged and returns before the
// texts, the bar or the stored reward change.
void UINewReward::FinishCardChoice(MetagameCard* card, const std::optional<backend::CardsRewards>& reward, std::int32_t goldAmount,
                                   const std::function<void()>& onConfigureEnd) {
  if (!reward) {
    AnalyticsBridge::LogError("While configure card choice Card rewards were not found");
    return;
  }
  if (card == nullptr) {
    AnalyticsBridge::LogError("While configure card choice Metagame card was null");
    return;
  }
  cardReward_ = reward;
  const auto& save = card->_cardsSave;
  // A card is new when it has no copies and is below level 2. Only then is the reward's level
  // added: level 0 with a reward of level 1 shows 1, while an owned card at level 4 still shows 4.
  const bool isNew = save.Experience == 0 && save.Level < 2;
  const std::int32_t shownLevel = save.Level + (isNew ? reward->Level : 0);
  SetText(amount.Get(), "x" + std::to_string(reward->Amount));
  SetActive(amount.Get(), true);
  SetActive(amountNew.Get(), false);
  SetText(newCardText.Get(), isNew ? Localized("CHEST_NEW_CARD") : std::string());
  ApplyCardLook(*card);
  const Rarity r = card->cardRarity();
  SetText(level.Get(), Localized("CARD_STAT_LEVEL_TEXT") + " " + std::to_string(shownLevel), ParseColor(SecondaryColors[RarityIndex(r)]));

  currentXP_ = save.Experience + reward->Amount;
  std::int32_t needed = save.requiredUpgradeExperience;
  // A new card takes its requirement from the provider's figure for level 2 instead of from its
  // save.
  if (isNew) needed = MetagameCardsDataProvider::Instance()->GetRequiredUpgradeLevel(r, 2);
  needXP_ = std::max(needed, 2);
  SetSprite(lvlBarGlowIcon.Get(), lvlBarGlowArrowSprite);
  ChooseIdle(r);
  if (CardExperienceBar* bar = experienceBar.Get()) {
    bar->Initialize(card);
    bar->ConfigureForChest(save.Experience, needXP_, false);
    bar->addExperience = sfx.rewardAddCopy;
  }
  // goldAmount counts as the price of one copy, as the effect multiplies it by the number of
  // copies.
  ConfigureConversion(*card, goldAmount, reward->Amount);
  if (onConfigureEnd) onConfigureEnd();
  rarityPlaying_ = false;
}

// Showing also jumps straight to the state when the animator has it. Hiding only clears the flag
// and leaves the change to the animator.
void UINewReward::SetLook(bool show, bool icon) {
  engine::Animator* a = animator.Get();
  if (a == nullptr) return;
  a->SetBool(icon ? "ShowIcon" : "Show", show);
  const char* state = icon ? ShowIconState : ShowState;
  if (show && a->HasState(state)) a->Play(state);
}

void UINewReward::OnAnimationEvent(const std::string& function) {
  if (function == IconFinishedEvent) OnShowOnlyIconAnimationFinished();
}

// An icon-only show plays its sound at once and ends here; its effects wait for the animation's
// finish event. openedInstantly matters only to that event, where it allows the legendary effect.
void UINewReward::Show(bool onlyIcon, bool openedInstantly) {
  wasOpenedInstantly_ = openedInstantly;
  SetIgnoreLayout(false);
  SetLook(true, onlyIcon);
  if (onlyIcon) {
    PlayRaritySFX();
    return;
  }
  StopRunning(reveal_);
  reveal_ = StartOn(*this, Reveal());
}

engine::Routine UINewReward::Reveal() {
  ShowParticleIdle();
  engine::WaitForSeconds half(0.5f);
  co_await &half;
  PlayRaritySFX();
  // A set busy_ means CancelAnimation took over during the half second. It fills the bar itself,
  // so this routine ends without reporting completion.
  if (busy_) co_return;
  busy_ = true;
  CardExperienceBar* bar = experienceBar.Get();
  // With a missing or inactive bar there is nothing to wait for, and completion is reported
  // straight away.
  if (bar != nullptr && bar->Owner()->ActiveInHierarchy()) {
    bar->ConfigureForChest(currentXP_, needXP_, true);
    engine::WaitForSeconds fill(bar->GetFillTime());
    co_await &fill;
  }
  if (OnBarFillCompleted) OnBarFillCompleted();
}

void UINewReward::OnShowOnlyIconAnimationFinished() {
  PlayNamed(mute_ ? std::string() : sfx.rewardSpawnOnlyIcon);
  // Turning into gold comes before the legendary effect, so a maxed legendary card plays only the
  // conversion.
  if (shouldPlayCardToGoldVFX_) {
    if (CardToGoldVFX* v = cardToGoldVFX.Get()) v->PlayTransformToGold();
  } else if (isLegendaryCard_ && wasOpenedInstantly_) {
    if (CardToGoldVFX* v = legendaryCardVFX.Get()) v->PlayLegendaryVFX();
    rarity_ = Rarity::LEGENDARY;
    // Has no effect while the rarity sound started by Show is still running.
    PlayRaritySFX();
  }
}

void UINewReward::Hide(bool onlyIcon) {
  SetLook(false, onlyIcon);
  SetIgnoreLayout(true);
  if (CardExperienceBar* bar = experienceBar.Get()) bar->Hide();
  // A reveal hidden before its bar filled must not report the fill later.
  StopRunning(reveal_);
  StopRunning(delayed_);
  // Must be cleared for the next show, or its Reveal would stop right after the rarity sound.
  busy_ = false;
  rarityPlayed_ = false;
  if (engine::ParticleSystem* p = idle_.Get()) {
    p->Stop(true);
    p->Owner()->SetActive(false);
  }
}

void UINewReward::HideInstantly() {
  StopRunning(reveal_);
  StopRunning(delayed_);
  if (engine::Animator* a = animator.Get()) {
    // This flag stays set until ResetCard clears it.
    a->SetBool("HideInstantly", true);
    a->SetBool("Show", false);
    a->SetBool("ShowIcon", false);
    if (a->HasState("Default")) a->Play("Default");
  }
  SetIgnoreLayout(true);
}

void UINewReward::ResetCard() {
  HideInstantly();
  if (engine::Animator* a = animator.Get()) a->SetBool("HideInstantly", false);
}

void UINewReward::PlayShowOnlyIconTrophyRoadAnimation() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool("ShowIconTrophy", true);
    a->SetBool("ShowIcon", false);
    a->SetBool("Show", false);
  }
  SetIgnoreLayout(false);
}

void UINewReward::PlaySummonRiftAnimation(Rarity /*rarity*/) {
  StopAllParticles();
  // The state is played only if the animator has it; the sounds follow either way, and the rarity
  // sound uses the rarity from the last configuration.
  if (engine::Animator* a = animator.Get(); a != nullptr && a->HasState(SummonRiftChosenState)) a->Play(SummonRiftChosenState, 0);
  PlayShowSFX();
  PlayRaritySFX();
}

void UINewReward::OnSummonHide() {
  if (engine::ParticleSystem* p = idle_.Get()) p->Stop(true);
  idle_ = {};
}

// Skips the opening of a reveal. It works only before the bar starts filling; after that busy_ is
// set and CompleteBar is the call that moves things on.
void UINewReward::CancelAnimation() {
  if (busy_ || !IsActiveAndEnabled()) return;
  busy_ = true;
  if (engine::Animator* a = animator.Get()) {
    a->SetBool("Show", true);
    if (a->HasState("IdleSingleCard")) a->Play("IdleSingleCard");
  }
  PlayRaritySFX();
  StopRunning(delayed_);
  delayed_ = StartOn(*this, AfterCancel());
}

// Starts the fill but doesn't report its end; after a cancel, that report comes from CompleteBar.
engine::Routine UINewReward::AfterCancel() {
  engine::WaitForSeconds wait(0.1f);
  co_await &wait;
  ShowParticleIdle();
  if (CardExperienceBar* bar = experienceBar.Get()) bar->ConfigureForChest(currentXP_, needXP_, true);
}

// Jumps the bar to its target, and does nothing until a reveal or a cancel has set busy_.
void UINewReward::CompleteBar() {
  if (!busy_) return;
  // The reveal is stopped first, or it would report the fill as well when its own wait ends.
  StopRunning(reveal_);
  if (CardExperienceBar* bar = experienceBar.Get()) bar->CancelFillAnimation(currentXP_);
  // This also drops a pending AfterCancel, which would otherwise start the fill again.
  StopRunning(delayed_);
  delayed_ = StartOn(*this, AfterComplete());
}

engine::Routine UINewReward::AfterComplete() {
  engine::WaitForSeconds wait(0.1f);
  co_await &wait;
  if (OnBarFillCompleted) OnBarFillCompleted();
  if (CardExperienceBar* bar = experienceBar.Get()) bar->StopAllSFX();
}

void UINewReward::PlayShowSFX() {
  if (!mute_) PlayNamed(sfx.rewardSpawn);
}

// One rarity sound at a time: the flag stays up for the length of the sound, and calls made
// meanwhile are ignored. Muted or inactive cards stay silent.
void UINewReward::PlayRaritySFX() {
  if (rarityPlaying_ || mute_ || !IsActiveAndEnabled()) return;
  const std::string* name = nullptr;
  switch (rarity_) {
    case Rarity::COMMON:
      name = &sfx.rewardCommon;
      break;
    case Rarity::RARE:
      name = &sfx.rewardRare;
      break;
    case Rarity::EPIC:
      name = &sfx.rewardEpic;
      break;
    case Rarity::LEGENDARY:
      name = &sfx.rewardLegendary;
      break;
    default:
      break;
  }
  StopRunning(raritySound_);
  rarityPlaying_ = true;
  double length = 0;
  if (name != nullptr && !name->empty()) {
    const engine::Vector3 at = Owner()->localPosition;
    length = UtilsAudio::PlaySound(*name, engine::Vector2{at.x, at.y}).Length();
  }
  // Without a sound the length is 0 and the timer ends after a zero wait. A negative length is
  // raised to 0.
  raritySound_ = StartOn(*this, RaritySoundEnd(static_cast<float>(std::max(length, 0.0))));
  // If the timer didn't start, nothing would lower the flag and later rarity sounds would be
  // blocked.
  if (!raritySound_) rarityPlaying_ = false;
  rarityPlayed_ = true;
}

engine::Routine UINewReward::RaritySoundEnd(float seconds) {
  engine::WaitForSeconds wait(seconds);
  co_await &wait;
  rarityPlaying_ = false;
}

// Looks at the flag, not at the animation's progress. An icon-only show sets a different flag, so
// it doesn't count as shown here, and neither does a card without an animator.
bool UINewReward::IsOnHideAnimation() const {
  const engine::Animator* a = animator.Get();
  return a == nullptr || !a->GetBool("Show");
}

void UINewReward::PlayShowOnlyIconAnimation() {
  if (engine::Animator* a = animator.Get()) a->SetBool("ShowIcon", false);
}

// ---- UiNewRewardSummonRift ----

void UiNewRewardSummonRift::LegendaryShown(bool value) {
  if (engine::Animator* a = summonLegendaryFx.Get()) a->SetBool("Show", value);
}

void UiNewRewardSummonRift::StopFx() {
  // The delayed start is cancelled before the particles are cleared, or it could play them again
  // afterwards.
  StopRunning(fx_);
  if (engine::ParticleSystem* p = fxPS.Get()) p->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
}

void UiNewRewardSummonRift::Awake() {
  UINewReward::Awake();
  LegendaryShown(false);
}

void UiNewRewardSummonRift::OnDestroy() {
  StopRunning(fx_);
  UINewReward::OnDestroy();
}

void UiNewRewardSummonRift::Initialize() {
  UINewReward::Initialize();
  LegendaryShown(false);
}

engine::Routine UiNewRewardSummonRift::PlayFxSoon() {
  engine::WaitForSeconds wait(0.05f);
  co_await &wait;
  if (engine::ParticleSystem* p = fxPS.Get()) p->Play(true);
}

// The flags must be ready before the base call. A legendary card is forced to count as opened
// instantly, so that the finish event takes its legendary branch; the other rarities keep the
// caller's value.
void UiNewRewardSummonRift::Show(bool onlyIcon, bool openedInstantly) {
  isLegendaryCard_ = false;
  if (GetRarity() == Rarity::LEGENDARY) {
    LegendaryShown(true);
    StopRunning(fx_);
    fx_ = StartOn(*this, PlayFxSoon());
    isLegendaryCard_ = true;
    openedInstantly = true;
  }
  UINewReward::Show(onlyIcon, openedInstantly);
  PlayShowSFX();
}

void UiNewRewardSummonRift::OnShowOnlyIconAnimationFinished() {
  UINewReward::OnShowOnlyIconAnimationFinished();
  // Plays in addition to whatever the base handler started, the gold conversion included.
  if (isLegendaryCard_ && forceLegendarySFX) CardToGoldVFX::PlayLegendarySfx();
}

void UiNewRewardSummonRift::Hide(bool onlyIcon) {
  UINewReward::Hide(onlyIcon);
  // The base Hide leaves rarity_ alone, so the test still sees the rarity that was shown.
  if (GetRarity() == Rarity::LEGENDARY) {
    LegendaryShown(false);
    StopFx();
  }
}

void UiNewRewardSummonRift::HideInstantly() {
  UINewReward::HideInstantly();
  if (GetRarity() == Rarity::LEGENDARY) {
    LegendaryShown(false);
    StopFx();
  }
}

void UiNewRewardSummonRift::StopParticles() { StopFx(); }

// Lowers the legendary animation whatever the rarity, unlike Hide, which does so only for a
// legendary card.
void UiNewRewardSummonRift::OnSummonHide() {
  UINewReward::OnSummonHide();
  LegendaryShown(false);
}

// Also drops the idle effect through OnSummonHide, so the card must be configured again to get
// back the one for its rarity.
void UiNewRewardSummonRift::ResetCard() {
  UINewReward::ResetCard();
  OnSummonHide();
  LegendaryShown(false);
}

}  // namespace client::metagame
