// Where the units' own rules need a unit's life they raise a request the life cycle answers: damage
// about to be taken, a death animation played out, a blocker at its post. Each is raised at that
// point, before the rest of the rule's work.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/simulation/units/AnimatorFixture.h"
#include "tests/support/UnitLifeRequests.h"

namespace sim::testing::animator {
namespace {

class UnitLifeRequestsTest : public AnimatorTest {
 protected:
  // The base class is built before this class's own members, so the recorder pointer is received
  // in a static and copied into the instance once the base is ready.
  UnitLifeRequestsTest() : AnimatorTest(WithRecorder({}, recorder_)) { requests_ = recorder_; }


  // Static because WithRecorder needs it while the base constructor's arguments are evaluated,
  // when no instance member has been initialized yet.
  static inline UnitLifeRequests* recorder_ = nullptr;
  UnitLifeRequests* requests_ = nullptr;
};

TEST_F(UnitLifeRequestsTest, EachRuleRaisesItsRequestBeforeTheRestOfItsWork) {
  struct Case {
    const char* Action;
    std::function<EntityHandle()> Trigger;  // returns the unit the request names
    std::string Request;
    // Runs inside the request, while the rule is still at work, and so sees the state the
    // request's receiver would see.
    std::function<void(Frame&, EntityHandle)> AtRequest;
  };
  const Case cases[] = {
      {"queued damage is taken",
       [&] {
         const EntityHandle unit = Store().Create();
         Store().Add<Unit>(unit);
         UnitSettings settings{};
         settings.Health.BaseHealth = FixedPoint::FromInt(50);
         Store().AddOrGet<Health>(unit).Initialize(F(), settings, 1);
         HealthData hit{};
         hit.Action = EHealthAction::Remove;
         hit.Target = unit;
         hit.Value = FixedPoint::FromInt(5);
         Store().Get<Health>(unit).ApplyHealthData(F(), hit);
         // ApplyHealthData only queues the hit and Update takes it: health is 50 when the request
         // is raised and 50 - 5 = 45 afterwards.
         Store().Get<Health>(unit).Update(F(), unit);
         EXPECT_EQ(Store().Get<Health>(unit).CurrentHealth, FixedPoint::FromInt(45));
         return unit;
       },
       "OnUnitDamageReceived",
       [](Frame& f, EntityHandle unit) {
         EXPECT_EQ(f.Entities().Get<Health>(unit).CurrentHealth, FixedPoint::FromInt(50)) << "before the damage";
       }},
      {"a unit's death animation plays out",
       [&] {
         const EntityHandle dying = Animated();
         Store().Add<Unit>(dying);
         Of(dying).PlayAnimation(F(), Of(dying).GetCurrentDeathAnimation(), 0);
         Tick(31);
         EXPECT_TRUE(Store().Exists(dying)) << "destroying it is the unit's life's";
         return dying;
       },
       "OnDeathAnimationCompleted",
       [](Frame& f, EntityHandle unit) { EXPECT_TRUE(f.Entities().Get<Animator>(unit).IsDisabled); }},
      {"a blocker reaches its post",
       [&] {
         const EntityHandle blocker = Store().Create();
         Store().Add<Unit>(blocker);
         Store().AddOrGet<Block>(blocker);
         // This component serves as the marker of order: still present during the request, gone
         // once OnDestinationReached returns.
         Store().AddOrGet<TowerBarrackSoldiersDisableActiveAbilities>(blocker);
         Store().Get<Block>(blocker).OnDestinationReached(F(), blocker);
         EXPECT_FALSE(Store().Has<TowerBarrackSoldiersDisableActiveAbilities>(blocker));
         return blocker;
       },
       "OnUnitDestinationReached",
       [](Frame& f, EntityHandle unit) {
         EXPECT_TRUE(f.Entities().Has<TowerBarrackSoldiersDisableActiveAbilities>(unit)) << "before the post's own work";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    requests_->Raised.clear();
    // Trigger has not returned its unit yet when this runs, so the unit is found through the
    // request text: the digits after " #" are its entity index.
    requests_->AtRequest = [&](Frame& f, const std::string& request) {
      const std::string::size_type at = request.find(" #");
      const std::int32_t index = std::stoi(request.substr(at + 2));
      f.Entities().ForEach<Unit>([&](EntityHandle entity, Unit&) {
        if (entity.Index == index) c.AtRequest(f, entity);
      });
    };
    const EntityHandle unit = c.Trigger();
    // Comparing the whole vector also fails on a second or unexpected request, not just on a
    // missing one.
    EXPECT_EQ(requests_->Raised, std::vector<std::string>{c.Request + " " + UnitLifeRequests::Name(unit)});
    // The callback holds a reference to this iteration's c, so it must not outlive the iteration.
    requests_->AtRequest = nullptr;
  }
}

}  // namespace
}  // namespace sim::testing::animator
