#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Frame.h"

namespace battle::testing {

// A running session over one frame its owner writes: the default session while alive, with one
// local player.
class FrameSession final : public lockstep::RunningSession {
 public:
  FrameSession(sim::Frame& frame, std::int32_t localPlayer) : frame_(frame), players_{localPlayer} {}
  [[nodiscard]] std::int32_t PredictedTick() const override { return 1; }
  [[nodiscard]] const std::vector<std::int32_t>& LocalPlayers() const override { return players_; }

 protected:
  [[nodiscard]] void* PredictedFrameOf(const std::type_info& type) const override { return type == typeid(sim::Frame) ? &frame_ : nullptr; }
  void OnShutdown() override {}

 private:
  sim::Frame& frame_;
  std::vector<std::int32_t> players_;
};

}  // namespace battle::testing
