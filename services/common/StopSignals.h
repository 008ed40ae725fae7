#pragma once

#include <functional>
#include <thread>

namespace services {

// A service's stop on SIGINT or SIGTERM, taken outside any signal handler: the constructor
// blocks both signals in this thread (and so in every thread started after it) and starts a
// thread that waits for one and then calls `stop`. The destructor wakes that thread when no
// signal came (the service ended on its own, or could not start) and joins it.
class StopSignalThread {
 public:
  explicit StopSignalThread(std::function<void()> stop);
  ~StopSignalThread();
  StopSignalThread(const StopSignalThread&) = delete;
  StopSignalThread& operator=(const StopSignalThread&) = delete;

 private:
  std::thread waiter_;
};

// Blocks SIGINT and SIGTERM in the calling thread; call before starting any other thread.
void BlockStopSignals();

}  // namespace services
