#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/analytics/publisher/Telvarn.h"

namespace client::telvarn {

class ITelvarnBusinessLayerDelegate {
 public:
  virtual ~ITelvarnBusinessLayerDelegate() = default;
  virtual void ReportInitEvent() = 0;
  virtual void ReportClientInitEvent() = 0;
  virtual void ReportSessionEvent(std::int64_t lengthSeconds) = 0;
};

// Analytics sessions that follow the app's foreground and background, on the main thread.
class TelvarnBusinessLayer {
 public:
  static constexpr std::int64_t kBackgroundTimeoutMs = 120000;

  // clockMs: a monotonic clock in milliseconds (none: the steady clock).
  TelvarnBusinessLayer(ITelvarn& library, std::function<std::int64_t()> clockMs = {});

  void Setup(const Telvarn::EnvironmentProperties& environment, ITelvarnBusinessLayerDelegate* delegate,
             const std::string& userId);
  void SetUserId(const std::string& userId);
  [[nodiscard]] bool IsSetup() const { return isSetup_; }

  // The app's pause notification (true: into the background) and, inside the editor, quit.
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();
  // The new-session notification (the session GUID).
  std::function<void(const std::string&)> onNewSession;

  // Whole seconds of a length in milliseconds, ties to even.
  [[nodiscard]] static std::int64_t RoundedSeconds(std::int64_t milliseconds);

 private:
  struct Stopwatch {
    std::optional<std::int64_t> startedAt;
  };
  [[nodiscard]] std::int64_t Now() const;
  void NewSession();
  void EndMicroSession();
  void IntoBackground();
  void IntoForeground();

  ITelvarn& library_;
  std::function<std::int64_t()> clockMs_;
  ITelvarnBusinessLayerDelegate* delegate_ = nullptr;
  bool isSetup_ = false;
  Stopwatch microSession_;
  Stopwatch background_;
};

}  // namespace client::telvarn
