// The unit effect's check of the wave, whose manager is the rules'.
#include <gtest/gtest.h>

#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/simulation/combat/UnitEffectFixture.h"

namespace sim::testing::unit_effect {
namespace {

class UnitEffectMatchTest : public UnitEffectTest {
 protected:
  UnitEffectMatchTest() : UnitEffectTest(SystemSetup::CreateSystems()) {}
};

// A spawn that asks whether creeps may still come finds the wave closed and spawns nothing.
TEST_F(UnitEffectMatchTest, AClosedWaveSpawnsNoNewCreeps) {
  TargetEffect_Unit effect = Effect(Footman, 2);
  effect.Flags = EUnitTargetEffectFlags::CheckCanSpawnNewCreeps;
  EXPECT_EQ(Apply(effect, Source(), EntityHandle::None).size(), 2u) << "no wave manager: spawns";
  WaveManager& waves = frame_.Entities().AddOrGet<WaveManager>(frame_.Entities().Create());
  waves.Flags = WaveManagerFlags::WaveBaseCompleted;
  waves.ExtraSpawnsDisabled = true;
  EXPECT_TRUE(Apply(effect, Source(), EntityHandle::None).empty());
  effect.Flags = EUnitTargetEffectFlags::SpawnInTargetTeam;
  EXPECT_EQ(Apply(effect, Source(), EntityHandle::None).size(), 2u) << "without the check the wave does not matter";
}

}  // namespace
}  // namespace sim::testing::unit_effect
