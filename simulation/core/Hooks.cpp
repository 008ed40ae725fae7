#include "simulation/core/Hooks.h"

#include <stdexcept>
#include <string>

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"

namespace sim {

void ThrowHookNotInstalled(std::string_view name) {
  throw std::logic_error("Hook " + std::string(name) + " is not installed: the layer that owns it was never installed");
}

MatchStateHooks& InstalledMatchStateHooks() {
  static MatchStateHooks hooks;
  return hooks;
}

bool TryGetGameplayState(const Frame& frame, EGameplayState& state) {
  const GameplayFields* gameplay = frame.Entities().TryGetSingleton<GameplayFields>();
  if (gameplay == nullptr) return false;
  state = gameplay->State;
  return true;
}

bool HasPlayers(Frame& frame) { return frame.Entities().ComponentCount(ComponentIds::Player) != 0; }

}  // namespace sim
