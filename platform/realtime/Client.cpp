/*
 * Runs one client connection to a realtime server, over ENet for UDP or asio for TCP. Both
 * transports turn what arrives into events in one queue under a mutex; DispatchIncomingCommands
 * takes that queue, decodes the frames, updates the state and the current room, and calls the
 * listeners on the calling thread. Requests go the other way: each checks the state, encodes a
 * frame and hands it to the transport, and its outcome arrives in a later dispatch. Session data
 * skips the listeners and waits to be collected. The last part runs repeated calls on background
 * threads, each known by a small id.
 */
#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/Wire.h"

namespace realtime {

using wire::Op;
using wire::Reader;
using wire::Writer;

const char* ToString(ClientState state) {
  switch (state) {
    case ClientState::Created: return "Created";
    case ClientState::Connecting: return "Connecting";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::Joining: return "Joining";
    case ClientState::Joined: return "Joined";
    case ClientState::Leaving: return "Leaving";
    case ClientState::Disconnecting: return "Disconnecting";
    case ClientState::Disconnected: return "Disconnected";
  }
  // Reached by a value outside the enum, such as one made by a cast.
  return "?";
}

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::DisconnectByServer: return "DisconnectByServer";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::ConnectFailed: return "ConnectFailed";
    case DisconnectCause::InvalidApplication: return "InvalidApplication";
    case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
    case DisconnectCause::TooManyErrors: return "TooManyErrors";
  }
  return "?";
}

// The pointer leads into the room's own player map, so it is good only until that player or the
// room is removed.
const Player* Room::GetPlayer(std::int32_t actorNumber) const {
  const auto it = Players.find(actorNumber);
  return it == Players.end() ? nullptr : &it->second;
}

const Player* Room::FindPlayerByUserId(const std::string& userId) const {
  for (const auto& [actor, player] : Players) {
    if (player.UserId == userId) return &player;
  }
  return nullptr;
}

namespace {

std::once_flag enetOnce;
// ENet is initialised once per process, whichever client asks first. The result is remembered, so
// after a failure later UDP connects are refused as well.
bool InitializeEnet() {
  static bool ok = false;
  std::call_once(enetOnce, [] { ok = enet_initialize() == 0; });
  return ok;
}

// TCP is a plain byte stream, so each frame is preceded by its length in four bytes, highest byte
// first. ENet keeps packet boundaries and needs no such header.
constexpr std::size_t HeaderBytes = 4;

// Splits at the last colon: "host:5055" gives "host" and 5055. An empty host, a port with a sign
// or other non-digits, and ports outside 1 to 65535 are refused. On false, host may already have
// been written.
bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = address.substr(0, colon);
  const std::string digits = address.substr(colon + 1);
  // At most five digits keeps the number within what stoi can take: 99999 still converts and is
  // then refused by the range check.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::stoi(digits);
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

// Mutex covers the transport half of this struct. The listeners, the room and the session frames
// are used without it, so the calls that touch them belong on one thread.
struct Client::Impl {
  // What the transport took in, for the main thread.
  struct Event {
    enum class Kind { Connected, Frame, Lost } Type = Kind::Frame;
    Bytes Frame;
  };

  std::mutex Mutex;  // the socket, the queue and the counters
  ENetHost* Host = nullptr;
  ENetPeer* Peer = nullptr;
  asio::io_context Io;
  std::unique_ptr<asio::ip::tcp::socket> Socket;
  // One read is in flight at a time, so a single header and a single body buffer are enough.
  std::array<std::uint8_t, HeaderBytes> Header{};
  Bytes Body;
  // The front entry is the one being written. asio reads straight from its bytes, so it must stay
  // there until the write completes; adding at the back does not move it.
  std::deque<Bytes> WriteQueue;
  bool Writing = false;
  std::deque<Event> Events;
  std::uint64_t TcpSent = 0;
  std::uint64_t TcpReceived = 0;
  // Totals of ENet hosts already destroyed. A new host counts from zero, and these keep the
  // client's byte counts growing across reconnects.
  std::uint64_t EnetSentBefore = 0;
  std::uint64_t EnetReceivedBefore = 0;

  std::vector<ClientListener*> Listeners;
  std::optional<Room> CurrentRoom;
  std::int32_t LocalActor = 0;
  std::string Address;
  std::string Region;
  std::string BestRegion;
  std::string Summary;
  std::vector<Bytes> SessionFrames;
  // How many entries of SessionFrames hold uncollected frames; those beyond it are leftover slots.
  std::size_t SessionCount = 0;
  Op Pending = Op::Hello;

  ~Impl() { CloseTransport(); }

