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

}  // namespace client
