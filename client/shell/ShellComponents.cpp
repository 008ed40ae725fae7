/*
 * Registers the shell's component types by name in the engine's global registry, with the listed
 * fields of those that have some, and does so once however often it is called.
 */
#include "client/shell/ShellComponents.h"

#include "client/shell/EditingMarkers.h"
#include "client/shell/MainCamera.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/UIFrontend.h"
#include "client/shell/UIView.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterShellComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  // One name stands for the whole set: UIFrontend is registered first, so finding it means an
  // earlier call came this way, and the editing markers are skipped too.
  if (registry.Find("UIFrontend") != nullptr) return;
  registry.Register<UIFrontend>("UIFrontend").Field("canvas", &UIFrontend::canvas).Field("defaultViews", &UIFrontend::defaultViews);
  registry.Register<UIView>("UIView")
      .Field("closeButton", &UIView::closeButton)
      .Field("backgroundButton", &UIView::backgroundButton)
      .Field("mainCanvasGroup", &UIView::mainCanvasGroup)
      .Field("isTabView", &UIView::isTabView);
  registry.Register<TabUIView>("TabUIView").Field("buttonIndex", &TabUIView::buttonIndex);
  registry.Inherit<TabUIView, UIView>();
  registry.Register<MainCamera>("MainCamera").Field("camera", &MainCamera::camera);
  registry.Register<PoolableBehaviour>("PoolableBehaviour");
  RegisterEditingMarkers();
}

}  // namespace client
