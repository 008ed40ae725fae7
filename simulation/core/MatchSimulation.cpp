#include "simulation/core/MatchSimulation.h"

#include <algorithm>
#include <array>

#include "platform/lockstep/Checksum.h"

namespace sim {

void MatchSimulation::Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) const {
  // A fixed array: a tick allocates nothing outside the frame heap.
  std::array<Frame::PlayerTick, Frame::PlayerCount> players{};
  const std::size_t count = std::min<std::size_t>(inputs.size(), players.size());
  for (std::size_t p = 0; p < count; ++p) {
    players[p].Command = inputs[p].Command;
    players[p].PlayerData = inputs[p].PlayerData;
  }
  frame.Step(std::span<const Frame::PlayerTick>(players.data(), count), verified);
}

std::vector<std::uint8_t> MatchSimulation::Snapshot(const Frame& frame) const {
  auto stream = lockstep::BitStream::Writer();
  // A writing walk reads the frame and changes nothing in it.
  const_cast<Frame&>(frame).Serialize(stream);
  return stream.TakeBytes();
}

void MatchSimulation::Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const {
  Frame restored(*context_);
  auto stream = lockstep::BitStream::Reader(snapshot);
  restored.Serialize(stream);
  frame = restored;
}

std::uint64_t MatchSimulation::Checksum(std::span<const std::uint8_t> snapshot) const {
  return lockstep::Checksum64(snapshot);
}

}  // namespace sim
