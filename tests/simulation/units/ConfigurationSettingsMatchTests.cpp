// Tower settings, the rules' unit settings of a tower, name their configuration as unit settings do.
#include <gtest/gtest.h>

#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"
#include "tests/simulation/units/ConfigurationSettingsFixture.h"

namespace sim::testing::configuration {
namespace {

class ConfigurationSettingsMatchTest : public GetConfigurationValueTest {
 protected:
  ConfigurationSettingsMatchTest() : GetConfigurationValueTest(SystemSetup::CreateSystems()) {
    Add<TowerSettings>(TowerSettingsId)->ConfigurationAsset = AssetRefConfigurationSettings{UnitTreeId};
  }
};

TEST_F(ConfigurationSettingsMatchTest, TowerSettingsAreUnitSettings) {
  EXPECT_EQ(Lookup(Entity(AssetId::None, TowerSettingsId)), &unitTree_->Value);
}

}  // namespace
}  // namespace sim::testing::configuration
