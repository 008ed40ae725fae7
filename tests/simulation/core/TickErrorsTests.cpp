#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Changes the frame (a draw, an entity with a heap list), then throws on the ticks it is told to:
// what it did before the throw stays, and both peers keep the same.
class HalfDoneSystem : public ListedSystem {
 public:
  HalfDoneSystem(std::string name, std::int32_t everyNthTick) : ListedSystem(std::move(name), lockstep::SystemKind::PerTick), every_(everyNthTick) {}
  void Update(Frame& f) override {
    const EntityHandle e = f.Entities().Create();
    f.Entities().AddOrGet<Health>(e).CurrentHealth = FixedPoint::FromInt(f.Globals().RngSession.NextInclusive(1, 9));
    f.Entities().Get<Health>(e).PendingDamages = f.Heap().AllocateList<HealthData>(2);
    if (f.Number() % every_ == 0) throw std::runtime_error("tick " + std::to_string(f.Number()));
    f.Entities().Get<Health>(e).MaxHealth = FixedPoint::FromInt(f.Number());
  }

 private:
  std::int32_t every_;
};

// Counts the ticks it ran: the proof that the systems after a failing one still run.
class CountingSystem : public ListedSystem {
 public:
  explicit CountingSystem(std::string name) : ListedSystem(std::move(name), lockstep::SystemKind::PerTick) {}
  void Update(Frame& f) override {
    (void)f.Globals().RngSession.NextU64();
    ++Runs;
  }
  int Runs = 0;
};

struct FailingMatch {
  CountingSystem* AfterRoot = nullptr;
  CountingSystem* AfterChild = nullptr;
  CountingSystem* Last = nullptr;
  std::unique_ptr<SimulationContext> Context;

  // Roots: a root that fails every 3rd tick, the gameplay group (a child that fails every 2nd
  // tick, then a counter), and a last counter.
  FailingMatch() {
    std::vector<SystemPtr> children;
    children.push_back(std::make_unique<HalfDoneSystem>("FailingChild", 2));
    auto afterChild = std::make_unique<CountingSystem>("AfterChild");
    AfterChild = afterChild.get();
    children.push_back(std::move(afterChild));
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<HalfDoneSystem>("FailingRoot", 3));
    auto afterRoot = std::make_unique<CountingSystem>("AfterRoot");
    AfterRoot = afterRoot.get();
    roots.push_back(std::move(afterRoot));
    roots.push_back(std::make_unique<VeyGameplaySystemGroup>(std::move(children)));
    auto last = std::make_unique<CountingSystem>("Last");
    Last = last.get();
    roots.push_back(std::move(last));
    RuntimeConfig config;
    config.Seed = 99;
    Context = std::make_unique<SimulationContext>(config, std::move(roots));
  }
};

// One rule at a root system and at a gameplay-group child: the failure is logged, the rest of the
// tick runs, and two peers (a straight run and one restored half-way) agree on every tick.
TEST(TickErrors, AFailingRootSystemAndGroupChildAreLoggedAndTheTickRunsOnAlikeOnBothPeers) {
  FailingMatch match;
  MatchSimulation game(*match.Context);
  auto frame = game.CreateFrame();
  std::vector<lockstep::PlayerTickInput> none(2);
  lockstep::LogCapture capture;
  std::vector<std::uint64_t> checksums;
  std::vector<std::uint8_t> snapshot;
  for (int tick = 1; tick <= 12; ++tick) {
    game.Step(*frame, none, true);
    checksums.push_back(frame->Checksum());
    if (tick == 5) snapshot = game.Snapshot(*frame);
  }
  EXPECT_EQ(match.AfterRoot->Runs, 12);
  EXPECT_EQ(match.AfterChild->Runs, 12);
  EXPECT_EQ(match.Last->Runs, 12);
  std::vector<std::string> lines;
  for (const auto& line : capture.Lines()) lines.push_back(line.Text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Gameplay system group: FailingChild failed: tick 2", "FailingRoot failed: tick 3",
                       "Gameplay system group: FailingChild failed: tick 4", "FailingRoot failed: tick 6",
                       "Gameplay system group: FailingChild failed: tick 6", "Gameplay system group: FailingChild failed: tick 8",
                       "FailingRoot failed: tick 9", "Gameplay system group: FailingChild failed: tick 10",
                       "FailingRoot failed: tick 12", "Gameplay system group: FailingChild failed: tick 12"}));
  // The half-done work stays: every tick left two more entities, failed or not.
  int entities = 0;
  frame->Entities().ForEach<Health>([&](EntityHandle, Health&) { ++entities; });
  EXPECT_EQ(entities, 24);

  FailingMatch other;
  MatchSimulation otherGame(*other.Context);
  auto peer = otherGame.CreateFrame();
  otherGame.Restore(*peer, snapshot);
  for (int tick = 6; tick <= 12; ++tick) {
    otherGame.Step(*peer, none, true);
    EXPECT_EQ(peer->Checksum(), checksums[static_cast<std::size_t>(tick - 1)]) << "tick " << tick;
  }
}

