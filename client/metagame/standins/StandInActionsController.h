#pragma once

#include "platform/engine/Object.h"

namespace client::metagame {

// The main-menu action queue until its actions are built: it holds no action, so a check ends
// as soon as it starts. The menu stays blocked while IsRunning holds.
class StandInActionsController : public engine::Component {
 public:
  void Enable() { disabled_ = false; }
  void Disable() { disabled_ = true; }
  // Starts checking the actions unless a check runs.
  virtual void CheckActions() { ++checks_; }
  [[nodiscard]] virtual bool IsRunning() const { return false; }

  [[nodiscard]] bool IsDisabled() const { return disabled_; }
  [[nodiscard]] int Checks() const { return checks_; }

 private:
  bool disabled_ = false;
  int checks_ = 0;
};

}  // namespace client::metagame
