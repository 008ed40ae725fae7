// Regeneration waits for the delay of the rules' gameplay settings.
#include <gtest/gtest.h>

#include "simulation/match/GeneratedAssets.h"
#include "tests/simulation/units/UnitTimersFixture.h"

namespace sim::testing::unit_timers {
namespace {

// At 32 ticks per second each step is raw 2048, so the one second delay is met on the 32nd tick,
// and that same tick already heals. A rate of 32 per second then gives exactly one point per tick,
// which lets the health be checked in whole numbers.
TEST_F(RespawnTest, RegenerationHealsAfterTheDelayAndWaitsAgainAfterDamage) {
  GameplaySettings gameplay;
  gameplay.TimeToStartRegeneration = Seconds(1);
  UnitSettings settings;
  settings.Regeneration.RegenerationPerSecond = FixedPoint::FromInt(32);
  const EntityHandle unit = WithHealth(100, 50);
  frame_.Entities().AddOrGet<Regeneration>(unit).Initialize(frame_, unit, settings, gameplay);
  const auto health = [&] { return Get<Health>(unit).CurrentHealth.Raw; };

  for (int i = 0; i < 31; ++i) Tick();
  EXPECT_EQ(health(), 50 * One) << "31/32 s without damage: still waiting";
  Tick();
  EXPECT_EQ(health(), 51 * One) << "32 per second × 1/32 s";

  HealthData hit{};
  hit.Action = EHealthAction::Remove;
  hit.Target = unit;
  hit.Value = FixedPoint::FromInt(10);
  Get<Health>(unit).ApplyHealthData(frame_, hit);
  Tick();
  EXPECT_EQ(health(), 41 * One) << "the damage restarts the wait before regeneration runs";
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(health(), 41 * One) << "the damage tick counted toward the new wait";
  // The wait stands at 31 steps here, so the first of these ticks completes it and heals; 59 ticks
  // at one point each take 41 to exactly 100.
  for (int i = 0; i < 59; ++i) Tick();
  EXPECT_EQ(health(), 100 * One) << "heals every tick up to the maximum";
  const FixedPoint waited = Get<Regeneration>(unit).TimeForRegeneration;
  Tick();
  EXPECT_EQ(Get<Regeneration>(unit).TimeForRegeneration, waited) << "at full health the wait does not advance";

  const EntityHandle bare = frame_.Entities().Create();
  auto& orphan = frame_.Entities().AddOrGet<Regeneration>(bare);
  orphan.Initialize(frame_, bare, settings, gameplay);
  // Update is called directly so that its false result can be seen; the timer must stay at zero
  // too.
  EXPECT_FALSE(orphan.Update(frame_, bare, frame_.DeltaTime())) << "no Health: nothing";
  EXPECT_EQ(orphan.TimeForRegeneration, FixedPoint::Zero());
}

}  // namespace
}  // namespace sim::testing::unit_timers
