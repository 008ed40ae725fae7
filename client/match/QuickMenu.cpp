/*
 * Runs a pop-up menu of offer buttons from opening to confirmed choice. Show matches each offer to
 * a child button and hands it the offer's state. A click travels from the button's signal to
 * OnActionClick, which either selects the button or emits the offer to the menu's listeners.
 * Animation events come back through the delegate and finish the opening or closing. Awake has to
 * run before Init, because it collects the buttons that Init connects. The visible flag and the
 * list of active buttons decide what the HUD treats as covered.
 */
#include "client/match/QuickMenu.h"

#include <algorithm>

#include "client/match/ClientEvents.h"
#include "client/ui/UiHelpers.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {

engine::MinMaxBounds Merge(const engine::MinMaxBounds& a, const engine::MinMaxBounds& b) {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
          {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// Switches the component's whole object, children included, and ignores a missing component or
// owner.
void SetActive(engine::Component* component, bool active) {
  if (component != nullptr && component->Owner() != nullptr) component->Owner()->SetActive(active);
}

}  // namespace

// Animation events.

void QuickMenuAnimatorEventsDelegate::OnAnimationEvent(const std::string& function) {
  // The strings must match the function names set in the animation events; other names are
  // ignored.
  if (function == "OnShowCompleted") OnShowCompleted();
  if (function == "OnHideCompleted") OnHideCompleted();
}

void QuickMenuAnimatorEventsDelegate::OnDestroy() {
  EventShowCompleted = {};
  EventHideCompleted = {};
}

engine::MinMaxBounds QuickMenuBoundsProvider::GetBounds(const engine::SceneObject* container) const {
  const engine::SceneObject* rectangle = bounds.Get() != nullptr ? bounds.Get() : Owner();
  if (rectangle == nullptr || !rectangle->ActiveInHierarchy()) return {};
  const engine::Rect box = rectangle->WorldRect();
  // Worked example on x: a box at 10 with width 4 has its centre at 12. With the container at 2
  // and scale 2, the centre becomes (12 - 2) / 2 = 5 and the half width 4 / 2 / 2 = 1, giving 4 to
  // 6.
  engine::Vector2 centre{box.x + box.width / 2, box.y + box.height / 2};
  engine::Vector2 scale{1, 1};
  if (container != nullptr) {
    const engine::Vector3 origin = container->Position();
    const engine::Vector3 lossy = container->LossyScale();
    // A zero scale counts as 1, which keeps the divisions below finite.
    scale = {lossy.x != 0 ? lossy.x : 1, lossy.y != 0 ? lossy.y : 1};
    centre = {(centre.x - origin.x) / scale.x, (centre.y - origin.y) / scale.y};
  }
  const engine::Vector2 half{box.width / scale.x / 2, box.height / scale.y / 2};
  return {{centre.x - half.x, centre.y - half.y, 0}, {centre.x + half.x, centre.y + half.y, 0}};
}

// One button.

void QuickMenuAction::Awake() {
  if (engine::Button* clickable = button.Get()) clickListener_ = clickable->onClick.AddListener([this] { OnButtonClick(); });
  // Remembers the images' colours before this button tints them, so that Tint can restore them
  // when the offer is enabled again.
  for (engine::Image* image : {icon.Get(), costBg.Get(), boughtImage.Get(), confirmationIcon.Get()}) {
    if (image != nullptr) authoredColors_.emplace_back(image, image->color);
  }
}

// The menu's refresh skips inactive buttons, so a button catches up here when it is enabled. Show
// activates a button before configuring it, so the data read here can still be that of the
// previous offer.
void QuickMenuAction::OnEnable() {
  if (actionData_ != nullptr && actionData_->actionType != QuickMenuActionType::None) RefreshState();
}

void QuickMenuAction::OnDestroy() {
  EventOnClick = {};
  if (engine::Button* clickable = button.Get(); clickable != nullptr && clickListener_ != 0) clickable->onClick.RemoveListener(clickListener_);
}

void QuickMenuAction::Configure(const QuickMenuActionState* state) {
  // The state is held by pointer and not copied. It must outlive its use by this button, and later
  // changes to it appear at the next RefreshState.
  actionData_ = state;
  if (engine::Image* image = icon.Get(); image != nullptr && state != nullptr) {
    if (!state->sprite.empty()) image->sprite = state->sprite;
    image->SetEnabled(!state->locked);
  }
  // Clears a selection left from an earlier opening, so the first tap selects again instead of
  // confirming.
  if (NeedsConfirmation()) Unselect();
  RefreshState();
}

void QuickMenuAction::RefreshState() {
  if (actionData_ == nullptr) return;
  const QuickMenuActionState& state = *actionData_;
  disabled_ = state.disabled;
  if (engine::Image* image = icon.Get()) image->SetEnabled(!state.locked);
  if (engine::SceneObject* lock = lockIcon.Get()) lock->SetActive(state.locked);
  if (engine::Button* clickable = button.Get()) clickable->interactable = !state.locked;
  if (engine::SceneObject* panel = costPanel.Get()) {
    panel->SetActive(!state.locked);
    SetActive(costText.Get(), !state.locked && state.cost > 0);
    // A cost below 1 shows the bought image instead of a price: cost 70 on an unlocked offer shows
    // the text, cost 0 shows the image.
    SetActive(boughtImage.Get(), state.cost < 1);
    // The text is rewritten only when the cost changes. The initial -1 makes a first cost of 0 or
    // more count as a change.
    if (state.cost != currentCost_) {
      if (engine::Text* text = costText.Get()) text->SetText(std::to_string(state.cost));
      currentCost_ = state.cost;
    }
  }
  // Has to come after the bought image is switched above, because the confirmation icon's tint
  // depends on whether that image is showing.
  UpdateDisable();
}

void QuickMenuAction::Tint(engine::Image* image, bool disabled) {
  if (image == nullptr) return;
  const auto it = std::ranges::find_if(authoredColors_, [&](const auto& entry) { return entry.first.Get() == image; });
  // An image that was not recorded in Awake falls back to white.
  const engine::Color authored = it != authoredColors_.end() ? it->second : engine::Color{1, 1, 1, 1};
  image->color = disabled ? disabledTint : authored;
}

void QuickMenuAction::UpdateDisable() {
  Tint(icon.Get(), disabled_);
  Tint(costBg.Get(), disabled_);
  Tint(boughtImage.Get(), disabled_);
  if (engine::Text* text = costText.Get()) text->color = disabled_ ? costColorDisabled : costColorDefault;
  const engine::Image* bought = boughtImage.Get();
  const bool boughtShown = bought != nullptr && bought->IsActiveAndEnabled();
  Tint(confirmationIcon.Get(), disabled_ || boughtShown);
}

// The waiting flag means that the next tap still has to select. Selecting clears it, so the
// following tap confirms; Unselect sets it again.
void QuickMenuAction::Select() {
  SetActive(confirmationIcon.Get(), true);
  waitingConfirmation_ = false;
}

void QuickMenuAction::Unselect() {
  SetActive(confirmationIcon.Get(), false);
  waitingConfirmation_ = true;
}

// The menu.

void QuickMenu::Awake() {
  actions_.clear();
  boundsProviders_.clear();
  Owner()->GetComponentsInChildren(actions_, true);
  Owner()->GetComponentsInChildren(boundsProviders_, true);
  if (QuickMenuAnimatorEventsDelegate* events = animatorEventsDelegate.Get()) {
    events->EventShowCompleted.Connect(Signal<>::Bind(this, &QuickMenu::OnShowCompleted));
    events->EventHideCompleted.Connect(Signal<>::Bind(this, &QuickMenu::OnHideCompleted));
  }
  ChangeRenderMode(screenSpace);
}

void QuickMenu::OnDestroy() {
  // Leaves the HUD manager first, so that it no longer holds a pointer to this menu once the menu
  // is gone.
  SetHudBounds(false);
  EventOnAction = {};
  EventOnShowCompleted = {};
  EventOnHideCompleted = {};
  if (QuickMenuAnimatorEventsDelegate* events = animatorEventsDelegate.Get()) {
    events->EventShowCompleted.Disconnect(Signal<>::Bind(this, &QuickMenu::OnShowCompleted));
    events->EventHideCompleted.Disconnect(Signal<>::Bind(this, &QuickMenu::OnHideCompleted));
  }
  boundsProviders_.clear();
}

void QuickMenu::Configure(Signal<const QuickMenuActionState*>::Handler onAction, Signal<>::Handler onShowCompleted,
                          Signal<>::Handler onHideCompleted) {
  EventOnAction.Connect(std::move(onAction));
  EventOnShowCompleted.Connect(std::move(onShowCompleted));
  EventOnHideCompleted.Connect(std::move(onHideCompleted));
  Init();
}

void QuickMenu::Init() {
  // Both Configure and Show come through here, and the flag keeps each button's click connected
  // once. It is set even when the button list is empty, so the list must be filled beforehand.
  if (init_) return;
  init_ = true;
  for (QuickMenuAction* action : actions_) action->EventOnClick.Connect(Signal<QuickMenuAction*>::Bind(this, &QuickMenu::OnActionClick));
}

QuickMenuAction* QuickMenu::GetAction(QuickMenuActionType type, std::int32_t index) const {
  std::int32_t seen = 0;
  for (QuickMenuAction* action : actions_) {
    if (action->actionType != type) continue;
    // Counts matching buttons only: among types A, B, A, asking for A with index 1 returns the
    // third button.
    if (seen++ == index) return action;
  }
  return nullptr;
}

void QuickMenu::Show(engine::Vector2 position, const std::vector<QuickMenuActionState*>& offers) {
  SetPosition(position);
  visible_ = true;
  Init();
  activeActions_.clear();
  // All buttons go off first, so those without an offer this time stay hidden. An offer that finds
  // no button is skipped, and two offers with the same type and index would land on the same
  // button.
  for (QuickMenuAction* action : actions_) action->Owner()->SetActive(false);
  for (const QuickMenuActionState* offer : offers) {
    QuickMenuAction* action = GetAction(offer->actionType, offer->actionIndex);
    if (action == nullptr) continue;
    action->Owner()->SetActive(true);
    action->Configure(offer);
    activeActions_.push_back(action);
  }
  RefreshState();
  SetHudBounds(true);
  if (engine::Animator* animation = animator.Get()) animation->Play(ShowState, 0);
  if (!customSfxOnPress.empty()) UiSound::Play(customSfxOnPress);
}

void QuickMenu::Hide() {
  // Taps stop being blocked at once, while the closing animation still plays. The active buttons
  // stay listed until OnHideCompleted.
  visible_ = false;
  SetHudBounds(false);
  engine::Animator* animation = animator.Get();
  if (animation == nullptr) return;
  const float shown = animation->NormalizedTime();
  // Closing in the middle of the opening enters the hide animation part-way: opened to 0.3, it
  // starts at 0.7. After a finished opening it plays from the beginning.
  if (animation->CurrentState() == ShowState && shown < 1) {
    animation->Play(HideState, 1 - shown);
  } else {
    animation->Play(HideState, 0);
  }
}

void QuickMenu::HideInstantly() {
  visible_ = false;
  SetHudBounds(false);
  // Starts the animation at its end. Moving the menu away and clearing the active buttons remain
  // the work of OnHideCompleted.
  if (engine::Animator* animation = animator.Get()) animation->Play(HideState, 1);
}

void QuickMenu::RefreshState() {
  for (QuickMenuAction* action : activeActions_) {
    if (action->IsActiveAndEnabled()) action->RefreshState();
  }
}

void QuickMenu::OnActionClick(QuickMenuAction* clicked) {
  // The first tap on a button with a confirmation icon ends in this branch: it selects that
  // button, unselects the other active ones and emits no action. The second tap finds the flag
  // cleared and goes on below. A button without the icon goes there on its first tap. A disabled
  // offer can be selected, but confirming it only refreshes the menu.
  if (clicked->WaitingConfirmation() && clicked->NeedsConfirmation()) {
    for (QuickMenuAction* action : actions_) {
      if (!action->IsActiveAndEnabled()) continue;
      if (action == clicked) {
        action->Select();
      } else {
        action->Unselect();
      }
    }
    if (ClientEvents* events = ClientEvents::Instance()) events->EventQuickMenuActionSelect.Emit(this, clicked);
    return;
  }
  if (clicked->ActionData() != nullptr && !clicked->ActionData()->disabled) {
    EventOnAction.Emit(clicked->ActionData());
    clicked->OnConfirm();
  }
  // Runs after the listeners, so changes they made to the offers show on the buttons.
  RefreshState();
}

void QuickMenu::SetHudBounds(bool shown) {
  if (!shown) {
    // Unregisters from the manager that was remembered at registration, without asking for the
    // current instance.
    if (HudBoundsManager* manager = hudBounds_.Get()) manager->UnregisterBounds(this);
    hudBounds_ = nullptr;
    return;
  }
  HudBoundsManager* manager = HudBoundsManager::Instance();
  if (manager == nullptr) return;
  manager->RegisterBounds(this);
  hudBounds_ = manager;
}

bool QuickMenu::IsBlocked(engine::Vector2 screenPoint) const {
  if (!visible_) return false;
  return std::ranges::any_of(activeActions_, [&](const QuickMenuAction* action) {
    return action->Owner()->ActiveInHierarchy() && RectContainsScreenPoint(canvas.Get(), *action->Owner(), screenPoint);
  });
}

void QuickMenu::GetBounds(std::vector<engine::Rect>& rects) const {
  if (!visible_) return;
  for (const QuickMenuAction* action : activeActions_) {
    if (action->Owner()->ActiveInHierarchy()) rects.push_back(UIUtils::GetWorldRect(*action->Owner()));
  }
}

void QuickMenu::OnShowCompleted() {
  RefreshState();
  EventOnShowCompleted.Emit();
}

void QuickMenu::OnHideCompleted() {
  // Parks the menu at the hidden position and empties the list before telling listeners, who
  // therefore see a menu that is already closed.
  SetPosition(HiddenPosition);
  activeActions_.clear();
  EventOnHideCompleted.Emit();
}

engine::Camera* QuickMenu::WorldCamera() { return engine::Camera::Main(); }

engine::RenderMode QuickMenu::RenderMode() const {
  const engine::Canvas* surface = canvas.Get();
  // Without a canvas, the configured mode stands in for the canvas's own.
  return surface != nullptr ? surface->renderMode : screenSpace;
}

void QuickMenu::ChangeRenderMode(engine::RenderMode mode) {
  engine::Canvas* surface = canvas.Get();
  if (surface == nullptr) return;
  surface->renderMode = mode;
  if (mode == engine::RenderMode::ScreenSpaceCamera) {
    surface->worldCamera = engine::Camera::Main();
    surface->sortingOrder = 100;
  }
}

void QuickMenu::SetPosition(engine::Vector2 position) {
  // Stored before the early returns, so GetPosition gives the requested position even when nothing
  // could be moved.
  worldPosition_ = position;
  engine::Canvas* surface = canvas.Get();
  if (RenderMode() == engine::RenderMode::WorldSpace || surface == nullptr) {
    engine::SceneObject* moved = surface != nullptr ? surface->Owner() : Owner();
    // In world space the object itself moves and keeps its depth.
    moved->SetPosition({position.x, position.y, moved->Position().z});
    return;
  }
  engine::Camera* camera = WorldCamera();
  engine::SceneObject* box = container.Get();
  if (camera == nullptr || box == nullptr) return;
  const engine::Vector3 viewport = camera->WorldToViewportPoint({position.x, position.y, 0});
  const engine::Vector2 size = surface->Owner()->RectSize();
  // Viewport coordinates run from 0 to 1 from a corner, while the local position is measured from
  // the canvas centre. On a canvas 800 wide, 0.75 becomes 600 - 400 = 200.
  box->localPosition.x = viewport.x * size.x - size.x / 2;
  box->localPosition.y = viewport.y * size.y - size.y / 2;
}

engine::Vector2 QuickMenu::GetScreenToWorldSizeScale() const {
  const engine::Canvas* surface = canvas.Get();
  const float pixelsPerUnit = surface != nullptr && surface->referencePixelsPerUnit > 0 ? surface->referencePixelsPerUnit : 100;
  engine::Camera* camera = WorldCamera();
  if (surface == nullptr || RenderMode() == engine::RenderMode::WorldSpace || camera == nullptr) {
    // A canvas with 100 reference pixels per unit gives 0.01 world units per canvas unit.
    return {1 / pixelsPerUnit, 1 / pixelsPerUnit};
  }
  // The distance between two screen points one pixel apart gives the world size of a pixel, which
  // the canvas scale then turns into the size of a canvas unit.
  const engine::Vector3 a = camera->ScreenToWorldPoint({0, 0, 0});
  const engine::Vector3 b = camera->ScreenToWorldPoint({1, 1, 0});
  const engine::Vector3 scale = surface->Owner()->localScale;
  return {(b.x - a.x) * scale.x, (b.y - a.y) * scale.y};
}

engine::MinMaxBounds QuickMenu::GetBounds() const {
  const engine::Vector2 scale = GetScreenToWorldSizeScale();
  engine::MinMaxBounds box{};
  for (std::size_t i = 0; i < boundsProviders_.size(); ++i) {
    const QuickMenuBoundsProvider* provider = boundsProviders_[i];
    if (!provider->IsActiveAndEnabled()) continue;
    const engine::MinMaxBounds next = provider->GetBounds(container.Get());
    box = i == 0 ? next : Merge(box, next);
  }
  // The providers' boxes are in the container's space, so each edge is scaled to world units here:
  // an edge at 150 with scale 0.01 ends at 1.5.
  return {{box.min.x * scale.x, box.min.y * scale.y, 0}, {box.max.x * scale.x, box.max.y * scale.y, 0}};
}

}  // namespace client
