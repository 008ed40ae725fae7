/*
 * Keeps track of the screen areas that HUD elements cover, answers whether a point lies on one,
 * and works out where a rectangle must move to clear them. Elements register with the manager
 * while enabled, and the manager holds plain pointers to them, so the unregistering in OnDisable
 * must not be skipped. Both queries go through the registered elements, which read their
 * rectangles anew on each call.
 */
#include "client/match/HudBoundsManager.h"

#include <algorithm>

#include "client/ui/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

namespace {

// Open overlap, as two rectangles that only touch do not overlap.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.x + a.width > b.x && a.x < b.x + b.width && a.y + a.height > b.y && a.y < b.y + b.height;
}

}  // namespace

void HudElementBounds::Awake() { canvas_ = Owner()->GetComponentInParent<engine::Canvas>(true); }

void HudElementBounds::OnEnable() {
  // With no manager at this moment the element stays unregistered until it is enabled again.
  HudBoundsManager* manager = HudBoundsManager::Instance();
  if (manager == nullptr) return;
  manager->RegisterBounds(this);
  hudBoundsManager_ = manager;
}

void HudElementBounds::OnDisable() {
  // Uses the manager remembered in OnEnable and not the current instance, so the element leaves
  // the list it joined.
  if (HudBoundsManager* manager = hudBoundsManager_.Get()) manager->UnregisterBounds(this);
  hudBoundsManager_ = nullptr;
}

bool RectContainsScreenPoint(const engine::Canvas* canvas, const engine::SceneObject& rect, engine::Vector2 screenPoint) {
  const engine::Camera* camera = canvas != nullptr ? canvas->worldCamera.Get() : nullptr;
  // On an overlay canvas, or without a camera, the screen point is compared with the rectangle
  // directly; otherwise the camera first converts it to world space.
  if (canvas == nullptr || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay || camera == nullptr) {
    return UIUtils::GetWorldRect(rect).Contains(screenPoint);
  }
  const engine::Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
  return UIUtils::GetWorldRect(rect).Contains({world.x, world.y});
}

bool HudElementBounds::IsBlocked(engine::Vector2 screenPoint) const {
  return std::ranges::any_of(bounds, [&](const engine::Ref<engine::SceneObject>& rect) {
    const engine::SceneObject* object = rect.Get();
    return object != nullptr && RectContainsScreenPoint(canvas_.Get(), *object, screenPoint);
  });
}

// Appends without clearing, so the manager can gather several elements into one list.
void HudElementBounds::GetBounds(std::vector<engine::Rect>& rects) const {
  for (const auto& rect : bounds) {
    if (const engine::SceneObject* object = rect.Get()) rects.push_back(UIUtils::GetWorldRect(*object));
  }
}

void HudBoundsManager::RegisterBounds(IHudElementBounds* element) {
  // Null and repeated registrations are ignored, so a single unregistering is enough.
  if (element == nullptr || std::ranges::find(hudElements_, element) != hudElements_.end()) return;
  hudElements_.push_back(element);
}

void HudBoundsManager::UnregisterBounds(IHudElementBounds* element) { std::erase(hudElements_, element); }

bool HudBoundsManager::IsBlocked(engine::Vector2 screenPoint) const {
  return std::ranges::any_of(hudElements_, [&](const IHudElementBounds* element) { return element->IsBlocked(screenPoint); });
}

// Returns the adjusted position and leaves moving the object to the caller. Elements that ignore
// adjustment are left out here but still count in IsBlocked.
engine::Vector3 HudBoundsManager::AdjustPosition(const engine::SceneObject& rectTransform) {
  rects_.clear();
  for (const IHudElementBounds* element : hudElements_) {
    if (!element->IgnoreAdjustPosition()) element->GetBounds(rects_);
  }
  const auto& device = engine::Engine::Get().GetDevice();
  const float halfWidth = static_cast<float>(device.screenWidth) / 2;
  const float halfHeight = static_cast<float>(device.screenHeight) / 2;

  engine::Vector3 position = rectTransform.Position();
  engine::Rect target = UIUtils::GetWorldRect(rectTransform);
  for (const engine::Rect& hud : rects_) {
    if (!Overlaps(hud, target)) continue;
    const float hudTop = hud.y + hud.height;
    const float hudRight = hud.x + hud.width;
    const float targetTop = target.y + target.height;
    const float targetRight = target.x + target.width;
    float dx = 0;
    float dy = 0;
    // The HUD rectangle's place picks the push: wholly in the upper half pushes down, lower half
    // up, then left half right, right half left. With a half height of 500, a HUD bottom at 800
    // and a target top at 850 give dy = -50. A corner element pushes vertically, and one crossing
    // both midlines pushes nothing.
    if (hud.y > halfHeight) {
      if (hud.y < targetTop) dy = hud.y - targetTop;
    } else if (hudTop < halfHeight) {
      if (hudTop > target.y) dy = hudTop - target.y;
    } else if (hudRight < halfWidth) {
      if (hudRight > target.x) dx = hudRight - target.x;
    } else if (hud.x > halfWidth) {
      if (hud.x < targetRight) dx = hud.x - targetRight;
    }
    position.x += dx;
    position.y += dy;
    // The target moves along, so later rectangles are tested against its new place. Earlier ones
    // are not tested again, which makes the result depend on registration order.
    target.x += dx;
    target.y += dy;
  }
  return position;
}

}  // namespace client
