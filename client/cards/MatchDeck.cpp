/*
 * Turns a backend deck into a DeckInfo by following each id from the player's card record to the
 * catalogue entry and on to the simulation asset.
 */
#include "client/cards/MatchDeck.h"

#include <algorithm>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"

namespace client {

// Clamping comes before the narrowing cast: 300 becomes 255, where the cast alone would wrap to
// 44.
std::uint8_t ClampedCardLevel(std::int64_t level) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255)); }

bool ReadMatchDeck(std::int32_t slot, DeckInfo& deck) {
  auto* cards = backend::CardsDataManager::Instance();
  const auto backendDeck = cards->GetDeck(slot);
  if (!backendDeck || !backendDeck->referenceCardIds) return false;

  // Reset only after the deck is known to exist, so a false answer leaves the caller's deck alone
  // and a refill does not append to old cards.
  deck = DeckInfo{};
  const auto user = backend::DataManagerBase::GetUserData();
  if (user != nullptr) deck.BoosterLevel = ClampedCardLevel(user->boosterLevel);
  for (const std::string& id : *backendDeck->referenceCardIds) {
    const auto record = cards->GetCardData(id);
    if (!record || !record->referenceCardId) continue;
    const auto entry = cards->GetCardReferenceById(*record->referenceCardId);
    if (!entry) continue;
    const lockstep::AssetId asset{entry->GetAssetId()};
    if (!asset.IsValid()) continue;
    const auto level = ClampedCardLevel(record->level);
    const std::string type = entry->type.value_or("");
    if (type == "Hero") {
      deck.AddCard(CardInfo<sim::HeroCardInfo>(level, asset));
    } else if (type == "Tower") {
      deck.AddCard(CardInfo<sim::TowerCardInfo>(level, asset));
    } else if (type == "Spell") {
      deck.AddCard(CardInfo<sim::PowerCardInfo>(level, asset));
    }
  }
  return true;
}

}  // namespace client
