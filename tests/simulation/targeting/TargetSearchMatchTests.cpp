// The tower-type filter of the search, which reads the rules' Tower through the targeting hooks.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/targeting/TargetSearchFixture.h"

namespace sim::testing::target_search {
namespace {

// Both rows also ask for towers through UnitType, since the default settings do not find a tower
// at all. They differ only in the candidate's own tower type: Mage against an asked Archer gives
// no target, Archer against Archer gives one.
const ValidationCase TowerCases[] = {
    {"a tower of another tower type",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       f.Entities().Get<Unit>(e).UnitType = EUnitType::Tower;
       f.Entities().AddOrGet<Tower>(e).TowerType = TowerType::Mage;
       s.UnitType = UnitTypeTarget::Tower;
       s.TargetTowerType = TowerType::Archer;
     },
     false, EAbilityTargetType::Melee, false},
    {"a tower of the asked tower type",
     [](Frame& f, EntityHandle e, TargetingSettings& s) {
       f.Entities().Get<Unit>(e).UnitType = EUnitType::Tower;
       f.Entities().AddOrGet<Tower>(e).TowerType = TowerType::Archer;
       s.UnitType = UnitTypeTarget::Tower;
       s.TargetTowerType = TowerType::Archer;
     },
     false, EAbilityTargetType::Melee, true},
};

// Both rows are melee without an area effect, so Validate checks each through the search and
// through ValidateTarget.
TEST_F(TargetSearchTest, TheTowerTypeFilterReadsTheTower) {
  for (const ValidationCase& c : TowerCases) Validate(c);
}

}  // namespace
}  // namespace sim::testing::target_search
