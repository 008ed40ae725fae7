/*
 * Keeps the player's cards and decks and the card catalogue, rewards and requirements in the
 * shared cache, and sends deck and level-up requests. The catalogue, reward and requirement
 * loaders store their record when the request succeeds, and the getters and lookups read only what
 * is cached. Deck edits change the cache first, then send the request, and the deck in a
 * successful answer replaces the slot. Continuations reach the manager through Instance() and read
 * the cache again, because the lists may have changed while a request was running.
 */
#include "client/backend/CardsDataManager.h"

#include <algorithm>

#include "client/backend/Analytics.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/StoreOnSuccess.h"
#include "client/backend/Utils.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/shell/MetagameEvents.h"

namespace backend {
namespace {

// The first entry of `list` whose member equals `wanted`; none when there is none or no list.
template <class T, class M>
std::optional<T> FindFirst(const List<T>* list, M T::*member, const std::string& wanted) {
  // A null `list` means the record is not cached, an empty one that it came without its list; both
  // give no match. An absent text equals no `wanted`, not even an empty string.
  if (list == nullptr || !*list) return std::nullopt;
  for (const auto& entry : **list) {
    // The caller gets a copy, so changing it leaves the cache as it was.
    if (entry.*member == wanted) return entry;
  }
  return std::nullopt;
}

// Builds the error result for a call turned down locally, so callers handle it like a failed
// request although nothing was sent.
template <class R>
R Refused(const std::string& text, const std::string& route) {
  R result;
  result.status = ResultType::Error;
  result.error = ErrorData(text, route);
  return result;
}

}  // namespace

void CardsDataManager::OnInit() {
  DataManager<CardsDataManager>::OnInit();
  LocalCachedCards.clear();
}

std::shared_ptr<DecksData> CardsDataManager::GetDecksData() const { return Cache().GetData<DecksData>(); }
void CardsDataManager::SetDecksData(std::shared_ptr<DecksData> decks) { Cache().UpdateOrAddData(std::move(decks)); }

std::shared_ptr<std::vector<DeckData>> CardsDataManager::GetDecks() const {
  auto decks = GetDecksData();
  if (!decks || !decks->userDecks) return nullptr;
  // The returned pointer aims at the inner vector but shares ownership of the whole record, so the
  // list stays alive while a caller holds it. PutDeck and UpdateCachedDeck write through it and
  // then hand the re-read record back, which relies on the cache giving out the same object and
  // not a copy.
  return {decks, &*decks->userDecks};
}

std::optional<DeckData> CardsDataManager::GetDeck(std::int32_t slot) const {
  const auto decks = GetDecks();
  // The check has to precede the cast: a negative slot turned into std::size_t would be a huge
  // index.
  if (!decks || !InList(slot, decks->size())) return std::nullopt;
  return (*decks)[static_cast<std::size_t>(slot)];
}

std::shared_ptr<CardsData> CardsDataManager::GetCardsData() const { return Cache().GetData<CardsData>(); }

std::shared_ptr<std::vector<CardData>> CardsDataManager::GetCards() const {
  auto cards = GetCardsData();
  if (!cards || !cards->cards) return nullptr;
  return {cards, &*cards->cards};
}

std::shared_ptr<CardsReferencesData> CardsDataManager::GetCardReferencesData() const {
  return Cache().GetData<CardsReferencesData>();
}
void CardsDataManager::SetCardsReferencesData(std::shared_ptr<CardsReferencesData> references) {
  Cache().UpdateOrAddData(std::move(references));
}
std::shared_ptr<CardsRewardsData> CardsDataManager::GetCardRewardsData() const { return Cache().GetData<CardsRewardsData>(); }
void CardsDataManager::SetCardsRewardsData(std::shared_ptr<CardsRewardsData> rewards) {
  Cache().UpdateOrAddData(std::move(rewards));
}
std::shared_ptr<CardsRequirementsData> CardsDataManager::GetCardsRequirementsData() const {
  return Cache().GetData<CardsRequirementsData>();
}
void CardsDataManager::SetCardsRequirementsData(std::shared_ptr<CardsRequirementsData> requirements) {
  Cache().UpdateOrAddData(std::move(requirements));
}
std::shared_ptr<CardsRequirementConfigData> CardsDataManager::GetCardRequirementConfigData() const {
  return Cache().GetData<CardsRequirementConfigData>();
}
void CardsDataManager::SetCardsRequirementConfigData(std::shared_ptr<CardsRequirementConfigData> config) {
  Cache().UpdateOrAddData(std::move(config));
}


std::optional<CardData> CardsDataManager::GetCardData(const std::string& cardId) const {
  const auto record = GetCardsData();
  // The local `record` keeps the list alive during the search; passing null covers cards that are
  // not loaded yet.
  return FindFirst(record ? &record->cards : nullptr, &CardData::_id, cardId);
}
std::optional<CardData> CardsDataManager::GetCardDataByRefId(const std::string& cardRefId) const {
  const auto record = GetCardsData();
  return FindFirst(record ? &record->cards : nullptr, &CardData::referenceCardId, cardRefId);
}
std::optional<CardReferenceData> CardsDataManager::GetCardReferenceById(const std::string& id) const {
  const auto record = GetCardReferencesData();
  return FindFirst(record ? &record->cardReference : nullptr, &CardReferenceData::_id, id);
}
std::optional<CardReferenceData> CardsDataManager::GetCardReferenceByAssetId(std::uint64_t assetId) const {
  const auto record = GetCardReferencesData();
  return FindFirst(record ? &record->cardReference : nullptr, &CardReferenceData::reference, AssetIdUtils::ToString(assetId));
}
std::optional<CardsRewards> CardsDataManager::GetCardRewardById(const std::string& id) const {
  const auto record = GetCardRewardsData();
  return FindFirst(record ? &record->cardsRewards : nullptr, &CardsRewards::_Id, id);
}

Async<std::shared_ptr<const IResult>> CardsDataManager::GetCardReferencesAsync() {
  return StoreOnSuccess(Provider().GetCardReferences(RoutesUrl::CARDREFS_GET_ALL, GetToken()),
                        [](auto data) { Instance()->SetCardsReferencesData(std::move(data)); });
}
Async<std::shared_ptr<const IResult>> CardsDataManager::GetCardRewardsAsync() {
  return StoreOnSuccess(Provider().GetCardRewards(RoutesUrl::CARD_REWARDS_GET_ALL, GetToken()),
                        [](auto data) { Instance()->SetCardsRewardsData(std::move(data)); });
}
Async<std::shared_ptr<const IResult>> CardsDataManager::GetCardRequirementsAsync() {
  return StoreOnSuccess(Provider().GetAllCardsRequirements(RoutesUrl::CARD_REQUIREMENTS_GET_ALL, GetToken()),
                        [](auto data) { Instance()->SetCardsRequirementsData(std::move(data)); });
}
Async<std::shared_ptr<const IResult>> CardsDataManager::GetCardRequirementConfigAsync() {
  return StoreOnSuccess(Provider().GetAllCardRequirementConfig(RoutesUrl::CARD_REQUIREMENT_CONFIG_GET_ALL, GetToken()),
                        [](auto data) { Instance()->SetCardsRequirementConfigData(std::move(data)); });
}
Async<CardRewardResult> CardsDataManager::GetCardRewardByIdAsync(const std::string& id) {
  // The single reward goes to the caller only; the cached rewards list is not touched.
  return Provider().GetCardRewardById(RoutesUrl::CARD_REWARDS_GET_BY_ID, GetToken(), id);
}

Async<SetDeckResult> CardsDataManager::CreateNewDeck(DeckData deckToCreate, std::int32_t slot) {
  // A negative slot cast to std::size_t would be enormous, and the filling loop below would run
  // until memory is exhausted.
  if (slot < 0) return Async<SetDeckResult>::FromValue(Refused<SetDeckResult>("No deck slot " + std::to_string(slot), RoutesUrl::DECKS_POST_NEW));
  deckToCreate.userId = GetUserId();
  auto record = GetDecksData();
  if (!record) record = std::make_shared<DecksData>();
  if (!record->userDecks) record->userDecks.emplace();
  // Each missing entry is a copy of its own, so editing one slot never edits another.
  while (record->userDecks->size() <= static_cast<std::size_t>(slot)) record->userDecks->push_back(deckToCreate);
  // Must come before UpdateCachedDeck, which reads the decks from the cache and would not find a
  // record that was just created.
  SetDecksData(record);
  UpdateCachedDeck(slot, deckToCreate.referenceCardIds.value_or(std::vector<std::string>{}));
  return Provider().CreateNewDeck(RoutesUrl::DECKS_POST_NEW, GetToken(), deckToCreate).Then([slot](const SetDeckResult& result) {
    if (result.status == ResultType::Success && result.userDeck) Instance()->PutDeck(slot, *result.userDeck);
    return result;
  });
}

Async<SetDeckResult> CardsDataManager::SetDeck(DeckData deckToSave, std::int32_t slot) {
  const auto decks = GetDecks();
  // Unlike CreateNewDeck, saving does not grow the list: a slot that is not cached is refused
  // without a request.
  if (!decks || !InList(slot, decks->size())) {
    return Async<SetDeckResult>::FromValue(Refused<SetDeckResult>("No deck at slot " + std::to_string(slot), RoutesUrl::DECKS_PUT));
  }
  deckToSave.userId = GetUserId();
  UpdateCachedDeck(slot, deckToSave.referenceCardIds.value_or(std::vector<std::string>{}));
  return Provider().SetDeck(RoutesUrl::DECKS_PUT, GetToken(), deckToSave).Then([slot](const SetDeckResult& result) {
    if (result.status == ResultType::Success && result.userDeck) Instance()->PutDeck(slot, *result.userDeck);
    return result;
  });
}

void CardsDataManager::PutDeck(std::int32_t slot, const DeckData& deck) {
  // The record is read again: the list may have changed while the request ran.
  const auto decks = GetDecks();
  // If the slot has disappeared in the meantime, the answer is dropped.
  if (!decks || !InList(slot, decks->size())) return;
  (*decks)[static_cast<std::size_t>(slot)] = deck;
  SetDecksData(GetDecksData());
}

void CardsDataManager::UpdateCachedDeck(std::int32_t slot, const std::vector<std::string>& referenceCardIds) {
  const auto decks = GetDecks();
  if (!decks || !InList(slot, decks->size())) return;
  (*decks)[static_cast<std::size_t>(slot)].referenceCardIds = referenceCardIds;
  SetDecksData(GetDecksData());
}

void CardsDataManager::UpdateCachedDeck(std::int32_t slot, const std::vector<CardData>& cards) {
  const auto decks = GetDecks();
  if (!decks || !InList(slot, decks->size())) return;
  // `ids` refers to the list inside the cached deck, so the changes below are made in place. Cards
  // without an id are skipped, and an empty `cards` leaves the deck with a present but empty list.
  auto& ids = (*decks)[static_cast<std::size_t>(slot)].referenceCardIds;
  if (!ids) ids.emplace();
  ids->clear();
  for (const auto& card : cards) {
    if (card._id) ids->push_back(*card._id);
  }
  SetDecksData(GetDecksData());
}

Async<LevelUpResult> CardsDataManager::LevelUpCardById(const std::string& cardId) {
  return Provider().LevelUpCardById(RoutesUrl::LOGIC_LEVEL_UP_CARD_BY_ID, GetToken(), cardId).Then([cardId](const LevelUpResult& result) {
    // An unsuccessful or empty answer passes through unchanged: no event, no analytics and no
    // change to the cache.
    if (result.status != ResultType::Success || !result.levelUpData) return result;
    const LevelUpData& data = *result.levelUpData;
    const std::optional<CardData>& card = data.cardData;
    if (data.user) {
      // An answer whose card has level 5 is reported as "card_upgrade_5"; one without a card as
      // "card_upgrade_0" with an empty name.
      AnalyticsUtils::ReportCurrencyAnalytic(*data.user, "sink", "card_upgrade_" + std::to_string(card ? card->level : 0),
                                             card ? card->GetAnalyticsCardName() : "");
    }
    // Has to be read before SetUserData; afterwards the comparisons below would set the new user
    // against itself.
    const auto before = GetUserData();
    auto* events = client::MetagameEvents::Instance();
    if (events) events->EventUpdateLevel.Emit();
    if (data.user) {
      SetUserData(*data.user, data.token);
      // Without a user installed before there is nothing to compare with: no rise is reported.
      if (before && events) {
        if (data.user->playerLevel > before->playerLevel) events->EventXpLevelUp.Emit(before->boosterLevel, data.user->boosterLevel);
        // Carries the gain, not the total: going from 120 to 150 emits 30, and an unchanged value
        // emits nothing.
        if (data.user->playerXP > before->playerXP) events->EventXpAdded.Emit(data.user->playerXP - before->playerXP);
      }
    }
    XpRoadDataManager::Instance()->UpdateXpInLevel();
    if (const auto cards = Instance()->GetCards()) {
      // The old entry is found by the id that was requested, not by the returned card's own. The
      // upgraded card is appended, so it moves to the end and indexes taken earlier no longer fit.
      const auto found = std::find_if(cards->begin(), cards->end(), [&](const CardData& c) { return c._id == cardId; });
      if (found != cards->end()) cards->erase(found);
      if (card) cards->push_back(*card);
      Cache().UpdateOrAddData(Instance()->GetCardsData());
    }
    return result;
  });
}

void CardsDataManager::SetCardsData(const List<CardData>& cards) {
  // An absent list keeps the cached cards, while a present but empty one clears them.
  if (!cards) return;
  auto record = GetCardsData();
  if (!record) record = std::make_shared<CardsData>();
  record->cards = cards;
  Cache().UpdateOrAddData(record);
}

void CardsDataManager::UpdateCachedCards(const std::vector<CardData>& cards) {
  const auto record = GetCardsData();
  if (!record) return;
  if (!record->cards) record->cards.emplace();
  auto& cached = *record->cards;
  for (const auto& card : cards) {
    // Only unknown ids are added; a cached card is not refreshed. With card A cached at level 1,
    // an incoming A at level 2 and a new B, A stays at level 1 and B is appended. Since `cached`
    // grows during the loop, an id repeated in `cards` is added once, and absent ids count as
    // equal to each other.
    if (std::none_of(cached.begin(), cached.end(), [&](const CardData& c) { return c._id == card._id; })) cached.push_back(card);
  }
  Cache().UpdateOrAddData(record);
}

void CardsDataManager::SetCachedLocalCardsList() {
  // Cleared first so that a missing card list leaves the local list empty instead of stale. The
  // assignment copies the cards, so later changes to the cache do not reach it.
  LocalCachedCards.clear();
  if (const auto cards = GetCards()) LocalCachedCards = *cards;
}

}  // namespace backend
