#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/backend/CardRarity.h"
#include "client/backend/CardRecords.h"
#include "client/backend/SaveGameManager.h"
#include "client/match/HudElements.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/AssetId.h"
#include "simulation/units/ConfigurationSettings.h"

namespace client {

// A card's portrait, loaded on demand from downloaded content: {"cardPortrait": sprite,
// "emissionMaskPortrait": texture, "emissionConfigurationValues": {...}, "tint": [r, g, b, a]}.
struct MetagameCardPortrait {
  std::string cardPortrait;
  std::string emissionMaskPortrait;
  nlohmann::json emissionConfigurationValues;
  engine::Color tint{1, 1, 1, 1};

  [[nodiscard]] static MetagameCardPortrait FromJson(const nlohmann::json& document);
};

// The client's view of one card: the simulation asset it puts into a match, its kind, art,
// localisation key, rarity, category and per-level statistics, and the player's state of it (the
// card save). Authored as an entry of the card catalogue document; one object per card for the
// whole application, joined at run time with its backend catalogue entry and the player's copy by
// the card catalogue service. Screens hold pointers, never copies. Main thread only.
class MetagameCard {
 public:
  using CardType = ::MetagameCard::CardType;
  using CardRarity = ::MetagameCard::CardRarity;
  enum class CardCategory : std::int32_t {
    BARRACK = 0, RANGED = 1, MAGIC = 2, ARTILLERY = 3, DAMAGE = 4, SUMMON = 5,
    UTILITY = 6, MELEE = 7, SUPPORT = 8, TANK = 9, FLYING = 10,
  };
  enum class CardRank : std::int32_t {
    D = 0, D_PLUS = 1, C = 2, C_PLUS = 3, B = 4, B_PLUS = 5, A = 6,
    A_PLUS = 7, S = 8, S_PLUS = 9, EX = 10, EX_PLUS = 11, MAX = 12,
  };
  enum class StarterPackType : std::int32_t { Ashbite = 0, Necromancer = 1, Tesla = 2, Vines = 3 };
  struct CustomStat {
    // The keys of a card's per-level statistic values; the numbers have gaps.
    enum class StatType : std::int32_t {
      COOLDOWN = 0, COST = 1, MAX_DAMAGE = 5, MIN_DAMAGE = 6, DAMAGE_TYPE = 10, RANGE = 15,
      AREA_OF_EFFECT = 20, AREA_DAMAGE_MIN = 25, AREA_DAMAGE_MAX = 26, NUMBER_OF_UNITS = 30,
      UNIT_HP = 35, UNIT_ARMOR = 40, UNIT_MIN_DAMAGE = 45, UNIT_MAX_DAMAGE = 46,
      UNIT_MIN_AREA_DAMAGE = 49, UNIT_MAX_AREA_DAMAGE = 50, UNIT_MIN_RANGE_DAMAGE = 51,
      UNIT_MAX_RANGE_DAMAGE = 52, UNIT_ATTACK_SPEED = 55, UNIT_RANGED_ATTACK_SPEED = 56,
      UNIT_SPEED = 60, UNIT_MAGIC_RESISTANCE = 62, DURATION = 65, MAX_AFFECTED_UNITS = 70,
      BUFF_PERCENTAGE = 75, DEBUFF_PERCENTAGE = 80, HP_REDUCTION = 81, SLOW = 82,
      ARMOR_PIERCING = 83, DAMAGE_OVER_TIME = 85, HP_TO_ACTIVATE = 86, TILES_PUSHED = 87,
      ARMOR_REDUCTION = 88, MAGIC_RESISTANCE_REDUCTION = 89, CHANCE_PERCENTAGE = 90,
      STRIKE_COUNT = 100, HEAL_HP = 110, UNIT2_ARMOR = 120, UNIT2_MIN_DAMAGE = 121,
      UNIT2_MAX_DAMAGE = 122, UNIT2_ATTACK_SPEED = 123, UNIT2_HP = 124,
      DAMAGE_OVER_TIME_MIN = 150, DAMAGE_OVER_TIME_MAX = 151, HEAL_HP_MIN = 152, HEAL_HP_MAX = 153,
      CARD_RANK = 154, CARD_TYPE = 155, Count = 10000,
    };
    // The member named exactly by the text; none for any other text.
    [[nodiscard]] static std::optional<StatType> Parse(const std::string& name);
    // The icon kind of a statistic; none for CARD_RANK, CARD_TYPE and unknown numbers.
    [[nodiscard]] static std::optional<client::StatType> IconKind(StatType stat);
  };
  // One node array per entry: the child values of a configuration-tree entry.
  using ConfigurationValues = std::vector<sim::ConfigurationValue>;

