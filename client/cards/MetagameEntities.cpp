/*
 * Reads the authored creeps, modifiers and stages from a JSON document and serves them by id with
 * localised texts. FromJson builds a whole catalogue or throws at the first entry that does not
 * fit. Each provider's OnInit copies its list out of the catalogue held by Authored, so the
 * catalogue has to be installed before the providers are initialised. Look-ups then return
 * pointers into the provider's own copy. Statistics turn their enum values into localisation keys
 * first, and Localization turns the keys into text.
 */
#include "client/cards/MetagameEntities.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "client/localization/Localization.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {
// Scans in list order with an exact, case-sensitive comparison, so the first of several equal
// entries wins. The pointer aims into the vector itself and goes stale once the vector
// reallocates.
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
  // Reached only for a number outside the enumeration; GetStatTitle takes the empty key as its
  // sign of an unknown type.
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
  // Returns before the icon is touched, so _iconSprite keeps its earlier value for an unknown
  // type.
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
    // The one case where the value matters as well: ArmorType with Magic shows the MagicResistance
    // icon, while ArmorType with Physical, None or another value shows Armor.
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

// Unlike the entity names, a stage name is upper-cased to form the key: "forest_1" is looked up as
// "FOREST_1", and that upper-case form is also what shows when the table lacks it.
std::string MetagameStageData::GetName() const {
  std::string upper = name;
  // The parameter is unsigned char because std::toupper is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Localization::GetLocalizedString(upper);
}

namespace {

// The position in `names` is cast straight to the enum, so a table must list its names in the
// order of the enumerators' numbers: "Speed" is at index 3 of statTypes and CreepStatType::Speed
// is 3. A value that is not a string is compared as empty text, matches no name and ends in the
// throw.
template <class E, std::size_t N>
E MemberOf(const std::array<const char*, N>& names, const nlohmann::json& value, const std::string& where) {
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  for (std::size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<E>(i);
  }
  throw std::invalid_argument(where + ": unknown value " + value.dump());
}

// A missing key gives empty text, but a key that is present with another type, null included,
// throws.
std::string Text(const nlohmann::json& entry, const char* key, const std::string& where) {
  if (!entry.contains(key)) return {};
  if (!entry.at(key).is_string()) throw std::invalid_argument(where + "." + key + ": expected a text");
  return entry.at(key).get<std::string>();
}

bool Flag(const nlohmann::json& entry, const char* key, const std::string& where) {
  if (!entry.contains(key)) return false;
  if (!entry.at(key).is_boolean()) throw std::invalid_argument(where + "." + key + ": expected true or false");
  return entry.at(key).get<bool>();
}

// Joins `where` and the key without a dot, unlike Text and Flag, so nested callers pass
// "creeps[2]." and top-level ones pass "". The result refers into `document`, which must outlive
// it.
const nlohmann::json& List(const nlohmann::json& document, const char* key, const std::string& where) {
  // Static so that the reference returned for a missing list stays valid after the call.
  static const nlohmann::json none = nlohmann::json::array();
  if (!document.contains(key)) return none;
  if (!document.at(key).is_array()) throw std::invalid_argument(where + key + ": expected a list");
  return document.at(key);
}

MetagameGenericEntityData Entity(const nlohmann::json& entry, MetagameGenericEntityData::DataType kind, const std::string& where) {
  // These three tables follow the numbering of their enums; a new enumerator needs its name at the
  // matching index.
  static constexpr std::array<const char*, 5> statTypes{"Health", "Damage", "RangedDamage", "Speed", "ArmorType"};
  static constexpr std::array<const char*, 8> statValues{"VeryLow", "Low", "Medium", "High", "VeryHigh", "Magic", "Physical", "None"};
  static constexpr std::array<const char*, 2> modifierTypes{"Attack", "Defense"};
  if (!entry.is_object()) throw std::invalid_argument(where + ": expected an object");
  MetagameGenericEntityData data;
  data.id = Text(entry, "id", where);
  // Text gives empty text for a missing id as well, so this one test covers both cases.
  if (data.id.empty()) throw std::invalid_argument(where + ": an entry needs an id");
  data.name = Text(entry, "name", where);
  data.sprite = Text(entry, "sprite", where);
  data.backgroundSprite = Text(entry, "backgroundSprite", where);
  // Only entries of the creeps list can become bosses; for a modifier the "boss" key is not even
  // read.
  data.dataType = kind == MetagameGenericEntityData::DataType::Creep && Flag(entry, "boss", where) ? MetagameGenericEntityData::DataType::Boss : kind;
  data.isFlyingCreep = Flag(entry, "flying", where);
  // Without the key the entry keeps the default, Attack.
  if (entry.contains("modifierType")) {
    data.modifierType = MemberOf<MetagameGenericEntityData::ModifierType>(modifierTypes, entry.at("modifierType"), where + ".modifierType");
  }
  const nlohmann::json& descriptions = List(entry, "descriptions", where + ".");
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    if (!descriptions[i].is_string()) throw std::invalid_argument(where + ".descriptions[" + std::to_string(i) + "]: expected a text");
    data.descriptionsList.push_back(descriptions[i].get<std::string>());
  }
  const nlohmann::json& stats = List(entry, "stats", where + ".");
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const std::string at = where + ".stats[" + std::to_string(i) + "]";
    // Tested before the at() calls below, because at() on a missing key would throw the JSON
    // library's own exception instead of std::invalid_argument.
    if (!stats[i].is_object() || !stats[i].contains("type") || !stats[i].contains("value")) {
      throw std::invalid_argument(at + ": expected {\"type\", \"value\"}");
    }
    CreepStat stat;
    // The path grows with the nesting, so a bad type reads as "creeps[2].stats[0].type: unknown
    // value ...".
    stat.statType = MemberOf<CreepStatType>(statTypes, stats[i].at("type"), at + ".type");
    stat.statValue = MemberOf<CreepStatValue>(statValues, stats[i].at("value"), at + ".value");
    data.creepStats.push_back(stat);
  }
  return data;
}

}  // namespace

