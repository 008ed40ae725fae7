/*
 * Drives one card upgrade from preview to closing. Showing the screen picks effects by rarity and
 * a card widget by type, lays out the statistics, and only then sends the request, because the
 * answer handlers rely on that state. Success starts a coroutine that plays the sequence; failure
 * closes the screen. While _skipAuthorized is set, a tap stops the coroutine and applies its end
 * state directly. Both endings scale the OK button back up, emit the same finished event and leave
 * the screen waiting for OK. Initialize hooks up the button and the animator event beforehand.
 */
#include "client/metagame/CardsLevelUpScreenView.h"

#include <algorithm>
#include <exception>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/CardStatFormat.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

using ValueType = sim::ConfigurationValueType;

bool IsExcluded(const std::string& key) {
  return std::any_of(std::begin(CardsLevelUpScreenView::Excluded), std::end(CardsLevelUpScreenView::Excluded),
                     [&key](const char* name) { return key == name; });
}

// Whether the value at `next` differs from the one at `current`: numbers by value, texts only
// through the digits of a "%" text; anything else counts as unchanged.
bool Changes(const sim::ConfigurationValue& value, std::int64_t current, std::int64_t next) {
  // The two levels are compared through their raw values, so a change is judged before any display
  // formatting is applied.
  switch (value.Type) {
    case ValueType::FP:
    case ValueType::Int:
      return CardStatFormat::RawValueAt(value, current) != CardStatFormat::RawValueAt(value, next);
    case ValueType::String: {
      const std::string nextText = CardStatFormat::RawValueAt(value, next);
      // "10%" followed by "12%" is a change, while "10%" twice is not. A next text without a
      // percent sign is unchanged even when the wording differs.
      if (nextText.find('%') == std::string::npos) return false;
      const auto nextDigits = CardStatFormat::PercentDigits(nextText);
      return nextDigits.has_value() && nextDigits != CardStatFormat::PercentDigits(CardStatFormat::RawValueAt(value, current));
    }
    default:
      return false;
  }
}

// The shown level's array indices: current is the level below, next the level itself.
std::int32_t ShownLevel(const MetagameCard& card) { return card.GetMinLevel(card._cardsSave.Level); }

bool IsRank(const sim::ConfigurationValue& value) { return value.Key == "CARD_RANK"; }

void SetGroup(engine::CanvasGroup* group, bool on) {
  if (group == nullptr) return;
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

void StopAndClear(engine::ParticleSystem* system) {
  // Clears the particles already in the air as well, so nothing from the previous card lingers
  // when the screen is reused or hidden.
  if (system != nullptr) system->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
}

void PlaySound(const std::string& name) {
  if (!name.empty()) UtilsAudio::PlaySound(name);
}

}  // namespace

// May run again on the same object: the effects, rows and list are reset each time, while
// initialized_ keeps the two listeners from being added twice, which would make one click close
// the screen twice.
void CardsLevelUpScreenView::Initialize() {
  if (engine::Canvas* c = canvas.Get()) c->sortingOrder = 5;
  SetParticles(MetagameCard::CardRarity::COMMON);
  if (engine::Button* ok = _okButton.Get(); ok != nullptr && !initialized_) {
    // The callback holds an engine reference and tests it, so a click delivered after the screen
    // is gone does nothing.
    okListener_ = ok->onClick.AddListener([life = engine::Ref<CardsLevelUpScreenView>(this)] {
      if (life) life->OnOkButtonClicked();
    });
  }
  HideLevelUpScreen(true);
  for (auto& row : _statsToShow) {
    if (StatInfoIcon* r = row.Get()) r->Initialize();
  }
  _cardsAvailableToLevelUp.clear();
  if (CustomAnimatorEvents* events = _customAnimatorEvents.Get(); events != nullptr && !initialized_) {
    explodeListener_ = events->Event01Reached.AddListener([life = engine::Ref<CardsLevelUpScreenView>(this)] {
      if (life) life->CardReadyToExplode();
    });
  }
  _skipAuthorized = false;
  initialized_ = true;
}

void CardsLevelUpScreenView::OnDestroy() {
  // Without a completed Initialize the listener ids are still 0 and belong to no registration, so
  // there is nothing to remove.
  if (!initialized_) return;
  if (CustomAnimatorEvents* events = _customAnimatorEvents.Get()) events->Event01Reached.RemoveListener(explodeListener_);
  if (engine::Button* ok = _okButton.Get()) ok->onClick.RemoveListener(okListener_);
  initialized_ = false;
}

