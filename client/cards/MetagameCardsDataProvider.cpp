/*
 * Joins three sources in one set of card objects: the authored catalogue, the backend catalogue
 * and the player's records. The objects live in metagameCardsData.total; the card lists and the
 * active deck only point into it. Init copies, filters and resets the cards, then builds the deck,
 * restores the acknowledged flags and lets RefreshCards apply the player's records. Look-ups by
 * backend id resolve to an asset id first, and the asset-id look-up runs JoinBackendCatalogue
 * before searching, so a newly cached catalogue is picked up there.
 */
#include "client/cards/MetagameCardsDataProvider.h"

#include <algorithm>
#include <charconv>

#include "client/backend/CardsDataManager.h"
#include "client/cards/CardSaveHelper.h"
#include "client/cards/MatchDeck.h"
#include "client/cards/SimulationAssets.h"
#include "platform/engine/Logger.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {

namespace {

// Dereferences the instance unchecked, so the data manager has to exist before the provider is
// initialised.
backend::CardsDataManager& Cards() { return *backend::CardsDataManager::Instance(); }

// A whole decimal text; none (logged) for anything else.
std::optional<std::int32_t> Decimal(const backend::Text& text, const char* what) {
  const std::string value = text.value_or("");
  std::int32_t parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character it cannot use, so the end check is what rejects "12a".
  // Leading spaces, a plus sign and values beyond 32 bits fail too; "-3" passes. Absent text
  // arrives here as an empty string.
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    engine::Logger::LogError(std::string("Card requirement ") + what + " is not a decimal integer: '" + value + "'");
    return std::nullopt;
  }
  return parsed;
}

void Remove(std::vector<MetagameCard*>& list, const MetagameCard* card) {
  list.erase(std::remove(list.begin(), list.end(), card), list.end());
}

}  // namespace

std::shared_ptr<const MetagameCardsData>& MetagameCardsDataProvider::AuthoredCatalogue() {
  static std::shared_ptr<const MetagameCardsData> catalogue;
  return catalogue;
}

void MetagameCardsDataProvider::Init() {
  // The assignment relinks the per-type lists to this provider's own copy, which is what makes
  // copying them into _heroCards and the others below valid. Card pointers obtained before another
  // Init should not be kept across it.
  metagameCardsData = AuthoredCatalogue() ? *AuthoredCatalogue() : MetagameCardsData{};
  if (const auto* assets = SimulationAssets::Get()) {
    for (auto& card : metagameCardsData.total) {
      if (card.metagameConfigurationSettingsRef.empty()) continue;
      card.metagameConfigurationSettings =
          assets->Get<sim::MetagameConfigurationSettings>(sim::authoring::AssetIdOfName(card.metagameConfigurationSettingsRef));
    }
  }
  _allCards.clear();
  for (auto& card : metagameCardsData.total) _allCards.push_back(&card);
  _heroCards = metagameCardsData.heroes;
  _powerCards = metagameCardsData.powers;
  _towerCards = metagameCardsData.towers;

  for (MetagameCard* card : _allCards) {
    if (Cards().GetCardReferenceByAssetId(card->GetAssetID().Value)) continue;
    engine::Logger::LogError(card->asset + " asset GUID does not match the card reference reference from backend");
    // Collected first and removed afterwards, because erasing from _allCards inside this loop
    // would invalidate its iterators.
    _toRemove.push_back(card);
  }
  for (const MetagameCard* card : _toRemove) {
    // Only the pointers go. The card itself stays in total, where GetMetagameCard can still find
    // it.
    for (auto* list : {&_allCards, &_heroCards, &_powerCards, &_towerCards}) Remove(*list, card);
  }
  _toRemove.clear();

  for (MetagameCard* card : _allCards) {
    card->ResetCard();
    card->locked = true;
    card->SetAcknowledged(false);
  }
  // Forces a new join even when the backend record is the one joined before, since the cards were
  // just overwritten with authored data.
  joined_ = nullptr;
  JoinBackendCatalogue();

  // Has to precede the loop below, where IsEquipped compares each card with the deck built here.
  GetMetagameActiveDeck();
  const backend::CardsSave& save = CardSaveHelper::Instance()->LoadCardsLocalSave(_allCards);
  for (MetagameCard* card : _allCards) {
    card->SetIsEquipped(_metagameDeckInfo.IsEquipped(*card));
    backend::CardSave entry;
    // A card without a local save entry keeps the unacknowledged state set above.
    if (save.TryGetCard(card->GetAssetID().Value, entry)) card->SetAcknowledged(entry.Acknowledged);
  }
  RefreshCards();
  // The first card widget finds its portrait ready.
  if (!_allCards.empty() && MetagameCard::Content() != nullptr && !_allCards.front()->portraitDataRef.empty()) {
    engine::Engine::Get().Routines().Start(this, _allCards.front()->LoadPortraitDataRoutine());
  }
}

