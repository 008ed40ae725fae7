/*
 * Sets up a small UI scene for widget tests and offers helpers that add boxes, images, buttons and
 * labels to it. The constructor creates the event system and canvas, then subscribes the recorder
 * to the sound signal; the destructor unsubscribes it. Tests build widgets with the helpers, act
 * on them through the driver and read the recorded names from Sounds().
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/DropShadowText.h"
#include "client/ui/UiSound.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/platform/engine/EngineFixture.h"

namespace uitest {

// Widgets built in code under a full-screen canvas, driven on the manual clock; every sound a
// widget asks for is recorded.
class WidgetFixture : public enginetest::EngineFixture {
 protected:
  WidgetFixture() {
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine.CreateObject("Canvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
    client::UiSound::PlayRequested().Connect(client::Signal<const std::string&>::Bind(&WidgetFixture::RecordSound));
    // The list is static and outlives a fixture, so names left by an earlier test are dropped
    // here.
    Sounds().clear();
  }
  ~WidgetFixture() override {
    // Binds the same static function as the constructor did, so that the signal can find the
    // connection to remove.
    client::UiSound::PlayRequested().Disconnect(client::Signal<const std::string&>::Bind(&WidgetFixture::RecordSound));
  }
  static std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
  }
  static void RecordSound(const std::string& name) { Sounds().push_back(name); }

  // A rectangle at a centre point of the screen (y up), of a size.
  engine::SceneObject* Box(const std::string& name, engine::Vector2 centre, engine::Vector2 size, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = engine.CreateObject(name, parent != nullptr ? parent : canvas);
    if (parent == nullptr || parent == canvas) {
      // Both anchors on one corner make the rectangle's size equal sizeDelta, whatever the canvas
      // measures. Under another parent the default anchors stay.
      o->rect.anchorMin = o->rect.anchorMax = {0, 0};
      o->localPosition = {centre.x, centre.y, 0};
    } else {
      o->localPosition = {centre.x, centre.y, 0};
    }
    o->rect.sizeDelta = size;
    return o;
  }
  engine::Image* ImageBox(const std::string& name, engine::Vector2 centre, engine::Vector2 size, engine::SceneObject* parent = nullptr) {
    return Box(name, centre, size, parent)->AddComponent<engine::Image>();
  }
  engine::Button* ButtonBox(const std::string& name, engine::Vector2 centre, engine::Vector2 size, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = Box(name, centre, size, parent);
    o->AddComponent<engine::Image>();
    return o->AddComponent<engine::Button>();
  }
  client::DropShadowText* Label(const std::string& name, engine::SceneObject* parent) {
    engine::SceneObject* o = engine.CreateObject(name, parent);
    auto* text = o->AddComponent<engine::Text>();
    auto* label = o->AddComponent<client::DropShadowText>();
    // The label draws through the Text beside it, and nothing else here links the two.
    label->_text = text;
    return label;
  }

  engine::SceneObject* canvas = nullptr;
  // Built before the constructor body runs, so before the event system and canvas exist.
  engine::UiDriver driver{engine, clock};
};

}  // namespace uitest
