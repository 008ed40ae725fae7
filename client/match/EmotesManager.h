#pragma once

#include <optional>

#include "client/match/VeyBehaviour.h"
#include "client/shell/Scene.h"

namespace sim::authoring {
class EmoteSettingsAsset;
}

namespace client {

// Sends the local player's emote as UseEmoteCommand. Reads the simulation's EmoteManager of the
// local player in the predicted frame; the simulation checks the command again.
class EmotesManager : public VeyBehaviour, public ISceneComponent {
 public:
  // The emote the next UseEmote sends; none sends nothing.
  const sim::authoring::EmoteSettingsAsset* ActiveEmotesSettings = nullptr;

  void Initialize(Scene& /*scene*/) override {}
  void Deinitialize() override {}

  // Sends the first of the local player's emote slots that holds the active emote; nothing
  // without an active emote, a local player or such a slot.
  void UseEmote() const;
  // The first slot of the local player holding the emote; none without a frame, a local player,
  // an emote manager or such a slot.
  [[nodiscard]] static std::optional<std::uint8_t> SlotOf(const sim::authoring::EmoteSettingsAsset& emote);
};

}  // namespace client
