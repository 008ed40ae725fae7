/*
 * Runs a unit's life cycle on a frame built by hand, from initialization through spawning, stuns,
 * death, respawn and path completion to wave end and change of owner. The fixture adds one
 * attacking and one defending player and creates each unit for the attacker, so rewards and lost
 * lives show up on the defender. Tests either call the lifecycle functions directly or raise a
 * frame signal that the listed systems answer, then read the components that result. No full tick
 * runs, so steps that a tick would do, such as carrying out pending destruction, are called by the
 * test where it needs them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/lifecycle/UnitSystem.h"
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/rules/GameplaySystem.h"
#include "simulation/rules/GeneratedRecords.h"  // the rules' players, whose lives and gold these read

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

const PlayerIndex Attacker = PlayerIndex::FromIndex(0);
const PlayerIndex Defender = PlayerIndex::FromIndex(1);

// Appends one word and a space per signal, so comparing the whole Log checks which signals came,
// how often and in what order. Tests clear Log between steps.
class SpawnSignalRecorder : public ListedSystem, public ISignalOnSpawn, public ISignalOnSpawnCompleted,
                            public ISignalOnBeforeEntityDestroyed {
 public:
  SpawnSignalRecorder() : ListedSystem("SpawnSignalRecorder", lockstep::SystemKind::SignalOnly) {}
  void OnSpawn(Frame&, EntityHandle) override { Log += "spawn "; }
  void OnSpawnCompleted(Frame&, EntityHandle) override { Log += "completed "; }
  void OnBeforeEntityDestroyed(Frame&, EntityHandle) override { Log += "destroy "; }
  std::string Log;
};

// Sets the name alone; tests that look abilities up by type fill in the rest.
UnitBehavior_Ability_Prototype Ability(const char* name) {
  UnitBehavior_Ability_Prototype ability;
  ability.Name = name;
  return ability;
}

class UnitTest : public ::testing::Test {
 protected:
  // The players are added in the body because AddPlayer needs frame_, the frame needs context_,
  // and the context is given assets_. The initializers run in the order the members are declared.
  UnitTest() : assets_(MakeAssets()), context_(RuntimeConfig{}, Systems(), 60, &assets_), frame_(context_) {
    attackerPlayer_ = AddPlayer(Attacker);
    defenderPlayer_ = AddPlayer(Defender);
  }

  static constexpr std::uint64_t SettingsId = 700;

  // Hands out a new object each time, so a test can change its own copy. A changed copy still
  // carries id 700, while the database keeps the base version: finding settings by id gives the
  // base values, not the test's changes.
  static std::unique_ptr<UnitSettings> BaseSettings() {
    auto settings = std::make_unique<UnitSettings>();
    settings->Id = lockstep::AssetId{SettingsId};
    settings->UnitType = EUnitType::Unit;
    settings->Size = EUnitSize::Medium;
    settings->Tags = EUnitTags::Creep;
    // The expected amounts below build on these two: a reward of 10 gold and a cost of 3 lives.
    settings->GoldReward = 10;
    settings->LivesPenalty = 3;
    settings->Movement.MovementSpace = EMovementSpace::Flying;
    settings->Flags = EUnitFlags::KillToWin;
    settings->Health.BaseHealth = FixedPoint::FromInt(50);
    settings->HasTaunt = true;
    settings->TauntSound.Prefix = "roar";
    settings->TauntSound.DelayFrame = 4;
    settings->TauntSound.StopSFXOnDestination = true;
    settings->IsSelectable = true;
    settings->Selectable.SelectableBounds = {FixedPoint::FromInt(2), FixedPoint::FromInt(3)};
    settings->HasTutorialSettings = true;
    settings->TutorialSettings.NonBlockableByEnemy = true;
    settings->TimeToLiveDelay = FixedPoint::FromInt(5);
    // The two behaviours come first and the two abilities after them, so the unit's list reads
    // spawn-on-death 0, teleport 1, "a" 2, "b" 3.
    UnitBehavior_Prototype spawnOnDeath;
    spawnOnDeath.Tag = "SPAWNONDEATH";
    UnitBehavior_Prototype teleport;
    teleport.Tag = "TELEPORTONDRAG";
    teleport.TeleportOnDrag.Name = "teleport";
    settings->UnitBehaviors = {spawnOnDeath, teleport};
    settings->Abilities = {Ability("a"), Ability("b")};
    return settings;
  }

  lockstep::AssetDatabase MakeAssets() {
    lockstep::AssetDatabase assets;
    assets.Add(BaseSettings());
    return assets;
  }

  // Called while context_ is being initialized. Besides building the list it sets recorder_, which
  // therefore has to be initialized already.
  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<UnitSystem>());
    roots.push_back(std::make_unique<UnitSystemSignalsOnly>());
    // The rules' answers to what a unit owes the players.
    roots.push_back(std::make_unique<GameplaySystem>());
    auto recorder = std::make_unique<SpawnSignalRecorder>();
    // The raw pointer is taken before the move hands ownership to the list. It stays usable as
    // long as the context keeps its systems.
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }

  EntityHandle AddPlayer(PlayerIndex index) {
    const EntityHandle entity = frame_.Entities().Create();
    Player& player = frame_.Entities().AddOrGet<Player>(entity);
    player.PlayerRef = index;
    // Gold and GoldMultiplier stay at their defaults; with them a reward of 10 pays exactly 10.
    player.Lives = 20;
    return entity;
  }
  Player& PlayerOf(EntityHandle entity) { return frame_.Entities().Get<Player>(entity); }

  const UnitSettings& Settings() { return *assets_.Get<UnitSettings>(AssetRefUnitSettings{lockstep::AssetId{SettingsId}}); }

  // A unit owned by the attacker; withHealth gives it the Health its prototype would bring.
  EntityHandle CreateUnit(bool withHealth, const UnitSettings* settings = nullptr) {
    auto& store = frame_.Entities();
    const EntityHandle entity = store.Create();
    // Tests find this position again in the taunt sound and in the defender's kill-to-win
    // position.
    store.AddOrGet<VeyTransform>(entity).Position = {FixedPoint::FromInt(7), FixedPoint::FromInt(8), FixedPoint{}};
    // Has to come before Initialize, which fills in a Health that is already there but does not
    // add one.
    if (withHealth) store.Add<Health>(entity);
    // The 2 is the level and the 1 the upgrade level. With no source entity the unit is recorded
    // as its own spawner.
    lifecycle::Initialize(frame_, store.AddOrGet<Unit>(entity), Attacker, entity, settings ? *settings : Settings(), 2, 1,
                          EntityHandle::None, ESpawnerType::None);
    return entity;
  }
  Unit& UnitOf(EntityHandle entity) { return frame_.Entities().Get<Unit>(entity); }

  lockstep::AssetDatabase assets_;
  // Must stay declared before context_. Systems() assigns it during context_'s initialization;
  // declared later, its nullptr initializer would run afterwards and wipe the pointer.
  SpawnSignalRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
  EntityHandle attackerPlayer_;
  EntityHandle defenderPlayer_;
};

// Checks both halves of Initialize: values copied into Unit itself, and components added because a
// setting asks for them. Nothing has run since, so the state is still Spawning.
TEST_F(UnitTest, InitializeCopiesTheSettingsAndAddsTheirComponents) {
  const EntityHandle entity = CreateUnit(true);
  auto& store = frame_.Entities();
  const Unit& unit = UnitOf(entity);
  EXPECT_EQ(store.Get<Owner>(entity).Player, Attacker);
  EXPECT_EQ(unit.Level, 2);
  EXPECT_EQ(unit.UpgradeLevel, 1);
  EXPECT_EQ(unit.Settings.Id.Value, SettingsId);
  EXPECT_EQ(unit.GoldReward, 10);
  EXPECT_EQ(unit.LivesPenalty, 3);
  EXPECT_EQ(unit.MovementSpace, EMovementSpace::Flying);
  EXPECT_EQ(unit.Size, EUnitSize::Medium);
  EXPECT_EQ(unit.State, UnitState::Spawning);
  EXPECT_TRUE(unit.KillToWin());
  EXPECT_TRUE(unit.HasTaunt);
  EXPECT_TRUE(unit.StopSFXOnDestination);
  EXPECT_EQ(unit.TauntSound(frame_).DelayFrame, 4);
  EXPECT_EQ(unit.TauntSound(frame_).Prefix.ToString(), "roar");
  EXPECT_FALSE(unit.ImmuneToModifiers);
  EXPECT_EQ(unit.StunCount, 0) << "the closing un-stun leaves a zero counter at zero";

  EXPECT_EQ(store.Get<Health>(entity).MaxHealth, FixedPoint::FromInt(50));
  EXPECT_TRUE(store.Has<Resistances>(entity));
  EXPECT_EQ(store.Get<Selectable>(entity).Bounds.Y, FixedPoint::FromInt(3));
  EXPECT_FALSE(store.Has<SelectableTappable>(entity));
  EXPECT_TRUE(store.Get<TutorialUnitSettings>(entity).NonBlockableByEnemy);
  EXPECT_EQ(store.Get<TimeToLive>(entity).TargetTime, FixedPoint::FromInt(5));
  EXPECT_FALSE(store.Get<TimeToLive>(entity).isDisabled);
  // The base settings set neither a respawn delay nor a spawn fade-in, so neither component is
  // added.
  EXPECT_FALSE(store.Has<Respawn>(entity));
  EXPECT_FALSE(store.Has<Spawn>(entity));
  EXPECT_FALSE(store.Has<Configuration>(entity)) << "no configuration asset";
  const Spawner& spawner = store.Get<Spawner>(entity);
  EXPECT_EQ(spawner.Entity, entity) << "without a source the unit spawns itself";
  EXPECT_EQ(spawner.Type, ESpawnerType::None);
}

// Resistances go with Health: a unit created without Health gets neither.
TEST_F(UnitTest, InitializeWithoutHealthLeavesHealthOut) {
  const EntityHandle entity = CreateUnit(false);
  EXPECT_FALSE(frame_.Entities().Has<Health>(entity));
  EXPECT_FALSE(frame_.Entities().Has<Resistances>(entity));
}

// A behaviour's id is its index in the list, and a look-up by name returns that id, or -1 for a
// name no behaviour has.
TEST_F(UnitTest, BehaviourIdsFollowTheAuthoringOrderWithSpawnOnDeathFirst) {
  const EntityHandle entity = CreateUnit(false);
  auto list = frame_.Heap().ResolveList(UnitOf(entity).Behaviors);
  ASSERT_EQ(list.Count(), 4);
  const std::int32_t tags[] = {UnitBehavior::SPAWNONDEATH, UnitBehavior::TELEPORTONDRAG, UnitBehavior::ABILITY,
                               UnitBehavior::ABILITY};
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].Field(), tags[i]) << i;
    EXPECT_EQ(list[i].Id(), i) << i;
  }
  EXPECT_EQ(UnitOf(entity).GetBehaviorByName(frame_, Utf8String16::FromString("b")), 3);
  EXPECT_EQ(UnitOf(entity).GetBehaviorByName(frame_, Utf8String16::FromString("teleport")), 1);
  EXPECT_EQ(UnitOf(entity).GetBehaviorByName(frame_, Utf8String16::FromString("none")), -1);
}

// From the end, index 2 is a skill and is passed over, and index 1 is the first basic attack met.
// The ranged search also passes over 1, which is melee, and ends at 0.
TEST_F(UnitTest, BasicAttackLookUpsScanFromTheEnd) {
  auto settings = BaseSettings();
  // With no other behaviours in front, an ability's place among the abilities equals its place in
  // the whole behaviour list.
  settings->UnitBehaviors.clear();
  settings->Abilities = {Ability("ranged"), Ability("melee"), Ability("skill")};
  settings->Abilities[0].Type = EAbilityType::BasicAttack;
  settings->Abilities[0].TargetType = EAbilityTargetType::Ranged;
  settings->Abilities[1].Type = EAbilityType::BasicAttack;
  settings->Abilities[1].TargetType = EAbilityTargetType::Melee;
  settings->Abilities[2].Type = EAbilityType::Skill;
  const EntityHandle entity = CreateUnit(false, settings.get());
  const Unit& unit = UnitOf(entity);
  std::int32_t index = -1;
  ASSERT_TRUE(unit.TryGetBasicAttack(frame_, index));
  EXPECT_EQ(index, 1) << "the last basic attack, not the first";
  ASSERT_TRUE(unit.TryGetRangedBasicAttack(frame_, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(unit.TryGetRayFollowBasicAttack(frame_, index));
  EXPECT_EQ(unit.GetAbilityByName(frame_, Utf8String16::FromString("skill")), 2);
}

TEST_F(UnitTest, RemovingTheUnitFreesItsLists) {
  const EntityHandle entity = CreateUnit(false);
  // A copy, not a reference: the component is about to go, and the list handles are needed
  // afterwards to show that they no longer resolve. Removing the component alone frees the lists;
  // the entity itself stays.
  const Unit unit = UnitOf(entity);
  frame_.Entities().Remove<Unit>(entity);
  lockstep::FrameList<UnitBehavior> behaviours;
  lockstep::FrameList<UnitAbilities> actions;
  EXPECT_FALSE(frame_.Heap().TryResolve(unit.Behaviors, behaviours));
  EXPECT_FALSE(frame_.Heap().TryResolve(unit.OnDeathAbilities, actions));
  EXPECT_FALSE(frame_.Heap().TryResolve(unit.OnDamageReceived, actions));
}

// What counts is the state being left, not the one entered. The log holds a single pair after the
// first SetState, so Initialize has raised neither signal.
TEST_F(UnitTest, LeavingSpawningRaisesBothSpawnSignalsEveryTime) {
  const EntityHandle entity = CreateUnit(false);
  UnitOf(entity).SetState(frame_, entity, UnitState::Spawning);
  EXPECT_EQ(recorder_->Log, "spawn completed ") << "Spawning to Spawning raises them too";
  recorder_->Log.clear();
  // Runs this one system's update directly instead of stepping the whole list.
  UnitSystem().Update(frame_);
  EXPECT_EQ(UnitOf(entity).State, UnitState::Idle) << "no Spawn component: the unit becomes idle";
  EXPECT_EQ(recorder_->Log, "spawn completed ");
  recorder_->Log.clear();
  UnitOf(entity).SetState(frame_, entity, UnitState::RunningAbility);
  EXPECT_EQ(recorder_->Log, "");
}

// The parent's counter goes 0, 0, 1, 2, 1, 0. An un-stun at zero must not take it below zero, or
// the next stun would merely bring it back to zero and have no effect.
TEST_F(UnitTest, StunsCountAndReachDownToChildren) {
  const EntityHandle parent = CreateUnit(false);
  const EntityHandle child = CreateUnit(false);
  // The Parent component is the only link between the two units.
  frame_.Entities().AddOrGet<Parent>(child).ParentEntity = parent;
  Unit& unit = UnitOf(parent);
  lifecycle::SetStunned(frame_, unit, parent, false);
  EXPECT_EQ(unit.StunCount, 0) << "un-stunning a unit that is not stunned";
  lifecycle::SetStunned(frame_, unit, parent, true);
  lifecycle::SetStunned(frame_, unit, parent, true);
  lifecycle::SetStunned(frame_, unit, parent, false);
  EXPECT_TRUE(Unit::IsStunned(frame_, parent)) << "two stuns, one un-stun";
  EXPECT_TRUE(Unit::IsStunned(frame_, child)) << "a child of a stunned unit counts as stunned";
  EXPECT_FALSE(UnitOf(child).CanRunBehaviors(frame_, child));
  lifecycle::SetStunned(frame_, UnitOf(parent), parent, false);
  EXPECT_FALSE(Unit::IsStunned(frame_, child));
  EXPECT_TRUE(UnitOf(child).CanRunBehaviors(frame_, child));
}

TEST_F(UnitTest, DeathPaysTheRewardOnceAndMarksTheKillToWin) {
  // The multiplier is an extra share on top of the full reward, not a factor for it: a quarter of
  // 10 is 2.5, rounded up to 3, which makes 13.
  PlayerOf(defenderPlayer_).GoldMultiplier = FixedPoint::FromRaw(FixedPoint::One / 4);
  const EntityHandle entity = CreateUnit(true);
  // Raised as a signal rather than by calling lifecycle::OnDeath, so that every listed system
  // which listens can answer, the rules' payment included.
  frame_.Signals().OnDeath(entity, EntityHandle::None);
  EXPECT_EQ(PlayerOf(defenderPlayer_).Gold, 13) << "10 + ceil(10 x 0.25)";
  EXPECT_EQ(PlayerOf(attackerPlayer_).Gold, 0);
  EXPECT_TRUE(frame_.Entities().IsDestroyPending(entity)) << "no animator and no respawn: destroyed at the tick's end";
  // Death only marks the unit. This call removes it, and the recorder hears the destroy signal
  // here.
  frame_.Entities().DestroyPending();
  EXPECT_FALSE(frame_.Entities().Exists(entity));
  EXPECT_EQ(recorder_->Log, "destroy ");
  EXPECT_TRUE(PlayerOf(defenderPlayer_).KilledKillToWinUnit) << "read before the unit was destroyed";
  EXPECT_EQ(PlayerOf(defenderPlayer_).KillToWinUnitPosition.X, FixedPoint::FromInt(7));
  EXPECT_EQ(PlayerOf(defenderPlayer_).KillToWinUnitPosition.Y, FixedPoint::FromInt(8));
  EXPECT_FALSE(PlayerOf(attackerPlayer_).KilledKillToWinUnit);
}

// 65530 + 10 is 65540, past the 16-bit maximum of 65535; wrapped around it would leave the player
// with 4.
TEST_F(UnitTest, GoldSaturatesInsteadOfWrapping) {
  PlayerOf(defenderPlayer_).Gold = 65530;
  const EntityHandle entity = CreateUnit(false);
  frame_.Signals().OnDeath(entity, EntityHandle::None);
  EXPECT_EQ(PlayerOf(defenderPlayer_).Gold, 65535);
}

TEST_F(UnitTest, ARespawningUnitSurvivesItsDeath) {
  auto settings = BaseSettings();
  // A delay above zero gives the unit a Respawn component, and death then starts that timer
  // instead of marking the unit for destruction.
  settings->RespawnDelay = FixedPoint::FromInt(3);
  const EntityHandle entity = CreateUnit(false, settings.get());
  frame_.Signals().OnDeath(entity, EntityHandle::None);
  ASSERT_TRUE(frame_.Entities().Exists(entity));
  EXPECT_EQ(UnitOf(entity).State, UnitState::Respawning);
  EXPECT_TRUE(frame_.Entities().Get<Respawn>(entity).IsRunning);
  EXPECT_TRUE(frame_.Entities().Get<TimeToLive>(entity).isDisabled) << "its time to live is stopped";
  // The reward is cleared by the first death, so dying again in this state would not pay a second
  // time.
  EXPECT_EQ(UnitOf(entity).GoldReward, 0);
  // Stands in for the timer running out; the unit goes back to Spawning, not straight to Idle.
  frame_.Signals().OnRespawnTimeCompleted(entity);
  EXPECT_EQ(UnitOf(entity).State, UnitState::Spawning);
}

// The state is set to Idle first, so a change to any other state would show. The unit carries the
// kill-to-win flag, yet a prevented death must not record it for the defender.
TEST_F(UnitTest, PreventDestroyKeepsTheUnitAndItsState) {
  const EntityHandle entity = CreateUnit(false);
  UnitOf(entity).State = UnitState::Idle;
  UnitOf(entity).PreventDestroy = true;
  lifecycle::OnDeath(frame_, entity);
  ASSERT_TRUE(frame_.Entities().Exists(entity));
  EXPECT_EQ(UnitOf(entity).State, UnitState::Idle);
  EXPECT_TRUE(UnitOf(entity).IsRunningBehaviourCancelable);
  EXPECT_FALSE(PlayerOf(defenderPlayer_).KilledKillToWinUnit);
}

// One row: the lives before, the penalty, the lives after, and whether the unit is noted as the
// last attacker. The penalty is signed and wider than the lives, so rows can go below zero or
// beyond what is left.
struct LivesCase {
  const char* why;
  std::uint16_t lives;
  std::int32_t penalty;
  std::uint16_t expected;
  bool attackerRecorded;
};

// In the wide row 300 - 257 leaves 43; the low byte of 257 is 1, which would leave 299. In the row
// with 2 lives and a penalty of 300, a plain unsigned subtraction would wrap instead of ending at
// 0.
TEST_F(UnitTest, PathCompletionCostsLivesWithinRange) {
  const LivesCase cases[] = {
      {"a penalty below the lives is taken whole", 20, 3, 17, true},
      {"a penalty equal to the lives empties them", 3, 3, 0, true},
      {"a penalty above the lives stops at zero", 2, 300, 0, true},
      {"a penalty past 8 bits is not cut to its low byte", 300, 257, 43, true},
      {"a negative penalty costs nothing", 5, -4, 5, true},
      {"with no lives left the attacker is not recorded", 0, 1, 0, false},
  };
  for (const LivesCase& c : cases) {
    SCOPED_TRACE(c.why);
    // All rows share one frame, so what the previous row left on the defender is reset before
    // each.
    PlayerOf(defenderPlayer_).Lives = c.lives;
    PlayerOf(defenderPlayer_).LastAttacker = EntityHandle::None;
    PlayerOf(defenderPlayer_).Gold = 0;
    const EntityHandle entity = CreateUnit(true);
    // Replaces the 3 that Initialize copied; the cost is taken from the unit, not from its
    // settings.
    UnitOf(entity).LivesPenalty = c.penalty;
    frame_.Entities().Add<WaveCreep>(entity);
    frame_.Signals().OnPathCompleted(entity);
    EXPECT_EQ(PlayerOf(defenderPlayer_).Lives, c.expected);
    EXPECT_EQ(PlayerOf(defenderPlayer_).LastAttacker == entity, c.attackerRecorded);
    EXPECT_EQ(PlayerOf(defenderPlayer_).Gold, 10) << "the reward goes to the defender";
    // Completion pays the reward and clears it, which is why the death raised further down adds
    // nothing.
    EXPECT_EQ(UnitOf(entity).GoldReward, 0);
    EXPECT_TRUE(UnitOf(entity).ImmuneToModifiers);
    // A unit that has arrived can be neither hurt nor modified while its Despawn is under way.
    EXPECT_TRUE(frame_.Entities().Get<Health>(entity).IsInvulnerable());
    EXPECT_TRUE(frame_.Entities().Has<Despawn>(entity));
    EXPECT_FALSE(frame_.Entities().Has<WaveCreep>(entity));
    frame_.Signals().OnDeath(entity, EntityHandle::None);
    EXPECT_EQ(PlayerOf(defenderPlayer_).Gold, 10) << "the despawn's death pays nothing more";
  }
}

TEST_F(UnitTest, WaveEndEndsOnlyFlaggedUnits) {
  auto flagged = BaseSettings();
  // Replaces the base flags rather than adding to them, so this unit is no longer a kill-to-win
  // unit.
  flagged->Flags = EUnitFlags::DestroyOnWaveEnd;
  const EntityHandle doomed = CreateUnit(false, flagged.get());
  const EntityHandle kept = CreateUnit(false);
  frame_.Signals().OnGameplayStateChanged(EGameplayState::WaveModifierSelection);
  // Gone at once, with no DestroyPending call, unlike a unit that dies.
  EXPECT_FALSE(frame_.Entities().Exists(doomed));
  EXPECT_TRUE(frame_.Entities().Exists(kept));
}

// Owner and Target each hold the player, so both have to change together. Swapping twice restores
// the attacker, and a unit without an owner stays without one.
TEST_F(UnitTest, ChangeAllianceSwapsTheTwoPlayers) {
  const EntityHandle entity = CreateUnit(false);
  frame_.Entities().Add<Target>(entity);
  targeting::ChangeAlliance(frame_, entity);
  EXPECT_EQ(frame_.Entities().Get<Owner>(entity).Player, Defender);
  EXPECT_EQ(frame_.Entities().Get<Target>(entity).OwnerPlayerRef, Defender);
  targeting::ChangeAlliance(frame_, entity);
  EXPECT_EQ(frame_.Entities().Get<Owner>(entity).Player, Attacker);
  frame_.Entities().Get<Owner>(entity).Player = PlayerIndex::None;
  targeting::ChangeAlliance(frame_, entity);
  EXPECT_EQ(frame_.Entities().Get<Owner>(entity).Player, PlayerIndex::None);
}

// The sound starts at the unit's own position, not yet played. Arrival stops it by marking it as
// played, as the base settings ask with StopSFXOnDestination.
TEST_F(UnitTest, DragWithTauntStartsTheSoundAndArrivalStopsIt) {
  const EntityHandle entity = CreateUnit(false);
  lifecycle::OnDragEnded(frame_, UnitOf(entity), entity, {});
  const SfxInfo& sfx = frame_.Entities().Get<SfxInfo>(entity);
  EXPECT_EQ(sfx.Prefix.ToString(), "roar");
  EXPECT_EQ(sfx.Postition.X, FixedPoint::FromInt(7));
  EXPECT_FALSE(sfx.wasPlayed);
  lifecycle::OnDestinationReached(frame_, UnitOf(entity), entity);
  EXPECT_TRUE(frame_.Entities().Get<SfxInfo>(entity).wasPlayed);
}

}  // namespace
}  // namespace sim
