/*
 * Keeps a pool of dots, made once in Start, and lays as many as fit along the line from startPoint
 * to endPoint after each frame. TurnOn and TurnOff set the flag that LateUpdate checks first;
 * positions are worked out afresh there, so callers only move the end points. Without a template
 * the pool stays empty and nothing is drawn.
 */
#include "client/match/LineDrawerScript.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"

namespace client {

void LineDrawerScript::Start() {
  const engine::SceneObject* dot = dotTemplate.Get();
  if (dot == nullptr) return;
  const int count = static_cast<int>(maxSegmentCount);
  segmentList_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* segment = engine::Engine::Get().Instantiate(*dot, Owner());
    segment->SetActive(false);
    segmentList_.push_back(segment);
  }
}

void LineDrawerScript::SetShown(bool shown) {
  for (engine::SceneObject* segment : segmentList_) segment->SetActive(shown);
}

void LineDrawerScript::TurnOn() {
  if (Enabled()) SetShown(true);
  isTurnedOff_ = false;
}

void LineDrawerScript::TurnOff() {
  // LateUpdate returns early while turned off, so the dots have to be hidden here.
  SetShown(false);
  isTurnedOff_ = true;
}

void LineDrawerScript::LateUpdate() {
  if (isTurnedOff_) return;
  long shown = 0;
  engine::Vector2 direction;
  engine::Quaternion rotation;
  // A distance of 100 at spacing 14 gives 7.14, rounded to 7, so 6 dots at 14 to 84; 35 gives 2.5,
  // rounded to 2, so 1 dot. A zero distance gives -1 and no dots.
  if (segmentLength > 0) {
    const engine::Vector2 delta = endPoint - startPoint;
    const float distance = std::sqrt(delta.SqrMagnitude());
    // Halves go to the even neighbour (the default rounding mode).
    shown = static_cast<long>(std::nearbyint(distance / segmentLength)) - 1;
    if (distance > 0.00001f) direction = delta * (1 / distance);
    rotation = engine::Quaternion::EulerZ(std::atan2(direction.y, direction.x) * 180 / std::numbers::pi_v<float>);
  }
  // Dot i (1 to shown) sits i spacings from the start; dot 0 and the rest are off.
  for (std::size_t i = 0; i < segmentList_.size(); ++i) {
    engine::SceneObject* segment = segmentList_[i];
    const bool on = i >= 1 && static_cast<long>(i) <= shown;
    if (on) {
      const engine::Vector2 at = startPoint + direction * (segmentLength * static_cast<float>(i));
      segment->SetPosition({at.x, at.y, 0});
      segment->localRotation = rotation;
    }
    segment->SetActive(on);
  }
}

}  // namespace client