  // Under Mutex.
  void CloseTransport() {
    if (Host != nullptr) {
      if (Peer != nullptr) {
        // Sends the disconnect notice at once, since the host is destroyed next and could not
        // deliver a queued one. It raises no disconnect event on this side.
        enet_peer_disconnect_now(Peer, 0);
        Peer = nullptr;
      }
      // The host's counters must be saved before it is destroyed.
      EnetSentBefore += Host->totalSentData;
      EnetReceivedBefore += Host->totalReceivedData;
      enet_host_destroy(Host);
      Host = nullptr;
    }
    if (Socket) {
      asio::error_code ignored;
      Socket->close(ignored);
      // Closing makes the pending operations complete with an error. Polling here runs their
      // handlers while the socket and buffers they refer to still exist. The restart is needed
      // because an io_context that ran out of work stays stopped, and later polls would do
      // nothing.
      Io.poll();
      Io.restart();
      Socket.reset();
    }
    WriteQueue.clear();
    Writing = false;
  }

  // Under Mutex: takes in what arrived without dispatching it.
  void Poll() {
    if (Host != nullptr) {
      ENetEvent event;
      // A timeout of 0 never waits; each pass yields one event until none is left.
      while (Host != nullptr && enet_host_service(Host, &event, 0) > 0) {
        switch (event.type) {
          case ENET_EVENT_TYPE_CONNECT: Events.push_back({Event::Kind::Connected, {}}); break;
          case ENET_EVENT_TYPE_RECEIVE:
            // The bytes are copied because the packet is destroyed right after.
            Events.push_back({Event::Kind::Frame, Bytes(event.packet->data, event.packet->data + event.packet->dataLength)});
            enet_packet_destroy(event.packet);
            break;
          case ENET_EVENT_TYPE_DISCONNECT:
            // ENet has already reset this peer. Clearing the pointer makes Send fail from now on
            // and keeps CloseTransport from disconnecting it again.
            Peer = nullptr;
            Events.push_back({Event::Kind::Lost, {}});
            break;
          case ENET_EVENT_TYPE_NONE: break;
        }
      }
    }
    if (Socket) {
      Io.poll();
      Io.restart();
    }
  }

  // Reads a header, then the body it announces, then starts over from the body's handler. The
  // handlers run only while Io is polled, which the client does with Mutex held, so they touch the
  // queue and counters without locking.
  void ReadHeader() {
    asio::async_read(*Socket, asio::buffer(Header), [this](const asio::error_code& error, std::size_t) {
      if (error) {
        // operation_aborted comes from closing the socket on this side, which is not a lost link.
        if (error != asio::error::operation_aborted) Events.push_back({Event::Kind::Lost, {}});
        return;
      }
      // Bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300.
      const std::uint32_t size = (std::uint32_t{Header[0]} << 24) | (std::uint32_t{Header[1]} << 16) | (std::uint32_t{Header[2]} << 8) | Header[3];
      // Checked before the buffer grows, so a length from the wire cannot ask for more than the
      // limit. No further read is started, and the link counts as lost.
      if (size > Limits::FrameBytes) {
        Events.push_back({Event::Kind::Lost, {}});
        return;
      }
      Body.resize(size);
      asio::async_read(*Socket, asio::buffer(Body), [this](const asio::error_code& bodyError, std::size_t) {
        if (bodyError) {
          if (bodyError != asio::error::operation_aborted) Events.push_back({Event::Kind::Lost, {}});
          return;
        }
        TcpReceived += HeaderBytes + Body.size();
        // Copied, not moved: Body is the buffer of the next read.
        Events.push_back({Event::Kind::Frame, Body});
        ReadHeader();
      });
    });
  }

  // Starts the next write unless one is running; the handler calls back here until the queue is
  // empty. Two writes at once could mix the bytes of their frames.
  void Write() {
    if (Writing || WriteQueue.empty() || !Socket) return;
    Writing = true;
    asio::async_write(*Socket, asio::buffer(WriteQueue.front()), [this](const asio::error_code& error, std::size_t) {
      Writing = false;
      if (error) {
        if (error != asio::error::operation_aborted) Events.push_back({Event::Kind::Lost, {}});
        return;
      }
      // Counts the length header too, as the receiving side does: a 300-byte frame adds 304.
      TcpSent += WriteQueue.front().size();
      WriteQueue.pop_front();
      Write();
    });
  }

  // Under Mutex.
  bool Send(std::span<const std::uint8_t> frame, std::uint8_t channel) {
    // True means the frame was accepted for sending, not that it arrived. The channel matters for
    // ENet only; over TCP everything shares one stream.
    if (Peer != nullptr) {
      ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
      if (enet_peer_send(Peer, channel, packet) != 0) {
        // ENet takes over the packet only when the send succeeds, so a refused one is destroyed
        // here.
        enet_packet_destroy(packet);
        return false;
      }
      return true;
    }
    if (Socket) {
      Bytes bytes(HeaderBytes + frame.size());
      const auto size = static_cast<std::uint32_t>(frame.size());
      bytes[0] = static_cast<std::uint8_t>(size >> 24);
      bytes[1] = static_cast<std::uint8_t>(size >> 16);
      bytes[2] = static_cast<std::uint8_t>(size >> 8);
      bytes[3] = static_cast<std::uint8_t>(size);
      std::copy(frame.begin(), frame.end(), bytes.begin() + HeaderBytes);
      WriteQueue.push_back(std::move(bytes));
      Write();
      return true;
    }
    return false;
  }

