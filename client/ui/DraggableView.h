#pragma once

#include <optional>

#include "platform/engine/ui/Elements.h"

namespace client {

// Lets one pointer drag a panel around; steps with the pointer off the screen are ignored, so
// the first step back moves the panel by the whole way since the last step on the screen.
class DraggableView : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler, public engine::IEndDragHandler {
 public:
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

 private:
  std::optional<engine::Vector2> _position;
};

}  // namespace client
