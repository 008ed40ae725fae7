#pragma once

#include <vector>

#include "platform/engine/ui/Elements.h"

namespace client {

// The application's main camera under the Game object, with the register of overlay cameras
// (one per scene frontend's canvas) sorted by ascending order.
class MainCamera : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;

  struct OverlayEntry {
    engine::Camera* camera;
    int order;
  };

  [[nodiscard]] static MainCamera* Instance();
  [[nodiscard]] engine::Camera* Camera() const { return camera.Get(); }
  // Appends and re-sorts; the same camera may be added more than once.
  void AddOverlayCamera(engine::Camera* overlay, int order);
  // Removes every entry of the camera.
  void RemoveOverlayCamera(engine::Camera* overlay);
  [[nodiscard]] const std::vector<OverlayEntry>& OverlayCameras() const { return overlays_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<OverlayEntry> overlays_ = [] {
    std::vector<OverlayEntry> v;
    v.reserve(2);
    return v;
  }();
};

}  // namespace client
