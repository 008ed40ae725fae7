/*
 * Checks the client's descriptions of creeps, modifiers and stages from their JSON form to the
 * look-ups that use them. A parsed catalogue is placed in a static slot, the three providers take
 * their lists from it, and look-ups by id or scene return pointers into those lists. Other tests
 * fill the lists by hand, check the text keys and icons of a creep's stat lines, and feed in
 * malformed documents to see that the error names the exact entry and field. The shipped content
 * is also compared with the backend's arenas, so that an id without an entry makes a test fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/cards/MetagameEntities.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CreepStat;
using client::CreepStatType;
using client::CreepStatValue;

class MetagameEntitiesTest : public enginetest::EngineFixture {};

// The name is optional because it serves just to tell apart two entries that share an id.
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
  // Icons are keyed by StatType while a creep's line has a CreepStatType, so the code has to map
  // one to the other: Damage uses the DamageMelee icon, and ArmorType uses MagicResistance for the
  // value Magic but Armor for Physical and None.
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
    // GetStatTitle also stores the icon in the stat, so it has to run before GetIconSprite is
    // read; the returned title is not needed here.
    stat.GetStatTitle(&icons);
    EXPECT_EQ(stat.GetIconSprite(), c.icon) << c.title;
  }
  // The capture starts after the valid rows, so the two counts below belong to the out-of-range
  // stat alone.
  enginetest::LogCapture log;
  // The casts give a type and a value that the look-ups do not know. Both texts come back empty
  // with one error each, and the sprite set beforehand stays, since a failed title look-up does
  // not overwrite it.
  CreepStat outside{static_cast<CreepStatType>(5), static_cast<CreepStatValue>(8), "kept"};
  EXPECT_EQ(outside.GetStatTitle(&icons), "");
  EXPECT_EQ(outside.GetStatParameter(), "");
  EXPECT_EQ(outside.GetIconSprite(), "kept");
  EXPECT_EQ(log.Count(engine::LogType::Error, "stat type not found"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "stat value not found"), 1);
}

TEST_F(MetagameEntitiesTest, LookUpsGiveTheFirstMatchAndOnlyAMissingCreepIsLogged) {
  auto* creeps = client::MetagameCreepsProvider::Instance();
  // Both entries have the id "goblin", so the name is what shows which of them was returned.
  creeps->Creeps = {Entity("goblin", "first"), Entity("goblin", "second")};
  auto* stages = client::MetagameStagesProvider::Instance();
  stages->Stages = {Stage("s1", "scene-a"), Stage("s2", "scene-b")};
  auto* modifiers = client::MetagameModifiersProvider::Instance();
  modifiers->Modifiers = {Entity("haste")};

  enginetest::LogCapture log;
  ASSERT_NE(creeps->GetCreepById("goblin"), nullptr);
  EXPECT_EQ(creeps->GetCreepById("goblin")->name, "first");
  EXPECT_EQ(creeps->GetCreepById("orc"), nullptr);
  // The result is the address of the element in the provider's own vector, not of a copy. Code
  // that holds such a pointer must not use it after the list has been replaced or has grown.
  EXPECT_EQ(modifiers->GetModifierById("haste"), &modifiers->Modifiers[0]);
  EXPECT_EQ(modifiers->GetModifierById("slow"), nullptr);
  EXPECT_EQ(stages->GetStageBySceneGUID("scene-b"), &stages->Stages[1]);
  EXPECT_EQ(stages->GetStageById("s3"), nullptr);
  // A missing creep is logged at the plain Log level, not as an error. The total of one entry then
  // shows that the missed modifier and stage wrote nothing.
  EXPECT_EQ(log.Count(engine::LogType::Log, "Creep not found by id"), 1);
  EXPECT_EQ(log.Entries().size(), 1u) << "modifier and stage misses are silent";
}

TEST_F(MetagameEntitiesTest, TheAuthoredCatalogueFillsTheProvidersAndTheSampleContentReads) {
  // The bat sets nearly every creep field, while the ogre has just an id and the boss flag, which
  // shows that the name, stats and descriptions may be left out.
  const auto document = nlohmann::json::parse(R"({
    "creeps": [{"id": "units/bat", "name": "creep_bat_name", "flying": true, "descriptions": ["d1"],
                "stats": [{"type": "Speed", "value": "High"}]},
               {"id": "units/ogre", "boss": true}],
    "modifiers": [{"id": "randomizers/ghosts", "modifierType": "Defense"}],
    "stages": [{"id": "sample", "name": "stage_sample_name", "scene": "stages/sample", "banner": "banner_sample"}]})");
  // Set before the providers are asked for, because they are expected to be filled with no further
  // call.
  client::MetagameEntitiesCatalogue::Authored() =
      std::make_shared<const client::MetagameEntitiesCatalogue>(client::MetagameEntitiesCatalogue::FromJson(document));
  auto* creeps = client::MetagameCreepsProvider::Instance();
  ASSERT_EQ(creeps->Creeps.size(), 2u);
  const auto* bat = creeps->GetCreepById("units/bat");
  ASSERT_NE(bat, nullptr);
  EXPECT_TRUE(bat->isFlyingCreep);
  EXPECT_EQ(bat->descriptionsList, std::vector<std::string>{"d1"});
  ASSERT_EQ(bat->creepStats.size(), 1u);
  EXPECT_EQ(bat->creepStats[0].statType, CreepStatType::Speed);
  EXPECT_EQ(bat->creepStats[0].statValue, CreepStatValue::High);
  EXPECT_EQ(creeps->GetCreepById("units/ogre")->dataType, client::MetagameGenericEntityData::DataType::Boss);
  const auto* ghosts = client::MetagameModifiersProvider::Instance()->GetModifierById("randomizers/ghosts");
  ASSERT_NE(ghosts, nullptr);
  // The JSON entry does not state its kind; it follows from standing in the "modifiers" list.
  EXPECT_EQ(ghosts->dataType, client::MetagameGenericEntityData::DataType::Modifier);
  EXPECT_EQ(ghosts->modifierType, client::MetagameGenericEntityData::ModifierType::Defense);
  const auto* stage = client::MetagameStagesProvider::Instance()->GetStageById("sample");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->GetBannerSprite(), "banner_sample");
  EXPECT_EQ(stage->Scene_GUID, "stages/sample");
  // The slot is static, so it is emptied here to keep this catalogue out of later tests.
  client::MetagameEntitiesCatalogue::Authored() = nullptr;

  // Every creep, modifier and stage the backend's arenas name has an entry.
  const auto sample = client::MetagameEntitiesCatalogue::FromJson(
      nlohmann::json::parse(std::ifstream(std::string(BATTLE_CONTENT_DIR) + "/settings/MetagameEntities.asset")));
  // Parsing a file that cannot be opened throws, so missing content fails the test instead of
  // passing as an empty list.
  const auto arenas = nlohmann::json::parse(std::ifstream(std::string(BATTLE_CONTENT_DIR) + "/backend/arenas.json"));
  // Generic because stages have a different element type from creeps and modifiers; the id is all
  // the check needs from them.
  const auto has = [](const auto& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
  };
  // at() throws when a key is absent, so a renamed field in the arenas file cannot turn these
  // checks into loops over nothing.
  for (const auto& arena : arenas.at("arenas")) {
    for (const auto& id : arena.at("Arena").at("Creeps")) EXPECT_TRUE(has(sample.creeps, id.get<std::string>())) << id;
    // What an arena lists as "Boosters" is looked up among the catalogue's modifiers.
    for (const auto& id : arena.at("Arena").at("Boosters")) EXPECT_TRUE(has(sample.modifiers, id.get<std::string>())) << id;
    for (const auto& id : arena.at("Arena").at("Stages")) EXPECT_TRUE(has(sample.stages, id.get<std::string>())) << id;
  }
}

TEST_F(MetagameEntitiesTest, AMalformedEntryNamesItselfAndTheField) {
  struct Case {
    const char* document;
    const char* message;
  };
  // Each message is a fragment that the error text must contain. Places count from zero: in the
  // row with ids "a" and 3 the second creep is at fault, so the path reads creeps[1].id. An empty
  // stage id is treated like a missing one.
  const Case cases[] = {
      {R"([])", "must be an object"},
      {R"({"creeps": {}})", "creeps: expected a list"},
      {R"({"creeps": [{"name": "x"}]})", "creeps[0]: an entry needs an id"},
      {R"({"creeps": [{"id": "a"}, {"id": 3}]})", "creeps[1].id: expected a text"},
      {R"({"creeps": [{"id": "a", "stats": [{"type": "Mana", "value": "Low"}]}]})", "creeps[0].stats[0].type: unknown value \"Mana\""},
      {R"({"creeps": [{"id": "a", "stats": [{"type": "Speed"}]}]})", "creeps[0].stats[0]: expected"},
      {R"({"modifiers": [{"id": "m", "modifierType": "Neutral"}]})", "modifiers[0].modifierType: unknown value"},
      {R"({"modifiers": [{"id": "m", "flying": "yes"}]})", "modifiers[0].flying: expected true or false"},
      {R"({"stages": [{"id": ""}]})", "stages[0]: a stage needs an id"},
  };
  for (const Case& c : cases) {
    // A try block is used in place of EXPECT_THROW because the message has to be examined.
    // Reaching the failure line means the document was accepted; an exception of another type is
    // not caught here and fails the test as well.
    try {
      (void)client::MetagameEntitiesCatalogue::FromJson(nlohmann::json::parse(c.document));
      ADD_FAILURE() << c.document << " was read";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.document << ": " << error.what();
    }
  }
}

}  // namespace
