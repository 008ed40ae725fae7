/*
 * Feeds finger strokes, spread over a chosen number of frames, to the swipe detector and to a
 * draggable panel. The detector follows a finger from where it went down and reports the offset
 * once, through the horizontal or the vertical callback, when the longer axis passes 50 px. Where
 * the stroke began, a second finger, blocking and the moment of enabling decide whether it is
 * followed at all. The draggable panel is moved by the difference between pointer positions, so
 * its test depends on which position was recorded last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/ui/DraggableView.h"
#include "client/ui/Swipe.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::Swipe;
using engine::Vector2;

// A swipe area of 400 x 400 around the screen centre (270, 480) with an ignore rectangle in
// its top-left corner; every callback is recorded.
class SwipeTests : public uitest::WidgetFixture {
 protected:
  // The area covers x 70 to 470 and y 280 to 680, and the ignore rectangle x 70 to 170 and y 580
  // to 680. EnableSwipe(true) takes effect at once, so the tests can begin with a stroke.
  void SetUp() override {
    area = Box("Area", {270, 480}, {400, 400});
    ignore = Box("Ignore", {120, 630}, {100, 100});
    swipe = area->AddComponent<Swipe>();
    swipe->_swipeContainer = area;
    swipe->_ignoreContainer = ignore;
    swipe->ConfigureCallbacks([this](float x) { horizontal.push_back(x); }, [this](float y) { vertical.push_back(y); });
    swipe->EnableSwipe(true);
    Step();
  }
  engine::SceneObject* area = nullptr;
  engine::SceneObject* ignore = nullptr;
  Swipe* swipe = nullptr;
  std::vector<float> horizontal;
  std::vector<float> vertical;
};

// The finger goes from "from" to "from + by" in equal parts over the frames. The two lists hold
// what each callback must receive, and an empty list means it must not be called.
struct StrokeCase {
  const char* why;
  Vector2 from;
  Vector2 by;
  int frames;
  std::vector<float> horizontal;
  std::vector<float> vertical;
};

TEST_F(SwipeTests, AStrokeFiresOnceByItsLongerAxisPastTheThreshold) {
  const StrokeCase cases[] = {
      {"49 px does not fire", {270, 480}, {49, 0}, 7, {}, {}},
      {"51 px fires once", {270, 480}, {51, 0}, 3, {51}, {}},
      {"a long stroke fires once, where it first passes 50", {270, 480}, {150, 0}, 5, {60}, {}},
      {"to the left is negative", {270, 480}, {-80, 0}, 2, {-80}, {}},
      {"up is positive and vertical", {270, 400}, {10, 90}, 1, {}, {90}},
      {"|dx| = |dy| goes vertical", {270, 480}, {-60, -60}, 1, {}, {-60}},
      {"a stroke starting outside the area is not tracked", {30, 480}, {200, 0}, 2, {}, {}},
      {"a stroke starting in the ignore rectangle is not tracked", {110, 640}, {150, 0}, 2, {}, {}},
  };
  for (const StrokeCase& c : cases) {
    // The lists collect over the whole test, so they are emptied before each stroke.
    horizontal.clear();
    vertical.clear();
    // The number of frames sets the reported value: 150 px in 5 frames moves 30 a frame, so 30
    // does not fire, 60 does, and the remaining 90 px add nothing.
    driver.Stroke(0, {c.from, c.from + c.by}, c.frames);
    EXPECT_EQ(horizontal, c.horizontal) << c.why;
    EXPECT_EQ(vertical, c.vertical) << c.why;
  }
  EXPECT_TRUE(swipe->GetIsSwiping()) << "a horizontal swipe sets the flag until it is cleared";
  swipe->SetIsSwiping(false);
  EXPECT_FALSE(swipe->GetIsSwiping());
}

TEST_F(SwipeTests, AnInactiveIgnoreRectangleDoesNotCount) {
  ignore->SetActive(false);
  driver.Stroke(0, {{110, 640}, {260, 640}}, 2);
  EXPECT_EQ(horizontal, (std::vector<float>{75})) << "fires at the first frame past the threshold";
}

TEST_F(SwipeTests, ASecondFingerStopsSwipeHandlingWhileItStays) {
  // The second finger rests outside the swipe area and still counts.
  driver.Press(1, {500, 100});
  Step();
  driver.Stroke(0, {{270, 480}, {400, 480}}, 3);
  EXPECT_TRUE(horizontal.empty());
  driver.Release(1);
  Step();
  // The same 130 px now fires, so the silence before came from the other finger and not from the
  // stroke.
  driver.Stroke(0, {{270, 480}, {400, 480}}, 1);
  EXPECT_EQ(horizontal.size(), 1u);
}

TEST_F(SwipeTests, DraggingCountsPastItsOwnThresholdAndBlockOrPreventStopAll) {
  driver.Press(0, {270, 480});
  Step();
  // The drag threshold lies between the 15 px here and the 25 px of the next press, both below the
  // 50 px that a swipe needs.
  driver.Press(0, {285, 480});
  Step();
  EXPECT_FALSE(swipe->GetIsDragging()) << "15 px is no drag yet";
  driver.Press(0, {295, 480});
  Step();
  EXPECT_TRUE(swipe->GetIsDragging());
  driver.Release(0);
  Step();
  swipe->SetBlockActive(true);
  driver.Stroke(0, {{270, 480}, {400, 480}}, 2);
  // Blocking is lifted before preventing is switched on, so each has to stop its stroke alone; 130
  // px in 2 frames would otherwise fire.
  swipe->SetBlockActive(false);
  swipe->SetPrevent(true);
  driver.Stroke(0, {{270, 480}, {400, 480}}, 2);
  EXPECT_TRUE(horizontal.empty());
}

// Enables swiping during the frame's updates, as a screen would from its own update.
class EnableLater : public engine::Component {
 public:
  Swipe* swipe = nullptr;
  bool armed = false;
  void Update() override {
    if (armed) swipe->EnableSwipe(false);
    // Disarming makes the request a single one, however many frames follow.
    armed = false;
  }
};

TEST_F(SwipeTests, EnablingNotInstantTakesEffectAfterTheFramesEnd) {
  swipe->DisableSwipe(true);
  auto* enabler = engine.CreateObject("Enabler")->AddComponent<EnableLater>();
  enabler->swipe = swipe;
  enabler->armed = true;
  // The finger goes down in the same frame in which the enabler asks for swiping. The request
  // counts only after that frame, so the start is missed and the 60 px that follow belong to no
  // tracked stroke.
  driver.Stroke(0, {{270, 480}, {330, 480}}, 1);
  EXPECT_TRUE(swipe->swipeActive);
  EXPECT_TRUE(horizontal.empty()) << "the stroke's first frame was not handled, so its Began was never seen";
  driver.Stroke(0, {{270, 480}, {330, 480}}, 1);
  EXPECT_EQ(horizontal, (std::vector<float>{60}));
}

// An empty fixture of its own keeps the swipe area of the tests above out of the scene.
class DraggableViewTests : public uitest::WidgetFixture {};

// The finger stays down through the whole table, so each row continues from the one before. The
// last row is measured from (320, 500), the last point inside the screen: (350, 450) is 30 right
// and 50 down, which takes the panel from (300, 500) to (330, 450).
TEST_F(DraggableViewTests, StepsOffTheScreenAreIgnoredAndTheFirstStepBackMovesTheWholeWay) {
  engine::SceneObject* panel = ImageBox("Panel", {270, 480}, {200, 100})->Owner();
  panel->AddComponent<client::DraggableView>();
  Step();
  struct StepCase { Vector2 pointer; Vector2 panelCentre; const char* why; };
  const StepCase steps[] = {
      {{270, 480}, {270, 480}, "pressed"},
      {{290, 480}, {270, 480}, "the drag begins: the first step only records the point"},
      {{320, 500}, {300, 500}, "moves with the pointer"},
      {{600, 500}, {300, 500}, "right of the screen: ignored"},
      {{320, -5}, {300, 500}, "below the screen: ignored"},
      {{350, 450}, {330, 450}, "back inside: the whole way since the last step inside"},
  };
  for (const StepCase& s : steps) {
    driver.Press(0, s.pointer);
    Step();
    const engine::Rect r = panel->WorldRect();
    EXPECT_NEAR(r.x + r.width / 2, s.panelCentre.x, 1e-3) << s.why;
    EXPECT_NEAR(r.y + r.height / 2, s.panelCentre.y, 1e-3) << s.why;
  }
  driver.Release(0);
  Step();
  driver.Press(0, {330, 450});
  Step();
  driver.Press(0, {360, 450});
  Step();
  // Half the panel's width of 200 turns its left edge into its centre. Had the old point (350,
  // 450) been kept, the move to 360 would have pushed the centre to 340.
  EXPECT_NEAR(panel->WorldRect().x + 100, 330, 1e-3) << "a new drag forgets the old point";
  driver.Release(0);
  Step();
}

}  // namespace
