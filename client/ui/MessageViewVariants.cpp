/*
 * Fills and opens two kinds of message box, and reports a failed download with the simpler one.
 * GenericMessageViewWithButton sets up the fields of its base class, adds the auxiliary text and
 * callback, then opens the box and restarts its layout. BasicMessageView runs its own cycle: Init
 * puts it away once, Show fills and activates it, Hide starts the closing animation, and the
 * animation's "OnHideCompleted" event deactivates it. ShowDownloadError finds or creates such a
 * box and checks once a frame for a flag that the button's callback sets.
 */
#include "client/ui/MessageViewVariants.h"

#include <memory>

#include "client/analytics/AnalyticsBridge.h"
#include "client/localization/Localization.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

void GenericMessageViewWithButton::Awake() {
  // The listener reads _auxButtonCallback at press time, so one registration serves every later
  // Show, which only swaps the callback.
  if (engine::Button* aux = auxButton.Get()) aux->onClick.AddListener([this] { AuxButtonClick(); });
  GenericMessageView::Awake();
}

void GenericMessageViewWithButton::Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                                        const std::string& redButtonKey, const std::string& auxButtonKey, Callback greenButtonCallback,
                                        Callback redButtonCallback, Callback auxButtonCallback, bool confirmEnabled,
                                        GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor,
                                        GenericButtonColor confirmButtonColor, bool tapOutsideClose, Callback closeCallback,
                                        bool warningLogoEnabled, const std::string& descriptionWithBackgroundKey,
                                        std::int32_t descriptionAlignment) {
  ShowTwoButtons(titleKey, descriptionKey, okButtonKey, redButtonKey, std::move(greenButtonCallback), std::move(redButtonCallback),
                 confirmEnabled, okButtonColor, cancelButtonColor, confirmButtonColor, descriptionWithBackgroundKey, descriptionAlignment,
                 true);
  if (DropShadowText* aux = auxButtonText.Get()) aux->SetText(auxButtonKey);
  _auxButtonCallback = std::move(auxButtonCallback);
  Open(tapOutsideClose, std::move(closeCallback));
  SetWarningLogo(warningLogoEnabled);
  StartLayoutRestart();
}

void GenericMessageViewWithButton::Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                                        const std::string& auxButtonString, Callback okButtonCallback, Callback auxButtonCallback,
                                        bool confirmEnabled, bool tapOutsideClose) {
  if (!_init) Init();
  if (DropShadowText* t = titleText.Get()) t->SetText(titleKey);
  if (DropShadowText* d = descriptionText.Get()) d->SetText(descriptionKey);
  if (DropShadowText* aux = auxButtonText.Get()) aux->SetText(auxButtonString);
  if (DropShadowText* b = okButtonText.Get()) b->SetText(okButtonKey);
  _okButtonDefaultKey = okButtonKey;
  _okButtonCallback = std::move(okButtonCallback);
  _auxButtonCallback = std::move(auxButtonCallback);
  _firstButtonConfirmEnabled = _secondButtonConfirmEnabled = confirmEnabled;
  // A confirm step begun in an earlier showing must not carry over into this one.
  _confirmShown = {false, false};
  if (engine::Button* ok = okButton.Get()) ok->Owner()->SetActive(true);
  // This overload offers only the OK and auxiliary buttons, so a cancel button left active by an
  // earlier showing is switched off.
  if (engine::Button* cancel = cancelButton.Get()) cancel->Owner()->SetActive(false);
  Open(tapOutsideClose, nullptr);
  StartLayoutRestart();
}

void GenericMessageViewWithButton::AuxButtonClick() {
  // The callback may call Show on this same box and so replace _auxButtonCallback; the copy keeps
  // the running function alive until it returns.
  const Callback callback = _auxButtonCallback;
  Global::ActionExtensions::SafeInvoke(callback, *this);
}

void BasicMessageView::Awake() {
  if (engine::Button* ok = okButton.Get()) ok->onClick.AddListener([this] { OkButtonClick(); });
  if (!_init) Init();
}

// Deactivates the object directly instead of waiting for the animation event, and sets _init so
// that this happens once, whether Awake or Show comes first.
void BasicMessageView::Init() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 1.0f);
  _init = true;
  Owner()->SetActive(false);
}

