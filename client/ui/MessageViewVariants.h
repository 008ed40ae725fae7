#pragma once

#include <string>

#include "client/ui/GenericMessageView.h"
#include "platform/engine/ContentCatalog.h"

namespace client {

// The message box with a third, auxiliary button. Its callers build their texts themselves, so
// every text is shown as given, never looked up.
class GenericMessageViewWithButton : public GenericMessageView {
 public:
  engine::Ref<engine::Button> auxButton;
  engine::Ref<DropShadowText> auxButtonText;

  void Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
            const std::string& redButtonKey, const std::string& auxButtonKey, Callback greenButtonCallback, Callback redButtonCallback,
            Callback auxButtonCallback, bool confirmEnabled, GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor,
            GenericButtonColor confirmButtonColor, bool tapOutsideClose, Callback closeCallback, bool warningLogoEnabled,
            const std::string& descriptionWithBackgroundKey, std::int32_t descriptionAlignment);
  void Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
            const std::string& auxButtonString, Callback okButtonCallback, Callback auxButtonCallback, bool confirmEnabled,
            bool tapOutsideClose);
  // No confirm step and no hiding; Hide keeps this callback.
  void AuxButtonClick();

 protected:
  void Awake() override;

 private:
  Callback _auxButtonCallback;
};

// A one-button box that needs no application object: the start scene reports a failed
// download with it before the application object exists.
class BasicMessageView : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  using Callback = std::function<void(BasicMessageView&)>;
  engine::Ref<engine::Animator> animator;
  engine::Ref<DropShadowText> titleText, descriptionText, okButtonText;
  engine::Ref<engine::Button> okButton;
  engine::Ref<engine::SceneObject> content;

  void Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey, Callback okButtonCallback);
  void Hide();
  void OkButtonClick();
  void OnHideCompleted() { Owner()->SetActive(false); }
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void Awake() override;

 private:
  void Init();
  engine::Routine RestartLayoutRoutine();
  Callback _okButtonCallback;
  bool _init = false;
};

namespace BasicMessageViewUtils {
// Shows the download error on the loaded BasicMessageView (inactive ones too) or on a new one
// made from the template at assetRef, and ends 0.2 s (game time) after the retry press. A
// template that cannot be made is logged and the routine ends after 2 s, so the caller retries.
engine::Routine ShowDownloadError(engine::ContentCatalog* content, std::string assetRef);
}  // namespace BasicMessageViewUtils

}  // namespace client
