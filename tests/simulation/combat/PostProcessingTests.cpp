// The post-processing steps of an ability's target list, each on small hand-made lists.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simulation/combat/PostProcessing.h"
#include "simulation/targeting/TargetMethods.h"
#include "tests/simulation/combat/PathsFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::ListPtr;

FixedVector3 V(FixedPoint x, FixedPoint y) { return {x, y, FixedPoint::Zero()}; }

// Each test builds a step and an incoming list, passes both through Run and compares plain
// vectors. The lists live on the fixture's frame heap and are reached through ListPtr handles that
// must be resolved before use.
class PostProcessingTest : public PathsCombatTest {
 protected:
  // The owner is Player0, so the Player1 creeps made in these tests count as enemies in a search
  // run for this caster.
  EntityHandle Caster(FixedVector3 position) {
    const EntityHandle caster = frame_.Entities().Create();
    frame_.Entities().AddOrGet<VeyTransform>(caster).Position = position;
    frame_.Entities().AddOrGet<Owner>(caster).Player = Player0;
    return caster;
  }

  ListPtr<TargetPosition> Incoming(const std::vector<TargetPosition>& entries) {
    const auto list = frame_.Heap().AllocateList<TargetPosition>(8);
    for (const TargetPosition& entry : entries) frame_.Heap().ResolveList(list).Add(entry);
    return list;
  }

  // Copies the resulting list into a vector, so a test can check size and order without resolving
  // heap handles itself. An empty list gives an empty vector.
  std::vector<TargetPosition> Run(TargetingPostProcessing& step, EntityHandle caster, ListPtr<TargetPosition> incoming) {
    const ListPtr<TargetPosition> out = PostProcessing::Run(frame_, step, caster, incoming);
    std::vector<TargetPosition> result;
    const auto view = frame_.Heap().ResolveList(out);
    for (std::int32_t i = 0; i < view.Count(); ++i) result.push_back(view.Get(i));
    return result;
  }

  // Builds a step that places `count` of the given offsets around the reference. The offset list
  // is allocated on the frame heap, so the step returned by value carries only a handle to it.
  TargetingPostProcessing SetPositions(EPlayAnimationPositionType reference, FixedPoint count,
                                       const std::vector<FixedVector3>& offsets) {
    TargetingPostProcessing step{};
    // The zeroing must come before SetPositions() selects the kind, since afterwards it would wipe
    // that choice. Fields not assigned below stay zero.
    std::memset(static_cast<void*>(&step), 0, sizeof step);
    TargetingPostProcessing_SetPositions& member = *step.SetPositions();
    member.ReferenceEntity = reference;
    member.PositionCount = count;
    member.Positions = frame_.Heap().AllocateList<FixedVector3>(8);
    for (const FixedVector3& offset : offsets) frame_.Heap().ResolveList(member.Positions).Add(offset);
    return step;
  }
};

