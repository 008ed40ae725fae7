/*
 * Turns a card's configuration and saved state into what screens show: rank, statistics, skills,
 * perks, localised texts and the portrait. The per-level readers go through
 * metagameConfigurationSettings and cope with it being null. Skills and perks are built in member
 * caches, so a later call can overwrite what an earlier one returned. The portrait is the
 * asynchronous part: its load routine and UnloadPortraitData share _portraitHandle and
 * _portraitData, and a handle that changed during a wait means that load no longer counts.
 */
#include "client/cards/MetagameCard.h"

#include <algorithm>
#include <utility>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/localization/Localization.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

using Stat = MetagameCard::CustomStat::StatType;

// Maps configuration text to enum members for Parse. The match is exact and case-sensitive, so a
// new StatType member stays unknown to Parse until it has a row here.
constexpr std::pair<const char*, Stat> StatNames[] = {
    {"COOLDOWN", Stat::COOLDOWN}, {"COST", Stat::COST}, {"MAX_DAMAGE", Stat::MAX_DAMAGE}, {"MIN_DAMAGE", Stat::MIN_DAMAGE},
    {"DAMAGE_TYPE", Stat::DAMAGE_TYPE}, {"RANGE", Stat::RANGE}, {"AREA_OF_EFFECT", Stat::AREA_OF_EFFECT},
    {"AREA_DAMAGE_MIN", Stat::AREA_DAMAGE_MIN}, {"AREA_DAMAGE_MAX", Stat::AREA_DAMAGE_MAX},
    {"NUMBER_OF_UNITS", Stat::NUMBER_OF_UNITS}, {"UNIT_HP", Stat::UNIT_HP}, {"UNIT_ARMOR", Stat::UNIT_ARMOR},
    {"UNIT_MIN_DAMAGE", Stat::UNIT_MIN_DAMAGE}, {"UNIT_MAX_DAMAGE", Stat::UNIT_MAX_DAMAGE},
    {"UNIT_MIN_AREA_DAMAGE", Stat::UNIT_MIN_AREA_DAMAGE}, {"UNIT_MAX_AREA_DAMAGE", Stat::UNIT_MAX_AREA_DAMAGE},
    {"UNIT_MIN_RANGE_DAMAGE", Stat::UNIT_MIN_RANGE_DAMAGE}, {"UNIT_MAX_RANGE_DAMAGE", Stat::UNIT_MAX_RANGE_DAMAGE},
    {"UNIT_ATTACK_SPEED", Stat::UNIT_ATTACK_SPEED}, {"UNIT_RANGED_ATTACK_SPEED", Stat::UNIT_RANGED_ATTACK_SPEED},
    {"UNIT_SPEED", Stat::UNIT_SPEED}, {"UNIT_MAGIC_RESISTANCE", Stat::UNIT_MAGIC_RESISTANCE}, {"DURATION", Stat::DURATION},
    {"MAX_AFFECTED_UNITS", Stat::MAX_AFFECTED_UNITS}, {"BUFF_PERCENTAGE", Stat::BUFF_PERCENTAGE},
    {"DEBUFF_PERCENTAGE", Stat::DEBUFF_PERCENTAGE}, {"HP_REDUCTION", Stat::HP_REDUCTION}, {"SLOW", Stat::SLOW},
    {"ARMOR_PIERCING", Stat::ARMOR_PIERCING}, {"DAMAGE_OVER_TIME", Stat::DAMAGE_OVER_TIME},
    {"HP_TO_ACTIVATE", Stat::HP_TO_ACTIVATE}, {"TILES_PUSHED", Stat::TILES_PUSHED}, {"ARMOR_REDUCTION", Stat::ARMOR_REDUCTION},
    {"MAGIC_RESISTANCE_REDUCTION", Stat::MAGIC_RESISTANCE_REDUCTION}, {"CHANCE_PERCENTAGE", Stat::CHANCE_PERCENTAGE},
    {"STRIKE_COUNT", Stat::STRIKE_COUNT}, {"HEAL_HP", Stat::HEAL_HP}, {"UNIT2_ARMOR", Stat::UNIT2_ARMOR},
    {"UNIT2_MIN_DAMAGE", Stat::UNIT2_MIN_DAMAGE}, {"UNIT2_MAX_DAMAGE", Stat::UNIT2_MAX_DAMAGE},
    {"UNIT2_ATTACK_SPEED", Stat::UNIT2_ATTACK_SPEED}, {"UNIT2_HP", Stat::UNIT2_HP},
    {"DAMAGE_OVER_TIME_MIN", Stat::DAMAGE_OVER_TIME_MIN}, {"DAMAGE_OVER_TIME_MAX", Stat::DAMAGE_OVER_TIME_MAX},
    {"HEAL_HP_MIN", Stat::HEAL_HP_MIN}, {"HEAL_HP_MAX", Stat::HEAL_HP_MAX}, {"CARD_RANK", Stat::CARD_RANK},
    {"CARD_TYPE", Stat::CARD_TYPE}, {"Count", Stat::Count},
};

