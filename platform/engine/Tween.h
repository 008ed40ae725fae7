#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class Ease : int { Linear = 0, InQuad, OutQuad, InOutQuad, OutBack, InOutSine };

[[nodiscard]] float Evaluate(Ease ease, float t);

// A running value tween; Kill stops it without its completion callback. A finished or killed
// tween is freed at the end of the step: hold its id, not the tween, past the frame it started.
class Tween {
 public:
  void Kill() { killed_ = true; }
  // Unique among the tweens of a manager; never 0.
  [[nodiscard]] int Id() const { return id_; }
  [[nodiscard]] bool IsActive() const { return !killed_ && !complete_; }
  Tween& SetEase(Ease ease) { ease_ = ease; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  Tween& SetUpdate(bool ignoreTimeScale) { unscaled_ = ignoreTimeScale; return *this; }
  Tween& OnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); return *this; }

 private:
  friend class TweenManager;
  int id_ = 0;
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
  // Stops the running tween of that id without its completion callback; false when none runs.
  bool Kill(int id);
  [[nodiscard]] bool IsActive(int id) const;
  [[nodiscard]] std::size_t ActiveCount() const;
  void Step(float scaledDelta, float unscaledDelta);

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  int nextId_ = 1;
};

}  // namespace engine
