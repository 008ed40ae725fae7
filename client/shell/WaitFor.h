#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Routine.h"

namespace client {

// Cached wait objects, so routines that wait repeatedly do not allocate a wait each time.
// Durations are kept in hundredths of a second, raised to the next whole hundredth.
class WaitFor {
 public:
  static constexpr float RESOLUTION = 0.01f;
  static constexpr float ALMOST_ONE = 0.999996f;

  // A pooled real-time wait, busy from being handed out until a step finds its time passed.
  class RealtimeWait final : public engine::CustomYieldInstruction {
   public:
    explicit RealtimeWait(float duration) : m_Duration(duration) {}
    bool IsBusy = false;
    float m_Duration;
    float m_EndTime = 0;
    [[nodiscard]] bool KeepWaiting() override;
    void Reset();
    // A stopped routine frees its wait for the next request.
    void OnAbandoned() override { IsBusy = false; }
  };

  // The key of a duration: truncate(d / 0.01 + 0.999996), in single precision.
  [[nodiscard]] static std::int32_t Key(float seconds);

  static engine::YieldInstruction* NextFixedStep();
  static engine::YieldInstruction* EndOfFrame();
  // None for d <= 0 or not a number (the routine resumes next frame); else the shared wait of
  // key x 0.01 seconds of scaled time.
  static engine::YieldInstruction* Seconds(float seconds);
  // None for d <= 0 or not a number; else a free pooled real-time wait, armed.
  static RealtimeWait* SecondsRealtime(float seconds);

  // Pool sizes, for tests.
  [[nodiscard]] static std::size_t RealtimePoolSize(std::int32_t key);
  static void Clear();
};

}  // namespace client
