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

bool TryGetGameplayState(Frame& frame, EGameplayState& state) {
  if (frame.Entities().ComponentCount(ComponentIds::Gameplay) == 0) return false;
  state = RequireHook(InstalledMatchStateHooks().GameplayState, "MatchStateHooks::GameplayState")(frame);
  return true;
}

}  // namespace sim
