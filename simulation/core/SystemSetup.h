#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Systems.h"

namespace sim {

class Frame;

using SystemPtr = std::unique_ptr<lockstep::System<Frame>>;

// A system whose rules are not built yet: it holds its name, kind and place in the list (and
// so its enabled bit) and does nothing.
class ListedSystem : public lockstep::System<Frame> {
 public:
  using lockstep::System<Frame>::System;
};

// The gameplay group: the 34 per-tick systems of units, combat, movement and the match economy.
class VeyGameplaySystemGroup : public lockstep::SystemGroup<Frame> {
 public:
  static constexpr const char* GroupName = "Gameplay system group";
  explicit VeyGameplaySystemGroup(std::vector<SystemPtr> children)
      : lockstep::SystemGroup<Frame>(GroupName, std::move(children)) {}
};

struct SystemSetup {
  static constexpr int RootCount = 36;
  static constexpr int GameplayChildCount = 34;
  static constexpr int FlattenedCount = 70;

  // The match's 36 root systems in their fixed order, each newly built; the same for every
  // match. The eighth root is the gameplay group with its 34 children.
  [[nodiscard]] static std::vector<SystemPtr> CreateSystems();
};

}  // namespace sim
