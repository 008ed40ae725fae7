#pragma once

#include <string>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"

namespace sim {

// The bot's content rules that the readers cannot see: known variants, references of the right
// kind and value type, nesting depths (1 for a root's considerations, the parent's plus one below,
// at most 6), curve keys in increasing time, blackboard keys unique by name and by hash, and an
// initializer's layout. One line per problem, "asset 'name': what is wrong"; empty when it holds.
[[nodiscard]] std::vector<std::string> CheckBotContent(const lockstep::AssetDatabase& assets);

}  // namespace sim