void CardsLevelUpScreenView::ShowLevelUpScreen(CardView& cardView) {
  _isOpen = true;
  // Taps are ignored while the request is pending; OnLevelUpSuccess turns skipping on.
  _skipAuthorized = false;
  SetParticles(cardView.Rarity());
  // Must come before ConfigureCardStats: it hides all the statistic rows, and it sets _card, which
  // the success handler reads.
  ConfigureInfo(cardView);
  MetagameCard* card = cardView.GetMetagameCard();
  if (card != nullptr) ConfigureCardStats(*card);
  if (CardExperienceBar* bar = _experienceBar.Get(); bar != nullptr && card != nullptr) {
    bar->Configure(card->_cardsSave.Experience, card->_cardsSave.requiredUpgradeExperience, false);
  }
  if (engine::Animator* a = animator.Get()) {
    // With an animator the "Show" state brings the screen up; without one the two canvas groups
    // are switched on directly.
    a->Play("Show");
  } else {
    SetGroup(_canvasGroup.Get(), true);
    SetGroup(_panelCanvasGroup.Get(), true);
  }
  // The OK button stays at zero size until the animation ends or is skipped, so the screen can't
  // be closed midway. A failed request closes it instead.
  SetOkScale(0);
  if (engine::Animator* a = cardAnimator.Get()) a->Play(_idleAnimation);
  // Reset before the request goes out, since a levelUpRequest hook may answer within the call and
  // start the animation for this card.
  _exploded = false;
  if (card != nullptr) SendLevelUpRequest(card->GetCardID());
  if (MetagameUI* ui = MetagameUI::Instance()) ui->HideMainBackground();
  PlaySound(sfx.start);
}

void CardsLevelUpScreenView::ShowLevelUpScreenDEBUG(CardView& cardView) {
  _isOpen = true;
  SetParticles(cardView.Rarity());
  ConfigureInfo(cardView);
  // With no statistics, ShowCardStats reveals nothing and the routine's wait of _timeToDelayIcons
  // times statCount becomes zero.
  stats_.clear();
  statCount = 0;
  statCountToShow = 0;
  MetagameCard* card = cardView.GetMetagameCard();
  if (CardExperienceBar* bar = _experienceBar.Get(); bar != nullptr && card != nullptr) {
    bar->Configure(card->_cardsSave.Experience, card->_cardsSave.requiredUpgradeExperience, false);
  }
  SetGroup(_canvasGroup.Get(), true);
  SetGroup(_panelCanvasGroup.Get(), true);
  SetOkScale(0);
  _exploded = false;
  Owner()->SetActive(true);
  // Two routines running together would both drive the same bar, level text and OK button, so an
  // earlier one is stopped first.
  if (levelUpRoutine_) engine::RoutineScheduler::Stop(levelUpRoutine_);
  levelUpRoutine_ = engine::Engine::Get().Routines().Start(this, LevelUpRoutine(card));
  _skipAuthorized = true;
  MetagameEvents::Instance()->EventCardLeveledUp.Emit();
  if (MetagameUI* ui = MetagameUI::Instance()) ui->HideHudMenues();
  PlaySound(sfx.start);
}

void CardsLevelUpScreenView::SendLevelUpRequest(const std::string& cardId) {
  // A set hook replaces the backend call completely, including its retries; its owner must then
  // deliver the success or failure itself.
  if (levelUpRequest) {
    levelUpRequest(cardId);
    return;
  }
  using Record = backend::LevelUpResult;
  // The answer can arrive after the screen is destroyed, so both callbacks check this reference
  // before touching the object.
  const engine::Ref<CardsLevelUpScreenView> life(this);
  backend::DataManagerUtils::InvokeWithRetry(
      [cardId] { return backend::CardsDataManager::Instance()->LevelUpCardById(cardId); },
      [life](const Record& record) {
        // An answer without level-up data still counts as a success: a default record is passed on
        // and the animation plays.
        if (life) life->OnLevelUpSuccess(record.levelUpData.value_or(backend::LevelUpData{}));
      },
      [life](const backend::ErrorData& error) {
        if (life) life->OnLevelUpFailed(error);
      },
      500, true, true);
}

