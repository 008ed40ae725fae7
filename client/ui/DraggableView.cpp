/*
 * Moves a panel by the distance the pointer travelled between two drag steps. OnDrag remembers the
 * last point in _position, and the begin and end handlers clear it so that one drag never
 * continues from another's point.
 */
#include "client/ui/DraggableView.h"

#include "client/shell/MainCamera.h"
#include "platform/engine/Engine.h"

namespace client {

void DraggableView::OnBeginDrag(engine::PointerEventData& /*e*/) { _position.reset(); }

void DraggableView::OnEndDrag(engine::PointerEventData& /*e*/) { _position.reset(); }

void DraggableView::OnDrag(engine::PointerEventData& e) {
  const engine::Device& d = engine::Engine::Get().GetDevice();
  const engine::Vector2 screen = e.position;
  const auto width = static_cast<float>(d.screenWidth);
  const auto height = static_cast<float>(d.screenHeight);
  // The edges count as outside, and a zero screen size fails as well, which keeps the divisions
  // below from dividing by zero.
  if (!(screen.x > 0 && screen.x < width) || !(screen.y > 0 && screen.y < height)) return;
  engine::Vector2 point = screen;
  // Without a main camera the panel's canvas maps screen points one to one.
  if (const MainCamera* main = MainCamera::Instance(); main != nullptr && main->Camera() != nullptr) {
    const engine::Vector3 world = main->Camera()->ViewportToWorldPoint({screen.x / width, screen.y / height, 0});
    point = {world.x, world.y};
  }
  if (_position) {
    const engine::Vector3 p = Owner()->Position();
    // From a last point of (100, 50) to (110, 45), a panel at (3, 4) goes to (13, -1). Moving by
    // the difference keeps the grabbed spot under the pointer.
    Owner()->SetPosition({p.x + point.x - _position->x, p.y + point.y - _position->y, p.z});
    e.Use();
  }
  // The first step of a drag just records its point, as there is nothing to measure from yet.
  _position = point;
}

}  // namespace client
