/*
 * Encodes and decodes the relay's MessagePack frames, each an array of version, operation and
 * arguments. Writer appends values in call order after Begin has set the argument count. Reader
 * unpacks and checks the envelope once, then decodes arguments by index on request. Composite
 * arguments are fixed-size arrays, so the order and count in a Writer method must match those in
 * its Reader counterpart. Malformed input ends in a WireError, raised mostly through Bad.
 */
#include "platform/realtime/Wire.h"

#include <limits>

namespace realtime::wire {
namespace {

// The deepest layout here nests five containers: frame, room, players, player, properties.
// Unpacking stops with an error beyond six.
constexpr std::size_t MaxDepth = 6;
// This limit and the next are applied by ReadSession when decoding; WriteSession does not check
// them.
constexpr std::size_t SessionCommandBytes = 4096;
constexpr std::size_t SessionPlayerDataBytes = 16 * 1024;

// Being noreturn, it lets value-returning functions such as IntOf end in a call to it without a
// return statement.
[[noreturn]] void Bad(const std::string& reason) { throw WireError(ErrorCode::BadFrame, reason); }

std::string TextOf(const msgpack::object& o, std::size_t limit, const char* what) {
  if (o.type != msgpack::type::STR) Bad(std::string(what) + ": not text");
  // The limit counts bytes, not characters: a two-byte letter such as é uses up two. It is tested
  // before the text is copied.
  if (o.via.str.size > limit) Bad(std::string(what) + ": longer than " + std::to_string(limit) + " bytes");
  std::string text(o.via.str.ptr, o.via.str.size);
  if (!IsUtf8(text)) Bad(std::string(what) + ": not UTF-8");
  return text;
}

Properties PropsOf(const msgpack::object& o) {
  // Nil is accepted as an empty set. GetPlayer and GetRoom do not use this function and insist on
  // a map.
  if (o.type == msgpack::type::NIL) return {};
  if (o.type != msgpack::type::MAP) Bad("properties: not a map");
  if (o.via.map.size > Limits::PropertiesPerUpdate) Bad("properties: more than " + std::to_string(Limits::PropertiesPerUpdate) + " keys");
  Properties properties;
  for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
    const auto& kv = o.via.map.ptr[i];
    std::string key = TextOf(kv.key, Limits::KeyBytes, "property key");
    if (key.empty()) Bad("property key: empty");
    // A key that occurs twice keeps its last value.
    properties[std::move(key)] = Reader::ToValue(kv.val);
  }
  return properties;
}

std::vector<std::string> ListOf(const msgpack::object& o) {
  if (o.type == msgpack::type::NIL) return {};
  if (o.type != msgpack::type::ARRAY) Bad("list: not an array");
  if (o.via.array.size > Limits::ListEntries) Bad("list: too many entries");
  std::vector<std::string> list;
  for (std::uint32_t i = 0; i < o.via.array.size; ++i) list.push_back(TextOf(o.via.array.ptr[i], Limits::KeyBytes, "list entry"));
  return list;
}

// Checks the array's exact size on each access, so a longer array is refused just like a shorter
// one. Adding an element to a layout means changing the size in the Writer and in every Field call
// for it. The caller must keep i below size, as that is not tested here.
const msgpack::object& Field(const msgpack::object& array, std::uint32_t i, std::uint32_t size, const char* what) {
  if (array.type != msgpack::type::ARRAY || array.via.array.size != size) Bad(std::string(what) + ": wrong shape");
  return array.via.array.ptr[i];
}

std::int64_t IntOf(const msgpack::object& o, const char* what) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    // MessagePack integers may reach 2^64 - 1. Anything above 2^63 - 1 would turn negative in the
    // cast below, so it is refused first.
    if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Bad(std::string(what) + ": out of range");
    return static_cast<std::int64_t>(o.via.u64);
  }
  if (o.type == msgpack::type::NEGATIVE_INTEGER) return o.via.i64;
  Bad(std::string(what) + ": not an integer");
}

bool BoolOf(const msgpack::object& o, const char* what) {
  if (o.type != msgpack::type::BOOLEAN) Bad(std::string(what) + ": not a bool");
  return o.via.boolean;
}

}  // namespace

