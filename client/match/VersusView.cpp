/*
 * Runs the versus intro as a chain of camera zooms in which the end of one step starts the next.
 * Show starts the chain, ZoomThen connects a handler to the camera's completion signal, and the
 * handler disconnects itself before it goes on. The last one binds the camera to its bounds again
 * and emits EventVersusCompleted.
 */
#include "client/match/VersusView.h"

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"

namespace client {

namespace {

constexpr float IntroZoom = 0.6f;
constexpr float IntroSecondZoom = 0.8f;
constexpr float IntroSecondZoomTime = 1.7833333f;
constexpr float IntroBackTime = 0.6f;

}  // namespace

void VersusView::OnInitialize(Scene& /*scene*/) { Owner()->SetActive(false); }

void VersusView::Hide() { Owner()->SetActive(false); }

void VersusView::OnAnimationEvent(const std::string& function) {
  if (function == "Hide") Hide();
}

void VersusView::OnDestroy() {
  // Show sets camera_, so a view that was never shown has nothing to disconnect. Either step may
  // be pending, hence both handlers.
  if (CameraSystem* camera = camera_.Get()) {
    camera->EventZoomCompleted.Disconnect(Signal<CameraSystem*>::Bind(this, &VersusView::OnInitialZoomCompleted));
    camera->EventZoomCompleted.Disconnect(Signal<CameraSystem*>::Bind(this, &VersusView::OnFinalZoomCompleted));
  }
}

void VersusView::Show() {
  Owner()->SetActive(true);
  if (DropShadowText* text = stageName.Get()) text->SetText("");
  if (engine::Animator* view = animator.Get()) view->Play("VersusStageNameShow", 0);
  CameraSystem* camera = CameraSystem::Instance();
  camera_ = camera;
  // Read before SetZoom below changes it, as the last step tweens back to this value.
  _defaultZoom = camera->GetZoom();
  camera->SetBindCameraToBounds(false);
  camera->SetZoom(IntroZoom);
  // Set before ZoomThen, which may run both handlers within this call; set afterwards, it would
  // overwrite their false.
  running_ = true;
  ZoomThen(*camera, IntroSecondZoom, IntroSecondZoomTime, engine::Ease::OutQuad, &VersusView::OnInitialZoomCompleted);
}

void VersusView::ZoomThen(CameraSystem& camera, float factor, float duration, engine::Ease ease, void (VersusView::*next)(CameraSystem*)) {
  if (camera.AdjustZoom(factor) == camera.GetZoom()) {
    (this->*next)(&camera);
    return;
  }
  camera.EventZoomCompleted.Connect(Signal<CameraSystem*>::Bind(this, next));
  camera.TweenZoom(factor, duration, ease, true);
}

void VersusView::OnInitialZoomCompleted(CameraSystem* camera) {
  // Both steps share one signal, so a handler left connected would run again when the zoom back
  // ends.
  camera->EventZoomCompleted.Disconnect(Signal<CameraSystem*>::Bind(this, &VersusView::OnInitialZoomCompleted));
  if (engine::Animator* view = animator.Get()) view->Play("VersusStageNameHide", 0);
  ZoomThen(*camera, _defaultZoom, IntroBackTime, engine::Ease::InOutQuad, &VersusView::OnFinalZoomCompleted);
}

void VersusView::OnFinalZoomCompleted(CameraSystem* camera) {
  camera->EventZoomCompleted.Disconnect(Signal<CameraSystem*>::Bind(this, &VersusView::OnFinalZoomCompleted));
  camera->SetBindCameraToBounds(true);
  running_ = false;
  ClientEvents::Instance()->EventVersusCompleted.Emit();
}

}  // namespace client