// Sets its player up by adding a component, a heap list and a draw, then throws while the player's
// name is "fail": the set-up is then undone as a whole.
class SetUpSystem : public ListedSystem, public ISignalOnPlayerDataSet {
 public:
  SetUpSystem() : ListedSystem("SetUpSystem", lockstep::SystemKind::SignalOnly) {}
  void OnPlayerDataSet(Frame& f, lockstep::PlayerIndex player) override {
    const EntityHandle e = rules::FindOrCreatePlayerEntity(f, player);
    auto& component = f.Entities().AddOrGet<Player>(e);
    component.PlayerRef = player;
    component.Init = true;
    component.Gold = static_cast<std::uint16_t>(f.Globals().RngSession.NextInclusive(1, 100));
    const EntityHandle hero = f.Entities().Create();
    f.Entities().AddOrGet<Health>(hero).PendingDamages = f.Heap().AllocateList<HealthData>(4);
    if (f.GetPlayerData(player.Index()).PlayerName.ToString() == "fail") throw std::runtime_error("broken deck");
  }
};

TEST(TickErrors, AFailedPlayerSetUpLeavesTheFrameAsBeforeAndTheNextDataSetsThePlayerUp) {
  std::vector<SystemPtr> roots;
  roots.push_back(std::make_unique<SetUpSystem>());
  SimulationContext context(RuntimeConfig{}, std::move(roots));
  MatchSimulation game(context);
  auto failed = game.CreateFrame();
  auto untouched = game.CreateFrame();

  RuntimePlayer data;
  data.PlayerName = Utf8String24::FromString("fail");
  data.CurrentArenaIndex = 4;
  const auto failing = RuntimePlayer::ToByteArray(data, 8192);
  std::vector<lockstep::PlayerTickInput> inputs(2);
  inputs[0].PlayerData = &failing;
  lockstep::LogCapture capture;
  game.Step(*failed, inputs, true);
  game.Step(*untouched, std::vector<lockstep::PlayerTickInput>(2), true);

  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "OnPlayerDataSet of player 0 failed: broken deck");
  EXPECT_EQ(rules::PlayerOf(*failed, lockstep::PlayerIndex::FromIndex(0)), nullptr) << "no half-built player";
  EXPECT_EQ(failed->GetPlayerData(0).GetCurrentArenaIndex(), 4) << "the data received is kept";
  untouched->GetPlayerData(0) = failed->GetPlayerData(0);
  EXPECT_EQ(failed->Checksum(), untouched->Checksum()) << "entities, heap and generator as before the raise";

  data.PlayerName = Utf8String24::FromString("ok");
  const auto good = RuntimePlayer::ToByteArray(data, 8192);
  inputs[0].PlayerData = &good;
  game.Step(*failed, inputs, true);
  const Player* player = rules::PlayerOf(*failed, lockstep::PlayerIndex::FromIndex(0));
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->Init);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace
}  // namespace sim
