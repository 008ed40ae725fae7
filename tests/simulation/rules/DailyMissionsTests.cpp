/*
 * Runs a simulation whose one root system is DailyMissionsSystem and drives it by raising signals
 * directly, without stepping a tick. The fixture creates an entity for each of two players and
 * raises OnPlayerInitialized, after which the counters can be read through Of. Tests then build
 * units with chosen owner, spawner and health, raise purchase, spell, death or health signals, and
 * compare the counters of both players. Counters build up within a test, so later expectations
 * include what earlier signals added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/DailyMissionsSystem.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }

// Two players set up through OnPlayerInitialized, so both carry counters.
class DailyMissionsTest : public ::testing::Test {
 protected:
  // PlayerRef is written before OnPlayerInitialized is raised, so the entity already names its
  // player when the system handles the signal. Of later needs the same link to find the entity
  // again.
  DailyMissionsTest() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<DailyMissionsSystem>());
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60);
    frame_ = std::make_unique<Frame>(*context_);
    for (const PlayerIndex player : {Player0, Player1}) {
      const EntityHandle entity = Store().Create();
      Store().AddOrGet<Player>(entity).PlayerRef = player;
      Signals().OnPlayerInitialized(player, entity);
    }
  }

  lockstep::EntityStore& Store() { return frame_->Entities(); }
  FrameSignals Signals() { return frame_->Signals(); }
  // Looks the entity up again on each call, so a test reads the current component and holds no
  // reference across signals. It needs the counters to exist; where they were removed, use Has
  // instead.
  DailyMissions& Of(PlayerIndex player) { return Store().Get<DailyMissions>(rules::FindPlayerEntity(*frame_, player)); }

  EntityHandle MakeUnit(PlayerIndex owner, bool waveCreep = false, ESpawnerType spawner = ESpawnerType::None) {
    const EntityHandle entity = Store().Create();
    // PlayerIndex::None gives a unit with no Owner component at all, which is how the tests make a
    // unit that belongs to nobody.
    if (owner.IsValid()) Store().AddOrGet<Owner>(entity).Player = owner;
    if (waveCreep) Store().AddOrGet<WaveCreep>(entity);
    if (spawner != ESpawnerType::None) Store().AddOrGet<Spawner>(entity).Type = spawner;
    // The health of 5 makes the unit count as alive. A test that needs a dead one sets it to 0
    // afterwards.
    Store().AddOrGet<Health>(entity).CurrentHealth = F(5);
    return entity;
  }

  // `applied` is the signed change of health: negative for damage, positive for healing. Value
  // carries the opposite sign, so F(-7) is sent with Value 7 and should add 7 to a damage counter.
  void Damage(EntityHandle source, EntityHandle target, FixedPoint applied) {
    HealthData data{};
    data.Source = source;
    data.Target = target;
    data.Value = -applied;
    Signals().OnHealthChanged(data, applied);
  }

  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

// The tower counters follow what was done (a purchase, an upgrade, an unlock), not the requests:
// the request signals alone count nothing.
TEST_F(DailyMissionsTest, DoneTowerPurchasesAndSpellsCountForTheirPlayer) {
  // A value other than zero makes a reset visible: if the second set-up cleared the counters, 4
  // would become 0. The two purchases below then bring it to 6.
  Of(Player0).Towers.BuildCount = 4;
  Signals().OnPlayerInitialized(Player0, rules::FindPlayerEntity(*frame_, Player0));
  EXPECT_EQ(Of(Player0).Towers.BuildCount, 4u) << "a second set-up keeps the counters";

  Signals().BuyTower(Player0, EntityHandle::None, {});
  Signals().UpgradeTower(Player1, EntityHandle::None);
  Signals().UnlockTowerSkill(Player1, EntityHandle::None, 2);
  EXPECT_EQ(Of(Player0).Towers.BuildCount, 4u) << "a request counts nothing";
  EXPECT_EQ(Of(Player1).Towers.UpgradeCount, 0u) << "a request counts nothing";
  EXPECT_EQ(Of(Player1).Towers.SkillCount, 0u) << "a request counts nothing";

  const EntityHandle tower1 = MakeUnit(Player1);
  // No tower is given, so the purchase must be credited from the player argument alone.
  Signals().OnTowerBought(Player0, EntityHandle::None);
  Signals().OnTowerBought(Player0, EntityHandle::None);
  Signals().OnTowerUpgraded(Player1, tower1);
  // This signal carries no player. The skill is credited to player 1 because tower1 has player 1
  // as its Owner.
  Signals().OnTowerSkillPurchased(tower1, true);
  Signals().OnSpellCasted({}, Player1);
  Signals().OnSpellUnitSpawned(MakeUnit(Player1), Player1);
  // Three spawns are raised for player 1: a unit with health 5, this one with health 0, and an
  // entity without a Health component. The expected count is 1.
  EntityHandle dead = MakeUnit(Player1);
  Store().Get<Health>(dead).CurrentHealth = F(0);
  Signals().OnSpellUnitSpawned(dead, Player1);
  Signals().OnSpellUnitSpawned(Store().Create(), Player1);

  EXPECT_EQ(Of(Player0).Towers.BuildCount, 6u);
  EXPECT_EQ(Of(Player0).Towers.UpgradeCount, 0u);
  EXPECT_EQ(Of(Player1).Towers.UpgradeCount, 1u);
  EXPECT_EQ(Of(Player1).Towers.SkillCount, 1u);
  EXPECT_EQ(Of(Player1).Spells.CastCount, 1u);
  EXPECT_EQ(Of(Player1).Spells.UnitSpawnedCount, 1u) << "only a live unit with health counts";
  EXPECT_EQ(Of(Player0).Spells.CastCount, 0u);
}

TEST_F(DailyMissionsTest, AWaveCreepsDeathCountsForItsOwnersOpponent) {
  const EntityHandle tower1 = MakeUnit(Player1);
  // Player 0's creep adds 1 for player 1, and the two creeps of player 1 add 2 for player 0. The
  // last unit has no WaveCreep component, so its death adds nothing although tower1 killed it.
  Signals().OnDeath(MakeUnit(Player0, true), tower1);
  Signals().OnDeath(MakeUnit(Player1, true), EntityHandle::None);
  Signals().OnDeath(MakeUnit(Player1, true), tower1);
  Signals().OnDeath(MakeUnit(Player0, false), tower1);
  EXPECT_EQ(Of(Player1).Creeps.DeathCount, 1u);
  EXPECT_EQ(Of(Player0).Creeps.DeathCount, 2u) << "whoever killed it, even nobody";
}

TEST_F(DailyMissionsTest, OnlyDamageBetweenPlayersFromSpellsAndHeroesCounts) {
  const EntityHandle creep1 = MakeUnit(Player1, true);
  struct Case {
    EntityHandle Source;
    EntityHandle Target;
    FixedPoint Applied;
    // Spells0 and Hero0 are player 0's running totals after the case, not what the case itself
    // adds. The order of the rows therefore matters.
    FixedPoint Spells0;
    FixedPoint Hero0;
  };
  // The first two rows raise the totals to 7 and 3. The others must leave them there: a tower as
  // source, a target of the same owner, a heal, a target without owner, and a source without a
  // Spawner.
  const Case cases[] = {
      {MakeUnit(Player0, false, ESpawnerType::Spell), creep1, F(-7), F(7), F(0)},
      {MakeUnit(Player0, false, ESpawnerType::Hero), creep1, F(-3), F(7), F(3)},
      {MakeUnit(Player0, false, ESpawnerType::Tower), creep1, F(-5), F(7), F(3)},
      {MakeUnit(Player0, false, ESpawnerType::Spell), MakeUnit(Player0), F(-5), F(7), F(3)},
      {MakeUnit(Player0, false, ESpawnerType::Spell), creep1, F(4), F(7), F(3)},
      {MakeUnit(Player0, false, ESpawnerType::Spell), MakeUnit(PlayerIndex::None), F(-5), F(7), F(3)},
      {MakeUnit(Player0), creep1, F(-5), F(7), F(3)},
  };
  int line = 0;
  for (const Case& c : cases) {
    Damage(c.Source, c.Target, c.Applied);
    EXPECT_EQ(Of(Player0).Spells.DamageDealt, c.Spells0) << "case " << line;
    EXPECT_EQ(Of(Player0).Hero.DamageDealt, c.Hero0) << "case " << line;
    ++line;
  }
  // Player 1 owned the target in most cases but dealt nothing, so taking damage must not be
  // counted as dealing it.
  EXPECT_EQ(Of(Player1).Spells.DamageDealt, F(0));
}

TEST_F(DailyMissionsTest, APlayerWithoutCountersCountsNothing) {
  // From here player 1 has an entity but no counters. The signals below must neither fail nor add
  // the component again.
  Store().Remove<DailyMissions>(rules::FindPlayerEntity(*frame_, Player1));
  Signals().OnTowerBought(Player1, EntityHandle::None);
  // A creep of player 0 would count for player 1, so this reaches the missing counters by way of
  // the opponent, while the purchase above reaches them directly.
  Signals().OnDeath(MakeUnit(Player0, true), EntityHandle::None);
  Signals().OnTowerBought(PlayerIndex::None, EntityHandle::None);
  // The tower has no Owner, so no player can be derived from it.
  Signals().OnTowerSkillPurchased(Store().Create(), false);
  EXPECT_FALSE(Store().Has<DailyMissions>(rules::FindPlayerEntity(*frame_, Player1)));
  EXPECT_EQ(Of(Player0).Towers.BuildCount, 0u);
}

}  // namespace
}  // namespace sim
