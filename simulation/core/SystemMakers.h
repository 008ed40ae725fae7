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

// The base of the game's systems: a name, a kind and a place in the list (and so an enabled bit).
// As it stands it does nothing: the place of a system whose rules are not built yet.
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
// the top's SystemSetup::CreateSystems (simulation/match/SystemSetup.h).
using SystemMakers = std::map<std::string_view, SystemPtr (*)()>;
// Throws std::logic_error when a name is already taken, so two systems never share one.
void AddSystemMakers(SystemMakers& makers, std::initializer_list<std::pair<std::string_view, SystemPtr (*)()>> entries);

}  // namespace sim
