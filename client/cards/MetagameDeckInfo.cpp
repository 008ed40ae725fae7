/*
 * Holds a deck as pointers to cards owned elsewhere and tells whether a card is in it or a type
 * has room. AllCards is derived from Hero, Powers and Towers, so UpdateAllCards has to run after
 * they change.
 */
#include "client/cards/MetagameDeckInfo.h"

#include <algorithm>

#include "simulation/core/Constants.h"

namespace client {

void MetagameDeckInfo::Clear() {
  Hero = nullptr;
  Powers.clear();
  Towers.clear();
  AllCards.clear();
}

// Order is hero, powers, towers; without a hero the first power takes index 0.
void MetagameDeckInfo::UpdateAllCards() {
  AllCards.clear();
  if (Hero != nullptr) AllCards.push_back(Hero);
  AllCards.insert(AllCards.end(), Powers.begin(), Powers.end());
  AllCards.insert(AllCards.end(), Towers.begin(), Towers.end());
}

// Compares addresses, so a copy of an equipped card does not count as equipped.
bool MetagameDeckInfo::IsEquipped(const MetagameCard& card) const {
  const auto holds = [&](const std::vector<MetagameCard*>& list) {
    return std::find(list.begin(), list.end(), &card) != list.end();
  };
  switch (card.cardType()) {
    case MetagameCard::CardType::Hero: return Hero == &card;
    case MetagameCard::CardType::Power: return holds(Powers);
    case MetagameCard::CardType::Tower: return holds(Towers);
    case MetagameCard::CardType::None: break;
  }
  return false;
}

bool MetagameDeckInfo::ExistsEmptySlot(MetagameCard::CardType type) const {
  switch (type) {
    case MetagameCard::CardType::Hero: return Hero == nullptr;
    // Less-than also reports no room for a list already over the limit.
    case MetagameCard::CardType::Power: return Powers.size() < sim::Constants::PowersMaxAvailable;
    case MetagameCard::CardType::Tower: return Towers.size() < sim::Constants::TowersMaxAvailable;
    case MetagameCard::CardType::None: break;
  }
  return false;
}

}  // namespace client
