/*
 * Checks alpha tweens bound to a scene object: which components they change, how they complete,
 * and how they end early. Progress comes from stepping frames, and the expected values imply sixty
 * frames to a second. Completion callbacks raise a counter, which tells a finished tween from a
 * killed one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/ObjectTweens.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ObjectTweens;

class ObjectTweensTest : public enginetest::EngineFixture {};

TEST_F(ObjectTweensTest, AlphaReachesEveryGraphicAndSpriteOfTheObjectOnly) {
  engine::SceneObject* object = engine.CreateObject("Glow");
  auto* image = object->AddComponent<engine::Image>();
  image->color = {1, 0, 0, 1};
  auto* sprite = object->AddComponent<engine::SpriteRenderer>();
  auto* child = object->CreateChild("Child")->AddComponent<engine::Image>();
  int completed = 0;
  ObjectTweens::Alpha(*object, 1, 0, 0.5f, engine::Ease::Linear, [&] { ++completed; });
  // Fifteen frames are half of the 0.5 s fade, so alpha stands at 0.5; colour channels and the
  // child object stay untouched.
  Steps(15);
  EXPECT_NEAR(image->color.a, 0.5f, 0.01f);
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.01f);
  EXPECT_EQ(image->color.r, 1);
  EXPECT_EQ(child->color.a, 1);
  EXPECT_TRUE(ObjectTweens::IsTweening(*object));
  EXPECT_FALSE(ObjectTweens::IsTweening(*child->Owner()));
  // With 31 frames in total the fade is just past its end, so alpha rests exactly at 0 and the
  // callback has run once.
  Steps(16);
  EXPECT_EQ(image->color.a, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(ObjectTweens::IsTweening(*object));
}

TEST_F(ObjectTweensTest, KillStopsTheObjectsTweensWithoutTheirEnds) {
  engine::SceneObject* a = engine.CreateObject("A");
  engine::SceneObject* b = engine.CreateObject("B");
  auto* imageA = a->AddComponent<engine::Image>();
  auto* imageB = b->AddComponent<engine::Image>();
  int completed = 0;
  ObjectTweens::Alpha(*a, 1, 0, 0.5f, engine::Ease::Linear, [&] { ++completed; });
  ObjectTweens::AlphaYoyo(*a, 0, 1, 0.1f, engine::Ease::Linear);
  ObjectTweens::Alpha(*b, 1, 0, 0.5f, engine::Ease::Linear, [&] { ++completed; });
  Steps(3);
  // Kill returns how many tweens it stopped: here the fade and the yoyo, both on the same object.
  EXPECT_EQ(ObjectTweens::Kill(*a), 2);
  const float held = imageA->color.a;
  // A full second outlasts the 0.5 s fades, so a surviving tween on A would have changed the held
  // alpha.
  Steps(60);
  EXPECT_EQ(imageA->color.a, held);
  EXPECT_EQ(imageB->color.a, 0);
  EXPECT_EQ(completed, 1) << "only b's tween ended";
  EXPECT_EQ(ObjectTweens::Kill(*a), 0);
}

TEST_F(ObjectTweensTest, AYoyoRunsBackAndForthAndADestroyedObjectEndsIt) {
  engine::SceneObject* object = engine.CreateObject("Pulse");
  auto* sprite = object->AddComponent<engine::SpriteRenderer>();
  ObjectTweens::AlphaYoyo(*object, 1, 0, 0.25f, engine::Ease::Linear);
  float lowest = 1, highest = 0;
  // Sixty frames cover four legs of 0.25 s, enough to touch both ends and turn back.
  for (int frame = 0; frame < 60; ++frame) {
    Step();
    lowest = std::min(lowest, sprite->color.a);
    highest = std::max(highest, sprite->color.a);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 1);
  EXPECT_TRUE(ObjectTweens::IsTweening(*object));
  // A yoyo has no end of its own, so destroying its object must remove it from the engine's active
  // tweens.
  engine.Destroy(object);
  Steps(30);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

}  // namespace
