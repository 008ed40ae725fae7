/*
 * Keeps the rooms, their members and their lockstep sessions in memory, and answers each client
 * frame with frames handed to a sink. A connection is registered first, must pass the hello
 * exchange, and only then reaches the room operations; session messages take a shorter path that
 * checks, stamps and relays them. The transport drives everything by calling in with the current
 * time, so delayed frames and timeouts move only when Tick runs. State changes are made before
 * they are broadcast, and every way out of a room goes through the same leaving code, which also
 * keeps a running session supplied with inputs.
 */
#include "services/rooms/RoomService.h"

#include <algorithm>
#include <cstdio>

namespace rooms {

using realtime::DisconnectCause;
using realtime::ErrorCode;
using realtime::Properties;
using realtime::Value;
using realtime::wire::Op;
using realtime::wire::Reader;
using realtime::wire::WireError;
using realtime::wire::Writer;

namespace {

// Searching backwards from position 0 can match only at the very start, so "NON_MASTER_x" does not
// count as starting with "MASTER_".
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Keys the start writes; only a compare-and-set may write them, and they are frozen once
// "MatchReady" is set.
bool IsStartKey(const std::string& key) { return key == "MatchStarted" || key == "MatchReady" || key == "MatchConfig"; }

// A missing value or one that is not a bool counts as false, so such a player gets a slot like any
// other.
bool IsSpectator(const Properties& player) {
  const Value* value = realtime::Find(player, "IsSpectator");
  return value != nullptr && value->IsBool() && value->AsBool();
}

// Whether each expected key holds its value (nil: absent).
bool Holds(const Properties& actual, const Properties& expected) {
  for (const auto& [key, value] : expected) {
    const Value* now = realtime::Find(actual, key);
    // A nil expectation fails as soon as the key is present; any other fails when the key is
    // absent or differs. Expecting {"A": nil, "B": 2} holds for {"B": 2}, but not for {"A": 1,
    // "B": 2}. An empty expectation always holds.
    if (value.IsNil() ? now != nullptr : (now == nullptr || !(*now == value))) return false;
  }
  return true;
}

}  // namespace

struct RoomService::Connection {
  ConnectionId Id = 0;
  bool Hello = false;
  // Set once the connection is being closed. Frame ignores its input from then on, but the entry
  // stays in connections_ until Disconnected erases it, so references to it outlive a Drop.
  bool Closing = false;
  std::string UserId;
  std::int64_t ConnectedAt = 0;
  // Refusals since the last accepted request. Accepted sets it back to 0, so only an unbroken run
  // reaches ErrorsBeforeDrop: with a limit of 3, two refusals, one success and two more refusals
  // keep the connection.
  std::int32_t ErrorsInRow = 0;
  std::string RoomName;  // empty: outside a room
  std::int32_t Actor = 0;
  // Session: -2 not joined, -1 watching, else the slot.
  std::int32_t Slot = -2;
};

// One room with its members and its relay session. Members are keyed by actor number and exist
// while the player is in the room; slots are keyed by position and outlive their player, because
// the other peers still need an input for each slot.
struct RoomService::RoomState {
  struct Member {
    std::string UserId;
    // The connection that currently speaks for this actor. Leave compares it with the leaving
    // connection, so a connection that has been replaced cannot remove its successor's member.
    ConnectionId Connection = 0;
    Properties Props;
  };
  struct SlotState {
    std::string UserId;
    ConnectionId Connection = 0;
    bool Joined = false;
    bool Gone = false;
    // Starts at 0 and rises by exactly one per input, so the first input a slot may send is tick
    // 1.
    std::int32_t LastTick = 0;  // last input tick relayed
    std::int32_t Filled = 0;    // last tick given an empty input after the slot went
  };
  std::string Name;
  // Creation number from roomOrder_; random matching sorts by it to put the oldest room first.
  std::uint64_t Order = 0;
  bool Open = true;
  bool Visible = true;
  std::uint8_t MaxPlayers = 0;
  // Actor number of the master, 0 before the first member enters.
  std::int32_t Master = 0;
  // Stored and reported through View only; Leave erases a room with its last member, whatever this
  // holds.
  std::int32_t EmptyTtl = 0;
  std::int32_t PlayerTtl = 0;
  Properties Props;
  std::vector<std::string> LobbyKeys;
  realtime::TypedLobby Lobby;
  std::vector<std::string> Plugins;
  std::map<std::int32_t, Member> Members;
  // Numbers are handed out once and not reused, so a user who left and comes back gets a new one.
  // Starting at 1 leaves 0 free to mean "no actor" in FindActor and Master.
  std::int32_t NextActor = 1;
  // Relay.
  bool Relay = false;
  std::vector<SlotState> Slots;  // made at the first session join
  std::vector<ConnectionId> Watchers;
  bool SessionStarted = false;
  // Time of the first successful session join, or -1 before it. Tick starts the session
  // SessionStartWaitMs after this, even if some slots have not joined.
  std::int64_t FirstSessionJoin = -1;

