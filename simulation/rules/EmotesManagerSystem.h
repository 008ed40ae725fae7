#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Turns the players' emote commands into the UseEmote signal and answers it.
class EmotesManagerSystem : public ListedSystem, public ISignalUseEmote {
 public:
  EmotesManagerSystem() : ListedSystem("EmotesManagerSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void UseEmote(Frame& frame, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t emoteIndex) override;
};

}  // namespace sim
