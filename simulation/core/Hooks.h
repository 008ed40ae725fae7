#pragma once

#include <cstdint>
#include <string_view>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// The one rule of the hooks (MatchStateHooks, TargetingHooks, TowerHooks): a lower
// layer asks a hook only where the answer or the work lies in the layer above (the entity or frame
// holds that layer's component, the configuration names its asset), and always through
// RequireHook. There an unset hook is a fault of set-up: the
// process never installed the layer that owns it. It throws std::logic_error naming the hook,
// which inside a tick is a fault of code under the tick's rule (platform/lockstep/TickErrors.h):
// the nearest guard logs it and skips the rest of the guarded work. Every peer runs the same build
// and installs the same hooks before its first match, so every peer fails alike; a process that
// leaves a layer out (a lower layer's test) holds none of its components and so never asks.

// Throws std::logic_error: the hook was called but the layer that owns it never installed it.
[[noreturn]] void ThrowHookNotInstalled(std::string_view name);

// A hook asked under the rule above: the hook itself, or the throw when it is unset.
template <typename Hook>
[[nodiscard]] Hook RequireHook(Hook hook, std::string_view name) {
  if (hook == nullptr) ThrowHookNotInstalled(name);
  return hook;
}

// What the layers below the rules ask of the rules' match state. The rules install them
// (InstallRulesUnitHooks); each is asked only once the component or asset it reads exists, the
// players' only when the frame has `Player` components.
struct MatchStateHooks {
  // A killed or escaped unit's gold reward, with the payee's gold multiplier, to the player who
  // does not own it.
  void (*PayUnitGoldReward)(Frame& frame, lockstep::PlayerIndex unitOwner, std::int64_t reward) = nullptr;
  // Lives the defender loses to an escaped unit (never below none); the unit becomes its last attacker.
  void (*ApplyLivesPenalty)(Frame& frame, lockstep::EntityHandle attacker, lockstep::PlayerIndex defender,
                            std::int32_t penalty) = nullptr;
  // The player killed the opponent's kill-to-win unit, at the position when it had one.
  void (*KilledKillToWinUnit)(Frame& frame, lockstep::PlayerIndex player, bool hasPosition,
                              lockstep::FixedVector2 position) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match.
[[nodiscard]] MatchStateHooks& InstalledMatchStateHooks();

// The gameplay state the rules maintain in their `Gameplay` singleton; false, and `state`
// untouched, when the frame has none.
[[nodiscard]] bool TryGetGameplayState(const Frame& frame, EGameplayState& state);

// Whether the frame has a `Player` component: without one there is nobody to pay or to charge, and
// the players' hooks are not asked.
[[nodiscard]] bool HasPlayers(Frame& frame);

}  // namespace sim
