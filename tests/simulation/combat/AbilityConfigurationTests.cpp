// An ability's configuration as authored: the nodes come from the content reader, so the test
// links it and the match above.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/combat/Abilities.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

class AbilityConfigurationTest : public CombatTest {
 protected:
  AbilityConfigurationTest() : CombatTest(SystemSetup::CreateSystems()) {}
};

// Keys read later win over the earlier key for the same field; a missing key keeps the field.
TEST_F(AbilityConfigurationTest, ConfigurationReadsTheLevelsValuesAndLaterKeysWin) {
  struct Case {
    const char* Json;
    void (*Check)(const UnitBehavior_Ability&);
  };
  const std::vector<Case> cases = {
      {R"({"fillTargets": [3], "bulletsCount": [5]})",
       [](const UnitBehavior_Ability& a) { EXPECT_EQ(a.TargetingParams.FillTargetCount, 5); }},
      {R"({"maxPerformCount": [4], "duration": [2]})", [](const UnitBehavior_Ability& a) { EXPECT_EQ(a.NumberOfUses, Fx(2)); }},
      {R"({"cooldown": [2, 3], "range": [1.5, 2.5]})",
       [](const UnitBehavior_Ability& a) {
         EXPECT_EQ(a.Cooldown, Fx(2)) << "level 1";
         EXPECT_EQ(a.RemainingCooldown, Fx(0)) << "no StartInCooldown";
         EXPECT_EQ(a.TargetingParams.Range, Ratio(3, 2));
         EXPECT_EQ(a.TargetPositionSettings.Range, Ratio(3, 2));
       }},
      {R"({"rndMinDistance": [1]})",
       [](const UnitBehavior_Ability& a) { EXPECT_EQ(a.SourcePathSettings.RandomOffsetMinDistance, Fx(0)); }},
      {R"({})", [](const UnitBehavior_Ability& a) { EXPECT_EQ(a.Cooldown, Fx(7)) << "the authored value stays"; }},
  };
  for (const Case& c : cases) {
    ConfigurationValue node;
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(c.Json), node.Dict.Values);
    UnitBehavior_Ability ability = BlankAbility();
    ability.Cooldown = Fx(7);
    ability.IsTargetPath = true;
    const EntityHandle caster = Caster({ability});
    UnitBehavior_Ability copy = AbilityOf(caster);
    Abilities::Configure(frame_, caster, copy, node);
    c.Check(copy);
  }
}

}  // namespace
}  // namespace sim::testing
