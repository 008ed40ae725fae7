/*
 * Carries the tick's tap commands from the peers to combat::Tap. Update first looks at the match
 * state, then hands each command with its sender to ProcessCommand, whose checks run from cheapest
 * to most specific and stop at the first failure.
 */
#include "simulation/rules/TappableSystem.h"

#include "simulation/combat/Tap.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/VeyLog.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

namespace {

using lockstep::PlayerIndex;

// A buff entity is the player's whose unit it sits on; any other entity is its Owner's.
bool BelongsTo(Frame& frame, EntityHandle entity, PlayerIndex sender) {
  // A buff is judged by its Target, even if the buff entity has an owner of its own.
  if (const Buff* buff = frame.Entities().TryGet<Buff>(entity)) return EntityExtensions::IsOwnedBy(buff->Target, frame, sender);
  return EntityExtensions::IsOwnedBy(entity, frame, sender);
}

}  // namespace

void TappableSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || !gameplay->IsActive()) {
    // In an inactive match the commands go to the refusal, so ProcessCommand is not reached from
    // here.
    RefuseGameplayCommands(frame, GameplayCommands::Taps);
    return;
  }
  for (const auto& [sender, command] : CommandsOfTick<TapCommand>(frame)) ProcessCommand(frame, sender, command);
}

bool TappableSystem::ProcessCommand(Frame& frame, PlayerIndex sender, const TapCommand& command) {
  auto& store = frame.Entities();
  if (!command.Entity.IsValid() || !store.Exists(command.Entity)) {
    VeyLog::InvalidCommand("Tapped entity is invalid.");
    return false;
  }
  // Existence is settled first, so this lookup and the ownership test work on a live entity. It
  // also guarantees the component that Get fetches below.
  if (!store.Has<SelectableTappable>(command.Entity)) {
    VeyLog::InvalidCommand("Tapped entity that can't be tapped.");
    return false;
  }
  if (!BelongsTo(frame, command.Entity, sender)) {
    VeyLog::InvalidCommand("Tapped entity that the player does not own.");
    return false;
  }
  combat::Tap(frame, store.Get<SelectableTappable>(command.Entity), command.Entity);
  return true;
}

}  // namespace sim
