#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/SessionTransport.h"

namespace Services {

class Network;

// The room's session channel a match's session runner plays over, on the network service's
// client. It holds only while that client is the one it was made with: once the network has
// replaced or dropped its client (a lost link, leaving matchmaking), sends go nowhere, nothing
// arrives and the old client is never touched again, so a runner that is still stepping until the
// scene ends cannot reach a client that is gone. Main thread; not to be destroyed while the client
// dispatches its callbacks.
class NetworkSessionChannel final : public lockstep::SessionNetwork, private lockstep::Transport, private realtime::ClientListener {
 public:
  // Takes the network's current client; with none the channel is not linked.
  explicit NetworkSessionChannel(Network& network);
  ~NetworkSessionChannel() override;
  NetworkSessionChannel(const NetworkSessionChannel&) = delete;
  NetworkSessionChannel& operator=(const NetworkSessionChannel&) = delete;

  // Forgets an earlier answer and asks again; false unlinked or outside a room.
  bool JoinSession() override;
  // The relay's answer, given once the relay has started the session: it refuses a slot's
  // messages before then, and drops a link that keeps sending them.
  [[nodiscard]] std::optional<std::int32_t> JoinedSlot() const override { return started_ ? slot_ : std::nullopt; }
  [[nodiscard]] const std::vector<std::uint8_t>* JoinedConfig() const override { return started_ && slot_ ? &config_ : nullptr; }
  [[nodiscard]] std::string Refusal() const override { return refusal_; }
  [[nodiscard]] lockstep::Transport& SessionTransport() override { return *this; }
  [[nodiscard]] std::string UserId() const override { return userId_; }

  // The client it was made with, while the network still has it.
  [[nodiscard]] realtime::Client* LinkedClient() const;

 private:
  void Send(const lockstep::SessionMessage& message) override;
  std::size_t Receive(std::vector<lockstep::SessionMessage>& arrived) override;
  void OnSessionJoined(std::int32_t slot, const realtime::Bytes& matchConfig) override;
  void OnSessionRefused(realtime::ErrorCode code, const std::string& reason) override;
  void OnSessionStarted(std::int32_t players) override;

  engine::Ref<Network> network_;
  realtime::Client* client_ = nullptr;
  std::uint64_t generation_ = 0;
  std::optional<realtime::SessionTransport> transport_;
  std::string userId_;
  bool asked_ = false;
  std::optional<std::int32_t> slot_;
  bool started_ = false;
  std::vector<std::uint8_t> config_;
  std::string refusal_;
};

}  // namespace Services
