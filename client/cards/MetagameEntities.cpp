#include "client/cards/MetagameEntities.h"

#include <algorithm>
#include <cctype>

#include "client/localization/Localization.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {
template <typename T, typename Field>
T* FindFirst(std::vector<T>& list, Field T::*field, const std::string& value) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.*field == value; });
  return it == list.end() ? nullptr : &*it;
}
}  // namespace

const char* CreepStat::TitleKey() const {
  switch (statType) {
    case CreepStatType::Health: return "CARD_STAT_UNIT_HP";
    case CreepStatType::Damage: return "CARD_STAT_DAMAGE";
    case CreepStatType::RangedDamage: return "CARD_STAT_RANGED_DAMAGE";
    case CreepStatType::Speed: return "CARD_STAT_UNIT_SPEED";
    case CreepStatType::ArmorType: return "CARD_STAT_ARMOR_TYPE";
  }
  return "";
}

const char* CreepStat::ParameterKey() const {
  switch (statValue) {
    case CreepStatValue::VeryLow: return "CARD_STAT_VERY_LOW";
    case CreepStatValue::Low: return "CARD_STAT_LOW";
    case CreepStatValue::Medium: return "CARD_STAT_MEDIUM";
    case CreepStatValue::High: return "CARD_STAT_HIGH";
    case CreepStatValue::VeryHigh: return "CARD_STAT_VERY_HIGH";
    case CreepStatValue::Magic: return "CARD_STAT_DAMAGE_TYPE_MAGIC";
    case CreepStatValue::Physical: return "CARD_STAT_DAMAGE_TYPE_PHYSICAL";
    case CreepStatValue::None: return "CARD_STAT_DAMAGE_TYPE_NONE";
  }
  return "";
}

std::string CreepStat::GetStatTitle(const StatIconsConfiguration* icons) {
  const std::string key = TitleKey();
  if (key.empty()) {
    engine::Logger::LogError("stat type not found");
    return "";
  }
  StatType icon = StatType::Health;
  switch (statType) {
    case CreepStatType::Health: icon = StatType::Health; break;
    case CreepStatType::Damage: icon = StatType::DamageMelee; break;
    case CreepStatType::RangedDamage: icon = StatType::DamageRanged; break;
    case CreepStatType::Speed: icon = StatType::Speed; break;
    case CreepStatType::ArmorType: icon = statValue == CreepStatValue::Magic ? StatType::MagicResistance : StatType::Armor; break;
  }
  _iconSprite = (icons != nullptr ? *icons : StatIconsConfiguration::Global()).GetSprite(icon);
  return Localization::GetLocalizedString(key);
}

std::string CreepStat::GetStatParameter() const {
  const std::string key = ParameterKey();
  if (key.empty()) {
    engine::Logger::LogError("stat value not found");
    return "";
  }
  return Localization::GetLocalizedString(key);
}

std::string MetagameGenericEntityData::GetName() const { return Localization::GetLocalizedString(name); }

std::string MetagameStageData::GetName() const {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Localization::GetLocalizedString(upper);
}

MetagameGenericEntityData* MetagameCreepsProvider::GetCreepById(const std::string& id) {
  auto* creep = FindFirst(Creeps, &MetagameGenericEntityData::id, id);
  if (creep == nullptr) engine::Logger::Log("Creep not found by id, either local id is wrong or backend is wrong");
  return creep;
}

MetagameGenericEntityData* MetagameModifiersProvider::GetModifierById(const std::string& id) {
  return FindFirst(Modifiers, &MetagameGenericEntityData::id, id);
}

MetagameStageData* MetagameStagesProvider::GetStageById(const std::string& id) { return FindFirst(Stages, &MetagameStageData::id, id); }

MetagameStageData* MetagameStagesProvider::GetStageBySceneGUID(const std::string& guid) {
  return FindFirst(Stages, &MetagameStageData::Scene_GUID, guid);
}

}  // namespace client
