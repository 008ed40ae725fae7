#include "platform/realtime/RoomSessionNetwork.h"

namespace realtime {

RoomSessionNetwork::RoomSessionNetwork(Client& client) : client_(client), transport_(client) { client_.AddCallbackTarget(this); }

RoomSessionNetwork::~RoomSessionNetwork() { client_.RemoveCallbackTarget(this); }

bool RoomSessionNetwork::JoinSession() {
  slot_.reset();
  config_.clear();
  refusal_.clear();
  asked_ = client_.JoinSession();
  return asked_;
}

void RoomSessionNetwork::OnSessionJoined(std::int32_t slot, const Bytes& matchConfig) {
  // Only the answer to this side's own request counts, and only the first.
  if (!asked_ || slot_ || !refusal_.empty()) return;
  slot_ = slot;
  config_ = matchConfig;
}

void RoomSessionNetwork::OnSessionRefused(ErrorCode code, const std::string& reason) {
  if (!asked_ || slot_ || !refusal_.empty()) return;
  refusal_ = reason.empty() ? "refused (code " + std::to_string(static_cast<std::int32_t>(code)) + ")" : reason;
}

}  // namespace realtime
