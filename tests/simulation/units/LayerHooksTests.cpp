// The reads a lower layer makes of a higher layer's components go through hooks the higher layer
// installs. Each is asked only of an entity that has the component; a process that forgot the
// install must fail loudly there, never carry on as if the component held nothing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/Hooks.h"
#include "simulation/core/RuntimePlayer.h"
#include "simulation/combat/TowerHooks.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/UnitSystemSignalOnly.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/targeting/TargetingHooks.h"
#include "simulation/units/UnitHooks.h"

namespace sim {
namespace {

using lockstep::EntityHandle;

// Clears one installed hook for the scope of a test and puts it back after.
template <typename Hook>
class Unset {
 public:
  explicit Unset(Hook& slot) : slot_(slot), saved_(slot) { slot_ = nullptr; }
  ~Unset() { slot_ = saved_; }
  Unset(const Unset&) = delete;
  Unset& operator=(const Unset&) = delete;

 private:
  Hook& slot_;
  Hook saved_;
};

class LayerHooksTest : public ::testing::Test {
 protected:
  LayerHooksTest() : context_(RuntimeConfig{}, {}, 60), frame_(context_) {}

  EntityHandle With(const std::function<void(EntityHandle)>& add) {
    const EntityHandle entity = frame_.Entities().Create();
    add(entity);
    return entity;
  }

  // Runs `call` with the hook cleared: it must throw a logic_error naming the hook. With the hook
  // back, the same call must go through.
  template <typename Hook>
  void ExpectLoudWhenUnset(Hook& slot, const std::string& name, const std::function<void()>& call) {
    {
      Unset<Hook> unset(slot);
      try {
        call();
        ADD_FAILURE() << name << ": the call went through without its hook";
      } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
      }
    }
    EXPECT_NO_THROW(call()) << name << " installed";
  }

  SimulationContext context_;
  Frame frame_;
};

TEST_F(LayerHooksTest, ADisappearingEntityReadsEachUpperComponentThroughItsHook) {
  auto& store = frame_.Entities();
  UnitHooks& hooks = InstalledUnitHooks();
  const auto disappear = [&](EntityHandle e) {
    return [this, e] {
      EntityExtensions::DisappearEntity(frame_, e, false);
      EntityExtensions::ReappearEntity(frame_, e);
    };
  };
  const EntityHandle barrack = With([&](EntityHandle e) { store.AddOrGet<TowerBarrack>(e); });
  ExpectLoudWhenUnset(hooks.BarrackSoldiers, "UnitHooks::BarrackSoldiers", disappear(barrack));
  const EntityHandle storing = With([&](EntityHandle e) { store.AddOrGet<StoreProjectiles>(e); });
  ExpectLoudWhenUnset(hooks.StoredProjectiles, "UnitHooks::StoredProjectiles", disappear(storing));
  const EntityHandle modified = With([&](EntityHandle e) { store.AddOrGet<Modifiers>(e); });
  ExpectLoudWhenUnset(hooks.SetModifierEffectsEnabled, "UnitHooks::SetModifierEffectsEnabled", disappear(modified));
  const EntityHandle walker = With([&](EntityHandle e) { store.AddOrGet<Movement>(e); });
  ExpectLoudWhenUnset(hooks.WriteMovementEnabled, "UnitHooks::WriteMovementEnabled", disappear(walker));
  const EntityHandle targeted = With([&](EntityHandle e) { store.AddOrGet<Target>(e); });
  ExpectLoudWhenUnset(hooks.WriteTargetDisabled, "UnitHooks::WriteTargetDisabled", disappear(targeted));
}

TEST_F(LayerHooksTest, AnEntityWithoutUpperComponentsNeedsNoHook) {
  UnitHooks& hooks = InstalledUnitHooks();
  Unset soldiers(hooks.BarrackSoldiers);
  Unset stored(hooks.StoredProjectiles);
  Unset effects(hooks.SetModifierEffectsEnabled);
  Unset movement(hooks.WriteMovementEnabled);
  Unset target(hooks.WriteTargetDisabled);
  Unset modifiers(InstalledTargetingHooks().HasModifier24);
  Unset state(InstalledMatchStateHooks().GameplayState);
  const EntityHandle plain = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e); });
  EXPECT_NO_THROW(EntityExtensions::DisappearEntity(frame_, plain, false));
  EXPECT_NO_THROW(EntityExtensions::ReappearEntity(frame_, plain));
  EXPECT_FALSE(ModifierQueries::HasModifier(frame_, plain, Utf8String24::FromString("slow")));
  EGameplayState read = EGameplayState::Match;
  EXPECT_FALSE(TryGetGameplayState(frame_, read));
  EXPECT_EQ(read, EGameplayState::Match) << "left untouched without a Gameplay";
}

