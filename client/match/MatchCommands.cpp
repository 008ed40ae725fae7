#include "client/match/MatchCommands.h"

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"

namespace client {

std::vector<std::uint8_t> CommandBytes(const lockstep::PlayerCommand& command) {
  struct GameCommands {
    lockstep::CommandFactory Factory;
    GameCommands() { sim::DeterministicCommandSetup::AddCommandFactoriesUser(Factory, sim::RuntimeConfig{}, lockstep::AssetId{}); }
  };
  static const GameCommands commands;
  auto stream = lockstep::BitStream::Writer();
  commands.Factory.WriteCommand(stream, command);
  return stream.TakeBytes();
}

}  // namespace client