void MetagameCardsDataProvider::OnDestroy() {
  for (MetagameCard* card : _allCards) card->UnloadPortraitData();
  SingletonBehaviour<MetagameCardsDataProvider>::OnDestroy();
}

void MetagameCardsDataProvider::JoinBackendCatalogue() {
  auto references = Cards().GetCardReferencesData();
  // Compares the record's identity, not its content, so repeated look-ups cost one comparison.
  // Holding the shared pointer in joined_ also keeps the old record's address from being reused by
  // a new one.
  if (references == joined_) return;
  joined_ = references;
  if (!references || !references->cardReference) return;
  for (const auto& entry : *references->cardReference) {
    const lockstep::AssetId id{entry.GetAssetId()};
    if (!id.IsValid()) continue;
    for (auto& card : metagameCardsData.total) {
      if (card.assetId != id) continue;
      card.cardReference = entry;
      card._cardRarity = static_cast<MetagameCard::CardRarity>(entry.rarity);
      // Only the first authored card with this id is joined, the same one that GetMetagameCard
      // returns.
      break;
    }
  }
}

// Searches total and not _allCards, so it also finds cards that Init dropped from the lists. The
// join may write to the cards, hence not const.
MetagameCard* MetagameCardsDataProvider::GetMetagameCard(lockstep::AssetId assetId) {
  if (!assetId.IsValid()) return nullptr;
  JoinBackendCatalogue();
  for (auto& card : metagameCardsData.total) {
    if (card.assetId == assetId) return &card;
  }
  return nullptr;
}

MetagameCard* MetagameCardsDataProvider::GetMetagameCard(const std::string& referenceCardId) {
  const auto references = Cards().GetCardReferencesData();
  if (!references) return nullptr;
  const auto entry = references->GetCardReference(referenceCardId);
  if (!entry) return nullptr;
  return GetMetagameCard(lockstep::AssetId{entry->GetAssetId()});
}

// Returns the member itself, which each call clears and refills; earlier references see the new
// content. The slot is set even when there is no deck.
MetagameDeckInfo& MetagameCardsDataProvider::GetMetagameActiveDeck() {
  const auto selected = Cards().GetSelectedDeck();
  _metagameDeckInfo.Clear();
  _metagameDeckInfo.Slot = static_cast<DeckSlotType>(selected.slot);
  if (selected.deck && selected.deck->referenceCardIds) {
    for (const std::string& id : *selected.deck->referenceCardIds) {
      // The deck's ids name the player's card records; the record's own referenceCardId then leads
      // to the client card. Ids that do not resolve are skipped silently, so the result can be
      // smaller than the backend deck.
      const auto record = Cards().GetCardData(id);
      if (!record || !record->referenceCardId) continue;
      MetagameCard* card = GetMetagameCard(*record->referenceCardId);
      if (card == nullptr) continue;
      switch (card->cardType()) {
        case MetagameCard::CardType::Hero: _metagameDeckInfo.Hero = card; break;
        case MetagameCard::CardType::Power: _metagameDeckInfo.Powers.push_back(card); break;
        case MetagameCard::CardType::Tower: _metagameDeckInfo.Towers.push_back(card); break;
        case MetagameCard::CardType::None: break;
      }
    }
  }
  _metagameDeckInfo.UpdateAllCards();
  return _metagameDeckInfo;
}