// Used for the first setup, for OK and for a failed request. An instant hide starts the "Hide"
// state at normalised time 1, its end, rather than playing it from 0.
void CardsLevelUpScreenView::HideLevelUpScreen(bool instantly) {
  if (engine::Animator* a = animator.Get(); a != nullptr && a->HasState("Hide")) {
    a->Play("Hide", instantly ? 1.0f : 0.0f);
  } else {
    SetGroup(_canvasGroup.Get(), false);
    SetGroup(_panelCanvasGroup.Get(), false);
  }
  StopEffects();
  UtilsAudio::StopAllSoundsOfTransform(*Owner());
  // The rays of all four rarities are cleared, not just the chosen ones, so the result does not
  // depend on which card was shown last.
  for (engine::ParticleSystem* rays : {commonRays.Get(), epicRays.Get(), rareRays.Get(), legendaryRays.Get()}) StopAndClear(rays);
  _skipAuthorized = false;
  _isOpen = false;
}

void CardsLevelUpScreenView::OnOkButtonClicked() {
  HideLevelUpScreen(false);
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventTurnOffPP.Emit();
  hub->EventCardLeveledUpClosePressed.Emit();
  // Brings back the background that ShowLevelUpScreen hid; the failure path does the same.
  if (MetagameUI* ui = MetagameUI::Instance()) ui->ShowMainBackground();
}

void CardsLevelUpScreenView::OnLevelUpFailed(const backend::ErrorData& error) {
  // Without this the screen would stay up with its OK button scaled away.
  HideLevelUpScreen(false);
  if (MetagameUI* ui = MetagameUI::Instance()) ui->ShowMainBackground();
  // Other errors, such as a lost connection, only close the screen. The pop-up needs both this
  // code and the matching text in the response.
  if (error.code != backend::ErrorCode::ValidationError) return;
  // The backend names the refusal in its answer ("not enough gold").
  if (error.response.find("not enough gold") == std::string::npos) return;
  NotEnoughCurrencyPopUp* popUp = nullptr;
  if (MetagameUI* ui = MetagameUI::Instance()) popUp = ui->GetNotEnoughCurrencyPopUp();
  // Falls back to a scene search when there is no MetagameUI or it has no pop-up to give.
  if (popUp == nullptr) popUp = engine::Engine::Get().FindObjectOfType<NotEnoughCurrencyPopUp>(true);
  if (popUp != nullptr) popUp->SetCurrencyType(NotEnoughCurrencyPopUp::CurrencyType::LevelUpSoftCoin);
}

// Keeps each card at most once in the list: it is added when the pieces suffice and removed when
// they no longer do. The list holds plain pointers and does not own the cards.
void CardsLevelUpScreenView::RefreshCardsAvailableList(CardView& cardView) {
  MetagameCard* card = cardView.GetMetagameCard();
  if (card == nullptr) return;
  const auto it = std::find(_cardsAvailableToLevelUp.begin(), _cardsAvailableToLevelUp.end(), card);
  const bool listed = it != _cardsAvailableToLevelUp.end();
  const bool enough = cardView.HasEnoughCardPiecesToUpgrade();
  if (enough && !listed) _cardsAvailableToLevelUp.push_back(card);
  if (!enough && listed) _cardsAvailableToLevelUp.erase(it);
}

void CardsLevelUpScreenView::RefreshAllCardsAvailableList(const std::vector<CardView*>& allCards) {
  for (CardView* view : allCards) {
    // Skipped views leave the list untouched, so a card that was listed before it was hidden stays
    // listed until it is refreshed again.
    if (view == nullptr || view->GetMetagameCard() == nullptr || view->GetMetagameCardIsLocked()) continue;
    if (view->State() == CardUIState::Hidden) continue;
    RefreshCardsAvailableList(*view);
  }
}

engine::SceneObject* CardsLevelUpScreenView::GetConfirmButton() const {
  return _okButton ? _okButton->Owner() : nullptr;
}

