/*
 * Carries RoomService over TCP and, when Options.Udp is set, over ENet on the same loopback port
 * number. One thread runs Loop, which takes turns at inspections, the service's tick and network
 * events; incoming frames go to Service.Frame, and the service answers through its sink, back into
 * Send and Close. Both transports draw ids from one counter, and Tcp and Peers tell which of them
 * an id belongs to. While the loop runs, other threads reach it through the atomics and the
 * mutex-guarded inspection queue.
 */
#include "services/rooms/RoomServer.h"

#include <enet/enet.h>

#include <array>
#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <unordered_map>

namespace rooms {
namespace {

std::once_flag enetOnce;
// A failed initialization throws out of call_once, which leaves the flag unset, so a later Bind
// tries again.
void InitializeEnet() {
  std::call_once(enetOnce, [] {
    if (enet_initialize() != 0) throw std::runtime_error("ENet does not initialize");
  });
}

// The length prefix of a TCP frame, big-endian and not counting itself: a 258-byte frame goes out
// as 0, 0, 1, 2 and then its bytes. ENet keeps packet boundaries and needs none.
constexpr std::size_t HeaderBytes = 4;

}  // namespace

struct RoomServer::Impl {
  // Held by the Tcp map and by each pending handler, so its buffers outlive the asynchronous
  // operation using them even after Lost has erased the map entry.
  struct TcpConnection {
    explicit TcpConnection(asio::ip::tcp::socket s) : Socket(std::move(s)) {}
    asio::ip::tcp::socket Socket;
    std::array<std::uint8_t, HeaderBytes> Header{};
    std::vector<std::uint8_t> Body;
    std::deque<std::vector<std::uint8_t>> Queue;
    std::size_t Queued = 0;
    bool Writing = false;
    // Closing takes no new frames and lets the queue run out; Gone means Lost has run.
    bool Closing = false;
    bool Gone = false;
  };

  explicit Impl(ServerOptions o)
      : Options(std::move(o)),
        Service(Options.Rooms, RoomService::Sink{[this](RoomService::ConnectionId id, std::uint8_t channel, std::span<const std::uint8_t> frame) {
                                                    Send(id, channel, frame);
                                                  },
                                                  [this](RoomService::ConnectionId id) { Close(id); }}),
        Acceptor(Io) {}

  ~Impl() {
    if (Host != nullptr) enet_host_destroy(Host);
  }

  std::int64_t Now() const {
    if (Options.Clock) return Options.Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  // TCP picks the port and ENet has to get the same number. With port 0, if TCP gets 50000 and UDP
  // 50000 is taken, the acceptor is closed and another free port tried, up to 16 attempts in all.
  // A requested port gets one attempt. Returns -1 on failure.
  int Bind(int port) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      asio::error_code error;
      Acceptor = asio::ip::tcp::acceptor(Io);
      const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
      Acceptor.open(endpoint.protocol(), error);
      if (!error) Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
      if (!error) Acceptor.bind(endpoint, error);
      if (!error) Acceptor.listen(1024, error);
      if (error) return -1;
      const int bound = Acceptor.local_endpoint().port();
      if (!Options.Udp) return bound;
      InitializeEnet();
      ENetAddress address;
      enet_address_set_host_ip(&address, "127.0.0.1");
      address.port = static_cast<enet_uint16>(bound);
      // Every service call walks every peer slot: no more slots than connections taken.
      const std::size_t peers = std::min<std::size_t>(Options.Rooms.MaxConnections, ENET_PROTOCOL_MAXIMUM_PEER_ID);
      Host = enet_host_create(&address, peers, 2, 0, 0);
      if (Host != nullptr) return bound;
      Acceptor.close();
      // The UDP half of a free TCP port was taken: another free port, unless one was asked for.
      if (port != 0) return -1;
    }
    return -1;
  }

