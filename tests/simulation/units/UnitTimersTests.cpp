/*
 * Pins the unit timers to exact tick counts in truncated fixed point, by stepping a small frame
 * and then reading back its components and recorded signals. Most tests run at 30 ticks per
 * second, where a step of raw 2184 falls just short of 1/30 s, so a countdown that adds up steps
 * ends one tick later than plain division suggests. The respawn tests run at 32, where steps are
 * exact. What expires with fade-out time fades first; at the end an entity with Health dies and
 * one without is destroyed. Components are fetched again after ticks rather than kept by
 * reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/simulation/units/UnitTimersFixture.h"

namespace sim::testing::unit_timers {
namespace {

TEST_F(UnitTimersTest, TimeToLiveExpiresOnTheTickItsTimeIsFirstExceeded) {
  const EntityHandle effect = frame_.Entities().Create();
  frame_.Entities().AddOrGet<TimeToLive>(effect).Initialize(Seconds(2), FixedPoint::Zero(), true);
  const EntityHandle held = frame_.Entities().Create();
  auto& disabled = frame_.Entities().AddOrGet<TimeToLive>(held);
  disabled.Initialize(Seconds(2), FixedPoint::Zero(), false);
  disabled.Disable();
  // dt is raw 2184 (1/30 truncated): 60 ticks make raw 131040, still below 2.0.
  for (int i = 0; i < 60; ++i) Tick();
  ASSERT_TRUE(frame_.Entities().Exists(effect));
  EXPECT_EQ(Get<TimeToLive>(effect).RemainingTime().Raw, 2 * One - 60 * 2184);
  Tick();
  EXPECT_FALSE(frame_.Entities().Exists(effect)) << "without Health and fade-out time it is destroyed at once";
  EXPECT_EQ(recorder_->Destroyed, (std::vector<std::int32_t>{61}));
  EXPECT_EQ(Get<TimeToLive>(held).ElapsedTime, FixedPoint::Zero()) << "a disabled timer holds";
}

TEST_F(UnitTimersTest, AnExpiredUnitDiesOnceAndAFadeOutTimeDespawnsInstead) {
  const EntityHandle unit = WithHealth(100, 100);
  // A tenth of a second is raw 6553 and three steps make 6552, one short, so the expiry falls on
  // tick 4. The remaining six of the ten ticks would reveal a second death.
  frame_.Entities().AddOrGet<TimeToLive>(unit).Initialize(Seconds(1, 10), FixedPoint::Zero(), true);
  const EntityHandle summoned = frame_.Entities().Create();
  frame_.Entities().AddOrGet<TimeToLive>(summoned).Initialize(Seconds(1, 10), Seconds(3, 4), true);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(recorder_->Died, (std::vector<std::int32_t>{4})) << "once: the expiry is handled once";
  EXPECT_FALSE(Get<Health>(unit).IsAlive());
  ASSERT_TRUE(frame_.Entities().Exists(summoned));
  const Despawn& despawn = Get<Despawn>(summoned);
  EXPECT_EQ(despawn.FadeTotalTime.Raw, 49152);
  EXPECT_TRUE(despawn.IsFading) << "no delay: the fade begins in the tick of the expiry";
}

TEST_F(UnitTimersTest, AnExpiringParticleGetsItsDurationToFinish) {
  const EntityHandle entity = frame_.Entities().Create();
  auto& particle = frame_.Entities().AddOrGet<Particle>(entity);
  particle.Duration = Seconds(1, 2);
  frame_.Entities().AddOrGet<TimeToLive>(entity).Initialize(FixedPoint::Zero(), FixedPoint::Zero(), true);
  auto& despawn = frame_.Entities().AddOrGet<Despawn>(entity);
  despawn.IsFading = true;  // a stale despawn: reused, and no longer fading
  // A lifetime of zero is exceeded by the first step. The fixture lists TimeToLiveSystem before
  // DespawnSystem, so the despawn set up by the expiry is already processed within this tick.
  Tick();
  ASSERT_TRUE(frame_.Entities().Exists(entity));
  EXPECT_TRUE(Get<Particle>(entity).MarkedToKill);
  EXPECT_EQ(Get<TimeToLive>(entity).FadeOutTime.Raw, One / 2);
  EXPECT_EQ(Get<Despawn>(entity).FadeTotalTime.Raw, One / 2);
  EXPECT_TRUE(Get<Despawn>(entity).IsFading) << "the reused despawn restarted with no delay, over in this tick";
  EXPECT_EQ(Get<Despawn>(entity).RemainingTime.Raw, One / 2);
  // 0.5 s of fade: 16 ticks of raw 2184.
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_TRUE(frame_.Entities().Exists(entity));
  // Fifteen steps make raw 32760 of 32768, so a remainder of 8 keeps the entity alive until this
  // tick.
  Tick();
  EXPECT_FALSE(frame_.Entities().Exists(entity));

  const EntityHandle marked = frame_.Entities().Create();
  frame_.Entities().AddOrGet<Particle>(marked).MarkedToKill = true;
  frame_.Entities().Get<Particle>(marked).Duration = Seconds(1);
  frame_.Entities().AddOrGet<TimeToLive>(marked).Initialize(FixedPoint::Zero(), FixedPoint::Zero(), true);
  Tick();
  EXPECT_FALSE(frame_.Entities().Exists(marked)) << "a particle already marked to kill adds no time";
}

TEST_F(UnitTimersTest, DespawnWaitsThenFadesThenEndsWithTheAlphaRestored) {
  const EntityHandle unit = WithHealth(10, 10);
  Animator& animator = AddAnimator(unit);
  animator.Alpha = FixedPoint::OneValue();
  // The fade time comes first and the delay second: one second of fading after two of waiting.
  frame_.Entities().AddOrGet<Despawn>(unit).Initialize(Seconds(1), Seconds(2));
  const EntityHandle effect = frame_.Entities().Create();
  AddAnimator(effect);
  frame_.Entities().AddOrGet<Despawn>(effect).Initialize(Seconds(1), Seconds(2));

  // 2.0 s of delay take 61 ticks of raw 2184; the alpha is not touched meanwhile.
  for (int tick = 1; tick <= 61; ++tick) {
    Tick();
    ASSERT_EQ(Get<Animator>(unit).Alpha.Raw, One) << "tick " << tick;
  }
  EXPECT_TRUE(Get<Despawn>(unit).IsFading);
  std::int64_t previous = One;
  // 1.0 s of fade: ends at the 31st tick.
  for (int tick = 62; tick <= 91; ++tick) {
    Tick();
    const std::int64_t alpha = Get<Animator>(unit).Alpha.Raw;
    ASSERT_LT(alpha, previous) << "tick " << tick;
    previous = alpha;
  }
  // Raw 16 is left, exactly 30 steps below full. The part of the 61st step that overran the delay
  // is therefore not carried into the fade.
  EXPECT_EQ(previous, One - 30 * 2184);
  EXPECT_TRUE(recorder_->Died.empty());
  Tick();
  EXPECT_EQ(recorder_->Died, (std::vector<std::int32_t>{92}));
  EXPECT_EQ(Get<Animator>(unit).Alpha.Raw, One);
  EXPECT_TRUE(Get<Animator>(unit).IsDisabled);
  EXPECT_TRUE(Get<Despawn>(unit).IsDisabled);
  EXPECT_FALSE(frame_.Entities().Exists(effect)) << "without Health the entity is destroyed";
  Tick();
  EXPECT_EQ(recorder_->Died.size(), 1u) << "a disabled despawn holds";
}

// Fade-in turns its times into whole ticks instead of adding up steps, so one second is 30 ticks
// here and not the 31 a despawn fade takes. The alpha is one minus the truncated share still to
// go: 14/15 is raw 61166, which leaves 4370.
TEST_F(UnitTimersTest, FadeInCountsTicksAfterItsDelay) {
  struct Case {
    const char* why;
    FixedPoint duration;
    FixedPoint delay;
    std::int32_t waitTicks;
    std::int32_t fadeTicks;
    std::int64_t firstAlpha;  // raw, after the first counted tick
  };
  const Case cases[] = {
      {"1.0 s at 30 ticks per second: 30 ticks, 1 - 29/30 after the first", Seconds(1), FixedPoint::Zero(), 0, 30, 2185},
      {"a delay of raw 6553 (0.1 s) rounds up to 3 ticks", Seconds(1, 2), FixedPoint::FromRaw(6553), 3, 15, 4370},
      {"a zero duration completes at once with full alpha", FixedPoint::Zero(), FixedPoint::Zero(), 0, 1, One},
  };
  for (const Case& c : cases) {
    const EntityHandle unit = frame_.Entities().Create();
    AddAnimator(unit);
    frame_.Entities().AddOrGet<FadeIn>(unit).Initialize(frame_, unit, c.duration, c.delay);
    // Initialize itself clears the alpha that AddAnimator set to one, so the unit is hidden before
    // the first tick and through the delay.
    EXPECT_EQ(Get<Animator>(unit).Alpha, FixedPoint::Zero()) << c.why;
    for (int i = 0; i < c.waitTicks; ++i) Tick();
    EXPECT_EQ(Get<Animator>(unit).Alpha, FixedPoint::Zero()) << c.why << ": still waiting";
    Tick();
    EXPECT_EQ(Get<Animator>(unit).Alpha.Raw, c.firstAlpha) << c.why;
    // Starts at 1 because the tick above was the first of the fade; the component must last until
    // the final tick, which removes it.
    for (int i = 1; i < c.fadeTicks; ++i) {
      ASSERT_TRUE(frame_.Entities().Has<FadeIn>(unit)) << c.why << ", tick " << i;
      Tick();
    }
    EXPECT_FALSE(frame_.Entities().Has<FadeIn>(unit)) << c.why;
    EXPECT_EQ(Get<Animator>(unit).Alpha.Raw, One) << c.why;
  }
  // No Animator: the count still runs and the component goes.
  const EntityHandle bare = frame_.Entities().Create();
  frame_.Entities().AddOrGet<FadeIn>(bare).Initialize(frame_, bare, Seconds(1, 10), FixedPoint::Zero());
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_FALSE(frame_.Entities().Has<FadeIn>(bare));
}

// Ten seconds are raw 655360, or 320 steps of 2048. With the stat at 0.5 a step becomes 1365, and
// 480 of them reach only 655200, hence 481 ticks.
TEST_F(RespawnTest, TheRespawnTimeStatSpeedsOrSlowsTheCountdown) {
  struct Case {
    const char* why;
    bool hasStats;
    std::int64_t percent;
    std::int32_t ticks;
  };
  const Case cases[] = {
      {"no UnitStats: 10 s", false, 0, 320},
      {"stat 2.0: twice as fast, 5 s", true, 100, 160},
      {"stat 0.5: each step divided by 1.5 (raw 1365), about 15 s", true, -50, 481},
      {"stat 1.0", true, 0, 320},
  };
  for (const Case& c : cases) {
    const EntityHandle unit = WithHealth(100, 0);
    if (c.hasStats) {
      frame_.Entities().Add<UnitStats>(unit);
      Get<UnitStats>(unit).AddModifier(frame_, EStatType::RespawnTime, EntityHandle::None, FixedPoint::Zero(),
                                       FixedPoint::FromInt(c.percent));
    }
    auto& respawn = frame_.Entities().AddOrGet<Respawn>(unit);
    respawn.Initialize(Seconds(10));
    respawn.StartCountdown();
    // TicksToRespawn counts a signal from any unit, so an earlier case's unit completing again
    // would cut this count short. It returns -1 if the countdown still runs at completion, so a
    // match also proves that it stopped.
    EXPECT_EQ(TicksToRespawn(unit), c.ticks) << c.why;
    EXPECT_EQ(Get<Health>(unit).CurrentHealth.AsInt(), 100) << c.why << ": HealthSystem refills on completion";
    EXPECT_EQ(TicksToRespawn(unit, 400), 0) << c.why << ": completes once";
  }
}

TEST_F(RespawnTest, ReconfiguringWithARespawnKeyCompletesARunningCountdownAtTheNextTick) {
  ConfigurationValue configuration;
  ConfigurationValue respawnKey;
  respawnKey.Key = "respawn";
  respawnKey.Type = ConfigurationValueType::FP;
  respawnKey.FP.Values = {Seconds(4), Seconds(6)};
  configuration.Dict.Values.push_back(respawnKey);
  const ConfigurationValue unrelated;

  const EntityHandle unit = WithHealth(100, 0);
  auto& respawn = frame_.Entities().AddOrGet<Respawn>(unit);
  respawn.Initialize(Seconds(10));
  // The last argument counts from 1, so 2 picks the second value, six seconds.
  respawn.Configure(frame_, unit, configuration, 2);
  EXPECT_EQ(respawn.TimeTotal, Seconds(6));
  EXPECT_FALSE(respawn.IsRunning) << "an idle countdown is not started";
  respawn.StartCountdown();
  for (int i = 0; i < 5; ++i) Tick();
  Get<Respawn>(unit).Configure(frame_, unit, unrelated, 2);
  Tick();
  EXPECT_TRUE(Get<Respawn>(unit).IsRunning) << "no key: the countdown goes on";
  Get<Respawn>(unit).Configure(frame_, unit, configuration, 1);
  // Only six ticks have run, raw 12288 of the 262144 in four seconds, so completion comes from the
  // reconfiguring and not from the new total being reached.
  EXPECT_EQ(TicksToRespawn(unit), 1);
  EXPECT_EQ(Get<Respawn>(unit).TimeTotal, Seconds(4));
}

}  // namespace
}  // namespace sim::testing::unit_timers
