/*
 * Shows match messages, countdowns and a draining time bar by coordinating separate animators for
 * the background, the text and the waiting sign. Showing a message normally takes two steps: the
 * background is switched on and the text is queued, then the background's started event runs the
 * queue. The text's completed event hides the background, and the background's completed event
 * hands control to the caller's callback. Countdowns run on the frame loop instead, with Update
 * lowering the time and LateUpdate reacting to the result.
 */
#include "client/match/GameMessageView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "client/localization/LocalizedText.h"
#include "client/ui/Fades.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

void HideText(GameMessageView& view) { view.Hide(false); }

}  // namespace

// Sets the bool and also plays the matching state directly when the animator has one. An unchanged
// bool still plays the state if the animator is currently in a different one.
void SetAnimatorShown(engine::Animator* animator, const std::string& key, bool shown) {
  if (animator == nullptr) return;
  const bool was = animator->GetBool(key);
  animator->SetBool(key, shown);
  const char* state = shown ? "Show" : "Hide";
  // A state already entered is not restarted by the same value again.
  if (was == shown && animator->CurrentState() == state) return;
  if (animator->HasState(state)) animator->Play(state);
}

// ---------------------------------------------------------------- BasicFillbar

void BasicFillbar::SetShow(bool show) { SetAnimatorShown(_animator.Get(), "show", show); }

// Without an image nothing is reset, not even the timer.
void BasicFillbar::ResetFillbar() {
  engine::Image* image = fillImage.Get();
  if (image == nullptr) return;
  image->fillAmount = 1;
  currentTime = 0;
  isFilling = false;
  SetShow(false);
}

void BasicFillbar::StartFill() {
  SetShow(true);
  isFilling = true;
  currentTime = 0;
}

void BasicFillbar::StopFill() {
  if (_animator.Get() != nullptr) SetShow(false);
  isFilling = false;
}

void BasicFillbar::Hide() {
  StopFill();
  SetShow(false);
}

// Update divides by this duration, so zero and negative values are refused and the previous
// duration stays in force.
void BasicFillbar::SetFillDuration(float duration) {
  if (duration > 0) {
    _fillDuration = duration;
    return;
  }
  engine::Logger::LogWarning("Duration must be greater than 0 seconds");
}

void BasicFillbar::Update() {
  engine::Image* image = fillImage.Get();
  if (!isFilling || image == nullptr) return;
  currentTime += engine::Engine::Get().GetTime().DeltaTime();
  // The bar drains rather than fills: with a duration of 4, one second in gives 1 - 1/4 = 0.75.
  // The clamp keeps a long frame from producing a negative scale.
  const float fraction = std::clamp(1 - currentTime / _fillDuration, 0.0f, 1.0f);
  image->Owner()->localScale.x = fraction;
  if (fraction <= 0) {
    isFilling = false;
    SetShow(false);
  }
}

// ---------------------------------------------------------------- GameMessageView

GameMessageView::~GameMessageView() { Disconnect(); }

void GameMessageView::Awake() {
  if (engine::Text* text = messageText.Get()) localizedText_ = text->GetComponent<LocalizedText>();
  if (hideOnAwake) Hide(false);
  if (AnimationEventsDelegate* background = messageEvents.Get()) {
    startedListener_ = background->EventAnimationStarted.AddListener([this] { OnMessageStarted(); });
    completedListener_ = background->EventAnimationCompleted.AddListener([this] { OnMessageCompleted(); });
    // Remembers the delegate that holds the listeners, so Disconnect removes them from that one
    // even if the public field is reassigned later. The listeners capture this and must not
    // outlive the view.
    connectedBackground_ = background;
  }
  if (AnimationEventsDelegate* text = messageTextEvents.Get()) {
    textCompletedListener_ = text->EventAnimationCompleted.AddListener([this] { OnTextCompleted(); });
    connectedText_ = text;
  }
}

void GameMessageView::OnDestroy() { Disconnect(); }

// Runs from both OnDestroy and the destructor; clearing the references makes the second call do
// nothing.
void GameMessageView::Disconnect() {
  if (AnimationEventsDelegate* background = connectedBackground_.Get()) {
    background->EventAnimationStarted.RemoveListener(startedListener_);
    background->EventAnimationCompleted.RemoveListener(completedListener_);
  }
  if (AnimationEventsDelegate* text = connectedText_.Get()) text->EventAnimationCompleted.RemoveListener(textCompletedListener_);
  connectedBackground_ = nullptr;
  connectedText_ = nullptr;
}

// The text, waiting sign and bar always go; the background goes only on request, so one message
// can replace another without it closing.
void GameMessageView::Hide(bool hideBackground) {
  if (hideBackground) SetAnimatorShown(messageAnimator.Get(), ShowKey, false);
  if (engine::Text* text = messageText.Get()) text->Owner()->SetActive(false);
  if (waitingAnimator.Get() != nullptr) SetAnimatorShown(waitingAnimator.Get(), ShowKey, false);
  if (BasicFillbar* bar = fillbar.Get()) bar->Hide();
}

void GameMessageView::ShowBackground() { SetAnimatorShown(messageAnimator.Get(), ShowKey, true); }

void GameMessageView::HideBackground() { SetAnimatorShown(messageAnimator.Get(), ShowKey, false); }

