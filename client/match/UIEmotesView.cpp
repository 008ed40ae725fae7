/*
 * Runs the emote wheel from button to bubble. OnUpdate polls until the match has an emote manager
 * for the local player, then RefreshCards hands each button its emote and a callback that emits
 * EventOnEmoteUsed. OnSelect takes that signal, passes the settings to the emotes manager, starts
 * the cooldown and closes the wheel. The way back is separate: the simulation's event arrives
 * through the dispatcher and ShowEmote picks, fills and starts a bubble. The mute flag blocks both
 * directions. Initialize must run first, since it makes the connections that Unsubscribe later
 * undoes.
 */
#include "client/match/UIEmotesView.h"

#include "client/match/EmotesManager.h"
#include "client/match/Entities.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/SelectionManager.h"
#include "client/match/ViewLooks.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

namespace {

const sim::authoring::EmoteSettingsAsset* EngineEmote(const sim::Frame& frame, sim::AssetRefEmoteSettings reference) {
  // An invalid reference is an empty slot and gives null, which callers treat as no emote.
  if (!reference.IsValid()) return nullptr;
  return sim::authoring::EmoteSettingsAssetExts::GetEngineAsset(frame.Assets().Find(reference.Id), ViewAssets::For(frame.Assets()));
}

}  // namespace

UIEmotesView::~UIEmotesView() { Unsubscribe(); }

void UIEmotesView::OnDestroy() {
  Unsubscribe();
  SingletonSimulationBehaviour<UIEmotesView>::OnDestroy();
}

// Called from both OnDestroy and the destructor; subscribed_ keeps the dispatcher part from
// running twice. The dispatcher's handler captures this, so it has to be gone before the object
// is.
void UIEmotesView::Unsubscribe() {
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
  EventOnEmoteUsed.Disconnect(Signal<UIEmoteBase*>::Bind(this, &UIEmotesView::OnSelect));
}

void UIEmotesView::Initialize(EmotesManager* emotesManager) {
  _isMuted = false;
  if (engine::Image* image = toggleMuteSystemImage.Get()) image->sprite = muteSystemSprite;
  _emotesManager = emotesManager;
  const auto select = Signal<UIEmoteBase*>::Bind(this, &UIEmotesView::OnSelect);
  // Disconnecting first lets Initialize be called again without connecting OnSelect twice. The
  // mute listener and the event subscription below follow the same pattern.
  EventOnEmoteUsed.Disconnect(select);
  EventOnEmoteUsed.Connect(select);
  if (engine::Button* mute = toggleMutedSystemButton.Get()) {
    mute->onClick.RemoveListener(muteListener_);
    muteListener_ = mute->onClick.AddListener([this] { ToggleMuteSystem(); });
  }
  auto& events = lockstep::EventDispatcher::Default();
  if (subscribed_) events.Unsubscribe(this, sim::EventEventCreateEmote::Id);
  events.Subscribe<sim::EventEventCreateEmote>(this, [this](const sim::EventEventCreateEmote& event) { OnCreateEmoteEvent(event); });
  subscribed_ = true;
}

void UIEmotesView::OnUpdate(SceneContext& /*context*/) {
  const engine::Input& input = engine::Engine::Get().GetInput();
  if (state == State::Open && input.GetMouseButtonDown(0)) {
    const engine::Vector2 point = input.MousePosition();
    const engine::SceneObject* panel = selectionPanel.Get();
    const engine::Button* mute = toggleMutedSystemButton.Get();
    // A missing panel or mute button counts as not hit, so without both of them a press anywhere
    // closes the wheel.
    const bool onPanel = panel != nullptr && RectContainsScreenPoint(canvas.Get(), *panel, point);
    // A press on the mute button is exempt, because its own click handler closes the wheel through
    // ToggleMuteSystem.
    const bool onMute = mute != nullptr && mute->Owner() != nullptr && RectContainsScreenPoint(canvas.Get(), *mute->Owner(), point);
    if (!onPanel && !onMute) SetState(State::Close);
  }
  // _configured and _isDisabled each end the polling. Until one is set, a missing frame or a match
  // not yet started just means another try on the next update.
  if (_configured || _isDisabled || VeyBehaviour::Frame() == nullptr || !VeyBehaviour::HasGameStarted()) return;
  // A local session or one of a room: either mode of a running default runner.
  if (lockstep::SessionRunnerBase::Default() == nullptr) return;
  RefreshCards(Entities::LocalPlayerEntity);
}

void UIEmotesView::SetState(State newState) {
  state = newState;
  engine::Animator* wheel = animator.Get();
  if (wheel != nullptr) {
    wheel->SetBool("Open", newState == State::Open);
    wheel->SetBool("Close", newState == State::Close);
  }
  // Closing stops here; the steps below clear whatever the player had selected or was dragging, so
  // that it does not stay active under the open wheel.
  if (newState != State::Open) return;
  if (GameplayInputSystem* input = GameplayInputSystem::Instance()) {
    input->SetCurrentSelectedCard(nullptr);
    input->SetDraggingEntity(lockstep::EntityHandle::None);
  }
  if (SelectionManager* selection = SelectionManager::Instance()) selection->UnselectAll();
  UserInputLock::Revoke();
}

