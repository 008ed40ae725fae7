#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "platform/lockstep/Transport.h"
#include "platform/realtime/RealtimeClient.h"

// The frames the room client and the room service exchange: MessagePack arrays
// [version, operation, arguments...]. Readers check every type and limit of outside input.
namespace realtime::wire {

constexpr std::uint32_t Version = 1;

enum class Op : std::uint32_t {
  // Client to server (channel 0 unless said).
  Hello = 1,           // app id, app version, user id
  CreateRoom = 2,      // EnterRoomParams
  JoinRoom = 3,        // EnterRoomParams
  JoinOrCreate = 4,    // EnterRoomParams
  JoinRandom = 5,      // JoinRandomRoomParams
  JoinRandomOrCreate = 6,  // JoinRandomRoomParams, EnterRoomParams
  LeaveRoom = 7,       // becomeInactive
  SetRoomProperties = 8,    // set, expected
  SetPlayerProperties = 9,  // actor, set, expected
  SetRoomFlags = 10,   // which (0 open, 1 visible), value
  SessionJoin = 11,
  SessionData = 12,    // a session message (channel 1), both ways
  // Server to client.
  Welcome = 100,       // actor-independent: region code, region summary
  Error = 101,         // code, reason, operation
  Joined = 102,        // created, local actor, room
  JoinFailed = 103,    // operation, code, message
  Left = 104,
  PlayerEntered = 105,  // player
  PlayerLeft = 106,     // actor
  RoomProperties = 107, // changed
  PlayerProperties = 108,  // actor, changed
  MasterSwitched = 109,    // actor
  RoomFlags = 110,         // open, visible
  PropertiesRefused = 111, // code, reason
  SessionJoined = 112,     // slot, config bytes
  SessionStarted = 113,    // players
  SessionRefused = 114,    // code, reason
  Goodbye = 115,           // disconnect cause
};

// A frame that does not decode or breaks a limit.
class WireError : public std::runtime_error {
 public:
  WireError(ErrorCode code, const std::string& reason) : std::runtime_error(reason), Code(code) {}
  ErrorCode Code;
};

// Writes one frame.
class Writer {
 public:
  Writer(Op op, std::size_t arguments);
  explicit Writer(std::vector<std::uint8_t>& reuse);  // for Begin
  void Begin(Op op, std::size_t arguments);
  Writer& Int(std::int64_t value);
  Writer& UInt(std::uint64_t value);
  Writer& Bool(bool value);
  Writer& Text(const std::string& value);
  Writer& Bin(std::span<const std::uint8_t> value);
  Writer& Nil();
  Writer& Put(const Value& value);
  Writer& Props(const Properties& properties);
  Writer& List(const std::vector<std::string>& list);
  Writer& Enter(const EnterRoomParams& params);
  Writer& Random(const JoinRandomRoomParams& params);
  Writer& PutPlayer(const Player& player);
  Writer& PutRoom(const Room& room);
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return *out_; }
  [[nodiscard]] std::vector<std::uint8_t> Take() { return std::move(*out_); }

 private:
  struct Buffer {
    std::vector<std::uint8_t>* bytes;
    void write(const char* data, std::size_t size) { bytes->insert(bytes->end(), data, data + size); }
  };
  std::vector<std::uint8_t> own_;
  std::vector<std::uint8_t>* out_;
  Buffer buffer_;
  msgpack::packer<Buffer> packer_;
};

// Reads one frame: the version and operation are checked at construction.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> frame);
  [[nodiscard]] Op Operation() const { return op_; }
  [[nodiscard]] std::size_t Arguments() const { return count_; }
  // Typed arguments by index (0 is the first after the operation).
  [[nodiscard]] std::int64_t Int(std::size_t i) const;
  [[nodiscard]] std::uint64_t UInt(std::size_t i) const;
  [[nodiscard]] bool Bool(std::size_t i) const;
  [[nodiscard]] std::string Text(std::size_t i, std::size_t limit = Limits::TextBytes) const;
  [[nodiscard]] realtime::Bytes Bin(std::size_t i, std::size_t limit = Limits::ByteValueBytes) const;
  void BinInto(std::size_t i, std::vector<std::uint8_t>& into, std::size_t limit) const;
  [[nodiscard]] Value Get(std::size_t i) const;
  [[nodiscard]] Properties Props(std::size_t i) const;
  [[nodiscard]] std::vector<std::string> List(std::size_t i) const;
  [[nodiscard]] EnterRoomParams Enter(std::size_t i) const;
  [[nodiscard]] JoinRandomRoomParams Random(std::size_t i) const;
  [[nodiscard]] Player GetPlayer(std::size_t i) const;
  [[nodiscard]] Room GetRoom(std::size_t i) const;

  [[nodiscard]] static Value ToValue(const msgpack::object& object);

 private:
  [[nodiscard]] const msgpack::object& At(std::size_t i) const;
  msgpack::object_handle handle_;
  const msgpack::object* args_ = nullptr;
  std::size_t count_ = 0;
  Op op_ = Op::Hello;
};

// Whether text is well-formed UTF-8.
[[nodiscard]] bool IsUtf8(std::string_view text);

// A session message as the relay carries it.
void WriteSession(const lockstep::SessionMessage& message, std::vector<std::uint8_t>& out);
// Reads a session frame into `message` (buffers reused); throws WireError.
void ReadSession(std::span<const std::uint8_t> frame, lockstep::SessionMessage& message);

}  // namespace realtime::wire
