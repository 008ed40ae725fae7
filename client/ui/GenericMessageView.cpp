/*
 * Fills, opens and closes a message box whose one or two buttons can ask for a second press before
 * they act. Each showing writes texts, colours and callbacks into the view, then Open activates it
 * and binds the tap-outside handlers. Clicks go through ConfirmStep, which either shows the
 * confirm look or runs the stored callback. Hide drops the callbacks and handlers at once, while
 * the object itself is deactivated later by the animation event. The awaitable forms poll members
 * that the button callback and Hide change, once per frame.
 */
#include "client/ui/GenericMessageView.h"

#include "client/analytics/AnalyticsBridge.h"
#include "client/localization/Localization.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"

namespace client {

// The listed codes are sums of a row (256 top, 512 middle, 1024 bottom) and a column (1 left, 2
// centre, 4 right). 1028 is 1024 + 4, so BottomRight; 514 is 512 + 2 and has no case because the
// default already gives Center.
engine::TextAlignment AlignmentFromCode(std::int32_t code) {
  using A = engine::TextAlignment;
  switch (code) {
    case 257: return A::TopLeft;
    case 258: return A::Top;
    case 260: return A::TopRight;
    case 513: return A::Left;
    case 516: return A::Right;
    case 1025: return A::BottomLeft;
    case 1026: return A::Bottom;
    case 1028: return A::BottomRight;
    default: return A::Center;
  }
}

void GenericMessageView::Awake() {
  // The buttons' clicks are bound once; the tap-outside handlers come and go with each showing.
  if (engine::Button* ok = okButton.Get()) ok->onClick.AddListener([this] { OkButtonClick(); });
  if (engine::Button* cancel = cancelButton.Get()) cancel->onClick.AddListener([this] { RedButtonClick(); });
  if (!_init) Init();
}

// Puts the view in its hidden state once. The Show forms call it themselves when Awake has not run
// yet; otherwise a later Awake would find _init false and deactivate a box that was just opened.
void GenericMessageView::Init() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 1.0f);
  _init = true;
  Owner()->SetActive(false);
}

void GenericMessageView::OnAnimationEvent(const std::string& function) {
  if (function == "OnHideCompleted") OnHideCompleted();
}

void GenericMessageView::OnHideCompleted() { Owner()->SetActive(false); }

const std::string& GenericMessageView::GetButtonImageByColor(GenericButtonColor color) const {
  switch (color) {
    case GenericButtonColor::Yellow: return yellowButtonSprite;
    case GenericButtonColor::Red: return redButtonSprite;
    case GenericButtonColor::Blue: return blueButtonSprite;
    default: return greenButtonSprite;
  }
}

// A missing or empty key gives an empty text without a lookup, so callers can pass optional parts
// straight through.
std::string GenericMessageView::Shown(const std::optional<std::string>& key, bool verbatim) const {
  if (!key || key->empty()) return {};
  return verbatim ? *key : Localization::GetLocalizedString(*key);
}

void GenericMessageView::SetButtonSprite(engine::Button* button, GenericButtonColor color) {
  if (button == nullptr) return;
  if (auto* image = button->GetComponent<engine::Image>()) image->sprite = GetButtonImageByColor(color);
}

void GenericMessageView::SetDescriptionAlignment(std::int32_t code) {
  if (DropShadowText* d = descriptionText.Get()) d->SetAlignment(AlignmentFromCode(code));
}

// An empty key leaves this text as it is and does not switch it off; Hide is what deactivates it
// between showings.
void GenericMessageView::ShowDescriptionWithBackground(const std::string& key, bool verbatim) {
  DropShadowText* d = descriptionWithBackgroundText.Get();
  if (key.empty() || d == nullptr) return;
  d->Owner()->SetActive(true);
  d->SetText(Shown(key, verbatim));
}

void GenericMessageView::SetWarningLogo(bool on) {
  if (engine::Image* logo = warningLogoTitle.Get()) logo->Owner()->SetActive(on);
}

void GenericMessageView::StartLayoutRestart() { engine::Engine::Get().Routines().Start(this, RestartLayoutRoutine()); }

