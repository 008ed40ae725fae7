#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

class LineDrawerScript;

// The dotted line of a unit drag (also driven by the tutorial's hand and hero animations).
class DragLineFeedback : public engine::Component {
 public:
  engine::Ref<LineDrawerScript> lineDrawer;

  // Sets both points and turns the line on when it is off.
  void DrawLine(engine::Vector2 start, engine::Vector2 end);
  void SetStartPosition(engine::Vector2 point);
  // Turns the line off when it is on.
  void HideLine();
};

}  // namespace client
