/*
 * Moves values over time: Step spends a frame's time on a tween's delay first, then on its elapsed
 * time, and hands the eased value to its setter. Killing only sets a flag; Step erases ended
 * tweens after its loop, so callbacks may start or kill tweens meanwhile.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
      // Overshoots before settling: t = 0.5 gives about 1.09, t = 1 gives exactly 1.
      const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
  }
  return t;
}

Tween& TweenManager::To(float from, float to, float duration, std::function<void(float)> setter) {
  auto tween = std::make_unique<Tween>();
  tween->id_ = nextId_++;
  tween->from_ = from;
  tween->to_ = to;
  tween->duration_ = duration;
  tween->setter_ = std::move(setter);
  tweens_.push_back(std::move(tween));
  // The tween lives behind a unique_ptr, so this reference survives growth of the vector.
  return *tweens_.back();
}

int TweenManager::KillAll() {
  int killed = 0;
  for (auto& t : tweens_) {
    if (t->IsActive()) {
      t->Kill();
      ++killed;
    }
  }
  return killed;
}

bool TweenManager::Kill(int id) {
  for (auto& t : tweens_) {
    if (t->id_ == id && t->IsActive()) {
      t->Kill();
      return true;
    }
  }
  return false;
}

bool TweenManager::IsActive(int id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t->id_ == id && t->IsActive(); });
}

std::size_t TweenManager::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->IsActive(); }));
}

void TweenManager::Step(float scaledDelta, float unscaledDelta) {
  // Tweens started by a callback wait for the next Step. Indexing is needed because such a start
  // may reallocate the vector.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[i];
    if (!t.IsActive()) continue;
    float step = t.unscaled_ ? unscaledDelta : scaledDelta;
    if (t.delay_ > 0) {
      // A delay of 0.01 in a step of 0.016 leaves 0.006 for the tween itself.
      const float used = std::min(step, t.delay_);
      t.delay_ -= used;
      step -= used;
      if (t.delay_ > 0) continue;
    }
    t.elapsed_ += step;
    // Without a duration the tween jumps to its end on its first step after the delay.
    const float u = t.duration_ > 0 ? t.elapsed_ / t.duration_ : 1;
    if (t.setter_) t.setter_(t.from_ + (t.to_ - t.from_) * Evaluate(t.ease_, u));
    // The setter may have killed the tween, in which case the completion callback must not run.
    if (u >= 1 && !t.killed_) {
      t.complete_ = true;
      if (t.onComplete_) t.onComplete_();
    }
  }
  std::erase_if(tweens_, [](const auto& t) { return !t->IsActive(); });
}

}  // namespace engine