// Switches the content off for the rest of the frame and on again, to force a new layout after the
// texts have changed. The reference is read again after the wait because the content may be
// destroyed in the meantime.
engine::Routine GenericMessageView::RestartLayoutRoutine() {
  engine::SceneObject* box = content.Get();
  if (box == nullptr) co_return;
  box->SetActive(false);
  // Awaited by address: as a local of the coroutine it lives in the coroutine's frame and stays
  // valid while suspended.
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  // Our engine lays out when it draws, after the end of the frame: turning the content back on
  // is the whole rebuild.
  if (engine::SceneObject* again = content.Get()) again->SetActive(true);
}

// Without tapOutsideClose the close button is hidden, no handler is bound and closeCallback is
// dropped. With it, the background and the close button share one handler, which Hide removes
// again, so that handlers do not pile up from one showing to the next.
void GenericMessageView::Open(bool tapOutsideClose, Callback closeCallback) {
  Owner()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
  if (engine::Button* close = closeButton.Get()) close->Owner()->SetActive(tapOutsideClose);
  if (!tapOutsideClose) return;
  auto onTap = [this, closeCallback] {
    // Runs before Hide, while the button callbacks of this showing are still stored.
    Global::ActionExtensions::SafeInvoke(closeCallback, *this);
    Hide();
  };
  if (engine::Button* b = backgroundButton.Get()) b->onClick.AddListener(onTap);
  if (engine::Button* c = closeButton.Get()) c->onClick.AddListener(onTap);
}

void GenericMessageView::Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                              Callback okButtonCallback, bool confirmEnabled, bool tapOutsideClose) {
  if (!_init) Init();
  if (DropShadowText* t = titleText.Get()) t->SetText(Shown(titleKey, false));
  if (DropShadowText* d = descriptionText.Get()) d->SetText(Shown(descriptionKey, false));
  if (DropShadowText* b = okButtonText.Get()) b->SetText(Shown(okButtonKey, false));
  _okButtonDefaultKey = okButtonKey;
  _okButtonCallback = std::move(okButtonCallback);
  _firstButtonConfirmEnabled = _secondButtonConfirmEnabled = confirmEnabled;
  // A confirm step left pending by an earlier showing must not commit this one's first press.
  _confirmShown = {false, false};
  if (engine::Button* ok = okButton.Get()) ok->Owner()->SetActive(true);
  // A two-button showing may have left the second button active.
  if (engine::Button* cancel = cancelButton.Get()) cancel->Owner()->SetActive(false);
  Open(tapOutsideClose, nullptr);
  StartLayoutRestart();
  AnalyticsBridge::Log(titleKey);
}

// Only fills the view: the caller must follow with Open, or the box stays inactive. With verbatim
// the texts are shown as given instead of being looked up as localization keys. The keys and
// colours are also stored, because ConfirmStep needs them to put a button back after its confirm
// look.
void GenericMessageView::ShowTwoButtons(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                                        const std::string& redButtonKey, Callback greenButtonCallback, Callback redButtonCallback,
                                        bool confirmEnabled, GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor,
                                        GenericButtonColor confirmButtonColor, const std::string& descriptionWithBackgroundKey,
                                        std::int32_t descriptionAlignment, bool verbatim) {
  if (!_init) Init();
  if (engine::Button* ok = okButton.Get()) ok->Owner()->SetActive(true);
  if (engine::Button* cancel = cancelButton.Get()) cancel->Owner()->SetActive(true);
  if (DropShadowText* t = titleText.Get()) t->SetText(Shown(titleKey, verbatim));
  if (DropShadowText* d = descriptionText.Get()) d->SetText(Shown(descriptionKey, verbatim));
  if (DropShadowText* b = okButtonText.Get()) b->SetText(Shown(okButtonKey, verbatim));
  _okButtonDefaultKey = okButtonKey;
  SetButtonSprite(okButton.Get(), okButtonColor);
  _okButtonColor = okButtonColor;
  if (DropShadowText* b = cancelButtonText.Get()) b->SetText(Shown(redButtonKey, verbatim));
  _redButtonDefaultKey = redButtonKey;
  SetButtonSprite(cancelButton.Get(), cancelButtonColor);
  _cancelButtonColor = cancelButtonColor;
  SetDescriptionAlignment(descriptionAlignment);
  ShowDescriptionWithBackground(descriptionWithBackgroundKey, verbatim);
  _confirmButtonColor = confirmButtonColor;
  _firstButtonConfirmEnabled = _secondButtonConfirmEnabled = confirmEnabled;
  _confirmShown = {false, false};
  _okButtonCallback = std::move(greenButtonCallback);
  _redButtonCallback = std::move(redButtonCallback);
}

