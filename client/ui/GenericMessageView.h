#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// The shared message box: a localised title and description, one or two coloured buttons that
// may ask for a confirming second press, an optional close by tapping outside, and an
// awaitable form. Its animator has the states "Show" and "Hide"; the event at the end of
// "Hide" ("OnHideCompleted") deactivates it.
class GenericMessageView : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  enum class GenericButtonColor : std::int32_t { Green = 0, Yellow = 1, Red = 2, Blue = 3 };
  using Callback = std::function<void(GenericMessageView&)>;

  struct GenericMessageButtonConfig {
    std::optional<std::string> textKey;
    Callback callback;
    GenericButtonColor color = GenericButtonColor::Green;
    bool confirmEnabled = false;
  };
  struct GenericMessageViewConfig {
    std::optional<std::string> titleKey;
    std::optional<std::string> descriptionKey;
    bool tapOutsideClose = false;
    Callback closeCallback;
    bool warningLogoEnabled = false;
    std::optional<std::string> descriptionWithBackgroundKey;
    // A text-renderer alignment code; 0 means centre (514).
    std::int32_t descriptionAlignment = 0;
    std::optional<GenericMessageButtonConfig> firstButton;
    std::optional<GenericMessageButtonConfig> secondButton;
  };
  static constexpr std::int32_t CenterAlignment = 514;

  engine::Ref<engine::Animator> animator;
  engine::Ref<DropShadowText> titleText, descriptionText, descriptionWithBackgroundText, okButtonText, cancelButtonText;
  engine::Ref<engine::Button> okButton, cancelButton;
  std::string greenButtonSprite = "ButtonGreen", yellowButtonSprite = "ButtonYellow", redButtonSprite = "ButtonRed",
              blueButtonSprite = "ButtonBlue";
  engine::Ref<engine::Button> backgroundButton, closeButton;
  engine::Ref<engine::Image> background, warningLogoTitle;
  engine::Ref<engine::SceneObject> content;

  // One button; keeps the button colour, the confirm colour, the alignment, the warning logo and
  // the description with background as they were. Logs the title key to analytics.
  void Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey, Callback okButtonCallback,
            bool confirmEnabled, bool tapOutsideClose);
  void Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
            const std::string& redButtonKey, Callback greenButtonCallback, Callback redButtonCallback, bool confirmEnabled,
            GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor, GenericButtonColor confirmButtonColor,
            bool tapOutsideClose, Callback closeCallback, bool warningLogoEnabled, const std::string& descriptionWithBackgroundKey,
            std::int32_t descriptionAlignment);
  // The record is copied.
  void Show(GenericMessageViewConfig configuration);
  // Completes with true after the button press (the box is hiding by then), or with false when
  // the box was closed another way (a tap outside, another Hide) or destroyed.
  engine::Task<bool> ShowTask(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                              bool tapOutsideClose, bool withBackground);
  void Hide();
  // Completes at once, before the hide animation has played.
  engine::Task<> HideTask();
  [[nodiscard]] bool IsVisible() const { return Owner()->ActiveSelf(); }
  void OkButtonClick();
  void RedButtonClick();
  void OnHideCompleted();
  void Init();
  [[nodiscard]] const std::string& GetButtonImageByColor(GenericButtonColor color) const;
  engine::Routine RestartLayoutRoutine();
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] GenericButtonColor OkButtonColor() const { return _okButtonColor; }
  [[nodiscard]] GenericButtonColor CancelButtonColor() const { return _cancelButtonColor; }
  [[nodiscard]] std::array<bool, 2> ConfirmShown() const { return _confirmShown; }

 protected:
  void Awake() override;
  // The text of a key as this box shows it; the extra-button box shows texts unchanged.
  [[nodiscard]] std::string Shown(const std::optional<std::string>& key, bool verbatim) const;
  void SetButtonSprite(engine::Button* button, GenericButtonColor color);
  void SetDescriptionAlignment(std::int32_t code);
  void ShowDescriptionWithBackground(const std::string& key, bool verbatim);
  // The steps every two-button form shares.
  void ShowTwoButtons(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                      const std::string& redButtonKey, Callback greenButtonCallback, Callback redButtonCallback, bool confirmEnabled,
                      GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor, GenericButtonColor confirmButtonColor,
                      const std::string& descriptionWithBackgroundKey, std::int32_t descriptionAlignment, bool verbatim);
  // Activates the view, plays "Show" and sets the tap-outside close.
  void Open(bool tapOutsideClose, Callback closeCallback);
  void SetWarningLogo(bool on);
  void StartLayoutRestart();

  Callback _okButtonCallback, _redButtonCallback;
  std::string _okButtonDefaultKey, _redButtonDefaultKey;
  bool _init = false;
  std::optional<bool> _taskResult;
  bool _hideCompleted = false;
  std::array<bool, 2> _confirmShown{false, false};
  GenericButtonColor _okButtonColor = GenericButtonColor::Yellow;
  GenericButtonColor _cancelButtonColor = GenericButtonColor::Red;
  GenericButtonColor _confirmButtonColor = GenericButtonColor::Green;
  bool _firstButtonConfirmEnabled = false, _secondButtonConfirmEnabled = false;
  std::uint32_t hides_ = 0;

 private:
  void ConfirmStep(int pressed);
};

// The text alignment of a text-renderer alignment code; centre for an unknown code.
[[nodiscard]] engine::TextAlignment AlignmentFromCode(std::int32_t code);

}  // namespace client
