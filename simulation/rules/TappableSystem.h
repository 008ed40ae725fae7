#pragma once

#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

struct TapCommand;

// Taps: each player's tap command, while the match is active, taps the entity it names. A tap is
// peer input: the entity must exist, be tappable and belong to the sender (a buff entity belongs
// to the player whose unit it sits on); anything else changes nothing and logs one line.
class TappableSystem : public ListedSystem {
 public:
  TappableSystem() : ListedSystem("TappableSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;

  // True when the entity was tapped.
  static bool ProcessCommand(Frame& frame, lockstep::PlayerIndex sender, const TapCommand& command);
};

}  // namespace sim
