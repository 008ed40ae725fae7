#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

// A dotted line between two points: dots made from a template, spaced segmentLength apart, none
// on either end point. Drawn after each frame's updates while turned on.
class LineDrawerScript : public engine::Component {
 public:
  // A transform with a renderer.
  engine::Ref<engine::SceneObject> dotTemplate;
  // The distance between dots; at or below 0 no dot is drawn.
  float segmentLength = 14;
  // The number of dots made.
  float maxSegmentCount = 160;
  engine::Vector2 startPoint;
  engine::Vector2 endPoint;

  // Turning on shows the dots only while the script itself is enabled.
  void TurnOn();
  void TurnOff();
  [[nodiscard]] bool IsTurnedOff() const { return isTurnedOff_; }
  [[nodiscard]] const std::vector<engine::SceneObject*>& Segments() const { return segmentList_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void SetShown(bool shown);

  std::vector<engine::SceneObject*> segmentList_;
  bool isTurnedOff_ = true;
};

}  // namespace client
