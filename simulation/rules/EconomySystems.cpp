#include "simulation/rules/RulesSystems.h"

namespace sim {

SystemPtr BuiltTowerSystem(const char*) { return nullptr; }

}  // namespace sim