void CardsLevelUpScreenView::SetParticles(MetagameCard::CardRarity rarity) {
  // Has to run before explosion_ and charge_ are reassigned; afterwards the previous rarity's
  // effects could no longer be reached through them and would keep playing.
  StopEffects();
  for (engine::Image* glow : {_glowFrameHero.Get(), _glowFrameColorTower.Get(), _glowFrameColorPower.Get()}) {
    if (glow != nullptr) glow->color = _glowFrameCommonColor;
  }
  for (engine::SceneObject* overlay : {commonBack.Get(), commonFront.Get(), epicBack.Get(), epicFront.Get(), rareBack.Get(),
                                       rareFront.Get(), legendaryBack.Get(), legendaryFront.Get()}) {
    if (overlay != nullptr) overlay->SetActive(false);
  }
  // The common set is the starting point, so a rarity without its own case still gets a complete
  // set of overlays, rays and colour.
  engine::SceneObject* back = commonBack.Get();
  engine::SceneObject* front = commonFront.Get();
  rays_ = commonRays;
  engine::Color glow = _glowFrameCommonColor;
  switch (rarity) {
    case MetagameCard::CardRarity::RARE:
      // The rare tint comes from _glowFrameRarityColor, whose name does not mention the rarity it
      // serves.
      explosion_ = explosionRare, charge_ = chargeRare, glow = _glowFrameRarityColor;
      back = rareBack.Get(), front = rareFront.Get(), rays_ = rareRays;
      break;
    case MetagameCard::CardRarity::LEGENDARY:
      explosion_ = explosionLegendary, charge_ = chargeLegendary, glow = _glowFrameLegendaryColor;
      back = legendaryBack.Get(), front = legendaryFront.Get(), rays_ = legendaryRays;
      break;
    case MetagameCard::CardRarity::EPIC:
      explosion_ = explosionEpic, charge_ = chargeEpic, glow = _glowFrameEpicColor;
      back = epicBack.Get(), front = epicFront.Get(), rays_ = epicRays;
      break;
    default:
      explosion_ = explosionCommon, charge_ = chargeCommon;
      break;
  }
  for (engine::Image* image :
       {_glowIconFront.Get(), _glowFrameHero.Get(), _glowFrameColorTower.Get(), _glowFrameColorPower.Get()}) {
    if (image != nullptr) image->color = glow;
  }
  if (back != nullptr) back->SetActive(true);
  if (front != nullptr) front->SetActive(true);
}

void CardsLevelUpScreenView::ConfigureInfo(CardView& cardView) {
  // All three widgets are hidden first because the previous card may have been of another type and
  // used another widget.
  for (CardView* widget : {_selectedCardHero.Get(), _selectedCardTower.Get(), _selectedCardPower.Get()}) {
    if (widget != nullptr) widget->HideCard();
  }
  std::string front;
  switch (cardView.CardType()) {
    case MetagameCard::CardType::Tower:
      _card = _selectedCardTower, front = towerGlow;
      break;
    case MetagameCard::CardType::Power:
      _card = _selectedCardPower, front = spellGlow;
      break;
    // Any type other than Tower or Power is shown in the hero widget.
    default:
      _card = _selectedCardHero, front = heroGlow;
      break;
  }
  // An empty sprite name keeps the sprite the image already has.
  if (engine::Image* glow = _glowIconFront.Get(); glow != nullptr && !front.empty()) glow->sprite = front;
  MetagameCard* card = cardView.GetMetagameCard();
  if (CardView* widget = _card.Get()) {
    widget->Configure(card);
    if (card != nullptr) widget->SetRarity(card->cardRarity());
    if (cardView.Icon && widget->Icon) widget->SetIcon(cardView.Icon->sprite);
    if (cardView.CardType() == MetagameCard::CardType::Tower && cardView.rarityBackground) {
      widget->SetTowerRarityBackground(cardView.rarityBackground->sprite);
    }
    // This is still the level of the view that opened the screen. The new level is written later,
    // by the routine or by a skip.
    widget->SetLevel(cardView.Level());
    widget->ShowCard(true);
  }
  if (card != nullptr) {
    if (engine::Text* name = _cardNameTitle.Get()) name->SetText(card->GetName());
    if (engine::Text* rarity = _cardRarityTitle.Get()) {
      rarity->SetText(card->GetRarityText());
      rarity->color = MetagameCardsDataProvider::Instance()->GetMetagameCardsData().GetTextRarityColor(card->cardRarity());
    }
  }
  for (auto& row : _statsToShow) {
    // Rows stay hidden until ShowCardStats reveals them, so the figures do not appear before the
    // bar has filled.
    if (StatInfoIcon* r = row.Get()) r->HideIcon();
  }
}

