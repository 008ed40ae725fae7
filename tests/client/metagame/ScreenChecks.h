#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace screentest {

// The alpha the canvas groups above an object leave it.
inline float EffectiveAlpha(const engine::SceneObject& object) {
  float alpha = 1;
  for (const engine::SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    const auto* group = o->GetComponent<engine::CanvasGroup>();
    if (group == nullptr || !group->Enabled()) continue;
    alpha *= group->alpha;
    if (group->ignoreParentGroups) break;
  }
  return alpha;
}

inline engine::Vector2 Centre(const engine::SceneObject& object) {
  const engine::Rect r = object.WorldRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Drawn where a person sees it: active, not faded out, its centre inside every mask above it.
inline bool Seen(const engine::SceneObject& object) {
  if (!object.ActiveInHierarchy() || EffectiveAlpha(object) <= 0) return false;
  return engine::RectMask2D::InsideMasks(object, Centre(object));
}

}  // namespace screentest
