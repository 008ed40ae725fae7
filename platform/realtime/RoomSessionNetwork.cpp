/*
 * Carries a session runner's join request to the relay and keeps the first answer that the
 * client's callbacks bring back. JoinSession clears the old state, OnSessionJoined or
 * OnSessionRefused records the answer, and OnSessionStarted then makes a granted slot visible.
 * Calls on the client go through LinkedClient first.
 */
#include "platform/realtime/RoomSessionNetwork.h"

#include <utility>

namespace realtime {

RoomSessionNetwork::RoomSessionNetwork(Client& client, std::function<bool()> linked)
    : client_(client), linked_(std::move(linked)), transport_(client) {
  if (Client* live = LinkedClient()) {
    userId_ = live->AuthValues.UserId;
    live->AddCallbackTarget(this);
  }
}

RoomSessionNetwork::~RoomSessionNetwork() {
  if (Client* live = LinkedClient()) live->RemoveCallbackTarget(this);
}

Client* RoomSessionNetwork::LinkedClient() const {
  // Latched: after one false, linked_ is not asked again. An empty linked_ counts as linked.
  if (!unlinked_ && linked_ && !linked_()) unlinked_ = true;
  return unlinked_ ? nullptr : &client_;
}

bool RoomSessionNetwork::JoinSession() {
  // A leftover slot or refusal would make the callbacks ignore the answer to the new request.
  slot_.reset();
  started_ = false;
  config_.clear();
  refusal_.clear();
  Client* live = LinkedClient();
  asked_ = live != nullptr && live->JoinSession();
  return asked_;
}

void RoomSessionNetwork::Send(const lockstep::SessionMessage& message) {
  if (LinkedClient() != nullptr) transport_.Send(message);
}

std::size_t RoomSessionNetwork::Receive(std::vector<lockstep::SessionMessage>& arrived) {
  return LinkedClient() != nullptr ? transport_.Receive(arrived) : 0;
}

void RoomSessionNetwork::OnSessionJoined(std::int32_t slot, const Bytes& matchConfig) {
  // Only the answer to this side's own request counts, and only the first.
  if (!asked_ || slot_ || !refusal_.empty()) return;
  slot_ = slot;
  config_ = matchConfig;
}

void RoomSessionNetwork::OnSessionStarted(std::int32_t) {
  if (slot_) started_ = true;
}

void RoomSessionNetwork::OnSessionRefused(ErrorCode code, const std::string& reason) {
  if (!asked_ || slot_ || !refusal_.empty()) return;
  // An empty refusal_ means no refusal, so a blank reason is replaced by text holding the code.
  refusal_ = reason.empty() ? "refused (code " + std::to_string(static_cast<std::int32_t>(code)) + ")" : reason;
}

}  // namespace realtime
