#include "simulation/rules/RulesSystems.h"

namespace sim {

SystemPtr BuiltModifierSystem(const char*) { return nullptr; }

}  // namespace sim
