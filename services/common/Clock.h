#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace services {

// A service's clock in Unix seconds: the system's, unless a test has set a time.
class SettableClock {
 public:
  [[nodiscard]] std::int64_t Now() const {
    if (const std::int64_t set = set_; set != 0) return set;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  void Set(std::int64_t unixSeconds) { set_ = unixSeconds; }  // 0 returns to the system's

 private:
  std::atomic<std::int64_t> set_{0};
};

}  // namespace services