void GenericMessageView::Show(const std::string& titleKey, const std::string& descriptionKey, const std::string& okButtonKey,
                              const std::string& redButtonKey, Callback greenButtonCallback, Callback redButtonCallback,
                              bool confirmEnabled, GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor,
                              GenericButtonColor confirmButtonColor, bool tapOutsideClose, Callback closeCallback,
                              bool warningLogoEnabled, const std::string& descriptionWithBackgroundKey, std::int32_t descriptionAlignment) {
  ShowTwoButtons(titleKey, descriptionKey, okButtonKey, redButtonKey, std::move(greenButtonCallback), std::move(redButtonCallback),
                 confirmEnabled, okButtonColor, cancelButtonColor, confirmButtonColor, descriptionWithBackgroundKey, descriptionAlignment,
                 false);
  Open(tapOutsideClose, std::move(closeCallback));
  SetWarningLogo(warningLogoEnabled);
  StartLayoutRestart();
}

// Each button is set up from its own record, so one may need confirming while the other acts at
// once. The record has no confirm colour: _confirmButtonColor stays as the last two-button showing
// set it, or Green.
void GenericMessageView::Show(GenericMessageViewConfig configuration) {
  if (!_init) Init();
  const GenericMessageViewConfig c = std::move(configuration);
  if (DropShadowText* t = titleText.Get()) t->SetText(Shown(c.titleKey, false));
  if (DropShadowText* d = descriptionText.Get()) d->SetText(Shown(c.descriptionKey, false));
  SetDescriptionAlignment(c.descriptionAlignment == 0 ? CenterAlignment : c.descriptionAlignment);
  ShowDescriptionWithBackground(c.descriptionWithBackgroundKey.value_or(""), false);
  auto configure = [this](const std::optional<GenericMessageButtonConfig>& config, engine::Button* button, DropShadowText* text,
                          std::string& defaultKey, Callback& callback, GenericButtonColor& color, bool& confirm) {
    // A button without a record is only hidden; its stored key, callback and colour keep their old
    // values, which do not matter while it cannot be pressed.
    if (!config) {
      if (button != nullptr) button->Owner()->SetActive(false);
      return;
    }
    if (button != nullptr) button->Owner()->SetActive(true);
    defaultKey = config->textKey.value_or("");
    if (text != nullptr) text->SetText(Shown(defaultKey, false));
    SetButtonSprite(button, config->color);
    callback = config->callback;
    color = config->color;
    confirm = config->confirmEnabled;
  };
  configure(c.firstButton, okButton.Get(), okButtonText.Get(), _okButtonDefaultKey, _okButtonCallback, _okButtonColor,
            _firstButtonConfirmEnabled);
  configure(c.secondButton, cancelButton.Get(), cancelButtonText.Get(), _redButtonDefaultKey, _redButtonCallback, _cancelButtonColor,
            _secondButtonConfirmEnabled);
  _confirmShown = {false, false};
  Open(c.tapOutsideClose, c.closeCallback);
  SetWarningLogo(c.warningLogoEnabled);
  StartLayoutRestart();
}

