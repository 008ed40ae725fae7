/*
 * Checks how view components turn simulation state into what is drawn, for projectile arcs, beams,
 * particles and tower holders. Each test picks the local player with PlayAs, spawns an entity with
 * a view, edits its simulation components directly and shows frames so that the bindings react.
 * Results depend on the local player, since player 1 sees the board mirrored, and on the count of
 * frames, since some bindings act once or a frame late. Views are found through their entity, so
 * pointers needed after its destruction are taken first.
 */
#include <gtest/gtest.h>

#include "platform/lockstep/EventDispatcher.h"
#include "simulation/combat/ProjectileMovement.h"
#include "tests/client/match/ViewsFixture.h"

namespace {

using client::EntityComponentAnimator;
using client::EntityComponentVeyTransform;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

using viewstest::Fx;
using viewstest::Fx3;

class EffectBindingsTest : public viewstest::ViewsFixture {
 protected:
  static constexpr lockstep::AssetId ParticleView{7003};
  static constexpr lockstep::AssetId HolderView{7004};

  EffectBindingsTest() {
    // Paths in a binding start at the root's name, so "Fx/Exit" is the child Exit of Fx. Smoke
    // comes first among the children, which makes it the system that carries the sorting order.
    AddView(ParticleView, {{"root",
                            {{"name", "Fx"},
                             {"components",
                              {{{"type", "Entity"}},
                               {{"type", "EntityComponentVeyTransform"}},
                               {{"type", "EntityComponentParticle"}, {"exitParticleSystem", "Fx/Exit"}}}},
                             {"children",
                              {{{"name", "Smoke"}, {"components", {{{"type", "ParticleSystem"}}}}},
                               {{"name", "Exit"}, {"components", {{{"type", "ParticleSystem"}, {"loop", false}}}}}}}}}});
    AddView(HolderView, {{"root",
                          {{"name", "Holder"},
                           {"components", {{{"type", "Entity"}}, {{"type", "EntityComponentTowerHolder"}, {"bodyTransform", "Holder/Body"}}}},
                           {"children", {{{"name", "Body"}}}}}}});
  }

  // A particle entity shown by the particle view; its systems by name.
  EntityHandle SpawnParticle() {
    const EntityHandle fx = Spawn(ParticleView);
    frame_->Entities().AddOrGet<sim::VeyTransform>(fx);
    frame_->Entities().AddOrGet<sim::Particle>(fx);
    return fx;
  }
  // Neither the view nor the child is checked for null, so call it while the entity has a view and
  // with the name of a child that holds a particle system.
  engine::ParticleSystem* System(EntityHandle fx, const char* name) { return ViewOf(fx)->Owner()->Find(name)->GetComponent<engine::ParticleSystem>(); }

