// Health configured from its owner's lives, which the rules' players hold.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/units/HealthFixture.h"

namespace sim::testing::health {
namespace {

// Owner and Player are linked by player index, not by entity: both hold index 1, so the unit's
// lives are found on another entity.
TEST_F(HealthTest, ConfigureReadsTheOwnersLivesAsTheLevelWhenAsked) {
  const EntityHandle playerEntity = frame_.Entities().Create();
  auto& player = frame_.Entities().AddOrGet<Player>(playerEntity);
  player.PlayerRef = lockstep::PlayerIndex::FromIndex(1);
  player.Lives = 3;
  frame_.Entities().AddOrGet<Owner>(unit_).Player = lockstep::PlayerIndex::FromIndex(1);
  ConfigurationValue configuration;
  // Three values make the level visible: 3 lives read the third, 30, in place of the level 1
  // passed in, which gives 10 once the flag is off.
  configuration.Dict.Values.push_back(Node("health", {Hp(10), Hp(20), Hp(30)}));

  HealthOf().UsePlayerLivesAsLevel = true;
  HealthOf().Configure(frame_, unit_, configuration, 1);
  EXPECT_EQ(HealthOf().MaxHealth, Hp(30));
  HealthOf().UsePlayerLivesAsLevel = false;
  HealthOf().Configure(frame_, unit_, configuration, 1);
  EXPECT_EQ(HealthOf().MaxHealth, Hp(10));
}

}  // namespace
}  // namespace sim::testing::health