  // The caller holds Mutex. For ENet this only sends what is queued; for TCP, polling is what
  // moves writes along, and it may also take in arrived frames, which then wait in Events.
  void Flush() {
    if (Host != nullptr) enet_host_flush(Host);
    if (Socket) {
      Io.poll();
      Io.restart();
    }
  }
};

Client::Client(Protocol protocol) : protocol_(protocol), impl_(std::make_unique<Impl>()) {}

// Closes under the lock; the call in Impl's own destructor then finds nothing open.
Client::~Client() {
  std::lock_guard lock(impl_->Mutex);
  impl_->CloseTransport();
}

// Null and repeated listeners are ignored, so each target is called once per event.
void Client::AddCallbackTarget(ClientListener* listener) {
  if (listener != nullptr && std::find(impl_->Listeners.begin(), impl_->Listeners.end(), listener) == impl_->Listeners.end())
    impl_->Listeners.push_back(listener);
}

void Client::RemoveCallbackTarget(ClientListener* listener) { std::erase(impl_->Listeners, listener); }

// Starts a connection from Created or Disconnected only, and needs a user id and an app id. True
// means the attempt has begun; success or failure reaches the listeners through a later dispatch.
// False leaves the state as it was and calls no listener.
bool Client::ConnectUsingSettings(const AppSettings& settings) {
  const ClientState state = state_;
  if (state != ClientState::Created && state != ClientState::Disconnected) return false;
  if (AuthValues.UserId.empty()) return false;
  // Empty settings keep the values of an earlier connect.
  if (!settings.AppId.empty()) AppId = settings.AppId;
  if (!settings.AppVersion.empty()) AppVersion = settings.AppVersion;
  if (AppId.empty()) return false;
  std::string address = settings.ServerAddress;
  std::string region = settings.FixedRegion;
  // An explicit server address wins. Otherwise the fixed region is looked up, or the first listed
  // one when none is fixed; a region missing from the list refuses the connect.
  if (address.empty()) {
    if (region.empty() && !settings.Regions.empty()) region = settings.Regions.begin()->first;
    const auto it = settings.Regions.find(region);
    if (it == settings.Regions.end()) return false;
    address = it->second;
  }
  std::string host;
  std::uint16_t port = 0;
  if (!SplitAddress(address, host, port)) return false;
  protocol_ = settings.Protocol;
  impl_->Summary.clear();
  // Joins the region codes with semicolons, such as "eu;us".
  for (const auto& [code, where] : settings.Regions) impl_->Summary += (impl_->Summary.empty() ? "" : ";") + code;
  impl_->Region = region;
  impl_->Address = address;
  cause_ = DisconnectCause::None;
  {
    std::lock_guard lock(impl_->Mutex);
    impl_->CloseTransport();
    // Cleared after the close, since handlers run by closing may still queue events. A leftover
    // Lost would otherwise end the new connection.
    impl_->Events.clear();
    if (protocol_ == Protocol::Udp) {
      if (!InitializeEnet()) return false;
      ENetAddress target;
      if (enet_address_set_host(&target, host.c_str()) != 0) return false;
      target.port = port;
      // A client-only host: no bound address, one peer, no bandwidth limits. Of its two channels,
      // 0 carries requests and 1 carries session messages.
      impl_->Host = enet_host_create(nullptr, 1, 2, 0, 0);
      if (impl_->Host == nullptr) return false;
      impl_->Peer = enet_host_connect(impl_->Host, &target, 2, 0);
      if (impl_->Peer == nullptr) {
        impl_->CloseTransport();
        return false;
      }
      // The 0 keeps ENet's default retry limit. A server that stops acknowledging is dropped after
      // 5 seconds at the earliest and 10 at the latest.
      enet_peer_timeout(impl_->Peer, 0, 5000, 10000);
    } else {
      asio::error_code error;
      asio::ip::tcp::resolver resolver(impl_->Io);
      const auto endpoints = resolver.resolve(host, std::to_string(port), error);
      if (error || endpoints.empty()) return false;
      impl_->Socket = std::make_unique<asio::ip::tcp::socket>(impl_->Io);
      // The handler does not run here but in a later poll, so Connected or Lost is first seen by a
      // dispatch.
      asio::async_connect(*impl_->Socket, endpoints, [this](const asio::error_code& connectError, const asio::ip::tcp::endpoint&) {
        if (connectError) {
          if (connectError != asio::error::operation_aborted) impl_->Events.push_back({Impl::Event::Kind::Lost, {}});
          return;
        }
        asio::error_code ignored;
        // Sends small frames at once instead of letting TCP gather them.
        impl_->Socket->set_option(asio::ip::tcp::no_delay(true), ignored);
        impl_->Events.push_back({Impl::Event::Kind::Connected, {}});
        impl_->ReadHeader();
      });
    }
  }
  const ClientState from = state_;
  state_ = ClientState::Connecting;
  // Called after the lock is released, so a listener may call back into the client.
  for (ClientListener* l : std::vector(impl_->Listeners)) l->OnStateChanged(from, ClientState::Connecting);
  return true;
}

// Ends the connection from this side. In Created or Disconnected it does nothing, so listeners
// hear of one end only once.
void Client::Disconnect(DisconnectCause cause) {
  const ClientState from = state_;
  if (from == ClientState::Created || from == ClientState::Disconnected) return;
  {
    std::lock_guard lock(impl_->Mutex);
    // Gives queued frames a last chance to leave before the transport closes. Frames that arrived
    // but were not dispatched are dropped.
    impl_->Flush();
    impl_->CloseTransport();
    impl_->Events.clear();
  }
  cause_ = cause;
  impl_->CurrentRoom.reset();
  // State, cause and room are settled before the first callback, so a listener that asks already
  // sees a disconnected client.
  state_ = ClientState::Disconnected;
  const auto listeners = impl_->Listeners;
  for (ClientListener* l : listeners) l->OnStateChanged(from, ClientState::Disconnected);
  for (ClientListener* l : listeners) l->OnDisconnected(cause);
}

// Dispatching comes first, so what listeners send in their callbacks goes out in the same call.
void Client::Service() {
  DispatchIncomingCommands();
  SendOutgoingCommands();
}

void Client::SendOutgoingCommands() {
  std::lock_guard lock(impl_->Mutex);
  impl_->Flush();
}

void Client::SendAcksOnly() {
  std::lock_guard lock(impl_->Mutex);
  // Taking in what arrived answers it with acknowledgements; nothing of ours is queued meanwhile.
  impl_->Poll();
}

void Client::DispatchIncomingCommands() {
  std::deque<Impl::Event> events;
  {
    std::lock_guard lock(impl_->Mutex);
    impl_->Poll();
    // Takes the whole queue and releases the lock before any listener runs. Listeners may send
    // from a callback, and sending locks the same non-recursive mutex.
    events.swap(impl_->Events);
  }
  // Goes over a copy of the list, so a listener may add or remove targets while it is called. One
  // removed during a round can still be called in it and must live until the round ends.
  auto each = [this](auto&& call) {
    for (ClientListener* l : std::vector(impl_->Listeners)) call(*l);
  };
  auto setState = [&](ClientState to) {
    const ClientState from = state_;
    if (from == to) return;
    state_ = to;
    each([&](ClientListener& l) { l.OnStateChanged(from, to); });
  };
  // The link is gone: transport closed, queued events dropped, room left, listeners told.
  auto disconnected = [&](DisconnectCause cause) {
    {
      std::lock_guard lock(impl_->Mutex);
      impl_->CloseTransport();
      impl_->Events.clear();
    }
    cause_ = cause;
    impl_->CurrentRoom.reset();
    setState(ClientState::Disconnected);
    each([&](ClientListener& l) { l.OnDisconnected(cause); });
  };
  for (Impl::Event& event : events) {
    // A listener may have disconnected while handling an earlier event; the rest of this batch
    // belongs to the closed link.
    if (state_ == ClientState::Disconnected) break;
    if (event.Type == Impl::Event::Kind::Connected) {
      // The transport is up, but the client stays Connecting until the server answers this with
      // Welcome. The 3 matches the three texts that follow.
      Writer w(Op::Hello, 3);
      w.Text(AppId).Text(AppVersion).Text(AuthValues.UserId);
      std::lock_guard lock(impl_->Mutex);
      impl_->Send(w.Bytes(), 0);
      continue;
    }
    if (event.Type == Impl::Event::Kind::Lost) {
      // A link lost before Welcome is a failed connect; later it counts as a timeout.
      disconnected(state_ == ClientState::Connecting ? DisconnectCause::ConnectFailed : DisconnectCause::ServerTimeout);
      break;
    }
    // The server's frames are outside input too: one that does not read is reported and skipped.
    try {
      const Reader r(event.Frame);
      switch (r.Operation()) {
        case Op::Welcome: {
          // The region chosen at connect wins; the server's own is used when only an address was
          // given.
          impl_->BestRegion = impl_->Region.empty() ? r.Text(0) : impl_->Region;
          setState(ClientState::ConnectedToMaster);
          each([&](ClientListener& l) { l.OnConnected(); });
          each([&](ClientListener& l) { l.OnRegionListReceived(impl_->Summary); });
          each([&](ClientListener& l) { l.OnConnectedToMaster(); });
          break;
        }
        case Op::Goodbye: {
          const std::uint64_t code = r.UInt(0);
          // Checked before the cast: a code beyond the last known cause becomes
          // DisconnectByServer.
          const auto cause = code <= static_cast<std::uint64_t>(DisconnectCause::TooManyErrors) ? static_cast<DisconnectCause>(code)
                                                                                                 : DisconnectCause::DisconnectByServer;
          disconnected(cause);
          return;
        }
        case Op::Error: {
          const auto code = static_cast<ErrorCode>(r.Int(0));
          const std::string reason = r.Text(1);
          const auto op = static_cast<Op>(r.UInt(2));
          each([&](ClientListener& l) { l.OnErrorInfo(code, reason); });
          // An error that answers a room entry puts the client back on the master, so it can try
          // again. The range test relies on the entry operations standing together in Op, from
          // CreateRoom to JoinRandomOrCreate. Errors about other operations are reported without a
          // state change.
          if (state_ == ClientState::Joining && op >= Op::CreateRoom && op <= Op::JoinRandomOrCreate) {
            setState(ClientState::ConnectedToMaster);
            if (op == Op::JoinRandom || op == Op::JoinRandomOrCreate) each([&](ClientListener& l) { l.OnJoinRandomFailed(code, reason); });
            else if (op == Op::CreateRoom) each([&](ClientListener& l) { l.OnCreateRoomFailed(code, reason); });
            else each([&](ClientListener& l) { l.OnJoinRoomFailed(code, reason); });
          } else if (state_ == ClientState::Leaving && op == Op::LeaveRoom) {
            setState(ClientState::ConnectedToMaster);
          }
          break;
        }
        case Op::Joined: {
          const bool created = r.Bool(0);
          impl_->LocalActor = static_cast<std::int32_t>(r.Int(1));
          Room room = r.GetRoom(2);
          // Both flags are worked out here from actor numbers: with local actor 2 and master 1,
          // player 2 is local and player 1 is master.
          for (auto& [actor, player] : room.Players) {
            player.IsLocal = actor == impl_->LocalActor;
            player.IsMasterClient = actor == room.MasterClientId;
          }
          impl_->CurrentRoom = std::move(room);
          setState(ClientState::Joined);
          // The room's creator gets OnCreatedRoom first and then OnJoinedRoom, with the room
          // already in place for both.
          if (created) each([&](ClientListener& l) { l.OnCreatedRoom(); });
          each([&](ClientListener& l) { l.OnJoinedRoom(); });
          break;
        }
        case Op::JoinFailed: {
          const auto op = static_cast<Op>(r.UInt(0));
          const auto code = static_cast<ErrorCode>(r.Int(1));
          const std::string message = r.Text(2);
          setState(ClientState::ConnectedToMaster);
          // A join-or-create at random has two ways to fail: NoMatchFound is reported as a failed
          // random join, other codes as a failed creation. JoinRoom and JoinOrCreate end in the
          // last branch.
          if (op == Op::JoinRandom || (op == Op::JoinRandomOrCreate && code == ErrorCode::NoMatchFound))
            each([&](ClientListener& l) { l.OnJoinRandomFailed(code, message); });
          else if (op == Op::CreateRoom || op == Op::JoinRandomOrCreate)
            each([&](ClientListener& l) { l.OnCreateRoomFailed(code, message); });
          else
            each([&](ClientListener& l) { l.OnJoinRoomFailed(code, message); });
          break;
        }
        case Op::Left: {
          impl_->CurrentRoom.reset();
          impl_->LocalActor = 0;
          setState(ClientState::ConnectedToMaster);
          each([&](ClientListener& l) { l.OnLeftRoom(); });
          // The same connection serves master and room, so leaving a room reports the master again
          // without a reconnect.
          each([&](ClientListener& l) { l.OnConnectedToMaster(); });
          break;
        }
        case Op::PlayerEntered: {
          // Room updates that arrive with no current room are ignored, here and in the cases
          // below.
          if (!impl_->CurrentRoom) break;
          Player player = r.GetPlayer(0);
          player.IsMasterClient = player.ActorNumber == impl_->CurrentRoom->MasterClientId;
          const std::int32_t actor = player.ActorNumber;
          impl_->CurrentRoom->Players[actor] = std::move(player);
          // Listeners get a copy because a callback may disconnect, which destroys the room and
          // the players in it.
          const Player copy = impl_->CurrentRoom->Players[actor];
          each([&](ClientListener& l) { l.OnPlayerEnteredRoom(copy); });
          break;
        }
        case Op::PlayerLeft: {
          if (!impl_->CurrentRoom) break;
          const auto actor = static_cast<std::int32_t>(r.Int(0));
          const auto it = impl_->CurrentRoom->Players.find(actor);
          if (it == impl_->CurrentRoom->Players.end()) break;
          const Player gone = it->second;
          impl_->CurrentRoom->Players.erase(it);
          each([&](ClientListener& l) { l.OnPlayerLeftRoom(gone); });
          break;
        }
        case Op::RoomProperties: {
          if (!impl_->CurrentRoom) break;
          const Properties changed = r.Props(0);
          for (const auto& [key, value] : changed) {
            // A nil value removes its key. Listeners receive the changes with the nils still in,
            // so they can tell what was removed.
            if (value.IsNil()) impl_->CurrentRoom->CustomProperties.erase(key); else impl_->CurrentRoom->CustomProperties[key] = value;
          }
          each([&](ClientListener& l) { l.OnRoomPropertiesUpdate(changed); });
          break;
        }
        case Op::PlayerProperties: {
          if (!impl_->CurrentRoom) break;
          const auto actor = static_cast<std::int32_t>(r.Int(0));
          const Properties changed = r.Props(1);
          const auto it = impl_->CurrentRoom->Players.find(actor);
          if (it == impl_->CurrentRoom->Players.end()) break;
          for (const auto& [key, value] : changed) {
            if (value.IsNil()) it->second.CustomProperties.erase(key); else it->second.CustomProperties[key] = value;
          }
          const Player copy = it->second;
          each([&](ClientListener& l) { l.OnPlayerPropertiesUpdate(copy, changed); });
          break;
        }
        case Op::MasterSwitched: {
          if (!impl_->CurrentRoom) break;
          const auto actor = static_cast<std::int32_t>(r.Int(0));
          impl_->CurrentRoom->MasterClientId = actor;
          // Every player is set again, which also clears the flag of the previous master.
          for (auto& [a, player] : impl_->CurrentRoom->Players) player.IsMasterClient = a == actor;
          // A master not in the player list is still recorded, but no listener is called.
          if (const Player* master = impl_->CurrentRoom->GetPlayer(actor)) {
            const Player copy = *master;
            each([&](ClientListener& l) { l.OnMasterClientSwitched(copy); });
          }
          break;
        }
        case Op::RoomFlags: {
          // The flags change without a callback; readers find them in CurrentRoom().
          if (!impl_->CurrentRoom) break;
          impl_->CurrentRoom->IsOpen = r.Bool(0);
          impl_->CurrentRoom->IsVisible = r.Bool(1);
          break;
        }
        case Op::PropertiesRefused: {
          const auto code = static_cast<ErrorCode>(r.Int(0));
          const std::string reason = r.Text(1);
          each([&](ClientListener& l) { l.OnPropertiesRefused(code, reason); });
          break;
        }
        case Op::SessionJoined: {
          const auto slot = static_cast<std::int32_t>(r.Int(0));
          const Bytes config = r.Bin(1);
          each([&](ClientListener& l) { l.OnSessionJoined(slot, config); });
          break;
        }
        case Op::SessionStarted: {
          const auto players = static_cast<std::int32_t>(r.Int(0));
          each([&](ClientListener& l) { l.OnSessionStarted(players); });
          break;
        }
        case Op::SessionRefused: {
          const auto code = static_cast<ErrorCode>(r.Int(0));
          const std::string reason = r.Text(1);
          each([&](ClientListener& l) { l.OnSessionRefused(code, reason); });
          break;
        }
        case Op::SessionData: {
          // Session frames are stored in arrival order for TakeSessionFrames, with no listener
          // called. A slot is added only when the existing ones are in use, and the swap avoids
          // copying the bytes.
          if (impl_->SessionCount == impl_->SessionFrames.size()) impl_->SessionFrames.emplace_back();
          impl_->SessionFrames[impl_->SessionCount++].swap(event.Frame);
          break;
        }
        default: each([&](ClientListener& l) { l.OnErrorInfo(ErrorCode::BadFrame, "unknown frame from the server"); });
      }
    } catch (const wire::WireError& error) {
      each([&](ClientListener& l) { l.OnErrorInfo(ErrorCode::BadFrame, error.what()); });
    }
  }
}

// Connecting does not count, even with the transport up, because the server has not yet welcomed
// the client.
bool Client::IsConnected() const {
  const ClientState s = state_;
  return s == ClientState::ConnectedToMaster || s == ClientState::Joining || s == ClientState::Joined || s == ClientState::Leaving;
}

// Leaves out Joining and Leaving, where a request is waiting for the server's answer.
bool Client::IsConnectedAndReady() const {
  const ClientState s = state_;
  return s == ClientState::ConnectedToMaster || s == ClientState::Joined;
}

ServerKind Client::Server() const {
  if (!IsConnected()) return ServerKind::None;
  // Derived from the state alone: Joining and Leaving still count as the master.
  return state_ == ClientState::Joined ? ServerKind::Game : ServerKind::Master;
}

// The pointer is good until a dispatch or a disconnect replaces or clears the room.
const Room* Client::CurrentRoom() const { return impl_->CurrentRoom ? &*impl_->CurrentRoom : nullptr; }

// Null outside a room, and also when the room's player list lacks the local actor.
const Player* Client::LocalPlayer() const {
  if (!impl_->CurrentRoom) return nullptr;
  return impl_->CurrentRoom->GetPlayer(impl_->LocalActor);
}

std::string Client::CurrentServerAddress() const { return impl_->Address; }
std::string Client::BestRegionCode() const { return impl_->BestRegion; }
std::string Client::SummaryToCache() const { return impl_->Summary; }

namespace {

// Takes Mutex itself, so its callers must not hold it.
bool SendFrame(Client::Impl& impl, const Writer& w, std::uint8_t channel = 0) {
  std::lock_guard lock(impl.Mutex);
  return impl.Send(w.Bytes(), channel);
}

}  // namespace

// Shared by the room entries that write one field. Joining is set only once the frame is accepted,
// so a failed send leaves the client on the master. The state is set directly, with no
// OnStateChanged for this step.
template <class Write>
bool Client::SendRoomEntry(std::uint32_t op, const Write& write) {
  if (state_ != ClientState::ConnectedToMaster) return false;
  Writer w(static_cast<Op>(op), 1);
  write(w);
  if (!SendFrame(*impl_, w)) return false;
  state_ = ClientState::Joining;
  return true;
}

bool Client::OpJoinRoom(const EnterRoomParams& params) {
  return SendRoomEntry(static_cast<std::uint32_t>(Op::JoinRoom), [&](Writer& w) { w.Enter(params); });
}

bool Client::OpCreateRoom(const EnterRoomParams& params) {
  return SendRoomEntry(static_cast<std::uint32_t>(Op::CreateRoom), [&](Writer& w) { w.Enter(params); });
}

bool Client::OpJoinOrCreateRoom(const EnterRoomParams& params) {
  return SendRoomEntry(static_cast<std::uint32_t>(Op::JoinOrCreate), [&](Writer& w) { w.Enter(params); });
}

bool Client::OpJoinRandomRoom(const JoinRandomRoomParams& params) {
  return SendRoomEntry(static_cast<std::uint32_t>(Op::JoinRandom), [&](Writer& w) { w.Random(params); });
}

bool Client::OpJoinRandomOrCreateRoom(const JoinRandomRoomParams& join, const EnterRoomParams& create) {
  if (state_ != ClientState::ConnectedToMaster) return false;
  // Writes two fields, the join and the create parameters, where SendRoomEntry is fixed to one.
  Writer w(Op::JoinRandomOrCreate, 2);
  w.Random(join).Enter(create);
  if (!SendFrame(*impl_, w)) return false;
  state_ = ClientState::Joining;
  return true;
}

// The room stays readable while Leaving; it is cleared when the server's Left arrives.
bool Client::OpLeaveRoom(bool becomeInactive) {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::LeaveRoom, 1);
  w.Bool(becomeInactive);
  if (!SendFrame(*impl_, w)) return false;
  state_ = ClientState::Leaving;
  return true;
}

