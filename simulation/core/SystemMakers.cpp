/*
 * Fills a name-to-maker map entry by entry, so entries ahead of a duplicate name stay in when it
 * throws.
 */
#include <stdexcept>
#include <string>

#include "simulation/core/SystemMakers.h"

namespace sim {

void AddSystemMakers(SystemMakers& makers, std::initializer_list<std::pair<std::string_view, SystemPtr (*)()>> entries) {
  for (const auto& [name, make] : entries) {
    if (!makers.emplace(name, make).second) throw std::logic_error("System '" + std::string(name) + "' is added twice");
  }
}

}  // namespace sim
