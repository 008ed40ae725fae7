/*
 * Runs the versus screen from its hidden set-up to its played-out end. Show sets the randomizer
 * texts and starts DeckRoutine, which fills in names and decks and then calls StartAnimation for
 * the clip, the animator and the minimum timer. From there animation events lead: ShowIcons ends
 * in the Visible state and OnHidden in the Hidden one. FullyVisible also needs _rayHidden, set
 * when the "in" clip completes or when there is no clip. Hide waits for _minTimeReached, so it
 * depends on StartAnimation having run.
 */
#include "client/session/MatchLoadingView.h"

#include <algorithm>
#include <exception>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/cards/MatchDeck.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchManager.h"
#include "client/session/SessionServices.h"
#include "client/session/StagesManager.h"
#include "client/shell/IService.h"
#include "client/shell/MetagameEvents.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "simulation/core/Constants.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

namespace {

constexpr const char* ShowParameter = "Show";
constexpr const char* HideParameter = "Hide";
constexpr const char* InClip = "in";
constexpr const char* IdleClip = "idle";
constexpr const char* OutClip = "out";
// With eight slots, IconsRoutine needs about 8 * 0.15 + 0.25 = 1.45 seconds before the view counts
// as visible.
constexpr float IconInterval = 0.15f;
constexpr float AfterLastIcon = 0.25f;
constexpr std::size_t PowerIcons = sim::Constants::PowersMaxAvailable;
constexpr std::size_t TowerIcons = sim::Constants::TowersMaxAvailable;
// The slot arithmetic in ShowDeckIcons relies on hero, powers and towers filling the eight slots
// exactly, so the two limits must add up to 7. A changed limit stops the build instead of shifting
// cards into wrong slots.
static_assert(1 + PowerIcons + TowerIcons == MatchLoadingView::IconCount);

void SetShown(DropShadowText* text, bool shown) {
  if (text != nullptr) text->Owner()->SetActive(shown);
}

// An unknown count gives an empty text, while a known zero gives "0".
std::string CountText(std::optional<std::int32_t> count) { return count ? std::to_string(*count) : std::string(); }

// Null for an index past the list as well as for an unassigned entry, so a template may hold fewer
// icons than IconCount.
MatchLoadingIcon* MutableIconAt(const std::vector<engine::Ref<MatchLoadingIcon>>& icons, std::size_t index) {
  return index < icons.size() ? icons[index].Get() : nullptr;
}

// The randomizer's shown name; none unless the id names a stage randomizer.
const sim::StageRandomizerSettings* Randomizer(lockstep::AssetId id) {
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  if (!id.IsValid() || assets == nullptr) return nullptr;
  return assets->Get<sim::StageRandomizerSettings>(id);
}

}  // namespace

// Puts everything into the state before the enter animation. The icons take contentCatalog here,
// so it must be set before initialisation.
void MatchLoadingView::OnInitialize() {
  LoadingView::OnInitialize();
  if (engine::Animator* a = viewAnimator.Get()) {
    a->SetBool(ShowParameter, false);
    a->SetBool(HideParameter, false);
  }
  for (const auto* icons : {&opponentIcons, &localPlayerIcons}) {
    for (const auto& icon : *icons) {
      if (MatchLoadingIcon* i = icon.Get()) {
        i->Initialize(contentCatalog);
        // ShowDeckIcons activates a slot again once it has a card for it; a slot without one stays
        // hidden.
        i->Owner()->SetActive(false);
      }
    }
  }
  if (engine::VectorAnimationPlayer* clip = swfClipController.Get()) clip->Owner()->SetActive(false);
  if (DropShadowText* t = positiveRandomizerText.Get()) t->SetText("");
  if (DropShadowText* t = negativeRandomizerText.Get()) t->SetText("");
  _rayHidden = false;
  _canShowMedals = true;
}

