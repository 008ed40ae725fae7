#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/SessionRunner.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/SessionTransport.h"

namespace realtime {

// A room's session channel for a session runner: asks the relay for a slot through the client
// and keeps the relay's answer, the slot with the configuration bytes it froze for the room, or
// its refusal. Its owner pumps the client (Client::Service). Not to be destroyed while the client
// dispatches its callbacks.
class RoomSessionNetwork final : public lockstep::SessionNetwork, private lockstep::Transport, private ClientListener {
 public:
  // The client must outlive this object, unless `linked` is given: it tells whether the client is
  // still there to use, and once it has answered false the channel never touches the client again
  // (sends go nowhere, nothing arrives), so that a runner still stepping over it cannot reach a
  // client its owner has replaced or dropped.
  explicit RoomSessionNetwork(Client& client, std::function<bool()> linked = {});
  ~RoomSessionNetwork() override;
  RoomSessionNetwork(const RoomSessionNetwork&) = delete;
  RoomSessionNetwork& operator=(const RoomSessionNetwork&) = delete;

  // Forgets an earlier answer and asks again; false outside a room or once unlinked.
  bool JoinSession() override;
  // The relay's answer, given once the relay has started the session: it refuses a slot's
  // messages before then, and drops a link that keeps sending them.
  [[nodiscard]] std::optional<std::int32_t> JoinedSlot() const override { return started_ ? slot_ : std::nullopt; }
  [[nodiscard]] const std::vector<std::uint8_t>* JoinedConfig() const override { return started_ && slot_ ? &config_ : nullptr; }
  [[nodiscard]] std::string Refusal() const override { return refusal_; }
  [[nodiscard]] lockstep::Transport& SessionTransport() override { return *this; }
  [[nodiscard]] std::string UserId() const override { return userId_; }

  // The client, while the channel is linked to it; none after.
  [[nodiscard]] Client* LinkedClient() const;

 private:
  void Send(const lockstep::SessionMessage& message) override;
  std::size_t Receive(std::vector<lockstep::SessionMessage>& arrived) override;
  void OnSessionJoined(std::int32_t slot, const Bytes& matchConfig) override;
  void OnSessionRefused(ErrorCode code, const std::string& reason) override;
  void OnSessionStarted(std::int32_t players) override;

  Client& client_;
  std::function<bool()> linked_;
  // Set at the first false answer of `linked_`.
  mutable bool unlinked_ = false;
  realtime::SessionTransport transport_;
  std::string userId_;
  bool asked_ = false;
  std::optional<std::int32_t> slot_;
  bool started_ = false;
  std::vector<std::uint8_t> config_;
  std::string refusal_;
};

}  // namespace realtime
