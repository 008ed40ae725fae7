#pragma once

#include <cstdint>

#include "client/cards/DeckInfo.h"
#include "platform/lockstep/AssetId.h"

namespace client {

// A hero, tower or power card of a match deck: the asset at the level.
template <typename Info>
[[nodiscard]] Info CardInfo(std::uint8_t level, lockstep::AssetId asset) {
  Info card{};
  card.Level = level;
  card.Settings.Id = asset;
  return card;
}

// A backend card level as a deck level: below 0 is 0, beyond 255 is 255.
[[nodiscard]] std::uint8_t ClampedCardLevel(std::int64_t level);

// Refills `deck` from the player's backend deck in `slot`: each deck id resolves through the
// player's card record and its catalogue entry to an asset; "Hero" sets the hero, "Tower" and
// "Spell" add cards (within the deck's limits) at the record's level (clamped), and the booster level is
// the signed-in user's. Ids that resolve to nothing are skipped. Without that deck, or when it
// has no id list, `deck` is left as it was and the answer is false.
bool ReadMatchDeck(std::int32_t slot, DeckInfo& deck);

}  // namespace client
