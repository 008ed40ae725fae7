#pragma once

#include <vector>

namespace client {

// A library clock: accumulated time, a pause count, a base multiplier and queued slow-motion
// requests (the front one's multiplier applies while any is queued). Main thread only.
class TimeSource {
 public:
  [[nodiscard]] double TotalTime() const { return totalTime_; }
  // The frame's delta time scaled by the multiplier; 0 while paused.
  [[nodiscard]] float DeltaTime() const { return IsPaused() ? 0.0f : deltaTime_; }
  [[nodiscard]] float TimeMultiplier() const {
    if (IsPaused()) return 0.0f;
    return sloMo_.empty() ? multiplier_ : sloMo_.front();
  }
  [[nodiscard]] bool IsPlayingSloMo() const { return !sloMo_.empty(); }
  [[nodiscard]] bool IsPaused() const { return pauseCount_ > 0; }

  // Write side, for the clock's owner.
  void Advance(float frameDeltaTime) {
    deltaTime_ = frameDeltaTime * TimeMultiplier();
    totalTime_ += DeltaTime();
  }
  void Pause() { ++pauseCount_; }
  // An unmatched resume is ignored.
  void Resume() {
    if (pauseCount_ > 0) --pauseCount_;
  }
  void SetTimeMultiplier(float multiplier) { multiplier_ = multiplier; }
  void QueueSloMo(float multiplier) { sloMo_.push_back(multiplier); }
  void EndSloMo() {
    if (!sloMo_.empty()) sloMo_.erase(sloMo_.begin());
  }

 private:
  double totalTime_ = 0;
  float deltaTime_ = 0;
  float multiplier_ = 1;
  int pauseCount_ = 0;
  std::vector<float> sloMo_;
};

}  // namespace client