// Only sends the request. The local room changes when a RoomProperties frame comes back, and a
// refusal reaches the listeners through OnPropertiesRefused.
bool Client::SetRoomProperties(const Properties& set, const Properties& expected) {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::SetRoomProperties, 2);
  w.Props(set).Props(expected);
  return SendFrame(*impl_, w);
}

bool Client::SetPlayerProperties(std::int32_t actorNumber, const Properties& set, const Properties& expected) {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::SetPlayerProperties, 3);
  w.Int(actorNumber).Props(set).Props(expected);
  return SendFrame(*impl_, w);
}

bool Client::SetLocalPlayerProperties(const Properties& set) {
  if (state_ != ClientState::Joined) return false;
  return SetPlayerProperties(impl_->LocalActor, set);
}

bool Client::SetRoomIsOpen(bool open) {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::SetRoomFlags, 2);
  // The first field picks the flag: 0 for open here, 1 for visible in the method below.
  w.Int(0).Bool(open);
  return SendFrame(*impl_, w);
}

bool Client::SetRoomIsVisible(bool visible) {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::SetRoomFlags, 2);
  w.Int(1).Bool(visible);
  return SendFrame(*impl_, w);
}

bool Client::JoinSession() {
  if (state_ != ClientState::Joined) return false;
  Writer w(Op::SessionJoin, 0);
  return SendFrame(*impl_, w);
}

