#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "client/analytics/publisher/ServerContent.h"
#include "client/analytics/publisher/TelvarnLogger.h"
#include "client/analytics/publisher/TelvarnQueueStore.h"
#include "client/shell/JsonWriter.h"

namespace engine {
class Preferences;
}

namespace client::telvarn {

class TelvarnWorker;
class TelvarnMetrics;

struct TelvarnEnvironmentProperties {
  std::string ApiKey;
  std::string HmacKey;
};

// The game's values attached to every event.
class ICustomGlobalParameters {
 public:
  virtual ~ICustomGlobalParameters() = default;
  [[nodiscard]] virtual Json::Dictionary ToDictionary() const = 0;
};

enum class TransmitResponseError {
  None = 0,
  FailedToParseResponseFromServer = 1,
  FailedToTransmit = 2,
  InvalidRequest = 3,
  FailedToTransmitPendingUserId = 4,
  FailedToCreateEventBeforeTransmitting = 5,
};

struct TransmitResponse {
  TransmitResponseError error = TransmitResponseError::None;
  std::optional<ServerResponse> response;  // only on success
};

using TransmitResponseCallback = std::function<void(const TransmitResponse&)>;

// Where the library keeps its files, where it sends, and how it reaches the main thread.
struct TelvarnSettings {
  std::filesystem::path dataFolder;              // holds "Telvarn.data" and "SCP.data"
  engine::Preferences* preferences = nullptr;    // "OskTelvarnFR"; none: every run is a first run
  // The ingestion host is "https://" + API key + "." + domain, unless a whole address is given.
  // Plain http is accepted only to 127.0.0.1.
  std::string ingestionDomain = DefaultIngestionDomain();
  std::string ingestionAddress;
  std::string metricsAddress = DefaultMetricsAddress();
  // Hands an action to the main thread; none: MainThreadDispatcher::Invoke (queued, never at once).
  std::function<void(std::function<void()>)> postToMain;
  // UTC time in 100-nanosecond ticks since 0001-01-01; none: the system clock.
  std::function<std::int64_t()> clock;
  // False: the 5-second timer never fires by itself and the owner calls Tick().
  bool automaticTimer = true;

  static std::string DefaultIngestionDomain();
  static std::string DefaultMetricsAddress();
};

// The address when it is https, or http to 127.0.0.1; otherwise empty with the reason in error.
std::string CheckedAddress(const std::string& address, std::string& error);

class ITelvarn {
 public:
  virtual ~ITelvarn() = default;
  [[nodiscard]] virtual bool Started() const = 0;
  virtual TelvarnLogger& Logger() = 0;
  virtual void SetCustomGlobalParameters(std::shared_ptr<const ICustomGlobalParameters> parameters) = 0;
  [[nodiscard]] virtual std::optional<std::string> UserId() const = 0;
  virtual void SetUserId(const std::optional<std::string>& userId) = 0;
  virtual void SetSessionId(const std::string& sessionId) = 0;
  [[nodiscard]] virtual bool ShouldPublishHttpRequestInfo() const = 0;
  virtual void Setup(const TelvarnEnvironmentProperties& environment) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void TransmitWithResponse(const std::string& type, const std::string& json, TransmitResponseCallback callback) = 0;
  virtual bool Queue(const std::string& type, const std::string& json) = 0;
  [[nodiscard]] virtual bool ShouldQueue(std::uint32_t percentage) = 0;

  // The process-wide entry; none until one is installed.
  static ITelvarn* Instance();
  static void SetInstance(ITelvarn* instance);
};

class Telvarn final : public ITelvarn {
 public:
  using EnvironmentProperties = TelvarnEnvironmentProperties;

  struct Event {
    std::string globalParametersJson;
    std::string type;
    std::string json;
    std::string apiKey;
    std::string hmacKey;
    int brace = 0;
    std::int64_t timeCreated = 0;
  };

  static constexpr std::size_t eventsPerPackage = 20;
  static constexpr int transmissionInterval = 5000;  // ms
  static constexpr const char* PendingUserIdTag = "PendingTelvarnUserId";