// Several texts may share a rank: "U" reads as EX, "U+" as EX_PLUS, and both "Max" and "MAX" as
// MAX. RefreshCurrentRank scans this table for an exact match.
constexpr std::pair<const char*, MetagameCard::CardRank> RankTexts[] = {
    {"D", MetagameCard::CardRank::D},     {"D+", MetagameCard::CardRank::D_PLUS},   {"C", MetagameCard::CardRank::C},
    {"C+", MetagameCard::CardRank::C_PLUS}, {"B", MetagameCard::CardRank::B},       {"B+", MetagameCard::CardRank::B_PLUS},
    {"A", MetagameCard::CardRank::A},     {"A+", MetagameCard::CardRank::A_PLUS},   {"S", MetagameCard::CardRank::S},
    {"S+", MetagameCard::CardRank::S_PLUS}, {"EX", MetagameCard::CardRank::EX},     {"U", MetagameCard::CardRank::EX},
    {"EX+", MetagameCard::CardRank::EX_PLUS}, {"U+", MetagameCard::CardRank::EX_PLUS}, {"Max", MetagameCard::CardRank::MAX},
    {"MAX", MetagameCard::CardRank::MAX},
};

// The child values of list[index]; empty outside the list.
MetagameCard::ConfigurationValues ChildrenAt(const std::vector<sim::ConfigurationValue>& list, std::int64_t index) {
  // The signed index is checked before the cast to size_t, since a negative one would otherwise
  // turn into a huge position.
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return {};
  return list[static_cast<std::size_t>(index)].Dict.Values;
}

}  // namespace

std::optional<Stat> MetagameCard::CustomStat::Parse(const std::string& name) {
  for (const auto& [text, stat] : StatNames) {
    if (name == text) return stat;
  }
  return std::nullopt;
}

