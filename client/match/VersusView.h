#pragma once

#include <string>

#include "client/match/UserInputLock.h"
#include "platform/engine/Animator.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/Scene.h"
#include "platform/engine/Tween.h"

namespace client {

class CameraSystem;
class DropShadowText;

// The versus intro at the start of Warmup: the stage-name animation while the camera zooms out
// to 0.6, in to 0.8 and back to the zoom it had, unbound from the stage meanwhile; then
// ClientEvents::EventVersusCompleted. The document's hide state ends with the event "Hide".
class VersusView : public VeyBehaviour, public IUserInputLockHandler, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<DropShadowText> stageName;
  // The zoom factor before the intro; -1 until it runs.
  float _defaultZoom = -1;

  void OnInitialize(Scene& scene);
  void Hide();
  void Deinitialize() {}
  void Show();
  void OnUserInputLockRevoked() override {}
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] bool IsRunning() const { return running_; }

 protected:
  void OnDestroy() override;

 private:
  void OnInitialZoomCompleted(CameraSystem* camera);
  void OnFinalZoomCompleted(CameraSystem* camera);
  // The camera tweens to the factor and the handler follows its completion; a factor the
  // camera's limits keep at the current zoom raises no completion, so the handler runs at once.
  void ZoomThen(CameraSystem& camera, float factor, float duration, engine::Ease ease, void (VersusView::*next)(CameraSystem*));

  engine::Ref<CameraSystem> camera_;
  bool running_ = false;
};

}  // namespace client
