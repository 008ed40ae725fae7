#pragma once

#include "platform/engine/Object.h"

namespace client {

// Where the game would answer the session's per-tick input poll. The game's per-tick input record
// is empty (everything a player does travels as a player command) and the session runner polls no
// per-tick input, so there is nothing to subscribe to: Game switches the service on when it
// initialises and off when it deinitialises.
class InputService final : public engine::Component {
 public:
  void Initialize() { initialized_ = true; }
  void Deinitialize() { initialized_ = false; }
  [[nodiscard]] bool IsInitialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace client
