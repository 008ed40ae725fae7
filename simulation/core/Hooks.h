#pragma once

#include <string_view>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// Throws std::logic_error: the hook was called but the layer that owns it never installed it.
[[noreturn]] void ThrowHookNotInstalled(std::string_view name);

// A hook the caller cannot do without. A lower layer asks only once it knows the answer lies above
// (the entity has the upper layer's component), so an unset hook here is a process that forgot an
// install, never a lower layer's test: it fails loudly instead of reading as "nothing there".
template <typename Hook>
[[nodiscard]] Hook RequireHook(Hook hook, std::string_view name) {
  if (hook == nullptr) ThrowHookNotInstalled(name);
  return hook;
}

// What the layers below the rules ask of the rules' match state. The rules install them
// (InstallRulesUnitHooks); each is asked only once the component it reads exists.
struct MatchStateHooks {
  // The player's `Player` component exists and is initialised.
  bool (*IsPlayerSetUp)(Frame& frame, lockstep::PlayerIndex player) = nullptr;
  // The state of the `Gameplay` singleton.
  EGameplayState (*GameplayState)(Frame& frame) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match.
[[nodiscard]] MatchStateHooks& InstalledMatchStateHooks();

// The gameplay state; false, and `state` untouched, when the frame has no Gameplay.
[[nodiscard]] bool TryGetGameplayState(Frame& frame, EGameplayState& state);

}  // namespace sim
