/*
 * Follows health through its life: filling from settings, queued damage, immediate heals, death,
 * respawn and rescaling by stats, then the resistances that reduce damage. Most health tests act
 * on the fixture's unit, tick, and compare the component together with the recorded signals and
 * events. Applying damage only queues a record; HealthSystem drains the queue during the tick,
 * which is where health falls, death is raised and the regeneration wait restarts. The two
 * Resistances tests build their own context and call the component directly, without any damage
 * being dealt.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/simulation/units/HealthFixture.h"

namespace sim::testing::health {
namespace {

// The multiplier starts at 1.0, the neutral value that later stat changes scale from.
TEST_F(HealthTest, InitializeFillsHealthFromTheSettings) {
  const Health& health = HealthOf();
  EXPECT_EQ(health.MaxHealth, Hp(100));
  EXPECT_EQ(health.CurrentHealth, Hp(100));
  EXPECT_EQ(health.CurrentMultiplier.Raw, One);
  EXPECT_EQ(health.HealthBarSize, EHealthBarSize::Big);
  EXPECT_TRUE(health.PendingDamages.IsNone()) << "no queue before the first damage";
}

// The damage queue is made by the first damage and kept, emptied, for the next; heals and a Health
// never initialised make none. A snapshot restores the frame alike with and without the queue.
TEST_F(HealthTest, TheFirstDamageMakesTheQueueWhichStaysForTheNext) {
  // Writes the frame out and reads it into a second frame on the same context. The queue pointer
  // is compared as well as the checksum, because it has to name the same list after the restore.
  const auto restoresAsTaken = [&](const char* why) {
    auto writer = lockstep::BitStream::Writer();
    frame_.Serialize(writer);
    const std::vector<std::uint8_t> bytes = writer.TakeBytes();
    Frame restored(context_);
    auto reader = lockstep::BitStream::Reader(bytes);
    restored.Serialize(reader);
    EXPECT_EQ(restored.Checksum(), frame_.Checksum()) << why;
    EXPECT_EQ(restored.Entities().Get<Health>(unit_).PendingDamages, HealthOf().PendingDamages) << why;
  };
  Heal(5);
  EXPECT_TRUE(HealthOf().PendingDamages.IsNone()) << "a heal lands at once";
  restoresAsTaken("without the queue");

  Damage(40);
  // Kept to compare with the pointer after the next damage: equality shows that the list was
  // reused and not allocated again.
  const lockstep::ListPtr<HealthData> queue = HealthOf().PendingDamages;
  ASSERT_FALSE(queue.IsNone());
  EXPECT_EQ(QueuedDamages(), 1);
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"pending 40"}));
  restoresAsTaken("with one damage queued");

  Tick();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(60));
  EXPECT_EQ(QueuedDamages(), 0);
  Damage(10);
  EXPECT_EQ(HealthOf().PendingDamages, queue) << "the emptied queue takes the next damage";
  EXPECT_EQ(QueuedDamages(), 1);

  // Health is set to 10 by hand so the entity does not count as dead; what makes it refuse the
  // damage is the missing Initialize.
  const EntityHandle bare = frame_.Entities().Create();
  frame_.Entities().AddOrGet<Health>(bare).CurrentHealth = Hp(10);
  HealthData hit = Record(EHealthAction::Remove, 5);
  // Record aims at the fixture's unit, so the target has to be moved to the bare entity.
  hit.Target = bare;
  HealthOf(bare).ApplyHealthData(frame_, hit);
  EXPECT_TRUE(HealthOf(bare).PendingDamages.IsNone()) << "Health never initialised takes no damage";
}

// Four hits of 40 on 100 health go 100, 60, 20, 0. The third can take only the 20 that is left,
// and that is the amount signalled, so health does not fall below 0. Death is raised after the
// change that caused it.
TEST_F(HealthTest, QueuedDamageLandsInOrderUntilTheKillingBlow) {
  for (int i = 0; i < 4; ++i) Damage(40);
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(100)) << "damage waits for HealthSystem";
  EXPECT_EQ(QueuedDamages(), 4);
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"pending 40", "pending 40", "pending 40", "pending 40"}));

  Tick();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(0));
  EXPECT_FALSE(HealthOf().IsAlive());
  const std::string death = "death " + std::to_string(unit_.Index) + " by " + std::to_string(attacker_.Index);
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"changed -40", "changed -40", "changed -20", death}))
      << "the fourth record, behind the killing blow, is dropped";
  EXPECT_EQ(Events(), "hhhd");
  EXPECT_EQ(QueuedDamages(), 0);

  // Empty lines here also cover the "pending" signal: damage to a dead unit is refused when it is
  // applied, not when the queue is drained.
  Damage(10);
  Heal(10);
  Tick();
  EXPECT_TRUE(TakeLines().empty()) << "a dead unit neither queues damage nor heals";
  EXPECT_EQ(QueuedDamages(), 0);
  EXPECT_EQ(Events(), "");
}

TEST_F(HealthTest, HealsLandAtOnceAndStopAtTheMaximum) {
  Heal(10);
  EXPECT_TRUE(TakeLines().empty()) << "a heal on a full unit raises nothing";
  EXPECT_EQ(Events(), "");

  // Setting health by force raises no signal, as the line list further down shows: it starts with
  // "pending 30".
  HealthOf().ForceCurrent(Hp(50));
  Damage(30);
  // The order of landing differs from the order of the calls: 50 + 20 = 70 at once, then 70 - 30 =
  // 40 in the tick. The later heal of 100 has room for only 60.
  Heal(20);
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(70)) << "the heal after the damage lands first";
  Tick();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(40));
  Heal(100);
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(100));
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"pending 30", "changed 20", "changed -30", "changed 60"}))
      << "the applied amount is what the heal added, not its value";
  EXPECT_EQ(Events(), "hhh");

  HealthOf().ApplyHealthData(frame_, Record(EHealthAction::None, 10));
  EXPECT_TRUE(TakeLines().empty()) << "Action None is ignored";
}

// The handler removes the entity, and its Health with it, while the queue is still being drained.
// HealthSystem must not go on to the waiting record of 5: the lines show no change after the
// death.
TEST_F(HealthTest, ADeathHandlerThatDestroysTheUnitEndsTheDrainSafely) {
  recorder_->DestroyOnDeath = true;
  Damage(100);
  Damage(5);
  Tick();
  EXPECT_FALSE(frame_.Entities().Exists(unit_));
  const std::string death = "death " + std::to_string(unit_.Index) + " by " + std::to_string(attacker_.Index);
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"pending 100", "pending 5", "changed -100", death}));
  EXPECT_EQ(Events(), "hd");
}

TEST_F(HealthTest, InvulnerableUnitsConsumeDamageWithoutEffect) {
  // The timer is set to 3 so that a restart, which puts it at zero, can be told from a timer left
  // alone.
  auto& regeneration = frame_.Entities().AddOrGet<Regeneration>(unit_);
  regeneration.TimeToStartRegeneration = Hp(100);
  regeneration.TimeForRegeneration = Hp(3);
  HealthOf().SetInvulnerable();
  Damage(40);
  Tick();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(100));
  EXPECT_EQ(QueuedDamages(), 0) << "the record is consumed";
  EXPECT_EQ(TakeLines(), (std::vector<std::string>{"pending 40"})) << "queued, but no change and no death";
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(frame_.Entities().Get<Regeneration>(unit_).TimeForRegeneration, Hp(3)) << "no regeneration reset";

  // The same unit without the flag is the counterpart: 50 - 10 = 40, and now the timer does return
  // to zero.
  HealthOf().SetVulnerable();
  HealthOf().ForceCurrent(Hp(50));
  Damage(10);
  Tick();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(40));
  EXPECT_EQ(frame_.Entities().Get<Regeneration>(unit_).TimeForRegeneration, FixedPoint::Zero())
      << "damage restarts the regeneration wait";
}

// ForceKill goes past the damage queue, so no change or death is signalled, and it also works on
// an invulnerable unit. OnRespawn then refills to MaxHealth.
TEST_F(HealthTest, ForceKillClearsInvulnerabilityAndRaisesNothing) {
  HealthOf().SetInvulnerable();
  HealthOf().ForceKill(frame_, unit_);
  EXPECT_FALSE(HealthOf().IsInvulnerable());
  EXPECT_FALSE(HealthOf().IsAlive());
  EXPECT_TRUE(TakeLines().empty());
  HealthOf().OnRespawn();
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(100));
}

// With 50 as its last argument the modifier raises the maximum from 100 to 150, a multiplier of
// 1.5. Current health is scaled by the same factor, 50 to 75, so the fraction stays at one half.
// Taking the modifier away brings both numbers back.
TEST_F(HealthTest, TheMaximumHealthStatRescalesKeepingTheHealthFraction) {
  frame_.Entities().Add<UnitStats>(unit_);
  HealthOf().ForceCurrent(Hp(50));
  const EntityHandle buff = frame_.Entities().Create();
  auto& stats = frame_.Entities().Get<UnitStats>(unit_);
  stats.AddModifier(frame_, EStatType::MaximumHealth, buff, FixedPoint::Zero(), Hp(50));
  Tick();
  EXPECT_EQ(HealthOf().MaxHealth, Hp(150));
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(75));
  EXPECT_EQ(HealthOf().CurrentMultiplier.Raw, One + One / 2);
  EXPECT_EQ(HealthOf().GetCurrentHealthPercentage().Raw, One / 2);

  // The modifier is found by its stat and the entity it was added for, so the same handle has to
  // be passed.
  stats.RemoveModifier(frame_, EStatType::MaximumHealth, buff);
  Tick();
  EXPECT_EQ(HealthOf().MaxHealth, Hp(100));
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(50));

  // Scaling by 0 would leave the unit with no maximum at all, so the multiplier goes back to 1.0
  // instead.
  stats.AddModifier(frame_, EStatType::MaximumHealth, buff, FixedPoint::Zero(), Hp(-150));
  Tick();
  EXPECT_EQ(HealthOf().MaxHealth, Hp(100)) << "a stat read as 0 leaves the health unscaled";
  EXPECT_EQ(HealthOf().CurrentMultiplier.Raw, One);
}

TEST_F(HealthTest, ConfigureScalesAConfiguredMaximumAndKeepsTheBaseWithoutOne) {
  ConfigurationValue configured;
  // The node itself keeps its default Type, under which it is searched as a Dictionary, so adding
  // children is enough.
  configured.Dict.Values.push_back(Node("health", {Hp(200), Hp(300)}));
  ConfigurationValue invulnerable;
  invulnerable.Key = "spawnInvulnerable";
  invulnerable.Type = ConfigurationValueType::Bool;
  invulnerable.Bool.Values = {true};
  configured.Dict.Values.push_back(invulnerable);
  ConfigurationValue empty;

  // Sets up a unit already scaled by 1.5, with a maximum of 150 made from 100. Scaling it again
  // would give 225. Current health is put at 10 so the refill by Configure is visible.
  HealthOf().CurrentMultiplier = FixedPoint::FromRaw(One + One / 2);
  HealthOf().MaxHealth = Hp(150);
  HealthOf().ForceCurrent(Hp(10));
  HealthOf().Configure(frame_, unit_, empty, 2);
  EXPECT_EQ(HealthOf().MaxHealth, Hp(150)) << "without \"health\" the scaled maximum is not scaled again";
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(150));
  EXPECT_FALSE(HealthOf().IsInvulnerable());

  // Level 2 reads 300 from "health", and 300 * 1.5 = 450. The single "spawnInvulnerable" value
  // also serves level 2, since levels past the array keep its last value.
  HealthOf().Configure(frame_, unit_, configured, 2);
  EXPECT_EQ(HealthOf().MaxHealth, Hp(450)) << "the level-2 value times the multiplier";
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(450));
  EXPECT_TRUE(HealthOf().IsInvulnerable());
}

TEST_F(HealthTest, RespawnCompletionRefillsAndRemovalFreesTheQueue) {
  HealthOf().ForceKill(frame_, unit_);
  // Raised by hand, with no respawn timer running: the test covers only what the health code does
  // on the signal.
  frame_.Signals().OnRespawnTimeCompleted(unit_);
  EXPECT_EQ(HealthOf().CurrentHealth, Hp(100));
  frame_.Signals().OnRespawnTimeCompleted(frame_.Entities().Create());  // no Health: nothing

  Damage(10);
  // A copy of the pointer outlives the component, so the heap can be asked afterwards whether the
  // list is still there.
  const auto queue = HealthOf().PendingDamages;
  ASSERT_FALSE(queue.IsNone());
  frame_.Entities().Remove<Health>(unit_);
  lockstep::FrameList<HealthData> list;
  EXPECT_FALSE(frame_.Heap().TryResolve(queue, list));
}

// Resistance is the component's percentage plus the stat as a percentage, held between 0 and 95;
// true damage has none. The multiplier is what remains of the damage once piercing is taken off
// the resistance. First case: 30 + 25 = 55, less 30 piercing is 25, which leaves 0.75, or 49152 of
// 65536. Second case: 90 + 10 is held to 95, which leaves 0.05, or 3277 after rounding.
TEST(Resistances, ResistanceAddsTheStatBonusClampsAndSubtractsPiercing) {
  std::vector<SystemPtr> roots;
  roots.push_back(std::make_unique<UnitStatsSystem>());
  SimulationContext context(RuntimeConfig{}, std::move(roots));
  Frame frame(context);
  // Units differ between the fields: armor, magic and piercing are whole percents, while the stats
  // are raw fractions in which One means 100 percent.
  struct Case {
    const char* why;
    std::int64_t armor;
    std::int64_t magic;
    std::int64_t armorStat;  // raw, absolute
    std::int64_t magicStat;  // raw, absolute
    bool hasStats;
    EDamageType type;
    std::int64_t piercing;
    std::int64_t resistance;  // whole percent
    std::int64_t multiplier;  // raw
  };
  const Case cases[] = {
      {"armour 30 + stat 0.25, piercing 30", 30, 0, One / 4, 0, true, EDamageType::Physical, 30, 55, 49152},
      {"magic 90 + stat 0.1 clamps to 95", 0, 90, 0, 6554, true, EDamageType::Magic, 0, 95, 3277},
      {"true damage ignores everything", 30, 90, One, One, true, EDamageType::True, 0, 0, One},
      {"true damage ignores piercing too", 0, 0, 0, 0, false, EDamageType::True, 50, 0, One},
      {"without UnitStats the component alone", 40, 0, One / 4, 0, false, EDamageType::Physical, 0, 40, 39322},
      {"a negative resistance clamps to 0", -20, 0, 0, 0, true, EDamageType::Physical, 0, 0, One},
      {"piercing beyond the resistance leaves 0, not a bonus", 10, 0, 0, 0, true, EDamageType::Physical, 30, 10, One},
      {"magic reads the magic stat, not armour", 0, 20, One, 0, true, EDamageType::Magic, 0, 20, 52429},
  };
  // Each case gets its own unit, so modifiers from one case do not add up with those of the next.
  for (const Case& c : cases) {
    const EntityHandle unit = frame.Entities().Create();
    auto& resistances = frame.Entities().AddOrGet<Resistances>(unit);
    resistances.PhysicalArmor = Hp(c.armor);
    resistances.MagicResistance = Hp(c.magic);
    // A case with hasStats false may still carry a stat number; it is never applied, and the
    // expected 40 shows that it has no part in the result.
    if (c.hasStats) {
      frame.Entities().Add<UnitStats>(unit);
      auto& stats = frame.Entities().Get<UnitStats>(unit);
      stats.AddModifier(frame, EStatType::Armor, EntityHandle::None, FixedPoint::FromRaw(c.armorStat), FixedPoint::Zero());
      stats.AddModifier(frame, EStatType::MagicResistance, EntityHandle::None, FixedPoint::FromRaw(c.magicStat),
                        FixedPoint::Zero());
    }
    const auto& r = frame.Entities().Get<Resistances>(unit);
    // Piercing is not part of the resistance value: the first case still reports 55 and only its
    // multiplier reflects the 30.
    EXPECT_EQ(r.GetResistanceValue(frame, c.type, unit).Raw, c.resistance * One) << c.why;
    EXPECT_EQ(r.GetResistanceMultiplier(frame, unit, c.type, Hp(c.piercing)).Raw, c.multiplier) << c.why;
  }
}

// Works on a bare component with no systems in the context. At level 2 the configuration replaces
// magic resistance 40 with 60, while armour keeps the 30 from Initialize, so Initialize has to run
// before Configure.
TEST(Resistances, InitializeAndConfigureSetOnlyWhatIsGiven) {
  SimulationContext context(RuntimeConfig{}, std::vector<SystemPtr>{});
  Frame frame(context);
  UnitSettings settings;
  settings.Health.PhysicalArmor = Hp(30);
  settings.Health.MagicResistance = Hp(40);
  Resistances resistances{};
  resistances.Initialize(settings);
  EXPECT_EQ(resistances.PhysicalArmor, Hp(30));
  EXPECT_EQ(resistances.MagicResistance, Hp(40));
  ConfigurationValue configuration;
  configuration.Dict.Values.push_back(Node("magicResistance", {Hp(50), Hp(60)}));
  resistances.Configure(frame, EntityHandle::None, configuration, 2);
  EXPECT_EQ(resistances.PhysicalArmor, Hp(30)) << "no \"armor\" key";
  EXPECT_EQ(resistances.MagicResistance, Hp(60));
}

}  // namespace
}  // namespace sim::testing::health
