#include <gtest/gtest.h>

#include <string>

#include "client/cards/MetagameEntities.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CreepStat;
using client::CreepStatType;
using client::CreepStatValue;

class MetagameEntitiesTest : public enginetest::EngineFixture {};

client::MetagameGenericEntityData Entity(const std::string& id, const std::string& name = "") {
  client::MetagameGenericEntityData entity;
  entity.id = id;
  entity.name = name;
  return entity;
}
client::MetagameStageData Stage(const std::string& id, const std::string& scene) {
  client::MetagameStageData stage;
  stage.id = id;
  stage.Scene_GUID = scene;
  return stage;
}

TEST_F(MetagameEntitiesTest, CreepStatLinesNameTheirKeysAndIcons) {
  client::StatIconsConfiguration icons;
  icons.configByType = {{client::StatType::Health, "hp"},         {client::StatType::DamageMelee, "melee"},
                        {client::StatType::DamageRanged, "ranged"}, {client::StatType::Speed, "speed"},
                        {client::StatType::Armor, "armor"},       {client::StatType::MagicResistance, "magic"}};
  struct Case {
    CreepStatType type;
    CreepStatValue value;
    const char* title;
    const char* icon;
    const char* parameter;
  };
  const Case cases[] = {
      {CreepStatType::Health, CreepStatValue::VeryLow, "CARD_STAT_UNIT_HP", "hp", "CARD_STAT_VERY_LOW"},
      {CreepStatType::Damage, CreepStatValue::High, "CARD_STAT_DAMAGE", "melee", "CARD_STAT_HIGH"},
      {CreepStatType::RangedDamage, CreepStatValue::Medium, "CARD_STAT_RANGED_DAMAGE", "ranged", "CARD_STAT_MEDIUM"},
      {CreepStatType::Speed, CreepStatValue::VeryHigh, "CARD_STAT_UNIT_SPEED", "speed", "CARD_STAT_VERY_HIGH"},
      {CreepStatType::ArmorType, CreepStatValue::Magic, "CARD_STAT_ARMOR_TYPE", "magic", "CARD_STAT_DAMAGE_TYPE_MAGIC"},
      {CreepStatType::ArmorType, CreepStatValue::Physical, "CARD_STAT_ARMOR_TYPE", "armor", "CARD_STAT_DAMAGE_TYPE_PHYSICAL"},
      {CreepStatType::ArmorType, CreepStatValue::None, "CARD_STAT_ARMOR_TYPE", "armor", "CARD_STAT_DAMAGE_TYPE_NONE"},
  };
  for (const Case& c : cases) {
    CreepStat stat{c.type, c.value, {}};
    EXPECT_EQ(std::string(stat.TitleKey()), c.title);
    EXPECT_EQ(std::string(stat.ParameterKey()), c.parameter);
    stat.GetStatTitle(&icons);
    EXPECT_EQ(stat.GetIconSprite(), c.icon) << c.title;
  }
  enginetest::LogCapture log;
  CreepStat outside{static_cast<CreepStatType>(5), static_cast<CreepStatValue>(8), "kept"};
  EXPECT_EQ(outside.GetStatTitle(&icons), "");
  EXPECT_EQ(outside.GetStatParameter(), "");
  EXPECT_EQ(outside.GetIconSprite(), "kept");
  EXPECT_EQ(log.Count(engine::LogType::Error, "stat type not found"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "stat value not found"), 1);
}

TEST_F(MetagameEntitiesTest, LookUpsGiveTheFirstMatchAndOnlyAMissingCreepIsLogged) {
  auto* creeps = client::MetagameCreepsProvider::Instance();
  creeps->Creeps = {Entity("goblin", "first"), Entity("goblin", "second")};
  auto* stages = client::MetagameStagesProvider::Instance();
  stages->Stages = {Stage("s1", "scene-a"), Stage("s2", "scene-b")};
  auto* modifiers = client::MetagameModifiersProvider::Instance();
  modifiers->Modifiers = {Entity("haste")};

  enginetest::LogCapture log;
  ASSERT_NE(creeps->GetCreepById("goblin"), nullptr);
  EXPECT_EQ(creeps->GetCreepById("goblin")->name, "first");
  EXPECT_EQ(creeps->GetCreepById("orc"), nullptr);
  EXPECT_EQ(modifiers->GetModifierById("haste"), &modifiers->Modifiers[0]);
  EXPECT_EQ(modifiers->GetModifierById("slow"), nullptr);
  EXPECT_EQ(stages->GetStageBySceneGUID("scene-b"), &stages->Stages[1]);
  EXPECT_EQ(stages->GetStageById("s3"), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Log, "Creep not found by id"), 1);
  EXPECT_EQ(log.Entries().size(), 1u) << "modifier and stage misses are silent";
}

}  // namespace
