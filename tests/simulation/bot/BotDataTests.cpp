// The bot's ratings of towers and powers from the "ai" numbers of their configurations.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simulation/bot/BotData.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// The settings refer to their configuration trees by id, so the four ids must differ.
constexpr std::uint64_t TowerId = 0x7E57000000E00000ull;
constexpr std::uint64_t PowerId = 0x7E57000000E00001ull;
constexpr std::uint64_t TowerTree = 0x7E57000000E00010ull;
constexpr std::uint64_t PowerTree = 0x7E57000000E00011ull;

FixedPoint Fx(std::int64_t numerator, std::int64_t denominator = 1) { return FixedPoint::FromRatio(numerator, denominator); }

// A leaf with one number per level, index 0 being level 1. When the array is shorter, its last
// number serves the higher levels.
ConfigurationValue Values(std::string key, std::vector<FixedPoint> values) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Type = ConfigurationValueType::FP;
  node.FP.Values = std::move(values);
  return node;
}
ConfigurationValue Tree(std::string key, std::vector<ConfigurationValue> children) {
  ConfigurationValue node;
  node.Key = std::move(key);
  node.Dict.Values = std::move(children);
  return node;
}

// A tower and a power whose configurations hold the given roots (none: no configuration at all).
class BotDataMatch : public RulesMatch {
 public:
  // Call it once per match and before reading any data, since it adds the assets and then starts
  // the match. nullopt leaves the reference unset, which differs from an empty list of roots,
  // where a configuration exists but holds nothing.
  void Use(std::optional<std::vector<ConfigurationValue>> tower, std::optional<std::vector<ConfigurationValue>> power) {
    // This reference is written again after further AddAsset calls, so AddAsset must keep earlier
    // assets in place.
    auto& towerSettings = AddAsset<TowerSettings>(TowerId);
    // Mage differs from the Default type of the fallback record, so the type alone tells which of
    // the two a result came from.
    towerSettings.TowerType = TowerType::Mage;
    towerSettings.Path = "towers/test";
    auto& powerSettings = AddAsset<PowerSettings>(PowerId);
    if (tower) {
      AddAsset<ConfigurationSettings>(TowerTree).Value.Dict.Values = std::move(*tower);
      towerSettings.ConfigurationAsset = AssetRefConfigurationSettings{lockstep::AssetId{TowerTree}};
    }
    if (power) {
      AddAsset<ConfigurationSettings>(PowerTree).Value.Dict.Values = std::move(*power);
      powerSettings.Configuration = AssetRefConfigurationSettings{lockstep::AssetId{PowerTree}};
    }
    Start();
  }
  const TowerSettings& Tower() { return *Assets().Get<TowerSettings>(lockstep::AssetId{TowerId}); }
  const PowerSettings& Power() { return *Assets().Get<PowerSettings>(lockstep::AssetId{PowerId}); }
  AITowerData TowerData(FixedPoint multiplier = Fx(1)) { return TowerSettingsExtensions::GetAISettings(F(), Tower(), multiplier); }
  AIPowerData PowerData() { return PowerSettingsExtensions::GetAISettings(F(), Power()); }
};

// "ai" with the three sub-trees; the skills hold one entry each.
std::vector<ConfigurationValue> TowerAI(std::vector<ConfigurationValue> level) {
  // The two skills differ in dps and in kind of damage, so swapping their sub-trees would show.
  return {Tree("ai", {Tree("level", std::move(level)),
                      Tree("skill1", {Values("dps", {Fx(5)}), Values("groundMagicDamage", {Fx(2)})}),
                      Tree("skill2", {Values("dps", {Fx(7)}), Values("flyingMagicDamage", {Fx(1)})})})};
}

// Compares field by field; a field added to AITowerLevelData needs its own line here to be
// checked.
void ExpectEqual(const AITowerLevelData& actual, const AITowerLevelData& expected) {
  EXPECT_EQ(actual.Attack, expected.Attack);
  EXPECT_EQ(actual.CoverageMultiplier, expected.CoverageMultiplier);
  EXPECT_EQ(actual.FlyingMagicDamage, expected.FlyingMagicDamage);
  EXPECT_EQ(actual.FlyingPhysicalDamage, expected.FlyingPhysicalDamage);
  EXPECT_EQ(actual.GroundMagicDamage, expected.GroundMagicDamage);
  EXPECT_EQ(actual.GroundPhysicalDamage, expected.GroundPhysicalDamage);
  EXPECT_EQ(actual.SwarmDefense, expected.SwarmDefense);
}
void ExpectDefaultTower(const AITowerData& data) {
  // Compared with AIDefaults and then with literal numbers, so that a change to the default record
  // itself is noticed too.
  const AITowerData fallback = AIDefaults::Tower();
  EXPECT_EQ(data.TowerType, TowerType::Default);
  ExpectEqual(data.Level1, fallback.Level1);
  ExpectEqual(data.Level3, fallback.Level3);
  ExpectEqual(data.Skill2, fallback.Skill2);
  EXPECT_EQ(data.Level1.GroundPhysicalDamage, Fx(9));
  EXPECT_EQ(data.Level1.SwarmDefense, Fx(9, 2));
  EXPECT_EQ(data.Level3.SwarmDefense, Fx(27, 2));
  EXPECT_EQ(data.Skill1.GroundMagicDamage, Fx(18));
  EXPECT_EQ(data.Level2.Attack, FixedPoint::Zero());
}

