#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/Transport.h"
#include "platform/realtime/RealtimeClient.h"

namespace realtime {

// A lock-step peer's link through the room's relay: messages go out on the client's session
// channel; the relay stamps each with the sender's slot. The client must be in a room and have
// joined the session (Client::JoinSession, OnSessionJoined). The caller pumps the client.
class SessionTransport final : public lockstep::Transport {
 public:
  explicit SessionTransport(Client& client);
  void Send(const lockstep::SessionMessage& message) override;
  std::size_t Receive(std::vector<lockstep::SessionMessage>& arrived) override;

  // Frames that did not decode (dropped).
  [[nodiscard]] std::uint64_t DroppedFrames() const { return dropped_; }
  // Payload bytes (commands and player data) sent.
  [[nodiscard]] std::uint64_t PayloadBytesSent() const { return payloadSent_; }

 private:
  Client& client_;
  std::vector<std::uint8_t> out_;
  std::vector<Bytes> frames_;
  std::uint64_t dropped_ = 0;
  std::uint64_t payloadSent_ = 0;
};

}  // namespace realtime
