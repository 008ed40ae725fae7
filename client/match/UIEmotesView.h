#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/match/UIEmote.h"
#include "client/match/UserInputLock.h"
#include "client/shell/Scene.h"
#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/EntityHandle.h"

namespace sim {
struct EventEventCreateEmote;
}

namespace client {

class EmotesManager;

// The emote wheel of the HUD: its buttons (one per emote slot of the local player), the mute
// switch, the local sending cooldown and the four bubbles that show the emotes the simulation
// raised. Bubbles appear only on the simulation's verified emote event, also the player's own.
class UIEmotesView : public SingletonSimulationBehaviour<UIEmotesView> {
 public:
  enum class State : std::int32_t { Open = 0, Close = 1 };

  State state = State::Close;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::SceneObject> selectionPanel;
  float cooldownTime = 3;
  engine::Ref<engine::Button> toggleMutedSystemButton;
  engine::Ref<engine::Image> toggleMuteSystemImage;
  std::string muteSystemSprite;
  std::string enableSystemSprite;
  engine::Ref<engine::SceneObject> opponentHeroPosition;
  engine::Ref<UIEmoteBase> ownEmote;
  engine::Ref<UIEmoteBase> ownTaunt;
  engine::Ref<UIEmoteBase> opponentEmote;
  engine::Ref<UIEmoteBase> opponentTaunt;
  std::vector<engine::Ref<UIEmoteBase>> _emotes;

  Signal<UIEmoteBase*> EventOnEmoteUsed;

  UIEmotesView() = default;
  UIEmotesView(const UIEmotesView&) = delete;
  UIEmotesView& operator=(const UIEmotesView&) = delete;
  ~UIEmotesView() override;

  void Initialize(EmotesManager* emotesManager);
  void Deinitialize() {}
  // Closes the open wheel on a press outside it; fills the wheel once the match has started.
  void OnUpdate(SceneContext& context);

  void ToggleEmoteState() { SetState(state == State::Open ? State::Close : State::Open); }
  // Opening cancels the card and unit selection and revokes the input lock.
  void SetState(State newState);
  void RefreshCards(lockstep::EntityHandle entity);
  void OnSelect(UIEmoteBase* button);
  void ToggleMuteSystem();
  void OnCreateEmoteEvent(const sim::EventEventCreateEmote& event);
  // Shows the player's bubble of the emote's kind, with its sound.
  void ShowEmote(std::int32_t player, const sim::authoring::EmoteSettingsAsset* settings);

  [[nodiscard]] bool IsDisabled() const { return _isDisabled; }
  [[nodiscard]] bool IsMuted() const { return _isMuted; }
  [[nodiscard]] bool IsLocked() const { return _isLocked; }
  [[nodiscard]] bool IsConfigured() const { return _configured; }
  [[nodiscard]] UIEmoteBase* LastOwnEmote() const { return _ownEmote.Get(); }
  [[nodiscard]] UIEmoteBase* LastOpponentEmote() const { return _opponentEmote.Get(); }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine WaitForCooldown();
  void LockButtons(bool locked);
  void Unsubscribe();

  engine::Ref<EmotesManager> _emotesManager;
  engine::Ref<UIEmoteBase> _ownEmote;
  engine::Ref<UIEmoteBase> _opponentEmote;
  int muteListener_ = 0;
  bool subscribed_ = false;
  bool _isLocked = false;
  bool _isMuted = false;
  bool _configured = false;
  bool _isDisabled = false;
};

}  // namespace client