std::vector<CardsLevelUpScreenView::CustomStat> CardsLevelUpScreenView::OrderedStats(const MetagameCard& card) {
  const std::int32_t level = ShownLevel(card);
  // A shown level of 5 compares index 4 with index 5. At level 0 both indices are 0, so no
  // statistic counts as changed.
  const std::int64_t current = std::max<std::int64_t>(level - 1, 0);
  // Each group keeps the configuration's own order. A source order of unchanged A, changed B,
  // CARD_RANK comes out as CARD_RANK, B, A.
  std::vector<CustomStat> rank, changed, unchanged;
  for (const sim::ConfigurationValue& value : card.GetConfigurationStats(0)) {
    if (IsExcluded(value.Key)) continue;
    CustomStat stat{value, Changes(value, current, level)};
    (IsRank(value) ? rank : stat.hasLeveledUp ? changed : unchanged).push_back(std::move(stat));
  }
  rank.insert(rank.end(), changed.begin(), changed.end());
  rank.insert(rank.end(), unchanged.begin(), unchanged.end());
  return rank;
}

// Binds statistics to rows by index, after ConfigureInfo has hidden the rows. It only prepares
// them; ShowCardStats makes them appear.
void CardsLevelUpScreenView::ConfigureCardStats(MetagameCard& card) {
  stats_ = OrderedStats(card);
  statCount = static_cast<std::int32_t>(stats_.size());
  statCountToShow = 0;
  const auto rows = static_cast<std::int32_t>(_statsToShow.size());
  // The last row is held in reserve. With 6 rows, n is 5; if the rank is unchanged its row 0 is
  // switched off, n grows to 6, and rows 1 to 5 still show five statistics.
  std::int32_t n = rows - 1;
  // With fewer than two rows nothing is laid out, and statCountToShow stays 0.
  if (n < 1) return;
  const std::int32_t level = ShownLevel(card);
  const std::int64_t current = std::max<std::int64_t>(level - 1, 0);
  for (std::int32_t index = 0; index < n && index < statCount; ++index) {
    StatInfoIcon* row = _statsToShow[static_cast<std::size_t>(index)].Get();
    // Row and statistic share an index, so a missing row drops its statistic instead of passing it
    // to the next row.
    if (row == nullptr) continue;
    const sim::ConfigurationValue& value = stats_[static_cast<std::size_t>(index)].value;
    if (IsRank(value) && CardStatFormat::RawValueAt(value, current) == CardStatFormat::RawValueAt(value, level)) {
      row->Owner()->SetActive(false);
      // The hidden rank row frees a place for one more statistic, within the rows there are.
      n = std::min(n + 1, rows);
      continue;
    }
    row->Owner()->SetActive(true);
    row->ConfigureLevelUp(card, value);
    // This is an upper bound for the index, not a count of filled rows: 3 statistics in 6 rows can
    // leave it at 5. That is why ShowCardStats also checks statCount.
    statCountToShow = n;
  }
}

void CardsLevelUpScreenView::ShowCardStats(float delay) {
  for (std::int32_t index = 0; index < statCountToShow && index < statCount; ++index) {
    if (static_cast<std::size_t>(index) >= _statsToShow.size()) break;
    StatInfoIcon* row = _statsToShow[static_cast<std::size_t>(index)].Get();
    // Leaves out the rank row that ConfigureCardStats switched off.
    if (row == nullptr || !row->Owner()->ActiveInHierarchy()) continue;
    // Rows start one after another: with a delay of 0.2, row 3 starts at 0.6 seconds. A delay of
    // 0, as used by a skip, starts them all together.
    row->ShowIcon(static_cast<float>(index) * delay, delay <= 0);
  }
}

void CardsLevelUpScreenView::OnLevelUpSuccess(const backend::LevelUpData& levelUpData) {
  // The object is activated before the routine is started on it.
  Owner()->SetActive(true);
  MetagameCard* card = _card ? _card->GetMetagameCard() : nullptr;
  if (levelUpRoutine_) engine::RoutineScheduler::Stop(levelUpRoutine_);
  levelUpRoutine_ = engine::Engine::Get().Routines().Start(this, LevelUpRoutine(card));
  // From here a tap can jump to the end, because the upgrade itself is already confirmed.
  _skipAuthorized = true;
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventCardLeveledUp.Emit();
  hub->EventUpdateCurrencies.Emit();
  // Comes last, so the animation and the events are already under way whatever happens in the
  // reports.
  ReportUpgrade(levelUpData, card);
}

