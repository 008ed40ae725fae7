#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/shell/Signal.h"
#include "client/shell/UIView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/Swipe.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class TabView;

// A bar of tabs: the selected tab shows its content and selected look, the others hide theirs.
// Horizontal swipes move to a neighbour.
class TabsView : public engine::Component {
 public:
  std::vector<engine::Ref<TabView>> tabs;
  Signal<TabView*> EventOnTabClick;
  std::int32_t currentTabIndex = 0;
  bool setDefaultTab = false;
  engine::Ref<Swipe> swipe;
  // True while a main-menu tutorial runs; swipes do nothing then. Unset reads as false.
  std::function<bool()> tutorialActive;

  void OnTabClick(TabView* clickedTab);
  // Only 0 <= index < count selects, and records currentTabIndex.
  void SelectTab(int index);
  // A tab not in the bar does nothing.
  void SelectTab(TabView& tabView);
  void SelectLeftTab();
  void SelectRightTab();
  [[nodiscard]] int IndexOf(const TabView* tab) const;
  [[nodiscard]] int Count() const { return static_cast<int>(tabs.size()); }
  [[nodiscard]] Swipe* GetSwipe() const { return swipe.Get(); }
  [[nodiscard]] TabView* SelectedTab() const { return _currentSelectedTab; }
  void OnSwipe(float xSwipe);

 protected:
  // The bar's creation step; derived bars call it from their own.
  virtual void Create();
  void Awake() override { Create(); }

 private:
  TabView* _currentSelectedTab = nullptr;
};

class TabView : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<UIView> contentView;
  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::Image> background;
  engine::Ref<DropShadowText> slotText;
  std::string selectedImage;
  std::string unselectedImage;
  engine::Ref<engine::Image> _tabIconImage;
  std::string _tabIconImageSelected;
  std::string _tabIconImageUnSelected;
  bool _setNativeSize = false;
  float _heightWhenSelected = 180;
  float _scaleWhenNotSelected = 0.9f;
  engine::Ref<engine::SceneObject> _tabIconSelectedPosition;
  engine::Ref<engine::SceneObject> _tabIconUnSelectedPosition;
  engine::Ref<engine::SceneObject> _selectedIconsAndText;
  engine::Ref<engine::SceneObject> _text;
  engine::Ref<TabView> _leftTab;
  engine::Ref<TabView> _rightTab;
  bool _preventLeftSwipe = false;
  bool _preventRightSwipe = false;

  void Show();
  void Hide(TabView* nextTab);
  void Select();
  void Unselect();
  void Refresh();
  void EnableText(bool on);
  void SetScale(float scale);
  void Configure(std::function<void(TabView*)> onClick) { _onClick = std::move(onClick); }

  [[nodiscard]] engine::Button* GetButton() const { return button.Get(); }
  [[nodiscard]] engine::SceneObject* GetRectTransform() const { return _rectTransform; }
  [[nodiscard]] engine::Image* GetIconImage() const { return _tabIconImage.Get(); }
  [[nodiscard]] TabView* GetLeftTab() const { return _leftTab.Get(); }
  [[nodiscard]] TabView* GetRightTab() const { return _rightTab.Get(); }
  [[nodiscard]] bool PreventLeftSwipe() const { return _preventLeftSwipe; }
  [[nodiscard]] bool PreventRightSwipe() const { return _preventRightSwipe; }
  [[nodiscard]] bool IsSelected() const { return _isSelected; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::function<void(TabView*)> _onClick;
  engine::SceneObject* _rectTransform = nullptr;
  bool _isSelected = false;
  engine::Button* listenedButton_ = nullptr;
  int listener_ = 0;
};

// A two-state button of a pair that toggles a screen between two lists.
class TabToggleButton : public engine::Component {
 public:
  engine::Ref<engine::Image> buttonImage;
  std::string pressedImage;
  std::string defaultImage;
  engine::Ref<DropShadowText> buttonText;
  engine::Vector3 startPosition;
  engine::Vector3 moveTextOffsetOnPressed;
  bool pressedAtStart = false;
  Signal<TabToggleButton*> EventOnClick;

  void OnPressed();
  void OnRelease();
  // Bound to the button on the same object.
  void OnClick();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace client
