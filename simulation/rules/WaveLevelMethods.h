#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;

struct BoosterLevelManager;
struct WaveLevelManager;

// The arena's scaling of wave creeps.
template <>
struct RecordMethods<WaveLevelManager> : RecordSelf<WaveLevelManager> {
  [[nodiscard]] static WaveLevelManager* Instance(Frame& frame);
  // Neutral multipliers, creepsLevel 0.
  void Init(Frame& frame);
  // Health, damage and armour values of the arena (or the event's creep level).
  void UpdateMultipliers(Frame& frame);
  // The armour asset on top, outside event matches.
  void UpdateOnlyArmorMultipliers(Frame& frame);
  void ApplyMultipliersToCreep(Frame& frame, lockstep::EntityHandle creep) const;
  void ApplyArmorMultipliersToCreep(Frame& frame, lockstep::EntityHandle creep) const;
};

// One player's scaling of the booster creeps it sends.
template <>
struct RecordMethods<BoosterLevelManager> : RecordSelf<BoosterLevelManager> {
  // The first manager of that player; null when none.
  [[nodiscard]] static BoosterLevelManager* Instance(Frame& frame, lockstep::PlayerIndex player);
  void Init(Frame& frame, lockstep::PlayerIndex player);
  // Health and damage of the player's booster level; nothing at level 0.
  void UpdateMultipliers(Frame& frame);
  void ApplyMultipliersToCreep(Frame& frame, lockstep::EntityHandle creep) const;
};

}  // namespace sim
