/*
 * Checks how AttachPoints are filled from animation data and how two systems use them. The first
 * tests call Set on a bare component and read it back through Get, GetOffset and GetSortingOrder.
 * The fixture then runs the sorting-order and attach-point systems over entities in a frame.
 * Because sorting comes first, a Floor written in one tick reaches the animator's SortingOrder in
 * the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/AttachPointsSystem.h"
#include "simulation/units/SortingOrderSystem.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

FixedVector3 Vec(FixedPoint x, FixedPoint y, FixedPoint z = FixedPoint::Zero()) { return {x, y, z}; }
FixedPoint Fx(std::int64_t numerator, std::int64_t denominator = 1) {
  return FixedPoint::FromRatio(numerator, denominator);
}
constexpr FixedVector3 FacingRight{FixedPoint::OneValue(), {}, {}};
constexpr FixedVector3 FacingLeft{-FixedPoint::OneValue(), {}, {}};

struct SetCase {
  const char* why;
  std::vector<AttachPoint> points;
  // The sign of x alone decides the mirroring, so (-0.01, 1) turns an authored x of 2 into -2 just
  // as a full left does.
  FixedVector3 facing;
  EAttachPoint type;
  FixedVector3 stored;
};

// Set replaces the whole component. The health bar (1, 2, 3) is stored as (1, -0.01, 2.01): raw
// 655 is about 0.01, taken from y and added to z, so the two still sum to the authored y of 2.
TEST(AttachPoints, SettingFromAnimationData) {
  const FixedVector3 attack = Vec(Fx(2), Fx(1), Fx(1, 2));
  const SetCase cases[] = {
      {"a later point of the same type wins",
       {{EAttachPoint::Head, Vec(Fx(1), Fx(2))}, {EAttachPoint::Head, Vec(Fx(3), Fx(4))}}, FacingRight,
       EAttachPoint::Head, Vec(Fx(3), Fx(4))},
      {"facing left mirrors only x", {{EAttachPoint::Attack, attack}}, FacingLeft, EAttachPoint::Attack,
       Vec(Fx(-2), Fx(1), Fx(1, 2))},
      {"a rotating facing mirrors by the sign of x", {{EAttachPoint::Attack, attack}}, Vec(Fx(-1, 100), Fx(1)),
       EAttachPoint::Attack, Vec(Fx(-2), Fx(1), Fx(1, 2))},
      {"the health bar moves y into the height and drops z",
       {{EAttachPoint::HealthBar, Vec(Fx(1), Fx(2), Fx(3))}}, FacingRight, EAttachPoint::HealthBar,
       Vec(Fx(1), FixedPoint::FromRaw(-655), Fx(2) + FixedPoint::FromRaw(655))},
      {"points the frame does not name are cleared", {{EAttachPoint::Feet, attack}}, FacingRight, EAttachPoint::Head,
       FixedVector3::Zero()},
      {"touch bounds have no slot", {{EAttachPoint::TouchBounds, attack}}, FacingRight, EAttachPoint::TouchBounds,
       FixedVector3::Zero()},
      {"an unknown type is ignored", {{static_cast<EAttachPoint>(14), attack}}, FacingRight,
       static_cast<EAttachPoint>(14), FixedVector3::Zero()},
  };
  for (const auto& c : cases) {
    AttachPoints points{};
    // Preset so that a point the data does not name shows whether Set really clears it.
    points.Head = Vec(Fx(9), Fx(9));
    points.Set(&c.points, c.facing);
    EXPECT_EQ(points.Get(c.type), c.stored) << c.why;
  }
}

// GetOffset folds y into the height: attack (2, 1, 0.5) facing left gives (-2, 0, 1 + 0.5). For
// the health bar the small shares cancel, -0.01 + 3.01 = 3.
TEST(AttachPoints, OffsetsAndSortingOrderReadThePictureSpace) {
  AttachPoints points{};
  const std::vector<AttachPoint> authored = {{EAttachPoint::Attack, Vec(Fx(2), Fx(1), Fx(1, 2))},
                                             {EAttachPoint::HealthBar, Vec(Fx(1), Fx(3), Fx(5))},
                                             {EAttachPoint::Floor, Vec(Fx(0), Fx(-1, 4))}};
  points.Set(&authored, FacingLeft);
  EXPECT_EQ(points.GetOffset(EAttachPoint::Attack), Vec(Fx(-2), Fx(0), Fx(3, 2)));
  EXPECT_EQ(points.GetOffset(EAttachPoint::HealthBar), Vec(Fx(-1), Fx(0), Fx(3)))
      << "the health bar's offset is the authored (x, 0, y)";
  EXPECT_EQ(points.GetSortingOrder(EAttachPoint::Floor), Fx(-1, 4));

  points.Set(&authored);
  EXPECT_EQ(points.Attack.X, Fx(2)) << "the one-argument form does not mirror";
  points.Set(nullptr, FacingRight);
  EXPECT_EQ(points.Attack, FixedVector3::Zero()) << "a missing array leaves every point zero";
}

// Animated entities with attach points, run through the attach-point and sorting-order systems.
class AttachPointsSystemTest : public ::testing::Test {
 protected:
  static constexpr AssetId AnimationsId{100};

  AttachPointsSystemTest() {
    auto settings = std::make_unique<AnimationSettings>();
    settings->Id = AnimationsId;
    Animation idle;
    idle.Id = 1;
    idle.animationName = ANIMATION_NAME_ENUM::IDLE1;
    idle.Duration = Fx(1);
    idle.AttachPoints = {{EAttachPoint::Floor, Vec(Fx(1), Fx(-1, 2))}, {EAttachPoint::Head, Vec(Fx(1), Fx(2))}};
    settings->animations.push_back(idle);
    // Has no attach points, so playing it shows that the points of the previous animation are
    // cleared and not kept.
    Animation bare;
    bare.Id = 2;
    bare.animationName = ANIMATION_NAME_ENUM::WALK1;
    bare.Duration = Fx(1);
    settings->animations.push_back(bare);
    assets_.Add(std::move(settings));

    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<SortingOrderSystem>());
    roots.push_back(std::make_unique<AttachPointsSystem>());
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);
  }

  // Initialize must come before the idle is played, since it supplies the settings in which the
  // name is looked up. Either component can be left out to test that a system passes the entity
  // by.
  EntityHandle Entity(bool animated, bool withPoints = true) {
    const EntityHandle entity = frame_->Entities().Create();
    if (withPoints) frame_->Entities().Add<AttachPoints>(entity);
    if (animated) {
      auto& animator = frame_->Entities().AddOrGet<Animator>(entity);
      animator.Initialize(*frame_, entity, *assets_.Get<AnimationSettings>(AnimationsId));
      animator.PlayIdleLooped(*frame_, 0);
    }
    return entity;
  }

  // The two systems in their list order: sorting order first.
  void Tick() {
    for (const auto& system : context_->Systems().Roots()) system->Update(*frame_);
  }

  // Members are destroyed in reverse order: the frame, then the context it was built from, then
  // the database whose address the context was given.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

// SortingOrder goes from 7 to 0 to -0.5. In the first tick Floor is still zero and overwrites the
// 7; that tick then stores the idle's Floor, and the second tick reads its y of -0.5.
TEST_F(AttachPointsSystemTest, AnimatedEntitiesTakeTheirPointsFromTheAnimationAndSortByTheLastFloor) {
  const EntityHandle entity = Entity(true);
  auto& animator = frame_->Entities().Get<Animator>(entity);
  animator.Direction = FacingLeft;
  animator.SortingOrder = Fx(7);
  Tick();
  // A reference into the store, so the results of later ticks show through it.
  const auto& points = frame_->Entities().Get<AttachPoints>(entity);
  EXPECT_EQ(points.Head, Vec(Fx(-1), Fx(2))) << "mirrored by the animator's facing";
  EXPECT_EQ(animator.SortingOrder, Fx(0)) << "the sorting order runs first and reads the previous tick's Floor";
  Tick();
  EXPECT_EQ(animator.SortingOrder, Fx(-1, 2));

  animator.PlayAnimation(*frame_, ANIMATION_NAME_ENUM::WALK1, 0);
  Tick();
  EXPECT_EQ(points.Head, FixedVector3::Zero()) << "an animation without points clears every point";
  EXPECT_EQ(points.Floor, FixedVector3::Zero());
}

// One entity lacks an Animator and the other lacks AttachPoints, and the values preset on them
// must survive a tick.
TEST_F(AttachPointsSystemTest, EntitiesWithoutAnAnimatorKeepTheirPoints) {
  const EntityHandle still = Entity(false);
  frame_->Entities().Get<AttachPoints>(still).Attack = Vec(Fx(3), Fx(4));
  const EntityHandle pointless = Entity(true, false);
  frame_->Entities().Get<Animator>(pointless).SortingOrder = Fx(5);
  Tick();
  EXPECT_EQ(frame_->Entities().Get<AttachPoints>(still).Attack, Vec(Fx(3), Fx(4)));
  EXPECT_EQ(frame_->Entities().Get<Animator>(pointless).SortingOrder, Fx(5))
      << "no attach points: the sorting order is left alone";
}

}  // namespace
}  // namespace sim
