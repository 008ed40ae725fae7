/*
 * Turns the chosen emote into a slot number of the local player and sends that number as a
 * command. The slot is looked up in the predicted frame at each use, so it follows changes to the
 * player's emotes.
 */
#include "client/match/EmotesManager.h"

#include "client/match/Entities.h"
#include "client/match/MatchCommands.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Commands.h"

namespace client {

std::optional<std::uint8_t> EmotesManager::SlotOf(const sim::authoring::EmoteSettingsAsset& emote) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr || !Entities::LocalPlayerEntity.IsValid()) return std::nullopt;
  const lockstep::AssetId id = emote.GetAssetId();
  // A zero id is turned away here, so it cannot match a slot whose own id is zero.
  if (id.Value == 0) return std::nullopt;
  const auto* manager = frame->Entities().TryGet<sim::EmoteManager>(Entities::LocalPlayerEntity);
  lockstep::FrameListView<sim::EmoteState> slots;
  if (manager == nullptr || !frame->Heap().TryView(manager->AvailableEmotes, slots)) return std::nullopt;
  for (std::int32_t i = 0; i < slots.Count(); ++i) {
    // The command carries the index, not the asset: an emote held in slots 1 and 3 is sent as 1.
    if (slots[i].EmoteSettings.Id == id) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

void EmotesManager::UseEmote() const {
  if (ActiveEmotesSettings == nullptr || !Entities::LocalPlayerEntity.IsValid()) return;
  const std::optional<std::uint8_t> slot = SlotOf(*ActiveEmotesSettings);
  if (!slot) return;
  sim::UseEmoteCommand command;
  command.EmoteIndex = *slot;
  SendPlayerCommand(Entities::LocalPlayer, command);
}

}  // namespace client