// Decodes each sequence to its code point, because the bit patterns alone would let bad forms
// through. For é, bytes C3 A9, the lead gives 3 and the next byte makes it (3 << 6) | 0x29 = 0xE9,
// which is accepted. Bytes C0 80 decode to 0, below the two-byte minimum of 0x80, and are refused.
// Empty text is valid.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  while (i < text.size()) {
    const unsigned char c = s[i];
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { extra = 1; code = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; code = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; code = c & 0x07; }
    else return false;
    // The last continuation byte sits at i + extra and must exist before the loop reads it. A lone
    // C3 at the end gives i + 1 == size and fails.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000)) return false;
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

Writer::Writer(Op op, std::size_t arguments) : out_(&own_), buffer_{out_}, packer_(buffer_) { Begin(op, arguments); }
// Writes into the caller's vector and starts no frame: Begin must come before any value. The
// vector has to outlive the writer.
Writer::Writer(std::vector<std::uint8_t>& reuse) : out_(&reuse), buffer_{out_}, packer_(buffer_) {}

// Clears the previous frame but keeps the vector's capacity. The header counts version and
// operation too, so 7 arguments give an array of 9, from which Reader subtracts 2 again. The
// caller must then write exactly that many values, since nothing here counts them.
void Writer::Begin(Op op, std::size_t arguments) {
  out_->clear();
  packer_.pack_array(static_cast<std::uint32_t>(arguments + 2));
  packer_.pack_uint32(Version);
  packer_.pack_uint32(static_cast<std::uint32_t>(op));
}

Writer& Writer::Int(std::int64_t value) { packer_.pack_int64(value); return *this; }
Writer& Writer::UInt(std::uint64_t value) { packer_.pack_uint64(value); return *this; }
Writer& Writer::Bool(bool value) { if (value) packer_.pack_true(); else packer_.pack_false(); return *this; }
Writer& Writer::Nil() { packer_.pack_nil(); return *this; }
Writer& Writer::Text(const std::string& value) {
  packer_.pack_str(static_cast<std::uint32_t>(value.size()));
  packer_.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
  return *this;
}
Writer& Writer::Bin(std::span<const std::uint8_t> value) {
  packer_.pack_bin(static_cast<std::uint32_t>(value.size()));
  packer_.pack_bin_body(reinterpret_cast<const char*>(value.data()), static_cast<std::uint32_t>(value.size()));
  return *this;
}
// The case numbers are the positions of the alternatives in Value::Data, so reordering those
// changes what is written. Any index past 4 is taken as bytes, and std::get throws if it is
// something else.
Writer& Writer::Put(const Value& value) {
  switch (value.Data.index()) {
    case 0: return Nil();
    case 1: return Bool(std::get<bool>(value.Data));
    case 2: return Int(std::get<std::int64_t>(value.Data));
    case 3: packer_.pack_double(std::get<double>(value.Data)); return *this;
    case 4: return Text(std::get<std::string>(value.Data));
    default: return Bin(std::get<realtime::Bytes>(value.Data));
  }
}
Writer& Writer::Props(const Properties& properties) {
  packer_.pack_map(static_cast<std::uint32_t>(properties.size()));
  for (const auto& [key, value] : properties) {
    Text(key);
    Put(value);
  }
  return *this;
}
Writer& Writer::List(const std::vector<std::string>& list) {
  packer_.pack_array(static_cast<std::uint32_t>(list.size()));
  for (const auto& entry : list) Text(entry);
  return *this;
}
// Counterpart of Reader::Enter: an outer array of 7 whose second element is the options array of
// 10.
Writer& Writer::Enter(const EnterRoomParams& p) {
  const RoomOptions& o = p.RoomOptions;
  packer_.pack_array(7);
  Text(p.RoomName);
  packer_.pack_array(10);
  Bool(o.IsOpen).Bool(o.IsVisible).UInt(o.MaxPlayers).Bool(o.PublishUserId).Bool(o.DeleteNullProperties);
  Int(o.EmptyRoomTtl).Int(o.PlayerTtl).Props(o.CustomRoomProperties).List(o.CustomRoomPropertiesForLobby);
  // Nil keeps an unset plugin list distinct from a list that is set but empty.
  if (o.Plugins) List(*o.Plugins); else Nil();
  Text(p.Lobby.Name).UInt(static_cast<std::uint8_t>(p.Lobby.Type));
  Props(p.PlayerProperties).List(p.ExpectedUsers);
  // Fills the seventh place. Reader::Enter requires it through the array size but does not read
  // its value.
  Nil();
  return *this;
}
// Element order must match Reader::Random: properties, player limit, mode, lobby name, lobby type,
// filter, expected users.
Writer& Writer::Random(const JoinRandomRoomParams& p) {
  packer_.pack_array(7);
  Props(p.ExpectedCustomRoomProperties).UInt(p.ExpectedMaxPlayers).UInt(static_cast<std::uint8_t>(p.MatchingType));
  Text(p.Lobby.Name).UInt(static_cast<std::uint8_t>(p.Lobby.Type));
  packer_.pack_str(static_cast<std::uint32_t>(p.SqlLobbyFilter.size()));
  packer_.pack_str_body(p.SqlLobbyFilter.data(), static_cast<std::uint32_t>(p.SqlLobbyFilter.size()));
  List(p.ExpectedUsers);
  return *this;
}
Writer& Writer::PutPlayer(const Player& player) {
  packer_.pack_array(4);
  Int(player.ActorNumber).Text(player.UserId).Bool(player.IsInactive).Props(player.CustomProperties);
  return *this;
}
// Counterpart of Reader::GetRoom, with 10 elements. The last is an array of players, each in the
// layout of PutPlayer; the map key is not sent because the player carries its own actor number.
Writer& Writer::PutRoom(const Room& room) {
  packer_.pack_array(10);
  Text(room.Name).Bool(room.IsOpen).Bool(room.IsVisible).UInt(room.MaxPlayers).Int(room.MasterClientId);
  Int(room.EmptyRoomTtl).Int(room.PlayerTtl);
  // Room state is the server's: its properties may be more than one update's.
  packer_.pack_map(static_cast<std::uint32_t>(room.CustomProperties.size()));
  for (const auto& [key, value] : room.CustomProperties) {
    Text(key);
    Put(value);
  }
  List(room.PropertiesListedInLobby);
  packer_.pack_array(static_cast<std::uint32_t>(room.Players.size()));
  for (const auto& [actor, player] : room.Players) PutPlayer(player);
  return *this;
}

