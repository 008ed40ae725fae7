#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Session.h"
#include "simulation/core/Frame.h"

namespace sim {

// A snapshot that Restore refuses; what() says why.
class SnapshotRefused : public lockstep::BitStreamError {
 public:
  using lockstep::BitStreamError::BitStreamError;
};

// The portable form of a frame: a 16-byte header, then the body, the frame's serialised walk.
// Header, little-endian: the format version (32 bits), the body's length in bytes (32 bits) and
// the body's Checksum64 (64 bits), which guards the body; the frame's checksum is its restored
// state's (MatchSimulation::Checksum).
struct SnapshotHeader {
  static constexpr std::uint32_t FormatVersion = 6;
  static constexpr std::size_t Bytes = 16;
  // The largest body, the one size limit of a snapshot: Snapshot writes none larger and Restore
  // reads none larger. A rejoining client is sent far less.
  static constexpr std::uint32_t MaxBodyBytes = 64u << 20;
};

// The match as the lock-step session runs it: frames of one simulation context.
class MatchSimulation {
 public:
  using Frame = sim::Frame;

  explicit MatchSimulation(const SimulationContext& context) : context_(&context) {}

  [[nodiscard]] std::unique_ptr<Frame> CreateFrame() const { return std::make_unique<Frame>(*context_); }
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) const;
  // A verified tick stepped again on a copy of an earlier frame, to rebuild the frame of a desync
  // report: the same state as its first step, and no events, which were delivered then.
  void Restep(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs) const {
    const lockstep::EventQueue::MuteScope mute(frame.Events());
    Step(frame, inputs, true);
  }
  // A predicted frame whose inputs all came as predicted may be taken for the verified one unless
  // the match plays a bot, whose AI acts on verified frames only.
  [[nodiscard]] bool CanPromote(const Frame& frame) const { return !frame.Config().PlayVersusBot; }
  // The predicted frame of `tick` was taken for the verified one: the synced events its step held
  // are delivered as the verified step would have raised them.
  void Promote(std::int32_t tick) const { context_->Events().Promote(tick); }
  // The frame's portable form (header and body); writing leaves the frame unchanged. Throws
  // lockstep::BitStreamError, returning nothing, for a body over SnapshotHeader::MaxBodyBytes,
  // which Restore would refuse.
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame) const;
  // Replaces the frame's state by a snapshot's. Snapshots come from outside (a rejoining client
  // receives one), so any of these throws SnapshotRefused and leaves the frame as it was: a header
  // of another format version, a body length other than the bytes that follow, a body whose
  // checksum differs from the header's, a body that does not read as a frame or leaves whole bytes
  // unread, and a restored state holding an entity or frame-heap handle that names nothing in it.
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const;
  // The checksum of a snapshot's frame: its restored frame's Checksum. Throws SnapshotRefused as
  // Restore does.
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) const;
  // The frame's checksum, computed from its state without building a snapshot.
  [[nodiscard]] std::uint64_t FrameChecksum(const Frame& frame) const {
    // A writing walk reads the frame and changes nothing in it.
    return const_cast<Frame&>(frame).Checksum();
  }
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }

 private:
  const SimulationContext* context_;
};

}  // namespace sim