  // Rank letter of the current level, set by RefreshCurrentRank.
  CardRank currentCardRank = CardRank::D;
  // The card's per-level configuration; none when the card has none or it is not loaded.
  const sim::MetagameConfigurationSettings* metagameConfigurationSettings = nullptr;
  // Its asset name in the content ("towers/archer/card"); empty for none.
  std::string metagameConfigurationSettingsRef;
  // True while the player does not own the card.
  bool locked = false;
  CardType _cardType = CardType::None;
  backend::CardSave _cardsSave;
  std::string starterPackBackgroundSprite;
  // Authored; overwritten with the backend rarity at every refresh.
  CardRarity _cardRarity = CardRarity::COMMON;
  CardCategory _cardCategory = CardCategory::BARRACK;
  // Stem of the card's localisation keys ("CARD_ARCHER").
  std::string _localizationKey;
  bool _isEquipped = false;
  std::vector<std::string> _skillSprites;
  std::string cardSprite;
  // Content address of the card's portrait asset; empty for none.
  std::string portraitDataRef;
  // Content address of the sprite shown on the match loading view; empty for none.
  std::string matchLoadingIconRef;
  // The backend catalogue entry joined to the card; none until joined.
  std::optional<backend::CardReferenceData> cardReference;
  StarterPackType starterPackType = StarterPackType::Ashbite;

  // The simulation asset's name ("towers/archer") and its id: the key that joins authored card,
  // catalogue entry, match deck and local save. The list the entry is authored in sets the kind.
  std::string asset;
  lockstep::AssetId assetId{};

  [[nodiscard]] lockstep::AssetId GetAssetID() const { return assetId; }
  [[nodiscard]] CardType cardType() const { return _cardType; }
  [[nodiscard]] CardRarity cardRarity() const { return _cardRarity; }
  // The backend `_id` of the player's copy.
  [[nodiscard]] const std::string& GetCardID() const { return _cardsSave._id; }

  // max(level, the catalogue entry's start level): the level every screen shows.
  [[nodiscard]] std::int32_t GetMinLevel(std::int32_t level) const;
  // Enough copies for the next level, and below the maximum card level.
  [[nodiscard]] bool GetCanLevelUp() const;
  [[nodiscard]] bool GetIsMaxxed() const;
  // The admin settings' card level cap, or 8 while they are not loaded.
  [[nodiscard]] static std::int32_t MaxCardLevel();

  // Sets currentCardRank from the per-level "CARD_RANK" text; a text that names no rank keeps it.
  void RefreshCurrentRank();
  // The child values of the statsPerLevel entry at that index; empty when there is none.
  [[nodiscard]] ConfigurationValues GetConfigurationStats(std::int32_t simulationLevel) const;
  // Skill one at the level, skills two and three at their first entry, then the legendary skill
  // (its only entry, or the one of the level).
  const std::vector<ConfigurationValues>& GetConfigurationSkills(std::int32_t simulationLevel);
  // The first perks entry's values; with no perks, the list as last built (none if never).
  const std::vector<ConfigurationValues>* GetPerks();
  [[nodiscard]] bool GetHasSkills() const;
  [[nodiscard]] bool GetHasPerks() const;

  // Localised texts of the card's keys.
  [[nodiscard]] std::string GetName() const;
  [[nodiscard]] std::string GetDescription() const;
  [[nodiscard]] std::string GetSkillName(std::int32_t skillIndex) const;
  [[nodiscard]] std::string GetSkillDescription(std::int32_t skillIndex) const;
  [[nodiscard]] std::string GetRarityText() const;
  // The keys behind those texts.
  [[nodiscard]] std::string NameKey() const { return _localizationKey + "_NAME"; }
  [[nodiscard]] std::string DescriptionKey() const { return _localizationKey + "_DESCRIPTION"; }
  [[nodiscard]] std::string SkillKey(std::int32_t skillIndex, const char* suffix) const;
  [[nodiscard]] std::string RarityKey() const;
  [[nodiscard]] CardCategory GetCardCategory() const { return _cardCategory; }

