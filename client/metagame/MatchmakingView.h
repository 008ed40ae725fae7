#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MatchmakingTips.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The searching pop-up of the home view: the searching lens and gameplay tips. Each search
// draws its own tips without repeats; the arrows step through them, wrapping at both ends, and
// after `_timeBetweenTips` seconds of real time the next one shows by itself. A found match
// hides the pop-up.
class MatchmakingView : public MainMenuPopUp, public engine::IAnimationEventReceiver {
 public:
  static constexpr const char* TipsPrefix = "MATCH_MAKING_TIP_";
  static constexpr const char* SetTipParameter = "SetTip";
  // The animation event of the tip-change animation that swaps the text.
  static constexpr const char* SetTipEvent = "SetTipTextWithCurrentIndex";
  static constexpr const char* LensStartAnimation = "Start1_1";
  static constexpr const char* LensIdleAnimation = "Idle1_1";

  engine::Ref<SwfAnimatorUI> _lensAnimator;
  engine::Ref<DropShadowText> _tipDescription1;
  // Capped by the number of tips.
  int _tipsPerRun = 3;
  // Zero or less: no automatic switch.
  float _timeBetweenTips = 5;
  engine::Ref<engine::Button> _leftArrow;
  engine::Ref<engine::Button> _rightArrow;
  engine::Ref<engine::Animator> _animator;
  // Where a search's draws come from; uniform when not set. Read when the view awakes.
  MatchmakingTips::Picker tipPicker;

  void Show() override;
  // Wraps the index into the current run's tips and changes the tip: through the animator's
  // "SetTip" state when it has one (whose event swaps the text), otherwise at once.
  void SetTipIndex(int index);
  // Shows the tip at the stored index and restarts the automatic switch.
  void SetTipTextWithCurrentIndex();
  void TurnOff();

  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] int GetCurrentTipIndex() const { return tips_ ? tips_->CurrentIndex() : 0; }
  [[nodiscard]] const std::vector<std::string>& GetCurrentRunTips() const;
  [[nodiscard]] const std::vector<std::string>& GetLocalizedTips() const { return _tipsLocalizedText; }
  [[nodiscard]] bool IsSwitchingTips() const { return autoSwitch_.IsRunning(); }

 protected:
  void OnAwake() override;
  void OnOpened() override;
  void BeforeHide() override;
  void Deinitialize() override;

 private:
  [[nodiscard]] static double Now();
  void RestartAutoSwitch();
  engine::Routine AutoSwitch();

  std::vector<std::string> _keys;
  std::vector<std::string> _tipsLocalizedText;
  std::optional<MatchmakingTips> tips_;
  engine::RoutineHandle autoSwitch_;
  // Real time, as the engine counts it since start-up.
  double switchAt_ = 0;
  int leftClick_ = 0;
  int rightClick_ = 0;
  bool subscribed_ = false;
};

}  // namespace client::metagame