  void Accept() {
    Acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
      if (Stopping) return;
      if (!error) {
        socket.set_option(asio::ip::tcp::no_delay(true));
        const RoomService::ConnectionId id = ++NextId;
        auto connection = std::make_shared<TcpConnection>(std::move(socket));
        // A refused connection gets no map entry and no read, so no Disconnected follows for it.
        if (Service.Connected(id, Now())) {
          Tcp[id] = connection;
          ReadHeader(id, connection);
        } else {
          connection->Socket.close();
        }
      }
      Accept();
    });
  }

  // Reads one frame, hands it over and starts again. The next read waits for Frame to return, so a
  // connection's frames arrive in order and Body can be reused.
  void ReadHeader(RoomService::ConnectionId id, const std::shared_ptr<TcpConnection>& c) {
    asio::async_read(c->Socket, asio::buffer(c->Header), [this, id, c](const asio::error_code& error, std::size_t) {
      if (error) return Lost(id, c);
      const std::uint32_t size = (std::uint32_t{c->Header[0]} << 24) | (std::uint32_t{c->Header[1]} << 16) | (std::uint32_t{c->Header[2]} << 8) | c->Header[3];
      // Checked before Body is sized, since four bytes can name nearly 4 GiB.
      if (size > realtime::Limits::FrameBytes) {
        // A length that no frame may have: nothing after it can be framed.
        return Lost(id, c);
      }
      c->Body.resize(size);
      asio::async_read(c->Socket, asio::buffer(c->Body), [this, id, c](const asio::error_code& bodyError, std::size_t) {
        if (bodyError) return Lost(id, c);
        Service.Frame(id, c->Body, Now());
        if (!c->Gone) ReadHeader(id, c);
      });
    });
  }

  // Closing the socket makes pending reads and writes fail into Lost again; Gone lets the first
  // call through alone, so the service hears of one disconnection. The map entry goes before
  // Disconnected, so a frame sent from there finds no connection.
  void Lost(RoomService::ConnectionId id, const std::shared_ptr<TcpConnection>& c) {
    if (c->Gone) return;
    c->Gone = true;
    asio::error_code ignored;
    c->Socket.close(ignored);
    Tcp.erase(id);
    Service.Disconnected(id, Now());
  }

  void Send(RoomService::ConnectionId id, std::uint8_t channel, std::span<const std::uint8_t> frame) {
    if (const auto peer = Peers.find(id); peer != Peers.end()) {
      ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
      // ENet owns the packet once it accepts it; after a refusal it is still the caller's to free.
      if (enet_peer_send(peer->second, channel, packet) != 0) enet_packet_destroy(packet);
      return;
    }
    const auto it = Tcp.find(id);
    if (it == Tcp.end()) return;
    const auto c = it->second;
    if (c->Closing) return;
    if (c->Queued + frame.size() > Options.MaxQueuedBytes) {
      // A client that does not read what it is sent. Posted: the service is in the middle of a
      // call (a broadcast over the room) that the loss would change under it.
      c->Closing = true;
      asio::post(Io, [this, id, c] { Lost(id, c); });
      return;
    }
    // A copy, because the span's storage is the caller's and the write finishes later.
    std::vector<std::uint8_t> bytes(HeaderBytes + frame.size());
    const auto size = static_cast<std::uint32_t>(frame.size());
    bytes[0] = static_cast<std::uint8_t>(size >> 24);
    bytes[1] = static_cast<std::uint8_t>(size >> 16);
    bytes[2] = static_cast<std::uint8_t>(size >> 8);
    bytes[3] = static_cast<std::uint8_t>(size);
    std::copy(frame.begin(), frame.end(), bytes.begin() + HeaderBytes);
    c->Queued += bytes.size();
    c->Queue.push_back(std::move(bytes));
    Write(id, c);
  }

  // Keeps one async_write in flight per socket, as overlapping ones could mix their bytes. The
  // handler starts the next.
  void Write(RoomService::ConnectionId id, const std::shared_ptr<TcpConnection>& c) {
    if (c->Writing || c->Queue.empty() || c->Gone) return;
    c->Writing = true;
    asio::async_write(c->Socket, asio::buffer(c->Queue.front()), [this, id, c](const asio::error_code& error, std::size_t) {
      c->Writing = false;
      if (error) return Lost(id, c);
      // asio was reading the front buffer until now, so it is popped here and not sooner;
      // push_back on a deque leaves it in place meanwhile.
      c->Queued -= c->Queue.front().size();
      c->Queue.pop_front();
      if (c->Queue.empty() && c->Closing) return Lost(id, c);
      Write(id, c);
    });
  }

  // Lets queued frames out first: ENet by its delayed disconnect, TCP through Write's handler,
  // which calls Lost once the queue is empty. An idle connection has no such handler coming, so
  // Lost is posted.
  void Close(RoomService::ConnectionId id) {
    if (const auto peer = Peers.find(id); peer != Peers.end()) {
      enet_peer_disconnect_later(peer->second, 0);
      return;
    }
    const auto it = Tcp.find(id);
    if (it == Tcp.end()) return;
    const auto c = it->second;
    c->Closing = true;
    if (c->Queue.empty() && !c->Writing) {
      // Posted: the service is inside a call for this connection.
      asio::post(Io, [this, id, c] { Lost(id, c); });
    }
  }

  void Enet(int timeoutMs) {
    ENetEvent event;
    int result = enet_host_service(Host, &event, static_cast<enet_uint32>(timeoutMs));
    while (result > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          const RoomService::ConnectionId id = ++NextId;
          if (!Service.Connected(id, Now())) {
            enet_peer_disconnect_now(event.peer, 0);
            break;
          }
          // Ids start at 1, so null data marks a peer the service has not taken.
          event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
          // A peer silent for 10 s is gone.
          enet_peer_timeout(event.peer, 0, 5000, 10000);
          Peers[id] = event.peer;
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          const auto id = static_cast<RoomService::ConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
          if (id != 0) Service.Frame(id, std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength), Now());
          // Frame reads the packet's own memory, so it is freed afterwards.
          enet_packet_destroy(event.packet);
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const auto id = static_cast<RoomService::ConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
          // ENet reuses peer slots; a leftover id would pass to the next peer.
          event.peer->data = nullptr;
          if (id != 0) {
            Peers.erase(id);
            Service.Disconnected(id, Now());
          }
          break;
        }
        case ENET_EVENT_TYPE_NONE: break;
      }
      result = enet_host_service(Host, &event, 0);
    }
  }

  void Loop() {
    Accept();
    while (!Stopping) {
      RunInspections();
      Service.Tick(Now());
      if (Host != nullptr) {
        Io.poll();
        // poll leaves the context stopped when it runs out of work, and a stopped one runs no
        // handlers until restart.
        Io.restart();
        // What the events queued goes out at the start of the next service call, right after.
        Enet(1);
      } else {
        Io.run_for(std::chrono::milliseconds(1));
        Io.restart();
      }
    }
    asio::error_code ignored;
    Acceptor.close(ignored);
    // Connections still open are cut here without a Disconnected to the service.
    for (auto& [id, c] : Tcp) c->Socket.close(ignored);
    Tcp.clear();
    for (auto& [id, peer] : Peers) enet_peer_disconnect_now(peer, 0);
    Peers.clear();
    if (Host != nullptr) enet_host_flush(Host);
  }

  // Runs on the loop's thread between service calls. InspectMutex is held throughout: a call must
  // not use Inspect itself, and a slow one holds up the loop.
  void RunInspections() {
    std::unique_lock lock(InspectMutex);
    while (!Inspections.empty()) {
      auto call = std::move(Inspections.front());
      Inspections.pop_front();
      call(Service);
    }
    InspectDone.notify_all();
  }

  ServerOptions Options;
  RoomService Service;
  asio::io_context Io;
  asio::ip::tcp::acceptor Acceptor;
  ENetHost* Host = nullptr;
  std::unordered_map<RoomService::ConnectionId, ENetPeer*> Peers;
  std::unordered_map<RoomService::ConnectionId, std::shared_ptr<TcpConnection>> Tcp;
  RoomService::ConnectionId NextId = 0;
  std::atomic<bool> Stopping{false};
  std::atomic<bool> Serving{false};
  std::mutex InspectMutex;
  std::condition_variable InspectDone;
  std::deque<std::function<void(const RoomService&)>> Inspections;
};

