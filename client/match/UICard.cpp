/*
 * Runs one card of the power hand and the view that follows the finger while that card is dragged.
 * A press toggles the selection; a drag copies a PowerDragView beside the card and ends in the
 * shared callbacks, where the hand decides whether the power is played. IsSelected and
 * isBeingDragged_ carry the gesture from one handler to the next, while the locked and disabled
 * flags gate presses and drags. The cooldown fill is display and state at once: SetEnergy writes
 * it, and IsOnCooldown and the ready flash read it back.
 */
#include "client/match/UICard.h"

#include "client/match/ClientEvents.h"
#include "client/match/FlashEffects.h"
#include "client/match/ViewLooks.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Particles.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

namespace {

constexpr engine::Color White{1, 1, 1, 1};

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void Emit(engine::ParticleSystem* particles, bool on) {
  if (particles == nullptr) return;
  if (on) {
    particles->Play();
  } else {
    particles->Stop();
  }
}

// The sprite of the power's HUD data; empty without a match frame or HUD data.
std::string SpriteOf(const sim::authoring::PowerSettingsAsset& settings) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return {};
  const auto* hud = frame->Assets().Get<sim::HudDataSettings>(settings.HudData);
  const auto* wrapper = sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(hud, ViewAssets::For(frame->Assets()));
  return wrapper == nullptr ? std::string{} : wrapper->Sprite;
}

}  // namespace

// ---------------------------------------------------------------- PowerDragView

void PowerDragView::SetPosition(engine::Vector2 screenPosition) {
  engine::SceneObject* self = Owner();
  self->SetPosition({screenPosition.x, screenPosition.y, 0});
  // The ring is not a child of an enabled view, so moving the view does not carry it along and it
  // needs its own world position. Without a ring or a main camera the view has still moved.
  RangeFeedback* ring = rangeFeedback.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (ring == nullptr || camera == nullptr) return;
  const engine::Vector3 world = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
  ring->UpdatePosition({world.x, world.y});
}

void PowerDragView::ShowRange(float range) {
  // The range is kept even when there is no ring. The ring takes the colour last chosen by
  // SetCanPlayFeedback, green before the first call.
  range_ = range;
  RangeFeedback* ring = rangeFeedback.Get();
  if (ring == nullptr) return;
  ring->UpdateRange(range, static_cast<RangeColor>(currentColor_));
  ring->Show(false);
}

void PowerDragView::HideRange() {
  RangeFeedback* ring = rangeFeedback.Get();
  if (ring == nullptr) return;
  ring->CancelFade();
  ring->Owner()->SetActive(false);
}

bool PowerDragView::RangeShown() const {
  const RangeFeedback* ring = rangeFeedback.Get();
  return ring != nullptr && ring->Owner()->ActiveSelf();
}

void PowerDragView::SetCanPlayFeedback(bool canPlay) {
  currentColor_ = canPlay ? Blue : Red;
  if (RangeFeedback* ring = rangeFeedback.Get()) ring->UpdateColor(static_cast<RangeColor>(currentColor_));
}

void PowerDragView::SetDisabled(bool disabled) {
  // Enabling does not bring the ring back; that takes a new ShowRange.
  if (disabled) HideRange();
}

void PowerDragView::Configure(const std::string& sprite) {
  if (engine::Image* picture = image.Get()) picture->sprite = sprite;
}

void PowerDragView::OnEnable() {
  if (RangeFeedback* ring = rangeFeedback.Get()) ring->Owner()->SetParent(nullptr, true);
}

void PowerDragView::OnDisable() {
  if (RangeFeedback* ring = rangeFeedback.Get()) ring->Owner()->SetParent(Owner(), true);
}

void PowerDragView::OnDestroy() {
  // The ring was detached into world space: it goes with the view.
  if (RangeFeedback* ring = rangeFeedback.Get(); ring != nullptr && ring->Owner()->Parent() != Owner()) {
    engine::Engine::Get().Destroy(ring->Owner());
  }
}

// ---------------------------------------------------------------- UICard

