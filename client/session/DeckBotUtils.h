#pragma once

#include <cstdint>
#include <vector>

#include "client/cards/DeckInfo.h"
#include "client/ui/RarityVisuals.h"
#include "platform/lockstep/AssetId.h"

namespace sim {
struct BotDifficulty;
class BotSettings;
}  // namespace sim

namespace client {

struct Arena;

// The bot's deck: cards drawn from the bot settings' decks, their levels spread around the
// player's average card level within the arena's bounds. Main thread; reuses two scratch lists,
// emptied after every call.
struct DeckBotUtils {
  // One card of the deck being built.
  struct DeckCardData {
    std::int32_t level = 1;
    std::int32_t minLevel = 0;
    std::int32_t maxLevel = 0;
    lockstep::AssetId assetId{};  // of the tower, power or hero unit settings
    MetagameCard::CardType cardType = MetagameCard::CardType::None;
  };

  // A new deck for the bot; `arena` none: the current arena (none either: no level bounds but
  // the card catalogue's and the admin maximum).
  [[nodiscard]] static DeckInfo GetRandomDeck(const sim::BotSettings& botSettings, const sim::BotDifficulty& difficulty,
                                              float playerAverageCardLevel, const Arena* arena);
  // Refills `cards` from a random deck of the block, else from the settings' default deck: one
  // card per tower slot, then per power slot, then a hero, each drawn among its options, every
  // card at level 1.
  static void SelectCards(std::vector<DeckCardData>& cards, const sim::BotSettings& botSettings,
                          const sim::BotDifficulty& difficulty);
  // Levels from each card's catalogue start level (at least `minLevel`) up to `maxLevel`, raised
  // at random until they sum to the rounded total of the target average, a few single-level
  // moves when they end all equal, then capped at the admin maximum card level.
  static void SetCardLevels(std::vector<DeckCardData>& cards, double targetAverage, std::int32_t minLevel,
                            std::int32_t maxLevel);
};

}  // namespace client