Reader::Reader(std::span<const std::uint8_t> frame) {
  if (frame.size() > Limits::FrameBytes) Bad("frame longer than " + std::to_string(Limits::FrameBytes) + " bytes");
  // Bounds what the unpacker accepts: 4096 array entries, 512 map entries, text and bytes no
  // longer than a frame, no extension payload, and the nesting depth. The tighter limits per field
  // are applied later, when an argument is read.
  const msgpack::unpack_limit limit(4096, 512, Limits::FrameBytes, Limits::FrameBytes, 0, MaxDepth);
  std::size_t offset = 0;
  try {
    handle_ = msgpack::unpack(reinterpret_cast<const char*>(frame.data()), frame.size(), offset, nullptr, nullptr, limit);
  } catch (const std::exception& error) {
    Bad(std::string("frame does not decode: ") + error.what());
  }
  // unpack stops after one complete value and leaves offset there, so leftover bytes show up as a
  // difference.
  if (offset != frame.size()) Bad("bytes after the frame");
  const msgpack::object& root = handle_.get();
  if (root.type != msgpack::type::ARRAY || root.via.array.size < 2) Bad("frame is not [version, operation, ...]");
  const msgpack::object& version = root.via.array.ptr[0];
  // Checked before the operation and reported with its own code, so a peer speaking another
  // version can be told apart from a broken frame.
  if (version.type != msgpack::type::POSITIVE_INTEGER || version.via.u64 != Version)
    throw WireError(ErrorCode::BadVersion, "unknown frame version");
  const msgpack::object& op = root.via.array.ptr[1];
  // Only bounds the number. A code with no matching Op still passes, so users compare Operation()
  // with what they expect, as ReadSession does.
  if (op.type != msgpack::type::POSITIVE_INTEGER || op.via.u64 > 1000) Bad("operation is not a code");
  op_ = static_cast<Op>(op.via.u64);
  // args_ points into the objects owned by handle_ and is valid only as long as that is.
  args_ = root.via.array.ptr + 2;
  count_ = root.via.array.size - 2;
}