void MatchLoadingView::Show() {
  if (!Owner()->ActiveSelf()) Owner()->SetActive(true);
  // The content stays transparent until the animation's OnShow event sets it back to 1.
  if (engine::CanvasGroup* g = contentCanvasGroup.Get()) g->alpha = 0;
  const StagesManager* stages = SessionService<StagesManager>();
  // Taken before any player info is set, because InColiseum compares it to choose between medals
  // and trophies.
  _currentArena = stages != nullptr ? stages->GetCurrentArenaId() : std::string();

  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  const sim::RuntimeConfig* config = info && info->StartParams.RuntimeConfig ? info->StartParams.RuntimeConfig.get() : nullptr;
  const sim::StageRandomizerSettings* positive = config != nullptr ? Randomizer(config->StagePositiveRandomizerId) : nullptr;
  const sim::StageRandomizerSettings* negative = config != nullptr ? Randomizer(config->StageNegativeRandomizerId) : nullptr;
  // Both or neither: if one id is invalid or not in the assets, the title and both names are
  // hidden and the loading text takes their place.
  const bool randomizers = positive != nullptr && negative != nullptr;
  SetShown(stageRandomizerTitle.Get(), randomizers);
  SetShown(positiveRandomizerText.Get(), randomizers);
  SetShown(negativeRandomizerText.Get(), randomizers);
  if (randomizers) {
    positiveRandomizerText->SetText(positive->randomizerName);
    negativeRandomizerText->SetText(negative->randomizerName);
  }
  if (engine::SceneObject* loading = loadingTextContainer.Get()) loading->SetActive(!randomizers);

  // A missing configuration counts as online, which sends DeckRoutine to the pre-battle data.
  const bool online = config == nullptr || !config->PlayVersusBot;
  engine::Engine::Get().Routines().Start(this, DeckRoutine(online));
}

// Takes the players from the first source that applies: the local GameplayInfo for a bot match
// with a valid deck, pre-battle data already cached, or a new pre-battle request. Only the request
// suspends the routine.
engine::Routine MatchLoadingView::DeckRoutine(bool online) {
  engine::Ref<MatchLoadingView> self(this);
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  if (!online && info && info->PlayerDeck.IsValid()) {
    SetLocalPlayerInfo();
    ShowDeckIcons(info->PlayerDeck, localPlayerIcons);
    SetBotInfo();
  } else if (const auto cached = backend::MatchDataManager::Instance()->GetPreBattleData()) {
    ApplyPreBattleData(*cached);
  } else if (MatchManager* matches = SessionService<MatchManager>()) {
    // Named rather than temporaries of the awaiting expression: they live across its suspension.
    std::string matchId = info ? info->MatchId : std::string();
    // Captures a Ref instead of the bare pointer, because the answer may come after the view is
    // destroyed.
    std::function<void(const backend::PreBattleData&)> apply = [self](const backend::PreBattleData& data) {
      if (self) self->ApplyPreBattleData(data);
    };
    engine::Routine preBattle = matches->PreBattle(std::move(matchId), std::move(apply));
    co_await std::move(preBattle);
    if (!self) co_return;
  }
  const StagesManager* stages = SessionService<StagesManager>();
  if (stages != nullptr && stages->IsTrainingArenaCompleted()) backend::SaveGameManager::SaveAutofillDeck(false);
  // Reached whichever source was used, and also with none, so missing opponent data does not keep
  // the animation from starting.
  StartAnimation();
}

