/*
 * Shows one side's picked wave modifiers as a small row of items that opens and closes as a whole.
 * A pick event that belongs to this side goes into the next item in turn and restarts a delay;
 * LateUpdate then opens and later closes the row, or the toggle button does. Opening and closing
 * run through the items' animations, and onAnimation_ blocks a new one until an item emits
 * EventEndAnimation. The container's active flag is the record of whether the row is open. Awake
 * must run first, as it creates the items and connects their signals.
 */
#include "client/match/UIWaveModifierSelectedView.h"

#include <fmt/format.h>

#include "client/localization/LocalizedText.h"
#include "client/match/Entities.h"
#include "client/match/WaveModifierPicker.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Constants.h"

namespace client {

namespace {

constexpr std::size_t ItemsShown = sim::Constants::WaveModifiersToShow;

// Plays the state when the animator has it and runs on an active object; false otherwise.
bool PlayAnimated(engine::Animator* animator, const char* state) {
  if (animator == nullptr || !animator->IsActiveAndEnabled() || !animator->HasState(state)) return false;
  animator->Play(state);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- UIWaveModifierSelectedItemView

void UIWaveModifierSelectedItemView::Awake() { BindButton(); }

void UIWaveModifierSelectedItemView::OnDestroy() {
  if (engine::Button* b = boundButton_.Get()) b->onClick.RemoveListener(clickListener_);
}

void UIWaveModifierSelectedItemView::BindButton() {
  engine::Button* b = button.Get();
  if (b == nullptr || b == boundButton_.Get()) return;
  boundButton_ = b;
  clickListener_ = b->onClick.AddListener([this] { OnButtonClick(); });
}

// Without a frame or HUD data the old icon and description stay, but the level is still updated.
// Setting the level makes HoldsPick true, which is what lets the list open and close this item.
void UIWaveModifierSelectedItemView::Show(const sim::WaveModifierInfo& info) {
  waveModifierInfo_ = info;
  if (const sim::Frame* frame = Frame()) {
    if (const auto* hud = WaveModifierHudData(*frame, info.Settings)) {
      if (engine::Image* image = icon.Get()) image->sprite = hud->Sprite;
      if (const auto text = WaveModifierDescriptionAt(hud->Descriptions, info.Level)) {
        if (LocalizedText* d = description.Get()) d->SetText(*text);
      }
    }
  }
  _currentLevel = info.Level;
  if (engine::Text* t = levelText.Get()) t->SetText(fmt::format("{0}", _currentLevel));
  SetSelected(false, true);
  Owner()->SetActive(true);
  _visible = true;
}

void UIWaveModifierSelectedItemView::SetSelected(bool selected, bool animate) {
  // Repeating the current state does nothing, so calls that deselect every item do not replay the
  // tooltip's closing.
  if (selected == _selected) return;
  _selected = selected;
  if (engine::SceneObject* image = selectedImage.Get()) image->SetActive(selected);
  engine::Animator* tip = tooltip.Get();
  if (tip == nullptr) return;
  // An immediate deselect switches the tooltip off and skips its "Close" state. The 1.0 start
  // below is thus reached just by a selection without animation.
  if (!selected && !animate) {
    tip->Owner()->SetActive(false);
    return;
  }
  tip->Owner()->SetActive(true);
  const char* state = selected ? "Open" : "Close";
  if (tip->HasState(state)) tip->Play(state, animate ? 0.0f : 1.0f);
}

void UIWaveModifierSelectedItemView::AnimateOpen() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool("Idle", false);
    a->SetTrigger("Open");
  }
  _visible = true;
  // When the state cannot play, no animation event would follow, so the completion is called
  // directly. Otherwise the list would wait for EventEndAnimation and stay blocked.
  if (!PlayAnimated(animator.Get(), "Open")) OnOpenCompleted();
}

void UIWaveModifierSelectedItemView::Hide(bool animate) {
  _visible = false;
  if (engine::Animator* a = animator.Get()) a->SetBool("Idle", false);
  if (_selected) SetSelected(false, animate);
  // The immediate path emits no EventEndAnimation and leaves the parent active. The animated path
  // ends in OnCloseCompleted, which does both steps, either from the animation or directly when it
  // cannot play.
  if (!animate) {
    Owner()->SetActive(false);
    return;
  }
  if (!PlayAnimated(animator.Get(), "Close")) OnCloseCompleted();
}

void UIWaveModifierSelectedItemView::ResetIconHolder() {
  const engine::Image* image = icon.Get();
  if (engine::SceneObject* holder = image == nullptr ? nullptr : image->Owner()->Parent()) holder->localPosition = {0, 0, 0};
}

// Removes the item for good: it switches the parent off and destroys its own object, without
// emitting EventEndAnimation.
void UIWaveModifierSelectedItemView::HideAndClean() {
  if (engine::Animator* a = animator.Get()) a->SetBool("Idle", false);
  ResetIconHolder();
  if (engine::SceneObject* parent = Owner()->Parent()) parent->SetActive(false);
  engine::Engine::Get().Destroy(Owner());
}

void UIWaveModifierSelectedItemView::OnButtonClick() {
  // Toggles itself first; the signal then lets the list deselect the others, so a tap leaves at
  // most this tooltip open among the visible items.
  SetSelected(!_selected, true);
  EventClick.Emit(this);
}

void UIWaveModifierSelectedItemView::OnOpenCompleted() {
  if (engine::Animator* a = animator.Get()) a->SetBool("Idle", true);
  EventEndAnimation.Emit();
}

void UIWaveModifierSelectedItemView::OnCloseCompleted() {
  EventEndAnimation.Emit();
  if (engine::Animator* a = animator.Get()) a->SetBool("Idle", false);
  ResetIconHolder();
  Owner()->SetActive(false);
  // For items placed under the list's container this switches the container off, which
  // OnToggleButtonClick and LateUpdate read as closed.
  if (engine::SceneObject* parent = Owner()->Parent()) parent->SetActive(false);
}

// Animation events arrive by function name; names other than these two are ignored.
void UIWaveModifierSelectedItemView::OnAnimationEvent(const std::string& function) {
  if (function == "OnOpenCompleted") {
    OnOpenCompleted();
  } else if (function == "OnCloseCompleted") {
    OnCloseCompleted();
  }
}

// ---------------------------------------------------------------- UIWaveModifierSelectedView

UIWaveModifierSelectedView::~UIWaveModifierSelectedView() { Unsubscribe(); }

void UIWaveModifierSelectedView::OnDestroy() {
  Unsubscribe();
  if (engine::Button* toggle = boundToggle_.Get()) toggle->onClick.RemoveListener(toggleListener_);
}

// Reached from OnDestroy and again from the destructor; the flag makes the second call do nothing.
void UIWaveModifierSelectedView::Unsubscribe() {
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
}

void UIWaveModifierSelectedView::Awake() {
  // A second call would subscribe again and create more copies.
  if (setUp_) return;
  setUp_ = true;
  _delayToHide.total = lockstep::FixedPoint::FromFloat(1.5f);
  _timeToShow.total = lockstep::FixedPoint::FromInt(9);
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnWaveModifierSelected>(
      this, [this](const sim::EventOnWaveModifierSelected& event) { OnWaveModifierSelected(event); });
  subscribed_ = true;
  if (engine::Button* toggle = toggleButton.Get()) {
    boundToggle_ = toggle;
    toggleListener_ = toggle->onClick.AddListener([this] { OnToggleButtonClick(); });
  }

  UIWaveModifierSelectedItemView* first = itemViews.empty() ? nullptr : itemViews[0].Get();
  if (first == nullptr) return;
  // Keeps just the first item as the template and adds ItemsShown - 1 copies of it under the
  // container, whatever number was assigned before.
  itemViews.resize(1);
  for (std::size_t i = 1; i < ItemsShown; ++i) {
    engine::SceneObject* copy = engine::Engine::Get().Instantiate(*first->Owner(), itemsContainer.Get());
    itemViews.emplace_back(copy == nullptr ? nullptr : copy->GetComponent<UIWaveModifierSelectedItemView>());
  }
  for (const auto& ref : itemViews) {
    UIWaveModifierSelectedItemView* item = ref.Get();
    if (item == nullptr) continue;
    // Hidden before any pick, items still have level -1, so ShowItems skips them.
    item->SetHidden();
    item->EventClick.Connect(Signal<UIWaveModifierSelectedItemView*>::Bind(this, &UIWaveModifierSelectedView::OnItemViewClick));
    item->EventEndAnimation.Connect(Signal<>::Bind(this, &UIWaveModifierSelectedView::OnAnimationEnd));
  }
  onAnimation_ = false;
}

void UIWaveModifierSelectedView::OnWaveModifierSelected(const sim::EventOnWaveModifierSelected& event) {
  const std::int32_t picker = event.EventData.player.Index();
  // Player 1 sees its own side as the local one too.
  const bool taken = Entities::LocalPlayer == 1 ? picker != player : picker == player;
  if (taken) AddModifierSelected(event.EventData.modifierInfo);
}

void UIWaveModifierSelectedView::AddModifierSelected(const sim::WaveModifierInfo& info) {
  _seletedModifiers.push_back(info);
  // indexToUpdate is public, so a value out of range is brought back to 0 before it is used as an
  // index.
  if (indexToUpdate < 0 || static_cast<std::size_t>(indexToUpdate) >= ItemsShown) indexToUpdate = 0;
  const auto slot = static_cast<std::size_t>(indexToUpdate);
  if (UIWaveModifierSelectedItemView* item = slot < itemViews.size() ? itemViews[slot].Get() : nullptr) item->Show(info);
  // Slots are reused in a ring. If ItemsShown were 3, picks would fill 0, 1, 2 and the fourth
  // would replace slot 0, while _seletedModifiers keeps all four.
  indexToUpdate = static_cast<std::int32_t>((slot + 1) % ItemsShown);
  _delayToHide.Restart();
}

void UIWaveModifierSelectedView::OnToggleButtonClick() {
  if (_seletedModifiers.empty() || onAnimation_) return;
  engine::SceneObject* container = itemsContainer.Get();
  if (container != nullptr && !container->ActiveSelf()) {
    ShowItems();
    return;
  }
  HideItems();
  _timeToShow.Restart();
  // Closing by hand also disarms the automatic opening, so the row stays closed until Show() arms
  // it or the toggle opens it.
  canAutoOpenSelectedModifiers = false;
}

void UIWaveModifierSelectedView::ShowItems() {
  // Before the first pick there is nothing to open, and no item would end the animation.
  if (onAnimation_ || _seletedModifiers.empty()) return;
  // Set before the loop, because an item that cannot animate completes inside AnimateOpen and
  // clears the flag at once. Setting it afterwards would leave it stuck.
  onAnimation_ = true;
  if (engine::SceneObject* container = itemsContainer.Get()) container->SetActive(true);
  for (const auto& ref : itemViews) {
    UIWaveModifierSelectedItemView* item = ref.Get();
    if (item == nullptr || !item->HoldsPick()) continue;
    // The item has to be active before AnimateOpen, or its animator would not count as running and
    // the opening would be skipped.
    item->Owner()->SetActive(true);
    item->AnimateOpen();
  }
}

void UIWaveModifierSelectedView::HideItems() {
  if (onAnimation_) return;
  onAnimation_ = true;
  bool closing = false;
  for (const auto& ref : itemViews) {
    UIWaveModifierSelectedItemView* item = ref.Get();
    if (item == nullptr) continue;
    item->SetSelected(false, false);
    if (!item->HoldsPick()) continue;
    closing = true;
    item->Hide(true);
  }
  // With no item closing, no EventEndAnimation will come, so the flag is released here.
  if (!closing) onAnimation_ = false;
  if (engine::Animator* shine = iconAnimation.Get()) shine->SetTrigger("Shine");
}

// Hides every item, with or without a pick, and neither checks nor sets onAnimation_, unlike
// HideItems.
void UIWaveModifierSelectedView::Hide() {
  for (const auto& ref : itemViews) {
    if (UIWaveModifierSelectedItemView* item = ref.Get()) item->Hide(true);
  }
}

void UIWaveModifierSelectedView::OnItemViewClick(UIWaveModifierSelectedItemView* item) {
  for (const auto& ref : itemViews) {
    UIWaveModifierSelectedItemView* other = ref.Get();
    if (other != nullptr && other != item && other->IsVisible()) other->SetSelected(false, true);
  }
}

void UIWaveModifierSelectedView::UnselectAll() {
  for (const auto& ref : itemViews) {
    if (UIWaveModifierSelectedItemView* item = ref.Get()) item->SetSelected(false, true);
  }
}

void UIWaveModifierSelectedView::LateUpdate() {
  const lockstep::FixedPoint step = lockstep::FixedPoint::FromFloat(engine::Engine::Get().GetTime().DeltaTime());
  if (!_delayToHide.IsFull()) {
    _delayToHide.Increase(step);
    return;
  }
  if (!autoOpenSelectedModifiers || !canAutoOpenSelectedModifiers) return;
  engine::SceneObject* container = itemsContainer.Get();
  if (container != nullptr && !container->ActiveSelf()) {
    // ShowItems may refuse, for instance before the first pick; the container then stays inactive
    // and the next frame tries again.
    ShowItems();
    _timeToShow.Restart();
    return;
  }
  _timeToShow.Increase(step);
  if (_timeToShow.IsFull()) {
    HideItems();
    _timeToShow.Restart();
    // One automatic opening per arming: Show() has to be called again for the next.
    canAutoOpenSelectedModifiers = false;
  }
}

}  // namespace client