const msgpack::object& Reader::At(std::size_t i) const {
  if (i >= count_) Bad("missing argument " + std::to_string(i));
  return args_[i];
}

std::int64_t Reader::Int(std::size_t i) const { return IntOf(At(i), "argument"); }
std::uint64_t Reader::UInt(std::size_t i) const {
  const auto& o = At(i);
  if (o.type != msgpack::type::POSITIVE_INTEGER) Bad("argument: not an unsigned integer");
  return o.via.u64;
}
bool Reader::Bool(std::size_t i) const { return BoolOf(At(i), "argument"); }
std::string Reader::Text(std::size_t i, std::size_t limit) const { return TextOf(At(i), limit, "argument"); }
realtime::Bytes Reader::Bin(std::size_t i, std::size_t limit) const {
  realtime::Bytes bytes;
  BinInto(i, bytes, limit);
  return bytes;
}
// Assigns into the caller's vector so that its capacity is reused from frame to frame. On a wrong
// type or excess length it throws before touching the vector.
void Reader::BinInto(std::size_t i, std::vector<std::uint8_t>& into, std::size_t limit) const {
  const auto& o = At(i);
  if (o.type != msgpack::type::BIN) Bad("argument: not bytes");
  if (o.via.bin.size > limit) Bad("bytes longer than " + std::to_string(limit));
  into.assign(reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr), reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr) + o.via.bin.size);
}
Value Reader::Get(std::size_t i) const { return ToValue(At(i)); }
Properties Reader::Props(std::size_t i) const { return PropsOf(At(i)); }
std::vector<std::string> Reader::List(std::size_t i) const { return ListOf(At(i)); }

// Accepts scalars, text and bytes only. Arrays, maps and extensions are refused, so property
// values cannot nest.
Value Reader::ToValue(const msgpack::object& o) {
  switch (o.type) {
    case msgpack::type::NIL: return {};
    case msgpack::type::BOOLEAN: return Value(o.via.boolean);
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER: return Value(IntOf(o, "value"));
    case msgpack::type::FLOAT32:
    // The library stores both float widths as a double in f64, so one read serves both cases.
    case msgpack::type::FLOAT64: return Value(o.via.f64);
    case msgpack::type::STR: return Value(TextOf(o, Limits::TextBytes, "text value"));
    case msgpack::type::BIN: {
      if (o.via.bin.size > Limits::ByteValueBytes) Bad("byte value longer than " + std::to_string(Limits::ByteValueBytes));
      const auto* p = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
      return Value(realtime::Bytes(p, p + o.via.bin.size));
    }
    default: Bad("value of an unsupported type");
  }
}

// Applies the checks for a room request; any bad field throws, so no partly filled result is
// returned.
EnterRoomParams Reader::Enter(std::size_t i) const {
  const auto& a = At(i);
  EnterRoomParams p;
  p.RoomName = TextOf(Field(a, 0, 7, "room"), Limits::KeyBytes, "room name");
  const auto& o = Field(a, 1, 7, "room");
  RoomOptions& r = p.RoomOptions;
  r.IsOpen = BoolOf(Field(o, 0, 10, "options"), "open");
  r.IsVisible = BoolOf(Field(o, 1, 10, "options"), "visible");
  const std::int64_t max = IntOf(Field(o, 2, 10, "options"), "max players");
  // Tested before narrowing to one byte, where 256 would become 0.
  if (max < 0 || max > 255) Bad("max players out of range");
  r.MaxPlayers = static_cast<std::uint8_t>(max);
  r.PublishUserId = BoolOf(Field(o, 3, 10, "options"), "publish");
  r.DeleteNullProperties = BoolOf(Field(o, 4, 10, "options"), "delete nil");
  const std::int64_t emptyTtl = IntOf(Field(o, 5, 10, "options"), "empty ttl");
  const std::int64_t playerTtl = IntOf(Field(o, 6, 10, "options"), "player ttl");
  if (emptyTtl < 0 || emptyTtl > 300000 || playerTtl < 0 || playerTtl > 300000) Bad("time to live out of range");
  r.EmptyRoomTtl = static_cast<std::int32_t>(emptyTtl);
  r.PlayerTtl = static_cast<std::int32_t>(playerTtl);
  r.CustomRoomProperties = PropsOf(Field(o, 7, 10, "options"));
  r.CustomRoomPropertiesForLobby = ListOf(Field(o, 8, 10, "options"));
  const auto& plugins = Field(o, 9, 10, "options");
  // ListOf would turn nil into an empty list, so nil is caught first to leave Plugins unset.
  if (plugins.type != msgpack::type::NIL) r.Plugins = ListOf(plugins);
  p.Lobby.Name = TextOf(Field(a, 2, 7, "room"), Limits::KeyBytes, "lobby");
  const std::int64_t type = IntOf(Field(a, 3, 7, "room"), "lobby type");
  // Range-checked before the cast, so that only the numbers 0 and 1 become a LobbyType.
  if (type < 0 || type > 1) Bad("lobby type out of range");
  p.Lobby.Type = static_cast<LobbyType>(type);
  p.PlayerProperties = PropsOf(Field(a, 4, 7, "room"));
  p.ExpectedUsers = ListOf(Field(a, 5, 7, "room"));
  return p;
}