TEST_F(LayerHooksTest, ChildrenReadTowersAndVisualEffectsThroughHooks) {
  auto& store = frame_.Entities();
  UnitHooks& hooks = InstalledUnitHooks();
  const EntityHandle tower = With([&](EntityHandle e) {
    store.AddOrGet<Unit>(e);
    store.AddOrGet<Tower>(e);
  });
  ExpectLoudWhenUnset(hooks.TowerSkillChildren, "UnitHooks::TowerSkillChildren",
                      [&] { Children::OnTowerSkillPurchased(frame_, tower, 0); });

  const EntityHandle parent = With([&](EntityHandle e) { store.AddOrGet<Children>(e).Initialize(frame_); });
  const EntityHandle effect = With([&](EntityHandle e) { store.AddOrGet<VisualEffect>(e); });
  frame_.Heap().ResolveList(store.Get<Children>(parent).List).Add(effect);
  ExpectLoudWhenUnset(hooks.LoopedVisualEffectFadeOut, "UnitHooks::LoopedVisualEffectFadeOut",
                      [&] { store.Get<Children>(parent).OnParentDeath(frame_); });
}

TEST_F(LayerHooksTest, TargetingAndTheFrameReadTheLayersAboveThroughHooks) {
  auto& store = frame_.Entities();
  TargetingHooks& targeting = InstalledTargetingHooks();
  const EntityHandle modified = With([&](EntityHandle e) { store.AddOrGet<Modifiers>(e); });
  ExpectLoudWhenUnset(targeting.HasModifier24, "TargetingHooks::HasModifier24", [&] {
    EXPECT_FALSE(ModifierQueries::HasModifier(frame_, modified, Utf8String24::FromString("slow")));
  });
  ExpectLoudWhenUnset(targeting.HasModifier16, "TargetingHooks::HasModifier16", [&] {
    EXPECT_FALSE(ModifierQueries::HasModifier(frame_, modified, Utf8String16::FromString("slow")));
  });
  ExpectLoudWhenUnset(targeting.HasBuffImmunitiesType, "TargetingHooks::HasBuffImmunitiesType", [&] {
    EXPECT_FALSE(ModifierQueries::HasBuffImmunitiesType(frame_, modified, EBuff::STUN, EHealthAction::None));
  });

  // A search for one tower type asks each tower found for its type.
  const EntityHandle tower = With([&](EntityHandle e) {
    store.AddOrGet<Owner>(e).Player = lockstep::PlayerIndex::FromIndex(1);
    store.AddOrGet<Target>(e).OwnerPlayerRef = lockstep::PlayerIndex::FromIndex(1);
    store.AddOrGet<Health>(e).CurrentHealth = lockstep::FixedPoint::FromInt(10);
    store.AddOrGet<VeyTransform>(e);
    store.AddOrGet<Unit>(e).UnitType = EUnitType::Tower;
    store.AddOrGet<Tower>(e).TowerType = TowerType::Archer;
  });
  TargetingSettings settings{};
  settings.Alliance = ETargetAlliance::Enemy;
  settings.RangeType = ERangeType::AllScreen;
  settings.MaxTargetCount = 1;
  settings.UnitType = UnitTypeTarget::Tower;
  settings.TargetTowerType = TowerType::Archer;
  ExpectLoudWhenUnset(targeting.TowerTypeOf, "TargetingHooks::TowerTypeOf", [&] {
    TargetSearcher::SearchLists lists;
    TargetSearcher::FindTargets(frame_, {}, lockstep::PlayerIndex::FromIndex(0), settings, EntityHandle::None, false,
                                nullptr, EAbilityTargetType::Melee, lists);
    EXPECT_EQ(lists.Result, std::vector<EntityHandle>{tower});
  });

  const EntityHandle gameplay = With([&](EntityHandle e) { store.AddOrGet<Gameplay>(e).State = EGameplayState::MatchEnd; });
  static_cast<void>(gameplay);
  ExpectLoudWhenUnset(InstalledMatchStateHooks().GameplayState, "MatchStateHooks::GameplayState", [&] {
    EGameplayState state{};
    ASSERT_TRUE(TryGetGameplayState(frame_, state));
    EXPECT_EQ(state, EGameplayState::MatchEnd);
  });

  // A player's data arriving while a Player exists asks the rules whether it is set up yet.
  With([&](EntityHandle e) { store.AddOrGet<Player>(e).PlayerRef = lockstep::PlayerIndex::FromIndex(0); });
  const std::vector<std::uint8_t> data = RuntimePlayer::ToByteArray(RuntimePlayer{}, 8192);
  ExpectLoudWhenUnset(InstalledMatchStateHooks().IsPlayerSetUp, "MatchStateHooks::IsPlayerSetUp", [&] {
    const Frame::PlayerTick ticks[2] = {{{}, &data}, {}};
    frame_.Step(ticks, true);
  });
}

