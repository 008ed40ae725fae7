#pragma once

#include <cstdint>
#include <vector>

#include "client/cards/MetagameCard.h"

namespace client {

// The three deck slots; the number is the deck's index in the backend's deck list.
enum class DeckSlotType : std::int32_t { Slot1 = 0, Slot2 = 1, Slot3 = 2 };

// A deck as client cards: one hero, the spells and the towers; the cards are the catalogue's.
struct MetagameDeckInfo {
  MetagameCard* Hero = nullptr;
  std::vector<MetagameCard*> Powers;
  std::vector<MetagameCard*> Towers;
  // The hero first when set, then the spells, then the towers; rebuilt by UpdateAllCards.
  std::vector<MetagameCard*> AllCards;
  DeckSlotType Slot = DeckSlotType::Slot1;

  void Clear();
  void UpdateAllCards();
  // Whether the deck holds that very card object, in the list of its kind.
  [[nodiscard]] bool IsEquipped(const MetagameCard& card) const;
  // Whether a card of the kind still fits: no hero yet, fewer than 4 towers or 3 spells.
  [[nodiscard]] bool ExistsEmptySlot(MetagameCard::CardType type) const;
};

}  // namespace client
