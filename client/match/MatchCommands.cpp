/*
 * Turns a player command into bytes with the game's own factory list and hands them to the default
 * session runner. SendPlayerCommand checks player, runner and session first, so it encodes nothing
 * for a player this client does not play.
 */
#include "client/match/MatchCommands.h"

#include <algorithm>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Commands.h"

namespace client {

std::vector<std::uint8_t> CommandBytes(const lockstep::PlayerCommand& command) {
  struct GameCommands {
    lockstep::CommandFactory Factory;
    GameCommands() { sim::DeterministicCommandSetup::AddCommandFactoriesUser(Factory, sim::RuntimeConfig{}, lockstep::AssetId{}); }
  };
  // Built on the first call and shared by later ones, so the factories are not registered again
  // for each command.
  static const GameCommands commands;
  auto stream = lockstep::BitStream::Writer();
  commands.Factory.WriteCommand(stream, command);
  return stream.TakeBytes();
}

bool SendPlayerCommand(std::int32_t player, const lockstep::PlayerCommand& command) {
  if (player < 0) return false;
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  const lockstep::RunningSession* session = runner == nullptr ? nullptr : runner->Session();
  if (session == nullptr || std::ranges::find(session->LocalPlayers(), player) == session->LocalPlayers().end()) return false;
  runner->SendCommand(player, CommandBytes(command));
  return true;
}

}  // namespace client