JoinRandomRoomParams Reader::Random(std::size_t i) const {
  const auto& a = At(i);
  JoinRandomRoomParams p;
  p.ExpectedCustomRoomProperties = PropsOf(Field(a, 0, 7, "random join"));
  const std::int64_t max = IntOf(Field(a, 1, 7, "random join"), "max players");
  if (max < 0 || max > 255) Bad("max players out of range");
  p.ExpectedMaxPlayers = static_cast<std::uint8_t>(max);
  const std::int64_t mode = IntOf(Field(a, 2, 7, "random join"), "mode");
  if (mode < 0 || mode > 2) Bad("matchmaking mode out of range");
  p.MatchingType = static_cast<MatchmakingMode>(mode);
  p.Lobby.Name = TextOf(Field(a, 3, 7, "random join"), Limits::KeyBytes, "lobby");
  const std::int64_t type = IntOf(Field(a, 4, 7, "random join"), "lobby type");
  if (type < 0 || type > 1) Bad("lobby type out of range");
  p.Lobby.Type = static_cast<LobbyType>(type);
  // The filter may be four times as long as a text property value.
  p.SqlLobbyFilter = TextOf(Field(a, 5, 7, "random join"), Limits::TextBytes * 4, "filter");
  p.ExpectedUsers = ListOf(Field(a, 6, 7, "random join"));
  return p;
}

Player Reader::GetPlayer(std::size_t i) const {
  const auto& a = At(i);
  Player player;
  player.ActorNumber = static_cast<std::int32_t>(IntOf(Field(a, 0, 4, "player"), "actor"));
  player.UserId = TextOf(Field(a, 1, 4, "player"), Limits::KeyBytes, "user id");
  player.IsInactive = BoolOf(Field(a, 2, 4, "player"), "inactive");
  const auto& props = Field(a, 3, 4, "player");
  // Read without PropsOf, so the PropertiesPerUpdate limit does not apply; the unpacker's 512
  // entries per map still does.
  if (props.type != msgpack::type::MAP) Bad("player properties: not a map");
  for (std::uint32_t k = 0; k < props.via.map.size; ++k)
    player.CustomProperties[TextOf(props.via.map.ptr[k].key, Limits::KeyBytes, "key")] = ToValue(props.via.map.ptr[k].val);
  return player;
}