  explicit Telvarn(TelvarnSettings settings);
  // Leaves the queue file as it is (a package in flight stays marked, as after a crash).
  ~Telvarn() override;
  Telvarn(const Telvarn&) = delete;
  Telvarn& operator=(const Telvarn&) = delete;

  [[nodiscard]] bool Started() const override { return started_; }
  TelvarnLogger& Logger() override { return logger_; }
  void SetCustomGlobalParameters(std::shared_ptr<const ICustomGlobalParameters> parameters) override;
  [[nodiscard]] std::optional<std::string> UserId() const override;
  void SetUserId(const std::optional<std::string>& userId) override;
  void SetSessionId(const std::string& sessionId) override;
  [[nodiscard]] bool ShouldPublishHttpRequestInfo() const override { return false; }
  void Setup(const TelvarnEnvironmentProperties& environment) override;
  void Start() override;
  void Stop() override;
  void TransmitWithResponse(const std::string& type, const std::string& json, TransmitResponseCallback callback) override;
  bool Queue(const std::string& type, const std::string& json) override;
  [[nodiscard]] bool ShouldQueue(std::uint32_t percentage) override;

  // Outside posting ("analytics_event"): a dictionary with "event_name" and "payload".
  void OnAnalyticsEvent(const Json::Value* payload);

  // Runs work on the library's worker (dropped if the library goes first).
  void PostToWorker(std::function<void()> work);
  // Runs one timer tick on the worker (what the timer does every 5000 ms).
  void Tick();
  // Blocks until the worker has nothing waiting or running.
  void WaitIdle();
  [[nodiscard]] bool TimerRunning() const;
  [[nodiscard]] bool FirstRunOnCurrentDevice() const { return firstRunOnCurrentDevice_; }
  [[nodiscard]] bool IsPendingUserId() const { return isPendingUserId_; }
  [[nodiscard]] std::string IngestionAddress() const;
  TelvarnQueueStore& QueueStore() { return store_; }
  TelvarnMetrics& Metrics() { return *metrics_; }
  ServerContentPersistence* ServerContents() { return serverContents_.get(); }
  // Server contents announced to the main thread ("user_property"); nothing listens by default.
  std::function<void(const UserProperty&)> onServerContent;
  // Server responses dispatched on the main thread ("telvarn_server_response").
  std::function<void(const ServerResponse&)> onServerResponse;

  [[nodiscard]] std::int64_t NowTicks() const;

 private:
  std::optional<Event> CreateEvent(const std::string& type, const std::string& json);
  StoredEvent ToStored(const Event& event) const;
  void ApplyTimerRule();
  void TickOnWorker();
  void Transmit(std::vector<StoredEvent> package, TransmitResponseCallback callback);
  std::string BuildBody(const std::vector<StoredEvent>& package, const std::optional<std::string>& userId,
                        std::int64_t sendTicks) const;
  void ToMain(std::function<void()> action);
  void Reply(const TransmitResponseCallback& callback, TransmitResponse response);

  TelvarnSettings settings_;
  TelvarnLogger logger_;
  mutable std::mutex stateMutex_;  // environment, globals, user and session ids
  EnvironmentProperties environment_;
  std::string uri_;
  std::string addressError_;
  std::shared_ptr<const ICustomGlobalParameters> customGlobalParameters_;
  std::optional<std::string> userId_;
  std::string sessionId_;
  std::atomic<bool> isSetup_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> isPendingUserId_{true};
  bool firstRunOnCurrentDevice_ = false;
  const std::set<std::string> vipEvents_{"init", "client_init"};
  std::mutex randomMutex_;
  std::mt19937 random_{std::random_device{}()};
  TelvarnQueueStore store_;
  std::unique_ptr<ServerContentPersistence> serverContents_;
  std::unique_ptr<TelvarnMetrics> metrics_;
  std::unique_ptr<TelvarnWorker> worker_;  // last: it goes first, before what its tasks use
};

}  // namespace client::telvarn
