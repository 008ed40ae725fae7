/*
 * Tests the text dump and the comparison of simulation frames. A fixture builds one small frame;
 * the tests copy it, change the copy in one place and expect the first difference to name that
 * place, down to the field and list element. A frame copy carries its own heap, so changing a list
 * through the copy leaves the fixture's list as it was. The same state also goes through snapshot
 * bytes and back, and the last test prints components and single values without a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "simulation/FrameDebugText.h"
#include "simulation/core/ComponentRegistration.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedDebugText.h"
#include "simulation/core/MatchSimulation.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Two units, one with a damage queue on the frame heap, a player, and the globals: enough state
// for each kind of difference.
class FrameDifferences : public ::testing::Test {
 protected:
  // Both entities are created before they get components, so they take the handles 0:1 and 1:1
  // that the expected texts spell out; the next entity a test creates is 2:1.
  FrameDifferences() : context_(RuntimeConfig{}, {}), base_(context_) {
    auto& store = base_.Entities();
    first_ = store.Create();
    second_ = store.Create();
    Health& health = store.AddOrGet<Health>(first_);
    health.CurrentHealth = FixedPoint::FromInt(100);
    health.MaxHealth = FixedPoint::FromInt(100);
    // The component holds a handle to the list, not its elements, so the list has to be resolved
    // through the same frame's heap before it can be filled. The 4 is not the length: after the
    // two Adds the list reads as 2 elements.
    health.PendingDamages = base_.Heap().AllocateList<HealthData>(4);
    auto queue = base_.Heap().ResolveList(health.PendingDamages);
    HealthData damage{};
    damage.Value = FixedPoint::FromInt(7);
    damage.Source = second_;
    queue.Add(damage);
    damage.Value = FixedPoint::FromInt(9);
    queue.Add(damage);
    store.AddOrGet<Owner>(first_).Player = lockstep::PlayerIndex::FromIndex(0);
    store.AddOrGet<Owner>(second_).Player = lockstep::PlayerIndex::FromIndex(1);
  }

  // Has to stand before base_: members are initialised in declaration order, and the constructor
  // builds base_ from context_.
  SimulationContext context_;
  Frame base_;
  EntityHandle first_;
  EntityHandle second_;
};

TEST_F(FrameDifferences, EqualFramesHaveNoDifferenceAndTheirTextNamesEveryField) {
  // The texts below name the entities by these handles.
  ASSERT_EQ(first_, (EntityHandle{0, 1}));
  ASSERT_EQ(second_, (EntityHandle{1, 1}));
  Frame copy(base_);
  EXPECT_FALSE(FirstFrameDifference(base_, copy).has_value());
  const std::string text = FrameText(base_);
  EXPECT_NE(text.find("entity 0:1  Health.CurrentHealth = 100 (raw "), std::string::npos) << text;
  EXPECT_NE(text.find("entity 0:1  Health.PendingDamages = list "), std::string::npos);
  EXPECT_NE(text.find("entity 0:1  Health.PendingDamages[1].Value = 9 (raw "), std::string::npos);
  EXPECT_NE(text.find("entity 0:1  Health.PendingDamages[0].Source = 1:1"), std::string::npos);
  EXPECT_NE(text.find("entity 1:1  Owner.Player = player 1"), std::string::npos);
  EXPECT_NE(text.find("globals  FrameGlobals.DeltaTime = "), std::string::npos);
  EXPECT_NE(text.find("player 1 data  RuntimePlayer.BoosterLevel = 0"), std::string::npos);
}

TEST_F(FrameDifferences, EachDeliberateDivergenceIsNamedExactly) {
  struct Case {
    const char* Name;
    std::function<void(Frame&, EntityHandle first, EntityHandle second)> Diverge;
    // Null where the report quotes list text that the case does not spell out; the loop then
    // checks it in pieces.
    const char* Report;
  };
  const std::vector<Case> cases = {
      {"a component field",
       [](Frame& frame, EntityHandle first, EntityHandle) {
         // Raw values are the number times 65536: 100 gives 6553600 and 90 gives 5898240.
         frame.Entities().Get<Health>(first).CurrentHealth = FixedPoint::FromInt(90);
       },
       "entity 0:1, component Health, field CurrentHealth: 100 (raw 6553600) in a, 90 (raw 5898240) in b"},
      {"a heap list element",
       [](Frame& frame, EntityHandle first, EntityHandle) {
         auto queue = frame.Heap().ResolveList(frame.Entities().Get<Health>(first).PendingDamages);
         HealthData damage = queue.Get(1);
         damage.Value = FixedPoint::FromInt(10);
         queue.Set(1, damage);
       },
       "entity 0:1, component Health, field PendingDamages[1].Value: 9 (raw 589824) in a, 10 (raw 655360) in b"},
      {"a heap list's length",
       [](Frame& frame, EntityHandle first, EntityHandle) {
         // Dropping element 0 moves the 9 into its place, so both the length and element 0 now
         // differ. The report is expected to stop at the list itself, 2 elements against 1, and
         // not to name an element.
         frame.Heap().ResolveList(frame.Entities().Get<Health>(first).PendingDamages).RemoveAt(0);
       },
       nullptr},
      {"the globals",
       [](Frame& frame, EntityHandle, EntityHandle) { frame.Globals().BotTimerData.ElapsedTicks = 3; },
       "globals, component FrameGlobals, field BotTimerData.ElapsedTicks: 0 in a, 3 in b"},
      {"a component on one side only",
       [](Frame& frame, EntityHandle, EntityHandle second) { frame.Entities().AddOrGet<Health>(second); },
       "entity 1:1, component Health: absent in a, present in b"},
      {"a component after the entity's others on one side only",
       [](Frame& frame, EntityHandle, EntityHandle second) { frame.Entities().AddOrGet<Player>(second); },
       "entity 1:1, component Player: absent in a, present in b"},
      {"an entity on one side only",
       [](Frame& frame, EntityHandle, EntityHandle) {
         frame.Entities().AddOrGet<Owner>(frame.Entities().Create());
       },
       "entity 2:1: no such entity in a, an entity holding Owner in b"},
      {"the player data",
       [](Frame& frame, EntityHandle, EntityHandle) { frame.GetPlayerData(1).BoosterLevel = 2; },
       "player 1 data, component RuntimePlayer, field BoosterLevel: 0 in a, 2 in b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new copy for each case keeps the changes from adding up, and base_ stays side a
    // throughout.
    Frame changed(base_);
    c.Diverge(changed, first_, second_);
    const auto difference = FirstFrameDifference(base_, changed);
    ASSERT_TRUE(difference.has_value());
    if (c.Report != nullptr) {
      EXPECT_EQ(difference->Describe("a", "b"), c.Report);
    } else {
      // Scope, First and Second come from the result itself, so this comparison checks the wording
      // around them; the two checks below it pin the element counts.
      EXPECT_EQ(difference->Describe("a", "b"),
                difference->Scope + ", component Health, field PendingDamages: " + difference->First + " in a, " +
                    difference->Second + " in b");
      EXPECT_NE(difference->First.find("2 elements"), std::string::npos) << difference->First;
      EXPECT_NE(difference->Second.find("1 elements"), std::string::npos) << difference->Second;
    }
  }
}

TEST_F(FrameDifferences, ARestoredSnapshotReadsLikeTheFrameAndTheBytesLocateADifference) {
  MatchSimulation simulation(context_);
  const auto snapshot = simulation.Snapshot(base_);
  Frame restored(context_);
  simulation.Restore(restored, snapshot);
  EXPECT_EQ(FrameText(restored), FrameText(base_));
  EXPECT_FALSE(FirstDifferentByte(snapshot, snapshot).has_value());

  Frame changed(base_);
  changed.Globals().BotTimerData.ElapsedTicks = 3;
  const auto other = simulation.Snapshot(changed);
  const auto at = FirstDifferentByte(snapshot, other);
  ASSERT_TRUE(at.has_value());
  EXPECT_LT(*at, snapshot.size());
  // Against its own 10-byte prefix no shared byte differs, so the answer is the length of the
  // shorter side, 10. The snapshot must be at least that long for first(10) to be valid.
  EXPECT_EQ(FirstDifferentByte(snapshot, std::span(snapshot).first(10)), std::optional<std::size_t>(10));
}

TEST(RecordDebugText, EveryComponentKindWritesItsFieldsAndValuesReadByName) {
  const auto& registry = GameComponents();
  for (std::int32_t typeId = 0; typeId < registry.Count(); ++typeId) {
    // A zeroed buffer of the kind's size, with 16 bytes to spare, takes the place of a component,
    // so the loop needs no frame and covers newly registered kinds by itself.
    std::vector<std::uint8_t> zeroed(static_cast<std::size_t>(registry.Kind(typeId).Size) + 16, 0);
    lockstep::DebugTextWriter writer;
    EXPECT_TRUE(DebugComponent(typeId, zeroed.data(), writer)) << registry.Kind(typeId).Name;
    EXPECT_FALSE(writer.Lines().empty()) << registry.Kind(typeId).Name;
  }
  lockstep::DebugTextWriter none;
  // Ids run from 0 to Count() - 1, so Count() itself must be refused, and before the data is read,
  // since the pointer is null.
  EXPECT_FALSE(DebugComponent(registry.Count(), nullptr, none));

  struct Case {
    std::string Text;
    std::string Expected;
  };
  // Flags print the names of known bits, then the rest as a number, then the whole value in hex:
  // 8|1 has a name for 1 but none for 8, giving KillToWin|8 (0x9). A plain enumeration value
  // without a name falls back to its number, as 77 does.
  const Case cases[] = {
      {DebugValue(EUnitFlags::KillToWin | EUnitFlags::DestroyOnWaveEnd), "KillToWin|DestroyOnWaveEnd (0x5)"},
      {DebugValue(static_cast<EUnitFlags>(8 | 1)), "KillToWin|8 (0x9)"},
      {DebugValue(static_cast<EUnitFlags>(0)), "none (0x0)"},
      {DebugValue(EGameplayState::Warmup), "Warmup"},
      {DebugValue(static_cast<EGameplayState>(77)), "77 (no member)"},
      {lockstep::DebugValue(lockstep::EntityHandle{}), "none"},
      {lockstep::DebugValue(lockstep::PlayerIndex::FromIndex(1)), "player 1"},
      {lockstep::DebugValue(std::uint8_t{200}), "200"},
      {DebugValue(Utf8String16::FromString("Ann")), "\"Ann\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Text, c.Expected);
}

}  // namespace
}  // namespace sim
