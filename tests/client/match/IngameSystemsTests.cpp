#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/match/Entities.h"
#include "client/match/IngameSystems.h"
#include "simulation/core/Frame.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Ingame::DailyMissionsSystem;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Writes "name:Hook" to a shared log; one may throw on update.
class LoggingSystem : public engine::Component, public client::IIngameSystem {
 public:
  std::vector<std::string>* log = nullptr;
  bool throwOnUpdate = false;
  void OnInitialize() override { log->push_back(Owner()->Name() + ":Initialize"); }
  void OnDeinitialize() override { log->push_back(Owner()->Name() + ":Deinitialize"); }
  void OnUpdate(float deltaTime) override {
    log->push_back(Owner()->Name() + ":Update " + std::to_string(static_cast<int>(deltaTime * 1000 + 0.5f)));
    if (throwOnUpdate) throw std::runtime_error("system failed");
  }
};

class EmptyScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

class IngameSystemsTest : public enginetest::EngineFixture {
 protected:
  LoggingSystem* AddSystem(engine::SceneObject& parent, const std::string& name) {
    auto* system = parent.CreateChild(name)->AddComponent<LoggingSystem>();
    system->log = &log_;
    return system;
  }
  // The host's component goes on last: it collects when it wakes.
  client::IngameSystems* Host(engine::SceneObject& object) { return object.AddComponent<client::IngameSystems>(); }

  std::vector<std::string> log_;
  client::SceneContext context_;
};

// Only a direct child's system is hosted, in child order; a plain child, a grandchild's system and
// the host's own object are passed over, and each pass reads the frame's delta time once.
TEST_F(IngameSystemsTest, HostsTheSystemsOfItsDirectChildrenInChildOrder) {
  engine::SceneObject* object = engine.CreateObject("IngameSystems");
  auto* own = object->AddComponent<LoggingSystem>();
  own->log = &log_;
  AddSystem(*object, "B");
  engine::SceneObject* plain = object->CreateChild("Plain");
  AddSystem(*plain, "Grandchild");
  AddSystem(*object, "A");
  client::IngameSystems* host = Host(*object);
  ASSERT_EQ(host->_systems.size(), 2u);

  host->Initialize(*engine.CreateObject("Scene")->AddComponent<EmptyScene>());
  Step(0.02);
  host->OnUpdate(context_);
  host->Deinitialize();
  EXPECT_EQ(log_, (std::vector<std::string>{"B:Initialize", "A:Initialize", "B:Update 20", "A:Update 20", "B:Deinitialize", "A:Deinitialize"}));

  // A host without children hosts nothing.
  client::IngameSystems* empty = Host(*engine.CreateObject("Empty"));
  EXPECT_TRUE(empty->_systems.empty());
  empty->OnUpdate(context_);
}

TEST_F(IngameSystemsTest, AThrowingSystemEndsThePassAndTheErrorReachesTheCaller) {
  engine::SceneObject* object = engine.CreateObject("IngameSystems");
  AddSystem(*object, "A")->throwOnUpdate = true;
  AddSystem(*object, "B");
  client::IngameSystems* host = Host(*object);
  Step(0.02);
  EXPECT_THROW(host->OnUpdate(context_), std::runtime_error);
  EXPECT_EQ(log_, std::vector<std::string>{"A:Update 20"});
}

struct MissionsCase {
  const char* why;
  bool frame;
  bool validEntity;
  bool component;
};

// Without a frame, for an invalid player entity or one without the component, the report holds
// zeros and no creeps record; otherwise every counter is copied, damage as its integer part.
TEST_F(IngameSystemsTest, TheMissionCountersAreTheLocalPlayersWithDamageTruncatedAndCreepsOnlyWhenRead) {
  sim::SimulationContext context(sim::RuntimeConfig{}, {});
  sim::Frame frame(context);
  const EntityHandle withMissions = frame.Entities().Create();
  const EntityHandle without = frame.Entities().Create();
  auto& missions = frame.Entities().AddOrGet<sim::DailyMissions>(withMissions);
  missions.Towers.BuildCount = 7;
  missions.Towers.UpgradeCount = 3;
  missions.Towers.SkillCount = 2;
  missions.Spells.CastCount = 5;
  missions.Spells.UnitSpawnedCount = 11;
  missions.Spells.DamageDealt = FixedPoint::FromRaw((std::int64_t{88} << 16) + 0xFFFF);  // 88.99998
  missions.Hero.DamageDealt = FixedPoint::FromFloat(1234.99f);

  const MissionsCase cases[] = {
      {"no frame", false, true, true},
      {"no local player entity yet", true, false, true},
      {"no DailyMissions on the player", true, true, false},
      {"counters read", true, true, true},
  };
  for (const MissionsCase& c : cases) {
    SCOPED_TRACE(c.why);
    const EntityHandle player = !c.validEntity ? EntityHandle::None : c.component ? withMissions : without;
    const backend::EndMatchMissionsData data = DailyMissionsSystem::MissionsOf(c.frame ? &frame : nullptr, player);
    const bool read = c.frame && c.validEntity && c.component;
    EXPECT_EQ(data.towers.buildCount, read ? 7u : 0u);
    EXPECT_EQ(data.towers.upgradeCount, read ? 3u : 0u);
    EXPECT_EQ(data.towers.skillCount, read ? 2u : 0u);
    EXPECT_EQ(data.spells.castCount, read ? 5u : 0u);
    EXPECT_EQ(data.spells.unitSpawnedCount, read ? 11u : 0u);
    EXPECT_EQ(data.spells.damageDealt, read ? 88u : 0u);
    EXPECT_EQ(data.hero.damageDealt, read ? 1234u : 0u);
    ASSERT_EQ(data.creeps.has_value(), read);
    if (read) {
      EXPECT_EQ(data.creeps->deathCount, 0u) << "no creep died, the record is there";
    }
  }
  // The end report hands the verified frame; the local player's entity picks the record.
  client::Entities::LocalPlayerEntity = withMissions;
  const auto verified = engine.CreateObject("Missions")->AddComponent<DailyMissionsSystem>()->GetDailyMissionsData(frame);
  client::Entities::LocalPlayerEntity = EntityHandle::None;
  EXPECT_EQ(verified.towers.buildCount, 7u);
}

// The system reads the default runner's predicted frame: without one, the zero record.
TEST_F(IngameSystemsTest, WithoutAMatchTheSystemReportsZeros) {
  client::Entities::LocalPlayerEntity = EntityHandle{1, 1};
  const auto data = engine.CreateObject("Missions")->AddComponent<DailyMissionsSystem>()->GetDailyMissionsData();
  client::Entities::LocalPlayerEntity = EntityHandle::None;
  EXPECT_EQ(data.towers.buildCount, 0u);
  EXPECT_FALSE(data.creeps.has_value());
}

}  // namespace
