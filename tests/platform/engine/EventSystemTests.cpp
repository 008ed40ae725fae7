/*
 * Drives the engine's UI input end to end: buttons, a slider and a scroll view are built on a
 * screen-wide canvas, then pressed through the path-based driver or through raw finger, mouse and
 * key state. The raw-input tests set a state and then step a frame, because the event system sees
 * a press or release when the frame runs. Click counters captured by reference show which target
 * received the input. The current event system is shared state reaching beyond one engine, so two
 * tests check how it changes hands.
 */
#include <gtest/gtest.h>

#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::SceneObject;
using enginetest::EngineFixture;

// A screen canvas with an event system; buttons are placed by centre and size.
class EventSystemTests : public EngineFixture {
 protected:
  void SetUp() override {
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = MakeCanvas("Canvas", 0);
  }
  // Anchors at 0 and 1 with a zero sizeDelta stretch the canvas over the whole screen, so
  // positions measured from its lower corner are also screen points.
  SceneObject* MakeCanvas(const std::string& name, int order) {
    SceneObject* c = engine.CreateObject(name);
    c->rect.anchorMin = {0, 0};
    c->rect.anchorMax = {1, 1};
    c->rect.sizeDelta = {0, 0};
    c->AddComponent<engine::Canvas>()->sortingOrder = order;
    return c;
  }
  // Both anchors sit in the parent's corner, so `at` is the button's centre in screen points. At
  // {100, 100} the 100 by 60 button covers x 50..150 and y 70..130. The listener keeps a reference
  // to `clicks`, so the counter must outlive the last tap.
  engine::Button* MakeButton(SceneObject* parent, const std::string& name, engine::Vector2 at, int& clicks) {
    SceneObject* o = parent->CreateChild(name);
    o->rect.anchorMin = o->rect.anchorMax = {0, 0};
    o->rect.sizeDelta = {100, 60};
    o->localPosition = {at.x, at.y, 0};
    o->AddComponent<engine::Image>();
    auto* b = o->AddComponent<engine::Button>();
    b->onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
  SceneObject* canvas = nullptr;
  engine::UiDriver driver{engine};
};

TEST_F(EventSystemTests, ATapClicksTheTopmostTargetInDrawOrder) {
  int below = 0, above = 0, overlay = 0;
  MakeButton(canvas, "Below", {200, 200}, below);
  MakeButton(canvas, "Above", {200, 200}, above);  // later in the hierarchy: drawn on top
  driver.Tap("Canvas/Above");
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  // A canvas of higher sorting order covers both, even though it comes earlier in no order.
  SceneObject* top = MakeCanvas("Top", 10);
  MakeButton(top, "Overlay", {200, 200}, overlay);
  // The tap aims at the place where Above lies, not at the object itself. Overlay has the same
  // centre on a canvas of order 10 against 0, so it takes the click and Above stays at 1.
  driver.Tap("Canvas/Above");
  EXPECT_EQ(above, 1);
  EXPECT_EQ(overlay, 1);
  EXPECT_FALSE(driver.IsInteractable("Canvas/Above"));
  EXPECT_TRUE(driver.IsInteractable("Top/Overlay"));
}

// The group sits on the canvas, so its settings reach the button through the parent. One switch is
// off at a time, and the last tap, with all of them on again, proves the earlier zeros were not
// caused by a misplaced button.
TEST_F(EventSystemTests, CanvasGroupsAndTheInteractableFlagDecideWhoReceivesATap) {
  int clicks = 0;
  engine::Button* button = MakeButton(canvas, "Button", {100, 100}, clicks);
  auto* group = canvas->AddComponent<engine::CanvasGroup>();
  group->interactable = false;
  driver.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(driver.IsInteractable("Canvas/Button"));
  group->interactable = true;
  group->blocksRaycasts = false;
  driver.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 0);
  group->blocksRaycasts = true;
  button->interactable = false;
  driver.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  driver.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 1);
  // A fully transparent group hides the button, and the driver then refuses the tap with an
  // exception, unlike the blocked taps above, which just do nothing.
  group->alpha = 0;
  EXPECT_FALSE(driver.IsVisible("Canvas/Button"));
  EXPECT_THROW(driver.Tap("Canvas/Button"), std::runtime_error);
}

TEST_F(EventSystemTests, ReleasingAwayFromThePressedTargetIsNoClick) {
  int clicks = 0;
  MakeButton(canvas, "Button", {100, 100}, clicks);
  auto& input = engine.GetInput();
  input.SetFinger(3, true, {100, 100});
  Step();
  input.SetFinger(3, true, {400, 400});
  Step();
  input.SetFinger(3, false, {400, 400});
  Step();
  EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTests, TwentyFingersAndTheMouseArePointersOfTheirOwn) {
  // The vector gets its full size up front because the listeners hold references to its elements;
  // growing it later could move them.
  std::vector<int> clicks(20, 0);
  // Neighbouring buttons overlap, but their centres stay apart: finger 1 lands at y 100, while
  // button 0 spans y 30..90 and button 2 spans 110..170.
  for (int i = 0; i < 20; ++i) MakeButton(canvas, "B" + std::to_string(i), {60.0f + 20 * i, 60.0f + 40 * i}, clicks[static_cast<std::size_t>(i)]);
  auto& input = engine.GetInput();
  // Each button is narrower than its neighbours' spacing in y, so each finger hits its own.
  for (int i = 0; i < 20; ++i) input.SetFinger(i, true, {60.0f + 20 * i, 60.0f + 40 * i});
  Step();
  for (int i = 0; i < 20; ++i) input.SetFinger(i, false, {60.0f + 20 * i, 60.0f + 40 * i});
  Step();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(clicks[static_cast<std::size_t>(i)], 1) << "finger " << i;
  int mouseClicks = 0;
  // The last finger button reaches up to y 850 and this one starts at 870, so the mouse press
  // meets no other target.
  MakeButton(canvas, "Mouse", {450, 900}, mouseClicks);
  input.SetMouse({450, 900}, true);
  Step();
  input.SetMouse({450, 900}, false);
  Step();
  EXPECT_EQ(mouseClicks, 1);
}

