#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

// One player's data for the match. A card level of 0 is an empty slot.
struct RuntimePlayer {
  Utf8String24 PlayerName{};
  std::int32_t CurrentArenaIndex = 0;
  // Not part of the stream form: a player read from bytes has none.
  std::vector<EmoteInfo> Emotes;
  std::vector<PowerCardInfo> Powers;
  std::vector<TowerCardInfo> Towers;
  HeroCardInfo Hero{};
  std::uint8_t BoosterLevel = 0;
  // 0 (Normal) means the match's difficulty applies.
  EBotDifficulty BotDifficulty = EBotDifficulty::Normal;

  [[nodiscard]] std::int32_t GetCurrentArenaIndex() const { return CurrentArenaIndex; }

  // Same as SerializeUserData.
  void Serialize(lockstep::BitStream& stream);
  // Name as a string, power and tower cards each behind a one-byte count, the hero card, then
  // BoosterLevel, CurrentArenaIndex and the low byte of BotDifficulty. A measuring stream leaves
  // the record untouched. Throws lockstep::BitStreamError when writing more than 255 cards of a
  // kind, and lockstep::FixedStringError when reading a name too long for PlayerName.
  void SerializeUserData(lockstep::BitStream& stream);

  // The written bytes. Throws lockstep::BitStreamError when they need more than arrayCapacity.
  [[nodiscard]] static std::vector<std::uint8_t> ToByteArray(const RuntimePlayer& player, std::size_t arrayCapacity);
  // Throws lockstep::BitStreamError (an overrun or an over-long name).
  [[nodiscard]] static RuntimePlayer FromByteArray(std::span<const std::uint8_t> data);

  // For bytes from a peer: parses into a temporary and assigns it to inOut only when the bytes
  // hold exactly one player (no whole byte left over) with at most Constants::PowersMaxAvailable
  // power and Constants::TowersMaxAvailable tower cards. Otherwise logs one error and leaves
  // inOut as it was.
  static bool TryRead(std::span<const std::uint8_t> data, RuntimePlayer& inOut);

  // The mean level of the power cards, tower cards and hero whose level is not 0; 0 for none.
  [[nodiscard]] lockstep::FixedPoint GetAvgCardLevel() const;
  // The position of the first tower card of those settings; 0 when there is none.
  [[nodiscard]] std::int32_t GetTowerIndex(AssetRefTowerSettings towerSettings) const;
};

}  // namespace sim
