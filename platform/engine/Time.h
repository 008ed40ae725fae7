#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Source of real time, in seconds since the clock started.
class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual double Now() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  [[nodiscard]] double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Time advances only when a test says so.
class ManualClock final : public Clock {
 public:
  [[nodiscard]] double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

// Frame times. Scaled time stops while the time scale is 0; unscaled and real time do not.
class Time {
 public:
  [[nodiscard]] float DeltaTime() const { return deltaTime_; }
  [[nodiscard]] float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  [[nodiscard]] double TimeSinceStart() const { return time_; }
  [[nodiscard]] double UnscaledTime() const { return unscaledTime_; }
  // Read from the clock at each call, not once per frame.
  [[nodiscard]] double RealtimeSinceStartup() const { return clock_->Now() - start_; }
  [[nodiscard]] std::uint64_t FrameCount() const { return frameCount_; }
  [[nodiscard]] float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Longest frame step counted, so a stall does not jump animations far ahead.
  float maximumDeltaTime = 1.0f / 3.0f;

 private:
  friend class Engine;
  explicit Time(const Clock& clock) : clock_(&clock), start_(clock.Now()), last_(start_) {}
  void BeginFrame() {
    const double now = clock_->Now();
    double step = now - last_;
    last_ = now;
    if (step > maximumDeltaTime) step = maximumDeltaTime;
    if (step < 0) step = 0;
    unscaledDeltaTime_ = static_cast<float>(step);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    unscaledTime_ += step;
    time_ += step * timeScale_;
    ++frameCount_;
  }

  const Clock* clock_;
  double start_;
  double last_;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  std::uint64_t frameCount_ = 0;
};

}  // namespace engine