void UICard::SetData(const sim::authoring::PowerSettingsAsset* settings, std::shared_ptr<CardCallbacks> callbacks) {
  // Stored before the null check, so a card being emptied also takes the record passed with it.
  callbacks_ = std::move(callbacks);
  if (settings == nullptr) {
    ShowFrame(false);
    settings_ = nullptr;
    return;
  }
  ShowFrame(true);
  const std::string sprite = SpriteOf(*settings);
  if (engine::Image* picture = icon.Get()) picture->sprite = sprite;
  if (FlashEffect* flash = iconFlash.Get()) {
    if (engine::Image* overlay = flash->flashImage.Get()) {
      overlay->sprite = sprite;
      overlay->SetEnabled(!sprite.empty());
    }
  }
  settings_ = settings;
}

void UICard::SetData(const sim::authoring::PowerSettingsAsset* settings) {
  SetData(settings, nullptr);
  engine::SceneObject* grey = iconGrayscaleAndLock.Get();
  engine::Image* greyImage = grey == nullptr ? nullptr : grey->GetComponent<engine::Image>();
  if (greyImage != nullptr && settings != nullptr) greyImage->sprite = SpriteOf(*settings);
}

void UICard::ShowFrame(bool show) { SetActive(frame, show); }

bool UICard::IsOnCooldown() const {
  // Reads what SetEnergy last wrote, so a card without a fill image never counts as cooling down.
  const engine::Image* fill = cooldownFill.Get();
  return fill != nullptr && fill->fillAmount > 0;
}

void UICard::SetEnergy(float remaining, float total) {
  engine::Image* fill = cooldownFill.Get();
  if (fill == nullptr) return;
  if (settings_ == nullptr) {
    fill->Owner()->SetActive(false);
    return;
  }
  // Read before it is overwritten, so the change to ready can be seen. With 3 of 12 left the fill
  // becomes 0.25 and the icon takes disabledColor; a following 0 flashes the icon once, because
  // the call after that finds 0 on both sides. A total of 0 skips the division and counts as
  // ready.
  const float before = fill->fillAmount;
  fill->fillAmount = total > 0 ? remaining / total : 0;
  fill->Owner()->SetActive(true);
  // The card has become ready.
  if (before > 0 && fill->fillAmount <= 0) {
    if (FlashEffect* flash = iconFlash.Get()) flash->FlashExtended();
  }
  if (engine::Image* picture = icon.Get()) picture->color = fill->fillAmount > 0 ? disabledColor : White;
}

void UICard::SetCooldownFeedback(bool active, float multiplier) {
  engine::Animator* animator = cooldownFillAnimator.Get();
  if (animator == nullptr) return;
  // Off by default, so the animator runs only in the fast case below, which turns it on again.
  animator->SetEnabled(false);
  engine::Color colour{0, 0, 0, 0.5f};
  bool slow = false;
  bool fast = false;
  // Above 1 counts as slow and below 1 as fast: 1.5 gives the red tint, 0.5 the teal one with the
  // animator. Exactly 1, or inactive feedback, keeps the black tint and stops both particle
  // systems.
  if (active && multiplier > 1) {
    colour = {0.25f, 0, 0, 0.5f};
    slow = true;
  } else if (active && multiplier < 1) {
    colour = {0, 0.25f, 0.25f, 0.5f};
    animator->SetEnabled(true);
    fast = true;
  }
  if (engine::Image* fill = cooldownFill.Get()) fill->color = colour;
  Emit(cooldownParticleSlow.Get(), slow);
  Emit(cooldownParticleFast.Get(), fast);
}

void UICard::SetLocked(bool locked) {
  isLocked_ = locked;
  UpdateDoors();
}

void UICard::UpdateDoors() {
  // The doors over a locked card belong to the HUD; until it has them only the tint is set.
  if (omitGrayTint_) {
    // Overrides the cooldown tint only if it runs after SetEnergy, which is the order the hand
    // uses in its update.
    if (engine::Image* picture = icon.Get()) picture->color = White;
  }
}

void UICard::OnPointerDown(engine::PointerEventData& /*e*/) { OnClick(); }

void UICard::OnClick() {
  if (InputDisabled()) return;
  // A second press on a selected card takes the selection back.
  if (IsSelected) {
    Deselect();
    return;
  }
  Select();
}

void UICard::Select() {
  IsSelected = true;
  SetActive(selected, true);
  if (CardCallbacks* callbacks = Callbacks(); callbacks != nullptr && callbacks->OnPointerDown) callbacks->OnPointerDown(this);
  // The callback above lets the hand request the lock too, so the card's request comes last. A
  // card told that its lock was revoked deselects itself.
  UserInputLock::Request(this);
  UiSound::Play(SfxName);
}

