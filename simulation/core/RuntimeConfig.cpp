/*
 * Turns a match configuration into bytes and back with a single field list, which the stream's
 * mode makes a write or a read. ToByteArray and TryRead go through the StreamBytes helpers, while
 * FromByteArray reads directly, lets stream errors reach its caller and does not look for leftover
 * bytes.
 */
#include "simulation/core/RuntimeConfig.h"

#include <fmt/core.h>

#include "platform/lockstep/Log.h"
#include "simulation/core/StreamBytes.h"

namespace sim {

void RuntimeConfig::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Seed);
  stream.Serialize(Map);
  stream.Serialize(SimulationConfig);
  SerializeUserData(stream);
}

void RuntimeConfig::SerializeUserData(lockstep::BitStream& stream) {
  // The stream carries no field tags, so the order of these calls is the format: moving one
  // changes the meaning of everything after it.
  stream.Serialize(GameplaySettings.Id);
  stream.Serialize(PlayVersusBot);
  stream.Serialize(BotDifficulty);
  stream.Serialize(BotVsBot);
  stream.Serialize(TerrainSettings.Id);
  stream.Serialize(MercenaryPowersDisabled);
  stream.Serialize(StagePositiveRandomizerId);
  stream.Serialize(StageNegativeRandomizerId);
  stream.Serialize(InGameEventType);
  stream.Serialize(CreepLevel);
}

std::vector<std::uint8_t> RuntimeConfig::ToByteArray(const RuntimeConfig& config, std::size_t arrayCapacity) {
  return WriteStreamBytes(config, arrayCapacity, "RuntimeConfig");
}

RuntimeConfig RuntimeConfig::FromByteArray(std::span<const std::uint8_t> data) {
  auto stream = lockstep::BitStream::Reader(data);
  RuntimeConfig config;
  config.Serialize(stream);
  return config;
}

bool RuntimeConfig::TryRead(std::span<const std::uint8_t> data, RuntimeConfig& inOut) {
  RuntimeConfig read;
  if (!ReadWholeStream(data, read, "RuntimeConfig")) return false;
  inOut = read;
  return true;
}

}  // namespace sim
