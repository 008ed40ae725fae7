#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/match/VeyBehaviour.h"
#include "client/shell/Accumulator.h"
#include "client/shell/Signal.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace sim {
struct EventOnWaveModifierSelected;
}

namespace client {

class LocalizedText;

// One picked wave modifier in the HUD's list: icon, level, and a description tooltip toggled by
// a tap. Its animator's "Open" and "Close" states end in OnOpenCompleted and OnCloseCompleted.
class UIWaveModifierSelectedItemView : public VeyBehaviour, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Image> icon;
  engine::Ref<LocalizedText> description;
  engine::Ref<engine::SceneObject> selectedImage;
  engine::Ref<engine::Animator> tooltip;
  engine::Ref<engine::SceneObject> level;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Button> button;

  Signal<UIWaveModifierSelectedItemView*> EventClick;
  Signal<> EventEndAnimation;

  void Show(const sim::WaveModifierInfo& info);
  void SetSelected(bool selected, bool animate);
  void AnimateOpen();
  void Hide(bool animate);
  void SetHidden() { Hide(false); }
  void HideAndClean();
  void OnButtonClick();
  void OnOpenCompleted();
  void OnCloseCompleted();
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] bool IsVisible() const { return _visible; }
  [[nodiscard]] bool IsSelected() const { return _selected; }
  // It has shown a pick.
  [[nodiscard]] bool HoldsPick() const { return _currentLevel >= 0; }
  [[nodiscard]] const sim::WaveModifierInfo& Modifier() const { return waveModifierInfo_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void BindButton();
  void ResetIconHolder();

  bool _visible = false;
  bool _selected = false;
  sim::WaveModifierInfo waveModifierInfo_{};
  std::int32_t _currentLevel = -1;
  engine::Ref<engine::Button> boundButton_;
  int clickListener_ = 0;
};

// The HUD's list of the latest wave modifiers one side picked (the view's `player`: 0 the local
// player's, 1 the opponent's), filled from the simulation's verified pick events. A toggle opens
// and closes it; armed by Show(), it opens by itself 1.5 s after a pick and closes 9 s later.
class UIWaveModifierSelectedView : public VeyBehaviour {
 public:
  std::int32_t player = 0;
  std::vector<engine::Ref<UIWaveModifierSelectedItemView>> itemViews;
  engine::Ref<engine::SceneObject> itemsContainer;
  engine::Ref<engine::Animator> iconAnimation;
  engine::Ref<engine::Button> toggleButton;
  bool autoOpenSelectedModifiers = true;
  bool canAutoOpenSelectedModifiers = false;
  std::int32_t indexToUpdate = 0;

  ~UIWaveModifierSelectedView() override;

  void OnWaveModifierSelected(const sim::EventOnWaveModifierSelected& event);
  void AddModifierSelected(const sim::WaveModifierInfo& info);
  void OnToggleButtonClick();
  void ShowItems();
  void HideItems();
  void Hide();
  // Arms the automatic opening.
  void Show() { canAutoOpenSelectedModifiers = true; }
  void OnItemViewClick(UIWaveModifierSelectedItemView* item);
  void UnselectAll();
  void OnAnimationStart() { onAnimation_ = true; }
  void OnAnimationEnd() { onAnimation_ = false; }

  [[nodiscard]] const std::vector<sim::WaveModifierInfo>& SelectedModifiers() const { return _seletedModifiers; }
  [[nodiscard]] bool OnAnimation() const { return onAnimation_; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  std::vector<sim::WaveModifierInfo> _seletedModifiers;
  Utils::Accumulator _delayToHide;
  Utils::Accumulator _timeToShow;
  bool onAnimation_ = false;
  bool subscribed_ = false;
  bool setUp_ = false;
  engine::Ref<engine::Button> boundToggle_;
  int toggleListener_ = 0;
};

}  // namespace client
