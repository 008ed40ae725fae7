#pragma once

// Services whose subsystems are not built yet. Each does only what is written on it, records
// what it was asked, and is named in the boot log line (Services::StandInNames); the issues
// that build the real subsystems replace them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"
#include "client/backend/UserRecords.h"
#include "platform/web/Future.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {


// Store purchases: none.
class IAPManager final : public engine::Component, public IService {
 public:
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}
};

// No input locks: releases are counted.
struct UserInputLock {
  static void Release() { ++ReleaseCount(); }
  static int& ReleaseCount();
};

// The saved reconnect record: cleared by storing the empty text under its key.
struct ReconnectInformation {
  static constexpr const char* PREFS_KEY = "ReconnectInformation";
  static void Reset();
  static int& ResetCount();
};

}  // namespace client
