#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace services {

// What one connection may send and how long it may take.
struct ConnectionLimits {
  std::size_t HeadBytes = 32 * 1024;  // request line and headers
  std::size_t BodyBytes = 64 * 1024;  // a longer body is answered 413 unread
  std::chrono::milliseconds RequestTime{10000};  // from a request's first byte to its body's last
  std::chrono::milliseconds ReadTime{5000};      // one wait for bytes; also the wait for a first request
  std::chrono::milliseconds WriteTime{5000};     // one wait for the client to take an answer
  std::chrono::milliseconds KeepAliveTime{5000};  // the wait for the next request on a connection
  std::size_t KeepAliveRequests = 1000;           // answers on one connection
  std::size_t Workers = 64;                       // connections served at once
  int Backlog = 1024;                             // connections waiting to be accepted
};

// The workers that serve connections, with the count of connections waiting for one.
class WorkerPool final : public httplib::TaskQueue {
 public:
  explicit WorkerPool(std::size_t workers);
  ~WorkerPool() override;
  void enqueue(std::function<void()> job) override;
  void shutdown() override;
  std::size_t Waiting() const;

 private:
  void Work();
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// cpp-httplib's server with each connection served under ConnectionLimits: a request's head
// and body are bounded in bytes and time (431, 413 and 408 answered, then the connection is
// closed), answers go out without Nagle's delay, and a connection waiting for its next request
// gives its worker up as soon as another connection waits for one.
class GuardedServer final : public httplib::Server {
 public:
  using Logger = std::function<void(const std::string&)>;
  GuardedServer(const ConnectionLimits& limits, Logger log);

  ~GuardedServer() override;

  // Binds 127.0.0.1:port (0: a free port) with the limits' backlog; the port, or -1.
  int Bind(int port);
  // Waits stop at once from now on; call before stop().
  void Stopping() { stopping_ = true; }
  // Binds and serves in a thread of its own, returning once it serves: the port, or -1.
  int StartThread(int port);
  // Binds and serves on this thread until Shutdown(), calling `listening` with the port once
  // bound; false when the port cannot be bound.
  bool Serve(int port, const std::function<void(int port)>& listening);
  // Ends serving at once, joining the thread of StartThread.
  void Shutdown();

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  Logger log_;
  std::atomic<bool> stopping_{false};
  // Inside Serve, from the bind to the end of the accept loop.
  std::atomic<bool> serving_{false};
  std::atomic<WorkerPool*> pool_{nullptr};
  socket_t listening_ = INVALID_SOCKET;
  std::thread listener_;
};

}  // namespace services
