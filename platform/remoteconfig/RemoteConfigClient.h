#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/web/Future.h"
#include "platform/web/HttpClient.h"

namespace engine {
class Engine;
}

namespace remoteconfig {

// A configuration value as published or as given by the app: text, integer or number.
using Value = std::variant<std::string, std::int64_t, double>;
using ValueMap = std::map<std::string, Value>;

enum class FetchStatus : std::int32_t { NoFetchYet = 0, Success = 1, Failure = 2, Pending = 3 };
enum class ValueSource : std::int32_t { Static = 0, Default = 1, Remote = 2 };
enum class ConfigUpdateError : std::int32_t { None = 0, NetworkError = 1, ServerError = 2, InvalidResponse = 3 };

[[nodiscard]] const char* ToString(FetchStatus status);
[[nodiscard]] const char* ToString(ConfigUpdateError error);

// One value read through the client, with typed views. A text that is not a number, or a
// number out of range, reads as 0; a missing key reads as empty text and 0 (source Static).
class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(Value value, ValueSource source) : value_(std::move(value)), source_(source) {}
  [[nodiscard]] std::string AsString() const;
  [[nodiscard]] std::int64_t AsInt64() const;
  [[nodiscard]] double AsDouble() const;
  [[nodiscard]] ValueSource Source() const { return source_; }

 private:
  Value value_ = std::string();
  ValueSource source_ = ValueSource::Static;
};

// What a poll found: the names of the keys whose published value differs from the active one,
// or the error that ended the poll.
struct ConfigUpdate {
  std::vector<std::string> updatedKeys;
  ConfigUpdateError error = ConfigUpdateError::None;
};

struct ClientSettings {
  // The service's base address; the document is read from <base>/remote-config.
  std::string baseUrl;
  int requestTimeoutSeconds = 20;
  // Seconds between the end of one live-update poll and the start of the next.
  double pollIntervalSeconds = 60;
  // Larger answers are refused unread.
  std::size_t maxDocumentBytes = 256 * 1024;
};

// The remote-configuration client over `GET <base>/remote-config`, which answers
// {"version": <int>, "values": {key: text | integer | number}}. Values the app reads are the
// activated ones, then the defaults. Every completion runs on the frame loop: transfers and
// live-update polls advance in a frame step of the engine given (none: the owner calls Step()).
// The engine must outlive the client.
class RemoteConfigClient {
 public:
  using Clock = std::function<double()>;  // seconds, real time
  using UpdateListener = std::function<void(const ConfigUpdate&)>;

  RemoteConfigClient(web::HttpClient& http, ClientSettings settings, Clock clock, engine::Engine* engine);
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  web::Future<web::Unit> SetDefaultsAsync(ValueMap defaults);
  // Asks the service unless a successful fetch is younger than `maxCacheAgeSeconds`; completes
  // (never faults) once the status is known. A fetch in flight is shared.
  web::Future<web::Unit> FetchAsync(double maxCacheAgeSeconds);
  [[nodiscard]] FetchStatus LastFetchStatus() const;
  // Makes the last fetched values the active ones; true when that changed any value.
  web::Future<bool> ActivateAsync();

  [[nodiscard]] ConfigValue GetValue(const std::string& key) const;
  [[nodiscard]] std::optional<std::int64_t> ActiveVersion() const;

  // Listeners hear of every poll that finds a newer version (or fails); polling runs while
  // at least one listener is registered.
  int AddUpdateListener(UpdateListener listener);
  void RemoveUpdateListener(int id);

  // One frame's work: the transport, and a due poll.
  void Step();

  // Parses a published document; throws std::invalid_argument naming what is wrong.
  struct Document {
    std::int64_t version = 0;
    ValueMap values;
  };
  [[nodiscard]] static Document ParseDocument(const std::string& text);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace remoteconfig
