/*
 * Keeps one main camera reachable through a static reference. The first component to wake takes
 * it, and a later one destroys its whole owner object instead. OnDestroy clears the reference only
 * for its holder.
 */
#include "client/shell/MainCamera.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace client {
namespace {
engine::Ref<MainCamera>& InstanceRef() {
  static engine::Ref<MainCamera> instance;
  return instance;
}
}  // namespace

MainCamera* MainCamera::Instance() { return InstanceRef().Get(); }

void MainCamera::Awake() {
  if (InstanceRef().Get() != nullptr && InstanceRef().Get() != this) {
    engine::Engine::Get().Destroy(Owner());
    return;
  }
  InstanceRef() = this;
}

void MainCamera::OnDestroy() {
  if (InstanceRef().Raw() == this) InstanceRef() = nullptr;
}

void MainCamera::AddOverlayCamera(engine::Camera* overlay, int order) {
  overlays_.push_back({overlay, order});
  // A stable sort, so overlays of equal order stay in the order they were added.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

void MainCamera::RemoveOverlayCamera(engine::Camera* overlay) {
  std::erase_if(overlays_, [&](const auto& e) { return e.camera == overlay; });
}

}  // namespace client
