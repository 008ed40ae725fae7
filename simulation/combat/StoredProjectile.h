#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;
class IConfiguration;

// The stored-projectile attack: with no enemy in range the unit builds a stock of hovering balls
// that cannot hit, one per cycle; with an enemy in range it releases the whole stock at the first
// target, or fires one fresh projectile when the stock is empty. `entity` is the unit; every
// operation works on the caller's copy of the list entry.
namespace StoredProjectile {

void Initialize(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_StoreProjectiles& attack);
void Deinitialize(Frame& frame, UnitBehavior_StoreProjectiles& attack);
void Configure(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_StoreProjectiles& attack,
               const IConfiguration& configuration);
void Update(Frame& frame, UnitBehavior_StoreProjectiles& attack, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
// True while the attack is Starting, Running or Ending.
bool Run(Frame& frame, UnitBehavior_StoreProjectiles& attack, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel);

// Kills or destroys every stored projectile of the unit and frees its list.
void DestroyStock(Frame& frame, lockstep::EntityHandle entity);

}  // namespace StoredProjectile

// Destroys a unit's stored projectiles when it dies or its tower is sold.
class StoreProjectilesSystem : public ListedSystem, public ISignalOnDeath, public ISignalSellTower {
 public:
  StoreProjectilesSystem() : ListedSystem("StoreProjectilesSystem", lockstep::SystemKind::SignalOnly) {}
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void SellTower(Frame& frame, lockstep::PlayerIndex player, EntityHandle tower) override;
};

}  // namespace sim
