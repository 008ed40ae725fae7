#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/Command.h"

namespace client {

// A player command as the session sends it (SendCommand), written by the game's command list.
[[nodiscard]] std::vector<std::uint8_t> CommandBytes(const lockstep::PlayerCommand& command);

}  // namespace client