// The frame goes out as it is, with no operation header added. On its own ENet channel it does not
// wait for a lost request packet to be sent again.
bool Client::SendSessionMessage(std::span<const std::uint8_t> frame) {
  if (state_ != ClientState::Joined) return false;
  std::lock_guard lock(impl_->Mutex);
  return impl_->Send(frame, 1);
}

// Swaps the waiting frames into the front of the caller's list. With 3 waiting and a list of 5,
// the first 3 are replaced, the last 2 keep old contents and 3 is returned, so the caller must go
// by the count and not by the list's size.
std::size_t Client::TakeSessionFrames(std::vector<Bytes>& frames) {
  const std::size_t count = impl_->SessionCount;
  if (frames.size() < count) frames.resize(count);
  for (std::size_t i = 0; i < count; ++i) frames[i].swap(impl_->SessionFrames[i]);
  impl_->SessionCount = 0;
  return count;
}

std::uint64_t Client::BytesSent() const {
  std::lock_guard lock(impl_->Mutex);
  // Adds closed ENet hosts, the open one and TCP, so the total covers the client's whole life.
  return impl_->EnetSentBefore + (impl_->Host != nullptr ? impl_->Host->totalSentData : 0) + impl_->TcpSent;
}

std::uint64_t Client::BytesReceived() const {
  std::lock_guard lock(impl_->Mutex);
  return impl_->EnetReceivedBefore + (impl_->Host != nullptr ? impl_->Host->totalReceivedData : 0) + impl_->TcpReceived;
}

