/*
 * Keeps a player's emotes in a frame-heap list of fixed length and turns a use request into an
 * event and a signal. Initialize builds the list, UseEmote reads one slot by index and
 * Deinitialize frees it. Empty slots keep their place, so a slot's index is also its index in the
 * emotes given to Initialize.
 */
#include <cstdint>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::PlayerIndex;

void RecordMethods<EmoteManager>::Initialize(Frame& frame, const std::vector<EmoteInfo>& emotes,
                                             const GameplaySettings&) {
  Deinitialize(frame);
  const lockstep::ListPtr<EmoteState> slots = frame.Heap().AllocateList<EmoteState>(Constants::EmotesAvailable);
  Self().AvailableEmotes = slots;
  auto list = frame.Heap().ResolveList(slots);
  for (std::size_t i = 0; i < Constants::EmotesAvailable; ++i) {
    EmoteState slot{};
    // The size test comes first so that a short vector is not read past its end: with three
    // emotes, slots 3 to 7 stay empty.
    if (i < emotes.size() && frame.Assets().Get<EmoteSettings>(emotes[i].Settings) != nullptr) {
      slot.EmoteSettings = emotes[i].Settings;
    }
    list.Add(slot);
  }
}

void RecordMethods<EmoteManager>::UseEmote(Frame& frame, EntityHandle playerEntity, PlayerIndex owner,
                                           std::uint8_t emoteIndex) {
  if (emoteIndex >= Constants::EmotesAvailable) {
    lockstep::Log::Error("Out of range emote use request. Index: {0}", emoteIndex);
    return;
  }
  lockstep::FrameList<EmoteState> slots;
  EmoteState slot{};
  // With no list, or one too short, slot keeps its empty default and the request ends in the
  // refusal below.
  if (frame.Heap().TryResolve(Self().AvailableEmotes, slots) && emoteIndex < slots.Count()) slot = slots[emoteIndex];
  if (!slot.EmoteSettings.IsValid()) {
    lockstep::Log::Error("Emote use request of an empty slot. Index: {0}", emoteIndex);
    return;
  }
  events::EventCreateEmote(frame.Events(), frame.IsVerified(), frame.Number(), owner, slot.EmoteSettings);
  frame.Signals().EmoteSent(playerEntity, owner, emoteIndex);
}

void RecordMethods<EmoteManager>::Update(Frame&) {}

void RecordMethods<EmoteManager>::Deinitialize(Frame& frame) {
  EmoteManager& self = Self();
  if (!self.AvailableEmotes.IsNone()) frame.Heap().Free(self.AvailableEmotes);
  // Cleared after the free, so that a later call, such as a removal after this one, does not free
  // the list twice.
  self.AvailableEmotes.Handle = 0;
}

}  // namespace sim
