/*
 * Switches between tabs by button, index or swipe and shows the content of the chosen one. Clicks,
 * default selection and SelectTab all end in TabsView::OnTabClick, which shows the clicked tab,
 * hides the others and emits an event. A TabView opens or closes either a view through its
 * frontend or a plain scene object, then updates its own sprites and label. Create must run before
 * tab clicks reach the TabsView, as it installs their callbacks. TabToggleButton is a separate
 * button with a pressed and a released look.
 */
#include "client/ui/Tabs.h"

#include <algorithm>

#include "client/shell/UIFrontend.h"

namespace client {

void TabsView::Create() {
  for (const auto& tab : tabs) {
    // The callback captures this, so the TabsView has to outlive the clicks of its tabs.
    if (TabView* t = tab.Get()) t->Configure([this](TabView* clicked) { OnTabClick(clicked); });
  }
  if (setDefaultTab && !tabs.empty() && tabs.front()) OnTabClick(tabs.front().Get());
  if (Swipe* s = swipe.Get()) {
    s->ConfigureCallbacks([this](float x) { OnSwipe(x); });
    s->EnableSwipe(false);
  }
}

void TabsView::OnTabClick(TabView* clickedTab) {
  for (const auto& tab : tabs) {
    TabView* t = tab.Get();
    if (t == nullptr) continue;
    if (t == clickedTab) {
      t->Show();
    } else {
      // The hidden tab is told which one replaces it, so that its view can be closed with the next
      // tab's index.
      t->Hide(clickedTab);
    }
  }
  // Emitted before _currentSelectedTab changes: during the event a listener still finds the
  // previous tab there.
  EventOnTabClick.Emit(clickedTab);
  _currentSelectedTab = clickedTab;
}

void TabsView::SelectTab(int index) {
  // An index out of range or an empty slot is ignored, and the current selection stays.
  if (index < 0 || index >= Count() || !tabs[static_cast<std::size_t>(index)]) return;
  currentTabIndex = index;
  OnTabClick(tabs[static_cast<std::size_t>(index)].Get());
}

void TabsView::SelectTab(TabView& tabView) {
  const int index = IndexOf(&tabView);
  if (index >= 0) SelectTab(index);
}

int TabsView::IndexOf(const TabView* tab) const {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The null test matters because an empty slot also yields null; without it, looking up null
    // would return that slot's index.
    if (tabs[i].Get() == tab && tab != nullptr) return static_cast<int>(i);
  }
  return -1;
}

void TabsView::SelectLeftTab() {
  TabView* current = _currentSelectedTab;
  if (current == nullptr || current->PreventLeftSwipe()) return;
  // Neighbours come from the tab itself, not from its place in the list. A neighbour missing from
  // tabs gets index -1 and is not selected.
  if (TabView* left = current->GetLeftTab()) SelectTab(*left);
}

void TabsView::SelectRightTab() {
  TabView* current = _currentSelectedTab;
  if (current == nullptr || current->PreventRightSwipe()) return;
  if (TabView* right = current->GetRightTab()) SelectTab(*right);
}

void TabsView::OnSwipe(float xSwipe) {
  if (tutorialActive && tutorialActive()) return;
  // The content follows the finger: a stroke to the right, such as 60, brings in the left tab, and
  // -60 the right one. Zero does nothing.
  if (xSwipe > 0) {
    SelectLeftTab();
  } else if (xSwipe < 0) {
    SelectRightTab();
  }
}

void TabView::Awake() {
  _rectTransform = Owner();
  if (engine::Button* b = button.Get()) {
    // The button and listener number are kept so that OnDestroy detaches from this same button
    // even if the button field is reassigned. _onClick is read at click time, so Configure may
    // come after Awake.
    listenedButton_ = b;
    listener_ = b->onClick.AddListener([this] {
      if (_onClick) _onClick(this);
    });
  }
}

void TabView::OnDestroy() {
  _onClick = nullptr;
  // The button may be destroyed before the tab, so it is checked before it is touched.
  if (listenedButton_ != nullptr && engine::IsAlive(listenedButton_)) listenedButton_->onClick.RemoveListener(listener_);
  listenedButton_ = nullptr;
}

void TabView::Show() {
  // A content view takes precedence: when it is set, the content object is left alone, even if the
  // view has no frontend.
  if (UIView* view = contentView.Get()) {
    if (UIFrontend* frontend = view->Frontend()) frontend->OpenView(*view);
  } else if (engine::SceneObject* c = content.Get()) {
    c->SetActive(true);
  }
  if (engine::SceneObject* o = _selectedIconsAndText.Get()) o->SetActive(true);
  if (engine::SceneObject* o = _text.Get()) o->SetActive(true);
  if (_tabIconImage && _tabIconSelectedPosition) _tabIconImage->Owner()->SetPosition(_tabIconSelectedPosition->Position());
  Select();
}