void CardsLevelUpScreenView::ReportUpgrade(const backend::LevelUpData& data, const MetagameCard* card) {
  // Standard exceptions end here: they are logged and don't reach the success handler.
  try {
    if (!data.cardData) return;
    const backend::CardData& record = *data.cardData;
    // Unknown player progress or a missing user record does not cancel the reports; they go out
    // with default values.
    backend::UserLvlData level;
    if (const auto known = backend::XpRoadDataManager::Instance()->GetUserLvlData()) level = *known;
    AnalyticsBalances balances;
    std::int32_t trophies = 0;
    if (data.user) {
      balances = {data.user->gold, data.user->gems, data.user->summonScrolls, data.user->eventTickets};
      trophies = data.user->trophies;
    }
    // The record's level becomes part of the context, so level 7 gives "card_upgrade_7".
    const std::string context = "card_upgrade_" + std::to_string(record.level);
    const std::string name = record.GetAnalyticsCardName();
    const AnalyticsDataCollector* collector = AnalyticsDataCollector::Find();
    // Sends both the experience inside the player's level and what remains: 30 out of 100 is
    // reported as 30 and 70.
    AnalyticsBridge::EarnXpLog(name, collector != nullptr ? collector->GetXpEarned() : 0, level.playerCurrentXPInLvl,
                               level.playerMaxXPInLvl - level.playerCurrentXPInLvl, context, level.playerLevel, balances);
    AnalyticsBridge::ItemFlowLog("card_upgrade", "sink", "card", record.type.value_or(""), name,
                                 card != nullptr ? card->_cardsSave.Experience : 0, context, balances);
    AnalyticsBridge::ItemUpgradeLog(record.GetAnalyticsCardFamily(), name, record.level, level.playerLevel, trophies);
  } catch (const std::exception& e) {
    AnalyticsBridge::LogException(e);
  }
}

// Sets the pace of the bar as well as the particles; without a charge effect the fill time is 0.
float CardsLevelUpScreenView::ChargeDuration() const { return charge_ ? charge_->duration : 0.0f; }

void CardsLevelUpScreenView::StopEffects() {
  // Reaches only the currently selected pair, so callers must stop the effects before choosing
  // another rarity.
  StopAndClear(explosion_.Get());
  StopAndClear(charge_.Get());
}

void CardsLevelUpScreenView::SetOkScale(float scale) {
  engine::SceneObject* ok = GetConfirmButton();
  if (ok == nullptr || ok->Parent() == nullptr) return;
  // The scale goes on the button's parent, so whatever shares that parent grows and shrinks with
  // it.
  ok->Parent()->localScale = {scale, scale, scale};
}

void CardsLevelUpScreenView::RebuildLayout() {
  engine::SceneObject* root = _rectTransformToRebuild.Get();
  if (root == nullptr) return;
  if (auto* group = root->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) group->Layout();
}

// Runs in steps across frames: charge and bar, new level, refilled bar, statistics, then OK. It
// keeps the raw card pointer through every wait, so the card must stay alive until the routine
// ends or is stopped. A null card is tolerated, with zeros for the bar.
engine::Routine CardsLevelUpScreenView::LevelUpRoutine(MetagameCard* card) {
  MetagameEvents::Instance()->EventTurnOnPP.Emit();
  if (engine::Animator* a = cardAnimator.Get()) a->Play(_levelUpAnimation);
  if (charge_) charge_->Play(true);
  PlaySound(sfx.particles);
  CardExperienceBar* bar = _experienceBar.Get();
  const std::int32_t owned = card != nullptr ? card->_cardsSave.Experience : 0;
  const std::int32_t needed = card != nullptr ? card->_cardsSave.requiredUpgradeExperience : 0;
  if (bar != nullptr) {
    // Filling the bar takes as long as the charge effect, so the two run side by side.
    bar->SetFillTime(ChargeDuration());
    bar->Configure(owned, needed, false);
    bar->OnCardLevelUp();
    while (bar->IsFilling()) co_await engine::NextFrame{};
  }
  // The upgrade may have used up the pieces, so the card's place in the available list is checked
  // again.
  if (_card) RefreshCardsAvailableList(*_card.Get());
  while (charge_ && charge_->ParticleCount() > 0) co_await engine::NextFrame{};
  if (_card && card != nullptr) _card->SetLevel(ShownLevel(*card));
  {
    // The wait object is awaited by address, and the enclosing block keeps it alive until the
    // routine resumes. The other waits below follow the same pattern.
    engine::WaitForSecondsRealtime wait(0.25f);
    co_await &wait;
  }
  if (bar != nullptr && card != nullptr) {
    // The second fill, towards the next level's requirement, takes half the time of the first.
    bar->SetFillTime(ChargeDuration() / 2);
    bar->Configure(card->_cardsSave.Experience, card->_cardsSave.requiredUpgradeExperience, true);
  }
  ShowCardStats(_timeToDelayIcons);
  {
    // The layout is rebuilt only after this wait, once the rows have been told to appear.
    engine::WaitForEndOfFrame end;
    co_await &end;
  }
  RebuildLayout();
  {
    // Waits for the staggered rows: 5 statistics at 0.2 seconds give 1 second. It uses statCount,
    // which includes statistics that found no row.
    engine::WaitForSecondsRealtime wait(_timeToDelayIcons * static_cast<float>(statCount));
    co_await &wait;
  }
  // Skipping ends before the OK button starts to grow, so a press meant for OK is not also taken
  // as a skip.
  _skipAuthorized = false;
  const double start = engine::Engine::Get().GetTime().UnscaledTime();
  for (;;) {
    const double elapsed = engine::Engine::Get().GetTime().UnscaledTime() - start;
    // With a delay of 0.2, 0.05 seconds elapsed gives 0.25. A delay of zero or less yields 1 at
    // once, which avoids the division and shows OK immediately.
    const float t = _timeToDelayIcons > 0 ? static_cast<float>(elapsed) / _timeToDelayIcons : 1.0f;
    if (t >= 1) break;
    SetOkScale(Mathfx::Berp(0, 1, t));
    co_await engine::NextFrame{};
  }
  // The loop leaves without drawing t = 1, so the exact final size is set here.
  SetOkScale(1);
  if (charge_) charge_->Stop(true);
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Emit();
  // Emptying the handle makes IsAnimating false. Listeners of the finished event above still see
  // it as true.
  levelUpRoutine_ = {};
}