// A missing list counts as empty, so {} gives an empty catalogue. Ids are not compared with each
// other; of two equal ones, the look-ups find the first.
MetagameEntitiesCatalogue MetagameEntitiesCatalogue::FromJson(const nlohmann::json& document) {
  if (!document.is_object()) throw std::invalid_argument("the menu entities document must be an object");
  MetagameEntitiesCatalogue catalogue;
  const nlohmann::json& creeps = List(document, "creeps", "");
  for (std::size_t i = 0; i < creeps.size(); ++i) {
    catalogue.creeps.push_back(Entity(creeps[i], MetagameGenericEntityData::DataType::Creep, "creeps[" + std::to_string(i) + "]"));
  }
  const nlohmann::json& modifiers = List(document, "modifiers", "");
  for (std::size_t i = 0; i < modifiers.size(); ++i) {
    catalogue.modifiers.push_back(Entity(modifiers[i], MetagameGenericEntityData::DataType::Modifier, "modifiers[" + std::to_string(i) + "]"));
  }
  const nlohmann::json& stages = List(document, "stages", "");
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const std::string where = "stages[" + std::to_string(i) + "]";
    if (!stages[i].is_object()) throw std::invalid_argument(where + ": expected an object");
    MetagameStageData stage;
    stage.id = Text(stages[i], "id", where);
    if (stage.id.empty()) throw std::invalid_argument(where + ": a stage needs an id");
    stage.name = Text(stages[i], "name", where);
    stage.Scene_GUID = Text(stages[i], "scene", where);
    stage.BannerSprite = Text(stages[i], "banner", where);
    stage.StagePolaroidSprite = Text(stages[i], "polaroid", where);
    stage.prizeSlot = Text(stages[i], "prizeSlot", where);
    catalogue.stages.push_back(std::move(stage));
  }
  return catalogue;
}

// Returns the pointer by reference so that the application can assign to it; it is null until
// then.
std::shared_ptr<const MetagameEntitiesCatalogue>& MetagameEntitiesCatalogue::Authored() {
  static std::shared_ptr<const MetagameEntitiesCatalogue> authored;
  return authored;
}

// Copies the entries, so installing another catalogue later does not change a provider that is
// already filled. A list that already has entries is kept, and without a catalogue it stays empty.
void MetagameCreepsProvider::OnInit() {
  if (Creeps.empty() && MetagameEntitiesCatalogue::Authored()) Creeps = MetagameEntitiesCatalogue::Authored()->creeps;
}
void MetagameModifiersProvider::OnInit() {
  if (Modifiers.empty() && MetagameEntitiesCatalogue::Authored()) Modifiers = MetagameEntitiesCatalogue::Authored()->modifiers;
}
void MetagameStagesProvider::OnInit() {
  if (Stages.empty() && MetagameEntitiesCatalogue::Authored()) Stages = MetagameEntitiesCatalogue::Authored()->stages;
}

// The one look-up here that logs a miss; the others return null silently.
MetagameGenericEntityData* MetagameCreepsProvider::GetCreepById(const std::string& id) {
  auto* creep = FindFirst(Creeps, &MetagameGenericEntityData::id, id);
  if (creep == nullptr) engine::Logger::Log("Creep not found by id, either local id is wrong or backend is wrong");
  return creep;
}

MetagameGenericEntityData* MetagameModifiersProvider::GetModifierById(const std::string& id) {
  return FindFirst(Modifiers, &MetagameGenericEntityData::id, id);
}

MetagameStageData* MetagameStagesProvider::GetStageById(const std::string& id) { return FindFirst(Stages, &MetagameStageData::id, id); }

// Stages read without a "scene" have an empty Scene_GUID, so an empty guid finds the first of
// those.
MetagameStageData* MetagameStagesProvider::GetStageBySceneGUID(const std::string& guid) {
  return FindFirst(Stages, &MetagameStageData::Scene_GUID, guid);
}

}  // namespace client