// Fills both sides from the backend's answer and writes the local deck back into the shared
// GameplayInfo. Without usersData nothing changes. An exception is logged and leaves what was
// applied up to then, so DeckRoutine can go on to the animation.
void MatchLoadingView::ApplyPreBattleData(const backend::PreBattleData& data) {
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  try {
    if (!data.usersData) return;
    const backend::UsersData& users = *data.usersData;
    const GameMatchSetting* setting = info ? &info->GameMatchSetting : nullptr;
    const bool eventMatch = setting != nullptr && setting->eventType != sim::EInGameEvent::NONE;
    // Must come before the SetPlayerInfo calls below, which read it; an event match shows trophies
    // even in the coliseum.
    _canShowMedals = !eventMatch;
    // Stands in for an absent card list. Being static, it outlives the references bound to it.
    static const std::vector<backend::CardData> none;
    const std::vector<backend::CardData>& localCards = users.user1Cards ? *users.user1Cards : none;
    // Debug and event matches keep the deck they were started with; otherwise the backend's cards
    // replace its powers and towers.
    if (info && !info->IsDebugMatch && !eventMatch) RebuildDeck(info->PlayerDeck, localCards);

    SetLocalPlayerInfo();
    if (info) ShowDeckIcons(info->PlayerDeck, localPlayerIcons);

    auto* cards = backend::CardsDataManager::Instance();
    cards->UpdateCachedDeck(cards->GetSelectedDeckSlot(), localCards);
    cards->UpdateCachedCards(localCards);

    // No second user means a bot opponent, whose name, counts and deck come from GameplayInfo.
    if (!users.user2 || users.user2->empty()) {
      SetBotInfo();
      return;
    }
    RebuildDeck(_opponentDeck, users.user2Cards ? *users.user2Cards : none);
    // Clamped before the narrowing cast, so a level of 300 becomes 255 and -1 becomes 0 instead of
    // wrapping round.
    if (eventMatch) _opponentDeck.SetDeckCapLevel(static_cast<std::uint8_t>(std::clamp(setting->cardLevel, 0, 255)));
    opponentName = *users.user2;
    SetPlayerInfo(opponentUserName.Get(), opponentTrophies.Get(), opponentMedals.Get(), opponentName, users.user2Trophies, users.user2Medals);
    ShowDeckIcons(_opponentDeck, opponentIcons);
  } catch (const std::exception& error) {
    backend::AnalyticsBridge::LogException(std::string("MatchLoadingView: pre-battle data: ") + error.what());
  }
}

void MatchLoadingView::RebuildDeck(DeckInfo& deck, const std::vector<backend::CardData>& cards) {
  deck.Powers.clear();
  deck.Towers.clear();
  auto* catalogue = MetagameCardsDataProvider::Instance();
  for (const auto& card : cards) {
    const MetagameCard* found = card.referenceCardId ? catalogue->GetMetagameCard(*card.referenceCardId) : nullptr;
    // Cards without an id, or with one the catalogue does not know, are left out, so the deck can
    // end up smaller than the list.
    if (found == nullptr) continue;
    const auto level = static_cast<std::uint8_t>(card.level);
    switch (found->cardType()) {
      case MetagameCard::CardType::Hero: deck.AddCard(CardInfo<sim::HeroCardInfo>(level, found->GetAssetID())); break;
      case MetagameCard::CardType::Power: deck.AddCard(CardInfo<sim::PowerCardInfo>(level, found->GetAssetID())); break;
      case MetagameCard::CardType::Tower: deck.AddCard(CardInfo<sim::TowerCardInfo>(level, found->GetAssetID())); break;
      case MetagameCard::CardType::None: break;
    }
  }
}

// Without a user record both counts are passed as absent and show as empty text; the name comes
// from the settings either way.
void MatchLoadingView::SetLocalPlayerInfo() {
  auto* settings = backend::SettingsDataManager::Instance();
  const auto user = backend::DataManagerBase::GetUserData();
  SetPlayerInfo(localUserName.Get(), localTrophies.Get(), localMedals.Get(), settings->GetUserName(),
                user ? std::optional<std::int32_t>(user->trophies) : std::nullopt,
                user ? std::optional<std::int32_t>(user->medals) : std::nullopt);
}

// Used for local bot matches and for pre-battle data without a second user. Without a current
// GameplayInfo the opponent's side stays as it was.
void MatchLoadingView::SetBotInfo() {
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  if (!info) return;
  opponentName = info->BotName;
  SetPlayerInfo(opponentUserName.Get(), opponentTrophies.Get(), opponentMedals.Get(), opponentName, info->BotTrophies, info->BotMedals);
  ShowDeckIcons(info->BotDeck, opponentIcons);
}

bool MatchLoadingView::InColiseum() const {
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  // An unknown arena never counts, even if the configured id were empty too.
  return admin && admin->coliseumId && !_currentArena.empty() && *admin->coliseumId == _currentArena;
}

