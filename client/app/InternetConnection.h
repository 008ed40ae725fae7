#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/shell/IService.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"

namespace client {

class PlayerDisconnectedView;
class GenericSlowConnectionView;

// Whether the internet answers and how fast: once switched on, a HEAD request to
// <health host>/healthy, then a 4000 ms pause, for the rest of the session; drives the
// connection-lost sign and the slow-connection pop-up.
class InternetConnection : public engine::Component, public IService {
 public:
  // The health host, a setting of the build (main.cpp sets it).
  static std::string& HealthHost();
  [[nodiscard]] static std::string TestUrl();

  struct ConnectionViews {
    PlayerDisconnectedView* disconnected = nullptr;
    GenericSlowConnectionView* slowConnection = nullptr;
  };
  // Where the views are found (the application object's overlays); set by Game.
  static std::function<ConnectionViews()>& ViewSource();

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override;
  void Tick() override {}

  [[nodiscard]] bool IsConnected() const { return _isConnected.value_or(false); }
  [[nodiscard]] std::optional<bool> LastResult() const { return _isConnected; }
  [[nodiscard]] float ResponseTime() const { return _responseTime; }
  [[nodiscard]] bool CheckingConnection() const { return _checkConnection; }
  // Checks ended by an exception (counted as failed).
  [[nodiscard]] std::int32_t FaultedChecks() const { return faultedChecks_; }

  void SetCheckConnection(bool check);
  void StartCheckingInternet();
  void StopCheckingInternet();
  void AllowSlowConnectionMessage(bool allow);

  // Pause between checks and the request time-out.
  std::int32_t _delayMs = 4000;
  std::int32_t _requestTimeout = 20;
  float _responseTimeThreshold = 2.0f;

 protected:
  void OnDestroy() override;

 private:
  engine::Task<> CheckInternetLoop(engine::CancellationToken token);
  engine::Task<> CheckInternet(engine::CancellationToken token);
  void UpdateViews();

  bool _checkConnection = false;
  std::optional<bool> _isConnected;
  float _responseTime = 0;
  std::optional<engine::CancellationTokenSource> _cancellationTokenSource;
  engine::Task<> _checkInternetTask;
  bool _allowSlowConnectionMessage = false;
  std::int32_t faultedChecks_ = 0;
};

}  // namespace client