void UICard::OnPointerUp(engine::PointerEventData& /*e*/) {
  engine::Logger::Log("Pointer up");
  // The press that deselects a card has already cleared IsSelected, so its release announces
  // nothing.
  if (IsSelected && settings_ != nullptr && settings_->Settings != nullptr && !settings_->GetNoShowInfo()) {
    ClientEvents::Instance()->EventSpellSelect.Emit(settings_);
  }
}

void UICard::Deselect() {
  IsSelected = false;
  SetActive(selected, false);
  isBeingDragged_ = false;
  if (PowerDragView* view = dragView_.Get()) view->HideRange();
  // Checked first, so a card does not release a lock it does not hold.
  if (UserInputLock::HasLock(this)) UserInputLock::Release(this);
  ClientEvents::Instance()->EventSpellUnselect.Emit(settings_);
}

void UICard::OnBeginDrag(engine::PointerEventData& e) {
  if (InputDisabled()) return;
  isBeingDragged_ = true;
  StartDragView(e.position);
  ClientEvents::Instance()->EventSpellStartDrag.Emit(this);
}

void UICard::OnDrag(engine::PointerEventData& e) {
  if (InputDisabled() || !isBeingDragged_) return;
  // Runs on each drag event, not just the first; the hand merely stores the card again, so repeats
  // change nothing.
  if (CardCallbacks* callbacks = Callbacks(); callbacks != nullptr && callbacks->OnStartDragging) callbacks->OnStartDragging(this);
  if (PowerDragView* view = dragView_.Get()) view->SetPosition(e.position);
}

void UICard::OnEndDrag(engine::PointerEventData& /*e*/) {
  engine::Logger::Log("End drag");
  if (InputDisabled() || !isBeingDragged_ || !IsSelected) {
    ForceEndDrag();
    return;
  }
  // The power is played here, at the end of the drag, and not in OnPointerUp. The callback comes
  // before the cleanup because its validation still colours the drag view.
  if (CardCallbacks* callbacks = Callbacks(); callbacks != nullptr && callbacks->OnPointerUp) callbacks->OnPointerUp(this);
  DestroyDragView();
  isBeingDragged_ = false;
  Deselect();
}

void UICard::ForceEndDrag() {
  // Must be tested before Deselect, which clears isBeingDragged_ itself.
  if (InputDisabled() || !isBeingDragged_) return;
  Deselect();
  DestroyDragView();
  isBeingDragged_ = false;
}

void UICard::StartDragView(engine::Vector2 screenPosition) {
  const engine::SceneObject* prefab = dragViewPrefab.Get();
  if (prefab == nullptr) return;
  // At most one drag view is kept per card, so one left from an earlier drag goes first.
  DestroyDragView();
  engine::SceneObject* copy = engine::Engine::Get().Instantiate(*prefab, Owner()->Parent());
  copy->SetActive(true);
  PowerDragView* view = copy->GetComponent<PowerDragView>();
  dragView_ = view;
  if (view == nullptr) return;
  view->SetPosition(screenPosition);
  // A card without usable settings gets range 0, which hides the ring.
  const float range = settings_ != nullptr && settings_->Settings != nullptr ? settings_->GetRange() : 0;
  if (range > 0) {
    view->ShowRange(range);
  } else {
    view->HideRange();
  }
}

void UICard::DestroyDragView() {
  // Destroying the view also removes its detached ring, through PowerDragView::OnDestroy.
  if (PowerDragView* view = dragView_.Get()) engine::Engine::Get().Destroy(view->Owner());
  dragView_ = nullptr;
}

void UICard::RefreshDragView(bool valid) {
  if (PowerDragView* view = dragView_.Get()) view->SetCanPlayFeedback(valid);
}

void UICard::FlashCard() {
  if (FlashEffect* flash = iconFlash.Get()) flash->FlashExtended();
}

void UICard::EnableIconGrayscale(bool enabled) { SetActive(iconGrayscaleAndLock, enabled); }

void UICard::OnDestroy() {
  // Keeps a destroyed card from staying the holder of the lock.
  if (UserInputLock::HasLock(this)) UserInputLock::Release(this);
}

}  // namespace client
