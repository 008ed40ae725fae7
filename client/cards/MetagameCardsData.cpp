/*
 * Builds the card catalogue from its JSON document and answers colour and stat-icon queries on it.
 * FromJson appends heroes, powers and towers to total, reads the rarity colours and finishes with
 * Relink, which fills the three per-type lists with pointers into total. Since those lists point
 * at the object's own elements, copy assignment copies total and rebuilds them. Code that adds to
 * or reorders total has to run Relink afterwards.
 */
#include <stdexcept>

#include "client/cards/MetagameCard.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {

namespace {

// ByName returns a name's position as the enum value, so the order here has to match
// MetagameCard::CardCategory: "MAGIC" at index 2 becomes value 2.
constexpr const char* CategoryNames[] = {"BARRACK", "RANGED",  "MAGIC",   "ARTILLERY", "DAMAGE", "SUMMON",
                                         "UTILITY", "MELEE",   "SUPPORT", "TANK",      "FLYING"};
constexpr const char* StarterPackNames[] = {"Ashbite", "Necromancer", "Tesla", "Vines"};

// Maps a name to the enum value at its index. An absent field gives value 0, the same result as
// the first name in the table, while a present but unknown name throws; the comparison is
// case-sensitive.
template <typename Enum, std::size_t N>
Enum ByName(const nlohmann::json& entry, const char* field, const char* const (&names)[N]) {
  if (!entry.contains(field)) return Enum{};
  const std::string name = entry.at(field).get<std::string>();
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<Enum>(i);
  }
  throw std::invalid_argument("card catalogue: " + std::string(field) + " '" + name + "' is not one of its names");
}

// A missing table or name yields a default Color, so colours are optional; a wrong channel count
// throws. Three channels such as 0.2, 0.4, 0.6 get alpha 1.0.
engine::Color ReadColor(const nlohmann::json& document, const char* table, const char* name) {
  if (!document.contains(table) || !document.at(table).contains(name)) return {};
  const auto channels = document.at(table).at(name).get<std::vector<float>>();
  if (channels.size() != 3 && channels.size() != 4) {
    throw std::invalid_argument(std::string("card catalogue: colour ") + table + "." + name + " takes 3 or 4 channels");
  }
  return {channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 1.0f};
}

}  // namespace

MetagameCardsData& MetagameCardsData::operator=(const MetagameCardsData& other) {
  if (this == &other) return *this;
  total = other.total;
  commonColor = other.commonColor;
  rareColor = other.rareColor;
  epicColor = other.epicColor;
  legendaryColor = other.legendaryColor;
  commonColorText = other.commonColorText;
  rareColorText = other.rareColorText;
  epicColorText = other.epicColorText;
  legendaryColorText = other.legendaryColorText;
  statIcons = other.statIcons;
  // Has to follow the copy of total. Taking over the other object's lists would leave pointers to
  // its cards, which dangle once it is gone.
  Relink();
  return *this;
}

// Rebuilds the lists in the order of total. Cards of type None stay in total but appear in no
// list. The pointers hold only until total reallocates.
void MetagameCardsData::Relink() {
  heroes.clear();
  powers.clear();
  towers.clear();
  for (auto& card : total) {
    switch (card._cardType) {
      case MetagameCard::CardType::Hero: heroes.push_back(&card); break;
      case MetagameCard::CardType::Power: powers.push_back(&card); break;
      case MetagameCard::CardType::Tower: towers.push_back(&card); break;
      case MetagameCard::CardType::None: break;
    }
  }
}

// A list missing from the document is skipped. In an entry only "asset" is mandatory: at() throws
// without it, while the other fields fall back to zero or empty values.
MetagameCardsData MetagameCardsData::FromJson(const nlohmann::json& document) {
  MetagameCardsData data;
  const auto read = [&](const char* list, MetagameCard::CardType type) {
    if (!document.contains(list)) return;
    for (const auto& entry : document.at(list)) {
      MetagameCard card;
      card.asset = entry.at("asset").get<std::string>();
      card.assetId = sim::authoring::AssetIdOfName(card.asset);
      card._cardType = type;
      // Stored as a number rather than a name, with 0 when absent. The provider replaces it with
      // the backend's rarity once a catalogue entry matches the card.
      card._cardRarity = static_cast<MetagameCard::CardRarity>(entry.value("rarity", 0));
      card._cardCategory = ByName<MetagameCard::CardCategory>(entry, "category", CategoryNames);
      card.starterPackType = ByName<MetagameCard::StarterPackType>(entry, "starterPackType", StarterPackNames);
      card._localizationKey = entry.value("localizationKey", "");
      card.cardSprite = entry.value("cardSprite", "");
      card.portraitDataRef = entry.value("portraitDataRef", "");
      card.matchLoadingIconRef = entry.value("matchLoadingIconRef", "");
      card.starterPackBackgroundSprite = entry.value("starterPackBackgroundSprite", "");
      card.metagameConfigurationSettingsRef = entry.value("configuration", "");
      if (entry.contains("skillSprites")) card._skillSprites = entry.at("skillSprites").get<std::vector<std::string>>();
      data.total.push_back(std::move(card));
    }
  };
  read("heroes", MetagameCard::CardType::Hero);
  read("powers", MetagameCard::CardType::Power);
  read("towers", MetagameCard::CardType::Tower);
  data.commonColor = ReadColor(document, "colors", "common");
  data.rareColor = ReadColor(document, "colors", "rare");
  data.epicColor = ReadColor(document, "colors", "epic");
  data.legendaryColor = ReadColor(document, "colors", "legendary");
  data.commonColorText = ReadColor(document, "textColors", "common");
  data.rareColorText = ReadColor(document, "textColors", "rare");
  data.epicColorText = ReadColor(document, "textColors", "epic");
  data.legendaryColorText = ReadColor(document, "textColors", "legendary");
  // Linked only after the last push_back, because growing total moves the cards and would
  // invalidate pointers taken earlier.
  data.Relink();
  return data;
}

// COMMON shares its result with values outside the enum, which can occur because rarities are cast
// from plain integers.
engine::Color MetagameCardsData::GetRarityColor(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return rareColor;
    case MetagameCard::CardRarity::EPIC: return epicColor;
    case MetagameCard::CardRarity::LEGENDARY: return legendaryColor;
    case MetagameCard::CardRarity::COMMON: break;
  }
  return commonColor;
}

// Same fallback as GetRarityColor: COMMON and unlisted values get the common text colour.
engine::Color MetagameCardsData::GetTextRarityColor(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return rareColorText;
    case MetagameCard::CardRarity::EPIC: return epicColorText;
    case MetagameCard::CardRarity::LEGENDARY: return legendaryColorText;
    case MetagameCard::CardRarity::COMMON: break;
  }
  return commonColorText;
}

// The sprite is cleared first, so a false result leaves it empty and not at the caller's old
// value. The catalogue's own icon table wins over the global one, and a table without a sprite
// name for the kind also counts as failure.
bool MetagameCardsData::GetStatInfo(MetagameCard::CustomStat::StatType stat, std::string& sprite) const {
  sprite.clear();
  const auto kind = MetagameCard::CustomStat::IconKind(stat);
  if (!kind) return false;
  const StatIconsConfiguration& table = statIcons != nullptr ? *statIcons : StatIconsConfiguration::Global();
  sprite = table.GetSprite(*kind);
  return !sprite.empty();
}

}  // namespace client