std::optional<client::StatType> MetagameCard::CustomStat::IconKind(Stat stat) {
  using Icon = client::StatType;
  // There is no default case, so a number outside the enum leaves the switch and gets no icon,
  // just like CARD_RANK and CARD_TYPE.
  switch (stat) {
    case Stat::UNIT_HP: case Stat::HP_TO_ACTIVATE: case Stat::HEAL_HP: case Stat::UNIT2_HP: case Stat::HEAL_HP_MIN:
    case Stat::HEAL_HP_MAX:
      return Icon::Health;
    case Stat::UNIT_ARMOR: case Stat::UNIT2_ARMOR: return Icon::Armor;
    case Stat::UNIT_MAGIC_RESISTANCE: return Icon::MagicResistance;
    case Stat::MAX_DAMAGE: case Stat::MIN_DAMAGE: case Stat::UNIT_MIN_DAMAGE: case Stat::UNIT_MAX_DAMAGE:
    case Stat::UNIT2_MIN_DAMAGE: case Stat::UNIT2_MAX_DAMAGE:
      return Icon::DamageMelee;
    case Stat::COOLDOWN: return Icon::Cooldown;
    case Stat::RANGE: return Icon::Range;
    case Stat::UNIT_SPEED: return Icon::Speed;
    case Stat::UNIT_MIN_RANGE_DAMAGE: case Stat::UNIT_MAX_RANGE_DAMAGE: return Icon::DamageRanged;
    case Stat::UNIT_RANGED_ATTACK_SPEED: case Stat::ARMOR_PIERCING: return Icon::AttackSpeedRanged;
    case Stat::UNIT_ATTACK_SPEED: case Stat::UNIT2_ATTACK_SPEED: return Icon::AttackSpeedMelee;
    case Stat::DAMAGE_TYPE: return Icon::DamageType;
    case Stat::COST: return Icon::Cost;
    case Stat::AREA_OF_EFFECT: case Stat::TILES_PUSHED: return Icon::AreaOfEffect;
    case Stat::AREA_DAMAGE_MIN: case Stat::AREA_DAMAGE_MAX: case Stat::UNIT_MIN_AREA_DAMAGE: case Stat::UNIT_MAX_AREA_DAMAGE:
      return Icon::AreaDamage;
    case Stat::NUMBER_OF_UNITS: case Stat::MAX_AFFECTED_UNITS: case Stat::STRIKE_COUNT: case Stat::Count:
      return Icon::NumberOfUnits;
    case Stat::DURATION: return Icon::Duration;
    case Stat::BUFF_PERCENTAGE: return Icon::Buff;
    case Stat::DEBUFF_PERCENTAGE: case Stat::HP_REDUCTION: case Stat::SLOW: case Stat::ARMOR_REDUCTION:
    case Stat::MAGIC_RESISTANCE_REDUCTION:
      return Icon::Debuff;
    case Stat::DAMAGE_OVER_TIME: case Stat::DAMAGE_OVER_TIME_MIN: case Stat::DAMAGE_OVER_TIME_MAX: return Icon::DamageOverTime;
    case Stat::CHANCE_PERCENTAGE: return Icon::Chance;
    case Stat::CARD_RANK: case Stat::CARD_TYPE: break;
  }
  return std::nullopt;
}

std::int32_t MetagameCard::GetMinLevel(std::int32_t level) const {
  // Without a joined catalogue entry the start level counts as 0 and a non-negative level passes
  // through unchanged. With a start level of 4, a level 1 card answers 4 and a level 6 card stays
  // 6.
  const std::int32_t start = cardReference ? cardReference->startLevel : 0;
  return std::max(level, start);
}

std::int32_t MetagameCard::MaxCardLevel() { return backend::SettingsDataManager::Instance()->MaxCardLevel(); }

bool MetagameCard::GetCanLevelUp() const {
  // Exactly the required experience is enough. The level cap is tested separately, so a card at
  // the cap cannot level up however much experience it holds.
  if (_cardsSave.Experience < _cardsSave.requiredUpgradeExperience) return false;
  return _cardsSave.Level < MaxCardLevel();
}

bool MetagameCard::GetIsMaxxed() const { return _cardsSave.Level >= MaxCardLevel(); }

void MetagameCard::RefreshCurrentRank() {
  // Each early return in this method leaves currentCardRank as it was, so a card whose
  // configuration is not loaded keeps its earlier rank.
  if (metagameConfigurationSettings == nullptr || metagameConfigurationSettings->statsPerLevel.empty()) return;
  const sim::ConfigurationValue* rank = nullptr;
  // The rank texts for all levels sit together in the first statsPerLevel entry, as one string
  // list under "CARD_RANK".
  if (!metagameConfigurationSettings->statsPerLevel.front().Dict.TryGetValue("CARD_RANK", rank) || rank == nullptr) return;
  const auto& texts = rank->StringType.Values;
  // Levels count from 1 and the texts from 0. A card saved at level 3 with start level 5 uses
  // level 5 and so reads index 4. Level 0 gives -1, which the next check rejects.
  const std::int64_t index = static_cast<std::int64_t>(GetMinLevel(_cardsSave.Level)) - 1;
  if (index < 0 || index >= static_cast<std::int64_t>(texts.size())) return;
  for (const auto& [text, value] : RankTexts) {
    if (texts[static_cast<std::size_t>(index)] == text) {
      currentCardRank = value;
      return;
    }
  }
}

