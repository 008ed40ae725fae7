#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/core/GatheredEntities.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace lockstep {
class PlayerCommand;
}

namespace sim {

// The commands the gameplay systems take while the match is active, by the system that takes them.
enum class GameplayCommands : std::uint8_t { Cards, Emotes, Towers, Drags, Taps };

// The text a refusal of the command starts with ("Tower purchase refused") when it is one of
// `family`; null for any other command.
[[nodiscard]] const char* GameplayCommandRefusal(const lockstep::PlayerCommand& command, GameplayCommands family);

// For a system that takes no command of `family` on this tick, as the match is not active or has
// no Gameplay (or, from the wave-modifier selection, as the gameplay systems do not run): logs
// "<refusal>: the match takes no such command in state <state>" once for each of the tick's
// commands of the family, so that no refusal goes without its line.
void RefuseGameplayCommands(const Frame& frame, GameplayCommands family);

// Logs "<refusal>: the match takes no such command in state <state>" ("... has no gameplay"
// without one). Allocates nothing: a refusal on a warm tick costs its line only.
void RefuseForState(std::string_view refusal, const Gameplay* gameplay);

// Whether any player sent a command this tick; most ticks carry none, and then a system that only
// acts on commands has nothing to gather.
inline bool TickHasCommands(const Frame& frame) {
  for (int index = 0; index < Frame::PlayerCount; ++index) {
    if (frame.GetPlayerCommand(index) != nullptr) return true;
  }
  return false;
}

// This tick's commands of type T (a derived type counts), each copied with its sender, in the
// order of the Player components. Gathered before any is acted on: acting changes the store.
template <typename T>
InlineList<std::pair<lockstep::PlayerIndex, T>, Frame::PlayerCount> CommandsOfTick(Frame& frame) {
  InlineList<std::pair<lockstep::PlayerIndex, T>, Frame::PlayerCount> commands;
  if (!TickHasCommands(frame)) return commands;
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle, Player& player) {
    const int index = player.PlayerRef.Index();
    if (index < 0 || index >= Frame::PlayerCount) return;
    if (const auto* command = dynamic_cast<const T*>(frame.GetPlayerCommand(index))) {
      commands.push_back({player.PlayerRef, *command});
    }
  });
  return commands;
}

}  // namespace sim