// Run prepares its own content and checks the result; the loop below hands it a fresh match.
struct EdgeCase {
  const char* Name;
  std::function<void(BotDataMatch&)> Run;
};

TEST(BotDataEdgeCases, Table) {
  const std::vector<EdgeCase> cases = {
      {"the dps scales each level's damage",
       [](BotDataMatch& m) {
         // Each damage number is multiplied by the dps at the same index: 10 x 1, 20 x 1 and 30 x
         // 1.
         m.Use(TowerAI({Values("dps", {Fx(10), Fx(20), Fx(30)}), Values("groundPhysicalDamage", {Fx(1), Fx(1), Fx(1)})}),
               std::nullopt);
         const AITowerData data = m.TowerData();
         EXPECT_EQ(data.TowerType, TowerType::Mage);
         EXPECT_EQ(data.Level1.GroundPhysicalDamage, Fx(10));
         EXPECT_EQ(data.Level2.GroundPhysicalDamage, Fx(20));
         EXPECT_EQ(data.Level3.GroundPhysicalDamage, Fx(30));
         EXPECT_EQ(data.Skill1.GroundMagicDamage, Fx(10)) << "skill 1 at level 1: 5 x 2";
         EXPECT_EQ(data.Skill2.FlyingMagicDamage, Fx(7));
       }},
      {"a dps multiplier halves damage and attack, never the coverage",
       [](BotDataMatch& m) {
         // The effective dps is 10 x 1/2 = 5. Attack 2, flying damage 4, magic damage 6 and swarm
         // defense 8 become 10, 20, 30 and 40, while coverage is not a share of the dps and stays
         // 3.
         m.Use(TowerAI({Values("dps", {Fx(10)}), Values("dpsMultiplier", {Fx(1, 2)}), Values("attack", {Fx(2)}),
                        Values("coverageMultiplier", {Fx(3)}), Values("flyingPhysicalDamage", {Fx(4)}),
                        Values("groundMagicDamage", {Fx(6)}), Values("swarmDefense", {Fx(8)})}),
               std::nullopt);
         const AITowerLevelData level = m.TowerData().Level1;
         EXPECT_EQ(level.Attack, Fx(10));
         EXPECT_EQ(level.FlyingPhysicalDamage, Fx(20));
         EXPECT_EQ(level.GroundMagicDamage, Fx(30));
         EXPECT_EQ(level.SwarmDefense, Fx(40));
         EXPECT_EQ(level.CoverageMultiplier, Fx(3));
       }},
      {"the bot's own multiplier scales every figure but the coverage",
       [](BotDataMatch& m) {
         m.Use(TowerAI({Values("dps", {Fx(10)}), Values("groundPhysicalDamage", {Fx(1)}), Values("coverageMultiplier", {Fx(2)})}),
               std::nullopt);
         // The caller's multiplier joins the product: 10 x 1 x 3/2 = 15.
         const AITowerLevelData level = m.TowerData(Fx(3, 2)).Level1;
         EXPECT_EQ(level.GroundPhysicalDamage, Fx(15));
         EXPECT_EQ(level.CoverageMultiplier, Fx(2));
       }},
      {"a level without dps counts 10",
       [](BotDataMatch& m) {
         m.Use(TowerAI({Values("groundPhysicalDamage", {Fx(2)}), Values("flyingMagicDamage", {Fx(1, 2)})}), std::nullopt);
         // With 10 for the missing dps, the numbers 2 and 1/2 give 20 and 5, whereas a missing
         // attack gives 0. Reading level 2 also shows that one-entry arrays serve later levels.
         const AITowerLevelData level = m.TowerData().Level2;
         EXPECT_EQ(level.GroundPhysicalDamage, Fx(20));
         EXPECT_EQ(level.FlyingMagicDamage, Fx(5));
         EXPECT_EQ(level.Attack, FixedPoint::Zero());
       }},
      {"two entries in the level arrays: level 3 repeats the last",
       [](BotDataMatch& m) {
         // Level 2 is 20 x 2 = 40. Level 3 has no index of its own and takes the last entry of
         // both arrays.
         m.Use(TowerAI({Values("dps", {Fx(10), Fx(20)}), Values("groundMagicDamage", {Fx(1), Fx(2)})}), std::nullopt);
         const AITowerData data = m.TowerData();
         EXPECT_EQ(data.Level2.GroundMagicDamage, Fx(40));
         ExpectEqual(data.Level3, data.Level2);
       }},
      {"a power without ai numbers gets the default record, not zeros",
       [](BotDataMatch& m) {
         // The configuration exists but has no 'ai' sub-tree, and that alone selects the default
         // record as a whole.
         m.Use(std::nullopt, std::vector<ConfigurationValue>{Values("cardCooldown", {Fx(10)})});
         const AIPowerData data = m.PowerData();
         EXPECT_EQ(data.Delay, Fx(1));
         EXPECT_EQ(data.FlyingDamage, Fx(1, 4));
         EXPECT_EQ(data.FlyingSwarmDefense, Fx(1, 4));
         EXPECT_EQ(data.GroundDamage, Fx(1, 4));
         EXPECT_EQ(data.GroundSwarmDefense, Fx(1, 4));
         EXPECT_EQ(data.Stopping, FixedPoint::Zero());
       }},
      {"a power's ai numbers are read at level 1, a missing one is 0",
       [](BotDataMatch& m) {
         // Once an 'ai' sub-tree is present the defaults no longer apply: the delay is the 2 at
         // index 0, and absent numbers read as 0 instead of 1/4.
         m.Use(std::nullopt, std::vector<ConfigurationValue>{Tree(
                                 "ai", {Values("delay", {Fx(2), Fx(9)}), Values("groundDamage", {Fx(1, 2)}),
                                        Values("flyingSwarmDefense", {Fx(3, 4)}), Values("stopping", {Fx(1)})})});
         const AIPowerData data = m.PowerData();
         EXPECT_EQ(data.Delay, Fx(2));
         EXPECT_EQ(data.GroundDamage, Fx(1, 2));
         EXPECT_EQ(data.FlyingDamage, FixedPoint::Zero());
         EXPECT_EQ(data.GroundSwarmDefense, FixedPoint::Zero());
         EXPECT_EQ(data.FlyingSwarmDefense, Fx(3, 4));
         EXPECT_EQ(data.Stopping, Fx(1));
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new match for each row, since Use adds assets under the same fixed ids and starts the
    // match.
    BotDataMatch match;
    c.Run(match);
  }
}

// Each missing part of a tower's "ai" numbers falls back to the whole default record.
TEST(BotDataFallbacks, ATowerMissingAnyPartGetsTheDefaultRecord) {
  const std::vector<ConfigurationValue> level = {Values("dps", {Fx(10)}), Values("groundPhysicalDamage", {Fx(1)})};
  const ConfigurationValue skill = Tree("skill1", {Values("dps", {Fx(1)})});
  // The second skill is a copy under another key; these rows depend on the sub-tree being there,
  // not on its numbers.
  ConfigurationValue skill2 = skill;
  skill2.Key = "skill2";
  struct Case {
    const char* Name;
    std::optional<std::vector<ConfigurationValue>> Root;
  };
  // Ordered from the outside in: first the configuration is missing, then 'ai', then each of its
  // three sub-trees while the other two stay.
  const Case cases[] = {
      {"no configuration", std::nullopt},
      {"no ai sub-tree", std::vector<ConfigurationValue>{Values("cost", {Fx(100)})}},
      {"no level sub-tree", std::vector<ConfigurationValue>{Tree("ai", {skill, skill2})}},
      {"no skill1 sub-tree", std::vector<ConfigurationValue>{Tree("ai", {Tree("level", level), skill2})}},
      {"no skill2 sub-tree", std::vector<ConfigurationValue>{Tree("ai", {Tree("level", level), skill})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BotDataMatch m;
    m.Use(c.Root, std::nullopt);
    // The multiplier is 2, yet the expected level 1 ground damage is still 9 and not 18: the
    // default record is not scaled.
    ExpectDefaultTower(m.TowerData(Fx(2)));
  }
  // The control case: with no part missing, the same numbers give 10 x 1 = 10 and the Mage type,
  // so the rows above fell back because of what they lacked.
  BotDataMatch complete;
  complete.Use(std::vector<ConfigurationValue>{Tree("ai", {Tree("level", level), skill, skill2})}, std::nullopt);
  EXPECT_EQ(complete.TowerData().Level1.GroundPhysicalDamage, Fx(10));
  EXPECT_EQ(complete.TowerData().TowerType, TowerType::Mage);
}

}  // namespace
}  // namespace sim::rulestest
