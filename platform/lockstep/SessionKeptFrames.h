#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lockstep/SessionGame.h"
#include "platform/lockstep/SessionInputRing.h"

namespace lockstep {

// What a desync report of any tick of the checksum window needs beside the inputs of its verified
// ticks (held in the input ring): the verified frame of every interval-th tick, in a ring made at
// set-up, from which the frame of any tick between is rebuilt. Without a ring (Prepare not called)
// nothing is kept.
template <typename Game>
class KeptFrames {
 public:
  using Frame = typename Game::Frame;

  explicit KeptFrames(std::int32_t interval) : interval_(interval) {}

  // Makes the ring for a window of `history` verified ticks, with `first` (the verified frame at
  // set-up, of tick 0) kept. The frames are made here, so copying into them grows them only as far
  // as the match does.
  void Prepare(Game& game, std::int32_t history, const Frame& first) {
    game_ = &game;
    const auto interval = static_cast<std::size_t>(interval_);
    const auto ticks = static_cast<std::size_t>(history);
    frames_.resize((ticks + interval - 1) / interval + 2);
    for (TickFrame<Frame>& kept : frames_) kept.Frame = game.CreateFrame();
    frames_[0].Tick = 0;
    CopyFrame(*frames_[0].Frame, first, copies_);
    for (std::size_t i = 1; i < frames_.size(); ++i) frames_[i].Tick = -1;
  }

  [[nodiscard]] bool Active() const { return !frames_.empty(); }
  // The last verified tick kept (a multiple of the interval), whose kept frame is there; 0 before.
  [[nodiscard]] std::int32_t LastKept() const { return lastKept_; }
  [[nodiscard]] bool IsKeptTick(std::int32_t tick) const { return tick % interval_ == 0; }
  // Frames copied: kept ones and the copies rebuilds start from.
  [[nodiscard]] std::int32_t Copies() const { return copies_; }

  // The frame kept for a kept tick.
  [[nodiscard]] const Frame& At(std::int32_t tick) const { return *frames_[Slot(tick)].Frame; }
  // Takes `frame`, the verified frame of a kept tick made elsewhere, as that tick's kept frame, and
  // hands back the frame it replaces.
  void Adopt(std::int32_t tick, std::unique_ptr<Frame>& frame) {
    TickFrame<Frame>& kept = frames_[Slot(tick)];
    std::swap(kept.Frame, frame);
    kept.Tick = tick;
  }

  // Called once `tick` is verified: every interval-th verified frame is copied from `verified()`,
  // unless it is kept already (Adopt).
  template <typename VerifiedFrame>
  void KeepIfDue(std::int32_t tick, VerifiedFrame&& verified) {
    // Every tick is verified in turn, so the next kept one is an interval past the last.
    if (frames_.empty() || tick != lastKept_ + interval_) return;
    if (TickFrame<Frame>& kept = frames_[Slot(tick)]; kept.Tick != tick) {
      CopyFrame(*kept.Frame, verified(), copies_);
      kept.Tick = tick;
    }
    lastKept_ = tick;
  }

  // The verified frame of a tick up to `verifiedTick`: a kept one, or one rebuilt by stepping a
  // copy of the kept frame before it again on the ring's inputs (the step is deterministic); null
  // when the tick is out of reach. A rebuilt frame is valid until the next rebuild.
  [[nodiscard]] const Frame* Rebuild(std::int32_t tick, std::int32_t verifiedTick, InputRing& inputs) {
    if (frames_.empty() || tick < 0 || tick > verifiedTick) return nullptr;
    const std::int32_t base = tick - tick % interval_;
    const TickFrame<Frame>& kept = frames_[Slot(base)];
    if (kept.Tick != base) return nullptr;
    if (base == tick) return kept.Frame.get();
    for (std::int32_t t = base + 1; t <= tick; ++t) {
      if (!inputs.Holds(t)) return nullptr;
    }
    if (rebuilt_ == nullptr) rebuilt_ = game_->CreateFrame();
    CopyFrame(*rebuilt_, *kept.Frame, copies_);
    for (std::int32_t t = base + 1; t <= tick; ++t) RestepFrame(*game_, *rebuilt_, inputs.StepInputs(inputs.Held(t)));
    return rebuilt_.get();
  }

 private:
  [[nodiscard]] std::size_t Slot(std::int32_t tick) const { return static_cast<std::size_t>(tick / interval_) % frames_.size(); }

  Game* game_ = nullptr;
  std::int32_t interval_;
  std::vector<TickFrame<Frame>> frames_;
  std::int32_t lastKept_ = 0;
  std::unique_ptr<Frame> rebuilt_;
  std::int32_t copies_ = 0;
};

}  // namespace lockstep
