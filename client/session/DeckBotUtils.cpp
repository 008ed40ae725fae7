/*
 * Builds a random bot deck and spreads levels over its cards to approach a target average.
 * GetRandomDeck works out the level limits, lets SelectCards draw the cards and SetCardLevels
 * raise them, then turns the list into a DeckInfo. The card list and the candidate list are static
 * and shared between calls, so calls must not overlap or run on two threads. Draws go through
 * bot_setup::Range, so changing their number or order changes the decks a given generator state
 * produces.
 */
#include "client/session/DeckBotUtils.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/backend/CardsDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/Arenas.h"
#include "client/session/BotSetupSupport.h"
#include "platform/engine/Logger.h"
#include "simulation/bot/GeneratedAssets.h"

namespace client {

namespace {

using CardType = MetagameCard::CardType;

// Reused by every call and emptied after it.
std::vector<DeckBotUtils::DeckCardData>& DeckList() {
  static std::vector<DeckBotUtils::DeckCardData> list;
  return list;
}
// Holds pointers into the card vector, so it is valid only while that vector is not resized.
std::vector<DeckBotUtils::DeckCardData*>& UpgradableCards() {
  static std::vector<DeckBotUtils::DeckCardData*> list;
  return list;
}

// One option of a slot, drawn at random; none from an empty slot.
template <typename Reference>
const Reference* Draw(const std::vector<Reference>& options) {
  // Range(0, 0) gives 0, which would index past the end of an empty list.
  if (options.empty()) return nullptr;
  return &options[static_cast<std::size_t>(bot_setup::Range(0, static_cast<std::int32_t>(options.size())))];
}

// The list must not be empty; both loops that call this break off first when it is.
DeckBotUtils::DeckCardData* DrawCard(std::vector<DeckBotUtils::DeckCardData*>& cards) {
  return cards[static_cast<std::size_t>(bot_setup::Range(0, static_cast<std::int32_t>(cards.size())))];
}

void Add(std::vector<DeckBotUtils::DeckCardData>& cards, lockstep::AssetId id, CardType type) {
  DeckBotUtils::DeckCardData card;
  card.assetId = id;
  card.cardType = type;
  cards.push_back(card);
}

// The cards of one deck asset in place of the list's; a missing asset leaves the list as it is.
void TakeDeck(std::vector<DeckBotUtils::DeckCardData>& cards, const sim::BotDeckSettings* deck) {
  if (deck == nullptr) return;
  cards.clear();
  // An empty slot adds no card, so the deck may have fewer cards than slots.
  for (const auto& slot : deck->TowerSlots) {
    if (const auto* tower = Draw(slot.Tower)) Add(cards, tower->Id, CardType::Tower);
  }
  for (const auto& slot : deck->PowerSlots) {
    if (const auto* power = Draw(slot.Power)) Add(cards, power->Id, CardType::Power);
  }
  if (const auto* hero = Draw(deck->Hero)) Add(cards, hero->Id, CardType::Hero);
}

const sim::BotDeckSettings* DeckAsset(sim::AssetRefBotDeckSettings reference) {
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  return assets != nullptr ? assets->Get<sim::BotDeckSettings>(reference) : nullptr;
}

// The total, rounded to the nearest integer with halves to the even neighbour.
std::int32_t RoundHalfToEven(double value) {
  // Examples: 42.4 gives 42 and 42.6 gives 43; 42.5 stays at 42 because 42 is even, while 43.5
  // goes up to 44.
  const double below = std::floor(value);
  const double fraction = value - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  return static_cast<std::int32_t>(rounded);
}

std::int32_t StartLevel(lockstep::AssetId id) {
  const auto* catalogue = backend::CardsDataManager::Instance();
  const auto reference = catalogue != nullptr ? catalogue->GetCardReferenceByAssetId(id.Value) : std::nullopt;
  // Level 1 stands in when there is no catalogue or it does not know the card.
  return reference ? reference->startLevel : 1;
}

template <typename Info>
Info Card(const DeckBotUtils::DeckCardData& data) {
  Info info{};
  // The record keeps the level in eight bits, so levels have to be capped before this point.
  info.Level = static_cast<std::uint8_t>(data.level);
  info.Settings.Id = data.assetId;
  return info;
}

std::int32_t MaxCardLevel() {
  const auto* settings = backend::SettingsDataManager::Instance();
  return settings != nullptr ? settings->MaxCardLevel() : backend::SettingsDataManager::DefaultMaxCardLevel;
}

}  // namespace

void DeckBotUtils::SelectCards(std::vector<DeckCardData>& cards, const sim::BotSettings& botSettings,
                               const sim::BotDifficulty& difficulty) {
  cards.clear();
  // An empty choice, an invalid reference or a missing asset leaves the list empty and so leads to
  // the bot's own deck below.
  if (const auto* pick = Draw(difficulty.Decks); pick != nullptr && pick->IsValid()) TakeDeck(cards, DeckAsset(*pick));
  // Also reached when the difficulty's deck exists but none of its slots gave a card. If this deck
  // is missing too, the list stays empty.
  if (cards.empty()) TakeDeck(cards, DeckAsset(botSettings.Deck));
}

void DeckBotUtils::SetCardLevels(std::vector<DeckCardData>& cards, double targetAverage, std::int32_t minLevel,
                                 std::int32_t maxLevel) {
  // Works with a whole sum instead of an average: 8 cards at 5.3 make 42.4, so 42 levels to hand
  // out.
  const std::int32_t total = RoundHalfToEven(static_cast<double>(cards.size()) * targetAverage);
  std::int32_t sum = 0;
  for (auto& card : cards) {
    // A card's start level wins over a lower arena minimum: start 3 with minimum 5 gives 5, start
    // 6 gives 6. This floor is remembered for the donors below.
    card.level = card.minLevel = std::max(StartLevel(card.assetId), minLevel);
    card.maxLevel = maxLevel;
    sum += card.level;
  }

  auto& candidates = UpgradableCards();
  // Each pass adds one level to one random card, so the loop ends at the total or when no card can
  // rise. Levels are never lowered here: if the floors already exceed the total, the average stays
  // above the target.
  while (sum < total) {
    candidates.clear();
    for (auto& card : cards) {
      // A maximum below 1 means no limit for the card.
      if (card.level < card.maxLevel || card.maxLevel < 1) candidates.push_back(&card);
    }
    if (candidates.empty()) break;
    ++DrawCard(candidates)->level;
    ++sum;
  }

  // True for an empty deck as well, but then there are no rounds and front() is never called.
  const bool allEqual =
      std::all_of(cards.begin(), cards.end(), [&](const DeckCardData& card) { return card.level == cards.front().level; });
  if (allEqual) {
    // One round per pair of cards, five at most: 8 cards give 4 rounds, 12 give 5.
    const std::size_t rounds = std::min<std::size_t>(cards.size() / 2, 5);
    std::vector<DeckCardData*> receivers;
    for (std::size_t round = 0; round < rounds; ++round) {
      candidates.clear();
      receivers.clear();
      for (auto& card : cards) {
        // Only cards above their floor may give, so a deck that was never raised stays even. A
        // receiver at its maximum can end one level above it, and then receives no more.
        if (card.level > card.minLevel) candidates.push_back(&card);
        // A card at its maximum receives too.
        if (card.level <= card.maxLevel) receivers.push_back(&card);
      }
      if (candidates.empty() || receivers.empty()) break;
      // Donor and receiver can be the same card, and the round then changes nothing. Either way
      // the sum stays the same.
      DeckCardData* donor = DrawCard(candidates);
      DeckCardData* receiver = DrawCard(receivers);
      --donor->level;
      ++receiver->level;
    }
  }
  // The caller may empty or resize its vector next, which would leave these pointers dangling.
  candidates.clear();

  const std::int32_t cap = MaxCardLevel();
  // Summed again because the cap may have lowered some cards.
  sum = 0;
  for (auto& card : cards) {
    card.level = std::min(card.level, cap);
    sum += card.level;
  }
  const double average = cards.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(cards.size());
  engine::Logger::Log(fmt::format("Final average level: {0} (Target: {1})", average, targetAverage));
}

DeckInfo DeckBotUtils::GetRandomDeck(const sim::BotSettings& botSettings, const sim::BotDifficulty& difficulty,
                                     float playerAverageCardLevel, const Arena* arena) {
  // An arena passed by the caller takes precedence over the current one.
  if (arena == nullptr) arena = bot_setup::CurrentArena();
  const std::int32_t minLevel = arena != nullptr ? static_cast<std::uint8_t>(arena->botMinCardLevel) : 0;
  // An arena maximum of 0 or less counts as unset and becomes 255.
  const std::int32_t maxLevel =
      arena != nullptr && arena->botMaxCardLevel > 0 ? static_cast<std::uint8_t>(arena->botMaxCardLevel) : 255;

  auto& cards = DeckList();
  SelectCards(cards, botSettings, difficulty);
  // The difference is spread over the whole deck; with no card there is nothing to spread.
  double target = playerAverageCardLevel;
  // SetCardLevels multiplies by the card count again, so the difference shifts the deck's total:
  // with 4 and 8 cards the target rises by 0.5 and the total by 4.
  if (!cards.empty()) target += static_cast<double>(difficulty.CardLevelDifference) / static_cast<double>(cards.size());
  SetCardLevels(cards, target, minLevel, maxLevel);

  DeckInfo deck;
  for (const auto& card : cards) {
    switch (card.cardType) {
      case CardType::Hero: deck.AddCard(Card<sim::HeroCardInfo>(card)); break;
      case CardType::Power: deck.AddCard(Card<sim::PowerCardInfo>(card)); break;
      case CardType::Tower: deck.AddCard(Card<sim::TowerCardInfo>(card)); break;
      case CardType::None: break;
    }
  }
  // The deck was built from separate records, so emptying the shared list for the next call does
  // not touch it.
  cards.clear();
  return deck;
}

}  // namespace client
