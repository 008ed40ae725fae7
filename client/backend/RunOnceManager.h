#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/web/Future.h"

namespace backend {

// One asynchronous job per key at a time: while a key's job runs, every caller gets that same
// job, and its exception reaches every waiter. The lock is re-entrant and guards only the
// registry, never a wait.
class RunOnceManager {
 public:
  using Job = web::Future<web::Unit>;
  using Factory = std::function<Job()>;

  static Job RunOncePerKey(const std::string& key, const Factory& taskFactory);
  // Starts the work and returns the job that wraps it and clears the key when it ends.
  static Job RunAndClear(const std::string& key, const Factory& taskFactory);

 private:
  static std::map<std::string, Job>& _runningTasks();
  static std::recursive_mutex& _lock();
};

}  // namespace backend
