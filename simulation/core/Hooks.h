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

// The one rule of the hooks (MatchStateHooks, UnitHooks, TargetingHooks, TowerHooks): a lower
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

// The values of the match's gameplay settings (the rules' asset) that the layers below read.
struct GameplayDefaults {
  lockstep::EntityPrototypeRef GenericVisualEffect;
  lockstep::EntityPrototypeRef GenericProjectile;
  lockstep::EntityPrototypeRef SquadPrefab;
  lockstep::EntityPrototypeRef GenericSpawnInScene;
  lockstep::EntityPrototypeRef GenericModifier;
  lockstep::EntityPrototypeRef GenericSound;
  lockstep::FixedPoint TimeToStartRegeneration;
};

// What the layers below the rules ask of the rules' match state. The rules install them
// (InstallRulesUnitHooks); each is asked only once the component or asset it reads exists, the
// players' only when the frame has `Player` components.
struct MatchStateHooks {
  // The player's `Player` component exists and is initialised.
  bool (*IsPlayerSetUp)(Frame& frame, lockstep::PlayerIndex player) = nullptr;
  // The state of the `Gameplay` singleton.
  EGameplayState (*GameplayState)(Frame& frame) = nullptr;
  // Fills the defaults from the configured gameplay settings; false when the asset is not found.
  bool (*ReadGameplayDefaults)(Frame& frame, GameplayDefaults& defaults) = nullptr;
  // The player's lives. Throws PlayerNotFoundError.
  std::uint16_t (*PlayerLives)(Frame& frame, lockstep::PlayerIndex player) = nullptr;
  // A killed or escaped unit's gold reward, with the payee's gold multiplier, to the player who
  // does not own it.
  void (*PayUnitGoldReward)(Frame& frame, lockstep::PlayerIndex unitOwner, std::int64_t reward) = nullptr;
  // Gold added to the player's, clamped to what a player holds.
  void (*AddGold)(Frame& frame, lockstep::PlayerIndex player, std::int64_t gold) = nullptr;
  // Lives the defender loses to an escaped unit (never below none); the unit becomes its last attacker.
  void (*ApplyLivesPenalty)(Frame& frame, lockstep::EntityHandle attacker, lockstep::PlayerIndex defender,
                            std::int32_t penalty) = nullptr;
  // The player killed the opponent's kill-to-win unit, at the position when it had one.
  void (*KilledKillToWinUnit)(Frame& frame, lockstep::PlayerIndex player, bool hasPosition,
                              lockstep::FixedVector2 position) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match.
[[nodiscard]] MatchStateHooks& InstalledMatchStateHooks();

// The gameplay state; false, and `state` untouched, when the frame has no Gameplay.
[[nodiscard]] bool TryGetGameplayState(Frame& frame, EGameplayState& state);

// The gameplay defaults; false, and `defaults` untouched, when the configuration names no gameplay
// settings or they are not found.
[[nodiscard]] bool TryGetGameplayDefaults(Frame& frame, GameplayDefaults& defaults);

// Whether the frame has a `Player` component: without one there is nobody to pay or to charge, and
// the players' hooks are not asked.
[[nodiscard]] bool HasPlayers(Frame& frame);

}  // namespace sim
