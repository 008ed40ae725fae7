#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"
#include "client/backend/Results.h"

namespace backend {

// The player's cards and decks, the card catalogue, card rewards and upgrade requirements. The
// records live in the shared data cache; only the selected deck slot is kept (in the save game).
class CardsDataManager : public DataManager<CardsDataManager> {
 public:
  // The deck builder's three slots.
  enum class DeckSlotType : std::int32_t { Slot1 = 0, Slot2 = 1, Slot3 = 2 };

  // The selected deck and the slot reported for it (corrected when the stored one names no deck).
  struct SelectedDeck {
    std::optional<DeckData> deck;
    std::int32_t slot = 0;
  };

  // Cache accessors. A getter of a record shares the cached one; a setter given nullptr keeps
  // the earlier record.
  [[nodiscard]] std::shared_ptr<DecksData> GetDecksData() const;
  void SetDecksData(std::shared_ptr<DecksData> decks);
  // The cached deck list (shared with the record), nullptr when none.
  [[nodiscard]] std::shared_ptr<std::vector<DeckData>> GetDecks() const;
  // A copy of the deck at `slot` (entries move when the list grows); none outside the list.
  [[nodiscard]] std::optional<DeckData> GetDeck(std::int32_t slot) const;

  [[nodiscard]] std::shared_ptr<CardsData> GetCardsData() const;
  // The collection's card list (shared with the record), nullptr when no collection is cached.
  [[nodiscard]] std::shared_ptr<std::vector<CardData>> GetCards() const;

  [[nodiscard]] std::shared_ptr<CardsReferencesData> GetCardReferencesData() const;
  void SetCardsReferencesData(std::shared_ptr<CardsReferencesData> references);
  [[nodiscard]] std::shared_ptr<CardsRewardsData> GetCardRewardsData() const;
  void SetCardsRewardsData(std::shared_ptr<CardsRewardsData> rewards);
  [[nodiscard]] std::shared_ptr<CardsRequirementsData> GetCardsRequirementsData() const;
  void SetCardsRequirementsData(std::shared_ptr<CardsRequirementsData> requirements);
  [[nodiscard]] std::shared_ptr<CardsRequirementConfigData> GetCardRequirementConfigData() const;
  void SetCardsRequirementConfigData(std::shared_ptr<CardsRequirementConfigData> config);

  // The collection as it was at the last SetCachedLocalCardsList: a card not in it is new.
  [[nodiscard]] const std::vector<CardData>& GetLocalCachedCards() const { return LocalCachedCards; }

  // The slot stored in the save game ("SelectedDeck", default 0).
  [[nodiscard]] std::int32_t GetSelectedDeckSlot() const;
  void SetSelectedDeckSlot(std::int32_t slot);

  // Look-ups: the first match in list order (ordinal equality), none when there is none or the
  // list is not cached. Copies, since the lists are replaced whole.
  [[nodiscard]] std::optional<CardData> GetCardData(const std::string& cardId) const;
  [[nodiscard]] std::optional<CardData> GetCardDataByRefId(const std::string& cardRefId) const;
  [[nodiscard]] std::optional<CardReferenceData> GetCardReferenceById(const std::string& id) const;
  // Matches `reference` against the asset id's hexadecimal text.
  [[nodiscard]] std::optional<CardReferenceData> GetCardReferenceByAssetId(std::uint64_t assetId) const;
  [[nodiscard]] std::optional<CardsRewards> GetCardRewardById(const std::string& id) const;

  // Catalogue fetches: one call each; on Success the payload is stored.
  Async<std::shared_ptr<const IResult>> GetCardReferencesAsync();
  Async<std::shared_ptr<const IResult>> GetCardRewardsAsync();
  Async<std::shared_ptr<const IResult>> GetCardRequirementsAsync();
  Async<std::shared_ptr<const IResult>> GetCardRequirementConfigAsync();
  // One reward, stored nowhere.
  Async<CardRewardResult> GetCardRewardByIdAsync(const std::string& id);

  // With the stored slot past the decks, the slot becomes min(decks - 1, 2) and is stored; with
  // no decks at all, slot 0 and no deck (nothing stored).
  SelectedDeck GetSelectedDeck();
  // Grows the list with copies of `deckToCreate` up to `slot` (kept when the request fails); on
  // Success the returned deck takes entry `slot`. A negative slot is refused (Error, no request).
  Async<SetDeckResult> CreateNewDeck(DeckData deckToCreate, std::int32_t slot);
  // Shows the new card ids in the cached deck before the request (kept when it fails); on
  // Success the returned deck takes entry `slot`. A slot outside the list is refused (Error).
  Async<SetDeckResult> SetDeck(DeckData deckToSave, std::int32_t slot);
  // True when a deck is active, or when the selected deck (slot 0 when the stored slot names
  // none) was saved as active; a failed save leaves the cached deck inactive.
  Async<bool> EnsureActiveDeck();
  // The deck at `slot` takes the ids (a copy) / the cards' ids in order; nothing outside the list.
  void UpdateCachedDeck(std::int32_t slot, const std::vector<std::string>& referenceCardIds);
  void UpdateCachedDeck(std::int32_t slot, const std::vector<CardData>& cards);
  // On Success: currency analytics, level events, the returned user installed, the level
  // progress recomputed, and the upgraded card moved to the end of the collection.
  Async<LevelUpResult> LevelUpCardById(const std::string& cardId);

  // Every card list an answer returns replaces the collection; an absent list changes nothing.
  void SetCardsData(const List<CardData>& cards);
  // Appends the given cards whose `_id` is not cached yet; nothing without a collection.
  void UpdateCachedCards(const std::vector<CardData>& cards);
  // Takes the snapshot of the collection that reward reveals compare with.
  void SetCachedLocalCardsList();

 protected:
  void OnInit() override;

 private:
  [[nodiscard]] static bool InList(std::int32_t slot, std::size_t count) {
    return slot >= 0 && static_cast<std::size_t>(slot) < count;
  }
  // Puts an answer's deck at `slot` of the cached list, when the list still has that slot.
  void PutDeck(std::int32_t slot, const DeckData& deck);

  std::vector<CardData> LocalCachedCards;
};

}  // namespace backend
