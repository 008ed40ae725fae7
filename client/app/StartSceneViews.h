#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Random;
class Slider;
}  // namespace engine

namespace client {

class DropShadowText;

// The pop-up base of the start scene's pop-ups: shows and hides its object, with a hook when
// the object is created.
class MainMenuPopUp : public engine::Component {
 public:
  virtual void Show();
  virtual void Hide(bool immediate);
  [[nodiscard]] bool IsShown() const { return shown_ && Owner()->ActiveInHierarchy(); }
  // One step of the pop-up's scale animation.
  virtual void OnScale() {}

 protected:
  void Awake() override { OnCreated(); }
  virtual void OnCreated() {}

 private:
  bool shown_ = false;
};

// The terms pop-up: accept runs the callback of the latest Show; the two links open in the
// system's browser. It does not close itself.
class TermsAndConditionsView : public MainMenuPopUp {
 public:
  engine::Ref<engine::Button> acceptButton;
  engine::Ref<engine::Button> termsButton;
  engine::Ref<engine::Button> privacyButton;

  using MainMenuPopUp::Show;
  void Show(std::function<void()> onAccept);
  void OnAcceptPressed();

 protected:
  void OnCreated() override;

 private:
  std::function<void()> onAccept_;
};

// The welcome pop-up with the change log: shown after its delay (real time), until continue.
class WelcomeBetaView : public MainMenuPopUp {
 public:
  engine::Ref<engine::Slider> scrollBar;
  engine::Ref<DropShadowText> titleText;
  engine::Ref<DropShadowText> changeLogText;
  engine::Ref<engine::Button> continueButton;
  float delaySeconds = 0;

  engine::RoutineHandle EnableWelcomeWindow();
  void SetTexts();
  // The base step, then the change log scrolled to the top.
  void OnScale() override;
  [[nodiscard]] bool ContinuePressed() const { return continuePressed_; }

 protected:
  void OnCreated() override;

 private:
  engine::Routine WelcomeRoutine();
  bool continuePressed_ = false;
};

// Candidate names for a new player.
struct PlayerNameList {
  std::vector<std::string> names;
  // Uniform over the entries but the last; a list of one gives that one; an empty list none.
  [[nodiscard]] std::optional<std::string> GetRandomName(engine::Random& random) const;
};

class LocalizedText;

// The start scene's chooser between going on as a guest and signing in with Google (the Apple
// button is never shown). A successful sign-in links or switches the account and restarts the
// start scene; a failed or cancelled one leaves the chooser open.
class UserAccessView : public engine::Component {
 public:
  engine::Ref<engine::Button> guestButton, googleButton, appleButton;
  engine::Ref<LocalizedText> _guestButtonText;
  engine::Ref<engine::SceneObject> debugTools;

  // Hidden, the buttons bound, the Apple button, the given debug-tools button (may be absent)
  // and the debug tools deactivated.
  void Init(engine::SceneObject* debugToolsButton);
  void Show();
  void Hide();
  // False for a player linked with Google or Apple.
  [[nodiscard]] bool ShouldBeShown() const { return ShouldShow(); }
  // The rule of ShouldBeShown, which the start scene tests before it creates the chooser.
  [[nodiscard]] static bool ShouldShow();
  [[nodiscard]] bool IsCompleted() const { return _userAccessDone; }
  [[nodiscard]] bool IsReloading() const { return _reloading; }

  void OnGuestPressed();
  void OnGooglePressed();
  void OnApplePressed();
  void OnSignInSuccess();
  void OnSignInError() {}

 private:
  bool _userAccessDone = false;
  bool _reloading = false;
};

}  // namespace client
