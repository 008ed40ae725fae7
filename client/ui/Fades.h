#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Tween.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Fades a canvas group in and out with a linear value tween.
class FadeUIView : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> viewCanvas;
  float fadeInTime = 0.1f;
  float fadeOutTime = 0.05f;
  float alpha = 0.5f;

  // Fades only when the visibility changes; a fade-out always starts from alpha.
  void SetVisible(bool visible, float delay);
  // Alpha 0 at once; a running fade is not cancelled.
  void SetHidden();
  void Fade(float from, float to, float time, float delay);
  void CancelFade();
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  [[nodiscard]] std::int32_t FadeTweenId() const { return _fadeTweenId; }

 protected:
  void OnDisable() override { CancelFade(); }

 private:
  std::int32_t _fadeTweenId = -1;
  std::int32_t nextId_ = 0;
  // Set to stop the running fade; its tween then writes nothing more and completes unheard. A
  // flag rather than the tween itself, which the tween manager may free at any step.
  std::shared_ptr<bool> cancelled_;
  bool _isVisible = false;
};

// Relays the animation events of a view's clips to code.
class AnimationEventsDelegate : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Event<> EventAnimationStarted;
  engine::Event<> EventAnimationCompleted;
  void OnAnimationStarted() { EventAnimationStarted.Invoke(); }
  void OnAnimationCompleted() { EventAnimationCompleted.Invoke(); }
  void OnAnimationEvent(const std::string& function) override;
};

class CustomAnimatorEvents : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Event<> Event01Reached;
  engine::Event<> Event02Reached;
  engine::Event<> EventHideCompleted;
  void CustomEvent01Reached() { Event01Reached.Invoke(); }
  void CustomEvent02Reached() { Event02Reached.Invoke(); }
  void OnEventHideCompleted() { EventHideCompleted.Invoke(); }
  void OnAnimationEvent(const std::string& function) override;
};

// A busy text: its base text followed by 0 to maxLoop - 1 dots, one step per `delay` seconds of
// real time; shown and hidden through its animator.
class LoadingTextAnimator : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  float delay = 1;
  bool adjustPivot = false;
  engine::Ref<engine::Text> text;
  // Dot counts cycle through 0 to _maxLoop - 1; below 1 counts as 1 (no dots).
  std::int32_t _maxLoop = 4;

  void Show();
  // Only when active: plays "Hide", or deactivates at once without an animator.
  void Hide();
  void OnHideCompleted();
  void SetText(const std::string& value);
  [[nodiscard]] engine::Text* GetText() const { return text.Get(); }
  void OnAnimationEvent(const std::string& function) override;
  [[nodiscard]] std::int32_t CurrentLoop() const { return _currentLoop; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float _currentDelay = 0;
  std::string _baseString;
  std::int32_t _currentLoop = 0;
};

}  // namespace client
