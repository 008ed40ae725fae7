#pragma once

#include <functional>

#include "platform/engine/Tween.h"

namespace engine {

class SceneObject;

// Tweens that belong to a scene object, on the current engine's tween manager: an object's alpha
// (every Graphic and SpriteRenderer on it, their red, green and blue kept) faded once or back and
// forth without end; every tween of an object stopped at once; whether an object has one running.
// A tween whose object is destroyed stops setting it. Main thread only.
class ObjectTweens {
 public:
  // Fades the object's alpha from `from` to `to` over `duration` seconds; the callback runs when it
  // completes (not when it is killed). The tween's id.
  static int Alpha(SceneObject& object, float from, float to, float duration, Ease ease,
                   std::function<void()> onComplete = {});
  // Fades from `from` to `to`, back to `from`, and so on until killed.
  static void AlphaYoyo(SceneObject& object, float from, float to, float duration, Ease ease);
  // Stops every running tween of the object without their completion callbacks; how many ran.
  static int Kill(const SceneObject& object);
  [[nodiscard]] static bool IsTweening(const SceneObject& object);
};

}  // namespace engine
