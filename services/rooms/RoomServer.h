#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "services/rooms/RoomService.h"

namespace rooms {

struct ServerOptions {
  RoomOptions Rooms;
  bool Udp = true;   // ENet on UDP beside TCP on the same port number
  std::size_t MaxQueuedBytes = 4 * 1024 * 1024;  // a TCP client that reads no more is dropped
  // Milliseconds of the service's clock; empty: steady time.
  std::function<std::int64_t()> Clock;
};

// The room service on 127.0.0.1: ENet over UDP (channel 0 room operations, 1 session messages)
// and the same frames over TCP, each prefixed with its length (4 bytes, big-endian). One thread
// serves both.
class RoomServer {
 public:
  explicit RoomServer(ServerOptions options);
  ~RoomServer();

  // Binds (0: a free port for both), then serves on this thread until Stop; `listening` gets the
  // port once bound. False when the port cannot be bound.
  bool Serve(int port, const std::function<void(int)>& listening);
  // Binds and serves on a thread of its own: the port, or -1.
  int StartThread(int port);
  // Ends serving; joins the thread of StartThread. Safe from any thread, and from a signal thread.
  void Stop();

  // Runs `call` on the serving thread between two turns and waits for it (tests read state).
  void Inspect(const std::function<void(const RoomService&)>& call);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace rooms
