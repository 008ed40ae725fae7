#include "simulation/core/Hooks.h"

#include <stdexcept>
#include <string>

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"

namespace sim {

void ThrowHookNotInstalled(std::string_view name) {
  throw std::logic_error("Hook " + std::string(name) + " is not installed: the layer that owns it was never installed");
}

bool TryGetGameplayState(const Frame& frame, EGameplayState& state) {
  const GameplayFields* gameplay = frame.Entities().TryGetSingleton<GameplayFields>();
  if (gameplay == nullptr) return false;
  state = gameplay->State;
  return true;
}

}  // namespace sim