MetagameCard::ConfigurationValues MetagameCard::GetConfigurationStats(std::int32_t simulationLevel) const {
  if (metagameConfigurationSettings == nullptr) return {};
  // The argument is used directly as a zero-based index, without the subtraction
  // RefreshCurrentRank makes. The result is a copy that does not depend on the configuration
  // afterwards.
  return ChildrenAt(metagameConfigurationSettings->statsPerLevel, simulationLevel);
}

const std::vector<MetagameCard::ConfigurationValues>& MetagameCard::GetConfigurationSkills(std::int32_t simulationLevel) {
  // The list is a member reused by every call, so the returned reference shows the newest call's
  // skills. Copy it to keep the skills of two levels side by side.
  if (!_skills) _skills.emplace();
  _skills->clear();
  const auto* settings = metagameConfigurationSettings;
  if (settings == nullptr) return *_skills;
  const auto add = [&](const std::vector<sim::ConfigurationValue>& list, std::int64_t index) {
    // A skill without an entry at its index is left out rather than added empty, so later skills
    // move up: with no second skill, the third stands at position 1.
    if (index >= 0 && index < static_cast<std::int64_t>(list.size())) _skills->push_back(ChildrenAt(list, index));
  };
  add(settings->skill1PerLevel, simulationLevel);
  add(settings->skill2PerLevel, 0);
  add(settings->skill3PerLevel, 0);
  const auto& legendary = settings->LegendarySkillPerLevel;
  // A single legendary entry serves all levels; with two or more, the level picks one, and a level
  // beyond the list adds nothing.
  if (!legendary.empty()) add(legendary, legendary.size() == 1 ? 0 : simulationLevel);
  return *_skills;
}

const std::vector<MetagameCard::ConfigurationValues>* MetagameCard::GetPerks() {
  if (metagameConfigurationSettings == nullptr || metagameConfigurationSettings->perks.empty()) {
    // Null here means no perks were ever built. Callers must test for it, unlike with
    // GetConfigurationSkills, which always has a list to return.
    return _perks ? &*_perks : nullptr;
  }
  if (!_perks) _perks.emplace();
  _perks->clear();
  _perks->push_back(ChildrenAt(metagameConfigurationSettings->perks, 0));
  return &*_perks;
}

bool MetagameCard::GetHasSkills() const {
  return metagameConfigurationSettings != nullptr && !metagameConfigurationSettings->skill1PerLevel.empty();
}

bool MetagameCard::GetHasPerks() const {
  return metagameConfigurationSettings != nullptr && !metagameConfigurationSettings->LegendarySkillPerLevel.empty();
}

std::string MetagameCard::SkillKey(std::int32_t skillIndex, const char* suffix) const {
  // The index goes into the key as given: stem "CARD_ARCHER", index 1 and suffix "_NAME" make
  // "CARD_ARCHER_SKILL_1_NAME".
  return _localizationKey + "_SKILL_" + std::to_string(skillIndex) + suffix;
}

std::string MetagameCard::RarityKey() const {
  switch (_cardRarity) {
    case CardRarity::RARE: return "CARD_RARITY_RARE";
    case CardRarity::EPIC: return "CARD_RARITY_EPIC";
    case CardRarity::LEGENDARY: return "CARD_RARITY_LEGENDARY";
    // COMMON shares the fallback below the switch, so a rarity number outside the enum also reads
    // as common.
    case CardRarity::COMMON: break;
  }
  return "CARD_RARITY_COMMON";
}

std::string MetagameCard::GetName() const { return Localization::GetLocalizedString(NameKey()); }
std::string MetagameCard::GetDescription() const { return Localization::GetLocalizedString(DescriptionKey()); }
std::string MetagameCard::GetSkillName(std::int32_t skillIndex) const {
  return Localization::GetLocalizedString(SkillKey(skillIndex, "_NAME"));
}
std::string MetagameCard::GetSkillDescription(std::int32_t skillIndex) const {
  return Localization::GetLocalizedString(SkillKey(skillIndex, "_DESCRIPTION"));
}
std::string MetagameCard::GetRarityText() const { return Localization::GetLocalizedString(RarityKey()); }