// Answers -1 when no transport is open.
int Client::SocketHandle() const {
  std::lock_guard lock(impl_->Mutex);
  if (impl_->Host != nullptr) return static_cast<int>(impl_->Host->socket);
  if (impl_->Socket) return static_cast<int>(impl_->Socket->native_handle());
  return -1;
}

// Background calls.
namespace {

// Shared by the list of calls and the thread itself, so it lives until both let go. Stop is
// guarded by Mutex; Running is atomic because IsRunning reads it without that lock.
struct BackgroundCall {
  std::thread Thread;
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Stop = false;
  std::atomic<bool> Running{true};
};

// Guards the list of calls and nextCallId.
std::mutex callsMutex;
std::map<std::uint8_t, std::shared_ptr<BackgroundCall>>& Calls() {
  static std::map<std::uint8_t, std::shared_ptr<BackgroundCall>> calls;
  return calls;
}
std::uint8_t nextCallId = 0;

// Taking the entry out of the list means just one caller gets to join its thread. The join then
// happens without callsMutex, so other ids stay usable meanwhile.
std::shared_ptr<BackgroundCall> TakeCall(std::uint8_t id) {
  std::lock_guard lock(callsMutex);
  const auto it = Calls().find(id);
  if (it == Calls().end()) return nullptr;
  auto call = it->second;
  Calls().erase(it);
  return call;
}

}  // namespace

