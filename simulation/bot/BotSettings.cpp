/*
 * Turns the bot's settings assets into concrete picks: a difficulty block, a player name, and
 * hero, tower and power cards. Random picks go through Draw, which asks the frame's generator for
 * one number per filled list and for none when the list is empty, so the order of calls decides
 * what each pick gets. Difficulty lookups draw nothing: the Find variants return pointers into the
 * asset, the Try variants copy the block out. An empty list is logged as an error and gives a
 * blank value instead of stopping the set-up.
 */
#include "simulation/bot/BotSettings.h"

#include <cstdlib>
#include <limits>

#include "platform/lockstep/Log.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

namespace {

// One index of [0, count - 1]; none drawn for an empty list.
template <typename T>
const T* Draw(Frame& frame, const std::vector<T>& list) {
  // Without this exit the upper bound below would be -1. The returned pointer leads into the list
  // itself, so it holds only while the list is unchanged.
  if (list.empty()) return nullptr;
  const std::int32_t index = MathUtils::GetRandomNumber(frame, 0, static_cast<std::int32_t>(list.size()) - 1);
  return &list[static_cast<std::size_t>(index)];
}

void ReportEmpty(const lockstep::Asset& asset, const char* list) {
  lockstep::Log::Error("Bot asset {0} is misconfigured: {1} is empty", asset.Path, list);
}

// The member pointer selects which list of a slot is drawn from, so towers and powers share this
// loop. Cards stay aligned with slots: three slots with an empty second one give three cards, the
// middle one blank.
template <typename Card, typename Slot, typename Member>
std::vector<Card> DrawSlots(Frame& frame, const BotDeckSettings& deck, const std::vector<Slot>& slots, Member member,
                            std::uint8_t level, const char* name) {
  std::vector<Card> cards;
  cards.reserve(slots.size());
  for (const auto& slot : slots) {
    Card card{};
    if (const auto* drawn = Draw(frame, slot.*member)) {
      // The level is written only together with a drawn card, which keeps the card of an empty
      // slot at level 0.
      card.Level = level;
      card.Settings = *drawn;
    } else {
      ReportEmpty(deck, name);
    }
    cards.push_back(card);
  }
  return cards;
}

}  // namespace

std::int32_t BotSettingsExtensions::GetOrder(EBotDifficulty difficulty) {
  switch (difficulty) {
    case EBotDifficulty::Easy: return -1;
    case EBotDifficulty::PT: return -2;
    case EBotDifficulty::VeryPT: return -3;
    case EBotDifficulty::Hard: return 1;
    case EBotDifficulty::KPO: return 2;
    case EBotDifficulty::VeryKPO: return 3;
    case EBotDifficulty::FirstMatches: return -4;
    default: return 0;
  }
}

const BotDifficulty* BotSettingsExtensions::FindDifficulty(const BotSettings& settings, EBotDifficulty difficulty) {
  std::int32_t best = std::numeric_limits<std::int32_t>::max();
  const BotDifficulty* found = nullptr;
  for (const auto& candidate : settings.Difficulties) {
    // An exact match ends the search wherever it stands in the list, even after a near one was
    // noted.
    if (candidate.Level == difficulty) return &candidate;
    const std::int32_t distance = std::abs(GetOrder(candidate.Level) - GetOrder(difficulty));
    // Strictly less keeps the earlier block on a tie: with Normal (0) wanted and blocks Easy (-1)
    // and Hard (1), both are at distance 1 and the one listed first stays.
    if (distance < best) {
      best = distance;
      found = &candidate;
    }
  }
  return found;
}

bool BotSettingsExtensions::TryGetDifficulty(const BotSettings& settings, EBotDifficulty difficulty,
                                             BotDifficulty& block) {
  const BotDifficulty* found = FindDifficulty(settings, difficulty);
  block = found != nullptr ? *found : BotDifficulty{};
  return found != nullptr;
}

const BotDifficulty* BotSettingsExtensions::FindBotDifficulty(Frame& frame, lockstep::PlayerIndex player) {
  auto wanted = static_cast<EBotDifficulty>(frame.Config().BotDifficulty);
  if (player.IsValid() && player.Index() < Frame::PlayerCount) {
    const EBotDifficulty own = frame.GetPlayerData(player.Index()).BotDifficulty;
    // Normal in the player's data counts as no choice of its own, so the configured difficulty
    // stands: configured Hard with player Normal gives Hard, while player Easy gives Easy. An
    // invalid or out-of-range player also falls back to the configuration.
    if (own != EBotDifficulty::Normal) wanted = own;
  }
  const ::sim::BotSettings* settings = bot::BotSettingsOf(frame);
  return settings != nullptr ? FindDifficulty(*settings, wanted) : nullptr;
}

std::string BotSettingsExtensions::GetRandomPlayerName(Frame& frame, const BotSettings& settings) {
  const std::vector<std::string>* names = &settings.PlayerName;
  // Follows the list being used, so that an error names the asset that is really empty.
  const lockstep::Asset* source = &settings;
  if (names->empty()) {
    const BotNameSettings* defaults = bot::DefaultBotNamesOf(frame);
    if (defaults == nullptr) {
      ReportEmpty(settings, "PlayerName");
      return {};
    }
    names = &defaults->Names;
    source = defaults;
  }
  if (const std::string* name = Draw(frame, *names)) return *name;
  ReportEmpty(*source, source == &settings ? "PlayerName" : "Names");
  return {};
}

HeroCardInfo BotDeckSettingsExtensions::GetRandomHero(Frame& frame, const BotDeckSettings& deck, std::uint8_t level) {
  HeroCardInfo card{};
  if (const auto* hero = Draw(frame, deck.Hero)) {
    card.Level = level;
    card.Settings = *hero;
  } else {
    ReportEmpty(deck, "Hero");
  }
  return card;
}

std::vector<TowerCardInfo> BotDeckSettingsExtensions::GetRandomTowers(Frame& frame, const BotDeckSettings& deck,
                                                                     std::uint8_t level) {
  return DrawSlots<TowerCardInfo>(frame, deck, deck.TowerSlots, &BotTowerSlot::Tower, level, "a tower slot");
}

std::vector<PowerCardInfo> BotDeckSettingsExtensions::GetRandomPowers(Frame& frame, const BotDeckSettings& deck,
                                                                     std::uint8_t level) {
  return DrawSlots<PowerCardInfo>(frame, deck, deck.PowerSlots, &BotPowerSlot::Power, level, "a power slot");
}

bool bot::TryGetBotDifficulty(Frame& frame, lockstep::PlayerIndex player, BotDifficulty& difficulty) {
  const BotDifficulty* found = BotSettingsExtensions::FindBotDifficulty(frame, player);
  difficulty = found != nullptr ? *found : BotDifficulty{};
  return found != nullptr;
}

namespace WaveFPValueExtensions {

lockstep::FixedPoint Get(const std::vector<WaveFPValue>& table, Frame& frame) {
  const WaveManager* manager = rules::WaveManagerOf(frame);
  if (manager == nullptr) return lockstep::FixedPoint{};
  lockstep::FixedPoint value{};
  for (const WaveFPValue& entry : table) {
    // No early exit: a later entry overwrites an earlier one, so the table has to be in ascending
    // order of Wave. With waves 0, 5 and 10 and the current index 7, the entry for 5 is the last
    // to qualify.
    if (static_cast<std::int32_t>(entry.Wave) <= manager->CurrentWaveIndex) value = entry.Value;
  }
  return value;
}

}  // namespace WaveFPValueExtensions

}  // namespace sim