void CardsLevelUpScreenView::CardReadyToExplode() {
  // The animator event can arrive more than once for one card; the flag lets the explosion and its
  // sounds run only once until the next show resets it.
  if (_exploded) return;
  _exploded = true;
  if (explosion_) explosion_->Play(true);
  if (rays_) rays_->Play(true);
  PlaySound(sfx.explosion);
  // Tied to this object's transform, which lets HideLevelUpScreen stop it together with the
  // object's other sounds.
  if (!sfx.background.empty()) UtilsAudio::PlaySoundOnTransform(sfx.background, *Owner());
}

void CardsLevelUpScreenView::Update() {
  // The flag is tested first, so input is read only while a skip is allowed and there is a card to
  // finish.
  if (!_skipAuthorized || !_card || _card->GetMetagameCard() == nullptr) return;
  const engine::Input& input = engine::Engine::Get().GetInput();
  bool pressed = input.GetMouseButtonDown(0);
  // A touch counts only in the frame it begins, so a finger already resting on the screen does not
  // skip.
  for (int i = 0; !pressed && i < input.TouchCount(); ++i) pressed = input.GetTouch(i).phase == engine::TouchPhase::Began;
  if (pressed) OnSkip(*_card->GetMetagameCard());
}

void CardsLevelUpScreenView::OnSkip(MetagameCard& card) {
  // The routine must stop first; otherwise it would resume, set the bar again and emit a second
  // finished event.
  if (levelUpRoutine_) engine::RoutineScheduler::Stop(levelUpRoutine_);
  levelUpRoutine_ = {};
  // Before the explosion the animation jumps ahead to 0.63 of its length. After it, the animation
  // is left running so that it does not play back over what was already seen.
  if (!_exploded) {
    if (engine::Animator* a = cardAnimator.Get()) a->Play(_levelUpAnimation, SkipNormalizedTime);
  }
  if (CardExperienceBar* bar = _experienceBar.Get()) {
    bar->SetFillTime(ChargeDuration() / 2);
    bar->Configure(card._cardsSave.Experience, card._cardsSave.requiredUpgradeExperience, true);
  }
  if (_card) {
    RefreshCardsAvailableList(*_card.Get());
    // Repeats what the routine may not have reached yet; doing it again after the routine has done
    // it changes nothing.
    _card->SetLevel(ShownLevel(card));
  }
  ShowCardStats(0);
  SetOkScale(1);
  if (charge_) charge_->Stop(true);
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Emit();
  RebuildLayout();
  // The end state is complete, so further taps are ignored until the next upgrade succeeds.
  _skipAuthorized = false;
}

}  // namespace client::metagame
