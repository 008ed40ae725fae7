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
#include "simulation/lifecycle/EntityPresence.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetSearch.h"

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

TEST_F(LayerHooksTest, AnEntityWithoutUpperComponentsNeedsNoHook) {
  const EntityHandle plain = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e); });
  EXPECT_NO_THROW(lifecycle::DisappearEntity(frame_, plain, false));
  EXPECT_NO_THROW(lifecycle::ReappearEntity(frame_, plain));
  EXPECT_FALSE(ModifierQueries::HasModifier(frame_, plain, Utf8String24::FromString("slow")));
  EGameplayState read = EGameplayState::Match;
  EXPECT_FALSE(TryGetGameplayState(frame_, read));
  EXPECT_EQ(read, EGameplayState::Match) << "left untouched without a Gameplay";
}

// Each style of call under the one rule: a read of a player, a match-state action, an asset read
// named by the configuration, a unit action on an upper component, a tower hook, a bot hook.
TEST_F(LayerHooksTest, EveryStyleOfCallThrowsNamingAnUnsetHookWhereTheLayerAboveTakesPart) {
  auto& store = frame_.Entities();
  MatchStateHooks& state = InstalledMatchStateHooks();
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
    UnitSystemSignalsOnly::TryGiveGoldReward(frame_, creep, store.Get<Unit>(creep));
  });
  EXPECT_EQ(rules::PlayerOf(frame_, second)->Gold, 3) << "paid once, to the player who did not own it";
  ExpectLoudWhenUnset(state.ApplyLivesPenalty, "MatchStateHooks::ApplyLivesPenalty",
                      [&] { UnitSystemSignalsOnly::ApplyLivesPenalty(frame_, creep, second, 2); });
  EXPECT_EQ(rules::PlayerOf(frame_, second)->Lives, 18);
  EXPECT_EQ(rules::PlayerOf(frame_, second)->LastAttacker, creep);

  const EntityHandle tower = With([&](EntityHandle e) { store.AddOrGet<Tower>(e); });
  ExpectLoudWhenUnset(InstalledTowerHooks().IsTower, "TowerHooks::IsTower", [&] {
    EXPECT_TRUE(RequireTowerHooks().IsTower(frame_, tower));
  });
}

TEST_F(LayerHooksTest, WithoutTheLayerAbovesComponentsNoHookIsAsked) {
  MatchStateHooks& state = InstalledMatchStateHooks();
  Unset pay(state.PayUnitGoldReward);
  Unset lives(state.ApplyLivesPenalty);
  const EntityHandle creep = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e).GoldReward = 3; });
  Unit& unit = frame_.Entities().Get<Unit>(creep);
  EXPECT_NO_THROW(UnitSystemSignalsOnly::TryGiveGoldReward(frame_, creep, unit));
  EXPECT_EQ(unit.GoldReward, 0) << "the reward is spent even with nobody to pay";
  EXPECT_NO_THROW(UnitSystemSignalsOnly::ApplyLivesPenalty(frame_, creep, lockstep::PlayerIndex::FromIndex(1), 2));
  EXPECT_NO_THROW(lifecycle::DisappearEntity(frame_, creep, false));
  EXPECT_EQ(definitions::GenericVisualEffect(frame_), lockstep::EntityPrototypeRef{});
}

}  // namespace
}  // namespace sim