// The size factor and the localization multiplier combine: a default of 40 at Medium is 30, and a
// multiplier of 1.2 makes it 36. A multiplier of 0 or less is ignored.
void GameMessageView::SetSize(MessageSize size) {
  engine::Text* text = messageText.Get();
  if (text == nullptr) return;
  float fontSize = static_cast<float>(defaultFontSize);
  if (size == MessageSize::Medium) fontSize *= 0.75f;
  if (size == MessageSize::Small) fontSize *= 0.5f;
  if (localizedText_ != nullptr && localizedText_->FontSizeMultiplier() > 0) fontSize *= localizedText_->FontSizeMultiplier();
  text->fontSize = fontSize;
}

void GameMessageView::Show(const std::string& text, MessageSize size, bool showAndHide, Callback onCompleted, bool isLong) {
  // Clears the previous text, waiting sign and bar first, which is why the bar is started after
  // Show and not before it.
  Hide(false);
  SetSize(size);
  const std::string& clip = showAndHide ? (isLong ? textLongShowAnimation : automaticAnimation) : onlyShowAnimation;
  if (engine::Text* label = messageText.Get()) {
    label->SetText(text);
    label->Owner()->SetActive(true);
  }
  if (engine::Animator* player = anim.Get(); player != nullptr && player->HasState(clip)) player->Play(clip);
  textShowAndHide_ = showAndHide;
  _onMessageCompleted = std::move(onCompleted);
}

void GameMessageView::ShowMessage(const std::string& text, MessageSize size, Callback onCompleted, bool isLong) {
  ShowBackground();
  // Without a callback, the default one hides the text and leaves the background alone.
  Callback completion = onCompleted ? std::move(onCompleted) : Callback(&HideText);
  // A callback still pending means a message is already up, so the new text replaces it at once
  // instead of waiting for a started event. The old callback is dropped without being called.
  if (_onMessageCompleted) {
    _onMessageCompleted = nullptr;
    Show(text, size, true, std::move(completion), isLong);
    return;
  }
  _onMessageStarted.push_back([this, text, size, completion = std::move(completion), isLong] { Show(text, size, true, completion, isLong); });
}

void GameMessageView::ShowCountdown(float seconds, float speed, Callback onCompleted) {
  Hide(false);
  _countdownTime = seconds;
  _countdownSpeed = speed;
  _countdownEnabled = true;
  _countdownNumber = static_cast<std::int32_t>(std::ceil(seconds));
  _onCountdownCompleted = std::move(onCompleted);
  ShowBackground();
}

void GameMessageView::ShowCountdownBar(const std::string& startText, float speed, float time, MessageSize size) {
  ShowBackground();
  _countdownTime = time;
  _countdownSpeed = speed;
  _onMessageStarted.push_back([this, startText, size] {
    Show(startText, size, false, Callback(&HideText), false);
    if (BasicFillbar* bar = fillbar.Get()) {
      // Read when the background has started, not when queued. Update has been lowering the time
      // meanwhile, so the bar gets only what is left, less the animation delay.
      bar->SetFillDuration(_countdownTime - OFFSET_DELAY_FOR_ANIMATIONS);
      bar->StartFill();
    }
  });
}

void GameMessageView::ShowWaiting() { SetAnimatorShown(waitingAnimator.Get(), ShowKey, true); }

void GameMessageView::HideWaiting() { SetAnimatorShown(waitingAnimator.Get(), ShowKey, false); }

void GameMessageView::OnTextCompleted() {
  // A show-and-hide clip ends with the text gone.
  if (textShowAndHide_) {
    if (engine::Text* text = messageText.Get()) text->Owner()->SetActive(false);
  }
  HideBackground();
}

void GameMessageView::OnMessageStarted() {
  _messageStarted = true;
  // The queue is emptied before it runs, so a call that queues another message neither disturbs
  // this loop nor runs in it.
  auto started = std::move(_onMessageStarted);
  _onMessageStarted.clear();
  for (const auto& call : started) {
    if (call) call();
  }
}

void GameMessageView::OnMessageCompleted() {
  Callback completion = std::move(_onMessageCompleted);
  // Cleared before the call, so a callback that shows a new message takes the queued path, and the
  // callback it registers isn't wiped afterwards.
  _onMessageCompleted = nullptr;
  if (completion) completion(*this);
  _messageStarted = false;
}

// Runs even with no numeric countdown enabled, because the bar's duration also depends on this
// time.
void GameMessageView::Update() { _countdownTime -= engine::Engine::Get().GetTime().DeltaTime() * _countdownSpeed; }

void GameMessageView::LateUpdate() {
  if (!_countdownEnabled) return;
  // A frame that steps past 0 still ends on 0.
  const std::int32_t number = std::max(static_cast<std::int32_t>(std::ceil(_countdownTime)), 0);
  // Text is shown only when the rounded-up number changes: 2.3 and 2.1 both give 3, and 1.9 then
  // shows 2.
  if (number != _countdownNumber) {
    Show(std::to_string(number), MessageSize::Default, true, nullptr, false);
    _countdownNumber = number;
  }
  if (_countdownTime <= 0) {
    // Disabled first: the callback may start the next countdown.
    Callback completion = std::move(_onCountdownCompleted);
    _onCountdownCompleted = nullptr;
    _countdownEnabled = false;
    // Comes before the callback so that a background the callback opens stays open.
    HideBackground();
    if (completion) completion(*this);
  }
}

}  // namespace client