// The count limits the offsets used per reference point, taken from the front of the list. With
// the caster at (4, 5) and a count of 2, offsets (1, 0) and (0, 1) give (5, 5) and (4, 6), and the
// third is dropped. A count of 3/2 gives the same two.
TEST_F(PostProcessingTest, SetPositionsPlacesOffsets) {
  const std::vector<FixedVector3> three = {V(Fx(1), Fx(0)), V(Fx(0), Fx(1)), V(Fx(-1), Fx(0))};
  struct Case {
    const char* Name;
    EPlayAnimationPositionType Reference;
    FixedPoint Count;
    FixedVector3 CasterAt;
    std::vector<FixedVector3> Offsets;
    std::vector<FixedVector3> Expected;
  };
  // The river case adds 2.9 to the caster's y of -3, which gives -0.1. That is too close to the
  // middle, so the expected point is moved back to -river, on the caster's side.
  const FixedPoint river = FixedPoint::FromRaw(19661);
  const Case cases[] = {
      {"around the caster, two of three", EPlayAnimationPositionType::Source, Fx(2), V(Fx(4), Fx(5)), three,
       {V(Fx(5), Fx(5)), V(Fx(4), Fx(6))}},
      {"a fractional count rounds up", EPlayAnimationPositionType::Source, Ratio(3, 2), V(Fx(4), Fx(5)), three,
       {V(Fx(5), Fx(5)), V(Fx(4), Fx(6))}},
      {"kept out of the river", EPlayAnimationPositionType::Source, Fx(1), V(Fx(0), Fx(-3)), {V(Fx(0), Ratio(29, 10))},
       {V(Fx(0), -river)}},
      {"around each target, grouped by target", EPlayAnimationPositionType::Target, Fx(2), V(Fx(0), Fx(-3)), three,
       {V(Fx(11), Fx(-2)), V(Fx(10), Fx(-1)), V(Fx(21), Fx(-2)), V(Fx(20), Fx(-1))}},
      {"count 0", EPlayAnimationPositionType::Source, Fx(0), V(Fx(4), Fx(5)), three, {}},
      {"children place nothing", EPlayAnimationPositionType::Children, Fx(2), V(Fx(4), Fx(5)), three, {}},
  };
  for (const Case& c : cases) {
    const EntityHandle caster = Caster(c.CasterAt);
    TargetingPostProcessing step = SetPositions(c.Reference, c.Count, c.Offsets);
    PostProcessing::Initialize(frame_, step, caster);
    // Every case gets the same two points, but only the Target case builds on them: two offsets at
    // each of two points make four results, both of (10, -2) before those of (20, -2).
    const auto incoming = Incoming({CreateTargetPosition(V(Fx(10), Fx(-2))), CreateTargetPosition(V(Fx(20), Fx(-2)))});
    const std::vector<TargetPosition> out = Run(step, caster, incoming);
    // This has to stop the test on a mismatch, because the loop below indexes Expected by the size
    // of the output.
    ASSERT_EQ(out.size(), c.Expected.size()) << c.Name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].LastKnownPosition, c.Expected[i]) << c.Name << " " << i;
      // The target is the caster even when the point was placed around an incoming target; only
      // LastKnownPosition tells where it lies.
      EXPECT_EQ(out[i].Target, caster) << c.Name << ": rides on the caster";
      EXPECT_EQ(out[i].Type, TargetPositionType::Entity) << c.Name;
    }
  }
}

TEST_F(PostProcessingTest, RemoveSameSquadKeepsOnePointPerSquadAndPlainPositions) {
  const EntityHandle squad = frame_.Entities().Create();
  Squad& record = frame_.Entities().AddOrGet<Squad>(squad);
  // The list must exist before the loop adds soldiers to it. The loop fetches the squad again each
  // time, so it does not rely on `record` staying valid while creeps are created.
  record.Entities = frame_.Heap().AllocateList<EntityHandle>(4);
  std::vector<TargetPosition> entries;
  for (std::int64_t i = 0; i < 3; ++i) {
    // The soldiers stand at x = 0, 3 and 6 with y = 6, so their centre is (3, 6), which is also
    // where the second one stands.
    const EntityHandle soldier = Creep(Player1, Fx(i * 3), Fx(6));
    frame_.Entities().Get<Unit>(soldier).Squad = squad;
    frame_.Heap().ResolveList(frame_.Entities().Get<Squad>(squad).Entities).Add(soldier);
    entries.push_back(CreateTargetPosition(frame_, soldier, EAttachPoint::Floor, FixedVector3{}));
  }
  // This creep is never given a squad, and its entry is dropped, unlike the plain position, which
  // has no entity at all.
  const EntityHandle loner = Creep(Player1, Fx(9), Fx(9));
  entries.push_back(CreateTargetPosition(frame_, loner, EAttachPoint::Floor, FixedVector3{}));
  entries.push_back(CreateTargetPosition(V(Fx(1), Fx(2))));
  const EntityHandle empty = frame_.Entities().Create();
  frame_.Entities().AddOrGet<Squad>(empty);
  const EntityHandle orphan = Creep(Player1, Fx(0), Fx(0));
  // The link goes one way: the creep names the squad, but the squad does not list the creep. The
  // entry still yields a point because the squad entity exists.
  frame_.Entities().Get<Unit>(orphan).Squad = empty;
  entries.push_back(CreateTargetPosition(frame_, orphan, EAttachPoint::Floor, FixedVector3{}));

  TargetingPostProcessing step{};
  // Calling the accessor is what selects the kind of step; its result is not needed, as no field
  // is set here.
  step.RemoveSameSquad();
  const std::vector<TargetPosition> out = Run(step, EntityHandle::None, Incoming(entries));
  ASSERT_EQ(out.size(), 3u) << "the squad once, the plain position, the empty squad; not the loner";
  EXPECT_EQ(out[0].LastKnownPosition, V(Fx(3), Fx(6))) << "the squad's centre";
  EXPECT_EQ(out[1].LastKnownPosition, V(Fx(1), Fx(2)));
  EXPECT_EQ(out[2].LastKnownPosition, V(Fx(0), Fx(0))) << "a squad without members centres at the origin";
}

