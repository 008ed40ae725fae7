#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Ticks the card managers' cooldowns and turns the players' card commands into the UsePower and
// UseMercenaryPower signals, which it answers. When a player's Player, CardManager or EmoteManager
// is removed, frees the frame-heap collections the component holds.
class CardManagerSystem : public ListedSystem,
                          public ISignalUsePower,
                          public ISignalUseMercenaryPower,
                          public ISignalOnComponentRemoved<CardManager>,
                          public ISignalOnComponentRemoved<Player>,
                          public ISignalOnComponentRemoved<EmoteManager> {
 public:
  CardManagerSystem() : ListedSystem("CardManagerSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void UsePower(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex,
                FixedVector2 worldPosition) override;
  void UseMercenaryPower(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex,
                         FixedVector2 worldPosition) override;
  void OnRemoved(Frame& frame, EntityHandle entity, CardManager* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Player* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, EmoteManager* component) override;
};

}  // namespace sim
