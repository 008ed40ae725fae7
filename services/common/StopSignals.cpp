#include "services/common/StopSignals.h"

#include <pthread.h>

#include <csignal>

namespace services {
namespace {

sigset_t StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  return stops;
}

// The wake-up the destructor sends; it is blocked too, so it only ends the wait.
constexpr int WakeSignal = SIGUSR1;

}  // namespace

void BlockStopSignals() {
  sigset_t stops = StopSignals();
  sigaddset(&stops, WakeSignal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

StopSignalThread::StopSignalThread(std::function<void()> stop) {
  BlockStopSignals();
  waiter_ = std::thread([stop = std::move(stop)] {
    sigset_t waited = StopSignals();
    sigaddset(&waited, WakeSignal);
    int signal = 0;
    sigwait(&waited, &signal);
    if (signal != WakeSignal && stop) stop();
  });
}

StopSignalThread::~StopSignalThread() {
  // A waiter that already took a stop signal ignores the wake-up (it stays pending, blocked).
  pthread_kill(waiter_.native_handle(), WakeSignal);
  waiter_.join();
}

}  // namespace services
