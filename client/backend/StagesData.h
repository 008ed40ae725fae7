#pragma once

#include <string>

namespace backend {

// The backend id of the player's current arena: the admin settings' `coliseumId` once the
// installed user's trophies reach `capTrophies`, else the user's `currentArena`; empty while
// either record is missing.
[[nodiscard]] std::string GetCurrentArenaId();

}  // namespace backend
