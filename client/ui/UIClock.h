#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/backend/DateTime.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Counts down to a date: an introductory text and the remaining time in at most two units with
// localised suffixes; calls its callback once when the time runs out, and resynchronises with
// the device clock when the application regains focus. Main thread only.
class UIClock : public engine::Component {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
  // The unit texts of TimeSpanToString.
  struct Units {
    std::string day, hour, minute, second, separator;
  };
  // The current time; the device clock unless a test sets its own.
  static inline std::function<backend::DateTime()> Now = [] { return backend::DateTime::UtcNow(); };

  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::SceneObject> clockSWF;
  std::string introTextKey;
  bool skipStartReset = false;
  bool focusCallbackOnlyOnce = false;
  // The remaining time the clock starts from, in 100 ns ticks.
  std::int64_t startValue = 0;

  // Returns the remaining time (ticks); the text follows at the next frame.
  std::int64_t Configure(const backend::DateTime& date, std::function<void()> callback);
  // Writes the text at once.
  void Configure(const backend::DateTime& date, std::function<void()> callback, std::int64_t remaining);
  void EnableClock(bool value);
  [[nodiscard]] bool IsExpired() const { return remaining_ / TicksPerMillisecond <= 0; }
  [[nodiscard]] std::int64_t GetTime() const { return remaining_; }
  [[nodiscard]] const backend::DateTime& GetDateTime() const { return target_; }
  // The localised units ("TIMER_DAY", ... and "TIMER_SEPARATOR"), looked up at every call.
  [[nodiscard]] static std::string TimeSpanToString(std::int64_t ticks);
  [[nodiscard]] static std::string TimeSpanToString(std::int64_t ticks, const Units& units);

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;

 private:
  void WriteText();
  std::string introText_;
  std::int64_t remaining_ = 0;
  backend::DateTime target_;
  std::function<void()> callback_;
  bool disableClock_ = false;
  engine::CanvasGroup* group_ = nullptr;
  bool alreadyCallbackExecuted_ = false;
  bool reachedZeroOnce_ = false;
};

}  // namespace client
