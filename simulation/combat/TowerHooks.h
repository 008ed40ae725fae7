#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// What a polymorph asks of the match rules' towers and barracks: it swaps a tower for a
// temporary one and back, and stuns a barrack's soldiers while it works (their list comes through
// EntityExtensions::BarrackSoldiers). The rules install them (InstallRulesUnitHooks), as SystemSetup::CreateSystems
// does for a match.
struct TowerHooks {
  // Whether the entity is a built tower (it carries a Tower).
  bool (*IsTower)(Frame& frame, lockstep::EntityHandle entity) = nullptr;
  // The holder the tower stands on; none when it stands on none.
  lockstep::EntityHandle (*HolderOf)(Frame& frame, lockstep::EntityHandle tower) = nullptr;
  // A tower unit of the kind at the position, level and upgrade level 1, its Tower (added when
  // absent) naming the kind; none when the reference names no tower kind.
  lockstep::EntityHandle (*CreateTower)(Frame& frame, lockstep::PlayerIndex owner, lockstep::FixedVector3 position,
                                        AssetRefTowerSettings settings, std::uint8_t level) = nullptr;
  // Stuns (true) or releases (false) every live soldier of the barrack; nothing without one.
  void (*StunSoldiers)(Frame& frame, lockstep::EntityHandle barrack, bool stun) = nullptr;
};

// The process's hooks: the same on every peer, installed before the first match and never changed
// during one.
[[nodiscard]] TowerHooks& InstalledTowerHooks();

// The installed hooks, for a polymorph about to use them; throws (RequireHook) naming the first
// one left unset, before the polymorph changes anything.
[[nodiscard]] const TowerHooks& RequireTowerHooks();

}  // namespace sim
