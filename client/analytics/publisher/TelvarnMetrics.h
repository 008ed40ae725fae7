#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace client::telvarn {

class TelvarnWorker;
class TelvarnLogger;

// Counters about the library's own health, posted to the client-metrics service from the
// library's worker. A rate below 100 percent samples under one shared lock.
class TelvarnMetrics {
 public:
  using Tags = std::vector<std::pair<std::string, std::string>>;
  TelvarnMetrics(TelvarnWorker& worker, std::string address);

  void Count(const std::string& name, std::uint32_t ratePercent, const Tags& tags, int value = 1);
  // The JSON text of one counter post.
  [[nodiscard]] static std::string Body(const std::string& name, std::uint32_t ratePercent, const Tags& tags, int value);
  // First three "."-separated parts of a version ("3.4.1-cpp" gives 3, 4 and "1-cpp").
  [[nodiscard]] static std::vector<std::string> VersionParts(const std::string& version);
  // Posts sent so far (tests read it).
  [[nodiscard]] std::size_t Sent() const;

 private:
  TelvarnWorker& worker_;
  std::string address_;
  mutable std::mutex mutex_;
  std::mt19937 random_{std::random_device{}()};
  std::size_t sent_ = 0;
};

}  // namespace client::telvarn
