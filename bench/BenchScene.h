#pragma once

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"

namespace benchsupport {

// A scene of the menu kind with nothing of its own to set up.
class BenchScene : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// Stands in for the application object: updates the scene each frame.
class SceneDriver : public engine::Component {
 public:
  client::Scene* scene = nullptr;
  client::SceneContext context;
  void Update() override { scene->OnUpdate_Internal(context); }
  void LateUpdate() override { scene->OnLateUpdate_Internal(context); }
};

}  // namespace benchsupport
