// The selected deck slot, kept in the save game, and what rests on it.
#include <algorithm>

#include "client/backend/CardsDataManager.h"
#include "client/backend/SaveGameManager.h"

namespace backend {

std::int32_t CardsDataManager::GetSelectedDeckSlot() const { return SaveGameManager::LoadSelectedDeckSlot(); }
void CardsDataManager::SetSelectedDeckSlot(std::int32_t slot) { SaveGameManager::SaveSelectedDeckSlot(slot); }

CardsDataManager::SelectedDeck CardsDataManager::GetSelectedDeck() {
  const auto decks = GetDecks();
  const std::size_t count = decks ? decks->size() : 0;
  // No decks (before the log-in answer): slot 0 and no deck, and the stored slot stays.
  if (count == 0) return {std::nullopt, 0};
  std::int32_t slot = GetSelectedDeckSlot();
  if (!InList(slot, count)) {
    // A stored slot below 0 (a damaged save) names no deck either.
    slot = slot < 0 ? 0 : std::min(static_cast<std::int32_t>(count) - 1, 2);
    SetSelectedDeckSlot(slot);
  }
  return {(*decks)[static_cast<std::size_t>(slot)], slot};
}

Async<bool> CardsDataManager::EnsureActiveDeck() {
  const auto decks = GetDecks();
  if (!decks) return Async<bool>::FromValue(false);
  if (std::any_of(decks->begin(), decks->end(), [](const DeckData& d) { return d.activeDeck; })) return Async<bool>::FromValue(true);
  std::int32_t slot = GetSelectedDeckSlot();
  if (!InList(slot, decks->size())) {
    if (decks->empty()) return Async<bool>::FromValue(false);
    slot = 0;
    SetSelectedDeckSlot(0);
  }
  // The flag goes out on a copy: only the saved deck marks the cached one active, so after a
  // failed save the next call tries again instead of answering true.
  DeckData deck = (*decks)[static_cast<std::size_t>(slot)];
  deck.activeDeck = true;
  return SetDeck(deck, slot).Then([](const SetDeckResult& result) { return result.status == ResultType::Success; });
}

}  // namespace backend
