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
#include "simulation/core/RuntimePlayer.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/lifecycle/Children.h"
#include "simulation/lifecycle/EntityPresence.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetSearch.h"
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

TEST_F(LayerHooksTest, ADisappearingEntityReadsABarracksSoldiersThroughItsHook) {
  auto& store = frame_.Entities();
  UnitHooks& hooks = InstalledUnitHooks();
  const auto disappear = [&](EntityHandle e) {
    return [this, e] {
      lifecycle::DisappearEntity(frame_, e, false);
      lifecycle::ReappearEntity(frame_, e);
    };
  };
  const EntityHandle barrack = With([&](EntityHandle e) { store.AddOrGet<TowerBarrack>(e); });
  ExpectLoudWhenUnset(hooks.BarrackSoldiers, "UnitHooks::BarrackSoldiers", disappear(barrack));
}

TEST_F(LayerHooksTest, AnEntityWithoutUpperComponentsNeedsNoHook) {
  UnitHooks& hooks = InstalledUnitHooks();
  Unset soldiers(hooks.BarrackSoldiers);
  const EntityHandle plain = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e); });
  EXPECT_NO_THROW(lifecycle::DisappearEntity(frame_, plain, false));
  EXPECT_NO_THROW(lifecycle::ReappearEntity(frame_, plain));
  EXPECT_FALSE(ModifierQueries::HasModifier(frame_, plain, Utf8String24::FromString("slow")));
  EGameplayState read = EGameplayState::Match;
  EXPECT_FALSE(TryGetGameplayState(frame_, read));
  EXPECT_EQ(read, EGameplayState::Match) << "left untouched without a Gameplay";
}

TEST_F(LayerHooksTest, ATowerSkillsChildrenAreReadThroughAHook) {
  auto& store = frame_.Entities();
  UnitHooks& hooks = InstalledUnitHooks();
  const EntityHandle tower = With([&](EntityHandle e) {
    store.AddOrGet<Unit>(e);
    store.AddOrGet<Tower>(e);
  });
  ExpectLoudWhenUnset(hooks.TowerSkillChildren, "UnitHooks::TowerSkillChildren",
                      [&] { lifecycle::OnTowerSkillPurchased(frame_, tower, 0); });
}

TEST_F(LayerHooksTest, WithoutTheLayerAbovesComponentsNoHookIsAsked) {
  const EntityHandle creep = With([&](EntityHandle e) { frame_.Entities().AddOrGet<Unit>(e); });
  EXPECT_NO_THROW(lifecycle::DisappearEntity(frame_, creep, false));
  EXPECT_EQ(definitions::GenericVisualEffect(frame_), lockstep::EntityPrototypeRef{});
}

}  // namespace
}  // namespace sim
