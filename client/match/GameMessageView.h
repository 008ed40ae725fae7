#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class AnimationEventsDelegate;
class LocalizedText;

enum class MessageSize : std::int32_t { Default = 0, Small = 1, Medium = 2 };

// The bar that empties under a countdown text: the fill image's horizontal scale runs from 1 to 0
// over the fill duration, on the engine's frame time.
class BasicFillbar : public engine::Component {
 public:
  engine::Ref<engine::Image> fillImage;
  float _fillDuration = 5;
  float currentTime = 0;
  bool isFilling = false;
  // Its own animator; boolean "show".
  engine::Ref<engine::Animator> _animator;

  void StartFill();
  void StopFill();
  // Takes a duration above 0; otherwise keeps the old one and logs a warning.
  void SetFillDuration(float duration);
  void Hide();
  void ResetFillbar();

 protected:
  void Start() override { ResetFillbar(); }
  void Update() override;

 private:
  void SetShow(bool show);
};

// One centred text at a time over a background that fades in and out: wave titles, countdown
// numbers, a countdown bar with its start text, a waiting indicator and toasts. A text asked for
// with ShowMessage waits until the background reports that it started; a text already showing is
// replaced at once and its completion is dropped. The background's and the text's animation
// event relays report start and completion; the animators' states play the clips. Main thread.
class GameMessageView : public VeyBehaviour, public IUserInputLockHandler {
 public:
  using Callback = std::function<void(GameMessageView&)>;
  static constexpr const char* ShowKey = "Show";
  static constexpr float OFFSET_DELAY_FOR_ANIMATIONS = 0.4f;

  engine::Ref<engine::Text> messageText;
  std::int32_t defaultFontSize = 70;
  // The text's clip player and its three clips (state names).
  engine::Ref<engine::Animator> anim;
  std::string automaticAnimation = "ShowAndHide";
  std::string onlyShowAnimation = "ShowOnly";
  std::string textLongShowAnimation = "LongShowAndHide";
  // The background (boolean "Show") and the waiting indicator (boolean "Show").
  engine::Ref<engine::Animator> messageAnimator;
  engine::Ref<engine::Animator> waitingAnimator;
  engine::Ref<BasicFillbar> fillbar;
  // The background's relay reports started and completed, the text's relay completed.
  engine::Ref<AnimationEventsDelegate> messageEvents;
  engine::Ref<AnimationEventsDelegate> messageTextEvents;
  bool hideOnAwake = true;

  GameMessageView() = default;
  GameMessageView(const GameMessageView&) = delete;
  GameMessageView& operator=(const GameMessageView&) = delete;
  ~GameMessageView() override;

  // Shows a text at once; the background is left as it is.
  void Show(const std::string& text, MessageSize size, bool showAndHide, Callback onCompleted, bool isLong);
  // Shows a text once the background has appeared, or at once when a text is showing.
  void ShowMessage(const std::string& text, MessageSize size, Callback onCompleted, bool isLong);
  // Counts down with numbers: the first shown is ceil(seconds) - 1, the last 0, in the frame in
  // which the countdown completes.
  void ShowCountdown(float seconds, float speed, Callback onCompleted);
  // The start text with a bar that empties in `time` minus the animations' offset.
  void ShowCountdownBar(const std::string& startText, float speed, float time, MessageSize size);
  void ShowWaiting();
  void HideWaiting();
  void Hide(bool hideBackground);
  // The completion callback form of Hide(false).
  static void Hide(GameMessageView& view) { view.Hide(false); }
  void ShowBackground();
  void HideBackground();
  void SetSize(MessageSize size);

  [[nodiscard]] bool CountdownEnabled() const { return _countdownEnabled; }
  [[nodiscard]] float CountdownTime() const { return _countdownTime; }
  [[nodiscard]] bool MessageStarted() const { return _messageStarted; }
  [[nodiscard]] bool HasPendingCompletion() const { return static_cast<bool>(_onMessageCompleted); }

  void OnUserInputLockRevoked() override {}

 protected:
  void Awake() override;
  void OnDestroy() override;
  // The countdown's time step; the engine runs one fixed step per frame.
  void Update() override;
  void LateUpdate() override;

 private:
  void OnMessageStarted();
  void OnMessageCompleted();
  void OnTextCompleted();
  void Disconnect();

  LocalizedText* localizedText_ = nullptr;
  float _countdownTime = 0;
  float _countdownSpeed = 1;
  std::int32_t _countdownNumber = 0;
  bool _countdownEnabled = false;
  Callback _onCountdownCompleted;
  Callback _onMessageCompleted;
  std::vector<std::function<void()>> _onMessageStarted;
  bool _messageStarted = false;
  bool textShowAndHide_ = false;
  engine::Ref<AnimationEventsDelegate> connectedBackground_;
  engine::Ref<AnimationEventsDelegate> connectedText_;
  int startedListener_ = 0;
  int completedListener_ = 0;
  int textCompletedListener_ = 0;
};

// Sets an animator's boolean and, when the animator has a state of the boolean's value ("Show" or
// "Hide" for true or false), plays it: the states stand for the transitions the boolean drives.
void SetAnimatorShown(engine::Animator* animator, const std::string& key, bool shown);

}  // namespace client