TEST_F(PostProcessingTest, AdjustToNearPathSnapsToTheCentreLane) {
  Paths({0});  // centre lane along y = -5
  TargetingPostProcessing step{};
  // With Target as reference the incoming point (7, -3) is snapped, not the caster at x = 0. It
  // falls between the lane's nodes at x = 5 and x = 10 and lands at (7, -5).
  step.AdjustToNearPath()->ReferenceEntity = EPlayAnimationPositionType::Target;
  const std::vector<TargetPosition> out =
      Run(step, Caster(V(Fx(0), Fx(-1))), Incoming({CreateTargetPosition(V(Fx(7), Fx(-3)))}));
  ASSERT_EQ(out.size(), 1u);
  // The projection onto the lane truncates: within a few raw units of x = 7.
  EXPECT_NEAR(static_cast<double>(out[0].LastKnownPosition.X.Raw), static_cast<double>(Fx(7).Raw), 8);
  EXPECT_EQ(out[0].LastKnownPosition.Y, Fx(-5));
  EXPECT_EQ(out[0].Type, TargetPositionType::Position);
}

TEST_F(PostProcessingTest, AdjustToOutOfUnitRangeMovesOnlyCrowdedPoints) {
  // The only creep stands at (10, -5). The first case's point is 10 away, outside the search range
  // of 1; the second case's point is right on it, but with 0 attempts it may not be moved. Both
  // therefore expect their own point back.
  Creep(Player1, Fx(10), Fx(-5));
  struct Case {
    const char* Name;
    std::uint8_t Attempts;
    FixedVector3 Point;
  };
  const Case cases[] = {
      {"no units near: the entry itself", 3, V(Fx(0), Fx(-5))},
      {"no attempts: the crowded point itself", 0, V(Fx(10), Fx(-5))},
  };
  for (const Case& c : cases) {
    TargetingPostProcessing step{};
    std::memset(static_cast<void*>(&step), 0, sizeof step);
    TargetingPostProcessing_AdjustToOutOfUnitRange& member = *step.AdjustToOutOfUnitRange();
    member.ReferenceEntity = EPlayAnimationPositionType::Target;
    member.MaximumNumberOfAttempts = c.Attempts;
    member.TargetingParams.RangeType = ERangeType::FiniteRange;
    member.TargetingParams.Alliance = ETargetAlliance::Enemy;
    member.TargetingParams.Range = Fx(1);
    member.TargetingParams.MaxTargetCount = 1;
    const std::vector<TargetPosition> out =
        Run(step, Caster(V(Fx(0), Fx(-1))), Incoming({CreateTargetPosition(c.Point)}));
    ASSERT_EQ(out.size(), 1u) << c.Name;
    EXPECT_EQ(out[0].LastKnownPosition, c.Point) << c.Name;
  }
}

TEST_F(PostProcessingTest, AnUnknownTagPassesTheListThrough) {
  TargetingPostProcessing step{};
  // No accessor is called after the zeroing, so the step has no kind selected.
  std::memset(static_cast<void*>(&step), 0, sizeof step);
  const auto incoming = Incoming({CreateTargetPosition(V(Fx(1), Fx(1)))});
  // Comparing handles shows that the very same list comes back, not a copy with equal entries.
  EXPECT_EQ(PostProcessing::Run(frame_, step, EntityHandle::None, incoming).Handle, incoming.Handle);
}

}  // namespace
}  // namespace sim::testing
