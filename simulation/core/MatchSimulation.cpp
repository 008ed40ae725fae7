/*
 * Steps match frames and converts them to portable snapshots and back. Snapshot serialises a frame
 * into a body and puts a header before it; Restore goes the other way, checking the header and
 * then reading the body into a scratch frame, which replaces the caller's frame only once it is
 * accepted. Checksum goes through Restore, so it refuses the same input.
 */
#include "simulation/core/MatchSimulation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/lockstep/Checksum.h"

namespace sim {

namespace {

void PutLittle(std::uint8_t* at, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittle(const std::uint8_t* at, std::size_t bytes) {
  std::uint64_t value = 0;
  // The cast must come before the shift: a bare byte is promoted to int, where a shift of 32 or
  // more is undefined.
  for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return value;
}

[[noreturn]] void Refuse(const std::string& why) { throw SnapshotRefused("snapshot refused: " + why); }

// The body of a snapshot whose header checks out.
std::span<const std::uint8_t> CheckedBody(std::span<const std::uint8_t> snapshot) {
  // This test comes first because the reads below reach up to byte 16, and the subtraction for the
  // following bytes would wrap on a shorter snapshot.
  if (snapshot.size() < SnapshotHeader::Bytes) {
    Refuse(std::to_string(snapshot.size()) + " bytes are too few for the header");
  }
  const auto version = static_cast<std::uint32_t>(GetLittle(snapshot.data(), 4));
  if (version != SnapshotHeader::FormatVersion) {
    Refuse("format version " + std::to_string(version) + ", expected " + std::to_string(SnapshotHeader::FormatVersion));
  }
  const auto length = static_cast<std::uint32_t>(GetLittle(snapshot.data() + 4, 4));
  const std::size_t following = snapshot.size() - SnapshotHeader::Bytes;
  if (length > SnapshotHeader::MaxBodyBytes) Refuse("a body of " + std::to_string(length) + " bytes is over the limit");
  if (length != following) {
    Refuse("the header gives a body of " + std::to_string(length) + " bytes, " + std::to_string(following) +
           " follow");
  }
  const auto body = snapshot.subspan(SnapshotHeader::Bytes);
  if (lockstep::Checksum64(body) != GetLittle(snapshot.data() + 8, 8)) Refuse("the body does not match its checksum");
  return body;
}

}  // namespace

void MatchSimulation::Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) const {
  // A fixed array: a tick allocates nothing outside the frame heap.
  std::array<Frame::PlayerTick, Frame::PlayerCount> players{};
  // Inputs beyond PlayerCount are ignored. With fewer, the frame gets a shorter span, not one
  // padded with default players.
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
  const std::vector<std::uint8_t>& body = stream.Bytes();
  if (body.size() > SnapshotHeader::MaxBodyBytes) {
    throw lockstep::BitStreamError("the frame's snapshot of " + std::to_string(body.size()) + " bytes is over the limit");
  }
  std::vector<std::uint8_t> snapshot(SnapshotHeader::Bytes + body.size());
  PutLittle(snapshot.data(), SnapshotHeader::FormatVersion, 4);
  // The limit test above ensures that the length fits these 4 bytes.
  PutLittle(snapshot.data() + 4, body.size(), 4);
  PutLittle(snapshot.data() + 8, lockstep::Checksum64(body), 8);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!body.empty()) std::memcpy(snapshot.data() + SnapshotHeader::Bytes, body.data(), body.size());
  return snapshot;
}

void MatchSimulation::Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const {
  const auto body = CheckedBody(snapshot);
  // Reading into a separate frame keeps the caller's frame unchanged when a later check throws.
  Frame restored(*context_);
  auto stream = lockstep::BitStream::Reader(body);
  try {
    restored.Serialize(stream);
  } catch (const lockstep::BitStreamError& error) {
    Refuse(std::string("the body does not read as a frame: ") + error.what());
  }
  if (!stream.AtEnd()) Refuse(std::to_string(stream.RemainingBits() / 8) + " bytes of the body are left unread");
  // A body can match its checksum and read to the end, yet hold handles that name nothing. An
  // empty string means that no problem was found.
  if (const std::string problem = restored.CheckHandles(); !problem.empty()) Refuse(problem);
  frame = restored;
}

std::uint64_t MatchSimulation::Checksum(std::span<const std::uint8_t> snapshot) const {
  // The frame's checksum is defined on its state, so the snapshot is restored to compute it.
  Frame frame(*context_);
  Restore(frame, snapshot);
  return frame.Checksum();
}

}  // namespace sim
