#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/SessionRunner.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/SessionTransport.h"

namespace realtime {

// A room's session channel for a session runner: asks the relay for a slot through the client
// and keeps the relay's answer, the slot with the configuration bytes it froze for the room, or
// its refusal. The client must outlive this object; its owner pumps it (Client::Service).
class RoomSessionNetwork final : public lockstep::SessionNetwork, private ClientListener {
 public:
  explicit RoomSessionNetwork(Client& client);
  ~RoomSessionNetwork() override;
  RoomSessionNetwork(const RoomSessionNetwork&) = delete;
  RoomSessionNetwork& operator=(const RoomSessionNetwork&) = delete;

  // Forgets an earlier answer and asks again; false outside a room.
  bool JoinSession() override;
  [[nodiscard]] std::optional<std::int32_t> JoinedSlot() const override { return slot_; }
  [[nodiscard]] const std::vector<std::uint8_t>* JoinedConfig() const override { return slot_ ? &config_ : nullptr; }
  [[nodiscard]] std::string Refusal() const override { return refusal_; }
  [[nodiscard]] lockstep::Transport& SessionTransport() override { return transport_; }
  [[nodiscard]] std::string UserId() const override { return client_.AuthValues.UserId; }

  [[nodiscard]] Client& RealtimeClient() const { return client_; }

 private:
  void OnSessionJoined(std::int32_t slot, const Bytes& matchConfig) override;
  void OnSessionRefused(ErrorCode code, const std::string& reason) override;

  Client& client_;
  realtime::SessionTransport transport_;
  bool asked_ = false;
  std::optional<std::int32_t> slot_;
  std::vector<std::uint8_t> config_;
  std::string refusal_;
};

}  // namespace realtime
