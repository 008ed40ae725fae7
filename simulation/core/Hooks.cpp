/*
 * Holds the throw behind RequireHook, so that the template needs only its declaration.
 */
#include "simulation/core/Hooks.h"

#include <stdexcept>
#include <string>

namespace sim {

void ThrowHookNotInstalled(std::string_view name) {
  throw std::logic_error("Hook " + std::string(name) + " is not installed: the layer that owns it was never installed");
}

}  // namespace sim