// Shows exactly one of the two counts, medals or trophies, and sets the text of that one alone.
// Null text elements are skipped.
void MatchLoadingView::SetPlayerInfo(DropShadowText* name, DropShadowText* trophies, DropShadowText* medals, const std::string& userName,
                                     std::optional<std::int32_t> trophyCount, std::optional<std::int32_t> medalCount) {
  if (name != nullptr) name->SetText(userName);
  const bool showMedals = InColiseum() && _canShowMedals;
  SetShown(medals, showMedals);
  SetShown(trophies, !showMedals);
  if (showMedals && medals != nullptr) medals->SetText(CountText(medalCount));
  if (!showMedals && trophies != nullptr) trophies->SetText(CountText(trophyCount));
}

// Maps a deck to fixed slots: the hero at 0, then the powers, then the towers. With three power
// slots, the second tower (i = 1) goes to 1 + 3 + 1 = slot 5. A short deck leaves its unused slots
// untouched, so the towers do not move up.
void MatchLoadingView::ShowDeckIcons(const DeckInfo& deck, const std::vector<engine::Ref<MatchLoadingIcon>>& icons) {
  auto* catalogue = MetagameCardsDataProvider::Instance();
  // Returns the icon with its card, so the caller can apply the rarity in the way of the card's
  // kind. A pair of nulls means that the slot or the card is missing and nothing was shown.
  const auto show = [&](std::size_t index, lockstep::AssetId asset, std::uint8_t level) -> std::pair<MatchLoadingIcon*, const MetagameCard*> {
    MatchLoadingIcon* icon = MutableIconAt(icons, index);
    const MetagameCard* card = catalogue->GetMetagameCard(asset);
    if (icon == nullptr || card == nullptr) return {nullptr, nullptr};
    icon->Owner()->SetActive(true);
    icon->SetIconImage(card->matchLoadingIconRef);
    icon->SetLevelText(std::to_string(level));
    return {icon, card};
  };
  // The result is dropped, because the hero gets no rarity frame or tint.
  show(0, deck.Hero.Settings.Id, deck.Hero.Level);
  // A deck holding more cards than the view has slots shows the first of each kind.
  for (std::size_t i = 0; i < std::min(deck.Powers.size(), PowerIcons); ++i) {
    if (auto [icon, card] = show(1 + i, deck.Powers[i].Settings.Id, deck.Powers[i].Level); icon != nullptr) icon->SetPowerRarity(card->cardRarity());
  }
  for (std::size_t i = 0; i < std::min(deck.Towers.size(), TowerIcons); ++i) {
    if (auto [icon, card] = show(1 + PowerIcons + i, deck.Towers[i].Settings.Id, deck.Towers[i].Level); icon != nullptr) icon->SetTowerRarity(card->cardRarity());
  }
}

void MatchLoadingView::StartAnimation() {
  if (engine::VectorAnimationPlayer* clip = swfClipController.Get()) {
    clip->Owner()->SetActive(true);
    // The listener stays on the clip player, so it is added once per view; another Show would
    // otherwise run OnClipCompleted twice for each completion.
    if (!clipListening_) {
      engine::Ref<MatchLoadingView> self(this);
      clip->onComplete.push_back([self] {
        if (self) self->OnClipCompleted();
      });
      clipListening_ = true;
    }
    // "in" plays once, and its completion moves on to the looping "idle".
    clip->loop = false;
    clip->Play(InClip);
  } else {
    // With no clip there is no completion to wait for, and FullyVisible would stay false without
    // this.
    _rayHidden = true;
  }
  if (engine::Animator* a = viewAnimator.Get()) {
    a->SetBool(ShowParameter, true);
    a->SetBool(HideParameter, false);
    if (a->HasState(ShowParameter)) a->Play(ShowParameter);
  }
  // The minimum time counts from the start of the animation, not from Show, so a slow pre-battle
  // request does not use it up.
  engine::Engine::Get().Routines().Start(this, MinTimeRoutine());
}

void MatchLoadingView::OnClipCompleted() {
  // Once "out" is playing, a completion must not bring back the idle loop.
  if (playingOut_) return;
  _rayHidden = true;
  if (engine::VectorAnimationPlayer* clip = swfClipController.Get()) {
    clip->loop = true;
    clip->Play(IdleClip);
  }
}

