/*
 * Declares the records exchanged with the backend about cards, rewards, decks and upgrade
 * requirements. Each record is one field-list macro, giving a type, a member, a wire key and a
 * number per field, which BACKEND_FIELDS expands inside the struct, so a field is added or renamed
 * in the macro. Each entry record has a wrapper that holds a list of it under a single key, and
 * CardsDataManager caches these wrappers whole. Texts and lists can be absent, so readers test
 * them before dereferencing.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "client/backend/CardRarity.h"
#include "client/backend/Wire.h"

namespace backend {

// One card the player owns.
#define BACKEND_CARD_DATA(F)                            \
  F(Text, _id, "_id", -1)                               \
  F(Text, code, "code", -1)                             \
  F(Text, name, "name", -1)                             \
  F(std::int32_t, amount, "amount", -1)                 \
  F(std::int32_t, level, "level", -1)                   \
  F(Text, userId, "userId", -1)                         \
  F(Text, referenceCardId, "referenceCardId", -1)       \
  F(Text, type, "type", -1)                             \
  F(bool, hidden, "hidden", -1)                         \
  F(MetagameCard::CardRarity, rarity, "rarity", -1)
// CardsDataManager finds an owned card by `_id` or by `referenceCardId`. The two are separate
// keys, so a value of one must not be passed to a lookup by the other.
struct CardData {
  BACKEND_FIELDS(CardData, BACKEND_CARD_DATA)
  // `name` without its asset prefixes and suffixes, lower case: MG_TowerArcherCardData -> archer.
  [[nodiscard]] std::string GetAnalyticsCardName() const;
  [[nodiscard]] std::string GetAnalyticsCardFamily() const;
};

#define BACKEND_CARDS_DATA(F) F(List<CardData>, cards, "cards", -1)
// An absent list and an empty one differ: CardsDataManager::GetCards gives null for the first and
// an empty vector for the second.
struct CardsData {
  BACKEND_FIELDS(CardsData, BACKEND_CARDS_DATA)
};

// One catalogue card; `reference` is its asset id in hexadecimal.
#define BACKEND_CARD_REFERENCE_DATA(F)    \
  F(Text, code, "code", 0)                \
  F(Text, name, "name", 1)                \
  F(Text, type, "type", 2)                \
  F(Text, reference, "reference", 3)      \
  F(Text, _id, "_id", 4)                  \
  F(bool, hidden, "hidden", 5)            \
  F(std::int32_t, startLevel, "startLevel", 6) \
  F(std::int32_t, rarity, "rarity", 7)
// `rarity` is a plain number here but a CardRarity in CardData, so comparing the two takes an
// explicit conversion. CardsDataManager searches `reference` as text, so an entry is found only
// when it is spelled exactly as AssetIdUtils::ToString writes the id.
struct CardReferenceData {
  BACKEND_FIELDS(CardReferenceData, BACKEND_CARD_REFERENCE_DATA)
  // The asset id, or 0 when `reference` is absent or not hexadecimal.
  [[nodiscard]] std::uint64_t GetAssetId() const;
};

#define BACKEND_CARDS_REFERENCES_DATA(F) F(List<CardReferenceData>, cardReference, "cardReference", 0)
struct CardsReferencesData {
  BACKEND_FIELDS(CardsReferencesData, BACKEND_CARDS_REFERENCES_DATA)
  // The first entry with a non-empty `_id` equal to `id`; none (with an error line) otherwise.
  [[nodiscard]] std::optional<CardReferenceData> GetCardReference(const std::string& id) const;
};

// One card reward; its keys are matched without regard to case.
#define BACKEND_CARDS_REWARDS(F)                      \
  F(Text, Code, "Code", 0)                            \
  F(std::int32_t, Amount, "Amount", 1)                \
  F(std::int32_t, Level, "Level", 2)                  \
  F(Text, ReferenceCardId, "ReferenceCardId", 3)      \
  F(Text, _Id, "_Id", 4)                              \
  F(DateTime, CreatedAt, "CreatedAt", 5)              \
  F(std::int32_t, V, "V", 6)
// The members are capitalised like their keys; the id is `_Id`, not the `_id` of the other
// records, and it is the one GetCardRewardById searches.
struct CardsRewards {
  BACKEND_FIELDS(CardsRewards, BACKEND_CARDS_REWARDS)
};

#define BACKEND_CARDS_REWARDS_DATA(F) F(List<CardsRewards>, cardsRewards, "cardsRewards", 0)
struct CardsRewardsData {
  BACKEND_FIELDS(CardsRewardsData, BACKEND_CARDS_REWARDS_DATA)
};

#define BACKEND_DECK_DATA(F)                                  \
  F(List<std::string>, referenceCardIds, "referenceCardIds", -1) \
  F(Text, _id, "_id", -1)                                     \
  F(Text, name, "name", -1)                                   \
  F(Text, userId, "userId", -1)                               \
  F(Text, createdAt, "createdAt", -1)                         \
  F(Text, updatedAt, "updatedAt", -1)                         \
  F(bool, activeDeck, "activeDeck", -1)
struct DeckData {
  BACKEND_FIELDS(DeckData, BACKEND_DECK_DATA)
};

#define BACKEND_DECKS_DATA(F) F(List<DeckData>, userDecks, "userDecks", -1)
// GetDeck returns a reference into `userDecks`, which must be present. The reference ends when the
// list is replaced or grows, as in CardsDataManager::CreateNewDeck, so copy the deck if it has to
// last longer.
struct DecksData {
  BACKEND_FIELDS(DecksData, BACKEND_DECKS_DATA)
  // Precondition: `index` lies within `userDecks`.
  [[nodiscard]] const DeckData& GetDeck(std::size_t index) const { return userDecks->at(index); }
};

#define BACKEND_CARD_REQUIREMENT_CONFIG_DATA(F) \
  F(Text, _id, "_id", 0)                        \
  F(Text, code, "code", 1)                      \
  F(Text, reference, "reference", 2)            \
  F(std::int32_t, rarity, "rarity", 3)          \
  F(Text, quantityReq, "quantityReq", 4)        \
  F(Text, amountCurrency, "amountCurrency", 5)  \
  F(std::int32_t, levelUp, "levelUp", 6)        \
  F(Text, createdAt, "createdAt", 7)
// `quantityReq` and `amountCurrency` are texts although `rarity` and `levelUp` are numbers; they
// have to be parsed before any arithmetic.
struct CardRequirementConfigData {
  BACKEND_FIELDS(CardRequirementConfigData, BACKEND_CARD_REQUIREMENT_CONFIG_DATA)
};

#define BACKEND_CARDS_REQUIREMENT_CONFIG_DATA(F) \
  F(List<CardRequirementConfigData>, cardsRequirementConfig, "cardsRequirementConfig", 0)
struct CardsRequirementConfigData {
  BACKEND_FIELDS(CardsRequirementConfigData, BACKEND_CARDS_REQUIREMENT_CONFIG_DATA)
};

// Here `levelUp` is a decimal text, unlike the rarity table's number.
#define BACKEND_CARD_REQUIREMENT_DATA(F)       \
  F(Text, _id, "_id", 0)                       \
  F(Text, code, "code", 1)                     \
  F(Text, reference, "reference", 2)           \
  F(Text, quantityReq, "quantityReq", 3)       \
  F(Text, amountCurrency, "amountCurrency", 4) \
  F(Text, levelUp, "levelUp", 5)               \
  F(Text, createdAt, "createdAt", 6)
struct CardRequirementData {
  BACKEND_FIELDS(CardRequirementData, BACKEND_CARD_REQUIREMENT_DATA)
};

// The backend's key is spelled "cardsRequierement".
#define BACKEND_CARDS_REQUIREMENTS_DATA(F) F(List<CardRequirementData>, cardsRequierement, "cardsRequierement", 0)
// The member repeats the spelling of the key, so code that reads the list has to use it as well.
struct CardsRequirementsData {
  BACKEND_FIELDS(CardsRequirementsData, BACKEND_CARDS_REQUIREMENTS_DATA)
};

}  // namespace backend
