#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/common/Connections.h"

struct sqlite3;

namespace httplib {
struct Request;
}

namespace services {

// The build's analytics keys (BATTLE_ANALYTICS_API_KEY, BATTLE_ANALYTICS_HMAC_KEY).
const std::string& DefaultAnalyticsApiKey();
const std::string& DefaultAnalyticsHmacKey();

struct CollectorOptions {
  int Port = 0;  // 0: a free port
  std::string DbPath = ":memory:";
  std::string JsonlPath;  // empty: no line file
  std::string ApiKey = DefaultAnalyticsApiKey();
  std::string HmacKey = DefaultAnalyticsHmacKey();
  std::size_t MaxEvents = 100;  // events in one package
  int MaxDepth = 16;            // nesting of a body
  ConnectionLimits Connections = [] {
    ConnectionLimits limits;
    limits.BodyBytes = 1024 * 1024;
    limits.Workers = 16;
    return limits;
  }();
  // One line per request (verb, route, status); never a body or a key. Empty: standard error.
  std::function<void(const std::string&)> Log;
};

// One stored event.
struct StoredEvent {
  std::string Time;  // ISO-8601 UTC, when it was stored
  std::string Source;  // "publisher", "metrics", "attribution", "appanalytics", "crashreport", "monitoring"
  std::string Key;     // the event name or kind
  std::string UserId;
  std::string SessionId;
  nlohmann::ordered_json Event;
  nlohmann::ordered_json Global;  // the package's global parameters; null when it had none

  // The stored event as one JSON line (without its end).
  [[nodiscard]] std::string Line() const;
};

// The analytics collector: receives the publisher library's signed packages and health metrics
// and the stand-in SDKs' calls, and keeps every event in SQLite (and, when asked, a JSON-lines
// file). 127.0.0.1 only; each connection served under ConnectionLimits. Routes:
//   POST /ingest                 apikey + checksum headers, the library's package -> 200 server contents
//   POST /metrics                the library's health counters                    -> 200 {}
//   POST /sdk/attribution, /sdk/appanalytics, /sdk/crashreport, /sdk/monitoring
//                                apikey header, {"kind","user_id","session_id","data"} -> 200 {}
class Collector {
 public:
  // Throws std::runtime_error when the database or the line file cannot be opened.
  explicit Collector(CollectorOptions options);
  ~Collector();
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Listens on 127.0.0.1 in a thread of its own; returns the bound port.
  int Start();
  // Listens until Stop(), calling `listening` with the bound port once bound; false when the
  // port cannot be bound.
  bool Listen(const std::function<void(int port)>& listening = {});
  void Stop();
  [[nodiscard]] int Port() const { return port_; }

  // Test hooks.
  // Every ingestion route answers `status` and stores nothing; 0 returns to normal answers.
  void SetStatus(int status);
  // Down: the port is closed, so clients fail to connect; up again on the same port (Start only).
  void SetDown(bool down);
  // The requests that reached POST /ingest, whatever their answer.
  [[nodiscard]] std::size_t PackageCount() const { return packages_; }
  // The 200 answer of /ingest: an array is answered as {"content": array}, anything else as it is.
  void SetServerContents(const nlohmann::json& contents);
  // The stored events in their order, of one source and one key when given.
  std::vector<StoredEvent> Stored(const std::string& source = "", const std::string& key = "");

 private:
  struct Reply {
    int Status = 200;
    std::string Body;
  };
  void Register(GuardedServer& server);
  Reply Ingest(const httplib::Request& request);
  Reply Metrics(const httplib::Request& request);
  Reply Sdk(const std::string& source, const httplib::Request& request);
  void Keep(std::vector<StoredEvent>& events);
  void Log(const std::string& line) const;

  CollectorOptions options_;
  sqlite3* db_ = nullptr;
  std::mutex dbMutex_;  // the connection and the line file
  std::ofstream lines_;
  std::mutex answerMutex_;
  std::string answer_ = R"({"content":[]})";
  std::atomic<int> status_{0};
  std::atomic<std::size_t> packages_{0};
  mutable std::mutex logMutex_;
  std::mutex serverMutex_;
  std::unique_ptr<GuardedServer> server_;
  std::atomic<int> port_{0};
};

// Writes the events stored in the database `dbPath` as JSON lines, of one source and one key when
// given; throws std::runtime_error when the database cannot be read.
std::size_t DumpStored(const std::string& dbPath, const std::string& source, const std::string& key, std::ostream& out);

}  // namespace services
