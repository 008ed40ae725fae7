#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace client::telvarn {

struct HttpAnswer {
  enum class Failure { None, Unreachable, Other, Aborted };
  Failure failure = Failure::None;
  long status = 0;
  std::string body;
  std::string error;  // the failure's text
};

// The library's one worker thread: runs posted tasks in order, the periodic timer, and every HTTP
// request through its own libcurl handle. Destroying it aborts a request in flight (the task sees
// Failure::Aborted and must leave its state as it is) and drops the tasks not yet run.
class TelvarnWorker {
 public:
  // automaticTimer false: the timer never fires by itself; the owner calls the tick.
  TelvarnWorker(std::function<void()> tick, std::chrono::milliseconds interval, bool automaticTimer);
  ~TelvarnWorker();
  TelvarnWorker(const TelvarnWorker&) = delete;
  TelvarnWorker& operator=(const TelvarnWorker&) = delete;

  void Post(std::function<void()> task);
  // Runs the timer (first tick one interval from now) or stops it.
  void SetTimerRunning(bool running);
  [[nodiscard]] bool TimerRunning() const;
  // Blocks until no task is waiting or running.
  void WaitIdle();
  [[nodiscard]] bool Aborting() const { return aborting_; }

  // Worker thread only. POST with the given headers; no redirects are followed.
  HttpAnswer Post(const std::string& url, const std::string& body, const std::map<std::string, std::string>& headers);

 private:
  void Run();
  std::function<void()> tick_;
  std::chrono::milliseconds interval_;
  bool automaticTimer_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  bool timerRunning_ = false;
  std::chrono::steady_clock::time_point nextTick_{};
  std::atomic<bool> aborting_{false};
  void* curl_ = nullptr;
  std::thread thread_;
};

}  // namespace client::telvarn