void TabView::Hide(TabView* nextTab) {
  int nextIndex = 0;
  if (nextTab != nullptr) {
    // The cast gives null for a missing view or another view type, and nextIndex then stays 0. If
    // the next tab holds a tab view with buttonIndex 2, CloseView receives 2.
    if (const auto* tabView = dynamic_cast<const TabUIView*>(nextTab->contentView.Get()); tabView != nullptr && tabView->GetIsTabView()) {
      nextIndex = tabView->buttonIndex;
    }
  }
  if (UIView* view = contentView.Get()) {
    if (UIFrontend* frontend = view->Frontend()) frontend->CloseView(*view, nextIndex);
  } else if (engine::SceneObject* c = content.Get()) {
    c->SetActive(false);
  }
  if (engine::SceneObject* o = _selectedIconsAndText.Get()) o->SetActive(false);
  if (engine::SceneObject* o = _text.Get()) o->SetActive(false);
  if (_tabIconImage && _tabIconUnSelectedPosition) _tabIconImage->Owner()->SetPosition(_tabIconUnSelectedPosition->Position());
  Unselect();
}

// Sprites carry no pixel size here, so "native size" keeps the authored size.
void TabView::Select() {
  engine::Image* bg = background.Get();
  // Without a background sprite the tab has no selected look, and _isSelected is left unchanged as
  // well.
  if (bg == nullptr || bg->sprite.empty()) return;
  _isSelected = true;
  bg->sprite = selectedImage;
  // The flag gates more than size: without it the label alpha, icon and height stay as they are,
  // and only the background sprite changes.
  if (!_setNativeSize) return;
  if (DropShadowText* label = slotText.Get()) label->SetAlpha(1);
  if (engine::Image* icon = _tabIconImage.Get()) {
    icon->sprite = _tabIconImageSelected;
    icon->Owner()->localScale = {1, 1, 1};
  }
  bg->Owner()->rect.sizeDelta = {bg->Owner()->rect.sizeDelta.x, _heightWhenSelected};
}

void TabView::Unselect() {
  engine::Image* bg = background.Get();
  if (bg == nullptr || bg->sprite.empty()) return;
  _isSelected = false;
  bg->sprite = unselectedImage;
  if (!_setNativeSize) return;
  // Hides the label through its alpha and leaves its object active; EnableText switches the object
  // instead.
  if (DropShadowText* label = slotText.Get()) label->SetAlpha(0);
  if (engine::Image* icon = _tabIconImage.Get()) {
    icon->sprite = _tabIconImageUnSelected;
    icon->Owner()->localScale = {_scaleWhenNotSelected, _scaleWhenNotSelected, _scaleWhenNotSelected};
  }
}

void TabView::Refresh() {
  // Reapplies the sprite for the stored state, for use after selectedImage or unselectedImage has
  // changed.
  if (engine::Image* bg = background.Get()) bg->sprite = _isSelected ? selectedImage : unselectedImage;
}

void TabView::EnableText(bool on) {
  if (DropShadowText* label = slotText.Get()) label->Owner()->SetActive(on);
}

void TabView::SetScale(float scale) { Owner()->localScale = {scale, scale, scale}; }

void TabToggleButton::Awake() {
  if (auto* b = GetComponent<engine::Button>()) b->onClick.AddListener([this] { OnClick(); });
}

void TabToggleButton::Start() {
  if (pressedAtStart) OnPressed();
}

void TabToggleButton::OnPressed() {
  if (engine::Image* image = buttonImage.Get()) image->sprite = pressedImage;
  // Computed from startPosition, not the present position, so repeated presses don't add up: start
  // y 10 with offset -4 gives 6 every time.
  if (DropShadowText* text = buttonText.Get()) text->Owner()->localPosition = startPosition + moveTextOffsetOnPressed;
}

void TabToggleButton::OnRelease() {
  if (engine::Image* image = buttonImage.Get()) image->sprite = defaultImage;
  if (DropShadowText* text = buttonText.Get()) text->Owner()->localPosition = startPosition;
}

void TabToggleButton::OnClick() {
  // A click applies the pressed look before listeners run and does not toggle it back; returning
  // to the default look takes a call to OnRelease.
  OnPressed();
  EventOnClick.Emit(this);
}

}  // namespace client