  // Locking also clears the acknowledged flag; acknowledging does not unlock.
  void SetLocked(bool value);
  void SetAcknowledged(bool value) { _cardsSave.Acknowledged = value; }
  [[nodiscard]] bool GetAcknowledge() const { return _cardsSave.Acknowledged; }
  void SetIsEquipped(bool value) { _isEquipped = value; }
  [[nodiscard]] bool GetIsEquipped() const { return _isEquipped; }
  void SetCardSave(const backend::CardSave& save) { _cardsSave = save; }
  [[nodiscard]] backend::CardSave GetCardSave() const { return _cardsSave; }
  // Clears the backend state of the save; asset id, name, acknowledged and hidden stay.
  void ResetCard() { _cardsSave.ResetSave(); }

  // The content the portraits load from; installed by the application. None: no portraits.
  static engine::ContentCatalog*& Content();
  // A frame-stepped routine that ends calling `onCompleted` (when given) with the portrait, or
  // none when it cannot be loaded (logged "Failed to load portrait data: " + the failure). A
  // portrait already held completes at once; a pending load is waited for. The caller runs it on
  // its own scene object; the card must outlive it.
  engine::Routine LoadPortraitDataRoutine(std::function<void(const MetagameCardPortrait*)> onCompleted = {});
  // Releases the portrait's load and forgets the portrait.
  void UnloadPortraitData();
  void Deinitialize() { UnloadPortraitData(); }
  [[nodiscard]] const MetagameCardPortrait* GetPortraitData() const { return _portraitData ? &*_portraitData : nullptr; }

 private:
  std::optional<std::vector<ConfigurationValues>> _skills;
  std::optional<std::vector<ConfigurationValues>> _perks;
  std::optional<MetagameCardPortrait> _portraitData;
  std::shared_ptr<engine::ContentOperation> _portraitHandle;
};

// The authored card catalogue:
//   {"heroes": [entry...], "powers": [...], "towers": [...],
//    "colors": {"common": [r, g, b, a], "rare", "epic", "legendary"}, "textColors": {...}}
// each entry {"asset": name, "rarity": 0..3, "category": a CardCategory name, "localizationKey",
// "cardSprite", "portraitDataRef", "matchLoadingIconRef", "configuration": the name of its
// MetagameConfigurationSettings asset, "skillSprites": [...], "starterPackType": name}. The list
// an entry stands in decides its kind.
struct MetagameCardsData {
  std::vector<MetagameCard*> heroes;
  std::vector<MetagameCard*> powers;
  std::vector<MetagameCard*> towers;
  // Every card: the heroes, then the powers, then the towers, each in authored order. The cards
  // themselves; the three lists point into it.
  std::vector<MetagameCard> total;
  engine::Color commonColor{}, rareColor{}, epicColor{}, legendaryColor{};
  engine::Color commonColorText{}, rareColorText{}, epicColorText{}, legendaryColorText{};
  // None: the application's table.
  const StatIconsConfiguration* statIcons = nullptr;

  MetagameCardsData() = default;
  MetagameCardsData(const MetagameCardsData& other) { *this = other; }
  MetagameCardsData& operator=(const MetagameCardsData& other);
  // Moving keeps the cards where they are.
  MetagameCardsData(MetagameCardsData&&) noexcept = default;
  MetagameCardsData& operator=(MetagameCardsData&&) noexcept = default;
  ~MetagameCardsData() = default;

  // Throws nlohmann::json errors (or std::invalid_argument) for a malformed document.
  [[nodiscard]] static MetagameCardsData FromJson(const nlohmann::json& document);

  // The colour of RARE, EPIC or LEGENDARY; the common colour for any other value.
  [[nodiscard]] engine::Color GetRarityColor(MetagameCard::CardRarity rarity) const;
  [[nodiscard]] engine::Color GetTextRarityColor(MetagameCard::CardRarity rarity) const;
  // The icon sprite of a statistic kind; false when the statistic has no icon kind or the table
  // no entry.
  bool GetStatInfo(MetagameCard::CustomStat::StatType stat, std::string& sprite) const;

 private:
  void Relink();
};

}  // namespace client
