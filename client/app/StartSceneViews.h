#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {
class Button;
class Random;
}  // namespace engine

namespace client {

// The pop-up base of the start scene's pop-ups: shows and hides its object, with a hook when
// the object is created.
class MainMenuPopUp : public engine::Component {
 public:
  virtual void Show();
  virtual void Hide(bool immediate);
  [[nodiscard]] bool IsShown() const { return Owner()->ActiveSelf(); }

 protected:
  void Awake() override { OnCreated(); }
  virtual void OnCreated() {}
};

// The terms pop-up: accept runs the callback of the latest Show; the two links open in the
// system's browser. It does not close itself.
class TermsAndConditionsView : public MainMenuPopUp {
 public:
  engine::Ref<engine::Button> acceptButton;
  engine::Ref<engine::Button> termsButton;
  engine::Ref<engine::Button> privacyButton;

  void Show(std::function<void()> onAccept);
  void OnAcceptPressed();

 protected:
  void OnCreated() override;

 private:
  std::function<void()> onAccept_;
};

// Candidate names for a new player.
struct PlayerNameList {
  std::vector<std::string> names;
  // Uniform over the entries but the last; a list of one gives that one; an empty list none.
  [[nodiscard]] std::optional<std::string> GetRandomName(engine::Random& random) const;
};

}  // namespace client
