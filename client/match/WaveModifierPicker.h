#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace sim::authoring {
class HudDataSettingsAsset;
}

namespace client {

class ClientEvents;

// The description shown for a modifier level: entry level - 1, the last one past the list, the
// first one below level 1; none for an empty list.
[[nodiscard]] std::optional<std::string> WaveModifierDescriptionAt(const std::vector<std::string>& descriptions, std::int32_t level);

// The HUD data of a wave modifier's settings in the frame; none without engine-side asset or HUD
// data.
[[nodiscard]] const sim::authoring::HudDataSettingsAsset* WaveModifierHudData(const sim::Frame& frame,
                                                                            sim::AssetRefWaveModifierSettings settings);

// One offered wave modifier on the picker: its texts, icon, price, and its click. Clicks are
// ignored until the option is opened. Its animator's reveal ("Open") raises OnRevealedBooster and
// PlayRevealedSFX as animation events.
class WaveModifierOptionView : public VeyBehaviour, public engine::IAnimationEventReceiver {
 public:
  using Selected = std::function<void(const sim::WaveModifierInfo&)>;

  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> description;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> levelText;
  engine::Color normalColor{1, 1, 1, 1};
  engine::Color defaultColor{1, 1, 1, 1};
  engine::Color attackColor{1, 0.4f, 0.3f, 1};
  engine::Color defenseColor{0.3f, 0.6f, 1, 1};
  engine::Ref<engine::SceneObject> goldContainer;
  engine::Ref<engine::Text> goldText;
  std::string disabledMaterial;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Animator> rouletteAnimation;
  std::int32_t optionIndex = 0;

  void Configure(Selected callback, std::int32_t goldLevel, std::int32_t maxLevel);
  // Shows the option for the given gold (the picker's, less earlier picks).
  void Show(const sim::WaveModifierInfo& info, sim::EWaveModifierType type, std::int32_t gold);
  // The HUD data's icon, title and description for the option's level.
  void ShowHudData(const sim::authoring::HudDataSettingsAsset& hud);
  void Open(std::function<void()> revealed);
  void Close(bool random);
  void StartRouletteAnimation();
  // The click: nothing while input is disabled; "Wrong" when the option cannot be picked.
  void OnOptionSelected();
  // Picks it without the click's input check: marks it and hands it to the callback.
  void Pick();
  // The local player may pick it now: gold from the gold level on, and not past the max level.
  [[nodiscard]] bool CanBeSelected() const;
  void OnRevealedBooster();
  void PlayRevealedSFX();
  void SetStateWaveModifiersBlocked(bool blocked);
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] const sim::WaveModifierInfo& Modifier() const { return modifier_; }
  [[nodiscard]] bool IsSelected() const { return _isSelected; }
  [[nodiscard]] bool InputDisabled() const { return _inputDisabled; }
  [[nodiscard]] bool ShownUnavailable() const { return shownUnavailable_; }

 protected:
  void Awake() override;

 private:
  void BindButton();

  Selected optionSelectedCallback_;
  sim::WaveModifierInfo modifier_{};
  bool _isSelected = false;
  std::function<void()> _onRevealedAction;
  std::int32_t _goldLevel = 999;
  std::int32_t _maxLevel = std::numeric_limits<std::int32_t>::max();
  bool _inputDisabled = true;
  bool _waveModifierBlocked = false;
  bool shownUnavailable_ = false;
  std::string defaultMaterial_;
  bool awoken_ = false;
  engine::Ref<engine::Button> boundButton_;
  int clickListener_ = 0;
};

// The HUD panel between waves: reveals the local player's offered wave modifiers, counts the
// picking time down after the reveal, and raises the pick (a click, or the random option at the
// time-out) on the event hub. The panel's animator ("Show", "Random") plays its "Open" state with
// the reveal steps as events and its "Close" or "RandomClose" state ending in OnCloseCompleted.
// Holds the input lock from the opening until the selection is completed.
class WaveModifierPickerView : public VeyBehaviour, public IUserInputLockHandler, public engine::IAnimationEventReceiver {
 public:
  enum class WaveModifierSelectionState : std::int32_t { Idle = 0, SelectingAttackModifier = 1, Completed = 2 };

  std::vector<engine::Ref<WaveModifierOptionView>> optionViews;
  engine::Ref<engine::Image> timerFill;
  std::string attackFillBar;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> titleAttack;
  engine::Ref<engine::SceneObject> tutorialShade;
  engine::Ref<engine::SceneObject> tutorialHand;

  ~WaveModifierPickerView() override;

  // The HUD controller's calls: on WaveModifierSelection and on WaveCountdown.
  void StartShowingOptions();
  void CloseOptions();
  // Reveal steps and the end of the closing, as the panel's animation events call them.
  void OpenOption1();
  void OpenOption2();
  void OpenOption3();
  void OnCloseCompleted();
  // The option's pick handed to the picker.
  void OnOptionSelected(const sim::WaveModifierInfo& info);
  // Picks the option at that position when it can be picked, and closes every option.
  void SelectOptionAndClose(std::int32_t position);
  // Pauses the countdown (tutorial).
  void SetBlockPicker(bool blocked) { _blockPicker = blocked; }
  void ShowTutorialHand();
  void HideTutorialHand();
  // The picker keeps the panel open when it loses the lock.
  void OnUserInputLockRevoked() override {}
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] WaveModifierSelectionState State() const { return _state; }
  [[nodiscard]] float TotalSeconds() const { return _totalSeconds; }
  [[nodiscard]] float RemainingSeconds() const { return _remainingSeconds; }
  [[nodiscard]] std::int32_t CurrentGold() const { return _currentGold; }
  [[nodiscard]] std::int32_t RandomOption() const { return _randomOption; }
  [[nodiscard]] bool IsSelectingOption() const { return _isSelectingOption; }
  [[nodiscard]] bool IsCounting() const { return _startCount; }
  [[nodiscard]] const std::optional<sim::WaveModifierInfo>& SelectedModifier() const { return _selectedModifier; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool TryShowNextOptions();
  void ShowOptions(lockstep::FrameListView<sim::WaveModifierInfo> options, float seconds, sim::EWaveModifierType type,
                   std::int32_t randomOption);
  void OpenOption(std::size_t index);
  void StartCountingPickingTime() { _isSelectingOption = true; }
  void Close(bool random);
  void CloseAllOptions(bool random);
  // The panel animator's parameters, and the state they lead to.
  void SetPanel(bool show, bool random);
  [[nodiscard]] WaveModifierOptionView* OptionAt(std::size_t index) const;

  float _totalSeconds = 0;
  float _remainingSeconds = 0;
  std::int32_t _currentGold = 0;
  WaveModifierSelectionState _state = WaveModifierSelectionState::Idle;
  bool _isSelectingOption = false;
  std::int32_t _randomOption = -1;
  std::optional<sim::WaveModifierInfo> _selectedModifier;
  bool _startCount = false;
  bool _blockPicker = false;
  // The panel was opened and its closing animation has not begun.
  bool panelOpen_ = false;
  // Inside OnCloseCompleted: a close there does not complete again.
  bool completing_ = false;
};

namespace Systems {

// Sends the picker's pick to the match as the local player's SelectWaveModifierCommand while its
// object is enabled.
class WaveModifierSystem : public VeyBehaviour {
 public:
  ~WaveModifierSystem() override;
  void OnWaveModifierSelected(const sim::WaveModifierInfo& info);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<ClientEvents> hub_;
  bool subscribed_ = false;
};

}  // namespace Systems

}  // namespace client