RoomServer::RoomServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RoomServer::~RoomServer() { Stop(); }

// The socket already listens when the callback runs, so clients may connect from there and wait in
// the backlog until Loop accepts them.
bool RoomServer::Serve(int port, const std::function<void(int)>& listening) {
  const int bound = impl_->Bind(port);
  if (bound < 0) return false;
  impl_->Serving = true;
  if (listening) listening(bound);
  impl_->Loop();
  impl_->Serving = false;
  return true;
}

// Binds on the caller's thread so that the port or the failure can be returned. Serving is set
// before the thread starts, so an Inspect right after this goes through the queue.
int RoomServer::StartThread(int port) {
  const int bound = impl_->Bind(port);
  if (bound < 0) return -1;
  impl_->Serving = true;
  thread_ = std::thread([this] {
    impl_->Loop();
    impl_->Serving = false;
  });
  return bound;
}

// Loop sees the flag at its next pass. A thread cannot join itself, hence the id check; under
// Serve there is no thread to join, and Serve returns by itself.
void RoomServer::Stop() {
  impl_->Stopping = true;
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// Without a loop the caller reads the service directly; otherwise the call is queued for the
// loop's thread, which is the one changing the service.
void RoomServer::Inspect(const std::function<void(const RoomService&)>& call) {
  if (!impl_->Serving) {
    call(impl_->Service);
    return;
  }
  std::unique_lock lock(impl_->InspectMutex);
  // Written and read under InspectMutex, which the wait releases so that the loop can take it.
  bool done = false;
  impl_->Inspections.push_back([&](const RoomService& service) {
    call(service);
    done = true;
  });
  impl_->InspectDone.wait(lock, [&] { return done || impl_->Stopping.load(); });
}

}  // namespace rooms
