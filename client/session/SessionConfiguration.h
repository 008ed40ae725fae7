#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/lockstep/Session.h"

namespace client {

// The session configuration asset: how the match's lock-step session runs (update rate, input
// delay, how far a peer predicts). The player count is the start's, not the asset's.
struct SessionConfiguration {
  // The one asset of the process: read from Source() on first use and kept. Without a source, or
  // when its text cannot be read (logged), the framework's defaults.
  static const lockstep::SessionConfig& Instance();
  // The authored document's text; none when it cannot be read. Set by the application.
  static std::function<std::optional<std::string>()>& Source();
  // The document: {"UpdateRate": 60, "InputDelay": 2, "MaxPredictionTicks": 24,
  // "SnapshotHistory": 64, "KeptFrameInterval": 64}; absent fields keep the framework's defaults.
  // Throws on a malformed document or a value out of range.
  [[nodiscard]] static lockstep::SessionConfig Read(const std::string& text);
};

}  // namespace client