// Handles a press of button 0 (ok) or 1 (cancel); the number also indexes _confirmShown. With
// confirming on for both, ok gives {true, false} and the confirm text, then cancel gives {true,
// true}. A second ok now commits: cancel gets its own text and colour back, the flags return to
// {false, false} and the ok callback runs. Without confirming, the first press commits. Committing
// does not close the box; that is left to the callback, which receives the view.
void GenericMessageView::ConfirmStep(int pressed) {
  const bool first = pressed == 0;
  const bool confirmEnabled = first ? _firstButtonConfirmEnabled : _secondButtonConfirmEnabled;
  engine::Button* button = first ? okButton.Get() : cancelButton.Get();
  DropShadowText* text = first ? okButtonText.Get() : cancelButtonText.Get();
  if (confirmEnabled && !_confirmShown[static_cast<std::size_t>(pressed)]) {
    _confirmShown[static_cast<std::size_t>(pressed)] = true;
    if (text != nullptr) text->SetText(Localization::GetLocalizedString("BUTTON_CONFIRM"));
    SetButtonSprite(button, _confirmButtonColor);
    return;
  }
  // Restore the other button, which may show its own confirm step.
  DropShadowText* otherText = first ? cancelButtonText.Get() : okButtonText.Get();
  const std::string& otherKey = first ? _redButtonDefaultKey : _okButtonDefaultKey;
  if (otherText != nullptr) otherText->SetText(otherKey.empty() ? std::string() : Localization::GetLocalizedString(otherKey));
  SetButtonSprite(first ? cancelButton.Get() : okButton.Get(), first ? _cancelButtonColor : _okButtonColor);
  _confirmShown = {false, false};
  // The callback may replace the callbacks (a new showing): call a copy.
  const Callback callback = first ? _okButtonCallback : _redButtonCallback;
  // Hide clears both members too, so the copy also keeps the running function alive when the
  // callback closes the box.
  Global::ActionExtensions::SafeInvoke(callback, *this);
}

void GenericMessageView::OkButtonClick() { ConfirmStep(0); }
void GenericMessageView::RedButtonClick() { ConfirmStep(1); }

// Starts the hide animation and ends the showing at once: from here a button press finds no
// callback and a tap outside finds no handler. The object stays active until the animation event
// calls OnHideCompleted.
void GenericMessageView::Hide() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 0);
  _okButtonCallback = nullptr;
  _redButtonCallback = nullptr;
  _hideCompleted = true;
  // Tells a waiting ShowTask that the box was closed, even if it is shown again before the task
  // next looks.
  ++hides_;
  if (engine::Button* b = backgroundButton.Get()) b->onClick.RemoveAllListeners();
  if (engine::Button* c = closeButton.Get()) c->onClick.RemoveAllListeners();
  if (DropShadowText* d = descriptionWithBackgroundText.Get()) d->Owner()->SetActive(false);
  SetWarningLogo(false);
}

// The flag is cleared first and Hide sets it again before returning, so the loop normally ends
// without waiting a frame.
engine::Task<> GenericMessageView::HideTask() {
  _hideCompleted = false;
  Hide();
  engine::Ref<GenericMessageView> self(this);
  while (self && !_hideCompleted) co_await engine::YieldFrame{};
}

// Waits for whichever comes first: the button sets _taskResult, or a Hide changes hides_. If
// hides_ is 3 at the start and a tap outside makes it 4 with no result set, the answer is false.
// Confirming is off, so one press is enough.
engine::Task<bool> GenericMessageView::ShowTask(const std::string& titleKey, const std::string& descriptionKey,
                                                const std::string& okButtonKey, bool tapOutsideClose, bool withBackground) {
  engine::Ref<GenericMessageView> self(this);
  // Must come before Show, or a result left by an earlier showing would end the wait at once.
  _taskResult.reset();
  // No other form of showing touches this, so the setting carries over to later ones.
  if (engine::Image* b = background.Get()) b->SetEnabled(withBackground);
  Show(titleKey, descriptionKey, okButtonKey, [this](GenericMessageView&) { _taskResult = true; }, false, tapOutsideClose);
  const std::uint32_t hidesAtStart = hides_;
  while (self && !_taskResult && hides_ == hidesAtStart) co_await engine::YieldFrame{};
  // Closed without the button (tap outside, another Hide) or destroyed: the caller is released.
  if (!self || !_taskResult) co_return false;
  // The button callback only records the press, so the box is closed here.
  co_await HideTask();
  co_return *_taskResult;
}

}  // namespace client
