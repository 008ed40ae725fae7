/*
 * Moves a canvas group's alpha with a tween, forwards named animation events to code, and cycles
 * the dots behind a busy text. For a fade, SetVisible picks the range and Fade starts the tween; a
 * shared flag and an id then decide whether that tween's callbacks still count. The busy text
 * keeps a base string without dots, given by SetText or read by Update, and each step rebuilds the
 * shown text from it.
 */
#include "client/ui/Fades.h"

#include "platform/engine/Engine.h"

namespace client {

void FadeUIView::Fade(float from, float to, float time, float delay) {
  engine::CanvasGroup* group = viewCanvas.Get();
  if (group == nullptr) return;
  if (!group->Owner()->ActiveSelf()) group->Owner()->SetActive(true);
  if (_fadeTweenId >= 0) CancelFade();
  // Applied now, not when the delay ends, so the group already has the start value while it waits.
  group->alpha = from;
  const std::int32_t id = nextId_++;
  auto cancelled = std::make_shared<bool>(false);
  engine::Ref<engine::CanvasGroup> target(group);
  engine::Tween& t = engine::Engine::Get().Tweens().To(from, to, time, [target, cancelled](float value) {
    if (*cancelled) return;
    if (engine::CanvasGroup* g = target.Get()) g->alpha = value;
  });
  t.SetEase(engine::Ease::Linear).SetDelay(delay);
  engine::Ref<FadeUIView> self(this);
  t.OnComplete([self, id, target, cancelled] {
    FadeUIView* view = self.Get();
    if (*cancelled || view == nullptr || view->_fadeTweenId != id) return;
    view->_fadeTweenId = -1;
    view->cancelled_.reset();
    const engine::CanvasGroup* g = target.Get();
    view->_isVisible = g != nullptr && g->alpha > 0;
  });
  // Each fade owns its flag: setting the old one silences the old tween and leaves this one
  // running.
  cancelled_ = cancelled;
  _fadeTweenId = id;
}

void FadeUIView::SetVisible(bool visible, float delay) {
  if (visible == _isVisible) return;
  if (visible) {
    Fade(0, alpha, fadeInTime, delay);
  } else {
    Fade(alpha, 0, fadeOutTime, delay);
  }
  // Set at once, so IsVisible gives the target during the delay and the fade, and a repeated call
  // starts nothing.
  _isVisible = visible;
}

void FadeUIView::SetHidden() {
  if (engine::CanvasGroup* group = viewCanvas.Get()) group->alpha = 0;
  _isVisible = false;
}

void FadeUIView::CancelFade() {
  if (_fadeTweenId < 0 || !cancelled_) return;
  // The id stays until the next fade.
  *cancelled_ = true;
  cancelled_.reset();
}

void AnimationEventsDelegate::OnAnimationEvent(const std::string& function) {
  if (function == "OnAnimationStarted") OnAnimationStarted();
  if (function == "OnAnimationCompleted") OnAnimationCompleted();
}

void CustomAnimatorEvents::OnAnimationEvent(const std::string& function) {
  if (function == "CustomEvent01Reached") CustomEvent01Reached();
  if (function == "CustomEvent02Reached") CustomEvent02Reached();
  if (function == "OnEventHideCompleted") OnEventHideCompleted();
}

void LoadingTextAnimator::OnEnable() {
  _currentDelay = 0;
  _currentLoop = 0;
}

void LoadingTextAnimator::OnDisable() {
  if (engine::Text* t = text.Get(); t != nullptr && !_baseString.empty()) t->SetText(_baseString);
}

void LoadingTextAnimator::Update() {
  _currentDelay -= engine::Engine::Get().GetTime().UnscaledDeltaTime();
  if (_currentDelay > 0) return;
  engine::Text* t = text.Get();
  if (t == nullptr) return;
  if (_baseString.empty()) _baseString = t->GetText();
  const std::int32_t loops = _maxLoop < 1 ? 1 : _maxLoop;
  // Steps before writing: with _maxLoop 4 the dots run 1, 2, 3, 0, and with 1 they stay at 0, so
  // the pivot below is never moved.
  _currentLoop = (_currentLoop + 1) % loops;
  _currentDelay = delay;
  // Pins the left edge so that added dots extend the text to the right. A 200 by 40 rect gets
  // pivot x 0 and position (-100, -20), which keeps it centred horizontally.
  if (_currentLoop == 1 && adjustPivot) {
    engine::SceneObject* o = t->Owner();
    const engine::Vector2 size = o->RectSize();
    o->rect.pivot = {0, o->rect.pivot.y};
    o->localPosition.x = -0.5f * size.x;
    o->localPosition.y = -0.5f * size.y;
  }
  t->SetText(_baseString + std::string(static_cast<std::size_t>(_currentLoop), '.'));
}

void LoadingTextAnimator::SetText(const std::string& value) {
  _baseString = value;
  _currentDelay = 0;
  _currentLoop = 0;
  engine::Text* t = text.Get();
  if (t == nullptr) return;
  // Undoes the left pin of Update; the next one-dot step measures and pins again for the new text.
  if (adjustPivot) {
    engine::SceneObject* o = t->Owner();
    o->rect.pivot = {0.5f, o->rect.pivot.y};
    o->localPosition.x = 0;
    o->localPosition.y = 0;
  }
  t->SetText(_baseString);
}

void LoadingTextAnimator::Show() {
  Owner()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
}

void LoadingTextAnimator::Hide() {
  if (!Owner()->ActiveInHierarchy()) return;
  if (engine::Animator* a = animator.Get()) {
    a->Play("Hide", 0);
  } else {
    OnHideCompleted();
  }
}

void LoadingTextAnimator::OnHideCompleted() { Owner()->SetActive(false); }

void LoadingTextAnimator::OnAnimationEvent(const std::string& function) {
  if (function == "OnHideCompleted") OnHideCompleted();
}

}  // namespace client