void UIEmotesView::RefreshCards(lockstep::EntityHandle entity) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  const auto* manager = frame->Entities().TryGet<sim::EmoteManager>(entity);
  if (manager == nullptr) {
    // An entity without the component switches the wheel's polling off instead of asking again
    // each update.
    _isDisabled = true;
    return;
  }
  // Set before the slots are read, so an empty list also counts as configured and leaves the
  // buttons untouched.
  _configured = true;
  lockstep::FrameListView<sim::EmoteState> slots;
  if (!frame->Heap().TryView(manager->AvailableEmotes, slots) || slots.Empty()) return;
  const UIEmoteBase::Pressed pressed = [this](UIEmoteBase* button) { EventOnEmoteUsed.Emit(button); };
  for (std::size_t i = 0; i < _emotes.size(); ++i) {
    UIEmoteBase* button = _emotes[i].Get();
    if (button == nullptr) continue;
    button->Owner()->SetActive(true);
    // Buttons past the player's slots, like empty slots, hold no emote.
    const auto slot = static_cast<std::int32_t>(i);
    // The bounds test comes before the index. With 4 slots and 6 buttons, buttons 4 and 5 get null
    // settings and, below, no callback, so clicking them emits nothing.
    const sim::authoring::EmoteSettingsAsset* settings = slot < slots.Count() ? EngineEmote(*frame, slots[slot].EmoteSettings) : nullptr;
    if (settings != nullptr) {
      button->ConfigureEmote(settings, pressed);
    } else {
      button->ConfigureEmote(nullptr, nullptr);
    }
  }
}

void UIEmotesView::OnSelect(UIEmoteBase* button) {
  if (button == nullptr) return;
  if (_isMuted) {
    // The toast that asks to unmute comes with the HUD controller.
    engine::Logger::Log("Emote not sent: emotes are muted");
    return;
  }
  // Covers the cooldown for selections that arrive by the signal without going through a button's
  // own lock.
  if (_isLocked) return;
  if (EmotesManager* manager = _emotesManager.Get()) {
    // The manager's settings are filled in before UseEmote is called on it.
    manager->ActiveEmotesSettings = button->Settings();
    manager->UseEmote();
  }
  // The cooldown routine is started just while this component is active; the emote has been handed
  // over by then in either case.
  if (IsActiveAndEnabled()) engine::Engine::Get().Routines().Start(this, WaitForCooldown());
  SetState(State::Close);
}

void UIEmotesView::LockButtons(bool locked) {
  for (const auto& emote : _emotes) {
    if (UIEmoteBase* button = emote.Get()) button->SetLocked(locked);
  }
}

// Locks the view and its buttons, waits cooldownTime seconds (3 by default) and unlocks them. The
// wait object is a local of the coroutine, so the pointer being awaited stays valid while it is
// suspended.
engine::Routine UIEmotesView::WaitForCooldown() {
  _isLocked = true;
  LockButtons(true);
  engine::WaitForSeconds wait(cooldownTime);
  co_await &wait;
  LockButtons(false);
  _isLocked = false;
}

void UIEmotesView::ToggleMuteSystem() {
  _isMuted = !_isMuted;
  if (engine::Image* image = toggleMuteSystemImage.Get()) image->sprite = _isMuted ? enableSystemSprite : muteSystemSprite;
  SetState(State::Close);
  engine::Logger::Log(" Toggle mute system");
}

void UIEmotesView::OnCreateEmoteEvent(const sim::EventEventCreateEmote& event) {
  // Muting also drops emotes coming in, the player's own included.
  if (_isMuted) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  ShowEmote(event.PlayerRef.Index(), EngineEmote(*frame, event.Settings));
}

void UIEmotesView::ShowEmote(std::int32_t player, const sim::authoring::EmoteSettingsAsset* settings) {
  if (settings == nullptr) return;
  UIEmoteBase* bubble = nullptr;
  if (player == Entities::LocalPlayer) {
    // The taunt flag picks between the two bubbles of a side, and the choice is remembered for
    // LastOwnEmote, even when it is null.
    bubble = (settings->isTauntMessage ? ownTaunt : ownEmote).Get();
    _ownEmote = bubble;
  } else {
    bubble = (settings->isTauntMessage ? opponentTaunt : opponentEmote).Get();
    // Re-parenting under the HUD's object comes with the HUD controller.
    if (bubble != nullptr && opponentHeroPosition.Get() != nullptr) bubble->Owner()->SetPosition(opponentHeroPosition->Position());
    _opponentEmote = bubble;
  }
  if (bubble != nullptr) {
    // The null callback means a click on a bubble sends no emote. Configuring comes before the
    // show, which plays the clip set here.
    bubble->ConfigureEmote(settings, nullptr);
    bubble->OnEmoteEventReceived();
  }
  // Outside the bubble check, so the sound plays even when no bubble is assigned.
  if (!settings->sfxKey.empty()) UiSound::Play(settings->sfxKey);
}

}  // namespace client
