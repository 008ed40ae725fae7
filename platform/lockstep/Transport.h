#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  struct Pending {
    std::int32_t DueAt;
    SessionMessage Message;
  };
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
  std::int32_t clock_[2] = {0, 0};
  // Messages in flight to each side, in the order sent, at the front of its inbox; the entries
  // past them keep the buffers of delivered messages for the next sends to reuse.
  std::vector<Pending> inbox_[2];
  std::size_t inFlight_[2] = {0, 0};
  std::unique_ptr<End> endpoints_[2];
};

}  // namespace lockstep
