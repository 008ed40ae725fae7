#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace client::telvarn {

// One queued event as the queue file keeps it: no keys (events take the keys in use when sent).
struct StoredEvent {
  std::int64_t id = 0;
  std::string globalParametersJson;
  std::string type;
  std::string json;
  std::int64_t timeCreated = 0;
};

// The durable queue in SQLite. Every event is committed before it is sent; a package in flight is
// marked, deleted once answered or dropped, unmarked when put back. Opening the file unmarks what
// a crash left in flight; an event left in flight by a third crash is dropped, so a crash mid-send
// resends a package at most twice. Safe from any thread.
class TelvarnQueueStore {
 public:
  static constexpr int kMaxCrashResends = 2;

  TelvarnQueueStore() = default;
  ~TelvarnQueueStore();
  TelvarnQueueStore(const TelvarnQueueStore&) = delete;
  TelvarnQueueStore& operator=(const TelvarnQueueStore&) = delete;

  // False (with the reason in error) when the file cannot be opened or prepared.
  bool Open(const std::filesystem::path& path, std::string& error);
  [[nodiscard]] bool IsOpen() const;

  // Appends at the back; inFlight marks it taken at once (an event sent at once). Returns its id,
  // 0 when the write failed.
  std::int64_t Append(const StoredEvent& event, bool inFlight);
  // From the front, up to n events not in flight that share the first one's global parameters;
  // marks them in flight.
  std::vector<StoredEvent> TakePackage(std::size_t n);
  // Unmarks the events and moves them to the front, in the given order.
  void PutBackFront(const std::vector<StoredEvent>& events);
  void Remove(const std::vector<StoredEvent>& events);

  [[nodiscard]] std::size_t Count() const;
  // Every event, front first, in flight or not.
  [[nodiscard]] std::vector<StoredEvent> All() const;

 private:
  bool Exec(const char* sql) const;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace client::telvarn
