/*
 * Keeps the local card list in cardsSave_, which both methods rebuild from the given cards and
 * write out; a load that succeeds only reads.
 */
#include "client/cards/CardSaveHelper.h"

namespace client {

backend::CardsSave& CardSaveHelper::LoadCardsLocalSave(const std::vector<MetagameCard*>& cards) {
  if (backend::SaveGameManager::LoadCards(cardsSave_)) return cardsSave_;
  // Emptied first so the defaults become the whole list, in the order of the given cards.
  cardsSave_.Cards.clear();
  for (const MetagameCard* card : cards) {
    backend::CardSave entry;
    entry.AssetGuid = card->GetAssetID().Value;
    entry.Level = 1;
    entry.Acknowledged = true;
    cardsSave_.Cards.push_back(entry);
  }
  backend::SaveGameManager::SaveCards(cardsSave_);
  return cardsSave_;
}

void CardSaveHelper::SaveCardsLocalSave(const std::vector<MetagameCard*>& cards) {
  cardsSave_.Cards.clear();
  for (const MetagameCard* card : cards) {
    backend::CardSave entry;
    entry.AssetGuid = card->GetAssetID().Value;
    entry.Acknowledged = card->GetAcknowledge();
    cardsSave_.Cards.push_back(entry);
  }
  backend::SaveGameManager::SaveCards(cardsSave_);
}

}  // namespace client
