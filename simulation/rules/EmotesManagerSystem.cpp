/*
 * Emote commands are answered in two steps: Update reads the players' commands of the tick and
 * raises the UseEmote signal for each request, and the UseEmote method answers that signal by
 * handing the request to the EmoteManager on the player's entity. While no Gameplay is active, the
 * tick's emote commands are refused instead.
 */
#include "simulation/rules/EmotesManagerSystem.h"

#include <array>
#include <cstddef>
#include <span>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

void EmotesManagerSystem::Update(Frame& frame) {
  if (!TickHasCommands(frame)) return;
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || !gameplay->IsActive()) {
    RefuseGameplayCommands(frame, GameplayCommands::Emotes);
    return;
  }
  // The requests are gathered first: the signal's handlers may change the player components.
  struct Request {
    EntityHandle Entity;
    PlayerIndex Player;
    std::uint8_t EmoteIndex;
  };
  // One a player with a command at most: a fixed array, so a tick allocates nothing.
  std::array<Request, Frame::PlayerCount> requests{};
  std::size_t count = 0;
  frame.Entities().ForEach<Player>([&](EntityHandle entity, Player& player) {
    // The cast gives null both for a player without a command and for one whose command is of
    // another kind.
    const auto* command = dynamic_cast<const UseEmoteCommand*>(frame.GetPlayerCommand(player.PlayerRef.Index()));
    // Several Player components could name one player, so the count is checked to keep the fixed
    // array from overflowing.
    if (command != nullptr && count < requests.size()) requests[count++] = {entity, player.PlayerRef, command->EmoteIndex};
  });
  for (const Request& request : std::span<const Request>(requests.data(), count)) {
    frame.Signals().UseEmote(request.Entity, request.Player, request.EmoteIndex);
  }
}

void EmotesManagerSystem::UseEmote(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t emoteIndex) {
  EmoteManager* manager = frame.Entities().TryGet<EmoteManager>(playerEntity);
  if (manager == nullptr) {
    lockstep::Log::Error("Emote use refused: the player has no emote manager");
    return;
  }
  manager->UseEmote(frame, playerEntity, playerRef, emoteIndex);
}

}  // namespace sim
