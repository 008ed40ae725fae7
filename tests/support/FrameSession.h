#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Frame.h"

namespace battle::testing {

// A running session over frames its owner writes: the default session while alive, with one
// local player. The verified frame is the predicted one unless another is set; its reads are
// counted.
class FrameSession final : public lockstep::RunningSession {
 public:
  FrameSession(sim::Frame& frame, std::int32_t localPlayer) : frame_(&frame), players_{localPlayer} {}
  [[nodiscard]] std::int32_t PredictedTick() const override { return 1; }
  [[nodiscard]] const std::vector<std::int32_t>& LocalPlayers() const override { return players_; }
  void SetPredicted(sim::Frame& frame) { frame_ = &frame; }
  void SetVerified(sim::Frame* frame) { verified_ = frame; }
  [[nodiscard]] int VerifiedReads() const { return verifiedReads_; }

 protected:
  [[nodiscard]] void* PredictedFrameOf(const std::type_info& type) const override { return type == typeid(sim::Frame) ? frame_ : nullptr; }
  [[nodiscard]] void* VerifiedFrameOf(const std::type_info& type) override {
    if (type != typeid(sim::Frame)) return nullptr;
    ++verifiedReads_;
    return verified_ != nullptr ? verified_ : frame_;
  }
  void OnShutdown() override {}

 private:
  sim::Frame* frame_;
  sim::Frame* verified_ = nullptr;
  int verifiedReads_ = 0;
  std::vector<std::int32_t> players_;
};

}  // namespace battle::testing