  // Only keys that are both listed and present appear, so a lobby filter cannot match on a
  // property the room did not list.
  [[nodiscard]] Properties LobbyProps() const {
    Properties listed;
    for (const auto& key : LobbyKeys) {
      if (const Value* v = realtime::Find(Props, key)) listed[key] = *v;
    }
    return listed;
  }
  [[nodiscard]] std::int32_t FindActor(const std::string& userId) const {
    for (const auto& [actor, member] : Members) {
      if (member.UserId == userId) return actor;
    }
    return 0;
  }
  // A MaxPlayers of 0 means no limit.
  [[nodiscard]] bool Full() const { return MaxPlayers != 0 && Members.size() >= MaxPlayers; }
};

void RoomService::Accepted(Connection& connection) { connection.ErrorsInRow = 0; }

// The seed is read from the member options_, since the parameter has been moved from by then.
RoomService::RoomService(RoomOptions options, Sink sink) : options_(std::move(options)), sink_(std::move(sink)), random_(options_.Seed) {}
// Defined here because Connection and RoomState are complete types only in this file, and
// destroying the owning pointers needs them complete.
RoomService::~RoomService() = default;

bool RoomService::Connected(ConnectionId id, std::int64_t nowMs) {
  now_ = nowMs;
  if (connections_.size() >= options_.MaxConnections) return false;
  auto connection = std::make_unique<Connection>();
  connection->Id = id;
  connection->ConnectedAt = nowMs;
  // Pulls the next deadline forward so that Tick looks at this connection when its time to say
  // hello runs out; without it Tick could return early and miss it.
  nextDeadline_ = std::min(nextDeadline_, nowMs + options_.HelloWaitMs);
  connections_[id] = std::move(connection);
  return true;
}

void RoomService::Disconnected(ConnectionId id, std::int64_t nowMs) {
  now_ = nowMs;
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Leave(*it->second, true);
  connections_.erase(it);
}

void RoomService::Drop(Connection& c, DisconnectCause cause) {
  if (c.Closing) return;
  // Set before Leave, which then skips the Left reply: the client gets Goodbye as the reason
  // instead. It also makes a second Drop do nothing.
  c.Closing = true;
  Writer w(Op::Goodbye, 1);
  w.UInt(static_cast<std::uint8_t>(cause));
  Send(c.Id, w.Bytes());
  Leave(c, true);
  sink_.Close(c.Id);
}

void RoomService::Refuse(Connection& c, Op op, ErrorCode code, const std::string& reason) {
  ++stats_.Refused;
  Writer w(Op::Error, 3);
  w.Int(static_cast<std::int32_t>(code)).Text(reason.substr(0, 256)).UInt(static_cast<std::uint32_t>(op));
  Send(c.Id, w.Bytes());
  // The error frame goes out before the count is checked, so the client learns the reason for the
  // last refusal as well as the Goodbye that follows it.
  if (++c.ErrorsInRow >= options_.ErrorsBeforeDrop) {
    ++stats_.Dropped;
    Drop(c, DisconnectCause::TooManyErrors);
  }
}

void RoomService::Frame(ConnectionId id, std::span<const std::uint8_t> frame, std::int64_t nowMs) {
  now_ = nowMs;
  const auto it = connections_.find(id);
  if (it == connections_.end() || it->second->Closing) return;
  Connection& c = *it->second;
  ++stats_.FramesIn;
  // Session messages are the hot path: read apart.
  // [version, operation, ...]: a short array's header, then the two small integers.
  if (frame.size() >= 3 && frame[1] == realtime::wire::Version && frame[2] == static_cast<std::uint8_t>(Op::SessionData) && c.Hello) {
    // Taken only after hello. Before that, a session frame falls through to the general path and
    // is refused there like any other early operation.
    SessionData(c, frame, nowMs);
    return;
  }
  // Declared outside the try so that the handlers can name the operation in the error frame. It
  // stays Hello if the operation itself cannot be read.
  Op op = Op::Hello;
  try {
    const Reader reader(frame);
    op = reader.Operation();
    if (!c.Hello) {
      if (op != Op::Hello) {
        Refuse(c, op, ErrorCode::NotAllowed, "say hello first");
        return;
      }
      const std::string app = reader.Text(0, realtime::Limits::KeyBytes);
      const std::string version = reader.Text(1, realtime::Limits::KeyBytes);
      const std::string user = reader.Text(2, realtime::Limits::KeyBytes);
      // Both must match exactly. A mismatch, like an empty user id below, ends the connection at
      // once instead of counting as one more refusal.
      if (app != options_.AppId || version != options_.AppVersion) {
        Drop(c, DisconnectCause::InvalidApplication);
        return;
      }
      if (user.empty()) {
        Drop(c, DisconnectCause::InvalidAuthentication);
        return;
      }
      c.Hello = true;
      c.UserId = user;
      Accepted(c);
      Writer w(Op::Welcome, 2);
      w.Text(options_.RegionCode).Text(options_.RegionCode);
      Send(c.Id, w.Bytes());
      return;
    }
    Room(c, reader, nowMs);
  } catch (const WireError& error) {
    Refuse(c, op, error.Code, error.what());
  } catch (const FilterError& error) {
    Refuse(c, op, ErrorCode::BadFilter, error.what());
  }
}

// Dispatches one decoded request. Fields are read before anything is changed, so a malformed one
// throws out to Frame, which refuses it with the room untouched.
void RoomService::Room(Connection& c, const Reader& r, std::int64_t now) {
  const Op op = r.Operation();
  switch (op) {
    case Op::CreateRoom: Enter(c, op, r.Enter(0), true, false, now); return;
    case Op::JoinRoom: Enter(c, op, r.Enter(0), false, true, now); return;
    case Op::JoinOrCreate: Enter(c, op, r.Enter(0), true, true, now); return;
    case Op::JoinRandom: JoinRandom(c, op, r.Random(0), nullptr, now); return;
    case Op::JoinRandomOrCreate: {
      const auto create = r.Enter(1);
      JoinRandom(c, op, r.Random(0), &create, now);
      return;
    }
    case Op::LeaveRoom:
      if (c.RoomName.empty()) return Refuse(c, op, ErrorCode::NotInRoom, "not in a room");
      Leave(c, true);
      Accepted(c);
      return;
    case Op::SetRoomProperties: SetRoomProperties(c, r.Props(0), r.Props(1)); return;
    case Op::SetPlayerProperties: {
      const std::int64_t actor = r.Int(0);
      if (actor < 0 || actor > INT32_MAX) return Refuse(c, op, ErrorCode::BadFrame, "actor out of range");
      SetPlayerProperties(c, static_cast<std::int32_t>(actor), r.Props(1), r.Props(2));
      return;
    }
    case Op::SetRoomFlags: {
      const auto it = rooms_.find(c.RoomName);
      if (c.RoomName.empty() || it == rooms_.end()) return Refuse(c, op, ErrorCode::NotInRoom, "not in a room");
      const std::int64_t which = r.Int(0);
      const bool value = r.Bool(1);
      if (which != 0 && which != 1) return Refuse(c, op, ErrorCode::BadFrame, "no such flag");
      // Any member may change the flags, not only the master. The reply carries both, so clients
      // can replace their state without knowing which one moved.
      RoomState& room = *it->second;
      (which == 0 ? room.Open : room.Visible) = value;
      Accepted(c);
      Writer w(Op::RoomFlags, 2);
      w.Bool(room.Open).Bool(room.Visible);
      Broadcast(room, w.Bytes());
      return;
    }
    case Op::SessionJoin: SessionJoin(c, now); return;
    default: Refuse(c, op, ErrorCode::BadFrame, "unknown operation " + std::to_string(static_cast<std::uint32_t>(op)));
  }
}

std::string RoomService::NewRoomName() {
  char name[40];
  // Pads the random number to 16 hex digits: 255 gives "room-00000000000000ff". The 21 characters
  // and the terminator fit the buffer.
  std::snprintf(name, sizeof name, "room-%016llx", static_cast<unsigned long long>(random_()));
  return name;
}

// Creates, joins or does either, as the two flags say. A malformed or forbidden request goes
// through Refuse and counts towards the drop limit; a valid one that the rooms cannot satisfy gets
// JoinFailed and counts as accepted, since trying a full or missing room is normal use.
void RoomService::Enter(Connection& c, Op op, const realtime::EnterRoomParams& p, bool create, bool join, std::int64_t) {
  if (!c.RoomName.empty()) return Refuse(c, op, ErrorCode::NotAllowed, "already in a room");
  auto failed = [&](ErrorCode code, const std::string& message) {
    Accepted(c);
    Writer w(Op::JoinFailed, 3);
    w.UInt(static_cast<std::uint32_t>(op)).Int(static_cast<std::int32_t>(code)).Text(message);
    Send(c.Id, w.Bytes());
  };
  // A name is made up only for a pure create. Join and join-or-create need one from the client, as
  // other players could not ask for the same room otherwise.
  const std::string name = p.RoomName.empty() && create && !join ? NewRoomName() : p.RoomName;
  if (name.empty()) return Refuse(c, op, ErrorCode::BadFrame, "a room name is needed");
  const auto it = rooms_.find(name);
  if (it != rooms_.end()) {
    if (!join) return failed(ErrorCode::GameIdAlreadyExists, "room " + name + " exists");
    RoomState& room = *it->second;
    // A user who is still a member passes the closed and full checks, because coming back takes
    // over the existing actor and adds no one.
    const bool rejoin = room.FindActor(c.UserId) != 0;
    if (!rejoin && !room.Open) return failed(ErrorCode::GameClosed, "room " + name + " is closed");
    if (!rejoin && room.Full()) return failed(ErrorCode::GameFull, "room " + name + " is full");
    AddToRoom(c, room, p.PlayerProperties, false);
    return;
  }
  if (!create) return failed(ErrorCode::GameDoesNotExist, "no room " + name);
  for (const auto& [key, value] : p.RoomOptions.CustomRoomProperties) {
    // A new room is not started: "MatchStarted" may only be false in it.
    const bool notStarted = key == "MatchStarted" && value == Value(false);
    if (!value.IsNil() && IsStartKey(key) && !notStarted) return Refuse(c, op, ErrorCode::NotAllowed, key + " is written by the start only");
  }
  auto room = std::make_unique<RoomState>();
  room->Name = name;
  room->Order = ++roomOrder_;
  room->Open = p.RoomOptions.IsOpen;
  room->Visible = p.RoomOptions.IsVisible;
  room->MaxPlayers = p.RoomOptions.MaxPlayers;
  room->EmptyTtl = p.RoomOptions.EmptyRoomTtl;
  room->PlayerTtl = p.RoomOptions.PlayerTtl;
  for (const auto& [key, value] : p.RoomOptions.CustomRoomProperties) {
    if (!value.IsNil()) room->Props[key] = value;
  }
  room->LobbyKeys = p.RoomOptions.CustomRoomPropertiesForLobby;
  room->Lobby = p.Lobby;
  if (p.RoomOptions.Plugins) room->Plugins = *p.RoomOptions.Plugins;
  room->Relay = std::find(room->Plugins.begin(), room->Plugins.end(), options_.RelayPlugin) != room->Plugins.end();
  // Taken before the move: the map then owns the object, whose address does not change, while the
  // local pointer is left empty.
  RoomState& added = *room;
  // The room is stored just before its creator is added, so no empty room remains between two
  // calls.
  rooms_[name] = std::move(room);
  AddToRoom(c, added, p.PlayerProperties, true);
}

void RoomService::JoinRandom(Connection& c, Op op, const realtime::JoinRandomRoomParams& p, const realtime::EnterRoomParams* create,
                             std::int64_t now) {
  if (!c.RoomName.empty()) return Refuse(c, op, ErrorCode::NotAllowed, "already in a room");
  std::vector<LobbyFilter> clauses;
  if (p.Lobby.Type == realtime::LobbyType::SqlLobby && !p.SqlLobbyFilter.empty()) clauses = LobbyFilter::ParseClauses(p.SqlLobbyFilter);
  std::vector<RoomState*> candidates;
  for (auto& [name, room] : rooms_) {
    // Only open, visible rooms with space and the same lobby qualify. Unlike Enter, a user who is
    // already a member gets no exception for a full or closed room.
    if (!(room->Lobby == p.Lobby) || !room->Open || !room->Visible || room->Full() || room->Members.empty()) continue;
    if (p.ExpectedMaxPlayers != 0 && room->MaxPlayers != p.ExpectedMaxPlayers) continue;
    if (!Holds(room->Props, p.ExpectedCustomRoomProperties)) continue;
    candidates.push_back(room.get());
  }
  // Oldest first, so that every mode other than random matching fills the earliest room: creation
  // numbers 5, 2 and 9 give room 2.
  std::sort(candidates.begin(), candidates.end(), [](const RoomState* a, const RoomState* b) { return a->Order < b->Order; });
  RoomState* chosen = nullptr;
  auto pick = [&](const std::vector<RoomState*>& matching) -> RoomState* {
    if (matching.empty()) return nullptr;
    if (p.MatchingType == realtime::MatchmakingMode::RandomMatching) return matching[random_() % matching.size()];
    return matching.front();
  };
  if (clauses.empty()) {
    chosen = pick(candidates);
  } else {
    // Clauses are tried in their order and the first with any match decides, so a later clause
    // serves only as a fallback. Each sees the listed lobby properties, while the expected
    // properties above were compared with all of the room's.
    for (const LobbyFilter& clause : clauses) {
      std::vector<RoomState*> matching;
      for (RoomState* room : candidates) {
        if (clause.Matches(room->LobbyProps())) matching.push_back(room);
      }
      if ((chosen = pick(matching)) != nullptr) break;
    }
  }
  if (chosen != nullptr) {
    AddToRoom(c, *chosen, create != nullptr ? create->PlayerProperties : Properties{}, false);
    return;
  }
  if (create != nullptr) {
    // Falls back to a plain create, so a given name that is already taken fails with
    // GameIdAlreadyExists instead of joining that room.
    Enter(c, op, *create, true, false, now);
    return;
  }
  Accepted(c);
  Writer w(Op::JoinFailed, 3);
  w.UInt(static_cast<std::uint32_t>(op)).Int(static_cast<std::int32_t>(ErrorCode::NoMatchFound)).Text("no room matches");
  Send(c.Id, w.Bytes());
}

void RoomService::AddToRoom(Connection& c, RoomState& room, const Properties& playerProperties, bool created) {
  Accepted(c);
  std::int32_t actor = room.FindActor(c.UserId);
  const bool rejoin = actor != 0;
  if (rejoin) {
    // One actor per user: the new connection takes the old one's place.
    RoomState::Member& member = room.Members[actor];
    if (member.Connection != c.Id) {
      if (const auto old = connections_.find(member.Connection); old != connections_.end()) {
        // Cleared before Drop so that the Leave inside it returns at once. Otherwise the old
        // connection would still match the member and take it out of the room, and an only member
        // would take the room along.
        old->second->RoomName.clear();
        old->second->Slot = -2;
        for (auto& slot : room.Slots) {
          // The slot stays lost to the user: SessionJoin refuses a slot that has been joined
          // before, so the new connection cannot resume it.
          if (slot.Connection == member.Connection) slot.Gone = true;
        }
        Drop(*old->second, DisconnectCause::DisconnectByServer);
      }
    }
    member.Connection = c.Id;
    for (const auto& [key, value] : playerProperties) {
      if (value.IsNil()) member.Props.erase(key); else member.Props[key] = value;
    }
  } else {
    // The newcomer gets the next number, and the first one into the room becomes its master.
    actor = room.NextActor++;
    RoomState::Member member;
    member.UserId = c.UserId;
    member.Connection = c.Id;
    for (const auto& [key, value] : playerProperties) {
      if (!value.IsNil()) member.Props[key] = value;
    }
    room.Members[actor] = std::move(member);
    if (room.Master == 0) room.Master = actor;
  }
  c.RoomName = room.Name;
  c.Actor = actor;
  c.Slot = -2;
  Writer w(Op::Joined, 3);
  w.Bool(created).Int(actor).PutRoom(View(room));
  Send(c.Id, w.Bytes());
  // A returning user keeps the same actor number, so the others are told of an entry only when the
  // member is new.
  if (!rejoin) {
    realtime::Player player;
    player.ActorNumber = actor;
    player.UserId = c.UserId;
    player.CustomProperties = room.Members[actor].Props;
    Writer entered(Op::PlayerEntered, 1);
    entered.PutPlayer(player);
    Broadcast(room, entered.Bytes(), c.Id);
  }
}

void RoomService::Leave(Connection& c, bool notify) {
  if (c.RoomName.empty()) return;
  // Looked up before the name is cleared below; the iterator is then the only way back to the
  // room.
  const auto it = rooms_.find(c.RoomName);
  const std::int32_t actor = c.Actor;
  c.RoomName.clear();
  c.Actor = 0;
  c.Slot = -2;
  if (notify && !c.Closing) {
    Writer left(Op::Left, 0);
    Send(c.Id, left.Bytes());
  }
  if (it == rooms_.end()) return;
  RoomState& room = *it->second;
  const auto member = room.Members.find(actor);
  // Stops here when the member has passed to another connection, so its slot, its watchers and its
  // mastership are left alone.
  if (member == room.Members.end() || member->second.Connection != c.Id) return;
  // A slot left stays gone: its inputs are filled with none from now on, at once up to the last
  // tick a live slot sent, since a peer that waits for the gone one sends nothing new.
  std::int32_t lastLive = 0;
  for (auto& slot : room.Slots) {
    if (slot.Connection == c.Id) slot.Gone = true;
    if (slot.Joined && !slot.Gone) lastLive = std::max(lastLive, slot.LastTick);
  }
  std::erase(room.Watchers, c.Id);
  // Runs after the slot is marked gone and the watcher removed, so the leaver gets none of these
  // inputs. If it last sent tick 7 and a live slot has sent tick 10, ticks 8, 9 and 10 are filled
  // now.
  if (room.SessionStarted) FillGoneSlots(room, lastLive, now_);
  room.Members.erase(member);
  if (room.Members.empty()) {
    // Destroys the room, so the reference above must not be used after this line.
    rooms_.erase(it);
    return;
  }
  Writer w(Op::PlayerLeft, 1);
  w.Int(actor);
  Broadcast(room, w.Bytes());
  if (room.Master == actor) {
    // Members are ordered by actor number, so the lowest one left takes over: with actors 1, 3 and
    // 4, the master 1 leaving makes 3 the master. PlayerLeft has already gone out, so clients hear
    // of the departure first.
    room.Master = room.Members.begin()->first;
    Writer m(Op::MasterSwitched, 1);
    m.Int(room.Master);
    Broadcast(room, m.Bytes());
  }
}

bool RoomService::IsMaster(const Connection& c, const RoomState& room) const { return room.Master == c.Actor; }

// Returns the first broken write rule as text for the client, or an empty string when the whole
// set is allowed. One forbidden key rejects all of it.
std::string RoomService::RuleBreak(const Connection& c, const RoomState& room, const Properties& set, bool cas) const {
  const bool master = IsMaster(c, room);
  for (const auto& [key, value] : set) {
    if (key == "Timeout" && !master) return "Timeout is the master's";
    if (StartsWith(key, "MASTER_") && !master) return key + " is the master's";
    if (StartsWith(key, "NON_MASTER_") && master) return key + " is another player's";
    // 13 is the length of "PlayerIgnore_"; what follows must be the writer's own user id.
    if (StartsWith(key, "PlayerIgnore_") && key.substr(13) != c.UserId) return key + " is another user's";
    if (IsStartKey(key)) {
      if (!cas) return key + " is written by compare-and-set only";
      if (key == "MatchConfig" && !master) return "MatchConfig is the master's";
    }
    if (key == "MatchConfig" && !value.IsNil() && !value.IsBytes()) return "MatchConfig holds bytes";
  }
  return {};
}

void RoomService::SetRoomProperties(Connection& c, const Properties& set, const Properties& expected) {
  const auto it = rooms_.find(c.RoomName);
  if (c.RoomName.empty() || it == rooms_.end()) return Refuse(c, Op::SetRoomProperties, ErrorCode::NotInRoom, "not in a room");
  RoomState& room = *it->second;
  auto refused = [&](ErrorCode code, const std::string& reason) {
    Writer w(Op::PropertiesRefused, 2);
    w.Int(static_cast<std::int32_t>(code)).Text(reason);
    Send(c.Id, w.Bytes());
  };
  if (set.empty()) return Refuse(c, Op::SetRoomProperties, ErrorCode::BadFrame, "nothing to set");
  // A write counts as compare-and-set as soon as it expects anything at all; an empty expectation
  // is a plain write.
  if (const std::string why = RuleBreak(c, room, set, !expected.empty()); !why.empty()) {
    refused(ErrorCode::NotAllowed, why);
    return Refuse(c, Op::SetRoomProperties, ErrorCode::NotAllowed, why);
  }
  if (!Holds(room.Props, expected)) {
    // Losing a race is normal, so this resets the error run and sends only PropertiesRefused. The
    // other refusals send that frame and also count as errors.
    ++stats_.CasRefused;
    Accepted(c);
    return refused(ErrorCode::CasFailed, "an expected property does not hold");
  }
  // Checked after the expectation, so a start racing another start is told its expectation failed.
  if (realtime::Has(room.Props, "MatchReady")) {
    // Looks at the properties as they were before this write, so a single set may still write the
    // configuration and "MatchReady" together. Afterwards even removing a start key is refused.
    for (const auto& [key, value] : set) {
      if (!IsStartKey(key)) continue;
      refused(ErrorCode::NotAllowed, key + " is frozen once the match is ready");
      return Refuse(c, Op::SetRoomProperties, ErrorCode::NotAllowed, key + " is frozen once the match is ready");
    }
  }
  std::size_t added = 0;
  // Only keys not yet present count as growth. With a limit of 10 and 9 stored, overwriting one
  // and adding one passes; keys removed in the same set earn no credit.
  for (const auto& [key, value] : set) added += !value.IsNil() && !room.Props.contains(key);
  if (room.Props.size() + added > options_.MaxRoomProperties) {
    refused(ErrorCode::BadFrame, "too many room properties");
    return Refuse(c, Op::SetRoomProperties, ErrorCode::BadFrame, "too many room properties");
  }
  Accepted(c);
  for (const auto& [key, value] : set) {
    // Reached only after all checks have passed, so a set is applied whole or not at all. Nil
    // removes the key.
    if (value.IsNil()) room.Props.erase(key); else room.Props[key] = value;
  }
  Writer w(Op::RoomProperties, 1);
  w.Props(set);
  Broadcast(room, w.Bytes());
}

void RoomService::SetPlayerProperties(Connection& c, std::int32_t actor, const Properties& set, const Properties& expected) {
  const auto it = rooms_.find(c.RoomName);
  if (c.RoomName.empty() || it == rooms_.end()) return Refuse(c, Op::SetPlayerProperties, ErrorCode::NotInRoom, "not in a room");
  RoomState& room = *it->second;
  auto refused = [&](ErrorCode code, const std::string& reason) {
    Writer w(Op::PropertiesRefused, 2);
    w.Int(static_cast<std::int32_t>(code)).Text(reason);
    Send(c.Id, w.Bytes());
  };
  if (actor != c.Actor) {
    refused(ErrorCode::NotAllowed, "player properties are their own player's");
    return Refuse(c, Op::SetPlayerProperties, ErrorCode::NotAllowed, "player properties are their own player's");
  }
  // The actor check above comes first: indexing with a foreign number would create an empty
  // member.
  auto& props = room.Members[actor].Props;
  if (!Holds(props, expected)) {
    ++stats_.CasRefused;
    Accepted(c);
    return refused(ErrorCode::CasFailed, "an expected property does not hold");
  }
  if (props.size() + set.size() > options_.MaxRoomProperties) {
    refused(ErrorCode::BadFrame, "too many player properties");
    return Refuse(c, Op::SetPlayerProperties, ErrorCode::BadFrame, "too many player properties");
  }
  Accepted(c);
  for (const auto& [key, value] : set) {
    if (value.IsNil()) props.erase(key); else props[key] = value;
  }
  Writer w(Op::PlayerProperties, 2);
  w.Int(actor).Props(set);
  Broadcast(room, w.Bytes());
}

// Puts the caller in a slot, or among the watchers if a spectator, and starts the session once
// every slot is accounted for. It needs a relay room in which the start has written "MatchReady"
// and a byte "MatchConfig"; those bytes go back with the slot number.
void RoomService::SessionJoin(Connection& c, std::int64_t now) {
  const auto it = rooms_.find(c.RoomName);
  auto refuse = [&](const std::string& reason) {
    Writer w(Op::SessionRefused, 2);
    w.Int(static_cast<std::int32_t>(ErrorCode::SessionRefused)).Text(reason);
    Send(c.Id, w.Bytes());
    Refuse(c, Op::SessionJoin, ErrorCode::SessionRefused, reason);
  };
  if (c.RoomName.empty() || it == rooms_.end()) return refuse("not in a room");
  RoomState& room = *it->second;
  if (!room.Relay) return refuse("the room has no relay");
  const Value* ready = realtime::Find(room.Props, "MatchReady");
  const Value* config = realtime::Find(room.Props, "MatchConfig");
  if (ready == nullptr || config == nullptr || !config->IsBytes()) return refuse("no match configuration");
  if (c.Slot != -2) return refuse("already in the session");
  const RoomState::Member& self = room.Members[c.Actor];
  if (room.Slots.empty()) {
    // Slots by actor order among the players who play, fixed at the first join.
    for (const auto& [actor, member] : room.Members) {
      if (IsSpectator(member.Props)) continue;
      RoomState::SlotState slot;
      slot.UserId = member.UserId;
      room.Slots.push_back(slot);
    }
  }
  std::int32_t slot = -1;
  if (!IsSpectator(self.Props)) {
    for (std::size_t s = 0; s < room.Slots.size(); ++s) {
      if (room.Slots[s].UserId == c.UserId) slot = static_cast<std::int32_t>(s);
    }
    if (slot < 0) return refuse("no slot for this player");
    RoomState::SlotState& state = room.Slots[static_cast<std::size_t>(slot)];
    if (state.Joined || room.SessionStarted) return refuse("the session has started");
    state.Joined = true;
    state.Connection = c.Id;
  } else {
    room.Watchers.push_back(c.Id);
  }
  c.Slot = slot;
  Accepted(c);
  Writer w(Op::SessionJoined, 2);
  w.Int(slot).Bin(config->AsBytes());
  Send(c.Id, w.Bytes());
  if (room.FirstSessionJoin < 0) {
    room.FirstSessionJoin = now;
    nextDeadline_ = std::min(nextDeadline_, now + options_.SessionStartWaitMs);
  }
  // Only a watcher gets here, as players are refused once the session runs. The start announcement
  // has already gone out, so it needs one of its own.
  if (room.SessionStarted) {
    Writer started(Op::SessionStarted, 1);
    started.Int(static_cast<std::int32_t>(room.Slots.size()));
    Send(c.Id, started.Bytes());
    return;
  }
  const bool all = std::all_of(room.Slots.begin(), room.Slots.end(), [](const auto& s) { return s.Joined || s.Gone; });
  if (room.Slots.size() < 2 || all) StartSession(room);
}

void RoomService::StartSession(RoomState& room) {
  room.SessionStarted = true;
  for (auto& slot : room.Slots) {
    // Slots that missed the start are given up, and FillGoneSlots supplies their inputs from tick
    // 1 on.
    if (!slot.Joined) slot.Gone = true;
  }
  Writer w(Op::SessionStarted, 1);
  // Counts gone slots too, since inputs keep arriving for them.
  w.Int(static_cast<std::int32_t>(room.Slots.size()));
  for (const auto& slot : room.Slots) {
    if (slot.Joined && !slot.Gone) Send(slot.Connection, w.Bytes());
  }
  for (const ConnectionId watcher : room.Watchers) Send(watcher, w.Bytes());
}

void RoomService::SessionData(Connection& c, std::span<const std::uint8_t> frame, std::int64_t now) {
  const auto it = rooms_.find(c.RoomName);
  auto drop = [&](const std::string& reason) {
    ++stats_.SessionDropped;
    Refuse(c, Op::SessionData, ErrorCode::SessionRefused, reason);
  };
  if (c.RoomName.empty() || it == rooms_.end()) return drop("not in a room");
  RoomState& room = *it->second;
  if (c.Slot == -1) return drop("spectators send nothing");
  if (c.Slot < 0 || !room.SessionStarted) return drop("not in a started session");
  try {
    realtime::wire::ReadSession(frame, message_);
  } catch (const WireError& error) {
    return drop(error.what());
  }
  RoomState::SlotState& slot = room.Slots[static_cast<std::size_t>(c.Slot)];
  if (slot.Gone || slot.Connection != c.Id) return drop("the slot is gone");
  // Overwrites whatever player the client wrote, so it can speak only for its own slot.
  message_.Player = c.Slot;
  if (message_.Type == lockstep::SessionMessage::Kind::Input) {
    // Inputs must come without gaps or repeats: after tick 7 only tick 8 passes. FillGoneSlots
    // relies on this, because it resumes right after the slot's last tick.
    if (message_.Tick != slot.LastTick + 1) return drop("input tick " + std::to_string(message_.Tick) + " is not one past " + std::to_string(slot.LastTick));
    if (message_.Tick == options_.CutLinkTick && c.Slot == options_.CutLinkSlot) {
      // Closes without Goodbye or Leave, like a lost link; the leaving happens when Disconnected
      // is called. LastTick has not moved, so filling later begins with this very tick.
      c.Closing = true;
      sink_.Close(c.Id);
      return;
    }
    slot.LastTick = message_.Tick;
  } else if (message_.Tick == options_.AlterChecksumTick && c.Slot == options_.AlterChecksumSlot) {
    message_.Checksum ^= 1;
  }
  Accepted(c);
  Relay(room, c.Id, message_, now);
  if (message_.Type != lockstep::SessionMessage::Kind::Input) return;
  // Every input tick of a live slot gets an empty input for each gone slot.
  FillGoneSlots(room, message_.Tick, now);
}

void RoomService::FillGoneSlots(RoomState& room, std::int32_t tick, std::int64_t now) {
  for (std::size_t s = 0; s < room.Slots.size(); ++s) {
    RoomState::SlotState& gone = room.Slots[s];
    if (!gone.Gone) continue;
    // Continues after the later of the slot's own last input and the last filled one, so no tick
    // is sent twice. With LastTick 7 and Filled 0, a call for tick 10 sends 8 to 10, and the next
    // for 11 sends only 11.
    for (std::int32_t t = std::max(gone.Filled, gone.LastTick) + 1; t <= tick; ++t) {
      lockstep::SessionMessage empty;
      empty.Type = lockstep::SessionMessage::Kind::Input;
      empty.Tick = t;
      empty.Player = static_cast<std::int32_t>(s);
      ++stats_.SessionFilled;
      Relay(room, 0, empty, now);
      gone.Filled = t;
    }
  }
}

void RoomService::Relay(RoomState& room, ConnectionId except, const lockstep::SessionMessage& message, std::int64_t now) {
  realtime::wire::WriteSession(message, scratch_);
  auto deliver = [&](ConnectionId to) {
    if (to == except) return;
    ++stats_.SessionForwarded;
    std::int64_t delay = options_.RelayDelayMs;
    // The remainder is taken with one added, so the jitter includes its upper end: a delay of 50
    // with a jitter of 10 gives 50 to 60.
    if (options_.RelayJitterMs > 0) delay += static_cast<std::int64_t>(random_() % static_cast<std::uint64_t>(options_.RelayJitterMs + 1));
    if (delay <= 0) {
      Send(to, scratch_, 1);
      return;
    }
    delayed_.push(Delayed{now + delay, ++delayedOrder_, to, scratch_});
  };
  for (const auto& slot : room.Slots) {
    if (slot.Joined && !slot.Gone) deliver(slot.Connection);
  }
  for (const ConnectionId watcher : room.Watchers) deliver(watcher);
}

void RoomService::Broadcast(RoomState& room, std::span<const std::uint8_t> frame, ConnectionId except) {
  for (const auto& [actor, member] : room.Members) {
    if (member.Connection != except) Send(member.Connection, frame);
  }
}

realtime::Room RoomService::View(const RoomState& room) const {
  realtime::Room view;
  view.Name = room.Name;
  view.IsOpen = room.Open;
  view.IsVisible = room.Visible;
  view.MaxPlayers = room.MaxPlayers;
  view.MasterClientId = room.Master;
  view.EmptyRoomTtl = room.EmptyTtl;
  view.PlayerTtl = room.PlayerTtl;
  view.CustomProperties = room.Props;
  view.PropertiesListedInLobby = room.LobbyKeys;
  view.Plugins = room.Plugins;
  for (const auto& [actor, member] : room.Members) {
    realtime::Player player;
    player.ActorNumber = actor;
    player.UserId = member.UserId;
    player.IsMasterClient = actor == room.Master;
    player.CustomProperties = member.Props;
    view.Players[actor] = std::move(player);
  }
  return view;
}

const realtime::Room* RoomService::FindRoom(const std::string& name) const {
  const auto it = rooms_.find(name);
  if (it == rooms_.end()) return nullptr;
  // Overwrites the one cached view, so a pointer from an earlier call shows the new room
  // afterwards. It is a snapshot and does not follow later changes.
  viewCache_ = View(*it->second);
  return &viewCache_;
}

void RoomService::Tick(std::int64_t nowMs) {
  now_ = nowMs;
  while (!delayed_.empty() && delayed_.top().Due <= nowMs) {
    const Delayed& due = delayed_.top();
    if (connections_.contains(due.To)) Send(due.To, due.Frame, 1);
    // Popped only after sending, because the reference above points into the queue.
    delayed_.pop();
  }
  if (nowMs < nextDeadline_) return;
  // Rebuilt from scratch by the two loops below, each putting back the earliest time still ahead.
  // If a session is due at 3000 and a hello at 5000, the call at 3000 starts the session and
  // leaves 5000.
  nextDeadline_ = INT64_MAX;
  for (auto& [name, room] : rooms_) {
    if (!room->Relay || room->SessionStarted || room->FirstSessionJoin < 0) continue;
    const std::int64_t due = room->FirstSessionJoin + options_.SessionStartWaitMs;
    if (nowMs >= due) StartSession(*room); else nextDeadline_ = std::min(nextDeadline_, due);
  }
  std::vector<Connection*> silent;
  for (auto& [id, connection] : connections_) {
    if (connection->Hello || connection->Closing) continue;
    const std::int64_t due = connection->ConnectedAt + options_.HelloWaitMs;
    if (nowMs >= due) silent.push_back(connection.get()); else nextDeadline_ = std::min(nextDeadline_, due);
  }
  // Dropped after the loop rather than inside it, so the map is not changed by a drop while it is
  // being walked.
  for (Connection* connection : silent) Drop(*connection, DisconnectCause::ServerTimeout);
}

std::int64_t RoomService::NextDueIn(std::int64_t nowMs) const {
  // An overdue frame gives 0 rather than a negative wait, which keeps -1 free for "nothing
  // queued". Hello and session start deadlines are not included, so the caller must also run Tick
  // for those.
  if (!delayed_.empty()) return std::max<std::int64_t>(0, delayed_.top().Due - nowMs);
  return -1;
}

}  // namespace rooms
