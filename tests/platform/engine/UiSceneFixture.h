/*
 * Builds the small interactive screen that the driver and script tests share, with helper
 * components that turn input into numbers a test can read. A click on Play raises the click count,
 * changes the title and starts a ShowAfter countdown, which activates the hidden panel from its
 * Update. Drags on the pad and back presses add up in their own recorders. The totals last for the
 * whole test, so later steps see the sum of earlier ones.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Presenter.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/platform/engine/EngineFixture.h"

namespace enginetest {

// Activates its target a number of frames after it is started.
class ShowAfter : public engine::Component {
 public:
  engine::SceneObject* target = nullptr;
  // At or below zero the countdown is idle, so the target is activated once per start: 3, 2, 1,
  // then 0 shows it.
  int framesLeft = -1;
  void Update() override {
    if (framesLeft > 0 && --framesLeft == 0) target->SetActive(true);
  }
};

// Sums the drag it receives.
class DragRecorder : public engine::Component, public engine::IDragHandler {
 public:
  engine::Vector2 total;
  void OnDrag(engine::PointerEventData& e) override { total = total + e.delta; }
};

// Counts back presses.
class BackCounter : public engine::Component {
 public:
  int presses = 0;
  void Update() override { presses += engine::Engine::Get().GetInput().GetButtonDown("Cancel") ? 1 : 0; }
};

// A screen drawn offscreen, driven on the standing manual clock: a title, a "Play" button that
// retitles the screen and shows a panel three frames later, a drag pad and a back counter.
class UiSceneFixture : public EngineFixture {
 protected:
  // The picture takes the device's screen size, so its pixels and the touch positions share one
  // scale.
  UiSceneFixture() : presenter(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false) {
    engine.SetPresenter(&presenter);
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine.CreateObject("Canvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
    back = canvas->AddComponent<BackCounter>();
    title = Box("Title", {270, 880}, {400, 60})->AddComponent<engine::Text>();
    title->SetText("READY");
    engine::SceneObject* play = Box("Play", {270, 480}, {200, 80});
    play->AddComponent<engine::Image>()->color = {0.2f, 0.6f, 0.9f, 1};
    panel = Box("Panel", {270, 250}, {300, 100});
    panel->AddComponent<engine::Image>();
    panel->SetActive(false);
    auto* show = play->AddComponent<ShowAfter>();
    show->target = panel;
    // Each click sets the count to 3 again, even while one is running.
    play->AddComponent<engine::Button>()->onClick.AddListener([this, show] {
      ++clicks;
      title->SetText("PLAYED");
      show->framesLeft = 3;
    });
    engine::SceneObject* pad = Box("Pad", {270, 700}, {300, 120});
    pad->AddComponent<engine::Image>();
    drag = pad->AddComponent<DragRecorder>();
  }
  // The presenter is destroyed before the base's engine, so the engine has to let go of it first.
  ~UiSceneFixture() override { engine.SetPresenter(nullptr); }

  engine::SceneObject* Box(const std::string& name, engine::Vector2 centre, engine::Vector2 size) {
    engine::SceneObject* o = canvas->CreateChild(name);
    // Both anchors at one point keep the box from stretching with the canvas; Play, centred at
    // 270, 480, is hit by a touch there.
    o->rect.anchorMin = o->rect.anchorMax = {0, 0};
    o->rect.sizeDelta = size;
    o->localPosition = {centre.x, centre.y, 0};
    return o;
  }

  engine::Presenter presenter;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::Text* title = nullptr;
  BackCounter* back = nullptr;
  DragRecorder* drag = nullptr;
  int clicks = 0;
  engine::UiDriver driver{engine, clock};
};

}  // namespace enginetest
