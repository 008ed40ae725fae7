#include "simulation/rules/RulesSystems.h"

namespace sim {

SystemPtr BuiltCardSystem(const char*) { return nullptr; }

}  // namespace sim
