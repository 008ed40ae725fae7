#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/match/HudElements.h"
#include "client/shell/Singleton.h"

namespace client {

enum class CreepStatType : std::int32_t { Health = 0, Damage = 1, RangedDamage = 2, Speed = 3, ArmorType = 4 };
enum class CreepStatValue : std::int32_t {
  VeryLow = 0, Low = 1, Medium = 2, High = 3, VeryHigh = 4, Magic = 5, Physical = 6, None = 7,
};

// One statistic line of a creep entry.
struct CreepStat {
  CreepStatType statType = CreepStatType::Health;
  CreepStatValue statValue = CreepStatValue::VeryLow;
  // Set by the last GetStatTitle; empty before.
  std::string _iconSprite;

  // The localised title; also takes the icon from `icons` (the application's table when none).
  // A type outside the enumeration logs "stat type not found" and gives empty text.
  std::string GetStatTitle(const StatIconsConfiguration* icons = nullptr);
  // The localised value word; a value outside the enumeration logs "stat value not found".
  [[nodiscard]] std::string GetStatParameter() const;
  [[nodiscard]] const std::string& GetIconSprite() const { return _iconSprite; }

  // The keys behind those texts; empty outside the enumerations.
  [[nodiscard]] const char* TitleKey() const;
  [[nodiscard]] const char* ParameterKey() const;
};

// An authored creep, boss or wave-modifier entry; `id` is the backend's id of the entity.
struct MetagameGenericEntityData {
  enum class DataType : std::int32_t { Creep = 0, Modifier = 1, Boss = 2 };
  enum class ModifierType : std::int32_t { Attack = 0, Defense = 1 };
  std::string id;
  std::string sprite, backgroundSprite;
  std::string name;  // a localisation key
  std::vector<std::string> descriptionsList;
  std::vector<CreepStat> creepStats;
  std::int32_t arenaType = 0;
  bool unlocked = false;
  DataType dataType = DataType::Creep;
  bool isFlyingCreep = false;
  ModifierType modifierType = ModifierType::Attack;

  [[nodiscard]] std::string GetName() const;
};

// An authored stage entry.
struct MetagameStageData {
  std::string id;
  std::string Scene_GUID;
  std::string BannerSprite, StagePolaroidSprite;
  std::string name;
  std::string prizeSlot;

  // The localised upper-case form of `name`.
  [[nodiscard]] std::string GetName() const;
  [[nodiscard]] const std::string& GetBannerSprite() const { return BannerSprite; }
};

// The authored creeps, modifiers and stages of the menu.
struct MetagameEntitiesCatalogue {
  std::vector<MetagameGenericEntityData> creeps, modifiers;
  std::vector<MetagameStageData> stages;

  // {"creeps": [entry], "modifiers": [entry], "stages": [stage]}; an entry: {"id", "name",
  // "sprite", "backgroundSprite", "descriptions": [key], "stats": [{"type", "value"}] by member
  // name, "boss", "flying", "modifierType"}; a stage: {"id", "name", "scene", "banner",
  // "polaroid", "prizeSlot"}. Throws std::invalid_argument naming the entry at fault.
  [[nodiscard]] static MetagameEntitiesCatalogue FromJson(const nlohmann::json& document);
  // What the providers copy when they are made; the application installs it.
  static std::shared_ptr<const MetagameEntitiesCatalogue>& Authored();
};

// The authored creep descriptions; filled from the authored catalogue when made.
class MetagameCreepsProvider : public SingletonBehaviour<MetagameCreepsProvider> {
 public:
  std::vector<MetagameGenericEntityData> Creeps;
  // The first entry with that id; none (with an information log) when there is none.
  MetagameGenericEntityData* GetCreepById(const std::string& id);

 protected:
  void OnInit() override;
};

class MetagameModifiersProvider : public SingletonBehaviour<MetagameModifiersProvider> {
 public:
  std::vector<MetagameGenericEntityData> Modifiers;
  MetagameGenericEntityData* GetModifierById(const std::string& id);

 protected:
  void OnInit() override;
};

class MetagameStagesProvider : public SingletonBehaviour<MetagameStagesProvider> {
 public:
  std::vector<MetagameStageData> Stages;
  MetagameStageData* GetStageById(const std::string& id);
  MetagameStageData* GetStageBySceneGUID(const std::string& guid);

 protected:
  void OnInit() override;
};

}  // namespace client
