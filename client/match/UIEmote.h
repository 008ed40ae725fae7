#pragma once

#include <functional>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace sim::authoring {
class EmoteSettingsAsset;
}

namespace client {

class CustomAnimatorEvents;

// One emote wheel button or one emote bubble. Its animator's "Show" shows it; the animator's first
// custom event starts the hide ("Hide") and its hide-completed event ends it. A bubble with a
// canvas group is faded in with the show and out at the hide's end.
class UIEmoteBase : public engine::Component {
 public:
  using Pressed = std::function<void(UIEmoteBase*)>;

  engine::Ref<engine::Button> button;
  engine::Ref<engine::Animator> animator;
  engine::Ref<CustomAnimatorEvents> animatorEvents;

  // No settings: the callback is kept and the settings cleared.
  virtual void ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback);
  virtual void SetLocked(bool locked) { _isLocked = locked; }
  virtual void UseEmote() {}
  virtual void OnEmoteEventReceived();
  virtual void OnHidePlay();
  virtual void OnHideCompleted();
  // Nothing while locked; else the pressed callback with this button, then UseEmote.
  void OnClick();

  [[nodiscard]] bool GetIsLocked() const { return _isLocked; }
  void SetIsLocked(bool locked) { _isLocked = locked; }
  void SetOmitLock(bool omit) { _omitLock = omit; }
  [[nodiscard]] const sim::authoring::EmoteSettingsAsset* Settings() const { return settings_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Binds the button's click to OnClick, once however often it is configured.
  void BindButton();
  void StoreSettings(const sim::authoring::EmoteSettingsAsset* settings) { settings_ = settings; }
  void StoreCallback(Pressed callback) { pressed_ = std::move(callback); }

  bool _isLocked = false;
  bool _omitLock = false;

 private:
  const sim::authoring::EmoteSettingsAsset* settings_ = nullptr;
  Pressed pressed_;
  engine::Ref<engine::Button> boundButton_;
  int clickListener_ = 0;
  engine::Ref<CustomAnimatorEvents> boundEvents_;
  int hidePlayListener_ = 0;
  int hideCompletedListener_ = 0;
};

// An animated emote: its clip, and a second clip shown while locked.
class UIEmote : public UIEmoteBase {
 public:
  static constexpr const char* ShowSequence = "Idle2_1";

  engine::Ref<engine::VectorAnimationPlayer> swfClip;
  engine::Ref<engine::VectorAnimationPlayer> swfClipController;
  engine::Ref<engine::VectorAnimationPlayer> disabledIcon;
  std::string SfxName = "UI_Button_SelectSkill";

  void ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback) override;
  void SetLocked(bool locked) override;
  void UseEmote() override;
  void OnEmoteEventReceived() override;
  void OnHideCompleted() override;
};

// A taunt: a localised text on a background coloured by the lock.
class UITauntMessage : public UIEmoteBase {
 public:
  engine::Ref<engine::Image> background;
  engine::Ref<engine::Text> tauntText;
  std::string SfxName = "UI_Button_SelectSkill";
  engine::Color availableColor{1, 1, 1, 1};
  engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};

  void ConfigureEmote(const sim::authoring::EmoteSettingsAsset* settings, Pressed callback) override;
  void SetLocked(bool locked) override;
  void UseEmote() override;
};

// Puts the named clip of the view table on the player (its sequences and frame rate when the
// table has it); an empty name leaves the player without a clip.
void SetEmoteClip(engine::VectorAnimationPlayer& player, const std::string& clip);

}  // namespace client
