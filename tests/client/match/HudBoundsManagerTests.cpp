/*
 * Registers HUD elements with the shared HudBoundsManager and checks its two queries: IsBlocked,
 * which tells whether a screen point lies on a registered rectangle, and AdjustPosition, which
 * returns where a world element would have to stand to clear those rectangles. The fixture's
 * elements join the manager when their object becomes active and leave it when the component or
 * the object is switched off, so a test decides what the manager holds through its objects alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/match/HudBoundsManager.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::HudBoundsManager;
using client::HudElementBounds;

// A HUD on a 540 x 960 screen: a screen-overlay canvas whose rectangles are given in pixels by
// their lower-left corner and size.
class HudBoundsTest : public enginetest::EngineFixture {
 protected:
  HudBoundsTest() {
    // The canvas keeps its default render mode here; the camera test sets another mode on a canvas
    // of its own.
    canvas_ = engine.CreateObject("Hud");
    Corner(*canvas_, {0, 0}, {540, 960});
    canvas_->AddComponent<engine::Canvas>();
  }
  static void Corner(engine::SceneObject& object, engine::Vector2 corner, engine::Vector2 size) {
    // With both anchors and the pivot at zero, the size delta is the whole size and the local
    // position is the lower-left corner, so tests can write plain pixel numbers.
    object.rect.anchorMin = object.rect.anchorMax = object.rect.pivot = {0, 0};
    object.rect.sizeDelta = size;
    object.localPosition = {corner.x, corner.y, 0};
  }
  // An element with one rectangle, made inactive first so that it registers only once built.
  HudElementBounds* Element(engine::SceneObject* parent, engine::Vector2 corner, engine::Vector2 size, bool ignoreAdjust = false) {
    engine::SceneObject* object = engine.CreateObject("Element", parent);
    object->SetActive(false);
    Corner(*object, corner, size);
    auto* element = object->AddComponent<HudElementBounds>();
    element->bounds.push_back(object);
    element->ignoreAdjustPosition = ignoreAdjust;
    object->SetActive(true);
    return element;
  }

  engine::SceneObject* canvas_ = nullptr;
};

TEST_F(HudBoundsTest, AnEnabledElementBlocksItsRectanglesOnceHoweverOftenRegisteredAndADisabledOneNoLonger) {
  HudBoundsManager* manager = HudBoundsManager::Instance();
  EXPECT_FALSE(manager->IsBlocked({270, 480})) << "nothing registered";

  HudElementBounds* bar = Element(canvas_, {0, 0}, {540, 100});
  // Activating the object in Element already registered the bar, so this is the second
  // registration.
  manager->RegisterBounds(bar);
  EXPECT_EQ(manager->Elements().size(), 1u) << "registering the same element twice lists it once";
  struct Point {
    const char* why;
    engine::Vector2 at;
    bool blocked;
  } points[] = {
      {"inside", {270, 50}, true},
      {"on the lower-left corner", {0, 0}, true},
      {"on the top edge, which is outside", {270, 100}, false},
      {"above it", {270, 480}, false},
  };
  // The lower edges belong to the rectangle and the upper ones do not: of the bar's y range 0 to
  // 100, 0 blocks and 100 does not.
  for (const Point& p : points) EXPECT_EQ(manager->IsBlocked(p.at), p.blocked) << p.why;

  bar->SetEnabled(false);
  EXPECT_FALSE(manager->IsBlocked({270, 50})) << "a disabled element no longer blocks";
  EXPECT_TRUE(manager->Elements().empty());
  bar->SetEnabled(true);
  EXPECT_TRUE(manager->IsBlocked({270, 50}));
  // The component is still enabled here, so it is the inactive object alone that takes the element
  // out.
  bar->Owner()->SetActive(false);
  EXPECT_FALSE(manager->IsBlocked({270, 50})) << "nor one whose object is switched off";
}

TEST_F(HudBoundsTest, OnACameraCanvasTheScreenPointIsTurnedIntoAWorldPositionThroughItsCamera) {
  // A camera of half-height 5 at the origin: the screen's centre is world (0, 0), and a pixel is
  // 10 / 960 world units.
  auto* camera = engine.CreateObject("Camera")->AddComponent<engine::Camera>();
  camera->Owner()->SetPosition({0, 0, 0});
  engine::SceneObject* world = engine.CreateObject("WorldHud");
  Corner(*world, {0, 0}, {100, 100});
  // The scale turns 100 x 100 into 1 x 1 world units, which is 96 x 96 pixels at 960 / 10 pixels
  // per unit.
  world->localScale = {0.01f, 0.01f, 1};
  auto* canvas = world->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  // World (0, 0) to (1, 1): screen x 270 to 366, y 480 to 576.
  Element(world, {0, 0}, {100, 100});
  HudBoundsManager* manager = HudBoundsManager::Instance();
  EXPECT_TRUE(manager->IsBlocked({300, 500}));
  EXPECT_FALSE(manager->IsBlocked({250, 500})) << "left of the world rectangle";
  // Compared without conversion, (0.5, 0.5) would fall inside the world rectangle (0, 0) to (1,
  // 1). Through the camera it is near world (-2.8, -5), well outside.
  EXPECT_FALSE(manager->IsBlocked({0.5f, 0.5f})) << "a pixel inside the world rectangle's own numbers is not on it";
}

TEST_F(HudBoundsTest, AdjustingPushesAWorldElementClearOfEachHudRectangleItOverlaps) {
  // Each expected corner follows from the HUD edge and the target's size of 100: below the top bar
  // 860 - 100 = 760, left of the right column 440 - 100 = 340. The other axis keeps its value.
  struct Case {
    const char* why;
    engine::Vector2 hudCorner, hudSize;
    bool ignoreAdjust;
    engine::Vector2 targetCorner;  // a 100 x 100 element
    engine::Vector2 expectedCorner;
  } cases[] = {
      {"a top bar pushes it down below the bar", {0, 860}, {540, 100}, false, {200, 800}, {200, 760}},
      {"a bottom bar pushes it up above the bar", {0, 0}, {540, 100}, false, {200, 50}, {200, 100}},
      {"a left column across the middle pushes it right", {0, 300}, {100, 400}, false, {50, 400}, {100, 400}},
      {"a right column across the middle pushes it left", {440, 300}, {100, 400}, false, {400, 400}, {340, 400}},
      {"a rectangle it only touches leaves it", {0, 0}, {540, 100}, false, {200, 100}, {200, 100}},
      {"an element that ignores adjusting leaves it", {0, 0}, {540, 100}, true, {200, 50}, {200, 50}},
  };
  for (const Case& c : cases) {
    HudElementBounds* hud = Element(canvas_, c.hudCorner, c.hudSize, c.ignoreAdjust);
    // The target has no HudElementBounds, so targets left over from earlier cases never push a
    // later one.
    engine::SceneObject* target = engine.CreateObject("Target");
    Corner(*target, c.targetCorner, {100, 100});
    const engine::Vector3 before = target->Position();
    const engine::Vector3 adjusted = HudBoundsManager::Instance()->AdjustPosition(*target);
    // The pivot is the lower-left corner, so the returned position can be compared with the
    // expected corner directly.
    EXPECT_FLOAT_EQ(adjusted.x, c.expectedCorner.x) << c.why;
    EXPECT_FLOAT_EQ(adjusted.y, c.expectedCorner.y) << c.why;
    EXPECT_EQ(target->Position(), before) << c.why << ": nothing moves";
    // Takes this case's rectangle out of the manager, which would otherwise push the next case's
    // target too.
    hud->Owner()->SetActive(false);
  }
}

TEST_F(HudBoundsTest, EachShiftMovesTheRectangleBeforeTheNextHudRectangleIsTested) {
  // A bottom bar, and above it a second bar that overlaps the element only once it was pushed up.
  Element(canvas_, {0, 0}, {540, 100});
  // The target spans y 50 to 150 and misses this bar at 180 to 240. Pushed to 100 to 200 by the
  // first bar it overlaps, and ends at 240. The result depends on the bars being tested in the
  // order they are made: the other way round it would stay at 100.
  Element(canvas_, {0, 180}, {540, 60});
  engine::SceneObject* target = engine.CreateObject("Target");
  Corner(*target, {200, 50}, {100, 100});
  const engine::Vector3 adjusted = HudBoundsManager::Instance()->AdjustPosition(*target);
  EXPECT_FLOAT_EQ(adjusted.y, 240) << "up to 100 by the first, then above the second";
}

}  // namespace