TEST_F(EventSystemTests, DraggingMovesASliderAndAScrollRect) {
  SceneObject* s = canvas->CreateChild("Slider");
  s->rect.anchorMin = s->rect.anchorMax = {0, 0};
  s->rect.sizeDelta = {200, 40};
  s->localPosition = {200, 100, 0};  // spans x 100..300
  s->AddComponent<engine::Image>();
  auto* slider = s->AddComponent<engine::Slider>();
  // Dragged 50 to the right from the centre at x 200, the pointer ends at 250, which is (250 -
  // 100) / 200 = 0.75 of the track.
  driver.Drag("Canvas/Slider", {50, 0});
  EXPECT_NEAR(slider->Value(), 0.75f, 0.01f);

  SceneObject* view = canvas->CreateChild("View");
  view->rect.anchorMin = view->rect.anchorMax = {0, 0};
  view->rect.sizeDelta = {200, 200};
  view->localPosition = {270, 500, 0};
  view->AddComponent<engine::Image>();
  SceneObject* content = view->CreateChild("Content");
  // The content hangs from the top edge of the view, so scrolling starts at the top, where the
  // normalized y is 1.
  content->rect.anchorMin = content->rect.anchorMax = {0.5f, 1};
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {200, 600};
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->content = content;
  EXPECT_NEAR(scroll->NormalizedPosition().y, 1, 0.001f);
  // Content of 600 in a view of 200 leaves 400 to scroll. Dragging up by 100 uses a quarter of
  // that, taking y from 1 to 0.75.
  driver.Drag("Canvas/View", {0, 100});
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0.75f, 0.01f);
  // Only 300 are left to scroll, so a drag of 1000 stops at the bottom, at 0.
  driver.Drag("Canvas/View", {0, 1000});
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0, 0.001f);
}

TEST_F(EventSystemTests, OnlyTheLastEnabledEventSystemProcessesInput) {
  int clicks = 0;
  MakeButton(canvas, "Button", {100, 100}, clicks);
  auto* first = engine::EventSystem::Current();
  auto* second = engine.CreateObject("Second")->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::Current(), second);
  // Disabling the newest system hands the role back to the earlier one. Deactivating the owner of
  // that one leaves nobody current, and the tap at the button's centre then goes unprocessed.
  second->SetEnabled(false);
  EXPECT_EQ(engine::EventSystem::Current(), first);
  first->Owner()->SetActive(false);
  EXPECT_EQ(engine::EventSystem::Current(), nullptr);
  driver.TapAt({100, 100});
  EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTests, AnEngineTornDownLeavesNoEventSystemBehind) {
  auto* mine = engine::EventSystem::Current();
  {
    // The clock is declared before the engine that refers to it, so it is destroyed after it.
    // Leaving the block tears down the second engine, and the fixture's event system must be
    // current again.
    engine::ManualClock otherClock;
    engine::Engine other(otherClock);
    other.CreateObject("E")->AddComponent<engine::EventSystem>();
    EXPECT_NE(engine::EventSystem::Current(), mine);
  }
  EXPECT_EQ(engine::EventSystem::Current(), mine);
}

TEST_F(EventSystemTests, EscapeIsTheCancelButtonForOneFrame) {
  auto& input = engine.GetInput();
  input.SetKey(engine::Key::Escape, true);
  Step();
  EXPECT_TRUE(input.GetButtonDown("Cancel"));
  // The key is still held here; the button reads as down just in the frame where the press began.
  Step();
  EXPECT_FALSE(input.GetButtonDown("Cancel"));
  EXPECT_FALSE(input.GetButtonDown("Jump"));
}

TEST_F(EventSystemTests, TheDriverReadsTextsAndStates) {
  SceneObject* label = canvas->CreateChild("Label");
  label->AddComponent<engine::Text>()->SetText("<b>Play</b> now");
  EXPECT_EQ(driver.TextOf("Canvas/Label"), "Play now");
  EXPECT_TRUE(driver.IsVisible("Canvas/Label"));
  label->SetActive(false);
  EXPECT_FALSE(driver.IsActive("Canvas/Label"));
  EXPECT_FALSE(driver.IsVisible("Canvas/Label"));
  // Looking up an unknown path gives null, while tapping one throws, so a mistyped path in a test
  // cannot pass as a tap.
  EXPECT_EQ(driver.Find("Canvas/Nothing"), nullptr);
  EXPECT_THROW(driver.Tap("Canvas/Nothing"), std::runtime_error);
}

}  // namespace
