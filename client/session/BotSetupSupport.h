#pragma once

#include <cstdint>

namespace client {

struct Arena;

// What the bot set-up draws and reads beside its own inputs.
namespace bot_setup {
// An integer of [low, high) from the engine's generator; an empty or inverted range draws
// nothing and gives `low`.
[[nodiscard]] std::int32_t Range(std::int32_t low, std::int32_t high);
// The stages manager's current arena; null without a registry, manager or arena.
[[nodiscard]] const Arena* CurrentArena();
}  // namespace bot_setup

}  // namespace client
