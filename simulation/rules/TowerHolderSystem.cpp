/*
 * Sets up the holders of both players and turns player commands into tower and holder signals. At
 * the start every authored holder goes to player 0 and gets a mirrored twin for the opponent. On
 * each tick with commands, the requests are first collected from the Player records and then
 * dispatched by command type, each to a ProcessCommand overload that tests ownership and raises
 * one signal. Nothing is bought, sold or paid for here: prices, gold and the state of the holder
 * or tower are left to the handlers of those signals.
 */
#include "simulation/rules/TowerHolderSystem.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::PlayerIndex;

// The entity exists and its Owner is the sender: a command naming anything else (a stale handle,
// an unowned entity, the other player's holder or tower) is refused, with `refusal` and the reason,
// and raises no signal.
bool OwnedBy(Frame& frame, EntityHandle entity, PlayerIndex sender, const char* refusal) {
  if (EntityExtensions::IsOwnedBy(entity, frame, sender)) return true;
  // Serves only the log line, telling a dead handle from a live entity that has another owner or
  // none.
  const bool exists = entity.IsValid() && frame.Entities().Exists(entity);
  lockstep::Log::Error("{0}: {1}", refusal, exists ? "the entity is not the player's" : "the entity does not exist");
  return false;
}

// The components a holder shares with units, so that targeting and effects can treat it as one.
void AddUnitComponents(Frame& frame, EntityHandle holder, PlayerIndex owner) {
  auto& store = frame.Entities();
  store.AddOrGet<Target>(holder).OwnerPlayerRef = owner;
  store.AddOrGet<Health>(holder);
  store.AddOrGet<Modifiers>(holder);
  store.AddOrGet<UnitStats>(holder);
}

}  // namespace

void TowerHolderSystem::OnInit(Frame& frame) {
  auto& store = frame.Entities();
  // The authored holders only: the mirrors created below are not visited.
  std::vector<EntityHandle> authored;
  store.ForEach<TowerHolder>([&](EntityHandle entity, TowerHolder&) { authored.push_back(entity); });
  const PlayerIndex first = PlayerIndex::FromIndex(0);
  const PlayerIndex second = PlayerRefExtensions::Opponent(first);
  for (const EntityHandle entity : authored) {
    store.AddOrGet<Owner>(entity).Player = first;
    AddUnitComponents(frame, entity, first);
    // A copy, because creating the mirror adds components to the store and could move the record
    // under a reference.
    const TowerHolder holder = store.Get<TowerHolder>(entity);
    const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
    // Copied out for the same reason; a holder without a transform is mirrored from the origin.
    const lockstep::FixedVector3 position = transform != nullptr ? transform->Position : lockstep::FixedVector3{};
    const EntityHandle mirror =
        rules::CreateHolder(frame, second, FixedVector3Extensions::FlipSide(position), holder.HolderIndex,
                           FixedVector2Extensions::FlipSide(holder.RallyPoint), holder.FlagAnimations, holder.HolderAnimations);
    // The owner is read back from the mirror, so its Target names the owner the new entity really
    // has.
    AddUnitComponents(frame, mirror, EntityExtensions::Owner(mirror, frame));
  }
}

void TowerHolderSystem::Update(Frame& frame) {
  if (!TickHasCommands(frame)) return;
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || !gameplay->IsActive()) {
    // Without an active gameplay the tick's commands end here and none of them raises a signal.
    RefuseGameplayCommands(frame, GameplayCommands::Towers);
    return;
  }
  // Gathered first: the signals' handlers change the store.
  struct Request {
    PlayerIndex Player;
    const lockstep::PlayerCommand* Command;
  };
  // One a player with a command at most: a fixed array, so a tick allocates nothing.
  std::array<Request, Frame::PlayerCount> requests{};
  std::size_t count = 0;
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
    const int index = player.PlayerRef.Index();
    // The index picks the command slot, so a record outside 0..PlayerCount - 1 is skipped. The
    // count test keeps surplus Player records from writing past the array.
    if (index < 0 || index >= Frame::PlayerCount || count == requests.size()) return;
    if (const lockstep::PlayerCommand* command = frame.GetPlayerCommand(index)) requests[count++] = {player.PlayerRef, command};
  });
  // Covers the filled entries only: with one command in the tick, count is 1 and the empty
  // requests after it are not visited, so no null command is looked at.
  for (const Request& request : std::span<const Request>(requests.data(), count)) {
    // The command's dynamic type picks the overload. A command of another type, such as a tutorial
    // one, matches no branch and is passed over without a log line.
    if (const auto* buy = dynamic_cast<const BuyTowerCommand*>(request.Command)) {
      ProcessCommand(frame, request.Player, *buy);
    } else if (const auto* sell = dynamic_cast<const SellTowerCommand*>(request.Command)) {
      ProcessCommand(frame, request.Player, *sell);
    } else if (const auto* upgrade = dynamic_cast<const UpgradeTowerCommand*>(request.Command)) {
      ProcessCommand(frame, request.Player, *upgrade);
    } else if (const auto* unlock = dynamic_cast<const UnlockTowerSkillCommand*>(request.Command)) {
      ProcessCommand(frame, request.Player, *unlock);
    } else if (const auto* holder = dynamic_cast<const BuyHolderCommand*>(request.Command)) {
      ProcessCommand(frame, request.Player, *holder);
    }
  }
}

void TowerHolderSystem::ProcessCommand(Frame& frame, PlayerIndex player, const BuyTowerCommand& command) {
  // The wanted tower is not looked at here: the signal's handler finds out whether the player's
  // deck holds it.
  if (OwnedBy(frame, command.Holder, player, "Tower purchase refused")) frame.Signals().BuyTower(player, command.Holder, command.Tower);
}

void TowerHolderSystem::ProcessCommand(Frame& frame, PlayerIndex player, const SellTowerCommand& command) {
  if (OwnedBy(frame, command.Tower, player, "Tower sale refused")) frame.Signals().SellTower(player, command.Tower);
}

void TowerHolderSystem::ProcessCommand(Frame& frame, PlayerIndex player, const UpgradeTowerCommand& command) {
  if (OwnedBy(frame, command.Tower, player, "Tower upgrade refused")) frame.Signals().UpgradeTower(player, command.Tower);
}

void TowerHolderSystem::ProcessCommand(Frame& frame, PlayerIndex player, const UnlockTowerSkillCommand& command) {
  if (OwnedBy(frame, command.Tower, player, "Tower skill unlock refused")) {
    // The index is passed on as sent; the handler refuses one that names no skill.
    frame.Signals().UnlockTowerSkill(player, command.Tower, command.UnlockableSkillIndex);
  }
}

void TowerHolderSystem::ProcessCommand(Frame& frame, PlayerIndex player, const BuyHolderCommand& command) {
  if (OwnedBy(frame, command.Holder, player, "Holder purchase refused")) frame.Signals().BuyHolder(player, command.Holder);
}

}  // namespace sim
