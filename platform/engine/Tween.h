#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class Ease : int { Linear = 0, InQuad, OutQuad, InOutQuad, OutBack };

[[nodiscard]] float Evaluate(Ease ease, float t);

// A running value tween; Kill stops it without its completion callback.
class Tween {
 public:
  void Kill() { killed_ = true; }
  [[nodiscard]] bool IsActive() const { return !killed_ && !complete_; }
  Tween& SetEase(Ease ease) { ease_ = ease; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  Tween& SetUpdate(bool ignoreTimeScale) { unscaled_ = ignoreTimeScale; return *this; }
  Tween& OnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); return *this; }

 private:
  friend class TweenManager;
  float from_ = 0, to_ = 0, duration_ = 0, elapsed_ = 0, delay_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false, killed_ = false, complete_ = false;
  std::function<void(float)> setter_;
  std::function<void()> onComplete_;
};

// Steps every tween once per frame after the routines.
class TweenManager {
 public:
  // Tweens from one value to another over a duration (seconds).
  Tween& To(float from, float to, float duration, std::function<void(float)> setter);
  // Stops every running tween (their completion callbacks do not run).
  int KillAll();
  [[nodiscard]] std::size_t ActiveCount() const;
  void Step(float scaledDelta, float unscaledDelta);

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
