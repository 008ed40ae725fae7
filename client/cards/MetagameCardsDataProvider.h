#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/cards/DeckInfo.h"
#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameDeckInfo.h"
#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/lockstep/AssetId.h"

namespace client {

// The card catalogue of the client: the authored cards joined with the backend catalogue, the
// upgrade requirements and the player's copies; the look-ups by simulation asset id, by backend
// catalogue id and by card reward; the active deck and the match deck of a slot. A scene-object
// singleton owning the card objects for its lifetime; screens hold pointers to them. Main thread.
class MetagameCardsDataProvider : public SingletonBehaviour<MetagameCardsDataProvider> {
 public:
  // The authored catalogue every provider copies at Init; installed by the application (or a
  // test) from the card catalogue document. None: no cards.
  static std::shared_ptr<const MetagameCardsData>& AuthoredCatalogue();

  // Raised once per refreshed card by RefreshCards once the cards were loaded (OnCardsLoaded).
  Signal<> EventMetagameElementAddedToUser;

  // Copies the authored cards, drops those the backend catalogue does not name (logged), resets
  // the rest (locked, unacknowledged), joins each with its catalogue entry (a later entry of the
  // same id wins), builds the active deck, restores the acknowledged flags of the local card save
  // and applies the player's cards. A catalogue cached later is joined at the next look-up.
  void Init();

  [[nodiscard]] const std::vector<MetagameCard*>& GetAllCards() const { return _allCards; }
  [[nodiscard]] const std::vector<MetagameCard*>& GetHeroCards() const { return _heroCards; }
  [[nodiscard]] const std::vector<MetagameCard*>& GetTowerCards() const { return _towerCards; }
  [[nodiscard]] const std::vector<MetagameCard*>& GetPowerCards() const { return _powerCards; }
  [[nodiscard]] const MetagameCardsData& GetMetagameCardsData() const { return metagameCardsData; }
  [[nodiscard]] bool GetWasLoaded() const { return _cardsLoaded; }
  void OnCardsLoaded() { _cardsLoaded = true; }

  // The first authored card whose asset id equals the id; none for an unknown or empty id.
  [[nodiscard]] MetagameCard* GetMetagameCard(lockstep::AssetId assetId);
  // The card of the backend catalogue entry with that `_id`: none when there is no entry or its
  // reference is not an asset id.
  [[nodiscard]] MetagameCard* GetMetagameCard(const std::string& referenceCardId);

  // The selected deck as client cards, rebuilt: the deck's card records resolved to cards, a later
  // hero replacing an earlier one, no count limit.
  MetagameDeckInfo& GetMetagameActiveDeck();
  // Writes the player's backend cards into their client cards; nothing while the catalogue or the
  // card list is not loaded. Run it again after a card level-up.
  void RefreshCards();
  // The copies and gold of the card's next level from the upgrade configuration of its rarity;
  // false (logged, card unchanged) when there is no such step.
  bool UpdateCardRequirements(MetagameCard& card);
  [[nodiscard]] std::optional<backend::CardRequirementConfigData> GetCardRequirementConfigByRarityLevel(
      MetagameCard::CardRarity rarity, std::int32_t level) const;
  // That step's copies; 0 when there is none.
  [[nodiscard]] std::int32_t GetRequiredUpgradeLevel(MetagameCard::CardRarity rarity, std::int32_t level) const;
  [[nodiscard]] std::optional<backend::CardRequirementData> GetCardRequirementByLevel(const std::string& referenceCardId,
                                                                                      std::int32_t level) const;
  [[nodiscard]] std::int32_t GetRequiredUpgradeLevel(const std::string& referenceCardId, std::int32_t level) const;

  // The client cards of a chest reward's card records, by rarity (common first, equal rarities in
  // their order); the records take their cards' rarity and are reordered the same way. Records
  // without a card are logged and left out of `cards`.
  void CollectMetagameCards(std::vector<backend::CardData>& cardsData, std::vector<MetagameCard*>& cards);
  // Fills the card's save from a backend card record the player did not own before.
  void SetInitialValues(MetagameCard& card, const backend::CardData& cardData);
  // The card of a cached card reward, stamped with the reward's id; none when unknown.
  MetagameCard* GetCardFromCardRewardID(const std::string& id);
  MetagameCard* GetCardFromCardReward(const backend::CardsRewards& reward);

  // Refills the match deck from the backend deck of the slot (ReadMatchDeck); untouched when the
  // slot has no deck or the deck no id list.
  void GetDeck(std::int32_t slot, DeckInfo& deckInfo);

  // Sprite names of the tower-card backgrounds by rarity; authored.
  std::string commonTowerBK, rareTowerBK, epicTowerBK, legendaryTowerBK;
  [[nodiscard]] const std::string& GetTowerBackgroundSpriteByRarity(MetagameCard::CardRarity rarity) const;

 protected:
  void OnInit() override { Init(); }
  // Releases every playable card's portrait.
  void OnDestroy() override;

 private:
  void JoinBackendCatalogue();

  MetagameCardsData metagameCardsData;
  bool _cardsLoaded = false;
  std::vector<MetagameCard*> _heroCards, _powerCards, _towerCards, _allCards, _toRemove;
  MetagameDeckInfo _metagameDeckInfo;
  // The catalogue record last joined, so that a newly cached one is joined again.
  std::shared_ptr<backend::CardsReferencesData> joined_;
};

}  // namespace client