void MetagameCard::SetLocked(bool value) {
  locked = value;
  // Only locking touches the flag. Unlocking leaves it cleared, so a card that was locked counts
  // as unseen until SetAcknowledged(true) or a new card save sets it.
  if (value) _cardsSave.Acknowledged = false;
}

MetagameCardPortrait MetagameCardPortrait::FromJson(const nlohmann::json& document) {
  MetagameCardPortrait portrait;
  // Anything but an object, null included, gives a default portrait with empty names and a white
  // tint. In an object, missing fields take defaults, but a sprite name that is not a string makes
  // value() throw.
  if (!document.is_object()) return portrait;
  portrait.cardPortrait = document.value("cardPortrait", "");
  portrait.emissionMaskPortrait = document.value("emissionMaskPortrait", "");
  portrait.emissionConfigurationValues = document.value("emissionConfigurationValues", nlohmann::json::object());
  const auto tint = document.find("tint");
  // A tint of any other length is ignored and stays white. Three channels get alpha 1, so [0.5,
  // 0.5, 0.5] becomes an opaque grey.
  if (tint != document.end() && tint->is_array() && (tint->size() == 3 || tint->size() == 4)) {
    const auto channels = tint->get<std::vector<float>>();
    portrait.tint = {channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 1.0f};
  }
  return portrait;
}

engine::ContentCatalog*& MetagameCard::Content() {
  static engine::ContentCatalog* content = nullptr;
  return content;
}

// The callback is taken by value because the coroutine keeps its parameters in its own frame
// across the waits; a reference could outlive the caller's object. The card itself is reached
// through this and must stay alive until the routine ends.
engine::Routine MetagameCard::LoadPortraitDataRoutine(std::function<void(const MetagameCardPortrait*)> onCompleted) {
  const auto complete = [&](const MetagameCardPortrait* portrait) {
    if (onCompleted) onCompleted(portrait);
  };
  if (!_portraitData && _portraitHandle) {
    // The local copy keeps this operation alive and identifiable while frames pass, even if
    // UnloadPortraitData clears the member meanwhile.
    const auto pending = _portraitHandle;
    while (!pending->IsDone()) co_await engine::NextFrame{};
    // Only the operation that is still current may fill or clear the portrait. Another caller may
    // have unloaded it or started a new load during the wait.
    if (_portraitHandle == pending) {
      if (pending->status == engine::ContentOperation::Status::Succeeded) {
        _portraitData = MetagameCardPortrait::FromJson(pending->asset);
      } else {
        // Releasing the failed load clears the handle, and the routine then goes on to try a fresh
        // load below instead of reporting the old failure.
        UnloadPortraitData();
      }
    }
  }
  if (_portraitData) {
    complete(&*_portraitData);
    co_return;
  }
  engine::ContentCatalog* content = Content();
  if (content == nullptr || portraitDataRef.empty()) {
    engine::Logger::LogError("Failed to load portrait data: " + std::string(content == nullptr ? "no content" : "no portrait reference"));
    complete(nullptr);
    co_return;
  }
  const auto load = content->LoadAssetAsync(portraitDataRef);
  // Stored before the first wait, so a second caller joins this load through the branch above
  // instead of starting its own.
  _portraitHandle = load;
  while (!load->IsDone()) co_await engine::NextFrame{};
  // A load unloaded or replaced while waiting takes the failure path even if it succeeded, so its
  // callback gets null. A load that really failed keeps its handle until the next call, which
  // releases it and retries.
  if (_portraitHandle == load && load->status == engine::ContentOperation::Status::Succeeded) {
    _portraitData = MetagameCardPortrait::FromJson(load->asset);
    complete(&*_portraitData);
    co_return;
  }
  engine::Logger::LogError("Failed to load portrait data: " + load->error);
  complete(nullptr);
}

void MetagameCard::UnloadPortraitData() {
  // The release needs the content catalogue, so unload cards before Content() is cleared; without
  // it the handle is merely dropped.
  if (_portraitHandle && Content() != nullptr) Content()->Release(_portraitHandle);
  _portraitHandle = nullptr;
  // This destroys the portrait itself, so pointers from GetPortraitData or a load callback must
  // not be used afterwards.
  _portraitData.reset();
}

}  // namespace client
