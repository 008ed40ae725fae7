/*
 * Gives shell tests a scene, scene parts and views that write their hooks to one shared log, plus
 * a fixture that builds them from JSON. The component types are registered by name first, since
 * Build looks them up in the global registry; Initialize then steps frames until the scene's
 * start-up routine has ended. After that a SceneDriver passes each engine frame on to the scene.
 * Tests compare the log with an expected order of calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/Scene.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIFrontend.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/platform/engine/EngineFixture.h"

namespace shelltest {

// Every hook of the test views and scene parts lands here, in call order.
inline std::vector<std::string>& Log() {
  // An inline function's static is one object for the whole program, so entries from different
  // source files land in the same list, and it lives on from test to test.
  static std::vector<std::string> log;
  return log;
}
inline void Note(const std::string& entry) { Log().push_back(entry); }

class TestScene : public client::Scene {
 public:
  // Filled from the JSON field of the same name, which RegisterTestComponents binds.
  std::string uiSceneName;
  using client::Scene::SetState;

 protected:
  std::string UISceneName() const override { return uiSceneName; }
  void OnInitialize() override { Note("scene:OnInitialize"); }
  void OnDeinitialize() override { Note("scene:OnDeinitialize"); }
};

// A scene part that is both updatable and late-updatable.
class TestPart : public engine::Component, public client::IUpdatableSceneComponent, public client::ILateUpdatableSceneComponent {
 public:
  void Initialize(client::Scene&) override { Note(Name() + ":Initialize"); }
  void Deinitialize() override { Note(Name() + ":Deinitialize"); }
  void OnUpdate(client::SceneContext&) override { Note(Name() + ":OnUpdate"); }
  void OnLateUpdate(client::SceneContext&) override { Note(Name() + ":OnLateUpdate"); }
};

class PlainPart : public engine::Component, public client::ISceneComponent {
 public:
  void Initialize(client::Scene&) override { Note(Name() + ":Initialize"); }
  void Deinitialize() override {}
};

class RecordingView : public client::UIView {
 public:
  // Views this one closes from its update, by object name.
  std::vector<std::string> closeOnUpdate;

 protected:
  void OnInitialize() override { Note(Name() + ":OnInitialize"); }
  void OnOpen() override { Note(Name() + ":OnOpen"); }
  void OnClosed() override { Note(Name() + ":OnClosed"); }
  void OnVisible() override { Note(Name() + ":OnVisible"); }
  void OnHidden() override { Note(Name() + ":OnHidden"); }
  void OnUpdate(client::SceneContext&) override;
};

// Records both forms of each hook. The index in the entry, as in "TabA:OnOpen(1)", shows which
// overload the frontend called and with what value.
class RecordingTab : public client::TabUIView {
 protected:
  void OnOpen() override { Note(Name() + ":OnOpen"); }
  void OnOpen(int previous) override { Note(Name() + ":OnOpen(" + std::to_string(previous) + ")"); }
  void OnClosed() override { Note(Name() + ":OnClosed"); }
  void OnClosed(int next) override { Note(Name() + ":OnClosed(" + std::to_string(next) + ")"); }
};

inline void RecordingView::OnUpdate(client::SceneContext&) {
  Note(Name() + ":OnUpdate");
  // Runs inside the frontend's own update pass, so it changes the open views while they are being
  // visited. Names are looked up on each update, and one that finds no view is skipped.
  for (const auto& name : closeOnUpdate) {
    if (auto* v = Frontend()->FindView<client::UIView>(name)) Frontend()->CloseView(*v, 0);
  }
}

inline void RegisterTestComponents() {
  client::RegisterShellComponents();
  auto& r = engine::ComponentRegistry::Global();
  // The registry outlives a single fixture, so from the second fixture on the types are already
  // there and must not be registered again. TestScene is the first registered below and stands for
  // the whole group.
  if (r.Find("TestScene") != nullptr) return;
  r.Register<TestScene>("TestScene").Field("uiSceneName", &TestScene::uiSceneName);
  r.Register<TestPart>("TestPart");
  r.Register<PlainPart>("PlainPart");
  r.Register<RecordingView>("RecordingView");
  r.Inherit<RecordingView, client::UIView>();
  r.Register<RecordingTab>("RecordingTab");
  r.Inherit<RecordingTab, client::TabUIView>();
}

// Stands in for Game: runs the current scene's update and late update each frame.
class SceneDriver : public engine::Component {
 public:
  client::Scene* scene = nullptr;
  client::SceneContext context;
  void Update() override {
    if (scene != nullptr) scene->OnUpdate_Internal(context);
  }
  void LateUpdate() override {
    if (scene != nullptr) scene->OnLateUpdate_Internal(context);
  }
};

class ShellFixture : public enginetest::EngineFixture {
 protected:
  ShellFixture() {
    // Registration has to come before any Build, and the log is emptied so that entries of an
    // earlier test don't show up in this one.
    RegisterTestComponents();
    Log().clear();
  }
  engine::SceneObject* Build(const std::string& json) {
    return engine::ComponentRegistry::Global().Build(engine::Json::parse(json), engine.Scenes().ActiveScene(), nullptr);
  }
  // Runs the scene's initialisation routine to its end.
  void Initialize(client::Scene& scene) {
    auto handle = engine.Routines().Start(&scene, scene.Initialize());
    // The limit of 20 frames turns a routine that never finishes into a failed assertion instead
    // of a hang.
    for (int i = 0; i < 20 && handle.IsRunning(); ++i) Step();
    ASSERT_FALSE(handle.IsRunning());
  }
};

}  // namespace shelltest
