#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lockstep/FrameRandom.h"

namespace lockstep {

// What peers exchange: one player's input for one tick, or a verified checksum.
struct SessionMessage {
  enum class Kind : std::uint8_t { Input, Checksum };
  Kind Type = Kind::Input;
  std::int32_t Tick = 0;
  std::int32_t Player = 0;
  // Input: the encoded commands of the tick (empty for none) and, when present, player data.
  std::vector<std::uint8_t> Commands;
  std::vector<std::uint8_t> PlayerData;
  bool HasPlayerData = false;
  // Checksum: the sender's checksum of its verified frame at Tick.
  std::uint64_t Checksum = 0;

  // Trades contents, buffers included, without moving through a third message.
  friend void swap(SessionMessage& a, SessionMessage& b) noexcept {
    std::swap(a.Type, b.Type);
    std::swap(a.Tick, b.Tick);
    std::swap(a.Player, b.Player);
    a.Commands.swap(b.Commands);
    a.PlayerData.swap(b.PlayerData);
    std::swap(a.HasPlayerData, b.HasPlayerData);
    std::swap(a.Checksum, b.Checksum);
  }
};

// A peer's link to the other peers.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Send(const SessionMessage& message) = 0;
  // Writes the messages that have arrived since the last call, in arrival order (not necessarily
  // tick order), to the front of `arrived` and returns how many. Entries already there are
  // overwritten in place and those past the count are left as they are, so a caller that keeps
  // one list keeps its messages' buffers and a session step stays allocation-free.
  virtual std::size_t Receive(std::vector<SessionMessage>& arrived) = 0;
};

// Two endpoints in one process. Each message is held for a number of the receiver's Receive calls:
// `delay` plus a jitter in [0, jitter] drawn from a seeded generator, so messages can arrive late
// and out of order, reproducibly.
class InProcessLink {
 public:
  InProcessLink(std::int32_t delay, std::int32_t jitter, std::uint64_t seed);

  // Endpoint 0 talks to endpoint 1 and back. The link must outlive both endpoints.
  [[nodiscard]] Transport& Endpoint(int side) { return *endpoints_[side]; }

 private:
  class End : public Transport {
   public:
    End(InProcessLink& link, int side) : link_(link), side_(side) {}
    void Send(const SessionMessage& message) override;
    std::size_t Receive(std::vector<SessionMessage>& arrived) override;

   private:
    InProcessLink& link_;
    int side_;
  };
  static constexpr std::size_t PreparedMessages = 64;
  static constexpr std::size_t ReservedCommandBytes = 64;

  std::int32_t delay_;
  std::int32_t jitter_;
  FrameRandom random_;
  // Receive calls each side made.
  std::int32_t clock_[2] = {0, 0};
  // Messages in flight to each side, and entries free for the next sends, which keep the buffers of
  // delivered messages.
  std::vector<SessionMessage> messages_[2];
  std::vector<std::uint32_t> free_[2];
  // The messages in flight to each side by the call they are due on, in the order sent, in a ring
  // of at least delay + jitter + 1 calls (a power of two): a message is due from 1 to
  // delay + jitter calls after it is sent.
  std::vector<std::vector<std::uint32_t>> due_[2];
  std::unique_ptr<End> endpoints_[2];
};

}  // namespace lockstep
