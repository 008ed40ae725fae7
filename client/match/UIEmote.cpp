/*
 * Drives emote wheel buttons and emote bubbles, which share one base. ConfigureEmote fills a
 * widget from an emote's settings, keeps the callback and binds the button, so that a later click
 * reaches OnClick, the callback and then UseEmote. For a bubble, OnEmoteEventReceived starts the
 * show after configuring; from there the animator's own events call OnHidePlay and
 * OnHideCompleted, with no timer here. The two subclasses differ in content: one puts a vector
 * clip on its players, the other a localised text on a tinted background.
 */
#include "client/match/UIEmote.h"

#include "client/localization/Localization.h"
#include "client/match/ViewLooks.h"
#include "client/ui/Fades.h"
#include "client/ui/UiSound.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

namespace {

constexpr const char* ShowKey = "Show";
constexpr const char* HideState = "Hide";

void SetShown(engine::Component* component, bool shown) {
  if (component != nullptr && component->Owner() != nullptr) component->Owner()->SetActive(shown);
}

// The engine plays no transitions on a bool: the animator's state of that name plays with it, so
// its length and events drive the show and the hide.
void PlayState(engine::Animator& animator, const char* state) {
  if (animator.HasState(state)) animator.Play(state);
}

// A bubble's fade: the canvas group on its object, when it has one, shows or hides it whole.
void SetFaded(engine::Component& bubble, bool faded) {
  if (auto* group = bubble.Owner()->GetComponent<engine::CanvasGroup>()) group->alpha = faded ? 0.0f : 1.0f;
}

}  // namespace

// The clip name is set even when the lookup fails. The sequences are then emptied, so those of the
// previous clip do not linger, while the frame rate keeps its old value.
void SetEmoteClip(engine::VectorAnimationPlayer& player, const std::string& clip) {
  player.clip = clip;
  if (const SwfClipAsset* asset = ViewLooks::Global().Clip(clip)) {
    player.sequences = asset->SequenceFrames();
    player.frameRate = asset->FrameRate;
  } else {
    player.sequences = nlohmann::json::object();
  }
}

void UIEmoteBase::OnEnable() {
  CustomAnimatorEvents* events = animatorEvents.Get();
  if (events == nullptr) return;
  // Remembers the object that was bound, so OnDisable removes the listeners from that one even if
  // animatorEvents has been pointed elsewhere since.
  boundEvents_ = events;
  hidePlayListener_ = events->Event01Reached.AddListener([this] { OnHidePlay(); });
  hideCompletedListener_ = events->EventHideCompleted.AddListener([this] { OnHideCompleted(); });
}

void UIEmoteBase::OnDisable() {
  if (CustomAnimatorEvents* events = boundEvents_.Get()) {
    events->Event01Reached.RemoveListener(hidePlayListener_);
    events->EventHideCompleted.RemoveListener(hideCompletedListener_);
  }
  boundEvents_ = nullptr;
}

// Acts just on null settings; with real ones it changes nothing, and the overrides store both
// values themselves.
void UIEmoteBase::ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback) {
  if (settings == nullptr) {
    pressed_ = std::move(callback);
    settings_ = nullptr;
  }
}

void UIEmoteBase::BindButton() {
  engine::Button* target = button.Get();
  // Configuring again with the same button returns here, so one click does not run OnClick twice.
  // A different button first loses the old listener.
  if (target == nullptr || boundButton_.Get() == target) return;
  if (engine::Button* previous = boundButton_.Get()) previous->onClick.RemoveListener(clickListener_);
  clickListener_ = target->onClick.AddListener([this] { OnClick(); });
  boundButton_ = target;
}

void UIEmoteBase::OnEmoteEventReceived() {
  SetFaded(*this, false);
  if (engine::Animator* show = animator.Get()) {
    show->SetBool(ShowKey, true);
    PlayState(*show, ShowKey);
  }
}

void UIEmoteBase::OnHidePlay() {
  if (engine::Animator* show = animator.Get()) {
    show->SetBool(ShowKey, false);
    PlayState(*show, HideState);
  }
}

void UIEmoteBase::OnHideCompleted() { SetFaded(*this, true); }

void UIEmoteBase::OnClick() {
  if (_isLocked) return;
  // The lock is tested before the callback. A callback that locks this button, as the wheel's
  // cooldown can, therefore still lets UseEmote play its sound.
  if (pressed_) pressed_(this);
  UseEmote();
}

void UIEmote::ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback) {
  // Passes a copy of the callback, because the original is moved into StoreCallback further down.
  UIEmoteBase::ConfigureEmote(settings, callback);
  const std::string clip = settings != nullptr ? settings->clipAsset : std::string();
  if (engine::VectorAnimationPlayer* shown = swfClip.Get()) SetEmoteClip(*shown, clip);
  if (engine::VectorAnimationPlayer* locked = disabledIcon.Get()) {
    SetEmoteClip(*locked, clip);
    // Both players carry the same clip; the locked one stays hidden until SetLocked swaps them.
    SetShown(locked, false);
  }
  StoreCallback(std::move(callback));
  BindButton();
  StoreSettings(settings);
}

void UIEmote::SetLocked(bool locked) {
  UIEmoteBase::SetLocked(locked);
  SetShown(swfClip.Get(), !locked);
  SetShown(disabledIcon.Get(), locked);
}

void UIEmote::UseEmote() { UiSound::Play(SfxName); }

void UIEmote::OnEmoteEventReceived() {
  UIEmoteBase::OnEmoteEventReceived();
  engine::VectorAnimationPlayer* player = swfClipController.Get();
  if (player == nullptr) return;
  SetShown(player, true);
  player->loop = true;
  player->speed = 1;
  // Plays the sequence from the clip that ConfigureEmote put on the player, so configuring has to
  // come first.
  player->Play(ShowSequence);
}

void UIEmote::OnHideCompleted() {
  UIEmoteBase::OnHideCompleted();
  SetShown(swfClipController.Get(), false);
}

void UITauntMessage::ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback) {
  UIEmoteBase::ConfigureEmote(settings, callback);
  if (engine::Text* text = tauntText.Get()) {
    // Null settings or an empty key clear the text, so a reused widget does not keep the last
    // taunt.
    text->SetText(settings != nullptr && !settings->key.empty() ? Localization::GetLocalizedString(settings->key) : std::string());
  }
  StoreCallback(std::move(callback));
  StoreSettings(settings);
  BindButton();
}

void UITauntMessage::SetLocked(bool locked) {
  UIEmoteBase::SetLocked(locked);
  if (engine::Image* image = background.Get()) image->color = locked ? disabledColor : availableColor;
}

void UITauntMessage::UseEmote() { UiSound::Play(SfxName); }

}  // namespace client
