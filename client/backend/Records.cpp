// Operations of the backend records.
#include <algorithm>
#include <cctype>

#include "client/backend/Analytics.h"
#include "client/backend/CardRecords.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/DebugLog.h"
#include "client/backend/MissionRecords.h"
#include "client/backend/ShopRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Utils.h"

namespace backend {
namespace {
// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

std::string CardData::GetAnalyticsCardName() const { return AnalyticsUtils::GetAnalyticsCardName(name.value_or("")); }

std::string CardData::GetAnalyticsCardFamily() const { return Lower(type.value_or("")); }

// Returns 0 both for an absent reference and for one that does not parse, so callers cannot tell
// the two apart.
std::uint64_t CardReferenceData::GetAssetId() const {
  std::uint64_t id = 0;
  if (!reference || !AssetIdUtils::TryParse(reference, id)) return 0;
  return id;
}

std::optional<CardReferenceData> CardsReferencesData::GetCardReference(const std::string& id) const {
  if (cardReference) {
    for (const auto& entry : *cardReference) {
      // The empty check keeps a search for "" from matching an entry whose id is empty. The entry
      // is returned as a copy, so changing it does not touch the list.
      if (entry._id && !entry._id->empty() && *entry._id == id) return entry;
    }
  }
  DebugLog::LogError("Card reference was not found desired card " + id);
  return std::nullopt;
}

float UserData::currentArenaWinRate() const {
  const std::int32_t total = currentArenaTotalGames();
  // The guard prevents a division by zero, and the casts prevent an integer division: 3 wins in 4
  // games give 0.75, not 0.
  return total < 1 ? 0.0f : static_cast<float>(currentArenaWins) / static_cast<float>(total);
}

std::int32_t AdminSettingsData::GetRarityToGoldValuePerCopy(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return rareToGold;
    case MetagameCard::CardRarity::EPIC: return epicToGold;
    case MetagameCard::CardRarity::LEGENDARY: return LegendaryToGold;
    // Covers COMMON and any value outside the enum.
    default: return commonToGold;
  }
}

std::string ChestData::GetAnalyticsRefId() const {
  if (ref_id && !ref_id->empty()) return *ref_id;
  // The generated id is not stored in the chest, so a second call generates again; keep the result
  // if several reports must share one id.
  return AnalyticsUtils::GenerateId();
}

std::int32_t ChestRewardData::GetAmountCardsByRarity(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::COMMON:
      // The insured random cards are optional and count as 0 when absent: 2 heroes, 1 spell, no
      // tower and no insured amount give 3.
      return commonHeroes + commonSpell + commonTower + randomInsuredCommon.value_or(0);
    case MetagameCard::CardRarity::RARE: return rareHeroes + rareSpell + rareTower + randomInsuredRare.value_or(0);
    case MetagameCard::CardRarity::EPIC: return epicHeroes + epicSpell + epicTower + randomInsuredEpic.value_or(0);
    case MetagameCard::CardRarity::LEGENDARY:
      return legendaryHeroes + legendarySpell + legendaryTower + randomInsuredLegendary.value_or(0);
  }
  return 0;
}

std::int32_t ChestRewardData::GetAmountRandom() const {
  return randomQuantitySpell + randomQuantityTower + randomQuantityHero;
}

MetagameCard::CardRarity ChestRewardData::GetExtraCardRarity() const {
  // A rarity is possible when its percentage range has a width above 0. Testing from the top down
  // returns the best possible one: with epic 0 to 10 and rare 10 to 40 the result is EPIC.
  if (legendaryPercentageMax - legendaryPercentageMin > 0) return MetagameCard::CardRarity::LEGENDARY;
  if (epicPercentageMax - epicPercentageMin > 0) return MetagameCard::CardRarity::EPIC;
  if (rarePercentageMax - rarePercentageMin > 0) return MetagameCard::CardRarity::RARE;
  return MetagameCard::CardRarity::COMMON;
}

// Rebuilds a member and returns a reference to it, so the next call overwrites what an earlier
// caller still holds; copy the list to keep it. COMMON is never listed, which means an empty list
// when no higher rarity has a range.
const std::vector<MetagameCard::CardRarity>& ChestRewardData::GetAvailableRandomRarities() {
  availableRarities.clear();
  if (rarePercentageMax - rarePercentageMin > 0) availableRarities.push_back(MetagameCard::CardRarity::RARE);
  if (epicPercentageMax - epicPercentageMin > 0) availableRarities.push_back(MetagameCard::CardRarity::EPIC);
  if (legendaryPercentageMax - legendaryPercentageMin > 0) availableRarities.push_back(MetagameCard::CardRarity::LEGENDARY);
  return availableRarities;
}

bool RewardData::IsCardConvertedToSoftCoin(const Text& idCard) const {
  // Needed beyond the log line: two absent ids compare equal, so a null id would match an entry
  // that has no card id.
  if (!idCard) {
    DebugLog::Log("Id card should never be null");
    return false;
  }
  if (!cardsToSoftCoin || cardsToSoftCoin->empty()) return false;
  return std::any_of(cardsToSoftCoin->begin(), cardsToSoftCoin->end(), [&](const CardToSoftCoinData& entry) {
    return entry.card && entry.card->referenceCardId == idCard;
  });
}

LeaderboardRewardData::PrizeTypeOrdered LeaderboardRewardData::GetPrizeType(const Text& aType) {
  static const std::pair<const char*, PrizeTypeOrdered> names[] = {
      {"SoftCoin", PrizeTypeOrdered::SoftCoin},       {"HardCoin", PrizeTypeOrdered::HardCoin},
      {"SummonScrolls", PrizeTypeOrdered::SummonScrolls}, {"EventTicket", PrizeTypeOrdered::EventTicket},
      {"StarReward", PrizeTypeOrdered::StarReward},   {"CardReward", PrizeTypeOrdered::CardReward},
      {"CardChoice", PrizeTypeOrdered::CardChoice},   {"ChestsRewards", PrizeTypeOrdered::ChestsRewards}};
  // An absent name skips the table and ends as SoftCoin, which callers therefore cannot tell from
  // a real "SoftCoin".
  if (aType) {
    for (const auto& [text, kind] : names) {
      if (*aType == text) return kind;
    }
  }
  return PrizeTypeOrdered::SoftCoin;
}

const UserEventProgress* EventsUiData::GetUserProgress(const std::string& eventId) const {
  if (!userProgress) return nullptr;
  for (const auto& entry : *userProgress) {
    // The pointer leads into userProgress and is valid only while that list is neither changed nor
    // destroyed.
    if (entry.eventId && *entry.eventId == eventId) return &entry;
  }
  return nullptr;
}

}  // namespace backend