// Adds up unscaled frame time, so a changed time scale neither shortens nor stretches the wait.
// With a minimum of zero or less the flag is set at once, without waiting a frame.
engine::Routine MatchLoadingView::MinTimeRoutine() {
  engine::Ref<MatchLoadingView> self(this);
  float elapsed = 0;
  while (elapsed < minLoadingTime) {
    co_await engine::NextFrame{};
    if (!self) co_return;
    elapsed += engine::Engine::Get().GetTime().UnscaledDeltaTime();
  }
  _minTimeReached = true;
}

// Returns at once; MatchLoadingScene polls FullyHidden for the end.
void MatchLoadingView::Hide() { engine::Engine::Get().Routines().Start(this, HideRoutine()); }

engine::Routine MatchLoadingView::HideRoutine() {
  engine::Ref<MatchLoadingView> self(this);
  while (self && !self->_minTimeReached) co_await engine::NextFrame{};
  if (!self) co_return;
  engine::Animator* a = viewAnimator.Get();
  // Without a "Hide" state no event would report the end, so the "out" clip is started and the
  // view is marked hidden in the same step.
  if (a == nullptr || !a->HasState(HideParameter)) {
    // Nothing authored would end the hide.
    PlayOut();
    OnHidden();
    co_return;
  }
  a->SetBool(ShowParameter, false);
  a->SetBool(HideParameter, true);
  // From here the authored clip is in charge: its events call PlayOut and OnHidden.
  a->Play(HideParameter);
}

void MatchLoadingView::OnShow() {
  if (engine::CanvasGroup* g = contentCanvasGroup.Get()) g->alpha = 1;
  MetagameEvents::Instance()->MatchFound.Emit();
}

void MatchLoadingView::OnSwordsImpact() {
  UiSound::Play("UI_Vs_SwordsImpact");
  UiSound::Play("UI_Vs_Electricity");
}

void MatchLoadingView::ShowIcons() { engine::Engine::Get().Routines().Start(this, IconsRoutine()); }

// Starts the same slot on both sides together, one pair per interval. A missing icon still takes
// its interval, so the timing does not depend on the decks.
engine::Routine MatchLoadingView::IconsRoutine() {
  engine::Ref<MatchLoadingView> self(this);
  for (std::size_t i = 0; i < IconCount; ++i) {
    if (MatchLoadingIcon* icon = MutableIconAt(opponentIcons, i)) icon->PlayEnterAnimation();
    if (MatchLoadingIcon* icon = MutableIconAt(localPlayerIcons, i)) icon->PlayEnterAnimation();
    engine::WaitForSeconds wait(IconInterval);
    // Awaited by address, so the wait object has to be a named local that lives across the
    // suspension.
    co_await &wait;
    if (!self) co_return;
  }
  engine::WaitForSeconds last(AfterLastIcon);
  co_await &last;
  // One of the two conditions of FullyVisible; the other is _rayHidden.
  if (self) state = EState::Visible;
}

void MatchLoadingView::PlayOut() {
  // Set before the clip is played, so that OnClipCompleted ignores completions from now on.
  playingOut_ = true;
  if (engine::VectorAnimationPlayer* clip = swfClipController.Get()) {
    clip->loop = false;
    clip->Play(OutClip);
  }
}

void MatchLoadingView::OnHidden() { state = EState::Hidden; }

// Turns the event names stored in the animation clips into calls. They must match these strings
// exactly; an unknown name is ignored.
void MatchLoadingView::OnAnimationEvent(const std::string& function) {
  if (function == "OnShow") {
    OnShow();
  } else if (function == "OnSwordsImpact") {
    OnSwordsImpact();
  } else if (function == "ShowIcons") {
    ShowIcons();
  } else if (function == "PlayOut") {
    PlayOut();
  } else if (function == "OnHidden") {
    OnHidden();
  }
}

// Drops the loaded sprites of both sides. MatchLoadingScene calls it after the hide has ended, as
// the icons would otherwise lose their images on screen.
void MatchLoadingView::ReleaseAssets() {
  for (const auto* icons : {&opponentIcons, &localPlayerIcons}) {
    for (const auto& icon : *icons) {
      if (MatchLoadingIcon* i = icon.Get()) i->Deinitialize();
    }
  }
}

}  // namespace client
