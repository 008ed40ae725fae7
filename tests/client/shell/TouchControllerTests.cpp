/*
 * Checks how a controller turns device touches, or the mouse when there are none, into its array
 * of touch records. A fake source supplies the input, and each ReadInput updates the records and
 * returns how many touches there are to handle. Mouse reads depend on the ones before them,
 * because movement is measured from the last reported position and a cancelled record stays
 * cancelled. The frames in a test therefore have to run in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/shell/TouchController.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::FlintTouch;
using client::TouchController;
using engine::TouchPhase;

// A device that reports any number of touches (the engine's input holds 20 fingers).
class FakeSource final : public client::ITouchSource {
 public:
  std::vector<engine::Touch> touches;
  bool mouseDown = false;
  engine::Vector3 mouse;
  int TouchCount() const override { return static_cast<int>(touches.size()); }
  // An index past the end throws, so a controller that reads beyond TouchCount fails the test
  // instead of reading stray memory.
  engine::Touch GetTouch(int index) const override { return touches.at(static_cast<std::size_t>(index)); }
  bool GetMouseButton(int button) const override { return button == 0 && mouseDown; }
  engine::Vector3 MousePosition() const override { return mouse; }
};

class TouchControllerTest : public enginetest::EngineFixture {
 protected:
  TouchControllerTest() {
    controller = engine.CreateObject("Touch")->AddComponent<TouchController>();
    controller->source = &source;
  }
  int Read() { return controller->ReadInput(0.016f); }
  // The mouse is written to the first record, so the tests with a single finger look there.
  const FlintTouch& Finger() const { return controller->touchArray[0]; }
  FakeSource source;
  TouchController* controller;
};

TEST_F(TouchControllerTest, TwentyFiveDeviceTouchesFillTheTwentyRecordsAndReportTwentyFive) {
  ASSERT_EQ(controller->touchArray.size(), 20U);
  for (int i = 0; i < 25; ++i) {
    engine::Touch t;
    t.fingerId = i;
    t.position = {static_cast<float>(i), 1};
    t.deltaTime = 0.5f;
    t.tapCount = 2;
    t.phase = TouchPhase::Moved;
    source.touches.push_back(t);
  }
  controller->touchArray[3].canceled = true;
  // The result is the device's count and not the number of records written. It can exceed the
  // array, so a loop over the records needs the array's size as its limit too.
  EXPECT_EQ(Read(), 25);
  for (int i = 0; i < 20; ++i) {
    const auto& r = controller->touchArray[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.fingerId, i);
    EXPECT_EQ(r.position, (engine::Vector2{static_cast<float>(i), 1}));
    EXPECT_FLOAT_EQ(r.deltaTime, 0.5f);
    EXPECT_EQ(r.tapCount, 2);
    EXPECT_FALSE(r.canceled) << "a copy from the device clears the mark";
  }
}

TEST_F(TouchControllerTest, ARecordArraySetShorterBoundsTheCopy) {
  auto* other = engine.CreateObject("Short");
  // The object is inactive while the array is resized, so the controller starts up with five
  // records already in place and has to keep them.
  other->SetActive(false);
  auto* shortOne = other->AddComponent<TouchController>();
  shortOne->touchArray.resize(5);
  other->SetActive(true);
  shortOne->source = &source;
  source.touches.resize(8);
  EXPECT_EQ(shortOne->ReadInput(0.016f), 8);
  EXPECT_EQ(shortOne->touchArray.size(), 5U) << "kept as set, and not written past";
}

TEST_F(TouchControllerTest, TheMouseStandsInForOneFinger) {
  struct Frame {
    const char* why;
    bool down;
    engine::Vector3 mouse;
    int result;
    TouchPhase phase;
    engine::Vector2 delta;
  };
  const Frame frames[] = {
      {"press", true, {10, 10, 0}, 1, TouchPhase::Began, {0, 0}},
      {"held still", true, {10, 10, 0}, 0, TouchPhase::Began, {0, 0}},
      {"a move of exactly 1 px is not reported", true, {11, 10, 0}, 0, TouchPhase::Began, {0, 0}},
      {"1.5 px from the last reported position is", true, {11.5f, 10, 0}, 1, TouchPhase::Moved, {1.5f, 0}},
      {"held still again keeps the last phase", true, {11.5f, 10, 0}, 0, TouchPhase::Moved, {1.5f, 0}},
      {"release: the movement since the last report", false, {13.5f, 11, 0}, 1, TouchPhase::Ended, {2, 1}},
      {"up and was up", false, {50, 50, 0}, 0, TouchPhase::Ended, {2, 1}},
  };
  // Each row continues from the one before. The read at x = 11 isn't reported, so 11.5 is measured
  // from 10 and gives 1.5. The release at (13.5, 11) is measured from (11.5, 10) and gives (2, 1).
  // Rows with result 0 leave phase and delta as they were.
  for (const auto& f : frames) {
    source.mouseDown = f.down;
    source.mouse = f.mouse;
    EXPECT_EQ(Read(), f.result) << f.why;
    EXPECT_EQ(Finger().phase, f.phase) << f.why;
    EXPECT_EQ(Finger().deltaPosition, f.delta) << f.why;
  }
  EXPECT_EQ(Finger().position, (engine::Vector2{13.5f, 11})) << "the up-and-up read leaves the record";
  EXPECT_EQ(Finger().fingerId, 0);
  EXPECT_EQ(Finger().tapCount, 0);
  EXPECT_FLOAT_EQ(Finger().deltaTime, 0.016f);
}

TEST_F(TouchControllerTest, ACancelledMouseRecordStaysCancelledUntilCleaned) {
  source.mouseDown = true;
  source.mouse = {0, 0, 0};
  ASSERT_EQ(Read(), 1);
  controller->touchArray[0].phase = TouchPhase::Canceled;  // a swipe used it up
  for (float x : {5.0f, 40.0f, 80.0f}) {
    source.mouse = {x, 0, 0};
    // Every read with the button down returns 1 here, even without a phase change, so the caller
    // goes on seeing the cancelled gesture.
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Finger().phase, TouchPhase::Canceled);
    EXPECT_EQ(Finger().position, (engine::Vector2{0, 0})) << "the record is not moved";
  }
  source.mouseDown = false;
  EXPECT_EQ(Read(), 1) << "the release of a cancelled gesture";
  EXPECT_EQ(Finger().phase, TouchPhase::Canceled);
  // After the release has been reported once, the read returns 0, but the record keeps its
  // cancelled phase until CleanTouches.
  EXPECT_EQ(Read(), 0);
  controller->CleanTouches();
  // Cleaning resets the records to their defaults and keeps their number at 20.
  ASSERT_EQ(controller->touchArray.size(), 20U);
  EXPECT_EQ(Finger().phase, TouchPhase::Began);
  EXPECT_EQ(Finger().position, (engine::Vector2{0, 0}));
  source.mouseDown = true;
  source.mouse = {7, 7, 0};
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(Finger().phase, TouchPhase::Began) << "a new press begins again";
}

TEST_F(TouchControllerTest, TheEngineInputsTouchesArriveWithTheirTimeAndTaps) {
  // Without a source of its own the controller reads the engine's input.
  controller->source = nullptr;
  auto& input = engine.GetInput();
  input.SetFinger(0, true, {100, 200});
  // The finger set above reaches the controller after a frame has been stepped, so each change of
  // position is followed by a Step.
  Step();
  ASSERT_EQ(controller->ReadInput(0.016f), 1);
  EXPECT_EQ(Finger().phase, TouchPhase::Began);
  EXPECT_EQ(Finger().position, (engine::Vector2{100, 200}));
  EXPECT_EQ(Finger().tapCount, engine.GetInput().GetTouch(0).tapCount);
  input.SetFinger(0, true, {110, 200});
  Step(0.25);
  ASSERT_EQ(controller->ReadInput(0.25f), 1);
  EXPECT_EQ(Finger().phase, TouchPhase::Moved);
  EXPECT_EQ(Finger().deltaPosition, (engine::Vector2{10, 0}));
  // Compared with what the engine reports for the same touch, so the test holds however the engine
  // measures that time.
  EXPECT_FLOAT_EQ(Finger().deltaTime, engine.GetInput().GetTouch(0).deltaTime);
  EXPECT_GT(Finger().deltaTime, 0);
}

}  // namespace
