#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/lockstep/Session.h"
#include "simulation/core/Frame.h"

namespace sim {

// The match as the lock-step session runs it: frames of one simulation context.
class MatchSimulation {
 public:
  using Frame = sim::Frame;

  explicit MatchSimulation(const SimulationContext& context) : context_(&context) {}

  [[nodiscard]] std::unique_ptr<Frame> CreateFrame() const { return std::make_unique<Frame>(*context_); }
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) const;
  // The frame's serialised state; writing leaves the frame unchanged.
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame) const;
  // Replaces the frame's state by a snapshot's; a malformed snapshot throws lockstep::BitStreamError.
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const;
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) const;
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }

 private:
  const SimulationContext* context_;
};

}  // namespace sim
