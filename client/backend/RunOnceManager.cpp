/*
 * Shares running jobs by key through one locked map, from which each job removes itself on
 * completion.
 */
#include "client/backend/RunOnceManager.h"

namespace backend {

std::map<std::string, RunOnceManager::Job>& RunOnceManager::_runningTasks() {
  static std::map<std::string, Job> tasks;
  return tasks;
}

std::recursive_mutex& RunOnceManager::_lock() {
  static std::recursive_mutex lock;
  return lock;
}

RunOnceManager::Job RunOnceManager::RunOncePerKey(const std::string& key, const Factory& taskFactory) {
  std::lock_guard guard(_lock());
  auto& tasks = _runningTasks();
  // A job that ended before it was stored below stays in the map, so finished entries are skipped
  // and replaced.
  if (auto it = tasks.find(key); it != tasks.end() && !it->second.IsDone()) return it->second;
  Job job = RunAndClear(key, taskFactory);
  tasks[key] = job;
  return job;
}

RunOnceManager::Job RunOnceManager::RunAndClear(const std::string& key, const Factory& taskFactory) {
  Job wrapper;
  Job work;
  try {
    work = taskFactory();
  } catch (...) {
    // A throwing factory becomes a failed job, so it takes the same completion path.
    work = Job::FromError(std::current_exception());
  }
  work.OnDone([key, wrapper](const Job& done) {
    {
      std::lock_guard guard(_lock());
      auto& tasks = _runningTasks();
      // A later job under the same key is left alone.
      if (auto it = tasks.find(key); it != tasks.end() && it->second.SameJob(wrapper)) tasks.erase(it);
    }
    // Completed after the key is cleared and the lock released, so a waiter can start the key
    // again.
    if (done.HasError()) wrapper.Fail(done.Error());
    else wrapper.Set(web::Unit{});
  });
  return wrapper;
}

}  // namespace backend
