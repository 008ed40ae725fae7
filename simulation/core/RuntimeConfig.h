#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/BitStream.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

// The match configuration both peers agree on before the match. Its stream form is 443 bits
// (56 bytes) with no version or length field.
struct RuntimeConfig {
  static constexpr std::size_t DefaultArrayCapacity = 8192;

  std::int32_t Seed = 0;
  lockstep::AssetId Map{};
  lockstep::AssetId SimulationConfig{};
  AssetRefGameplaySettings GameplaySettings{};
  bool PlayVersusBot = false;
  // An EBotDifficulty value: the bot's default difficulty.
  std::uint8_t BotDifficulty = 0;
  bool BotVsBot = false;
  AssetRefTerrainSettings TerrainSettings{};
  bool MercenaryPowersDisabled = false;
  lockstep::AssetId StagePositiveRandomizerId{};
  lockstep::AssetId StageNegativeRandomizerId{};
  std::uint8_t InGameEventType = 0;
  std::uint8_t CreepLevel = 0;

  // Seed, Map, SimulationConfig, then SerializeUserData; writes, reads or measures by the
  // stream's mode.
  void Serialize(lockstep::BitStream& stream);
  // The fields from GameplaySettings on.
  void SerializeUserData(lockstep::BitStream& stream);

  // The written bytes. Throws lockstep::BitStreamError when they need more than arrayCapacity.
  [[nodiscard]] static std::vector<std::uint8_t> ToByteArray(const RuntimeConfig& config,
                                                              std::size_t arrayCapacity = DefaultArrayCapacity);
  // Throws lockstep::BitStreamOverrunError when the bytes run out.
  [[nodiscard]] static RuntimeConfig FromByteArray(std::span<const std::uint8_t> data);

  // For bytes from a peer: parses into a temporary and assigns it to inOut only when the bytes
  // hold exactly one configuration (no whole byte left over). Otherwise logs one error and
  // leaves inOut as it was.
  static bool TryRead(std::span<const std::uint8_t> data, RuntimeConfig& inOut);

  friend bool operator==(const RuntimeConfig&, const RuntimeConfig&) = default;
};

}  // namespace sim