  sim::Projectile& ProjectileOf(EntityHandle entity) { return frame_->Entities().AddOrGet<sim::Projectile>(entity); }
  EntityComponentVeyTransform* TransformBinding(EntityHandle entity) { return ViewOf(entity)->Owner()->GetComponent<EntityComponentVeyTransform>(); }
  EntityComponentAnimator* AnimatorBinding(EntityHandle entity) { return ViewOf(entity)->Owner()->GetComponent<EntityComponentAnimator>(); }
};

// The cases describe a straight ramp up and down, not a curve: with a MaxScale of 1/2, a quarter
// of the flight gives 1 + 0.5 * 0.5 = 1.25, where a true parabola would give 1.375. The values are
// the same on both sides of mid flight.
TEST_F(EffectBindingsTest, AParabolaScaledByHeightIsDrawnAtOneAtBothEndsAndAtOnePlusItsMaxScaleAtMidFlight) {
  PlayAs(0);
  const EntityHandle rock = SpawnUnit(ProjectileView);
  sim::MovementBehavior_Parabola& flight = *ProjectileOf(rock).Movement.Parabola();
  flight.FlightDuration = FixedPoint::FromInt(1);
  flight.MaxScale = FixedPoint::FromRatio(1, 2);
  flight.ScaleByHeight = true;
  flight.IgnoreLastKnownPosition = true;
  struct Case {
    FixedPoint timer;  // seconds left
    float scale;
  } cases[] = {
      {FixedPoint::FromInt(1), 1},         {FixedPoint::FromRatio(3, 4), 1.25f}, {FixedPoint::FromRatio(1, 2), 1.5f},
      {FixedPoint::FromRatio(1, 4), 1.25f}, {FixedPoint::Zero(), 1},
  };
  for (const auto& c : cases) {
    // Only the timer changes between passes, so the scale has to be worked out anew from the time
    // left on each frame.
    frame_->Entities().Get<sim::Projectile>(rock).Movement.Parabola()->Timer = c.timer;
    ShowFrame();
    EXPECT_NEAR(AnimatorObject(rock)->localScale.x, c.scale, 1e-3) << c.timer.ToFloat() << " s left";
    EXPECT_NEAR(AnimatorObject(rock)->localScale.y, c.scale, 1e-3) << c.timer.ToFloat() << " s left";
  }
}

TEST_F(EffectBindingsTest, AParabolaFollowsTheSimulationForPlayerZeroAndTheRecomputedArcForPlayerOne) {
  for (const int local : {0, 1}) {
    PlayAs(local);
    const EntityHandle rock = SpawnUnit(ProjectileView);
    // Placed far from the arc between (0, -4) and (2, 0), so that the drawn position tells which
    // source was used: an x of 7 can only be the simulation's own transform.
    TransformOf(rock).Position = Fx3(7, 7, 0);
    sim::MovementBehavior_Parabola& flight = *ProjectileOf(rock).Movement.Parabola();
    flight.FlightDuration = FixedPoint::FromInt(1);
    flight.Gravity = FixedPoint::FromInt(10);
    // Half of a one-second flight: the time left equals the time passed, so the expected arc below
    // can be given 1/2 for either.
    flight.Timer = FixedPoint::FromRatio(1, 2);
    flight.OriginPosition.LastKnownPosition = Fx3(0, -4, 0);
    flight.TargetPosition.LastKnownPosition = Fx3(2, 0, 0);
    ShowFrame();
    const auto& forced = TransformBinding(rock)->forceViewPosition;
    if (local == 0) {
      EXPECT_FALSE(forced);
      EXPECT_NEAR(ViewOf(rock)->Owner()->Position().x, 7, 1e-4);
    } else {
      ASSERT_TRUE(forced);
      const FixedVector3 arc = sim::ProjectileMovement::ParabolaPosition(Fx3(0, -4, 0), Fx3(2, 0, 0), FixedPoint::FromInt(1),
                                                                         FixedPoint::FromInt(10), FixedPoint::FromRatio(1, 2));
      EXPECT_NEAR(forced->x, arc.X.ToFloat(), 1e-4);
      EXPECT_NEAR(forced->y, arc.Y.ToFloat(), 1e-4);
      // The forced position stays in simulation coordinates; the mirroring for player 1 is applied
      // when the object is placed, hence the minus sign here and none in the two checks above.
      EXPECT_NEAR(ViewOf(rock)->Owner()->Position().y, -arc.Y.ToFloat(), 1e-4) << "drawn mirrored";
      EXPECT_FALSE(AnimatorBinding(rock)->forceViewDirection) << "no ends moved: no previous position, no direction";
    }
    // Lets this player's view go before the next pass switches sides and spawns another
    // projectile.
    frame_->Entities().DestroyInstantly(rock);
    ShowFrame();
  }
}

// Lower on screen means the smaller y for player 0 and the larger y for player 1. In the third
// case the origin at 2 and the target at -1 are drawn at -2 and 1, so the origin is the lower end
// although the simulation has it above.
TEST_F(EffectBindingsTest, AnAnimationOnTargetIsAnchoredAtTheEndLowerOnTheLocalScreenAndPointsFromOriginToTarget) {
  struct Case {
    const char* why;
    int local;
    FixedVector3 origin, target;
    bool atOrigin;
  } cases[] = {
      {"player 0, origin below", 0, Fx3(0, -2, 0), Fx3(0, 1, 0), true},
      {"player 0, origin above", 0, Fx3(0, 2, 0), Fx3(0, -1, 0), false},
      {"player 1, origin above in the simulation is below on screen", 1, Fx3(0, 2, 0), Fx3(0, -1, 0), true},
  };
  for (const Case& c : cases) {
    PlayAs(c.local);
    const EntityHandle beam = SpawnUnit(ProjectileView);
    sim::MovementBehavior_AnimationOnTarget& movement = *ProjectileOf(beam).Movement.AnimationOnTarget();
    movement.OriginPosition.LastKnownPosition = c.origin;
    movement.TargetPosition.LastKnownPosition = c.target;
    movement.AnimationWidth = FixedPoint::FromInt(2);
    movement.RotateToDirection = true;
    movement.ScaleToOrigin = true;
    entities_->Synchronize(*frame_);
    const float clipX = Clip(beam)->Owner()->localPosition.x;
    const auto& forced = TransformBinding(beam)->forceViewPosition;
    ASSERT_TRUE(forced) << c.why;
    const FixedVector3 anchor = c.atOrigin ? c.origin : c.target;
    EXPECT_NEAR(forced->y, anchor.Y.ToFloat(), 1e-4) << c.why;
    // At the origin the clip moves by the full AnimationWidth of 2; at the target it keeps its
    // place at 0.
    EXPECT_NEAR(clipX, c.atOrigin ? 2.0f : 0.0f, 1e-4) << c.why << ": the clip shifted by its width at the origin";
    // It points from the origin to the target (a simulation direction, mirrored when drawn).
    const auto& direction = AnimatorBinding(beam)->forceViewDirection;
    ASSERT_TRUE(direction) << c.why;
    // The direction is not normalized: its y is the whole difference between the ends, 3 in the
    // first case and -3 in the other two.
    EXPECT_NEAR(direction->y, (c.target.Y - c.origin.Y).ToFloat(), 1e-3) << c.why;
    ASSERT_TRUE(AnimatorBinding(beam)->forceViewScale) << c.why;
    // The ends are 3 apart in all three cases, so the scale is 3 / 2 = 1.5.
    EXPECT_NEAR(AnimatorBinding(beam)->forceViewScale->x, 1.5f, 1e-3) << c.why << ": 3 long over a width of 2";
    // Anchored once: a moved origin changes nothing until the view is reused.
    frame_->Entities().Get<sim::Projectile>(beam).Movement.AnimationOnTarget()->OriginPosition.LastKnownPosition = Fx3(9, 9, 0);
    ShowFrame();
    EXPECT_NEAR(TransformBinding(beam)->forceViewPosition->y, anchor.Y.ToFloat(), 1e-4) << c.why;
    // Taken before the entity is destroyed, because afterwards there is no entity to look the view
    // up by. The clip's object outlives it, since the view is kept for reuse, and so the shift has
    // to be undone for the next user.
    engine::VectorAnimationPlayer* clip = Clip(beam);
    frame_->Entities().DestroyInstantly(beam);
    ShowFrame();
    EXPECT_NEAR(clip->Owner()->localPosition.x, 0, 1e-6) << c.why << ": the clip goes back when the view does";
  }
}

TEST_F(EffectBindingsTest, AParticleMarkedToKillPlaysItsExitEffectOnceThoughFramesFollowBeforeItGoes) {
  PlayAs(0);
  const EntityHandle fx = SpawnParticle();
  ShowFrame();
  engine::ParticleSystem* smoke = System(fx, "Smoke");
  engine::ParticleSystem* exit = System(fx, "Exit");
  EXPECT_TRUE(smoke->IsStopped()) << "nothing plays before the simulation's particle is shown";

  frame_->Entities().Get<sim::Particle>(fx).MarkedToKill = true;
  ShowFrame();
  EXPECT_TRUE(exit->IsPlaying());
  EXPECT_TRUE(smoke->IsStopped());
  // Stopping the effect by hand makes a replay visible: if one of the next five frames started it
  // again, it would no longer be stopped at the end.
  exit->Stop();
  for (int i = 0; i < 5; ++i) ShowFrame();
  EXPECT_TRUE(exit->IsStopped()) << "played once, not on every frame until the entity goes";

  frame_->Entities().DestroyInstantly(fx);
  ShowFrame();
}

TEST_F(EffectBindingsTest, ADisabledParticleStopsItsSystemsAndPlaysThemAgainWhenEnabled) {
  PlayAs(0);
  const EntityHandle fx = SpawnParticle();
  // Disabled before its first frame, so the binding has to cope with a particle that starts out
  // disabled and not just with one that changes later.
  frame_->Entities().Get<sim::Particle>(fx).IsDisabled = true;
  ShowFrame();
  engine::ParticleSystem* smoke = System(fx, "Smoke");
  EXPECT_TRUE(ViewOf(fx)->Owner()->GetComponent<client::EntityComponentParticle>()->IsDisabled());
  frame_->Entities().Get<sim::Particle>(fx).IsDisabled = false;
  frame_->Entities().Get<sim::Particle>(fx).SortingOrder = FixedPoint::FromInt(3);
  ShowFrame();
  EXPECT_TRUE(smoke->IsPlaying());
  EXPECT_FLOAT_EQ(smoke->Owner()->localPosition.z, 3) << "the first system's object carries the sorting order";
}

TEST_F(EffectBindingsTest, ParticlesPausedForTheWaveModifierChoicePlayAgainOnTheFrameAfterTheCountdownStarts) {
  PlayAs(0);
  const EntityHandle fx = SpawnParticle();
  ShowFrame();
  engine::ParticleSystem* smoke = System(fx, "Smoke");
  // Started by hand, because showing the entity does not by itself leave its systems playing, and
  // a stopped system would have nothing to pause or resume.
  smoke->Play();
  // Records the event under the current frame's number and dispatches it at once, so handlers run
  // inside the call. That is why the pause can be checked without showing a frame.
  const auto raise = [this](sim::EGameplayState state) {
    lockstep::EventQueue& queue = context_->Events();
    const std::int32_t tick = frame_->Number();
    queue.BeginStep(tick, true);
    queue.Raise<sim::EventGameplayStateChanged>(tick, true)->State = state;
    lockstep::EventDispatcher::Default().Dispatch(queue, tick);
  };
  raise(sim::EGameplayState::WaveModifierSelection);
  EXPECT_TRUE(smoke->IsPaused());
  raise(sim::EGameplayState::WaveCountdown);
  ShowFrame();
  EXPECT_TRUE(smoke->IsPaused()) << "not on the frame of the event";
  // Moves the simulation past the tick of the event. Showing the same frame again, as just done,
  // leaves the particles paused.
  frame_->Step({}, true);
  ShowFrame();
  EXPECT_TRUE(smoke->IsPlaying()) << "on the predicted frame after it";
}

TEST_F(EffectBindingsTest, AHolderHidesItsBodyWhileATowerStandsOnItAndShowsItAgainWhenTheTowerGoes) {
  PlayAs(0);
  const EntityHandle holder = Spawn(HolderView);
  frame_->Entities().AddOrGet<sim::TowerHolder>(holder);
  ShowFrame();
  engine::SceneObject* body = ViewOf(holder)->Owner()->Find("Body");
  EXPECT_TRUE(body->ActiveSelf());
  // An entity with no components is enough: the holder's binding looks at whether the tower is
  // alive, not at what it is.
  const EntityHandle tower = frame_->Entities().Create();
  frame_->Entities().Get<sim::TowerHolder>(holder).Tower = tower;
  ShowFrame();
  EXPECT_FALSE(body->ActiveSelf());
  // The holder's Tower field is not cleared here and still has the old handle, so the body returns
  // only if the binding checks that the handle refers to a live entity, not merely that it is set.
  frame_->Entities().DestroyInstantly(tower);
  ShowFrame();
  EXPECT_TRUE(body->ActiveSelf()) << "sold: the holder refers to no live tower";
}

}  // namespace
