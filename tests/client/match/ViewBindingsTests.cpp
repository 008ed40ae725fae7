/*
 * Checks how entity views draw what the simulation holds: position, scale, facing, animation,
 * visibility and shader effects. Tests write components on a simulated unit, show a frame through
 * the shared views fixture, and read the resulting scene objects and clips. Some tests call
 * Synchronize and OnLateUpdate separately to look at the state between the two. The shader tests
 * add a global effect template and advance time in small steps to follow an effect's life.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "client/match/AttachPointExtensions.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/ShaderLogic.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/match/ViewsFixture.h"

namespace {

using client::EntityComponentAnimator;
using client::EntityComponentVeyTransform;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;

using viewstest::Fx;
using viewstest::Fx3;

class ViewBindingsTest : public viewstest::ViewsFixture {};

TEST_F(ViewBindingsTest, TheRootStandsOnTheMirroredBoardAndTheBodyIsLiftedByTheHeight) {
  for (const int local : {0, 1}) {
    PlayAs(local);
    const EntityHandle unit = SpawnUnit();
    TransformOf(unit).Position = Fx3(2, 3, 9);
    ShowFrame();
    const engine::Vector3 root = ViewOf(unit)->Owner()->Position();
    // Only the vertical axis is mirrored: the unit at (2, 3) stands at y 3 for player 0 and at y
    // -3 for player 1, while x stays 2 for both.
    const float y = local == 0 ? 3.0f : -3.0f;
    EXPECT_NEAR(root.x, 2, 1e-4) << "player " << local;
    EXPECT_NEAR(root.y, y, 1e-4) << "player " << local;
    EXPECT_NEAR(root.z, y, 1e-4) << "player " << local << ": depth follows the height on screen";
    // The simulation's z of 9 is height. It lifts the body inside the root, so the root's depth on
    // the board does not change with it.
    EXPECT_NEAR(Body(unit)->localPosition.y, 9, 1e-4) << "player " << local;
    // The unit and its view are let go before the second pass, so nothing of player 0's view is
    // left standing for player 1.
    frame_->Entities().DestroyInstantly(unit);
    ShowFrame();
  }
}

TEST_F(ViewBindingsTest, ANewViewIsInvisibleUntilItsFirstLateUpdate) {
  PlayAs(0);
  const EntityHandle unit = SpawnUnit();
  // Synchronize creates the view, and the late update draws it. They are called apart here because
  // the state in between is what this test reads.
  entities_->Synchronize(*frame_);
  EXPECT_FLOAT_EQ(Clip(unit)->tint.a, 0);
  EXPECT_EQ(Clip(unit)->sequence, "WalkDown") << "configured and played at instantiation";
  EXPECT_EQ(Clip(unit)->sortingLayer, "Units");
  entities_->OnLateUpdate(context_scene_);
  EXPECT_FLOAT_EQ(Clip(unit)->tint.a, 1);
}

TEST_F(ViewBindingsTest, AZeroScaleIsDrawnAtOneAndAForcedScaleReplacesTheSimulations) {
  PlayAs(0);
  // The first pair is the simulation's scale and forced replaces it when set. In the third row 0,
  // 0 is overruled by 3, 3; in the last row the forced scale is itself zero and is drawn at 1, 1.
  struct Case {
    float x, y;
    std::optional<engine::Vector2> forced;
    float drawnX, drawnY;
  } cases[] = {
      {0, 0, std::nullopt, 1, 1},
      {2, 0.5f, std::nullopt, 2, 0.5f},
      {0, 0, engine::Vector2{3, 3}, 3, 3},
      {1, 1, engine::Vector2{0, 0}, 1, 1},
  };
  const EntityHandle unit = SpawnUnit();
  ShowFrame();
  for (const auto& c : cases) {
    AnimatorOf(unit).Scale = {Fx(c.x), Fx(c.y)};
    // Written for each row, the empty ones included, so no row inherits the forced scale of the
    // one before.
    Part<EntityComponentAnimator>(unit)->forceViewScale = c.forced;
    ShowFrame();
    EXPECT_NEAR(AnimatorObject(unit)->localScale.x, c.drawnX, 1e-4) << c.x << ", " << c.y;
    EXPECT_NEAR(AnimatorObject(unit)->localScale.y, c.drawnY, 1e-4) << c.x << ", " << c.y;
  }
}

TEST_F(ViewBindingsTest, AWalkerTurnsOnlyWhenItsDirectionLeansMoreThanATenthSidewaysAndAMirroredViewNegatesItsOrder) {
  PlayAs(0);
  const EntityHandle unit = SpawnUnit();
  AnimatorOf(unit).SortingOrder = FixedPoint::FromInt(5);
  ShowFrame();
  // The limit is |x| divided by the length of the direction. For (0.5, 4.975) that is about
  // 0.099999 and the unit does not turn; for (0.5, 4.97) it is about 0.1001 and it does.
  struct Case {
    float x, y;
    float facing;  // the animator object's y angle
    float depth;   // the clip's z: the sorting order
  } cases[] = {
      {-1, 0, 180, -5},         // left: mirrored, order negated
      {0.5f, 4.975f, 180, 5},  // |x| / length just under 0.1: keeps its facing, not mirrored this frame
      {0, 0, 180, 5},          // no direction at all
      {0.5f, 4.97f, 0, 5},     // just past a tenth: turns right
      {-0.2f, -0.98f, 180, -5},
  };
  // The rows share one unit and depend on their order: the second and third expect 180 only
  // because the first turned the unit left.
  for (const auto& c : cases) {
    AnimatorOf(unit).Direction = Fx3(c.x, c.y, 0);
    ShowFrame();
    EXPECT_NEAR(Part<EntityComponentAnimator>(unit)->AnimatorAngles().y, c.facing, 1e-4) << c.x << ", " << c.y;
    EXPECT_NEAR(Clip(unit)->Owner()->localPosition.z, c.depth, 1e-4) << c.x << ", " << c.y;
  }
}

TEST_F(ViewBindingsTest, AProjectileFlipsByItsScaleAndNeverNegatesItsOrder) {
  PlayAs(0);
  const EntityHandle arrow = SpawnUnit(ProjectileView);
  // Carrying this component is what makes the view count as a projectile. It then mirrors through
  // a scale of -1, and its y angle stays 0.
  frame_->Entities().AddOrGet<sim::Projectile>(arrow);
  AnimatorOf(arrow).SortingOrder = FixedPoint::FromInt(5);
  AnimatorOf(arrow).Direction = Fx3(-1, 0, 0);
  AnimatorOf(arrow).RotateToDirection = true;
  ShowFrame();
  EXPECT_NEAR(AnimatorObject(arrow)->localScale.x, -1, 1e-4);
  EXPECT_NEAR(Clip(arrow)->Owner()->localPosition.z, 5, 1e-4);
  EXPECT_NEAR(Part<EntityComponentAnimator>(arrow)->AnimatorAngles().y, 0, 1e-4);
  // Left is 180 degrees by atan2, and the flip adds another 180. The sum is compared as a plain
  // number, so 360 is expected and not 0.
  EXPECT_NEAR(Part<EntityComponentAnimator>(arrow)->AnimatorAngles().z, 360, 1e-3) << "atan2 of left, turned back by the flip";
}

TEST_F(ViewBindingsTest, ForPlayerOneAChangedAnimationShowsTheVariantOfItsMirroredDirectionWithItsAttachPoints) {
  for (const int local : {0, 1}) {
    PlayAs(local);
    const EntityHandle unit = SpawnUnit();
    // Mirroring negates y, so (0, -1, 0) becomes (0, 1, 0) for player 1 and the upward variant is
    // chosen.
    TransformOf(unit).Direction = Fx3(0, -1, 0);  // walking down the authored board
    AnimatorOf(unit).CurrentAnimationId = 0;
    ShowFrame();
    auto* binding = Part<EntityComponentAnimator>(unit);
    if (local == 0) {
      EXPECT_EQ(Clip(unit)->sequence, "WalkDown");
      // Player 0 sees the authored animation, so there is no replacement and no separate set of
      // attach points.
      EXPECT_EQ(binding->CurrentClientAttachPoints(), nullptr);
      EXPECT_EQ(client::EntityAttachPointViews::CurrentClientAttachPoints(unit), nullptr);
    } else {
      EXPECT_EQ(Clip(unit)->sequence, "WalkUp") << "player 1 sees it walk up the screen";
      ASSERT_NE(binding->CurrentClientAttachPoints(), nullptr);
      EXPECT_EQ(binding->CurrentClientAttachPoints()->Attack.X, FixedPoint::FromRatio(1, 2));
      EXPECT_EQ(client::EntityAttachPointViews::CurrentClientAttachPoints(unit), binding->CurrentClientAttachPoints())
          << "targets that follow the unit aim at the shown point";
      // The replacement holds while the simulation's animation stays.
      ShowFrame();
      EXPECT_EQ(Clip(unit)->sequence, "WalkUp");
    }
    frame_->Entities().DestroyInstantly(unit);
    ShowFrame();
  }
}

TEST_F(ViewBindingsTest, ADisabledAnimatorHidesTheViewAndKeepsTheLastPlayedId) {
  PlayAs(0);
  const EntityHandle unit = SpawnUnit();
  AnimatorOf(unit).CurrentAnimationId = 1;
  ShowFrame();
  AnimatorOf(unit).IsDisabled = true;
  // The id changes in the same frame as the disabling. A disabled view does not play it, so the id
  // stays at 1.
  AnimatorOf(unit).CurrentAnimationId = 0;
  ShowFrame();
  EXPECT_FALSE(Clip(unit)->Owner()->ActiveSelf());
  EXPECT_EQ(Part<EntityComponentAnimator>(unit)->CurrentAnimationId(), 1);
}

TEST_F(ViewBindingsTest, AReusedViewStartsItsNextEntityWithoutTheForcedValuesOfThePrevious) {
  PlayAs(0);
  const EntityHandle first = SpawnUnit();
  ShowFrame();
  // Kept beyond the first unit's death, so the second unit's view can be compared with it.
  client::Entity* view = ViewOf(first);
  view->Owner()->GetComponent<EntityComponentVeyTransform>()->forceViewPosition = engine::Vector3{5, 5, 5};
  auto* animator = view->Owner()->GetComponent<EntityComponentAnimator>();
  animator->forceViewScale = engine::Vector2{4, 4};
  animator->forceViewDirection = engine::Vector3{-1, 0, 0};
  ShowFrame();
  EXPECT_NEAR(view->Owner()->Position().x, 5, 1e-4);

  frame_->Entities().DestroyInstantly(first);
  // This frame lets the view go back to the pool; the second unit is spawned only afterwards, so
  // it can receive that same view.
  ShowFrame();
  const EntityHandle second = SpawnUnit();
  TransformOf(second).Position = Fx3(1, -2, 0);
  AnimatorOf(second).Direction = Fx3(1, 0, 0);
  entities_->Synchronize(*frame_);
  ASSERT_EQ(ViewOf(second), view) << "the pooled view is reused";
  EXPECT_FALSE(view->Owner()->GetComponent<EntityComponentVeyTransform>()->forceViewPosition);
  EXPECT_FALSE(animator->forceViewScale);
  EXPECT_FALSE(animator->forceViewDirection);
  EXPECT_EQ(animator->CurrentAnimationId(), 0) << "played afresh at instantiation";
  EXPECT_FLOAT_EQ(Clip(second)->tint.a, 0) << "invisible until its first late update";
  entities_->OnLateUpdate(context_scene_);
  EXPECT_NEAR(view->Owner()->Position().x, 1, 1e-4);
  EXPECT_NEAR(AnimatorObject(second)->localScale.x, 1, 1e-4);
  // A leftover forced direction of (-1, 0, 0) would have turned it to 180.
  EXPECT_NEAR(animator->AnimatorAngles().y, 0, 1e-4) << "faces its own direction";
}

// A glow (a material effect with an end fade) the simulation lists on a unit's animator.
class ShaderHostTest : public ViewBindingsTest {
 protected:
  ShaderHostTest() {
    // The document below refers to a component type by name, so the types are registered before it
    // is loaded.
    client::RegisterShaderComponents();
    templates_.Load(nlohmann::json::parse(R"({
      "materials": [{"name": "TestGlow", "shader": "Sprites/Glow", "floats": {"_Glow": 0}}],
      "effects": [{"asset": "test/glow", "shaderLogic": {"name": "Glow", "components": [
        {"type": "MaterialShaderLogic", "ID": 1, "loopTime": 0.5, "endTime": 0.1, "loopMaxValue": 1,
         "material": "TestGlow", "propertiesToModify": ["_Glow"]}]}}]})"));
    client::ShaderEffectTemplates::Current() = &templates_;
    auto glow = std::make_unique<sim::ShaderEffectsSettings>();
    glow->Id = Glow;
    // The same name links three things: this path, the id computed from it, and the effect's
    // "asset" entry in the document.
    glow->Path = "test/glow";
    assets_.Add(std::move(glow));
  }
  // The global pointer refers to a member of this fixture, so it is reset before that member is
  // destroyed.
  ~ShaderHostTest() override { client::ShaderEffectTemplates::Current() = nullptr; }

  const sim::authoring::ShaderEffectsSettingsAsset* GlowAsset() const {
    return sim::authoring::ShaderEffectsSettingsAssetExts::GetEngineAsset(assets_.Find(Glow), client::ViewAssets::For(assets_));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Time advances before the frame is shown. At 0.05 a step, the end fade of 0.1 seconds takes
      // two steps.
      Step(0.05);
      ShowFrame();
    }
  }

  const lockstep::AssetId Glow = sim::authoring::AssetIdOfName("test/glow");
  client::ShaderEffectTemplates templates_;
};

TEST_F(ShaderHostTest, TheListedEffectRunsOnceOnTheViewWithItsOwnMaterialAndLeavesAfterItsEndFade) {
  PlayAs(0);
  const EntityHandle unit = SpawnUnit();
  AnimatorOf(unit).ShaderLogic = sim::AssetRefShaderEffectsSettings{Glow};
  Frames(3);
  client::BaseAnimator* animator = Part<EntityComponentAnimator>(unit)->Animator();
  ASSERT_EQ(animator->shaders.size(), 1u) << "the per-frame repetition keeps one running effect";
  ASSERT_EQ(Clip(unit)->extraMaterials.size(), 1u);
  EXPECT_NE(Clip(unit)->extraMaterials.front(), "TestGlow") << "the view draws its own copy of the material";
  EXPECT_FALSE(animator->TryAddShader(GlowAsset())) << "one running effect per id";
  EXPECT_EQ(animator->shaders.size(), 1u);

  // The effect moves from the running entry to the finished one in the same frame, which is how
  // the simulation asks for the end fade.
  AnimatorOf(unit).ShaderLogic = {};
  AnimatorOf(unit).FinishedShaderLogic = sim::AssetRefShaderEffectsSettings{Glow};
  Frames(1);
  // Only 0.05 of the 0.1 seconds have passed, so the effect is finishing but not yet complete.
  ASSERT_EQ(animator->shaders.size(), 1u) << "a finishing effect stays listed through its end fade";
  EXPECT_TRUE(animator->shaders.front()->IsFinished());
  EXPECT_FALSE(animator->TryRemoveShader(GlowAsset())) << "no unfinished effect of that id runs";
  // Three more steps add 0.15 seconds, which carries the fade past its end.
  Frames(3);
  EXPECT_TRUE(animator->shaders.empty());
  EXPECT_TRUE(Clip(unit)->extraMaterials.empty()) << "its material leaves the clip when it completes";
}

TEST_F(ShaderHostTest, ALetGoViewCompletesItsEffectsAtOnce) {
  PlayAs(0);
  const EntityHandle unit = SpawnUnit();
  AnimatorOf(unit).ShaderLogic = sim::AssetRefShaderEffectsSettings{Glow};
  Frames(2);
  client::BaseAnimator* animator = Part<EntityComponentAnimator>(unit)->Animator();
  ASSERT_EQ(animator->shaders.size(), 1u);
  frame_->Entities().DestroyInstantly(unit);
  // No time is stepped after the unit dies, so the effect cannot have left through its end fade;
  // letting the view go completed it.
  ShowFrame();
  EXPECT_TRUE(animator->shaders.empty());
  // The unit is gone and no longer leads to its view, so the clip is reached through the animator
  // pointer taken earlier.
  EXPECT_TRUE(static_cast<client::SwfAnimator*>(animator)->GetClipController()->extraMaterials.empty());
}

}  // namespace
