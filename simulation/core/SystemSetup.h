#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

template <typename S>
SystemPtr MakeSystem() {
  auto system = std::make_unique<S>();
  system->template BindUpdate<S>();
  return system;
}

// The systems whose rules are built, by name. Each subsystem adds its own from its folder
// (AddTargetingSystems, AddUnitsSystems, AddRulesSystems); the list's order is fixed in one place,
// SystemSetup::CreateSystems.
using SystemMakers = std::map<std::string_view, SystemPtr (*)()>;
// Throws std::logic_error when a name is already taken, so two systems never share one.
void AddSystemMakers(SystemMakers& makers, std::initializer_list<std::pair<std::string_view, SystemPtr (*)()>> entries);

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