// Returns an id from 1 to 255, or 0 when all are taken. An id stays taken after its call has
// ended, until it is stopped or joined.
std::uint8_t SupportLogic::StartBackgroundCalls(std::function<bool()> call, std::int32_t intervalMs, const std::string&) {
  auto entry = std::make_shared<BackgroundCall>();
  std::uint8_t id = 0;
  {
    std::lock_guard lock(callsMutex);
    // The counter is one byte and wraps: after 255 comes 0, which is skipped, and then 1. 256
    // tries visit every value once.
    for (int tries = 0; tries < 256; ++tries) {
      ++nextCallId;
      if (nextCallId != 0 && !Calls().contains(nextCallId)) break;
    }
    // The loop also ends without a free id, so the last candidate is checked again.
    if (nextCallId == 0 || Calls().contains(nextCallId)) return 0;
    id = nextCallId;
    Calls()[id] = entry;
  }
  // At least 1 ms, so a zero or negative interval does not make the thread spin.
  const auto interval = std::chrono::milliseconds(std::max(1, intervalMs));
  entry->Thread = std::thread([entry, call = std::move(call), interval] {
    for (;;) {
      {
        std::unique_lock lock(entry->Mutex);
        // Waits first, so the first call comes one interval after the start. A stop wakes the wait
        // at once.
        if (entry->Wake.wait_for(lock, interval, [&] { return entry->Stop; })) break;
      }
      // Runs without the lock, so a stop can be requested meanwhile. Returning false ends the
      // thread.
      if (!call()) break;
    }
    entry->Running = false;
  });
  return id;
}

bool SupportLogic::StopBackgroundCalls(std::uint8_t id) {
  const auto call = TakeCall(id);
  if (call == nullptr) return false;
  {
    std::lock_guard lock(call->Mutex);
    // Set under the lock, so the thread cannot miss the wake-up between checking Stop and going to
    // sleep.
    call->Stop = true;
  }
  call->Wake.notify_all();
  // Waits for a call in progress to finish. A call must therefore not stop its own id, as a thread
  // cannot join itself; it returns false instead.
  if (call->Thread.joinable()) call->Thread.join();
  return true;
}

// Does not ask the thread to stop but waits until its call returns false. The id is gone from the
// list at once, so StopBackgroundCalls can no longer end it.
void SupportLogic::JoinBackgroundCalls(std::uint8_t id) {
  const auto call = TakeCall(id);
  if (call != nullptr && call->Thread.joinable()) call->Thread.join();
}

bool SupportLogic::IsRunning(std::uint8_t id) {
  std::lock_guard lock(callsMutex);
  const auto it = Calls().find(id);
  // False for an unknown id as well as for a call that has ended.
  return it != Calls().end() && it->second->Running;
}

}  // namespace realtime
