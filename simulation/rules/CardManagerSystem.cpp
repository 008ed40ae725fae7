/*
 * Counts the card cooldowns down on each tick of active play, then turns the players' card
 * commands into signals that the same class answers. Update gathers the requests from the Player
 * components and raises UsePower or UseMercenaryPower; those handlers find the CardManager on the
 * player's entity and hand the cast to it. While the match is not active, card commands get a
 * refusal line instead. The removal hooks give back the frame-heap collections the components
 * hold.
 */
#include "simulation/rules/CardManagerSystem.h"

#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

namespace {

bool IsCoinFarm(const Gameplay& gameplay) { return gameplay.IsInGameEvent(EInGameEvent::COINFARM); }

constexpr const char* NotCoinFarm = "Mercenary card use refused: the match is not the coin-farm event";

// The player entity's card manager; a request of a player without one is refused with a line.
CardManager* ManagerOf(Frame& frame, EntityHandle playerEntity) {
  CardManager* manager = frame.Entities().TryGet<CardManager>(playerEntity);
  if (manager == nullptr) lockstep::Log::Error("Card use refused: the player has no card manager");
  return manager;
}

}  // namespace

void CardManagerSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // Returning here also freezes the cooldowns, as the countdown below is not reached while the
  // match is inactive.
  if (gameplay == nullptr || !gameplay->IsActive()) {
    RefuseGameplayCommands(frame, GameplayCommands::Cards);
    return;
  }
  const bool coinFarm = IsCoinFarm(*gameplay);

  // Cooldowns first, so a power that gets ready on this tick can be cast on it.
  frame.Entities().ForEach<CardManager>([&](EntityHandle entity, CardManager& manager) { manager.Update(frame, entity); });

  // Has to stay below the countdown: a tick without commands must still advance the cooldowns.
  if (!TickHasCommands(frame)) return;
  // The requests are gathered first: the signals' handlers create entities.
  struct Request {
    // The sender's own entity, on which the handlers look for the CardManager.
    EntityHandle Entity;
    PlayerIndex Player;
    bool Mercenary;
    std::uint8_t CardIndex;
    FixedVector2 Position;
  };
  // Room for one request per player is enough, as a player index yields at most one command per
  // tick.
  InlineList<Request, Frame::PlayerCount> requests;
  frame.Entities().ForEach<Player>([&](EntityHandle entity, Player& player) {
    const int index = player.PlayerRef.Index();
    // The index goes straight into the command lookup, so a reference outside the player slots is
    // skipped.
    if (index < 0 || index >= Frame::PlayerCount) return;
    const lockstep::PlayerCommand* command = frame.GetPlayerCommand(index);
    // A player who sent nothing has a null command; dynamic_cast of null gives null, so both
    // branches are passed over.
    if (const auto* card = dynamic_cast<const UseCardCommand*>(command)) {
      requests.push_back({entity, player.PlayerRef, false, card->CardIndex, card->Position});
    } else if (const auto* mercenary = dynamic_cast<const UseMercenaryCardCommand*>(command)) {
      if (coinFarm) {
        requests.push_back({entity, player.PlayerRef, true, mercenary->CardIndex, mercenary->Position});
      } else {
        lockstep::Log::Error(NotCoinFarm);
      }
    }
  });
  for (const Request& request : requests) {
    if (request.Mercenary) {
      frame.Signals().UseMercenaryPower(request.Entity, request.Player, request.CardIndex, request.Position);
    } else {
      frame.Signals().UsePower(request.Entity, request.Player, request.CardIndex, request.Position);
    }
  }
}

void CardManagerSystem::UsePower(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex,
                                 FixedVector2 worldPosition) {
  if (CardManager* manager = ManagerOf(frame, playerEntity)) manager->UseCard(frame, playerEntity, playerRef, powerIndex, worldPosition);
}

void CardManagerSystem::UseMercenaryPower(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef,
                                          std::uint8_t powerIndex, FixedVector2 worldPosition) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // Tested again although Update has done so, so that a signal raised elsewhere is held to the
  // same rule.
  if (gameplay == nullptr || !IsCoinFarm(*gameplay)) {
    lockstep::Log::Error(NotCoinFarm);
    return;
  }
  if (CardManager* manager = ManagerOf(frame, playerEntity)) {
    manager->UseMercenaryCard(frame, playerEntity, playerRef, powerIndex, worldPosition);
  }
}

// The lists live in the frame heap, not in the component, so they would stay allocated if it went
// without this call.
void CardManagerSystem::OnRemoved(Frame& frame, EntityHandle, CardManager* component) { component->Deinitialize(frame); }

// The handles are emptied as they are freed, so another hook on the same removal frees nothing twice.
void CardManagerSystem::OnRemoved(Frame& frame, EntityHandle, Player* component) {
  frame.Heap().Free(component->TowerTypeCostModifier);
  component->TowerTypeCostModifier.Handle = 0;
}

void CardManagerSystem::OnRemoved(Frame& frame, EntityHandle, EmoteManager* component) { component->Deinitialize(frame); }

}  // namespace sim