// Each style of call under the one rule: a read of a player, a match-state action, an asset read
// named by the configuration, a unit action on an upper component, a tower hook, a bot hook.
TEST_F(LayerHooksTest, EveryStyleOfCallThrowsNamingAnUnsetHookWhereTheLayerAboveTakesPart) {
  auto& store = frame_.Entities();
  MatchStateHooks& state = InstalledMatchStateHooks();
  UnitHooks& units = InstalledUnitHooks();
  const lockstep::PlayerIndex first = lockstep::PlayerIndex::FromIndex(0);
  const lockstep::PlayerIndex second = lockstep::PlayerIndex::FromIndex(1);
  for (const lockstep::PlayerIndex index : {first, second}) {
    With([&](EntityHandle e) {
      Player& player = store.AddOrGet<Player>(e);
      player.PlayerRef = index;
      player.Lives = 20;
    });
  }
  const EntityHandle creep = With([&](EntityHandle e) {
    store.AddOrGet<Owner>(e).Player = first;
    Unit& unit = store.AddOrGet<Unit>(e);
    unit.GoldReward = 3;
    unit.LivesPenalty = 2;
  });
  ExpectLoudWhenUnset(state.PayUnitGoldReward, "MatchStateHooks::PayUnitGoldReward", [&] {
    store.Get<Unit>(creep).GoldReward = 3;
    UnitSystemSignalOnly::TryGiveGoldReward(frame_, creep, store.Get<Unit>(creep));
  });
  EXPECT_EQ(rules::PlayerOf(frame_, second)->Gold, 3) << "paid once, to the player who did not own it";
  ExpectLoudWhenUnset(state.ApplyLivesPenalty, "MatchStateHooks::ApplyLivesPenalty",
                      [&] { UnitSystemSignalOnly::ApplyLivesPenalty(frame_, creep, second, 2); });
  EXPECT_EQ(rules::PlayerOf(frame_, second)->Lives, 18);
  EXPECT_EQ(rules::PlayerOf(frame_, second)->LastAttacker, creep);

  const EntityHandle livesAsLevel = With([&](EntityHandle e) {
    store.AddOrGet<Owner>(e).Player = second;
    store.AddOrGet<Health>(e).UsePlayerLivesAsLevel = true;
  });
  ConfigurationValue none;
  ExpectLoudWhenUnset(state.PlayerLives, "MatchStateHooks::PlayerLives",
                      [&] { store.Get<Health>(livesAsLevel).Configure(frame_, livesAsLevel, none, 1); });

  // The generic prototypes are asked only when the configuration names gameplay settings.
  EXPECT_EQ(definitions::GenericProjectile(frame_), lockstep::EntityPrototypeRef{}) << "no gameplay settings configured";
  RuntimeConfig configured;
  configured.GameplaySettings.Id = lockstep::AssetId{7};
  SimulationContext context(configured, {}, 60);
  Frame withSettings(context);
  ExpectLoudWhenUnset(state.ReadGameplayDefaults, "MatchStateHooks::ReadGameplayDefaults",
                      [&] { EXPECT_EQ(definitions::GenericProjectile(withSettings), lockstep::EntityPrototypeRef{}); });

  const EntityHandle walker = With([&](EntityHandle e) { store.AddOrGet<FollowPath>(e); });
  ExpectLoudWhenUnset(units.StopFollowingPath, "UnitHooks::StopFollowingPath",
                      [&] { store.AddOrGet<SpawnDelay>(walker).Initialize(frame_, walker, 2); });

  const EntityHandle tower = With([&](EntityHandle e) { store.AddOrGet<Tower>(e); });
  ExpectLoudWhenUnset(InstalledTowerHooks().IsTower, "TowerHooks::IsTower", [&] {
    EXPECT_TRUE(RequireTowerHooks().IsTower(frame_, tower));
  });
}

TEST_F(LayerHooksTest, WithoutTheLayerAbovesComponentsNoHookIsAsked) {
  MatchStateHooks& state = InstalledMatchStateHooks();
  Unset pay(state.PayUnitGoldReward);
  Unset lives(state.ApplyLivesPenalty);
  Unset defaults(state.ReadGameplayDefaults);
  Unset stop(InstalledUnitHooks().StopFollowingPath);
  const EntityHandle creep = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e).GoldReward = 3; });
  Unit& unit = frame_.Entities().Get<Unit>(creep);
  EXPECT_NO_THROW(UnitSystemSignalOnly::TryGiveGoldReward(frame_, creep, unit));
  EXPECT_EQ(unit.GoldReward, 0) << "the reward is spent even with nobody to pay";
  EXPECT_NO_THROW(UnitSystemSignalOnly::ApplyLivesPenalty(frame_, creep, lockstep::PlayerIndex::FromIndex(1), 2));
  EXPECT_NO_THROW(EntityExtensions::DisappearEntity(frame_, creep, false));
  EXPECT_EQ(definitions::GenericVisualEffect(frame_), lockstep::EntityPrototypeRef{});
}

}  // namespace
}  // namespace sim