void BasicMessageView::OnAnimationEvent(const std::string& function) {
  // Hide only starts the animation; this event is what finally deactivates the object. Other event
  // names are ignored.
  if (function == "OnHideCompleted") OnHideCompleted();
}

// Switches the content off until the end of the frame and on again, so that its layout is built
// anew with the new texts. The content is fetched again after the wait because it may have been
// destroyed meanwhile.
engine::Routine BasicMessageView::RestartLayoutRoutine() {
  engine::SceneObject* box = content.Get();
  if (box == nullptr) co_return;
  box->SetActive(false);
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  if (engine::SceneObject* again = content.Get()) again->SetActive(true);
}

void BasicMessageView::Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                            Callback okButtonCallback) {
  // Init deactivates the object, so it has to come before the activation below. An Awake that runs
  // only on that activation finds _init set and does not put the box away again.
  if (!_init) Init();
  if (DropShadowText* t = titleText.Get()) t->SetText(Localization::GetLocalizedString(titleKey));
  if (DropShadowText* d = descriptionText.Get()) d->SetText(Localization::GetLocalizedString(descriptionKey));
  if (DropShadowText* b = okButtonText.Get()) b->SetText(Localization::GetLocalizedString(okButtonKey));
  _okButtonCallback = std::move(okButtonCallback);
  Owner()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
  engine::Engine::Get().Routines().Start(this, RestartLayoutRoutine());
  // Logs the key rather than the translated text, so the entry is the same in every language.
  AnalyticsBridge::Log(titleKey);
}

void BasicMessageView::Hide() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 0);
  // With the callback gone, a press during the closing animation does nothing.
  _okButtonCallback = nullptr;
}

void BasicMessageView::OkButtonClick() {
  // The callback may call Hide, as the retry callback below does, which clears _okButtonCallback;
  // without the copy the function would be destroyed while it runs.
  const Callback callback = _okButtonCallback;
  if (callback) callback(*this);
}

// assetRef is taken by value because the routine still reads it after suspending, when a caller's
// string could be gone.
engine::Routine BasicMessageViewUtils::ShowDownloadError(engine::ContentCatalog* content, std::string assetRef) {
  // Shared with the button callback, which the view may keep after this routine has ended; a
  // reference to a local could dangle.
  auto retry = std::make_shared<bool>(false);
  auto& e = engine::Engine::Get();
  BasicMessageView* view = e.FindObjectOfType<BasicMessageView>(true);
  if (view == nullptr) {
    std::string failure = "no content catalogue";
    if (content != nullptr) {
      auto made = content->InstantiateAsync(assetRef);
      while (!made->IsDone()) co_await engine::NextFrame{};
      if (made->status == engine::ContentOperation::Status::Succeeded && made->instance != nullptr) {
        view = made->instance->GetComponentInChildren<BasicMessageView>(true);
        failure = view == nullptr ? "the template has no BasicMessageView" : "";
      } else {
        failure = made->error;
      }
    }
    if (view == nullptr) {
      engine::Logger::LogError("ShowDownloadError: the message view '" + assetRef + "' could not be made: " + failure);
      // Holds back a caller that retries at once, which would otherwise repeat the failing attempt
      // without a break.
      engine::WaitForSeconds pause(2.0f);
      co_await &pause;
      co_return;
    }
  }
  // The view can be destroyed during the wait, so the loop tests this reference and not the raw
  // pointer.
  engine::Ref<BasicMessageView> shown(view);
  view->Show("ERROR_DOWNLOADING_CONTENT_TITLE", "ERROR_DOWNLOADING_CONTENT_DESCRIPTION", "BUTTON_RETRY", [retry](BasicMessageView& v) {
    *retry = true;
    v.Hide();
  });
  // A view destroyed meanwhile can take no press: the caller retries.
  while (!*retry && shown) co_await engine::NextFrame{};
  // This wait also follows when the loop ended because the view was gone, not only after a press.
  engine::WaitForSeconds settle(0.2f);
  co_await &settle;
}

}  // namespace client