Room Reader::GetRoom(std::size_t i) const {
  const auto& a = At(i);
  Room room;
  room.Name = TextOf(Field(a, 0, 10, "room"), Limits::KeyBytes, "room name");
  room.IsOpen = BoolOf(Field(a, 1, 10, "room"), "open");
  room.IsVisible = BoolOf(Field(a, 2, 10, "room"), "visible");
  room.MaxPlayers = static_cast<std::uint8_t>(IntOf(Field(a, 3, 10, "room"), "max"));
  room.MasterClientId = static_cast<std::int32_t>(IntOf(Field(a, 4, 10, "room"), "master"));
  room.EmptyRoomTtl = static_cast<std::int32_t>(IntOf(Field(a, 5, 10, "room"), "ttl"));
  room.PlayerTtl = static_cast<std::int32_t>(IntOf(Field(a, 6, 10, "room"), "ttl"));
  const auto& props = Field(a, 7, 10, "room");
  // As with a player's properties, a full room state may hold more keys than one update, so
  // PropsOf and its limit are bypassed.
  if (props.type != msgpack::type::MAP) Bad("room properties: not a map");
  for (std::uint32_t k = 0; k < props.via.map.size; ++k)
    room.CustomProperties[TextOf(props.via.map.ptr[k].key, Limits::KeyBytes, "key")] = ToValue(props.via.map.ptr[k].val);
  room.PropertiesListedInLobby = ListOf(Field(a, 8, 10, "room"));
  const auto& players = Field(a, 9, 10, "room");
  if (players.type != msgpack::type::ARRAY) Bad("players: not an array");
  for (std::uint32_t k = 0; k < players.via.array.size; ++k) {
    // Reuses the player reader on a one-element view.
    const msgpack::object& p = players.via.array.ptr[k];
    // GetPlayer takes an argument index and cannot be pointed at an element of this array, so its
    // layout of 4 is decoded again here. The two must change together.
    Player player;
    player.ActorNumber = static_cast<std::int32_t>(IntOf(Field(p, 0, 4, "player"), "actor"));
    player.UserId = TextOf(Field(p, 1, 4, "player"), Limits::KeyBytes, "user id");
    player.IsInactive = BoolOf(Field(p, 2, 4, "player"), "inactive");
    const auto& pp = Field(p, 3, 4, "player");
    if (pp.type != msgpack::type::MAP) Bad("player properties: not a map");
    for (std::uint32_t m = 0; m < pp.via.map.size; ++m)
      player.CustomProperties[TextOf(pp.via.map.ptr[m].key, Limits::KeyBytes, "key")] = ToValue(pp.via.map.ptr[m].val);
    // Keyed by the actor number inside the entry; a repeated number replaces the earlier player.
    room.Players[player.ActorNumber] = std::move(player);
  }
  return room;
}

// Writes the same seven arguments for either kind of message. PlayerData is sent even when
// HasPlayerData is false, which keeps the positions fixed, and the flag tells absent data from
// empty data.
void WriteSession(const lockstep::SessionMessage& m, std::vector<std::uint8_t>& out) {
  Writer writer(out);
  writer.Begin(Op::SessionData, 7);
  writer.UInt(static_cast<std::uint8_t>(m.Type)).Int(m.Tick).Int(m.Player);
  writer.Bin(m.Commands).Bool(m.HasPlayerData).Bin(m.PlayerData).UInt(m.Checksum);
}

// Fills m in place to reuse its vectors. A failure part way leaves m with a mix of old and new
// fields, so the caller must discard it when this throws.
void ReadSession(std::span<const std::uint8_t> frame, lockstep::SessionMessage& m) {
  const Reader reader(frame);
  if (reader.Operation() != Op::SessionData || reader.Arguments() != 7) Bad("not a session message");
  const std::uint64_t kind = reader.UInt(0);
  if (kind > 1) Bad("session message kind out of range");
  m.Type = static_cast<lockstep::SessionMessage::Kind>(kind);
  const std::int64_t tick = reader.Int(1);
  const std::int64_t player = reader.Int(2);
  // Both values arrive as 64-bit integers and are bounded before the narrowing below: ticks to 0
  // through 2^31 - 1, players to 0 through 255.
  if (tick < 0 || tick > std::numeric_limits<std::int32_t>::max() || player < 0 || player > 255) Bad("tick or player out of range");
  m.Tick = static_cast<std::int32_t>(tick);
  m.Player = static_cast<std::int32_t>(player);
  reader.BinInto(3, m.Commands, SessionCommandBytes);
  m.HasPlayerData = reader.Bool(4);
  reader.BinInto(5, m.PlayerData, SessionPlayerDataBytes);
  m.Checksum = reader.UInt(6);
}

}  // namespace realtime::wire
