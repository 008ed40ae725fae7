#pragma once

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"

namespace client {

// The root of the main (meta-game) scene: post-processing switch and the activation steps.
class MainScene : public Scene {
 public:
  engine::Ref<engine::SceneObject> postProcessVolume;

  // Whether the client constants allow post-processing and HDR.
  static bool& PostProcessAllowed();
  void TurnOnPP();
  void TurnOffPP();

 protected:
  void OnPreInitialize() override;
  void OnInitialize() override;
  void OnDeinitialize() override {}
  engine::Routine LoadData() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::Routine ActivateRoutine();
  void OnRemoteConfigReady();
  bool subscribed_ = false;
};

}  // namespace client