void MetagameCardsDataProvider::RefreshCards() {
  const auto cards = Cards().GetCards();
  if (!Cards().GetCardReferencesData() || !cards) return;
  for (const backend::CardData& record : *cards) {
    const std::string referenceId = record.referenceCardId.value_or("");
    MetagameCard* card = GetMetagameCard(referenceId);
    if (card == nullptr) {
      engine::Logger::LogError("Metagame card " + record.name.value_or("") + " not found by id " + referenceId);
      continue;
    }
    // Having a record is what unlocks a card. Cards without one keep the lock from Init, and
    // nothing here locks a card again.
    card->locked = false;
    auto& save = card->_cardsSave;
    save.AssetGuid = card->GetAssetID().Value;
    save.Level = ClampedCardLevel(card->GetMinLevel(record.level));
    if (const auto entry = Cards().GetCardReferenceById(referenceId)) {
      save.Rarity = static_cast<MetagameCard::CardRarity>(entry->rarity);
      // Rarity and level have to be written before UpdateCardRequirements, which selects the
      // upgrade step by both.
      card->_cardRarity = save.Rarity;
    }
    save.Experience = record.amount;
    save._id = record._id.value_or("");
    save.referenceCardId = referenceId;
    save.name = record.name.value_or("");
    save.isHidden = record.hidden;
    UpdateCardRequirements(*card);
    // Emitted after the card's save is complete, so listeners see the new values. The refresh
    // inside Init stays silent unless OnCardsLoaded ran earlier.
    if (_cardsLoaded) EventMetagameElementAddedToUser.Emit();
  }
}

bool MetagameCardsDataProvider::UpdateCardRequirements(MetagameCard& card) {
  // Steps are keyed by the level they lead to: a card at level 3 looks up the step with levelUp 4.
  // A card at the last configured level therefore finds none and takes the failure path.
  const auto step = GetCardRequirementConfigByRarityLevel(card._cardRarity, card._cardsSave.Level + 1);
  std::optional<std::int32_t> copies, gold;
  if (step) {
    copies = Decimal(step->quantityReq, "quantityReq");
    gold = Decimal(step->amountCurrency, "amountCurrency");
  }
  // Both texts are parsed before either field is written, so an unreadable gold amount leaves the
  // old copies count in place too.
  if (!copies || !gold) {
    engine::Logger::LogError(
        "Card Requirement not found for current card desired level: Either is not loaded on backoffice or card level is wrong " +
        card.GetName());
    return false;
  }
  card._cardsSave.requiredUpgradeExperience = *copies;
  card._cardsSave.requiredUpgradeGold = *gold;
  return true;
}

std::optional<backend::CardRequirementConfigData> MetagameCardsDataProvider::GetCardRequirementConfigByRarityLevel(
    MetagameCard::CardRarity rarity, std::int32_t level) const {
  const auto config = Cards().GetCardRequirementConfigData();
  if (!config || !config->cardsRequirementConfig) return std::nullopt;
  for (const auto& entry : *config->cardsRequirementConfig) {
    if (entry.rarity == static_cast<std::int32_t>(rarity) && entry.levelUp == level) return entry;
  }
  return std::nullopt;
}

std::int32_t MetagameCardsDataProvider::GetRequiredUpgradeLevel(MetagameCard::CardRarity rarity, std::int32_t level) const {
  const auto entry = GetCardRequirementConfigByRarityLevel(rarity, level);
  // 0 can mean a missing step, an unreadable quantity or a real quantity of 0; callers cannot tell
  // these apart.
  return entry ? Decimal(entry->quantityReq, "quantityReq").value_or(0) : 0;
}

std::optional<backend::CardRequirementData> MetagameCardsDataProvider::GetCardRequirementByLevel(
    const std::string& referenceCardId, std::int32_t level) const {
  const auto requirements = Cards().GetCardsRequirementsData();
  if (!requirements || !requirements->cardsRequierement) return std::nullopt;
  // This table keeps its levels as text, unlike the rarity configuration, so the match is on
  // characters: level 5 matches "5" but not "05".
  const std::string levelText = std::to_string(level);
  for (const auto& entry : *requirements->cardsRequierement) {
    if (entry.levelUp == levelText && entry.reference == referenceCardId) return entry;
  }
  return std::nullopt;
}

