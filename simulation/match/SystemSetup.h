#pragma once

#include <string_view>
#include <vector>

#include "platform/lockstep/Systems.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

struct SystemSetup {
  static constexpr int RootCount = 36;
  static constexpr int GameplayChildCount = 34;
  static constexpr int FlattenedCount = 70;

  // The match's 36 root systems in their fixed order, each newly built; the same for every
  // match. The eighth root is the gameplay group with its 34 children.
  // Throws std::logic_error for a name that is neither built nor among the systems still to come
  // (a misspelt name never becomes a placeholder), and when a built system has no place in it.
  [[nodiscard]] static std::vector<SystemPtr> CreateSystems();

  // The system of that name: the built one, or a ListedSystem of the kind for a system still to
  // come; std::logic_error for any other name.
  [[nodiscard]] static SystemPtr CreateListed(std::string_view name, lockstep::SystemKind kind);
};

}  // namespace sim
