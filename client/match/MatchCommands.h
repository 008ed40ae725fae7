#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/Command.h"

namespace client {

// A player command as the session sends it (SendCommand), written by the game's command list.
[[nodiscard]] std::vector<std::uint8_t> CommandBytes(const lockstep::PlayerCommand& command);

// Sends the command for the player through the default runner's session when that session plays
// the player on this client; false (nothing sent) without a runner, a session or such a player.
bool SendPlayerCommand(std::int32_t player, const lockstep::PlayerCommand& command);

}  // namespace client