std::int32_t MetagameCardsDataProvider::GetRequiredUpgradeLevel(const std::string& referenceCardId, std::int32_t level) const {
  const auto entry = GetCardRequirementByLevel(referenceCardId, level);
  return entry ? Decimal(entry->quantityReq, "quantityReq").value_or(0) : 0;
}

// Rewrites both vectors. Records without a card stay in cardsData, so once one is missing the
// indexes of the two vectors no longer correspond.
void MetagameCardsDataProvider::CollectMetagameCards(std::vector<backend::CardData>& cardsData, std::vector<MetagameCard*>& cards) {
  cards.clear();
  std::vector<std::pair<backend::CardData, MetagameCard*>> joined;
  for (auto& record : cardsData) {
    MetagameCard* card = GetMetagameCard(record.referenceCardId.value_or(""));
    if (card == nullptr) {
      engine::Logger::LogError("Metagame card " + record.name.value_or("") + " not found by id " + record.referenceCardId.value_or(""));
    } else {
      // Set before the record is copied into joined, because the sort reads the copy. A record
      // without a card is sorted by the rarity it came with.
      record.rarity = card->cardRarity();
    }
    joined.emplace_back(record, card);
  }
  // Sorting pairs keeps each record with its card. Rarities 2, 0, 2, 1 become 0, 1, 2, 2, with the
  // two 2s in their original order.
  std::stable_sort(joined.begin(), joined.end(), [](const auto& a, const auto& b) { return a.first.rarity < b.first.rarity; });
  cardsData.clear();
  for (auto& [record, card] : joined) {
    cardsData.push_back(record);
    if (card == nullptr) continue;
    // Level 0 or an empty id marks a save that was never filled; other cards keep their existing
    // level and flags.
    if (card->_cardsSave.Level == 0 || card->_cardsSave._id.empty()) SetInitialValues(*card, record);
    UpdateCardRequirements(*card);
    cards.push_back(card);
  }
}

// Leaves experience, rarity, asset id and the lock untouched; RefreshCards writes those when the
// player's record arrives.
void MetagameCardsDataProvider::SetInitialValues(MetagameCard& card, const backend::CardData& cardData) {
  auto& save = card._cardsSave;
  save.Level = ClampedCardLevel(card.GetMinLevel(cardData.level));
  save._id = cardData._id.value_or("");
  save.name = cardData.name.value_or("");
  save.referenceCardId = cardData.referenceCardId.value_or("");
  save.Acknowledged = false;
  save.isHidden = cardData.hidden;
}

MetagameCard* MetagameCardsDataProvider::GetCardFromCardRewardID(const std::string& id) {
  const auto rewards = Cards().GetCardRewardsData();
  if (!rewards || !rewards->cardsRewards) return nullptr;
  for (const auto& reward : *rewards->cardsRewards) {
    // An absent _Id equals no string, not even an empty one, so such rewards are never found here.
    if (reward._Id == id) return GetCardFromCardReward(reward);
  }
  return nullptr;
}

MetagameCard* MetagameCardsDataProvider::GetCardFromCardReward(const backend::CardsRewards& reward) {
  MetagameCard* card = GetMetagameCard(reward.ReferenceCardId.value_or(""));
  // The stamp goes on the shared card object, so a later reward for the same card overwrites it.
  if (card != nullptr) card->_cardsSave._cardRewardID = reward._Id.value_or("");
  return card;
}

void MetagameCardsDataProvider::GetDeck(std::int32_t slot, DeckInfo& deckInfo) { ReadMatchDeck(slot, deckInfo); }

// COMMON and values outside the enum give the common background. The reference is to a member and
// lives as long as the provider.
const std::string& MetagameCardsDataProvider::GetTowerBackgroundSpriteByRarity(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return rareTowerBK;
    case MetagameCard::CardRarity::EPIC: return epicTowerBK;
    case MetagameCard::CardRarity::LEGENDARY: return legendaryTowerBK;
    case MetagameCard::CardRarity::COMMON: break;
  }
  return commonTowerBK;
}

}  // namespace client
