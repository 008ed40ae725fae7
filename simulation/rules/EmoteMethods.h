#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class GameplaySettings;

struct CreepShiny;
struct CreepShinyManager;
struct EmoteInfo;
struct EmoteManager;

// A player's eight emote slots.
template <>
struct RecordMethods<EmoteManager> : RecordSelf<EmoteManager> {
  // Fills the slots from emotes[0..7]; a slot whose asset is missing (or has no entry) holds an
  // empty reference. A list the manager already holds is freed first.
  void Initialize(Frame& frame, const std::vector<EmoteInfo>& emotes, const GameplaySettings& settings);
  // Logs and ignores an index past the slots or an empty slot; otherwise raises the emote event
  // and EmoteSent.
  void UseEmote(Frame& frame, lockstep::EntityHandle playerEntity, lockstep::PlayerIndex owner, std::uint8_t emoteIndex);
  void Update(Frame& frame);
  // Frees the slot list and empties the handle.
  void Deinitialize(Frame& frame);
};

// Marks a wave creep that pays the shiny gold reward (the life cycle's configuration sets it:
// ConfigurationSystem::ConfigureShinyGoldReward).
template <>
struct RecordMethods<CreepShiny> : RecordSelf<CreepShiny> {
  // Applies the shiny gold reward of the creep's configuration at its level and the manager's
  // shiny modifier.
  static void Initialize(Frame& frame, lockstep::EntityHandle creep);
};

// The modifier shared by every shiny creep, built from the gameplay settings.
template <>
struct RecordMethods<CreepShinyManager> : RecordSelf<CreepShinyManager> {
  [[nodiscard]] static CreepShinyManager* Instance(Frame& frame);
  // Materialises GameplaySettings::CreepShinySettings.Modifier into Modifier; nothing without
  // gameplay settings.
  void Init(Frame& frame);
  // Frees the modifier's lists and zeroes it.
  void Deinitialize(Frame& frame);
};

}  // namespace sim
