/*
 * Runs the searching pop-up's tips and lens. Show draws a run; the arrows and the timed routine
 * both go through SetTipIndex, which plays the tip-change animation or swaps the text at once. The
 * animation's event leads to SetTipTextWithCurrentIndex, which also restarts the countdown. The
 * tips exist once OnAwake has run; before that Show stops early and SetTipIndex does nothing.
 */
#include "client/metagame/MatchmakingView.h"

#include <algorithm>

#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"

namespace client::metagame {

void MatchmakingView::OnAwake() {
  MainMenuPopUp::OnAwake();
  if (engine::Button* left = _leftArrow.Get()) leftClick_ = left->onClick.AddListener([this] { SetTipIndex(GetCurrentTipIndex() - 1); });
  if (engine::Button* right = _rightArrow.Get()) rightClick_ = right->onClick.AddListener([this] { SetTipIndex(GetCurrentTipIndex() + 1); });
  _keys = MatchmakingTips::Keys(TipsPrefix);
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(SetTipParameter, false);
  Resubscribe(MetagameEvents::Instance()->MatchFound, Listen(this, &MatchmakingView::TurnOff));
  subscribed_ = true;
  _tipsLocalizedText.clear();
  for (const std::string& key : _keys) _tipsLocalizedText.push_back(Localization::GetLocalizedString(key));
  // Copies the texts and the picker, so a tipPicker set after this point has no effect.
  tips_.emplace(_tipsLocalizedText, _tipsPerRun, tipPicker);
}

void MatchmakingView::Deinitialize() {
  StopRunning(autoSwitch_);
  if (engine::Button* left = _leftArrow.Get()) left->onClick.RemoveListener(leftClick_);
  if (engine::Button* right = _rightArrow.Get()) right->onClick.RemoveListener(rightClick_);
  if (subscribed_) MetagameEvents::Instance()->MatchFound.Disconnect(Signal<>::Bind(this, &MatchmakingView::TurnOff));
  subscribed_ = false;
  MainMenuPopUp::Deinitialize();
}

const std::vector<std::string>& MatchmakingView::GetCurrentRunTips() const {
  // Static, so the returned reference stays valid when there are no tips yet.
  static const std::vector<std::string> none;
  return tips_ ? tips_->CurrentRun() : none;
}

void MatchmakingView::Show() {
  // Must come first: StartOn refuses a host that is not active and enabled, so the automatic
  // switch could not start.
  if (!Owner()->ActiveInHierarchy()) Owner()->SetActive(true);
  MainMenuPopUp::Show();
  if (!tips_) return;  // never awoken: under an inactive parent
  // A fresh draw for this search; the shown index carries over from the previous one.
  tips_->DrawRun();
  if (DropShadowText* text = _tipDescription1.Get()) text->SetText(tips_->CurrentTip());
  if (SwfAnimatorUI* lens = _lensAnimator.Get()) lens->Hide();
  RestartAutoSwitch();
}

void MatchmakingView::OnOpened() {
  SwfAnimatorUI* lens = _lensAnimator.Get();
  if (lens == nullptr) return;
  if (engine::VectorAnimationPlayer* player = lens->swfClipController.Get()) player->Owner()->SetActive(true);
  lens->Play(LensStartAnimation, false, LensIdleAnimation, true);
}

void MatchmakingView::BeforeHide() { StopRunning(autoSwitch_); }

void MatchmakingView::SetTipIndex(int index) {
  if (!tips_) return;
  tips_->SetTipIndex(index);
  engine::Animator* animator = _animator.Get();
  if (animator != nullptr && animator->HasState(SetTipParameter)) {
    animator->SetBool(SetTipParameter, true);
    animator->Play(SetTipParameter);
    return;
  }
  // No tip-change animation is authored here: the tip changes at once.
  SetTipTextWithCurrentIndex();
}

void MatchmakingView::SetTipTextWithCurrentIndex() {
  if (tips_) {
    if (DropShadowText* text = _tipDescription1.Get()) text->SetText(tips_->CurrentTip());
  }
  // Cleared once the text has changed, so the parameter that SetTipIndex raised does not stay set.
  if (engine::Animator* animator = _animator.Get()) animator->SetBool(SetTipParameter, false);
  RestartAutoSwitch();
}

void MatchmakingView::OnAnimationEvent(const std::string& function) {
  if (function == SetTipEvent) SetTipTextWithCurrentIndex();
}

void MatchmakingView::TurnOff() {
  // A match found while no search is shown leaves the pop-up (and the menu's pop-up count) alone.
  if (IsVisible()) Hide(false);
}

double MatchmakingView::Now() { return engine::Engine::Get().GetTime().RealtimeSinceStartup(); }

void MatchmakingView::RestartAutoSwitch() {
  // The deadline moves on every call, even when the routine already runs, because the routine
  // reads switchAt_ each frame. A tip shown at 12 s with 5 s between tips is followed at 17 s, and
  // an arrow press that changes the text at 15 s moves that to 20 s.
  switchAt_ = Now() + _timeBetweenTips;
  if (_timeBetweenTips <= 0 || !IsVisible() || autoSwitch_.IsRunning()) return;
  autoSwitch_ = StartOn(*this, AutoSwitch());
}

engine::Routine MatchmakingView::AutoSwitch() {
  while (true) {
    co_await engine::NextFrame{};
    if (Now() >= switchAt_) {
      // Counted again from here until the new tip shows (an authored animation takes a while).
      switchAt_ = Now() + _timeBetweenTips;
      SetTipIndex(GetCurrentTipIndex() + 1);
    }
  }
}

}  // namespace client::metagame
