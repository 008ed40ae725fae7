#pragma once

#include <cstdint>
#include <memory>

#include "platform/lockstep/Session.h"
#include "simulation/core/RuntimeConfig.h"

namespace realtime {
class RealtimeClient;
}

namespace client {

// The runner of a match's simulation session. The match set-up fills its start parameters; the
// stage scene adds the realtime client and starts it.
class SessionRunner {
 public:
  enum class GameMode : std::int32_t { Multiplayer = 0, Local = 1 };

  struct StartParameters {
    std::shared_ptr<sim::RuntimeConfig> RuntimeConfig;
    lockstep::SessionConfig SessionConfig{};
    GameMode Mode = GameMode::Multiplayer;
    std::int32_t InitialFrame = 0;
    std::int32_t PlayerCount = 0;
    std::int32_t LocalPlayerCount = 0;
    // The room's client, added by the stage scene for a room match; not owned.
    realtime::RealtimeClient* Client = nullptr;
  };
};

}  // namespace client
